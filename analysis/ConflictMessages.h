// A grammar's conflicts and rules never reduced as messages on its rules: what the window's
// markers and panels and the command-line checker show, made in one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Messages.h"
#include "RulePlaces.h"

enum class TFindingKind { fkShiftReduce, fkReduceReduce, fkNeverReduced };

struct TConflictMessage {
  // A warning on the line and column of its rule (0 when the rule has no place in the text):
  // "shift/reduce conflict in state 7 on '+'", "reduce/reduce conflict in state 4 on ','",
  // "rule 11 never reduced: never : NUM". Code "conflict" or "never reduced".
  TMessage Message;
  TFindingKind Kind = TFindingKind::fkShiftReduce;
  int State = -1;  // the conflict's state; -1 for a rule never reduced
  std::string Token;
  // The rules concerned, the message's own first: for a shift/reduce conflict the rule reduced,
  // then the rules that shift the token; for a reduce/reduce conflict the rule the generator
  // does not reduce by, then the one it does. Places and texts in the same order; a place is
  // all zeros for a rule without one.
  std::vector<int> Rules;
  std::vector<TSourcePlace> Places;
  std::vector<std::string> RuleTexts;
  // The further lines a client shows under the message: the other rules with their lines,
  // "example: exp '*' exp • '+'", the readings of the example, and a line of advice.
  std::vector<std::string> Details;
};

struct TConflictReport {
  // Conflicts in the listing's order, then the rules never reduced.
  std::vector<TConflictMessage> Messages;
  // Empty when the listing was read and belongs to the grammar; else why it cannot be used,
  // for the user to read ("the listing cannot be read: line 12: ...").
  std::string Error;
};

// Reads the listing the generator wrote for GrammarText and places its findings on the
// grammar's rules. Never throws for bad input; no message lies outside GrammarText.
TConflictReport ConflictMessages(std::string_view GrammarText, std::string_view ListingText);
