#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <vector>

class QsciScintilla;

// How much a mark matters: its colour, its symbol, and which symbol is drawn on top.
enum class TMarkSeverity { msError, msWarning, msNote };

// One place the editor marks: a message about the text. Lines are 0-based; columns are byte
// indexes into the line as the editor holds it (UTF-8).
struct TMemoMark {
  int Line = 0;
  int Column = 0;  // where the caret goes
  // The underline is [Column, EndColumn). When EndColumn <= Column one character is
  // underlined: the one at Column, or the line's last when Column is at the line's end.
  int EndColumn = 0;
  TMarkSeverity Severity = TMarkSeverity::msError;
  QString Text;  // shown when the mouse rests on the mark
};

// Where a mark is now: marks move with the edits made since they were set.
struct TMarkPlace {
  int Line = 0;
  int Column = 0;
};

// The message marks of one editor: a symbol in the bookmarks' margin (a line's bookmark is
// drawn over it, so the gutter never changes width for a mark), an underline in the severity's
// colour, and the marks' texts as a tooltip while the mouse rests
// on an underline or on a symbol. The editor's markers and indicators carry the marks, so they
// move with edits; setting or clearing marks never changes the text, the caret, the selection
// or the scroll position.
class TMemoMarkers : public QObject {
  Q_OBJECT
 public:
  // The marker and indicator numbers the marks use.
  static constexpr int FirstMarker = 11;     // 11 note, 12 warning, 13 error (drawn on top)
  static constexpr int FirstIndicator = 8;   // 8 error, 9 warning, 10 note
  static constexpr int MarkerMask = 0x3800;  // markers 11..13

  explicit TMemoMarkers(QsciScintilla& Editor);
  // Underlines the messages in the theme's colours (the symbols read on either background).
  void ApplyTheme(const struct TMemoTheme& Theme);

  // Replaces every mark. A line past the end is taken as the last line, a column past the end
  // of its line as the line's end: no mark lies outside the text.
  void SetMarks(const QList<TMemoMark>& Marks);
  void Clear();

  int Count() const { return static_cast<int>(FMarks.size()); }
  // The mark as it was set (after clamping).
  const TMemoMark& Mark(int Index) const { return FMarks[static_cast<size_t>(Index)].Mark; }
  // Where the mark's caret place is now.
  TMarkPlace Place(int Index) const;
  // Where every mark's caret place is now, by index. One walk over the underlines finds them
  // all: its cost is the number of underlines, however many marks share a line.
  std::vector<TMarkPlace> Places() const;
  // The marks whose underline covers the byte position, or, with WholeLine, all marks of that
  // position's line; in the order they were set.
  QList<int> MarksAt(long Position, bool WholeLine) const;
  // The marks' texts one under the other, each text once; past MostTexts of them a last line
  // counts the rest.
  QString TextsOf(const QList<int>& Marks) const;
  static constexpr int MostTexts = 20;
  // The text a tooltip shows at a point of the editor's viewport; empty away from marks.
  QString ToolTipAt(int X, int Y) const;

  // A note under the caret, as a tooltip: what a command has to say without a modal box. It
  // goes as soon as the caret moves, the text changes or the marks are replaced.
  void ShowAtCaret(const QString& Text);

 private:
  void HideNote();
  struct TEntry {
    TMemoMark Mark;
    int Handle = -1;          // the line's symbol: one marker for the marks of a severity
    bool CaretAtEnd = false;  // past the end of its line: the caret follows the underline's end
    // The earlier mark whose underline this one shares (the same range and severity), or -1:
    // an underline holds one mark's number, so the others on it follow that one.
    int Leader = -1;
  };
  long Send(unsigned Message, unsigned long W = 0, long L = 0) const;
  // The mark's place, its underline starting at UnderlineStart (-1: none left in the text);
  // HandleLines keeps the lines of the symbols already looked up.
  TMarkPlace PlaceOf(const TEntry& Entry, long UnderlineStart,
                     std::map<int, long>& HandleLines) const;
  void DwellStart(int Position, int X, int Y);

  QsciScintilla& FEditor;
  std::vector<TEntry> FMarks;
  QString FNote;         // the note under the caret while it may be shown
  long FNoteCaret = -1;  // where the caret was when it was shown
};

// The end of the token that starts at byte Index of a line (UTF-8): an identifier or number, a
// quoted literal up to its closing quote, a "%" directive or "%%", otherwise one character.
// Index at or past the end gives Index.
int TokenEnd(const QByteArray& Line, int Index);
