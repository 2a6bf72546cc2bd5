// The editing algorithms of TDCMemo: Tab, Back tab, Enter with auto-indent, back-unindent and
// block indent. The column arithmetic lives in TTabRack and MemoIndent.
#include <QUuid>
#include <algorithm>

#include "DCMemo.h"
#include "MemoIndent.h"

namespace {
bool UseTabFill(TStringsOptions Options) {
  return Options.testFlag(soUseTabCharacter) && Options.testFlag(soOptimalFill);
}
}  // namespace

// A selection whose first and last lines are two or more lines apart is indented or unindented
// as a block by Tab and Back tab.
static bool IsBlockSelection(long First, long Last) { return Last - First >= 2; }

void TDCMemo::DoTab() {
  long First = 0, Last = 0;
  SelectionLines(First, Last);
  if (HasSelection() && IsBlockSelection(First, Last)) {
    IndentLines(First, Last, "\t");
    return;
  }
  const TCaret At = Caret();
  const std::string_view Line = LineText(At.Line);
  const int Column =
      FRack.ColumnAt(Line, static_cast<size_t>(At.Index)) + static_cast<int>(At.Virtual);
  const int Stop = FRack.NextStop(Column);
  if (OverwriteMode()) {
    MoveToColumn(At.Line, Stop);  // past the end of the line too, unless soLimitEOL
    return;
  }
  InsertText(FStringsOptions.testFlag(soUseTabCharacter)
                 ? std::string("\t")
                 : std::string(static_cast<size_t>(Stop - Column), ' '));
}

void TDCMemo::DoBackTab() {
  long First = 0, Last = 0;
  SelectionLines(First, Last);
  if (HasSelection() && IsBlockSelection(First, Last)) {
    UnindentLines(First, Last, FRack.Step(), true);
    return;
  }
  const TCaret At = Caret();
  const std::string_view Line = LineText(At.Line);
  const int Column =
      FRack.ColumnAt(Line, static_cast<size_t>(At.Index)) + static_cast<int>(At.Virtual);
  const int Stop = FRack.PreviousStop(Column);
  if (At.Virtual > 0 && Stop > FRack.ColumnAt(Line, Line.size())) {
    MoveToColumn(At.Line, Stop);
    return;
  }
  size_t Index = FRack.IndexAtColumn(Line, Stop);
  // A stop inside a tab character: the caret goes in front of the tab.
  while (Index > 0 && FRack.ColumnAt(Line, Index) > Stop) --Index;
  SendScintilla(SCI_GOTOPOS, LineStart(At.Line) + static_cast<long>(Index));
}

void TDCMemo::DoEnter() {
  if (OverwriteMode()) {
    const TCaret At = Caret();
    if (At.Line + 1 < LineCount()) {
      SendScintilla(SCI_GOTOPOS, LineStart(At.Line + 1));
    } else {
      SendScintilla(SCI_DOCUMENTEND);
      SendScintilla(SCI_NEWLINE);
    }
    return;
  }
  const bool Grouped = HasSelection() && FStringsOptions.testFlag(soOverwriteBlocks);
  if (Grouped) {
    beginUndoAction();
    SendScintilla(SCI_CLEAR);
  } else if (HasSelection()) {
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
  }
  std::string Text = "\n";
  if (FStringsOptions.testFlag(soAutoIndent)) {
    const TCaret At = Caret();
    const MemoIndent::TLineText Lines = [this](int L) { return LineText(L); };
    const int Column = MemoIndent::EnterIndentation(Lines, static_cast<int>(At.Line),
                                                    static_cast<size_t>(At.Index), FRack);
    Text += FRack.Fill(Column, UseTabFill(FStringsOptions));
  }
  SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(Text.size()), Text.c_str());
  SendScintilla(SCI_SCROLLCARET);
  if (Grouped) endUndoAction();
}

void TDCMemo::DoBackspace() {
  if (!HasSelection() && FStringsOptions.testFlag(soBackUnindents)) {
    const TCaret At = Caret();
    const std::string_view Line = LineText(At.Line);
    const size_t Index = static_cast<size_t>(At.Index);
    bool OnFirstNonBlank = Index > 0 && Index < Line.size() && !MemoIndent::IsBlank(Line[Index]);
    for (size_t I = 0; OnFirstNonBlank && I < Index; ++I)
      OnFirstNonBlank = MemoIndent::IsBlank(Line[I]);
    if (OnFirstNonBlank) {
      const MemoIndent::TLineText Lines = [this](int L) { return LineText(L); };
      // The line's view is not used after this: reading the lines above may move the text.
      const int Column = MemoIndent::BackUnindentColumn(
          Lines, static_cast<int>(At.Line), FRack.ColumnAt(Line, Index), FRack, FIndentIndex);
      const std::string Fill = FRack.Fill(Column, UseTabFill(FStringsOptions));
      const long Start = LineStart(At.Line);
      beginUndoAction();
      ReplaceRange(Start, Start + At.Index, Fill);
      endUndoAction();
      SendScintilla(SCI_GOTOPOS, Start + static_cast<long>(Fill.size()));
      return;
    }
  }
  if (HasSelection() && !FStringsOptions.testFlag(soOverwriteBlocks))
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
  SendScintilla(SCI_DELETEBACK);
}

