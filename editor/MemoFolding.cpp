#include "MemoFolding.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

#include "MemoTheme.h"

namespace {

using SB = QsciScintillaBase;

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
  // Boxes and lines in the gutter's gray, with white signs, on the gutter's white (the dark
  // theme's: gray on its dark gutter).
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
  // Scintilla's colours are 0xBBGGRR.
  const auto Colour = [](const QColor& C) {
    return long(C.red() | C.green() << 8 | C.blue() << 16);
  };
  for (const auto& S : Symbols) {
    Send(SB::SCI_MARKERDEFINE, static_cast<unsigned long>(S.Number), S.Symbol);
    Send(SB::SCI_MARKERSETFORE, static_cast<unsigned long>(S.Number), Colour(FSign));
    Send(SB::SCI_MARKERSETBACK, static_cast<unsigned long>(S.Number), Colour(FBox));
  }
  Send(SB::SCI_SETFOLDMARGINCOLOUR, 1, Colour(FMargin));
  Send(SB::SCI_SETFOLDMARGINHICOLOUR, 1, Colour(FMargin));
}

void TMemoFolding::ApplyTheme(const TMemoTheme& Theme) {
  FSign = Theme.FoldSign;
  FBox = Theme.FoldBox;
  FMargin = Theme.MarginPaper;
  DefineMarkers();
}

long TMemoFolding::Send(unsigned Message, unsigned long W, long L) const {
  return FEditor.SendScintilla(Message, W, L);
}

void TMemoFolding::SetRanges(const std::vector<TMemoFold>& Ranges) {
  FRanges = Ranges;
  const long Lines = Send(SB::SCI_GETLINECOUNT);
  // Each range's lines after its first are one level deeper; its first line is a header.
  std::vector<int> Step(static_cast<size_t>(Lines) + 1, 0);
  std::vector<bool> Header(static_cast<size_t>(Lines), false);
  for (const TMemoFold& Range : FRanges) {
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
  const TView View = SaveView();
  // A range inside one just folded is hidden already: it is only marked folded, so that it
  // stays folded when the outer one is opened.
  long HiddenTo = -1;
  // Each fold asks for a repaint: one at the end does.
  FEditor.setUpdatesEnabled(false);
  for (const TMemoFold& Range : FRanges) {
    const long Line = Range.FirstLine - 1;
    if (!(Send(SB::SCI_GETFOLDLEVEL, static_cast<unsigned long>(Line)) &
          SB::SC_FOLDLEVELHEADERFLAG))
      continue;
    if (Range.Container) {
      Send(SB::SCI_FOLDLINE, static_cast<unsigned long>(Line), SB::SC_FOLDACTION_EXPAND);
    } else if (Line <= HiddenTo) {
      Send(SB::SCI_SETFOLDEXPANDED, static_cast<unsigned long>(Line), 0);
    } else {
      Send(SB::SCI_FOLDLINE, static_cast<unsigned long>(Line), SB::SC_FOLDACTION_CONTRACT);
      HiddenTo = Send(SB::SCI_GETLASTCHILD, static_cast<unsigned long>(Line), -1);
    }
  }
  KeepCaretVisible();
  RestoreView(View);
  FEditor.setUpdatesEnabled(true);
}

void TMemoFolding::UnfoldAll() {
  const TView View = SaveView();
  Send(SB::SCI_FOLDALL, SB::SC_FOLDACTION_EXPAND);
  RestoreView(View);
}

void TMemoFolding::FoldAtCaret() {
  const long Caret =
      Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SB::SCI_GETCURRENTPOS)));
  // The caret's own line when it heads an open range, else the ranges around it, inside out.
  long Header = Caret;
  while (Header >= 0) {
    const long Level = Send(SB::SCI_GETFOLDLEVEL, static_cast<unsigned long>(Header));
    if ((Level & SB::SC_FOLDLEVELHEADERFLAG) &&
        Send(SB::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(Header)) &&
        Send(SB::SCI_GETLASTCHILD, static_cast<unsigned long>(Header), -1) > Header)
      break;
    const long Parent = Send(SB::SCI_GETFOLDPARENT, static_cast<unsigned long>(Header));
    Header = Parent < Header ? Parent : -1;
  }
  if (Header < 0) return;
  const TView View = SaveView();
  Send(SB::SCI_FOLDLINE, static_cast<unsigned long>(Header), SB::SC_FOLDACTION_CONTRACT);
  KeepCaretVisible();
  RestoreView(View);
}

void TMemoFolding::UnfoldAtCaret() {
  const long Caret =
      Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SB::SCI_GETCURRENTPOS)));
  if (!(Send(SB::SCI_GETFOLDLEVEL, static_cast<unsigned long>(Caret)) &
        SB::SC_FOLDLEVELHEADERFLAG) ||
      Send(SB::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(Caret)))
    return;
  const TView View = SaveView();
  Send(SB::SCI_FOLDLINE, static_cast<unsigned long>(Caret), SB::SC_FOLDACTION_EXPAND);
  RestoreView(View);
}

TMemoFolding::TView TMemoFolding::SaveView() const {
  TView View;
  View.CaretLine =
      Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SB::SCI_GETCURRENTPOS)));
  const long Top = Send(SB::SCI_GETFIRSTVISIBLELINE);
  const long OnScreen = std::max(Send(SB::SCI_LINESONSCREEN), 1L);
  const auto RowOf = [&](long Line) {
    return Send(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(Line)) - Top;
  };
  View.Row = RowOf(View.CaretLine);
  View.CaretShown = View.Row >= 0 && View.Row < OnScreen;
  View.TopLine = Send(SB::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(Top));
  for (long Line = View.CaretLine;;) {
    const long Parent = Send(SB::SCI_GETFOLDPARENT, static_cast<unsigned long>(Line));
    if (Parent < 0 || Parent >= Line) break;
    View.Headers.emplace_back(Parent, RowOf(Parent));
    Line = Parent;
  }
  return View;
}

void TMemoFolding::RestoreView(const TView& View) {
  const auto Place = [this](long Line, long Row) {
    const long Visible = Send(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(Line));
    Send(SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(Visible - Row, 0L)));
  };
  if (!View.CaretShown) {
    Place(ShownLine(View.TopLine), 0);
    return;
  }
  const long Caret =
      Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SB::SCI_GETCURRENTPOS)));
  long Row = View.Row;
  for (const auto& [Header, HeaderRow] : View.Headers)
    if (Header == Caret) Row = HeaderRow;
  // A row the view cannot give (the lines above are folded away) is as near as it can be.
  Place(Caret, std::max(Row, 0L));
}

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

long TMemoFolding::ShownLine(long Line) const {
  while (Line > 0 && LineHidden(static_cast<int>(Line))) {
    const long Parent = Send(SB::SCI_GETFOLDPARENT, static_cast<unsigned long>(Line));
    Line = Parent >= 0 && Parent < Line ? Parent : Line - 1;
  }
  return Line;
}

void TMemoFolding::KeepCaretVisible() {
  const long Caret = Send(SB::SCI_GETCURRENTPOS);
  const long Line = Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Caret));
  if (!LineHidden(static_cast<int>(Line))) return;
  Send(SB::SCI_GOTOPOS,
       static_cast<unsigned long>(
           Send(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(ShownLine(Line)))));
}

void TMemoFolding::UpdateUi(int Updated) {
  // Only a moved caret or selection unfolds: folding a range never moves the caret into it.
  if (!(Updated & SB::SC_UPDATE_SELECTION) || FRanges.empty()) return;
  const long Caret = Send(SB::SCI_GETCURRENTPOS);
  Reveal(static_cast<int>(Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Caret))));
}
