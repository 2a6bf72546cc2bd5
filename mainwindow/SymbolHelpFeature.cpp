/*
 * Connects the grammar analysis to the two editors: hover text, completion, renaming and quick
 * fixes. Each request starts in PagesOf, which takes the current snapshots of the page and its
 * pair, and the analysis works on those snapshots rather than on the live editor text. Rename and
 * QuickFix turn the result into edit lists, preview them in a dialog and hand them to ApplyWhole,
 * which touches an editor only if its text still equals the snapshot. Completion takes two calls:
 * Complete stores the labels, the slot and the start position, and ChooseCompletion uses them
 * once. Positions are UTF-8 byte offsets throughout.
 */
#include "SymbolHelpFeature.h"

#include <Qsci/qsciscintillabase.h>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cstring>

#include "DCMemo.h"
#include "Diagnostics.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "GrammarFeature.h"
#include "GrammarModels.h"
#include "MemoMarkers.h"
#include "MessagesFeature.h"
#include "QuickFixes.h"
#include "SymbolHelp.h"
#include "ZarnMain.h"

namespace {

using SB = QsciScintillaBase;
// Comes back with the editor's userListActivated signal, so that choices from a user list with
// another number are ignored.
constexpr int CompletionListId = 7;
// Limits one preview, both pages together, because the same counter runs through the calls for
// each page.
constexpr int PreviewLines = 40;

QString Text(const std::string& Bytes) {
  return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

// The view owns nothing: the byte array must outlive it and stay unchanged.
std::string_view View(const QByteArray& Bytes) {
  return {Bytes.constData(), static_cast<std::size_t>(Bytes.size())};
}

std::string DocumentName(const TDocumentSlot& Slot) {
  const QString Name = QFileInfo(Slot.FileName()).fileName();
  return (Name.isEmpty() ? QStringLiteral("Untitled") : Name).toStdString();
}

// A page and its pair as the models have them now.
struct TPages {
  // The two snapshots keep alive the text and model that Page and Pair point into, so a TPages has
  // to be held for as long as either page is used, also across a dialog.
  TSnapshotPtr Own;
  TSnapshotPtr Other;
  TDocumentSlot* OtherSlot = nullptr;
  THelpPage Page;
  THelpPage Pair;
  const THelpPage* PairOrNull() const { return Other ? &Pair : nullptr; }
};

// Without a pair, Other and OtherSlot stay null and PairOrNull gives null, which is how the
// analysis calls learn that there is one page only.
TPages PagesOf(TGrammarModels& Models, TDocumentSlot& Slot) {
  TPages P;
  P.Own = Models.Current(Slot);
  P.Page = {View(P.Own->Text), &P.Own->Model, DocumentName(Slot)};
  if (Models.Paired()) {
    P.OtherSlot = &Models.Other(Slot);
    P.Other = Models.Current(*P.OtherSlot);
    P.Pair = {View(P.Other->Text), &P.Other->Model, DocumentName(*P.OtherSlot)};
  }
  return P;
}

// Scintilla counts lines from 0 and the models from 1, hence the added one. The column is the byte
// distance from the line's start: position 125 in a line that starts at 120 gives column 5.
TBytePlace PlaceOfPosition(TDCMemo& Memo, long Position) {
  const long Line =
      Memo.SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Position));
  const long Start = Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line));
  return {static_cast<int>(Line) + 1, TByteColumn(static_cast<int>(Position - Start))};
}

// Compares bytes, not characters. The lengths are compared first so that memcmp cannot read past
// the shorter text, and an empty document never reaches memcmp.
bool SameText(TDCMemo& Memo, const QByteArray& Text) {
  const long Length = Memo.SendScintilla(SB::SCI_GETLENGTH);
  if (Length != Text.size()) return false;
  const char* Bytes =
      reinterpret_cast<const char*>(Memo.SendScintilla(SB::SCI_GETCHARACTERPOINTER));
  return Length == 0 || std::memcmp(Bytes, Text.constData(), static_cast<std::size_t>(Length)) == 0;
}

