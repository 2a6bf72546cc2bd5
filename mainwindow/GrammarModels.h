#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GrammarModel.h"
#include "GrammarOutline.h"
#include "Messages.h"

class TDiagnostics;
class TDocumentSlot;

// A grammar model of one page's text, with the bytes it was read from (the editor's UTF-8, so
// its lines and byte columns are the editor's, 1-based) and each symbol's occurrences.
struct TGrammarSnapshot {
  QByteArray Text;
  TGrammarModel Model;
  quint64 Version = 0;  // the page's count of changes the text had
  // The occurrences of each symbol, in file order: those of symbol S are
  // SymbolOccurrences[SymbolStart[S] .. SymbolStart[S + 1]).
  std::vector<int> SymbolStart;
  std::vector<int> SymbolOccurrences;
  std::vector<TOutlineEntry> Outline;

  std::span<const int> OccurrencesOf(int Symbol) const;
};
using TSnapshotPtr = std::shared_ptr<const TGrammarSnapshot>;

// Reads a page's text into a snapshot.
TSnapshotPtr ReadSnapshot(QByteArray Text, TGrammarLanguage Language, quint64 Version);

// The grammar models of the two pages, kept up to date while the user types: a pause of PauseMs
// after the last change of either text starts a build off the window's thread, on copies of
// the texts that changed. The build reads them, decides whether the pages are a pair (the
// grammar includes or uses the scanner's generated unit, named after the Lex page's document
// in its folder, or the user linked the pages) and checks them: each page's warnings replace
// the page's grammar warnings in its diagnostics, and each page's fold ranges go to its editor.
// A result for a text that changed since is dropped (the next pause builds again). Commands
// that need the model of the text as it is now (Current) read it at once.
class TGrammarModels : public QObject {
  Q_OBJECT
 public:
  static constexpr int PauseMs = 250;
  enum TPage { pgLex, pgYacc };

  // The pause after the last change (PauseMs unless set; tests shorten it).
  void SetPauseMs(int Ms) { FTimer.setInterval(Ms); }

  // Each page's grammar warnings go to its diagnostics.
  TGrammarModels(TDocumentSlot& LexSlot, TDiagnostics& LexDiagnostics, TDocumentSlot& YaccSlot,
                 TDiagnostics& YaccDiagnostics, QObject* Parent = nullptr);
  // Waits for a build still running.
  ~TGrammarModels() override;

  TDocumentSlot& Slot(TPage Page) const { return *FPages[Page].Slot; }
  TDocumentSlot& Other(const TDocumentSlot& Slot) const;

  // The model of the slot's text as it is now: the last one built when the text has not
  // changed since, else one read now.
  TSnapshotPtr Current(TDocumentSlot& Slot);
  // The last model built; it may be older than the text. Null before the first.
  TSnapshotPtr Latest(const TDocumentSlot& Slot) const;
  bool IsCurrent(const TDocumentSlot& Slot) const;

  // Whether the pages are a scanner and its grammar, for the texts as they are now.
  bool Paired();
  // The user's link of the two pages, for this run only.
  void SetLinked(bool Linked);
  bool Linked() const { return FLinked; }

  // Ends the pause now and builds in the background (what the end of the pause does).
  void BuildNow();
  // A document was named (Save As): the pairing is decided again after the pause.
  void FileNamed();
  // Whether a pause or a build is under way.
  bool Busy() const;
  // A text of more bytes than this gets no model in the background, and no warnings; its
  // diagnostics' notice says so. Memory that runs out ends a build, and the notices of both
  // pages say so until a build succeeds; the editing goes on either way.
  void SetSizeLimit(qint64 Bytes) { FSizeLimit = Bytes; }

  // For the bench: the window thread's share of the last build that was taken in (copying the
  // texts, then taking in the result), and the build's own time on its thread.
  struct TBuildTimes {
    double CopyMs = 0;
    double BuildMs = 0;
    double TakeMs = 0;
  };
  const TBuildTimes& LastTimes() const { return FTimes; }

 Q_SIGNALS:
  // The slot has a new model of its current text (its fold ranges are in its editor).
  void Rebuilt(TDocumentSlot* Slot);
  // A build's warnings were given to both pages' diagnostics.
  void Checked();

 public:
  // What a build is given and gives back, per page in TPage order.
  struct TBuildInput {
    struct TPageInput {
      TSnapshotPtr Reuse;  // the model of the current text, when one was built already
      QByteArray Text;     // else the text to read
      quint64 Version = 0;
      TGrammarLanguage Language = TGrammarLanguage::glYacc;
      std::string Path;  // the document's file; empty when untitled
      bool Latin1 = false;
      bool TooLarge = false;  // past the size limit: read as empty, its result not taken in
    };
    std::array<TPageInput, 2> Pages;
    bool Linked = false;
  };
  struct TBuildOutput {
    std::array<TSnapshotPtr, 2> Snapshots;
    bool Paired = false;
    std::array<TMessageList, 2> Warnings;
    double BuildMs = 0;
    bool OutOfMemory = false;  // the build ran out of memory and was ended
  };
  static TBuildOutput Build(const TBuildInput& Input);

 private:
  struct TPageState {
    TDocumentSlot* Slot = nullptr;
    TDiagnostics* Diagnostics = nullptr;
    TGrammarLanguage Language = TGrammarLanguage::glYacc;
    quint64 Version = 1;  // counts the changes of the text
    TSnapshotPtr Latest;
  };
  struct TPairKey {
    quint64 LexVersion = 0;
    quint64 YaccVersion = 0;
    QString LexPath;
    QString YaccPath;
    bool Linked = false;
    bool operator==(const TPairKey&) const = default;
  };

  int PageOf(const TDocumentSlot& Slot) const;
  void TextChanged(int Page);
  void StartBuild();
  void BuildFinished();
  // Takes a model of the page's current text in (when it is newer than the one there is).
  void Install(int Page, const TSnapshotPtr& Snapshot);
  TPairKey PairKey() const;

  std::array<TPageState, 2> FPages;
  QTimer FTimer;
  QFutureWatcher<TBuildOutput> FWatcher;
  bool FBuilding = false;  // until its result has been taken in
  bool FAgain = false;     // the texts changed while a build ran
  bool FLinked = false;
  TPairKey FBuildKey;  // what the running (or last) build was given
  TPairKey FPairKey;
  bool FPaired = false;
  bool FPairKnown = false;
  TBuildTimes FTimes;
  qint64 FSizeLimit;
  std::array<bool, 2> FBuildInputTooLarge{};
  void SetNotices(const QString& Text);
  void TakeBuild(const TBuildOutput& Out);
};
