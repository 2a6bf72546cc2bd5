/*
 * Turns a line and column, or a pair of byte positions, into a selection that can be seen on
 * screen. ShowLine and ShowCharacterPlace only work out a byte position within the line and hand
 * it to ShowPlace. That function unfolds, scrolls and selects, in this order, through Scintilla
 * messages.
 */
#include "MemoJump.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using SB = QsciScintillaBase;

long Send(QsciScintilla& Editor, unsigned Message, long W = 0, long L = 0) {
  return Editor.SendScintilla(Message, static_cast<unsigned long>(W), L);
}

}  // namespace

void ShowPlace(QsciScintilla& Editor, long Anchor, long Caret) {
  const long Length = Send(Editor, SB::SCI_GETLENGTH);
  Anchor = std::clamp(Anchor, 0L, Length);
  Caret = std::clamp(Caret, 0L, Length);
  // First the lines are shown, so that the scrolling below counts them where they stand.
  const long From = Send(Editor, SB::SCI_LINEFROMPOSITION, std::min(Anchor, Caret));
  const long To = Send(Editor, SB::SCI_LINEFROMPOSITION, std::max(Anchor, Caret));
  for (long Line = From; Line <= To; ++Line)
    if (!Send(Editor, SB::SCI_GETLINEVISIBLE, Line)) Send(Editor, SB::SCI_ENSUREVISIBLE, Line);
  // Scrolling counts display rows and not document lines: a folded line takes no row, a wrapped
  // one several.
  const long Row =
      Send(Editor, SB::SCI_VISIBLEFROMDOCLINE, Send(Editor, SB::SCI_LINEFROMPOSITION, Caret));
  const long Top = Send(Editor, SB::SCI_GETFIRSTVISIBLELINE);
  const long OnScreen = std::max(Send(Editor, SB::SCI_LINESONSCREEN), 1L);
  // With 30 rows on screen and the caret on row 100 the top row becomes 100 - 10 = 90; a row
  // already in view is left where it is.
  if (Row < Top || Row >= Top + OnScreen)
    Send(Editor, SB::SCI_SETFIRSTVISIBLELINE, std::max(Row - OnScreen / 3, 0L));
  Send(Editor, SB::SCI_SETSEL, Anchor, Caret);
  if (Anchor != Caret) Send(Editor, SB::SCI_SCROLLRANGE, Anchor, Caret);  // the caret first
}

void ShowLine(QsciScintilla& Editor, long Line, long Index) {
  Line = std::clamp(Line, 0L, std::max(Send(Editor, SB::SCI_GETLINECOUNT) - 1, 0L));
  const long Start = Send(Editor, SB::SCI_POSITIONFROMLINE, Line);
  const long End = Send(Editor, SB::SCI_GETLINEENDPOSITION, Line);
  ShowPlace(Editor, Start + std::clamp(Index, 0L, End - Start));
}

void ShowCharacterPlace(QsciScintilla& Editor, long Line, long Characters) {
  Line = std::clamp(Line, 0L, std::max(Send(Editor, SB::SCI_GETLINECOUNT) - 1, 0L));
  const long Start = Send(Editor, SB::SCI_POSITIONFROMLINE, Line);
  const long End = Send(Editor, SB::SCI_GETLINEENDPOSITION, Line);
  long Caret = Start;
  // A line holds at most as many characters as bytes.
  Characters = std::min(Characters, End - Start);
  if (Characters > 0) {
    // Scintilla answers 0 for a place past the end of the text.
    Caret = Send(Editor, SB::SCI_POSITIONRELATIVE, Start, Characters);
    // An answer beyond End has run on into the next lines, as a count of 4 can on a line of two
    // 2-byte characters.
    if (Caret <= Start || Caret > End) Caret = End;
  }
  ShowPlace(Editor, Caret);
}
