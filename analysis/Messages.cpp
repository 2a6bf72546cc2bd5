/*
 * Caps a message list by kind, a kind being a pair of severity and code. Take counts the messages
 * offered, dropped ones included, and Finish turns the counts above the limit into summary
 * messages, so it belongs after the last Take.
 */
#include "Messages.h"

#include <algorithm>

std::string_view SeverityName(TSeverity Severity) {
  switch (Severity) {
    case TSeverity::svError:
      return "error";
    case TSeverity::svWarning:
      return "warning";
    case TSeverity::svNote:
      return "note";
  }
  return "error";
}

bool TMessageCap::Take(const TMessage& Message) {
  // A counting message is kept whatever its kind.
  if (Message.Omitted > 0) return true;
  // A new kind starts at 0, so with a limit of 100 the 100th message passes and the 101st does
  // not.
  int& Seen = FSeen[{Message.Severity, Message.Code}];
  return ++Seen <= FPerKind;
}

void TMessageCap::Finish(TMessageList& List, const std::string& File) const {
  for (const auto& [Kind, Seen] : FSeen) {
    if (Seen <= FPerKind) continue;
    const int Rest = Seen - FPerKind;
    TMessage More;
    More.File = File;
    More.Severity = Kind.first;
    More.Code = Kind.second;
    std::string Noun(SeverityName(Kind.first));
    More.Text = std::to_string(Rest) + " more " + Noun + (Rest == 1 ? "" : "s") +
                (Kind.second.empty() ? std::string() : " \"" + Kind.second + "\"") + " not shown";
    More.Omitted = Rest;
    List.push_back(std::move(More));
  }
}

int TMessageCap::Omitted() const {
  int Sum = 0;
  for (const auto& [Kind, Seen] : FSeen) Sum += std::max(0, Seen - FPerKind);
  return Sum;
}

TMessageList CappedMessages(TMessageList Messages, int PerKind) {
  TMessageCap Cap(PerKind);
  TMessageList Kept;
  std::string File;
  for (TMessage& Message : Messages) {
    if (!Cap.Take(Message)) {
      // The summaries carry the file of the first message dropped.
      if (File.empty()) File = Message.File;
      continue;
    }
    Kept.push_back(std::move(Message));
  }
  Cap.Finish(Kept, File);
  return Kept;
}
