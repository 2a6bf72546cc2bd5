// How the generated parser reads a sequence of tokens: an LR driver over the tables of the
// generator's listing that takes the steps the generated parser takes (its default reductions
// without a lookahead, its error recovery through the `error` token) and builds the parse tree
// as it goes: an inner node for each reduction, a leaf for each token shifted, the partial trees
// left on the stack when the input is not accepted. Where a step takes the action the generator
// chose at one of the listing's conflicts, the step and its node say so, and the other reading
// (the same tokens driven with the other action from that step on) can be computed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Listing.h"
#include "Positions.h"

// A place in the input: its line (from 1; 0 where the scanner gave none) and byte column.
using TInputPlace = TBytePlace;

struct TParseToken {
  int Number = 0;      // as the scanner returned it; 0 is the end of input
  std::string Symbol;  // the grammar's name of it: NUM, '+', $end; "#N" when the grammar has none
  std::string Text;    // what the scanner matched, when HasText
  bool HasText = false;
  TInputPlace Place;
  bool ColumnKnown = true;  // false for a text over several lines: its line only
};

// A token's column from 1 in bytes of its line; 0 where it has none.
inline int InputColumn(const TParseToken& Token) {
  return Token.Place.Line > 0 && Token.ColumnKnown ? Token.Place.Column.OneBased() : 0;
}

// The parser's tables, read from a listing: each state's actions by lookahead, its default
// action, its gotos, the rules' left sides and lengths, and the listing's conflicts by state and
// token.
class TParseTables {
 public:
  explicit TParseTables(const TListing& Listing);

  const TListing& Listing() const { return FListing; }
  // The symbol's number in the tables; -1 for a symbol the listing does not name.
  int SymbolId(std::string_view Symbol) const;
  const std::string& SymbolName(int Id) const { return FSymbols[static_cast<size_t>(Id)]; }
  int ErrorId() const { return FError; }

  struct TAct {
    TActionKind Kind = TActionKind::akError;
    int Target = -1;
  };
  struct TState {
    std::vector<std::pair<int, TAct>> Actions;  // by lookahead, in the listing's order
    TAct Default;                               // the "." action
    bool DefaultOnly = false;                   // reduces without reading a lookahead
    std::vector<std::pair<int, int>> Gotos;     // nonterminal, state
  };
  int StateCount() const { return static_cast<int>(FStates.size()); }
  const TState& State(int Number) const { return FStates[static_cast<size_t>(Number)]; }
  // The action on Lookahead (a symbol number, -1 for one the listing does not name).
  TAct Action(int State, int Lookahead) const;
  // The state a goto on the nonterminal leads to; -1 for none.
  int Goto(int State, int Nonterminal) const;
  int RuleLength(int Rule) const;
  int RuleLhs(int Rule) const;  // the symbol number of the rule's left side; -1 when unknown
  int RuleCount() const { return static_cast<int>(FRuleLhs.size()); }
  // The index of the listing's conflict in State on Lookahead; -1 for none.
  int ConflictAt(int State, int Lookahead) const;

 private:
  int Intern(const std::string& Symbol);
  const TListing& FListing;
  std::vector<std::string> FSymbols;
  std::unordered_map<std::string, int> FIds;
  std::vector<TState> FStates;
  std::vector<int> FRuleLhs, FRuleLength;
  std::unordered_map<long long, int> FConflicts;
  int FError = -1;
};

enum class TStepKind {
  skShift,         // Token shifted, Target the state entered
  skReduce,        // by Rule, Popped symbols taken, Target the state the goto entered
  skAccept,        // the input is accepted
  skError,         // a syntax error at Token (a new error, reported; or one during recovery)
  skErrorPop,      // recovery popped State, uncovering Target
  skErrorShift,    // recovery shifted the error token into Target
  skErrorDiscard,  // recovery discarded Token
  skAbort,         // the parser gave up: TParseResult::AbortReason says why
};