void Refuse(const QString& Text) {
  Dialogs().MessageDlg(
      {QStringLiteral("Rename Symbol"), Text, TMsgDlgType::mtError, mbOK, mrOk, mrOk});
}

// The preview lines of a page's edits: page, line, before and after.
void Preview(const std::vector<TTextEdit>& Edits, const QString& PageName, QString& Into,
             int& Shown) {
  // Lines count from 1, so 0 matches no edit and the first one is always shown.
  int LastLine = 0;
  for (const TTextEdit& Edit : Edits) {
    // Several edits of one line give one preview entry. Only neighbours in the list are compared,
    // so the edits of a line must stand together.
    if (Edit.Place.Line == LastLine) continue;
    LastLine = Edit.Place.Line;
    // Counting goes on past the limit, so that Rename can tell how many lines were left out: 43
    // lines show 40 and "... and 3 more lines".
    if (++Shown > PreviewLines) continue;
    Into += QStringLiteral("\n%1 %2: %3\n    -> %4")
                .arg(PageName)
                .arg(Edit.Place.Line)
                .arg(Text(Edit.OldLine).trimmed(), Text(Edit.NewLine).trimmed());
  }
}

// Makes the edits of each page, one undo step each, when every page is still as the edits
// were planned on (else none, and the reason).
QString ApplyWhole(const std::array<TDocumentSlot*, 2>& Slots,
                   const std::array<QByteArray, 2>& Texts,
                   const std::array<std::vector<TTextEdit>, 2>& Edits) {
  // Both pages are checked before either is changed. With a single loop, a refusal on the second
  // page would leave the first one already edited.
  for (std::size_t Page = 0; Page < 2; ++Page) {
    // A page without edits is not checked, so typing there does not block a change to the other
    // page.
    if (!Slots[Page] || Edits[Page].empty()) continue;
    if (!SameText(*Slots[Page]->Memo, Texts[Page]))
      return QStringLiteral("the %1 page changed since the changes were shown")
          .arg(TFeatureHost::PageName(*Slots[Page]));
    // Scintilla ignores replacements in a read-only document, so this has to be found out before
    // the first edit.
    if (Slots[Page]->Memo->isReadOnly())
      return QStringLiteral("the %1 page is read-only").arg(TFeatureHost::PageName(*Slots[Page]));
  }
  for (std::size_t Page = 0; Page < 2; ++Page) {
    if (!Slots[Page] || Edits[Page].empty()) continue;
    TDCMemo& Editor = *Slots[Page]->Memo;
    Editor.beginUndoAction();
    // Runs from the last edit to the first, because the offsets refer to the text before any edit.
    // If 3 bytes at 10 became 5 first, an edit planned at 50 would have to go to 52. The list must
    // therefore be in ascending order of Begin.
    for (auto Edit = Edits[Page].rbegin(); Edit != Edits[Page].rend(); ++Edit) {
      const QByteArray New = QByteArray::fromStdString(Edit->NewText);
      Editor.SendScintilla(SB::SCI_SETTARGETRANGE, static_cast<unsigned long>(Edit->Begin),
                           static_cast<long>(Edit->Begin + Edit->Length));
      Editor.SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(New.size()),
                           New.constData());
    }
    Editor.endUndoAction();
  }
  // An empty result means success; callers show any other text as the reason.
  return {};
}

}  // namespace

