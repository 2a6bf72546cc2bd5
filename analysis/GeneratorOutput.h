// What plex and pyacc print, turned into messages.
//
// Both tools print every message to standard output: the source line as "N: text", a caret
// line under it (the caret's column, less the width of "N: ", is the 0-based column), then a
// tab and "CODE: message"; "FATAL: ..." on a line of its own; and summary lines
// ("6 shift/reduce conflicts.", "N reduce/reduce conflicts.", "N rules never reduced.",
// "N lines, M errors found.").
#pragma once

#include <string_view>
#include <vector>

#include "Messages.h"
#include "ProblemCount.h"

// The codes of the messages that have none from the tool: a "FATAL: ..." line, the summary of
// shift/reduce or reduce/reduce conflicts, the summary of rules never reduced. The summaries are
// warnings whose text is the tool's line without its final period ("6 shift/reduce
// conflicts"); every other message is an error.
inline constexpr std::string_view FatalCode = "FATAL";
inline constexpr std::string_view ConflictCode = "conflict";
inline constexpr std::string_view NeverReducedCode = "never-reduced";

struct TGeneratorReport {
  // The messages in the order printed: placed ones (Line > 0), and unplaced ones (FATAL, the
  // summaries of conflicts and rules never reduced) with Line 0.
  TMessageList Messages;
  // For each message, the output lines it was read from (0-based, inclusive; lines split at
  // CR LF, lone CR and lone LF): the "N: text" line, its caret line and its code line belong
  // to one message.
  struct TOutputSpan {
    int First = 0;
    int Last = 0;
  };
  std::vector<TOutputSpan> Spans;
  int ShiftReduceConflicts = 0;
  int ReduceReduceConflicts = 0;
  int RulesNeverReduced = 0;
  // From "N errors found."; -1 when the tool printed no such line.
  int ErrorsFound = -1;
};

// Never fails: output it does not understand gives no message. Columns are counted in bytes
// of the source as the tool read it, 1-based (the caret line repeats the source line's tabs, so
// the caret's offset is a byte offset); 0 when the caret line is missing. A message the tool
// placed on line 0 (it had read no line: an empty source) is placed on line 1. Line numbers
// are kept as the tool printed them, also past the end of the text.
TGeneratorReport ParseGeneratorOutput(std::string_view Output);

// The report's errors and warnings (the summaries not among them) with the conflicts and rules
// never reduced that its summaries counted.
TProblemCount CountProblems(const TGeneratorReport& Report);
