// What each conflict of a listing means: the actions that compete, the rules behind them, and
// an example, the shortest sequence of grammar symbols that takes the parser from its start
// state to the conflict's state, followed by the lookahead: "exp '*' exp • '+'".
#pragma once

#include <string>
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

 private:
  const TListing& FListing;
  std::vector<int> FFrom;    // the state before, -1 for state 0 and unreached states
  std::vector<int> FAction;  // the index of the action in FFrom's actions that leads here
};

struct TConflictSide {
  TActionKind Kind = TActionKind::akShift;  // akShift or akReduce
  int Target = -1;                          // shift: the state; reduce: the rule
  // Reduce: the rule. Shift: the rules whose items shift the token, in rule order.
  std::vector<int> Rules;
  // The example read this way: reduced first "(exp '*' exp) '+' …", shifted "exp '*' (exp '+' …)".
  std::string Reading;
};

struct TConflictExplanation {
  TListingConflict Conflict;
  // [0] is what the generator does on the token (the shift; the reduce by the earlier rule),
  // [1] what it does not do.
  TConflictSide Sides[2];
  bool Reached = false;           // false: no shift or goto leads to the state
  std::vector<std::string> Path;  // the shortest symbols from state 0 to the conflict's state
  std::string Example;            // Path, then "•" and the token: "exp '*' exp • '+'"
  // For a shift/reduce conflict on an operator: the precedence or associativity declaration
  // that would settle it, in one line; empty otherwise.
  std::string Advice;
};

// One explanation for each conflict of the listing, in the listing's order.
std::vector<TConflictExplanation> ExplainConflicts(const TListing& Listing);
