// The message model: what a tool said about a source, as a list of messages with a place.
// Every client (the window's markers and panels, the command-line checker) reads these; the
// parsers that make them from the tools' printed output live beside this file.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Positions.h"

// A further place a message is about: a conflict's competing rules; later the places that say
// why. Line and columns as the message's own (1-based; the generator's bytes until a client
// converts them, as it converts the message's: ToColumnUnit).
struct TRelatedPlace {
  int Line = 0;
  int Column = 0;
  int EndLine = 0;  // the end of what is named (its last byte), or 0
  int EndColumn = 0;
  std::string Text;  // what is there ("rule 7: exp : exp '+' exp")

  bool operator==(const TRelatedPlace&) const = default;
};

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
  // The further places the message is about, in the order of its details.
  std::vector<TRelatedPlace> Related = {};
  // For a message that counts the messages of its kind left out (TMessageCap): how many it
  // stands for; 0 for every other message.
  int Omitted = 0;

  bool operator==(const TMessage&) const = default;
};

using TMessageList = std::vector<TMessage>;

// The message's place, its column typed (the generator's byte column).
inline TBytePlace BytePlaceOf(const TMessage& Message) {
  return {Message.Line, TByteColumn::FromOneBased(Message.Column)};
}

// Keeps at most PerKind messages of each kind (severity and code) of one list: the first ones
// in full, then one message without a place that counts the rest ("12345 more warnings
// \"undeclared\" not shown"), so that a file of a million faults of one kind costs a hundred
// messages. Add tells whether a message is to be kept; Finish appends the counting messages.
class TMessageCap {
 public:
  static constexpr int DefaultPerKind = 100;
  explicit TMessageCap(int PerKind = DefaultPerKind) : FPerKind(PerKind) {}
  bool Take(const TMessage& Message);
  // Adds Message to List when Take keeps it.
  void Add(TMessageList& List, TMessage Message) {
    if (Take(Message)) List.push_back(std::move(Message));
  }
  // Appends one message for each kind that had more than PerKind; File names their file.
  void Finish(TMessageList& List, const std::string& File = {}) const;
  int Omitted() const;

 private:
  int FPerKind;
  std::map<std::pair<TSeverity, std::string>, int> FSeen;
};

// The list capped as TMessageCap does.
TMessageList CappedMessages(TMessageList Messages, int PerKind = TMessageCap::DefaultPerKind);

// "error", "warning" or "note".
std::string_view SeverityName(TSeverity Severity);
