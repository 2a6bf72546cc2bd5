// The count a user sees over a list of problems: "2 errors, 6 shift/reduce conflicts",
// "1 warning", "No problems".
#pragma once

#include <string>

#include "Messages.h"

struct TProblemCount {
  int Errors = 0;
  int Warnings = 0;  // warnings other than the conflicts and rules never reduced below
  int ShiftReduceConflicts = 0;
  int ReduceReduceConflicts = 0;
  int RulesNeverReduced = 0;

  TProblemCount& operator+=(const TProblemCount& Other);
};

// The non-zero counts in the order of the fields, joined by ", ", each with its noun in the
// singular or plural ("1 error", "2 errors", "1 rule never reduced"); "No problems" when all
// are zero.
std::string ProblemCountText(const TProblemCount& Count);

// The errors and warnings among Messages (notes count for nothing); a message that counts the
// ones of its kind left out (TMessageCap) counts as those.
TProblemCount CountMessages(const TMessageList& Messages);