TSymbolHelpFeature::TSymbolHelpFeature(TFeatureHost& Owner) : TFeature(Owner) {
  // F2 and Ctrl+Space are free in the window's menus and in the editors' keyboard map.
  QMenu* Go = &Host.Menu(TFeatureMenu::fmGo);
  N14 = AddMenuSeparator(Go, "N14");
  RenameSymbol1 = AddMenuItem(Go, "RenameSymbol1", "Re&name Symbol...", {QKeySequence(Qt::Key_F2)});
  Complete1 = AddMenuItem(Go, "Complete1", "&Complete", {QKeySequence(Qt::CTRL | Qt::Key_Space)});
  // Ctrl+. is free as well.
  QuickFix1 =
      AddMenuItem(Go, "QuickFix1", "&Quick Fix...", {QKeySequence(Qt::CTRL | Qt::Key_Period)});
  On(QuickFix1, [this] { QuickFix(Host.ActiveSlot()); });
  On(RenameSymbol1, [this] { Rename(Host.ActiveSlot()); });
  On(Complete1, [this] { Complete(Host.ActiveSlot()); });
  for (TDocumentSlot* Slot : Host.Slots()) {
    TDCMemo& Memo = *Slot->Memo;
    // Both editors report to the same handler; FCompleting tells which one the list was opened in.
    connect(&Memo, &QsciScintilla::userListActivated, this, [this](int Id, const QString& Label) {
      if (Id == CompletionListId) ChooseCompletion(Label);
    });
    // After the marks' own tooltip: the hover joins it.
    connect(&Memo, &QsciScintillaBase::SCN_DWELLSTART, this,
            [this, Slot](int Position, int X, int Y) {
              // Scintilla gives a negative position when the mouse rests away from any text.
              if (Position < 0) return;
              const QString Hover = HoverText(*Slot, Position);
              // Returning here leaves a tooltip already shown by the marks as it is.
              if (Hover.isEmpty()) return;
              // showText replaces the tooltip on screen, so the marks' text is fetched again and
              // put above the hover text.
              const QString Marks = Slot->Memo->Markers().ToolTipAt(X, Y);
              QToolTip::showText(Slot->Memo->viewport()->mapToGlobal(QPoint(X, Y)),
                                 Marks.isEmpty() ? Hover : Marks + QStringLiteral("\n\n") + Hover,
                                 Slot->Memo->viewport());
            });
  }
}

QString TSymbolHelpFeature::HoverText(TDocumentSlot& Slot, long Position) {
  TGrammarModels& Models = *Host.Get<TGrammarFeature>().GrammarModels;
  // The hover reads the last model built while the text is as it was read; else the text now.
  const TPages P = PagesOf(Models, Slot);
  const std::optional<THover> Found =
      HoverAt(P.Page, P.PairOrNull(), PlaceOfPosition(*Slot.Memo, Position));
  // The :: is needed, since inside this class the plain name finds the member function and not the
  // one that formats a THover.
  return Found ? Text(::HoverText(*Found)) : QString();
}

void TSymbolHelpFeature::Complete(TDocumentSlot& Slot) {
  TGrammarModels& Models = *Host.Get<TGrammarFeature>().GrammarModels;
  TDCMemo& Memo = *Slot.Memo;
  const TPages P = PagesOf(Models, Slot);
  const long Caret = Memo.SendScintilla(SB::SCI_GETCURRENTPOS);
  const TCompletionList List = CompletionAt(P.Page, P.PairOrNull(), PlaceOfPosition(Memo, Caret));
  // Emptied before the early return as well, so that labels of an earlier list can no longer be
  // chosen.
  FLabels.clear();
  for (const TCompletionItem& Item : List.Items) FLabels << Text(Item.Label);
  if (FLabels.isEmpty()) {
    Memo.Markers().ShowAtCaret(QStringLiteral("Nothing to complete here"));
    return;
  }
  FCompleting = &Slot;
  FCompletionStart = Memo.SendScintilla(SB::SCI_POSITIONFROMLINE,
                                        static_cast<unsigned long>(List.Start.Line - 1)) +
                     List.Start.Column.Value;
  // Keeps the labels in the order the analysis gave them; by default Scintilla expects a sorted
  // list.
  Memo.SendScintilla(SB::SCI_AUTOCSETORDER, SB::SC_ORDER_CUSTOM);
  Memo.SendScintilla(SB::SCI_AUTOCSETIGNORECASE, 1L);
  // A user list only reports the choice and inserts nothing itself, which leaves the replacement
  // to ChooseCompletion.
  Memo.showUserList(CompletionListId, FLabels);
}

