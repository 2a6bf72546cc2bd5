#pragma once

#include <QObject>
#include <vector>

class QsciScintilla;

// A range of byte positions of an editor's text, [From, To).
struct TMemoRange {
  long From = -1;
  long To = -1;

  bool Found() const { return From >= 0 && To > From; }
  bool operator==(const TMemoRange&) const = default;
};

// Ranges of an editor's text that move with the edits, each found again by its index, and a
// highlight drawn over some of them: the places of a grammar's rules while the user edits, the
// rules of a chosen conflict. An indicator drawn as nothing carries each range's index; a second
// one draws the highlight, a light box under the text. Neither changes the text, the caret, the
// selection or the scroll position. Replacing the whole text drops them all.
class TMemoRanges : public QObject {
  Q_OBJECT
 public:
  // The indicators the ranges use (the message marks use 8 to 10).
  static constexpr int AnchorIndicator = 11;
  static constexpr int HighlightIndicator = 12;

  explicit TMemoRanges(QsciScintilla& Editor);

  // Replaces every range; the highlight stays where it is. Ranges are clamped into the text;
  // they must not overlap (a later one takes the bytes it shares with an earlier one). An empty
  // range is never found.
  void SetRanges(const std::vector<TMemoRange>& Ranges);
  int Count() const { return FCount; }
  // Where range Index is now; not Found when its text has gone or the index is unknown.
  TMemoRange Range(int Index) const;

  // Draws the highlight over the ranges given (where they are now), in place of the last one.
  void Highlight(const std::vector<int>& Indexes);
  void ClearHighlight() { ClearIndicator(HighlightIndicator); }
  // The highlighted runs of the text, in text order.
  std::vector<TMemoRange> Highlighted() const;

 private:
  long Send(unsigned Message, unsigned long W = 0, long L = 0) const;
  void ClearIndicator(int Indicator);

  QsciScintilla& FEditor;
  int FCount = 0;
};
