/*
 * Builds capped, counted message lists from raw results and merges them into what a document
 * shows. The free functions make a TSourceMessages, which TDocumentReport::Set stores under its
 * source. Items filters the stored lists through Superseded, and Count corrects the stored counts
 * to match; both work this out at the time of the call, so hidden messages return once the source
 * that hid them is removed. A TItem is an index into a stored list and goes stale when that list
 * is replaced.
 */
#include "CheckReport.h"

#include <algorithm>
#include <tuple>

#include "GrammarChecks.h"
#include "GrammarModel.h"

namespace {

// Empty output is blank too: the search finds no other character and gives npos.
bool IsBlank(std::string_view Output) {
  return Output.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

TProblemCount ConflictCount(const std::vector<TConflictMessage>& Findings) {
  TProblemCount Count;
  for (const TConflictMessage& Finding : Findings) switch (Finding.Kind) {
      case TFindingKind::fkShiftReduce:
        ++Count.ShiftReduceConflicts;
        break;
      case TFindingKind::fkReduceReduce:
        ++Count.ReduceReduceConflicts;
        break;
      case TFindingKind::fkNeverReduced:
        ++Count.RulesNeverReduced;
        break;
    }
  return Count;
}

TGeneratorMessages GeneratorMessages(std::string_view Output, const TGeneratorEnd& End,
                                     int PerKind) {
  TGeneratorMessages Result;
  // The result stays empty with Failed false, so the caller has to look at End to tell this from a
  // run without problems.
  if (End.Kind == TGeneratorEnd::geTimedOut || End.Kind == TGeneratorEnd::geNotStarted ||
      End.Kind == TGeneratorEnd::geMissing)
    return Result;
  TGeneratorReport Report = ParseGeneratorOutput(Output);
  // Counted before the loop moves messages out and the cap drops some, so the count covers those
  // left out as well.
  Result.Count = CountProblems(Report);
  TMessageCap Cap(PerKind);
  bool Errors = false;
  for (std::size_t I = 0; I < Report.Messages.size(); ++I) {
    TMessage& Message = Report.Messages[I];
    // Noted before the cap can skip the message; otherwise a dropped error would make the run look
    // like a failure without a message.
    Errors = Errors || Message.Severity == TSeverity::svError;
    if (!Cap.Take(Message)) continue;
    Result.Messages.push_back(std::move(Message));
    // Pushed together with its message, so a span and its message share an index; messages added
    // later stand behind them without a span.
    if (I < Report.Spans.size()) Result.Spans.push_back(Report.Spans[I]);
  }
  Cap.Finish(Result.Messages);
  // A failure the tool gave no message for is still a failure.
  std::string Failure;
  // A signal is reported even beside parsed errors, a status only without them. Status 1 with
  // nothing but warnings gives "failed with status 1"; status 1 with a parsed error adds nothing.
  if (End.Kind == TGeneratorEnd::geSignalled)
    Failure = "the generator was ended by a signal";
  else if (End.Status != 0 && !Errors)
    Failure = "the generator failed with status " + std::to_string(End.Status);
  else if (End.Status == 0 && IsBlank(Output))
    Failure = "the generator wrote nothing";
  if (!Failure.empty()) {
    TMessage Failed;
    Failed.Code = "exit";
    Failed.Text = std::move(Failure);
    Result.Messages.push_back(std::move(Failed));
    // Added by hand, since the count was taken before this message existed.
    ++Result.Count.Errors;
    Result.Failed = true;
  }
  return Result;
}

TSourceMessages ConflictSourceMessages(const std::vector<TConflictMessage>& Findings, int PerKind) {
  TSourceMessages Result;
  // Counts the findings, not the messages kept, so the cap does not lower the numbers.
  Result.Count = ConflictCount(Findings);
  TMessageCap Cap(PerKind);
  for (const TConflictMessage& Finding : Findings) {
    if (!Cap.Take(Finding.Message)) continue;
    TMessage Message = Finding.Message;
    Message.Details = Finding.Details;
    // The rules concerned other than the message's own.
    for (std::size_t R = 1; R < Finding.Places.size(); ++R) {
      const TSourcePlace& Place = Finding.Places[R];
      // Skips the place but not its index, so that RuleTexts[R] below still belongs to Places[R].
      if (Place.Line <= 0) continue;
      TRelatedPlace Related;
      Related.Line = Place.Line;
      Related.Column = Place.Column;
      // The rule's end column is the one after its last byte.
      Related.EndLine = Place.EndLine;
      // An end column of 6 becomes 5, the last byte itself; 0 stays 0 instead of turning into -1.
      Related.EndColumn = std::max(Place.EndColumn - 1, 0);
      if (R < Finding.RuleTexts.size()) Related.Text = Finding.RuleTexts[R];
      Message.Related.push_back(std::move(Related));
    }
    Result.Messages.push_back(std::move(Message));
  }
  Cap.Finish(Result.Messages);
  return Result;
}

TSourceMessages PlainSourceMessages(TMessageList Messages, int PerKind) {
  TSourceMessages Result;
  Result.Messages = CappedMessages(std::move(Messages), PerKind);
  // Read from the capped list, not from the messages as they came in.
  Result.Count = CountMessages(Result.Messages);
  return Result;
}

// Even an empty list makes the source present: setting dsConflicts without messages still hides
// the generator's summary lines. Use Remove when the source no longer applies.
void TDocumentReport::Set(TCheckSource Source, TSourceMessages Messages) {
  FSources[Source] = std::move(Messages);
}

void TDocumentReport::Remove(TCheckSource Source) { FSources.erase(Source); }

// The reference is to the stored list: Set changes what it shows, and Remove or Clear leaves it
// dangling.
const TMessageList& TDocumentReport::MessagesOf(TCheckSource Source) const {
  static const TMessageList None;
  const auto It = FSources.find(Source);
  return It == FSources.end() ? None : It->second.Messages;
}

// Looks up without inserting, so an absent source stays absent. The stored count is not updated,
// so edits must not add, drop or regrade messages.
TMessageList* TDocumentReport::EditMessagesOf(TCheckSource Source) {
  const auto It = FSources.find(Source);
  return It == FSources.end() ? nullptr : &It->second.Messages;
}

bool TDocumentReport::Superseded(TCheckSource Source, const TMessage& Message) const {
  // The model's warning on a fault the generator reports too, in its own words.
  if (Source == TCheckSource::dsGrammar)
    return ReportedByGenerator(Message, MessagesOf(TCheckSource::dsGenerator));
  // The generator's summary of the conflicts, while each conflict is listed.
  return Source == TCheckSource::dsGenerator && Message.Line <= 0 &&
         (Message.Code == ConflictCode || Message.Code == NeverReducedCode) &&
         Has(TCheckSource::dsConflicts);
}

std::vector<TDocumentReport::TItem> TDocumentReport::Items() const {
  std::vector<TItem> Items;
  // The map runs in the order of the enum. The index counts hidden messages too: if message 0 is
  // superseded, the first item has index 1.
  for (const auto& [Source, Entry] : FSources)
    for (std::size_t I = 0; I < Entry.Messages.size(); ++I)
      if (!Superseded(Source, Entry.Messages[I])) Items.push_back({Source, static_cast<int>(I)});
  return Items;
}

std::vector<TDocumentReport::TItem> TDocumentReport::ItemsByPlace() const {
  std::vector<TItem> Items = this->Items();
  const auto Key = [this](const TItem& Item) {
    const TMessage& M = MessageOf(Item);
    // False sorts before true, so (false, 0, 0) comes before (true, 3, 5), and that before (true,
    // 3, 9).
    return std::make_tuple(M.Line > 0, M.Line, M.Column);
  };
  std::stable_sort(Items.begin(), Items.end(),
                   [&Key](const TItem& A, const TItem& B) { return Key(A) < Key(B); });
  return Items;
}

const TMessage& TDocumentReport::MessageOf(const TItem& Item) const {
  // A source that is gone makes at() throw, but the index is not checked, so the item must come
  // from the lists as they are now.
  return FSources.at(Item.Source).Messages[static_cast<std::size_t>(Item.Index)];
}

TMessageList TDocumentReport::Messages() const {
  TMessageList Messages;
  for (const TItem& Item : Items()) Messages.push_back(MessageOf(Item));
  return Messages;
}

TProblemCount TDocumentReport::Count() const {
  const bool Conflicts = Has(TCheckSource::dsConflicts);
  TProblemCount Sum;
  for (const auto& [Source, Entry] : FSources) {
    // A copy, so the stored count keeps its full numbers. With 6 conflicts in both the generator's
    // summary and the listing, the sum is 6, not 12.
    TProblemCount Part = Entry.Count;
    if (Conflicts && Source == TCheckSource::dsGenerator) {
      // Counted from the listing instead.
      Part.ShiftReduceConflicts = 0;
      Part.ReduceReduceConflicts = 0;
      Part.RulesNeverReduced = 0;
    }
    if (Source == TCheckSource::dsGrammar)
      for (const TMessage& Message : Entry.Messages)
        if (Message.Severity == TSeverity::svWarning && Superseded(Source, Message))
          --Part.Warnings;
    Sum += Part;
  }
  return Sum;
}

void AddCauses(TGeneratorMessages& Messages, std::string_view Text, bool Scanner) {
  const bool AnyPlacedError =
      std::any_of(Messages.Messages.begin(), Messages.Messages.end(), [](const TMessage& M) {
        return M.Severity == TSeverity::svError && M.Line > 0 && M.File.empty();
      });
  // Parsing the grammar is put off until an error with a line and no file name of its own needs
  // explaining.
  if (!AnyPlacedError) return;
  const TGrammarModel Model =
      ParseGrammarSource(Text, Scanner ? TGrammarLanguage::glLex : TGrammarLanguage::glYacc);
  ExplainGeneratorMessages(Messages.Messages, {Model, Text});
}
