#include "GrammarConflicts.h"

#include <new>

#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "CompilePipeline.h"
#include "DCMemo.h"
#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "Errors.h"
#include "GeneratorOutput.h"
#include "LiveCheck.h"
#include "MemoRanges.h"
#include "SourceFile.h"

namespace {

using SB = QsciScintillaBase;

bool HasErrors(const QByteArray& Output) {
  return CountProblems(ParseGeneratorOutput(std::string_view(Output.constData(),
                                                             static_cast<size_t>(Output.size()))))
             .Errors > 0;
}

// The editor's position of a tool's 1-based line and byte column (the column after the place's
// last byte for its end); -1 for a line the editor does not have.
long EditorPosition(const TDCMemo& Memo, TTextEncoding Encoding, int Line, int ToolColumn) {
  if (Line < 1 || Line > Memo.lines()) return -1;
  QByteArray Text = Memo.text(Line - 1).toUtf8();
  while (Text.endsWith('\n') || Text.endsWith('\r')) Text.chop(1);
  return Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line - 1)) +
         EditorColumn(Text, ToolColumn, Encoding);
}

// Whether two lists of findings are the same conflicts and rules never reduced, in the same
// order, wherever their rules now stand.
bool SameFindings(const std::vector<TConflictMessage>& A, const std::vector<TConflictMessage>& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                    [](const TConflictMessage& X, const TConflictMessage& Y) {
                      return X.Kind == Y.Kind && X.State == Y.State && X.Token == Y.Token &&
                             X.Rules == Y.Rules;
                    });
}

}  // namespace

TGrammarConflicts::TGrammarConflicts(TDocumentSlot& Slot, TDiagnostics& Diagnostics,
                                     const TLiveCheck& LiveCheck, const TGeneratorKind& Kind,
                                     const QString& GeneratorDir, QObject* Parent)
    : QObject(Parent),
      FSlot(Slot),
      FDiagnostics(Diagnostics),
      FLiveCheck(LiveCheck),
      FKind(Kind),
      FGeneratorDir(GeneratorDir),
      FRanges(new TMemoRanges(*Slot.Memo)) {
  connect(&FSearch, &TGeneratorCheck::Finished, this, &TGrammarConflicts::SearchFinished);
  connect(FSlot.Memo, &TDCMemo::OnChange, this, &TGrammarConflicts::TextChanged);
  // A text opened in place of the old one: nothing is known about it yet.
  connect(FSlot.Memo, &TDCMemo::TextReplaced, this,
          [this] { Fail(TConflictState::stNotChecked, QString(), false); });
}

void TGrammarConflicts::TextChanged() {
  // Kept cheap: this runs on every keystroke (before the change is made). The rest waits until
  // the change has been handled.
  ++FVersion;
  if (FAfterChangePending || (FState == TConflictState::stNotChecked && !FSearch.Running())) return;
  FAfterChangePending = true;
  QTimer::singleShot(0, this, &TGrammarConflicts::AfterChange);
}

void TGrammarConflicts::AfterChange() {
  FAfterChangePending = false;
  // A search of an older text would be dropped: it ends now. So do the findings of a text that
  // is all gone.
  if (FSearch.Running() || FSlot.Memo->length() == 0)
    Fail(TConflictState::stNotChecked, QString(), false);
}

QByteArray TGrammarConflicts::GrammarText() const {
  return EncodeEditorText(FSlot.Memo->TextBytes(), FSlot.Encoding, CheckSourceName(FSlot, FKind));
}

void TGrammarConflicts::TakeCompile(const QStringList& OutputLines,
                                    const std::optional<QByteArray>& Listing) {
  FSearch.Cancel();
  if (HasErrors(OutputLines.join(QLatin1Char('\n')).toUtf8())) {
    Fail(TConflictState::stGrammarErrors, QString(), false);
    return;
  }
  TCheckRequest Request;
  try {
    Request.Text = GrammarText();
  } catch (const Exception& Error) {
    Fail(TConflictState::stCheckFailed, Error.Message(), true);
    return;
  }
  if (Listing) {
    TakeListing(Request.Text, *Listing);
    return;
  }
  Request.Tool = FKind.Tool;
  Request.GeneratorDir = FGeneratorDir;
  Request.SourceName = CheckSourceName(FSlot, FKind);
  Request.Switches = {QStringLiteral("-v")};
  Request.TimeoutMs = SearchTimeoutMs;
  Request.Tag = FVersion;
  Fail(TConflictState::stSearching, QString(), false);
  FSearchText = Request.Text;
  FSearch.Start(Request);
}

