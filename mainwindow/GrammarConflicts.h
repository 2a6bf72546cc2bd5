#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "ConflictMessages.h"
#include "GeneratorCheck.h"
#include "ProblemCount.h"

class TDiagnostics;
class TDocumentSlot;
class TLiveCheck;
class TMemoRanges;
struct TGeneratorKind;

// What is known about the conflicts of the slot's grammar.
enum class TConflictState {
  stNotChecked,       // nothing yet: no compile or check since the text was opened
  stSearching,        // a compile wrote no listing: the generator makes one in the background
  stFound,            // the findings are those of the last compile or check (maybe none)
  stGrammarErrors,    // the generator found errors: there is no automaton to explain
  stCheckFailed,      // the last check or the search did not finish; Problem says why
  stListingUnusable,  // the listing could not be used; Problem says why
};

// The conflicts and rules never reduced of one yacc document slot, after every compile and
// every check while typing: read from the generator's listing (ConflictMessages), they become
// the diagnostics' source dsConflicts (warnings on their rules, in the F8 order and the
// Problems panel), and the Conflicts panel lists them. A compile without the user's Verbose
// switch writes no listing: the generator then runs with its verbose switch on a private copy
// of the text, in the background (TGeneratorCheck), so the user's files and the message pane
// stay as the switches say. A listing that cannot be used gives no findings and one line in
// the diagnostics' notice. The rules' places are kept as ranges of the editor that move with
// the edits, so choosing a finding later still selects its rules.
// What a check's output and listing say about the conflicts, read anywhere (no window's state):
// the grammar had errors, its text could not be encoded (Problem), there was no listing,
// memory ran out, the listing could not be used (Problem), or the findings.
struct TListingTaken {
  enum TKind { lkGrammarErrors, lkEncodeFailed, lkNoListing, lkOutOfMemory, lkUnusable, lkFound };
  TKind Kind = lkNoListing;
  QString Problem;
  std::vector<TConflictMessage> Findings;
  QByteArray Listing;  // the listing read, when there was one
};

// What a live check of EditorText (the editor's bytes, the slot's encoding, the check's source
// name) that finished has to say about the conflicts: the live check's digest on the yacc page,
// so that the listing is read on the check's thread. Never throws.
TListingTaken ReadCheckListing(const QByteArray& EditorText, TTextEncoding Encoding,
                               const QString& SourceName, const TCheckResult& Result);

class TGrammarConflicts : public QObject {
  Q_OBJECT
 public:
  static constexpr int SearchTimeoutMs = 10000;

  // GeneratorDir is read at each search: the window sets it when it is created.
  // The findings go to Diagnostics; a check's time is LiveCheck's.
  TGrammarConflicts(TDocumentSlot& Slot, TDiagnostics& Diagnostics, const TLiveCheck& LiveCheck,
                    const TGeneratorKind& Kind, const QString& GeneratorDir,
                    QObject* Parent = nullptr);

  // A compile of the slot's text showed OutputLines in the message pane; Listing is the listing
  // it wrote, none when it wrote none (then the search starts).
  void TakeCompile(const QStringList& OutputLines, const std::optional<QByteArray>& Listing);
  // A check of the current text while typing ended (run with the verbose switch). Its listing
  // has been read on the check's thread when the live check digests with ReadCheckListing.
  void TakeCheck(const TCheckResult& Result);

  TConflictState State() const { return FState; }
  // Why there are no findings, for stCheckFailed and stListingUnusable; empty otherwise.
  const QString& Problem() const { return FProblem; }
  // In the listing's order: the conflicts, then the rules never reduced.
  const std::vector<TConflictMessage>& Findings() const { return FFindings; }
  // The findings by kind.
  TProblemCount Count() const;
  bool Searching() const { return FSearch.Running(); }

  // Selects the finding's first rule that is still in the text and highlights its other rules
  // (where they are now), scrolls the selected rule into view and the others with it where they
  // fit, and gives the editor the keyboard. The highlight lasts until the findings change.
  void Select(int Finding);
  const TMemoRanges& Ranges() const { return *FRanges; }
  // The listing the findings were read from (stFound, stListingUnusable); empty otherwise.
  const QByteArray& Listing() const { return FListing; }

 Q_SIGNALS:
  // The state or the findings changed.
  void Changed();

 private:
  void TextChanged();
  void AfterChange();
  void SearchFinished(const TCheckResult& Result);
  // Reads the listing the generator wrote for Text (the bytes it read).
  void TakeListing(const QByteArray& Text, const QByteArray& Listing);
  void Take(const TListingTaken& Taken);
  // No findings, for a reason; the Problems panel's notice says it when Noticed.
  void Fail(TConflictState State, const QString& Problem, bool Noticed);
  void Show(TConflictState State, std::vector<TConflictMessage> Findings, const QString& Problem,
            bool Noticed);
  QByteArray GrammarText() const;

  TDocumentSlot& FSlot;
  TDiagnostics& FDiagnostics;
  const TLiveCheck& FLiveCheck;
  const TGeneratorKind& FKind;
  const QString& FGeneratorDir;
  TMemoRanges* FRanges;  // a child of the editor
  TGeneratorCheck FSearch;
  QByteArray FSearchText;  // the text the search runs on
  quint64 FVersion = 1;    // counts the changes of the text; the search carries it as its tag
  bool FAfterChangePending = false;
  TConflictState FState = TConflictState::stNotChecked;
  QString FProblem;
  std::vector<TConflictMessage> FFindings;
  QByteArray FListing;
  std::vector<std::vector<int>> FRuleRanges;  // per finding, per rule: its range, -1 for none
};
