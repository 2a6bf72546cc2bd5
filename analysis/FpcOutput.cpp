#include "FpcOutput.h"

#include <array>
#include <utility>

#include "OutputLines.h"

namespace {

constexpr std::array<std::pair<std::string_view, TSeverity>, 5> Kinds{{
    {"Fatal", TSeverity::svError},
    {"Error", TSeverity::svError},
    {"Warning", TSeverity::svWarning},
    {"Note", TSeverity::svNote},
    {"Hint", TSeverity::svNote},
}};

// "Kind: text" at the start of Rest: fills the message's severity, code and text. With -vq the
// compiler puts its message number after the kind ("Error: (4001) ..."); that number is then
// the code, otherwise the kind is.
bool ReadKind(std::string_view Rest, TMessage& Message) {
  for (const auto& [Kind, Severity] : Kinds) {
    std::string_view Text = Rest;
    if (!TakePrefix(Text, Kind) || !TakePrefix(Text, ": ")) continue;
    Message.Severity = Severity;
    Message.Code = Kind;
    std::string_view Number = Text;
    int Value = 0;
    if (TakePrefix(Number, "(")) {
      const std::string_view Digits = Number;
      if (TakeNumber(Number, Value) && TakePrefix(Number, ") ")) {
        Message.Code = Digits.substr(0, Digits.size() - Number.size() - 2);
        Text = Number;
      }
    }
    Message.Text = Text;
    return true;
  }
  return false;
}

// "file(line,col) Kind: text" or "file(line) Kind: text". The file name may itself hold
// parentheses and blanks, so the place is the first "(" that starts one.
bool ReadPlaced(std::string_view Line, TMessage& Message) {
  for (std::size_t Open = Line.find('('); Open != std::string_view::npos;
       Open = Line.find('(', Open + 1)) {
    if (Open == 0) continue;
    std::string_view Rest = Line.substr(Open + 1);
    int Row = 0;
    int Column = 0;
    if (!TakeNumber(Rest, Row)) continue;
    if (TakePrefix(Rest, ",") && !TakeNumber(Rest, Column)) continue;
    if (!TakePrefix(Rest, ") ") || !ReadKind(Rest, Message)) continue;
    Message.File = Line.substr(0, Open);
    Message.Line = Row;
    Message.Column = Column;
    return true;
  }
  return false;
}

// The compiler's summary of a module's errors, "There were 2 errors compiling module, stopping"
// (message 10026), comes with the place of the module's last line: it tells of the errors
// before it, not of that line.
bool IsSummary(const TMessage& Message) {
  std::string_view Text = Message.Text;
  return Message.Code == "10026" ||
         (TakePrefix(Text, "There were ") && Text.ends_with(" errors compiling module, stopping"));
}

}  // namespace

TMessageList ParseFpcOutput(std::string_view Output) {
  TMessageList Messages;
  for (const std::string_view Line : SplitOutputLines(Output)) {
    TMessage Message;
    if (!ReadPlaced(Line, Message) && !ReadKind(Line, Message)) continue;
    if (IsSummary(Message)) {
      Message.File = {};
      Message.Line = 0;
      Message.Column = 0;
    }
    Messages.push_back(std::move(Message));
  }
  return Messages;
}
