#include "GeneratorOutput.h"

#include <algorithm>

#include "OutputLines.h"

namespace {

// "N: text", the source line the tool echoes: N and the width of "N: ".
bool ReadSourceLine(std::string_view Line, int& Number, int& Width) {
  std::string_view Rest = Line;
  if (!TakeNumber(Rest, Number) || !TakePrefix(Rest, ":")) return false;
  if (!Rest.empty() && !TakePrefix(Rest, " ")) return false;
  Width = static_cast<int>(Line.size() - Rest.size());
  return true;
}

// The caret line under it: blanks (the tool repeats the source line's tabs), then "^". The
// caret's offset in the line, or -1 when Line is no caret line.
int CaretOffset(std::string_view Line) {
  const std::size_t Caret = Line.find('^');
  if (Caret == std::string_view::npos) return -1;
  const auto Blank = [](char C) { return C == ' ' || C == '\t'; };
  if (!std::all_of(Line.begin(), Line.begin() + Caret, Blank) ||
      !std::all_of(Line.begin() + Caret + 1, Line.end(), Blank))
    return -1;
  return static_cast<int>(Caret);
}

// "\tCODE: message".
bool ReadCodeLine(std::string_view Line, std::string& Code, std::string& Text) {
  std::string_view Rest = Line;
  int Number = 0;
  if (!TakePrefix(Rest, "\t")) return false;
  const std::string_view Digits = Rest;
  if (!TakeNumber(Rest, Number)) return false;
  const std::string_view CodeText = Digits.substr(0, Digits.size() - Rest.size());
  if (!TakePrefix(Rest, ": ") && !(Rest == ":")) return false;
  if (Rest == ":") Rest = {};
  Code = CodeText;
  Text = Rest;
  return true;
}

// "6 shift/reduce conflicts." and its kin: the count when Line is Noun's summary.
bool ReadSummary(std::string_view Line, std::string_view Noun, int& Count) {
  std::string_view Rest = Line;
  if (!TakeNumber(Rest, Count) || !TakePrefix(Rest, " ")) return false;
  return Rest == Noun;
}

std::string_view WithoutPeriod(std::string_view Line) {
  if (Line.ends_with('.')) Line.remove_suffix(1);
  return Line;
}

bool TakeSuffix(std::string_view& Text, std::string_view Suffix) {
  if (!Text.ends_with(Suffix)) return false;
  Text.remove_suffix(Suffix.size());
  return true;
}

// "FATAL: text" on a line of its own, or after the progress the tool prints ("parse ... ").
bool ReadFatal(std::string_view Line, std::string_view& Text) {
  const std::string Prefix = std::string(FatalCode) + ": ";
  const std::size_t At = Line.find(Prefix);
  if (At == std::string_view::npos || (At > 0 && Line[At - 1] != ' ')) return false;
  Text = Line.substr(At + Prefix.size());
  return true;
}

}  // namespace

TGeneratorReport ParseGeneratorOutput(std::string_view Output) {
  TGeneratorReport Report;
  const std::vector<std::string_view> Lines = SplitOutputLines(Output);
  const int Count = static_cast<int>(Lines.size());

  const auto Add = [&Report](TMessage Message, int First, int Last) {
    Report.Messages.push_back(std::move(Message));
    Report.Spans.push_back({First, Last});
  };
  const auto AddSummary = [&Add](std::string_view Line, std::string_view Code, int Index) {
    TMessage Message;
    Message.Severity = TSeverity::svWarning;
    Message.Code = Code;
    Message.Text = WithoutPeriod(Line);
    Add(std::move(Message), Index, Index);
  };

  for (int I = 0; I < Count; ++I) {
    const std::string_view Line = Lines[I];

    int Number = 0;
    int Width = 0;
    if (ReadSourceLine(Line, Number, Width)) {
      // The caret line may be missing; the code line ends the message.
      int Next = I + 1;
      const int Caret = Next < Count ? CaretOffset(Lines[Next]) : -1;
      if (Caret >= 0) ++Next;
      TMessage Message;
      if (Next < Count && ReadCodeLine(Lines[Next], Message.Code, Message.Text)) {
        // Line 0: the tool had read no line yet (an empty source); its start is the place.
        Message.Line = std::max(Number, 1);
        Message.Column = Caret >= 0 ? std::max(Caret - Width, 0) + 1 : 0;
        Message.Severity = TSeverity::svError;
        Add(std::move(Message), I, Next);
        I = Next;
        continue;
      }
    }

    if (std::string_view Text; ReadFatal(Line, Text)) {
      TMessage Message;
      Message.Code = FatalCode;
      Message.Text = Text;
      Add(std::move(Message), I, I);
      continue;
    }

    int Summary = 0;
    if (ReadSummary(Line, "shift/reduce conflicts.", Summary) ||
        ReadSummary(Line, "shift/reduce conflict.", Summary)) {
      Report.ShiftReduceConflicts = Summary;
      AddSummary(Line, ConflictCode, I);
    } else if (ReadSummary(Line, "reduce/reduce conflicts.", Summary) ||
               ReadSummary(Line, "reduce/reduce conflict.", Summary)) {
      Report.ReduceReduceConflicts = Summary;
      AddSummary(Line, ConflictCode, I);
    } else if (ReadSummary(Line, "rules never reduced.", Summary) ||
               ReadSummary(Line, "rule never reduced.", Summary)) {
      Report.RulesNeverReduced = Summary;
      AddSummary(Line, NeverReducedCode, I);
    } else if (std::string_view Rest = Line;
               TakeSuffix(Rest, " errors found.") || TakeSuffix(Rest, " error found.")) {
      // "N lines, M errors found.": M is the last word before the suffix.
      const std::size_t Space = Rest.rfind(' ');
      if (Space != std::string_view::npos) Rest.remove_prefix(Space + 1);
      int Errors = 0;
      if (TakeNumber(Rest, Errors) && Rest.empty()) Report.ErrorsFound = Errors;
    }
  }
  return Report;
}

TProblemCount CountProblems(const TGeneratorReport& Report) {
  TProblemCount Count;
  for (const TMessage& Message : Report.Messages) {
    if (Message.Code == ConflictCode || Message.Code == NeverReducedCode) continue;
    if (Message.Severity == TSeverity::svError) ++Count.Errors;
    if (Message.Severity == TSeverity::svWarning) ++Count.Warnings;
  }
  Count.ShiftReduceConflicts = Report.ShiftReduceConflicts;
  Count.ReduceReduceConflicts = Report.ReduceReduceConflicts;
  Count.RulesNeverReduced = Report.RulesNeverReduced;
  return Count;
}
