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
// of the source as the tool read it, 1-based.
TGeneratorReport ParseGeneratorOutput(std::string_view Output);
