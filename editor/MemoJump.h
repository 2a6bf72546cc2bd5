#pragma once

class QsciScintilla;

// A command's jump to a place of the text (a message, a bookmark, a match, a definition, a
// line): unfolds whatever hides the lines from Anchor to Caret (byte positions), selects from
// one to the other (puts the caret alone when they are the same) and scrolls there. A caret
// out of view comes to stand a third down the editor, the lines leading to it above; the other
// end of the selection comes into view too where the editor is tall enough.
void ShowPlace(QsciScintilla& Editor, long Anchor, long Caret);
inline void ShowPlace(QsciScintilla& Editor, long Position) {
  ShowPlace(Editor, Position, Position);
}
// The same for a 0-based line and byte index, each kept inside the text.
void ShowLine(QsciScintilla& Editor, long Line, long Index = 0);
// The same for a 0-based line and a count of characters before the caret on it (a tab one, a
// UTF-8 character one): the last line for a line past the end, the line's end for a count past
// it.
void ShowCharacterPlace(QsciScintilla& Editor, long Line, long Characters);