namespace {
// A selection that ends at the start of a line below does not take that line in.
long LastBlockLine(long First, long Last, long SelectionEnd, long LastLineStart) {
  return Last > First && SelectionEnd == LastLineStart ? Last - 1 : Last;
}
}  // namespace

// The selection's two ends as line and index in the line, kept across a block edit that adds
// or removes text at the starts of lines.
struct TBlockSelection {
  long AnchorLine, AnchorIndex, CurrentLine, CurrentIndex;
};

TBlockSelection TDCMemo::SaveBlockSelection() const {
  const long Anchor = SendScintilla(SCI_GETANCHOR);
  const long Current = SendScintilla(SCI_GETCURRENTPOS);
  const long AnchorLine = SendScintilla(SCI_LINEFROMPOSITION, Anchor);
  const long CurrentLine = SendScintilla(SCI_LINEFROMPOSITION, Current);
  return {AnchorLine, Anchor - LineStart(AnchorLine), CurrentLine,
          Current - LineStart(CurrentLine)};
}

void TDCMemo::RestoreBlockSelection(const TBlockSelection& Selection) {
  SendScintilla(SCI_SETSEL, LineStart(Selection.AnchorLine) + Selection.AnchorIndex,
                LineStart(Selection.CurrentLine) + Selection.CurrentIndex);
}

void TDCMemo::IndentLines(long First, long Last, const std::string& Indent) {
  if (Indent.empty()) return;
  Last = LastBlockLine(First, Last, SendScintilla(SCI_GETSELECTIONEND), LineStart(Last));
  TBlockSelection Selection = SaveBlockSelection();
  beginUndoAction();
  for (long Line = First; Line <= Last; ++Line) {
    if (LineText(Line).empty()) continue;
    const long Start = LineStart(Line);
    ReplaceRange(Start, Start, Indent);
    const long Added = static_cast<long>(Indent.size());
    if (Line == Selection.AnchorLine && Selection.AnchorIndex > 0) Selection.AnchorIndex += Added;
    if (Line == Selection.CurrentLine && Selection.CurrentIndex > 0)
      Selection.CurrentIndex += Added;
  }
  endUndoAction();
  RestoreBlockSelection(Selection);
}

void TDCMemo::UnindentLines(long First, long Last, int MaxBlanks, bool OneTab) {
  Last = LastBlockLine(First, Last, SendScintilla(SCI_GETSELECTIONEND), LineStart(Last));
  TBlockSelection Selection = SaveBlockSelection();
  beginUndoAction();
  for (long Line = First; Line <= Last; ++Line) {
    const std::string_view Text = LineText(Line);
    long Remove = 0;
    if (OneTab && !Text.empty() && Text[0] == '\t') {
      Remove = 1;
    } else {
      while (Remove < MaxBlanks && Remove < static_cast<long>(Text.size()) &&
             (Text[Remove] == ' ' || (!OneTab && Text[Remove] == '\t')))
        ++Remove;
    }
    if (Remove == 0) continue;
    const long Start = LineStart(Line);
    ReplaceRange(Start, Start + Remove, std::string());
    if (Line == Selection.AnchorLine)
      Selection.AnchorIndex = std::max(0L, Selection.AnchorIndex - Remove);
    if (Line == Selection.CurrentLine)
      Selection.CurrentIndex = std::max(0L, Selection.CurrentIndex - Remove);
  }
  endUndoAction();
  RestoreBlockSelection(Selection);
}

// The cursor's line goes with its line break. The last line takes the break before it, so that
// no empty line is left in its place; the cursor goes to the start of the line above.
void TDCMemo::DeleteLine() {
  const TCaret At = Caret();
  if (At.Line == 0 || At.Line + 1 < LineCount()) {
    SendScintilla(SCI_LINEDELETE);
    return;
  }
  const long Start = LineStart(At.Line - 1);
  ReplaceRange(SendScintilla(SCI_GETLINEENDPOSITION, At.Line - 1), SendScintilla(SCI_GETLENGTH),
               std::string());
  SendScintilla(SCI_GOTOPOS, Start);
}

void TDCMemo::InsertGuid() {
  const QString Guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  InsertText(("['" + Guid + "']").toStdString());
}