struct TParseStep {
  TStepKind Kind = TStepKind::skShift;
  int State = 0;       // the state on top of the stack when the step was taken
  int Token = -1;      // the lookahead (index into the tokens); -1 when none was read
  int Rule = -1;       // skReduce
  int Popped = 0;      // skReduce: the symbols taken from the stack
  int Target = -1;     // see TStepKind
  int Conflict = -1;   // the listing's conflict whose chosen action this step took; -1 for none
  int Node = -1;       // the node the step made: the leaf shifted, the inner node reduced
  int Depth = 0;       // the stack's depth after the step
  bool Other = false;  // the step took the action the generator did not choose (OtherReading)
};

struct TParseNode {
  std::string Symbol;  // the rule's left side, the token's name, or "error"
  int Rule = -1;       // an inner node's rule; -1 for a leaf
  int Token = -1;      // a leaf's token (index); -1 for an inner node and for an error node
  std::vector<int> Children;
  int FirstToken = -1;  // the tokens the node covers, inclusive; -1 for none (an empty rule)
  int LastToken = -1;
  int Step = -1;       // the step that made it
  int Conflict = -1;   // as that step's
  bool Other = false;  // as that step's
  bool IsError() const { return Rule < 0 && Token < 0; }
  bool IsLeaf() const { return Rule < 0; }
};

struct TParseResult {
  std::vector<TParseNode> Nodes;
  std::vector<TParseStep> Steps;
  bool Accepted = false;
  int Root = -1;  // accepted: the root's node (the start symbol's)
  // Not accepted: the trees left on the stack, bottom first.
  std::vector<int> Partial;
  int FirstError = -1;             // the token (index) of the first syntax error; -1 for none
  int Errors = 0;                  // syntax errors reported (recovery ones are not reported again)
  std::string AbortReason;         // when the parser gave up
  bool TokensEnded = false;        // the tokens ran out before the parse ended
  std::vector<std::string> Trace;  // the lines the generated parser's Debug switch prints
  // The trees as they stand: the root, or the partial ones.
  std::vector<int> Tops() const { return Accepted ? std::vector<int>{Root} : Partial; }
};

struct TDriveOptions {
  int MaxDepth = 1024;  // the parser's stack (the generator's yymaxdepth)
  // Take the other action of the conflict at this step (an index of the steps the unchanged
  // drive takes), -1 for none; the drive then stops at its first syntax error.
  int OtherAt = -1;
  bool WantTrace = false;
  std::size_t MaxSteps = 50'000'000;  // bounds a drive whatever the tables hold
};

// Drives the tables over Tokens (which should end with $end, number 0).
TParseResult DriveParse(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                        const TDriveOptions& Options = {});

// The other reading at the conflict step StepIndex of Result: the same tokens driven with the
// action the generator did not choose, from that step on. Empty (no steps) when the step took
// no conflict's action.
TParseResult OtherReading(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                          const TParseResult& Result, int StepIndex, int MaxDepth = 1024);

// "the shift/reduce conflict in state 14 on ELSE: the generator shifted" (or "reduced by rule
// 3"); Other: "the other action at the shift/reduce conflict in state 14 on ELSE: reduce by rule
// 1".
std::string ConflictNote(const TListing& Listing, int Conflict, bool Other = false);

// The steps' own words, one line: "shift NUM '2', enter state 5", "reduce by rule 4 (expr : expr
// '*' expr), take 3, goto state 12".
std::string StepText(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                     const TParseStep& Step);

// A token number as the grammar writes it, from the listing's terminals and the generated unit's
// token constants (NAME = number): 0 is $end, 256 error, a literal's character code its quoted
// form. "#N" for a number the grammar has no name for.
class TTokenNames {
 public:
  TTokenNames(const TListing& Listing, const std::vector<std::pair<std::string, int>>& Constants);
  std::string Name(int Number) const;

 private:
  std::unordered_map<int, std::string> FNames;
};

// The token constants of a generated parser unit: its lines "const NAME = NUMBER;".
std::vector<std::pair<std::string, int>> TokenConstants(std::string_view UnitText);
// The character code of a quoted literal as the generator reads it ('+', '\n', '\047'); -1
// for anything else.
int LiteralCode(std::string_view Symbol);
