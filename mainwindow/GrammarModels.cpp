/*
 * Turns the text of the two pages into snapshots and checks them together on another thread,
 * without letting a late result overwrite newer state. A change of text raises the page's version
 * and restarts a pause; its end gathers the input, runs Build on it, and the finished signal
 * brings the output back to be taken in. Versions decide whether a snapshot still fits its page,
 * and a key of versions, file names and link decides whether the pairing and the warnings still
 * hold. One build runs at a time; a request during it is remembered and served afterwards. Build
 * is static and sees only its input, so the members need no lock.
 */
#include "GrammarModels.h"

#include <new>

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <string_view>

#include "DCMemo.h"
#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "EditorMarks.h"
#include "GrammarChecks.h"
#include "LiveCheck.h"
#include "MemoFolding.h"
#include "SourceChecks.h"
#include "TextColumns.h"

namespace {

// The view owns nothing: Bytes must outlive it and stay unchanged meanwhile.
std::string_view View(const QByteArray& Bytes) {
  return std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

// Goes through nanoseconds to keep fractions: 2,500,000 ns gives 2.5.
double Ms(const QElapsedTimer& Timer) { return static_cast<double>(Timer.nsecsElapsed()) / 1e6; }

}  // namespace

// SymbolStart has one entry more than there are symbols, the last being the end of the last
// symbol's run. With {0, 2, 5}, symbol 1 gets entries 2 to 4, while symbol 2 has no end entry and
// gets an empty span, as does a negative one. The span points into this snapshot, so the caller
// must keep the snapshot alive while using it.
std::span<const int> TGrammarSnapshot::OccurrencesOf(int Symbol) const {
  if (Symbol < 0 || static_cast<size_t>(Symbol) + 1 >= SymbolStart.size()) return {};
  const size_t Begin = static_cast<size_t>(SymbolStart[static_cast<size_t>(Symbol)]);
  const size_t End = static_cast<size_t>(SymbolStart[static_cast<size_t>(Symbol) + 1]);
  return std::span(SymbolOccurrences).subspan(Begin, End - Begin);
}

TSnapshotPtr ReadSnapshot(QByteArray Text, TGrammarLanguage Language, quint64 Version) {
  auto Snapshot = std::make_shared<TGrammarSnapshot>();
  Snapshot->Text = std::move(Text);
  Snapshot->Model = ParseGrammarSource(View(Snapshot->Text), Language);
  Snapshot->Version = Version;
  // A counting sort of the occurrences by symbol keeps each symbol's in file order.
  const TGrammarModel& Model = Snapshot->Model;
  std::vector<int>& Start = Snapshot->SymbolStart;
  Start.assign(Model.Symbols.size() + 1, 0);
  // Counts are kept one place up so that the sums below turn into start positions. For two symbols
  // and occurrences of symbols 1, 0, 1 the counts are {0, 1, 2} and the sums {0, 1, 3}. Each
  // occurrence's symbol must be a valid index into Symbols, since nothing here tests it.
  for (const TOccurrence& O : Model.Occurrences) ++Start[static_cast<size_t>(O.Symbol) + 1];
  for (size_t S = 1; S < Start.size(); ++S) Start[S] += Start[S - 1];
  // Next holds the next free place of each symbol and moves on as places fill, so Start itself
  // stays intact. In the example it begins as {0, 1} and the result is {1, 0, 2}.
  std::vector<int> Next(Start.begin(), Start.end() - 1);
  Snapshot->SymbolOccurrences.resize(Model.Occurrences.size());
  for (size_t I = 0; I < Model.Occurrences.size(); ++I)
    Snapshot->SymbolOccurrences[static_cast<size_t>(
        Next[static_cast<size_t>(Model.Occurrences[I].Symbol)]++)] = static_cast<int>(I);
  Snapshot->Outline = GrammarOutline(Model);
  return Snapshot;
}

TGrammarModels::TBuildOutput TGrammarModels::Build(const TBuildInput& Input) {
  QElapsedTimer Timer;
  Timer.start();
  TBuildOutput Out;
  for (size_t P = 0; P < 2; ++P) {
    const TBuildInput::TPageInput& Page = Input.Pages[P];
    // An empty snapshot stands in for the large text, because the code below dereferences both
    // pages' snapshots.
    if (Page.TooLarge) {
      Out.Snapshots[P] = ReadSnapshot(QByteArray(), Page.Language, Page.Version);
      continue;
    }
    Out.Snapshots[P] =
        Page.Reuse ? Page.Reuse : ReadSnapshot(Page.Text, Page.Language, Page.Version);
  }
  const TGrammarSnapshot& Lex = *Out.Snapshots[pgLex];
  const TGrammarSnapshot& Yacc = *Out.Snapshots[pgYacc];
  const std::string& LexPath = Input.Pages[pgLex].Path;
  const std::string& YaccPath = Input.Pages[pgYacc].Path;
  // The link alone is enough. Without it, an untitled page cannot be paired, as both paths are
  // needed.
  Out.Paired = Input.Linked || (!LexPath.empty() && !YaccPath.empty() &&
                                IsScannerOf(View(Yacc.Text), YaccPath, View(Lex.Text), LexPath));

  TSourceWarnings Warnings =
      CheckSources({Yacc.Model, View(Yacc.Text)}, {Lex.Model, View(Lex.Text)}, Out.Paired);
  Out.Warnings[pgYacc] = std::move(Warnings.Grammar);
  Out.Warnings[pgLex] = std::move(Warnings.Scanner);
  // The messages' columns count the editor's UTF-8 bytes; the diagnostics take a tool's columns,
  // which for a document read as Latin-1 count one byte per character.
  for (size_t P = 0; P < 2; ++P) {
    if (!Input.Pages[P].Latin1) continue;
    TTextColumns Columns(View(Out.Snapshots[P]->Text), TTextEncoding::teUtf8);
    for (TMessage& Message : Out.Warnings[P]) {
      // A message without a line or column has no place to convert.
      if (Message.Line <= 0 || Message.Column <= 0) continue;
      // Takes the byte column to a character column. If a line starts with é, two bytes in UTF-8,
      // the character after it is at byte column 3 here but at column 2 in the Latin-1 file.
      const TCharColumn Character =
          Columns
              .Convert<TCharColumn>(
                  TPlace<TEditorIndex>{Message.Line, TEditorIndex::FromOneBased(Message.Column)})
              .Column;
      // A Latin-1 file holds one byte for each character.
      Message.Column = TByteColumn(Character.Value).OneBased();
    }
  }
  Out.BuildMs = Ms(Timer);
  return Out;
}

TGrammarModels::TGrammarModels(TDocumentSlot& LexSlot, TDiagnostics& LexDiagnostics,
                               TDocumentSlot& YaccSlot, TDiagnostics& YaccDiagnostics,
                               QObject* Parent)
    : QObject(Parent), FSizeLimit(TLiveCheck::DefaultSizeLimit) {
  FPages[pgLex].Slot = &LexSlot;
  FPages[pgLex].Diagnostics = &LexDiagnostics;
  FPages[pgLex].Language = TGrammarLanguage::glLex;
  FPages[pgYacc].Slot = &YaccSlot;
  FPages[pgYacc].Diagnostics = &YaccDiagnostics;
  FPages[pgYacc].Language = TGrammarLanguage::glYacc;
  FTimer.setSingleShot(true);
  FTimer.setInterval(PauseMs);
  connect(&FTimer, &QTimer::timeout, this, &TGrammarModels::StartBuild);
  connect(&FWatcher, &QFutureWatcher<TBuildOutput>::finished, this, &TGrammarModels::BuildFinished);
  for (int Page : {pgLex, pgYacc})
    connect(FPages[static_cast<size_t>(Page)].Slot->Memo, &TDCMemo::OnChange, this,
            [this, Page] { TextChanged(Page); });
}

// The wait takes no result in: the finished signal arrives through the event loop, and the watcher
// is gone by then.
TGrammarModels::~TGrammarModels() { FWatcher.waitForFinished(); }

// Compares addresses, and any slot other than the Lex one counts as the Yacc page, so pass only
// one of these two.
int TGrammarModels::PageOf(const TDocumentSlot& Slot) const {
  return &Slot == FPages[pgLex].Slot ? pgLex : pgYacc;
}

TDocumentSlot& TGrammarModels::Other(const TDocumentSlot& Slot) const {
  return *FPages[PageOf(Slot) == pgLex ? pgYacc : pgLex].Slot;
}

void TGrammarModels::TextChanged(int Page) {
  // Kept cheap: this runs on every keystroke (before the change is made).
  ++FPages[static_cast<size_t>(Page)].Version;
  // Starting a running timer restarts it: with a pause of 250 ms, changes at 0 and 200 ms lead to
  // one build at 450 ms.
  FTimer.start();
}

TSnapshotPtr TGrammarModels::Latest(const TDocumentSlot& Slot) const {
  return FPages[static_cast<size_t>(PageOf(Slot))].Latest;
}

bool TGrammarModels::IsCurrent(const TDocumentSlot& Slot) const {
  const TPageState& Page = FPages[static_cast<size_t>(PageOf(Slot))];
  return Page.Latest && Page.Latest->Version == Page.Version;
}

TSnapshotPtr TGrammarModels::Current(TDocumentSlot& Slot) {
  const int Page = PageOf(Slot);
  TPageState& State = FPages[static_cast<size_t>(Page)];
  // The read happens on the caller's thread and does not look at the size limit. The new snapshot
  // carries the page's present version, so Install accepts it and Latest is not null on return.
  if (!IsCurrent(Slot))
    Install(Page, ReadSnapshot(Slot.Memo->TextBytes(), State.Language, State.Version));
  return State.Latest;
}

TGrammarModels::TPairKey TGrammarModels::PairKey() const {
  return {FPages[pgLex].Version, FPages[pgYacc].Version, FPages[pgLex].Slot->FileName(),
          FPages[pgYacc].Slot->FileName(), FLinked};
}

bool TGrammarModels::Paired() {
  const TPairKey Key = PairKey();
  // The key covers everything the answer depends on, so an equal key means the stored answer still
  // holds. Otherwise both pages are brought up to date first, which may emit Rebuilt.
  if (FPairKnown && Key == FPairKey) return FPaired;
  const TSnapshotPtr Lex = Current(*FPages[pgLex].Slot);
  const TSnapshotPtr Yacc = Current(*FPages[pgYacc].Slot);
  const std::string LexPath = Key.LexPath.toStdString(), YaccPath = Key.YaccPath.toStdString();
  FPaired = Key.Linked || (!LexPath.empty() && !YaccPath.empty() &&
                           IsScannerOf(View(Yacc->Text), YaccPath, View(Lex->Text), LexPath));
  FPairKey = Key;
  FPairKnown = true;
  return FPaired;
}

void TGrammarModels::SetLinked(bool Linked) {
  if (Linked == FLinked) return;
  FLinked = Linked;
  // Paired sees the new link at once, through its key; the warnings follow with the build after
  // the pause.
  FTimer.start();
}

void TGrammarModels::BuildNow() {
  // Without this the pending pause would end later and build a second time.
  FTimer.stop();
  StartBuild();
}

void TGrammarModels::FileNamed() { FTimer.start(); }

// FAgain needs no test, as it is set only while FBuilding is.
bool TGrammarModels::Busy() const { return FTimer.isActive() || FBuilding; }

void TGrammarModels::StartBuild() {
  // The watcher follows one future, so a second build must wait for the first result to be taken
  // in.
  if (FBuilding) {
    FAgain = true;
    return;
  }
  QElapsedTimer Timer;
  Timer.start();
  TBuildInput Input;
  try {
    for (size_t P = 0; P < 2; ++P) {
      const TPageState& State = FPages[P];
      TBuildInput::TPageInput& Page = Input.Pages[P];
      // Each page goes one of three ways: too large, it carries no text; already modelled, it
      // shares the snapshot; otherwise its text is copied. Typing in one page thus copies that
      // page only.
      Page.TooLarge = State.Slot->Memo->length() > FSizeLimit;
      if (Page.TooLarge)
        ;  // read as empty
      else if (IsCurrent(*State.Slot))
        Page.Reuse = State.Latest;
      else
        Page.Text = State.Slot->Memo->TextBytes();
      Page.Version = State.Version;
      Page.Language = State.Language;
      Page.Path = State.Slot->FileName().toStdString();
      Page.Latin1 = State.Slot->Encoding == TTextEncoding::teLatin1;
    }
  } catch (const std::bad_alloc&) {
    // FBuilding is still false here, so the next change or request can try again.
    SetNotices(OutOfMemoryText(QStringLiteral("grammar check")));
    return;
  }
  Input.Linked = FLinked;
  // Input moves to the build's thread below, so TakeBuild needs its own record of which pages were
  // left out.
  for (size_t P = 0; P < 2; ++P) FBuildInputTooLarge[P] = Input.Pages[P].TooLarge;
  FBuildKey = PairKey();
  FTimes.CopyMs = Ms(Timer);
  FBuilding = true;
  // Memory that runs out on the build's thread ends the build, not the program.
  FWatcher.setFuture(QtConcurrent::run([Input = std::move(Input)] {
    try {
      return Build(Input);
    } catch (const std::bad_alloc&) {
      TBuildOutput Out;
      Out.OutOfMemory = true;
      return Out;
    }
  }));
}

void TGrammarModels::SetNotices(const QString& Text) {
  for (const TPageState& State : FPages)
    State.Diagnostics->SetNotice(TDiagnosticSource::dsGrammar, Text);
}

void TGrammarModels::Install(int Page, const TSnapshotPtr& Snapshot) {
  TPageState& State = FPages[static_cast<size_t>(Page)];
  // If the build read version 7 and the user has typed since, the page is at 8 and the snapshot is
  // dropped.
  if (Snapshot->Version != State.Version) return;  // about an older text
  // Current may have installed this version while the build ran, and a reused snapshot is already
  // here; neither needs its folds set or Rebuilt emitted again.
  if (State.Latest && State.Latest->Version >= Snapshot->Version) return;
  State.Latest = Snapshot;
  State.Slot->Memo->Folding().SetRanges(MemoFolds(Snapshot->Model.Folds));
  Q_EMIT Rebuilt(State.Slot);
}

void TGrammarModels::BuildFinished() {
  QElapsedTimer Timer;
  Timer.start();
  // Cleared first, or the StartBuild at the end would only set FAgain again.
  FBuilding = false;
  try {
    // Copying the result out allocates too, which is why it is done inside the try.
    const TBuildOutput Out = FWatcher.result();
    if (Out.OutOfMemory)
      SetNotices(OutOfMemoryText(QStringLiteral("grammar check")));
    else
      TakeBuild(Out);
  } catch (const std::bad_alloc&) {
    SetNotices(OutOfMemoryText(QStringLiteral("grammar check")));
  }
  FTimes.TakeMs = Ms(Timer);
  if (FAgain) {
    FAgain = false;
    // A pause under way will start the build itself, with the latest text.
    if (!FTimer.isActive()) StartBuild();
  }
}

// Snapshots are judged page by page, so an unchanged page gets its model even if the other was
// edited during the build. The warnings and the pairing come from both texts, so one change is
// enough to leave them all out. A page that was too large keeps the model and folds it had.
void TGrammarModels::TakeBuild(const TBuildOutput& Out) {
  for (int Page : {pgLex, pgYacc})
    if (!FBuildInputTooLarge[static_cast<size_t>(Page)])
      Install(Page, Out.Snapshots[static_cast<size_t>(Page)]);
  const TPairKey Now = PairKey();
  // The texts, the documents' names and the link are still those the build was given.
  if (FBuildKey == Now) {
    // Stores the build's answer for Paired, which then need not work it out again until the key
    // changes.
    FPairKey = Now;
    FPaired = Out.Paired;
    FPairKnown = true;
    for (int Page : {pgLex, pgYacc}) {
      const bool TooLarge = FBuildInputTooLarge[static_cast<size_t>(Page)];
      TDiagnostics& Diagnostics = *FPages[static_cast<size_t>(Page)].Diagnostics;
      const TMessageList Warnings =
          TooLarge ? TMessageList() : Out.Warnings[static_cast<size_t>(Page)];
      // Equal warnings are not set again, which spares the diagnostics a needless replacement.
      if (Diagnostics.MessagesOf(TDiagnosticSource::dsGrammar) != Warnings)
        Diagnostics.Set(TDiagnosticSource::dsGrammar, Warnings, CountMessages(Warnings));
      // Set after every accepted build, so a notice from an earlier one does not linger.
      Diagnostics.SetNotice(TDiagnosticSource::dsGrammar,
                            TooLarge ? TooLargeText(FSizeLimit) : QString());
    }
    FTimes.BuildMs = Out.BuildMs;
    Q_EMIT Checked();
  }
}
