#include "MemoFolding.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using SB = QsciScintillaBase;

// The ranges that group others stay open under Fold All.
bool IsContainer(TFoldKind Kind) {
  return Kind == TFoldKind::fkSection || Kind == TFoldKind::fkScope;
}

}  // namespace

TMemoFolding::TMemoFolding(QsciScintilla& Editor) : QObject(&Editor), FEditor(Editor) {
  DefineMarkers();
  // A line under a folded range's first line shows that lines are hidden there. Scintilla
  // itself shows lines as edits need it and unfolds a range that stops being one.
  Send(SB::SCI_SETFOLDFLAGS, SB::SC_FOLDFLAG_LINEAFTER_CONTRACTED);
  Send(SB::SCI_SETAUTOMATICFOLD, SB::SC_AUTOMATICFOLD_SHOW | SB::SC_AUTOMATICFOLD_CHANGE);
  connect(&FEditor, &QsciScintilla::marginClicked, this,
          [this](int Margin, int Line, Qt::KeyboardModifiers) {
            if (Margin == TMemoFolding::Margin) Toggle(Line);
          });
  connect(&FEditor, &QsciScintillaBase::SCN_UPDATEUI, this, &TMemoFolding::UpdateUi);
}

void TMemoFolding::DefineMarkers() {
  // Boxes and lines in the gutter's gray, with white signs, on the gutter's white.
  const struct {
    int Number;
    int Symbol;
  } Symbols[] = {
      {SB::SC_MARKNUM_FOLDEROPEN, SB::SC_MARK_BOXMINUS},
      {SB::SC_MARKNUM_FOLDER, SB::SC_MARK_BOXPLUS},
      {SB::SC_MARKNUM_FOLDERSUB, SB::SC_MARK_VLINE},
      {SB::SC_MARKNUM_FOLDERTAIL, SB::SC_MARK_LCORNER},
      {SB::SC_MARKNUM_FOLDEREND, SB::SC_MARK_BOXPLUSCONNECTED},
      {SB::SC_MARKNUM_FOLDEROPENMID, SB::SC_MARK_BOXMINUSCONNECTED},
      {SB::SC_MARKNUM_FOLDERMIDTAIL, SB::SC_MARK_TCORNER},
  };
  constexpr long White = 0xFFFFFF, Gray = 0x808080;  // Scintilla's colours are 0xBBGGRR
  for (const auto& S : Symbols) {
    Send(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(S.Number), S.Symbol);
    Send(SB::SCI_MARKERSETFORE, static_cast<unsigned long>(S.Number), White);
    Send(SB::SCI_MARKERSETBACK, static_cast<unsigned long>(S.Number), Gray);
  }
  Send(SB::SCI_SETFOLDMARGINCOLOUR, 1, White);
  Send(SB::SCI_SETFOLDMARGINHICOLOUR, 1, White);
}

long TMemoFolding::Send(unsigned Message, unsigned long W, long L) const {
  return FEditor.SendScintilla(Message, W, L);
}

void TMemoFolding::SetRanges(const std::vector<TFoldRange>& Ranges) {
  FRanges = Ranges;
  const long Lines = Send(SB::SCI_GETLINECOUNT);
  // Each range's lines after its first are one level deeper; its first line is a header.
  std::vector<int> Step(static_cast<size_t>(Lines) + 1, 0);
  std::vector<bool> Header(static_cast<size_t>(Lines), false);
  for (const TFoldRange& Range : FRanges) {
    const long First = Range.FirstLine - 1;
    const long Last = std::min<long>(Range.LastLine - 1, Lines - 1);
    if (First < 0 || First >= Last) continue;
    Header[static_cast<size_t>(First)] = true;
    ++Step[static_cast<size_t>(First + 1)];
    --Step[static_cast<size_t>(Last + 1)];
  }
  int Depth = 0;
  for (long Line = 0; Line < Lines; ++Line) {
    Depth += Step[static_cast<size_t>(Line)];
    int Level = SB::SC_FOLDLEVELBASE + std::min(Depth, 0x0FFF - SB::SC_FOLDLEVELBASE);
    if (Header[static_cast<size_t>(Line)]) Level |= SB::SC_FOLDLEVELHEADERFLAG;
    // Only the lines whose level changed are told: most of a rebuild's lines have not.
    if (Send(SB::SCI_GETFOLDLEVEL, static_cast<unsigned long>(Line)) != Level)
      Send(SB::SCI_SETFOLDLEVEL, static_cast<unsigned long>(Line), Level);
  }
  if (!FRanges.empty()) OpenMargin();
}

