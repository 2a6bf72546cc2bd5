#pragma once

#include <QObject>
#include <vector>

class QsciScintilla;

// The places of one symbol in an editor, highlighted by a light box behind their text (an
// indicator of its own; the text keeps its colours), and Ctrl+click on the text, reported as a
// request to follow the symbol clicked. The box moves with edits like the text it is on.
class TMemoOccurrences : public QObject {
  Q_OBJECT
 public:
  static constexpr int Indicator = 13;  // the message marks have 8 to 10, TMemoRanges 11 and 12

  struct TRange {
    int Line = 0;    // 0-based
    int Column = 0;  // byte index in the line
    int Length = 0;  // in bytes
  };

  explicit TMemoOccurrences(QsciScintilla& Editor);

  // Replaces the highlighted places; a place outside the text is left out.
  void SetRanges(const std::vector<TRange>& Ranges);
  void Clear();
  int Count() const { return FCount; }
  // Whether the byte position lies in a highlighted place.
  bool HighlightedAt(long Position) const;

 Q_SIGNALS:
  // Ctrl and the left button on the text: the caret has been put where the click was.
  void CtrlClicked(int Line, int Index);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  long Send(unsigned Message, unsigned long W = 0, long L = 0) const;

  QsciScintilla& FEditor;
  QWidget* FViewport = nullptr;
  int FCount = 0;
};