void TGrammarConflicts::SearchFinished(const TCheckResult& Result) {
  if (Result.Tag != FVersion) return;  // about an older text; AfterChange ends the state
  const QByteArray Text = std::exchange(FSearchText, QByteArray());
  if (Result.Status != TCheckResult::csFinished)
    Fail(TConflictState::stCheckFailed, CheckProblemText(Result, FKind.Tool, SearchTimeoutMs),
         true);
  else if (HasErrors(Result.Output))
    Fail(TConflictState::stGrammarErrors, QString(), false);
  else
    TakeListing(Text, Result.Listing);
}

void TGrammarConflicts::TakeCheck(const TCheckResult& Result) {
  // The check is of the current text: a search still running is of the same text or an older.
  FSearch.Cancel();
  if (Result.Status != TCheckResult::csFinished) {
    // The live check's own notice says why.
    Fail(TConflictState::stCheckFailed,
         CheckProblemText(Result, FKind.Tool, FLiveCheck.TimeoutMs()), false);
    return;
  }
  using TTaken = std::shared_ptr<const TListingTaken>;
  if (const TTaken* Taken = std::any_cast<TTaken>(&Result.Digested); Taken && *Taken) {
    Take(**Taken);
    return;
  }
  Take(ReadCheckListing(FSlot.Memo->TextBytes(), FSlot.Encoding, CheckSourceName(FSlot, FKind),
                        Result));
}

namespace {

TListingTaken ListingOf(const QByteArray& Text, const QByteArray& Listing) {
  TListingTaken Taken;
  if (Listing.isEmpty()) {
    Taken.Kind = TListingTaken::lkNoListing;
    return Taken;
  }
  Taken.Listing = Listing;
  try {
    TConflictReport Report = ConflictMessages(
        std::string_view(Text.constData(), static_cast<size_t>(Text.size())),
        std::string_view(Listing.constData(), static_cast<size_t>(Listing.size())));
    if (!Report.Error.empty()) {
      Taken.Kind = TListingTaken::lkUnusable;
      Taken.Problem = QString::fromStdString(Report.Error);
      return Taken;
    }
    Taken.Kind = TListingTaken::lkFound;
    Taken.Findings = std::move(Report.Messages);
  } catch (const std::bad_alloc&) {
    // Memory that runs out ends the reading of this listing, never the editing.
    Taken.Findings.clear();
    Taken.Kind = TListingTaken::lkOutOfMemory;
  }
  return Taken;
}

}  // namespace

TListingTaken ReadCheckListing(const QByteArray& EditorText, TTextEncoding Encoding,
                               const QString& SourceName, const TCheckResult& Result) {
  TListingTaken Taken;
  try {
    if (HasErrors(Result.Output)) {
      Taken.Kind = TListingTaken::lkGrammarErrors;
      return Taken;
    }
    QByteArray Text;
    try {
      Text = EncodeEditorText(EditorText, Encoding, SourceName);
    } catch (const Exception& Error) {
      Taken.Kind = TListingTaken::lkEncodeFailed;
      Taken.Problem = Error.Message();
      return Taken;
    }
    return ListingOf(Text, Result.Listing);
  } catch (const std::bad_alloc&) {
    Taken = TListingTaken();
    Taken.Kind = TListingTaken::lkOutOfMemory;
  }
  return Taken;
}

void TGrammarConflicts::TakeListing(const QByteArray& Text, const QByteArray& Listing) {
  Take(ListingOf(Text, Listing));
}

void TGrammarConflicts::Take(const TListingTaken& Taken) {
  // The listing the findings were read from (Show forgets it for a state without one).
  if (!Taken.Listing.isEmpty()) FListing = Taken.Listing;
  switch (Taken.Kind) {
    case TListingTaken::lkGrammarErrors:
      Fail(TConflictState::stGrammarErrors, QString(), false);
      return;
    case TListingTaken::lkEncodeFailed:
      Fail(TConflictState::stCheckFailed, Taken.Problem, true);
      return;
    case TListingTaken::lkNoListing:
      Fail(TConflictState::stListingUnusable, QStringLiteral("the generator wrote no listing"),
           true);
      return;
    case TListingTaken::lkOutOfMemory:
      Fail(TConflictState::stCheckFailed, OutOfMemoryText(QStringLiteral("reading of the listing")),
           true);
      return;
    case TListingTaken::lkUnusable:
      Fail(TConflictState::stListingUnusable, Taken.Problem, true);
      return;
    case TListingTaken::lkFound:
      Show(TConflictState::stFound, Taken.Findings, QString(), false);
      return;
  }
}

