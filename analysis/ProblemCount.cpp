/*
 * Tallies problems and words the tally. CountMessages fills in only errors and warnings; the
 * conflict and rule counts stay zero there and can be joined in with += before ProblemCountText
 * words the sum.
 */
#include "ProblemCount.h"

#include <string_view>

TProblemCount& TProblemCount::operator+=(const TProblemCount& Other) {
  Errors += Other.Errors;
  Warnings += Other.Warnings;
  ShiftReduceConflicts += Other.ShiftReduceConflicts;
  ReduceReduceConflicts += Other.ReduceReduceConflicts;
  RulesNeverReduced += Other.RulesNeverReduced;
  return *this;
}

std::string ProblemCountText(const TProblemCount& Count) {
  std::string Text;
  // Appends one count, with a separator only if something stands before it: 1 warning and 2 rules
  // never reduced give "1 warning, 2 rules never reduced".
  const auto Part = [&Text](int N, std::string_view One, std::string_view Many) {
    if (N == 0) return;
    if (!Text.empty()) Text += ", ";
    Text += std::to_string(N);
    Text += ' ';
    Text += N == 1 ? One : Many;
  };
  Part(Count.Errors, "error", "errors");
  Part(Count.Warnings, "warning", "warnings");
  Part(Count.ShiftReduceConflicts, "shift/reduce conflict", "shift/reduce conflicts");
  Part(Count.ReduceReduceConflicts, "reduce/reduce conflict", "reduce/reduce conflicts");
  Part(Count.RulesNeverReduced, "rule never reduced", "rules never reduced");
  return Text.empty() ? "No problems" : Text;
}

TProblemCount CountMessages(const TMessageList& Messages) {
  TProblemCount Count;
  for (const TMessage& Message : Messages) {
    // A message that counts those left out stands for them.
    const int N = Message.Omitted > 0 ? Message.Omitted : 1;
    if (Message.Severity == TSeverity::svError) Count.Errors += N;
    if (Message.Severity == TSeverity::svWarning) Count.Warnings += N;
  }
  return Count;
}
