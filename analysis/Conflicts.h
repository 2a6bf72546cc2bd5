// What each conflict of a listing means: the actions that compete, the rules behind them, and
// an example that shows the ambiguity: the shortest sequence of grammar symbols that takes the
// parser from its start state to the conflict's state such that either action can go on with
// the lookahead after it: "IF X THEN IF X THEN stmt • ELSE".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Listing.h"

// The shortest way from state 0 to every state, found breadth-first over the shifts and gotos;
// visits every state once, whatever the listing holds.
class TShortestPaths {
 public:
  explicit TShortestPaths(const TListing& Listing);
  // The symbols from state 0 to State; empty for state 0 and for a state that cannot be reached.
  std::vector<std::string> Path(int State) const;
  bool Reached(int State) const;
  // The number of symbols of Path(State); -1 for a state that cannot be reached.
  int Distance(int State) const;

 private:
  const TListing& FListing;
  std::vector<int> FFrom;      // the state before, -1 for state 0 and unreached states
  std::vector<int> FAction;    // the index of the action in FFrom's actions that leads here
  std::vector<int> FDistance;  // -1 for unreached states
};

// What the example of a conflict shows.
enum class TExampleKind {
  ekAmbiguous,    // after it either action can go on with the lookahead
  ekNoneFound,    // no input lets both actions go on: the example is the shortest way there
  ekSearchEnded,  // the search reached its bound first: the example is the shortest way there
};

struct TConflictSide {
  TActionKind Kind = TActionKind::akShift;  // akShift or akReduce
  int Target = -1;                          // shift: the state; reduce: the rule
  // Reduce: the rule. Shift: the rules whose items shift the token, in rule order.
  std::vector<int> Rules;
  // The example read this way: reduced first "IF X THEN (IF X THEN stmt) ELSE …", shifted
  // "IF X THEN (IF X THEN stmt ELSE …)"; a reduce/reduce conflict names the rule's left side,
  // "(names: ID) $end", and an empty rule reads "(prec: empty)".
  std::string Reading;
};

struct TConflictExplanation {
  TListingConflict Conflict;
  // [0] is what the generator does on the token (the shift; the reduce by the earlier rule),
  // [1] what it does not do.
  TConflictSide Sides[2];
  bool Reached = false;  // false: no shift or goto leads to the state
  TExampleKind ExampleKind = TExampleKind::ekNoneFound;
  // The symbols from state 0 to the conflict's state, as the listing names them.
  std::vector<std::string> Path;
  // Path as shown, then "•" and the token: "exp '*' exp • '+'". An action in the middle of a
  // rule (the generator's "$$N") shows as "{…}".
  std::string Example;
  // For a shift/reduce conflict on an operator: the precedence or associativity declaration
  // that would settle it, in one line; for a reduce/reduce conflict which rule the generator
  // prefers and how to make one of them unreachable or merge them; empty otherwise.
  std::string Advice;
};

// How far the example searches may go before they settle for the shortest way to the state: the
// steps (each a parser configuration looked at or a reduction simulated) of one conflict's search
// and of all of a listing's together. A real grammar's conflicts take a few thousand in all.
struct TExampleBounds {
  std::size_t PerConflict = 50000;
  std::size_t Total = 1000000;
};

// One explanation for each conflict of the listing, in the listing's order. The searches keep
// to Bounds, so time and memory stay bounded whatever the listing holds.
std::vector<TConflictExplanation> ExplainConflicts(const TListing& Listing,
                                                   TExampleBounds Bounds = {});

// A symbol as the user reads it: the generator's "$$N" for an action in the middle of a rule
// is "{…}", every other symbol is itself.
std::string ShownSymbol(std::string_view Symbol);
// A rule as written: "def : ptoken {…} tag token_list"; "prec :" for an empty rule; the rule
// the generator makes for an action in the middle of a rule reads "the action in def : ptoken
// {…} tag token_list". Empty for a rule the listing does not show.
std::string ShownRuleText(const TListing& Listing, int Rule);