void TSymbolHelpFeature::ChooseCompletion(const QString& Label) {
  // FCompleting turns null by itself when its slot is destroyed, and the label must be one of the
  // list last shown.
  if (!FCompleting || !FLabels.contains(Label)) return;
  TDCMemo& Memo = *FCompleting->Memo;
  // Makes the list good for one choice: a second call with the same label stops at the check
  // above.
  FLabels.clear();
  // The caret is read now, not when the list opened, so letters typed meanwhile are replaced too.
  // With the start at 100 and the caret at 105, an 8-byte label replaces those 5 bytes and the
  // caret ends at 108.
  const long Caret = Memo.SendScintilla(SB::SCI_GETCURRENTPOS);
  // The caret has moved before the start of the word, so there is no typed part to replace.
  if (FCompletionStart > Caret) return;
  const QByteArray New = Label.toUtf8();
  Memo.SendScintilla(SB::SCI_SETTARGETRANGE, static_cast<unsigned long>(FCompletionStart), Caret);
  Memo.SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(New.size()),
                     New.constData());
  Memo.SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(FCompletionStart + New.size()));
}

void TSymbolHelpFeature::Rename(TDocumentSlot& Slot) {
  TGrammarModels& Models = *Host.Get<TGrammarFeature>().GrammarModels;
  TDCMemo& Memo = *Slot.Memo;
  const TPages P = PagesOf(Models, Slot);
  // Taken once, before the dialogs, so that the target and the plan refer to the same place in the
  // same snapshot.
  const TBytePlace Caret = PlaceOfPosition(Memo, Memo.SendScintilla(SB::SCI_GETCURRENTPOS));
  const std::optional<TRenameTarget> Target = RenameTargetAt(P.Page, Caret);
  if (!Target) {
    Memo.Markers().ShowAtCaret(QStringLiteral("No symbol at the caret"));
    return;
  }
  const QString OldName = Text(Target->Name);
  QString NewName = OldName;
  if (!Dialogs().InputQuery(QStringLiteral("Rename Symbol"),
                            QStringLiteral("New name for %1:").arg(OldName), NewName))
    return;
  const TRenamePlan Plan = PlanRename(P.Page, P.PairOrNull(), Caret, NewName.toStdString());
  if (!Plan.Ok()) {
    Refuse(QStringLiteral("%1 cannot be renamed: %2.").arg(OldName, Text(Plan.Error)));
    return;
  }
  const std::array<TDocumentSlot*, 2> Slots{&Slot, P.OtherSlot};
  // These are the texts the plan was made on; ApplyWhole compares the editors with them after the
  // dialog closes.
  const std::array<QByteArray, 2> Texts{P.Own->Text, P.Other ? P.Other->Text : QByteArray()};
  // The preview: page, line, the line before and after.
  QString Changes;
  // Counts edits, whereas the preview counts lines: two uses on one line make 2 changes but one
  // entry.
  const int Count = static_cast<int>(Plan.Edits[0].size() + Plan.Edits[1].size());
  int Shown = 0;
  for (std::size_t Page = 0; Page < 2; ++Page)
    if (Slots[Page])
      Preview(Plan.Edits[Page], TFeatureHost::PageName(*Slots[Page]), Changes, Shown);
  if (Shown > PreviewLines)
    Changes += QStringLiteral("\n... and %1 more lines").arg(Shown - PreviewLines);
  const int Answer =
      Dialogs().MessageDlg({QStringLiteral("Rename Symbol"),
                            QStringLiteral("Rename %1 to %2: %3 change%4\n%5")
                                .arg(OldName, Text(Plan.NewName))
                                .arg(Count)
                                .arg(Count == 1 ? QString() : QStringLiteral("s"), Changes),
                            TMsgDlgType::mtConfirmation, mbOK | mbCancel, mrOk, mrCancel});
  if (Answer != mrOk) return;
  const QString Failed = ApplyWhole(Slots, Texts, Plan.Edits);
  if (!Failed.isEmpty()) Refuse(QStringLiteral("%1 was not renamed: %2.").arg(OldName, Failed));
}