void TGrammarConflicts::Fail(TConflictState State, const QString& Problem, bool Noticed) {
  if (State != TConflictState::stSearching) FSearch.Cancel();
  Show(State, {}, Problem, Noticed);
}

void TGrammarConflicts::Show(TConflictState State, std::vector<TConflictMessage> Findings,
                             const QString& Problem, bool Noticed) {
  FState = State;
  if (State != TConflictState::stFound && State != TConflictState::stListingUnusable)
    FListing.clear();
  FProblem = Problem;
  // The highlight of a chosen finding lasts while the findings are the same.
  const bool Same = SameFindings(FFindings, Findings);
  FFindings = std::move(Findings);

  // One range for each rule concerned that has a place, in the editor as it is now.
  std::map<int, int> RangeOfRule;
  std::vector<TMemoRange> Ranges;
  FRuleRanges.assign(FFindings.size(), {});
  for (size_t F = 0; F < FFindings.size(); ++F) {
    const TConflictMessage& Finding = FFindings[F];
    for (size_t R = 0; R < Finding.Rules.size() && R < Finding.Places.size(); ++R) {
      const TSourcePlace& Place = Finding.Places[R];
      int Index = -1;
      if (Place.Line > 0) {
        const auto [At, New] =
            RangeOfRule.try_emplace(Finding.Rules[R], static_cast<int>(Ranges.size()));
        if (New)
          Ranges.push_back(
              {EditorPosition(*FSlot.Memo, FSlot.Encoding, Place.Line, Place.Column - 1),
               EditorPosition(*FSlot.Memo, FSlot.Encoding, Place.EndLine, Place.EndColumn)});
        Index = At->second;
      }
      FRuleRanges[F].push_back(Index);
    }
  }
  FRanges->SetRanges(Ranges);
  if (!Same) FRanges->ClearHighlight();

  TDiagnostics& Diagnostics = FDiagnostics;
  Diagnostics.SetNotice(
      TDiagnosticSource::dsConflicts,
      Noticed ? QStringLiteral("The conflicts could not be found: ") + Problem : QString());
  if (State == TConflictState::stFound) {
    Diagnostics.Set(TDiagnosticSource::dsConflicts, ConflictSourceMessages(FFindings));
  } else {
    Diagnostics.Remove(TDiagnosticSource::dsConflicts);
  }
  Q_EMIT Changed();
}

TProblemCount TGrammarConflicts::Count() const {
  // Counted where the document's messages are decided.
  return ConflictCount(FFindings);
}

void TGrammarConflicts::Select(int Finding) {
  if (Finding < 0 || Finding >= static_cast<int>(FFindings.size())) return;
  TDCMemo& Memo = *FSlot.Memo;
  Memo.setFocus(Qt::OtherFocusReason);
  TMemoRange Selected;
  TMemoRange All;  // from the first rule's start to the last one's end
  std::vector<int> Others;
  for (int Index : FRuleRanges[static_cast<size_t>(Finding)]) {
    const TMemoRange Range = FRanges->Range(Index);
    if (!Range.Found()) continue;
    All = All.Found() ? TMemoRange{std::min(All.From, Range.From), std::max(All.To, Range.To)}
                      : Range;
    if (!Selected.Found()) {
      Selected = Range;
      continue;
    }
    if (std::find(Others.begin(), Others.end(), Index) == Others.end()) Others.push_back(Index);
  }
  FRanges->Highlight(Others);
  if (!Selected.Found()) return;  // every rule of it has gone from the text
  Memo.SendScintilla(SB::SCI_SETSEL, static_cast<unsigned long>(Selected.From), Selected.To);
  // Every rule where the view is tall enough; then the selected rule, if that left it out, with
  // as much of the way to the others as fits.
  Memo.SendScintilla(SB::SCI_SCROLLRANGE, static_cast<unsigned long>(All.To), All.From);
  Memo.SendScintilla(SB::SCI_SCROLLRANGE, static_cast<unsigned long>(Selected.To), Selected.From);
}