void TMemoFolding::OpenMargin() {
  if (FMarginOpen) return;
  FMarginOpen = true;
  // The editor's own set-up (its lexer, its documents) may have drawn them otherwise since.
  DefineMarkers();
  Q_EMIT MarginChanged();
}

void TMemoFolding::Forget() {
  FRanges.clear();
  if (!FMarginOpen) return;
  FMarginOpen = false;
  Q_EMIT MarginChanged();
}

void TMemoFolding::FoldAll() {
  // A range inside one just folded is hidden already: it is only marked folded, so that it
  // stays folded when the outer one is opened.
  long HiddenTo = -1;
  // Each fold asks for a repaint: one at the end does.
  FEditor.setUpdatesEnabled(false);
  for (const TFoldRange& Range : FRanges) {
    const long Line = Range.FirstLine - 1;
    if (!(Send(SB::SCI_GETFOLDLEVEL, static_cast<unsigned long>(Line)) &
          SB::SC_FOLDLEVELHEADERFLAG))
      continue;
    if (IsContainer(Range.Kind)) {
      Send(SB::SCI_FOLDLINE, static_cast<unsigned long>(Line), SB::SC_FOLDACTION_EXPAND);
    } else if (Line <= HiddenTo) {
      Send(SB::SCI_SETFOLDEXPANDED, static_cast<unsigned long>(Line), 0);
    } else {
      Send(SB::SCI_FOLDLINE, static_cast<unsigned long>(Line), SB::SC_FOLDACTION_CONTRACT);
      HiddenTo = Send(SB::SCI_GETLASTCHILD, static_cast<unsigned long>(Line), -1);
    }
  }
  FEditor.setUpdatesEnabled(true);
  KeepCaretVisible();
}

void TMemoFolding::UnfoldAll() { Send(SB::SCI_FOLDALL, SB::SC_FOLDACTION_EXPAND); }

void TMemoFolding::Toggle(int Line) {
  if (!(Send(SB::SCI_GETFOLDLEVEL, static_cast<unsigned long>(Line)) & SB::SC_FOLDLEVELHEADERFLAG))
    return;
  Send(SB::SCI_FOLDLINE, static_cast<unsigned long>(Line), SB::SC_FOLDACTION_TOGGLE);
  KeepCaretVisible();
}

bool TMemoFolding::LineHidden(int Line) const {
  return Send(SB::SCI_GETLINEVISIBLE, static_cast<unsigned long>(Line)) == 0;
}

void TMemoFolding::Reveal(int Line) {
  if (LineHidden(Line)) Send(SB::SCI_ENSUREVISIBLE, static_cast<unsigned long>(Line));
}

void TMemoFolding::KeepCaretVisible() {
  const long Caret = Send(SB::SCI_GETCURRENTPOS);
  long Line = Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Caret));
  if (!LineHidden(static_cast<int>(Line))) return;
  while (Line > 0 && LineHidden(static_cast<int>(Line))) {
    const long Parent = Send(SB::SCI_GETFOLDPARENT, static_cast<unsigned long>(Line));
    Line = Parent >= 0 && Parent < Line ? Parent : Line - 1;
  }
  Send(SB::SCI_GOTOPOS, static_cast<unsigned long>(
                            Send(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(Line))));
}

void TMemoFolding::UpdateUi(int Updated) {
  // Only a moved caret or selection unfolds: folding a range never moves the caret into it.
  if (!(Updated & SB::SC_UPDATE_SELECTION) || FRanges.empty()) return;
  const long Caret = Send(SB::SCI_GETCURRENTPOS);
  Reveal(static_cast<int>(Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Caret))));
}