void TSymbolHelpFeature::QuickFix(TDocumentSlot& Slot) {
  TGrammarModels& Models = *Host.Get<TGrammarFeature>().GrammarModels;
  TDCMemo& Memo = *Slot.Memo;
  const TPages P = PagesOf(Models, Slot);
  const int Line = PlaceOfPosition(Memo, Memo.SendScintilla(SB::SCI_GETCURRENTPOS)).Line;
  std::vector<TQuickFix> Fixes;
  // Gathers the fixes of all messages on the caret's line, in message order, which decides which
  // ones are kept below.
  for (const TDiagnostic& Item : Host.Get<TMessagesFeature>().Of(Slot).Items())
    if (Item.Message.Line == Line)
      for (TQuickFix& Fix : QuickFixesFor(P.Page, P.PairOrNull(), Item.Message))
        Fixes.push_back(std::move(Fix));
  if (Fixes.empty()) {
    Memo.Markers().ShowAtCaret(QStringLiteral("No quick fix on this line"));
    return;
  }
  // Up to three fixes, each a button; the text shows what each changes.
  if (Fixes.size() > 3) Fixes.resize(3);
  static const TMsgDlgBtn Buttons[] = {mbYes, mbNo, mbAll};
  static const int Results[] = {mrYes, mrNo, mrAll};
  const std::array<TDocumentSlot*, 2> Slots{&Slot, P.OtherSlot};
  TMessageRequest Request{QStringLiteral("Quick Fix"),
                          QString(),
                          TMsgDlgType::mtConfirmation,
                          mbCancel,
                          mrYes,
                          mrCancel};
  QStringList Parts;
  for (std::size_t I = 0; I < Fixes.size(); ++I) {
    QString Changes;
    // Starts again for each fix, so a long preview of one takes no lines from the next.
    int Shown = 0;
    for (std::size_t Page = 0; Page < 2; ++Page)
      if (Slots[Page])
        Preview(Fixes[I].Edits[Page], TFeatureHost::PageName(*Slots[Page]), Changes, Shown);
    Parts << Text(Fixes[I].Title) + QLatin1Char(':') + Changes;
    Request.Buttons |= Buttons[I];
    Request.ButtonTexts.append({Buttons[I], Text(Fixes[I].Title)});
  }
  Request.Text = Parts.join(QStringLiteral("\n\n"));
  const int Answer = Dialogs().MessageDlg(Request);
  // Searches only the results of buttons really offered: with two fixes, mrAll lies outside the
  // range.
  const auto End = std::begin(Results) + static_cast<std::ptrdiff_t>(Fixes.size());
  const auto Chosen = std::find(std::begin(Results), End, Answer);
  // Cancel is not among the results, so it ends here with nothing changed.
  if (Chosen == End) return;
  const TQuickFix& Fix = Fixes[static_cast<std::size_t>(Chosen - std::begin(Results))];
  const QString Failed =
      ApplyWhole(Slots, {P.Own->Text, P.Other ? P.Other->Text : QByteArray()}, Fix.Edits);
  if (!Failed.isEmpty())
    Dialogs().MessageDlg({QStringLiteral("Quick Fix"),
                          QStringLiteral("%1 was not done: %2.").arg(Text(Fix.Title), Failed),
                          TMsgDlgType::mtError, mbOK, mrOk, mrOk});
}
