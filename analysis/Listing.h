// The listing model: pyacc's verbose listing (NAME.lst, written with -v) read into states,
// items, actions, conflicts and numbered rules.
//
// The listing is a series of blocks "state N:", each with an optional "*** conflicts:" section
// ("shift 8, reduce 7 on '*'", "reduce 3, reduce 5 on ID"), the state's items ("exp : exp _ '+'
// exp", `_` marking the dot, "(N)" after a complete item naming its rule), its actions ("'+'
// shift 5", "$end accept", ". reduce 4", ". error") and its gotos ("exp goto 7"). The summary
// ("4 shift/reduce conflicts.", "N reduce/reduce conflicts.", "N rules never reduced.") and
// "*** rules never reduced:" with the rules it never reduces ("never : NUM (9)") end it. The
// listing prints no table of rules: a rule's text comes from the items that name its number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TActionKind { akShift, akReduce, akGoto, akAccept, akError };
enum class TConflictKind { ckShiftReduce, ckReduceReduce };

// The generator's own limits (it prints them: "128/3000 s", "102/900 rules"); a listing that
// names a state or rule beyond them is not one of its listings.
inline constexpr int kMaxListingStates = 3000;
inline constexpr int kMaxListingRules = 900;

struct TListingItem {
  std::string Lhs;
  std::vector<std::string> Rhs;
  int Dot = 0;    // the number of symbols before the dot
  int Rule = -1;  // the rule's number: printed for complete items, found for the others
  int Line = 0;   // 1-based line of the listing

  bool Complete() const { return Dot == static_cast<int>(Rhs.size()); }
};

struct TListingAction {
  std::string Symbol;  // the lookahead token, the nonterminal of a goto, "." for the default
  TActionKind Kind = TActionKind::akError;
  int Target = -1;  // shift and goto: the state; reduce: the rule; otherwise -1
};

struct TListingConflict {
  TConflictKind Kind = TConflictKind::ckShiftReduce;
  int State = 0;
  std::string Token;
  // Shift/reduce: the state the shift goes to. Reduce/reduce: the rule the generator reduces by.
  int First = -1;
  int Second = -1;  // the rule the generator does not reduce by on Token
  int Line = 0;     // 1-based line of the listing
};

struct TListingState {
  int Number = 0;
  int Line = 0;  // the line "state N:"
  std::vector<TListingItem> Items;
  std::vector<TListingAction> Actions;  // in the listing's order, gotos last
};

struct TListingRule {
  std::string Lhs;
  std::vector<std::string> Rhs;
  bool Known = false;  // the listing shows the rule somewhere
};

struct TListing {
  std::vector<TListingState> States;        // States[N] is state N
  std::vector<TListingRule> Rules;          // Rules[N] is rule N; rule 0 is "$accept : start $end"
  std::vector<TListingConflict> Conflicts;  // in the listing's order
  std::vector<int> NeverReduced;            // rule numbers, in the listing's order
  // The summary's counts; 0 where the listing prints no such line.
  int ShiftReduceConflicts = 0;
  int ReduceReduceConflicts = 0;
  int RulesNeverReduced = 0;

  // The state a shift (terminal) or goto (nonterminal) on Symbol leads to from State; -1 for none.
  int Transition(int State, std::string_view Symbol) const;
  // "lhs : a b c"; "lhs :" for an empty rule; empty for a rule the listing does not show.
  std::string RuleText(int Rule) const;
  // A symbol the listing shows as a rule's left side or in a goto; everything else is a token.
  bool IsNonterminal(std::string_view Symbol) const;

  std::vector<std::string> Nonterminals;  // sorted
};

struct TListingResult {
  TListing Listing;
  // Empty when the text was read as a listing; else what is wrong, for the user to read.
  std::string Error;
  int ErrorLine = 0;  // 1-based line of the listing the error is about, 0 for the whole text

  bool Ok() const { return Error.empty(); }
};

// Reads a listing. Never throws for bad input and takes time linear in the text: a truncated
// or malformed text, a listing of an erroneous grammar (which holds the generator's messages
// instead of states), or numbers beyond the generator's limits give an Error.
TListingResult ParseListing(std::string_view Text);
