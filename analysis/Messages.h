// The message model: what a tool said about a source, as a list of messages with a place.
// Every client (the window's markers and panels, the command-line checker) reads these; the
// parsers that make them from the tools' printed output live beside this file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TSeverity { svError, svWarning, svNote };

struct TMessage {
  // The source the message is about; empty for the source the tool was run on.
  std::string File;
  // 1-based line and column; 0 when the tool named none (a summary, a fatal error).
  int Line = 0;
  int Column = 0;
  TSeverity Severity = TSeverity::svError;
  // The tool's code for the message ("104", "Error", "FATAL", "conflict"), empty when none.
  std::string Code;
  // The message text as a user reads it, without place or code.
  std::string Text;
  // Further lines a client shows under the message (a conflict's other rule and example).
  std::vector<std::string> Details = {};

  bool operator==(const TMessage&) const = default;
};

using TMessageList = std::vector<TMessage>;

// "error", "warning" or "note".
std::string_view SeverityName(TSeverity Severity);
