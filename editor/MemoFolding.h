#pragma once

#include <QColor>
#include <QObject>
#include <vector>

class QsciScintilla;

// A range of lines the editor can fold: 1-based, its first line stays visible when folded. A
// container (a section, a scope) holds other ranges: Fold All leaves it open and folds what is
// inside.
struct TMemoFold {
  int FirstLine = 0;
  int LastLine = 0;
  bool Container = false;
  bool operator==(const TMemoFold&) const = default;
};

// Folding of an editor's text by ranges of lines the caller gives (the grammar model's): a fold
// margin of its own, a click on a header's box to fold or unfold it, Fold All and Unfold All.
// The margin is closed in an empty editor (which looks as before); it opens when a text is
// loaded or when a typed text first has ranges, and then stays open, with or without ranges,
// until the editor holds a new document: editing never moves the text sideways. Folding only hides
// lines: the text, its undo history and every command that reads or writes it act on all of it.
// A caret that lands on a hidden line (a search, go to line, a bookmark, a jump) unfolds the
// ranges around it; folding a range that holds the caret moves the caret to the range's first
// line, so that typing never goes into hidden text.
class TMemoFolding : public QObject {
  Q_OBJECT
 public:
  static constexpr int Margin = 3;
  static constexpr int MarginWidth = 14;

  explicit TMemoFolding(QsciScintilla& Editor);

  // The ranges of the text as it is now: 1-based lines, ordered by first line, an outer range
  // before the ranges inside it. Folded ranges that are still ranges stay folded.
  void SetRanges(const std::vector<TMemoFold>& Ranges);
  const std::vector<TMemoFold>& Ranges() const { return FRanges; }
  // The editor holds a new document: no ranges, none of its lines to tell, the margin closed.
  void Forget();
  // Opens the margin ahead of the ranges (a text was loaded: its ranges will follow).
  void OpenMargin();
  bool MarginShown() const { return FMarginOpen; }

  // Folds every rule, code block and action; the sections (and a scanner's start-condition
  // scopes) stay open, so each rule shows as its first line.
  void FoldAll();
  void UnfoldAll();
  // Folds the innermost open range that holds the caret's line; unfolds the folded range whose
  // first line is the caret's. Each does nothing when there is no such range.
  void FoldAtCaret();
  void UnfoldAtCaret();
  // Folds or unfolds the range whose first line is Line (0-based).
  void Toggle(int Line);
  // Whether the 0-based line is hidden inside a folded range.
  bool LineHidden(int Line) const;
  // Unfolds whatever hides the 0-based line.
  void Reveal(int Line);
  // Draws the margin's boxes and lines in the theme's colours.
  void ApplyTheme(const struct TMemoTheme& Theme);

 Q_SIGNALS:
  // The margin opened or closed: the editor lays out its gutter again.
  void MarginChanged();

 private:
  long Send(unsigned Message, unsigned long W = 0, long L = 0) const;
  void DefineMarkers();
  QColor FSign{255, 255, 255}, FBox{128, 128, 128}, FMargin{255, 255, 255};
  void UpdateUi(int Updated);
  // After folding: a caret left on a hidden line goes to the first visible line above it.
  void KeepCaretVisible();
  // The first visible line at or above the 0-based line: the line itself, or the first line of
  // the outermost folded range that hides it.
  long ShownLine(long Line) const;

  // Where the caret's line stands on the screen, to keep it there through a change of folding
  // (the caret's line, or the line that stands for it when it is folded away, stays on the
  // row it had); a caret out of view keeps the top line on top instead.
  struct TView {
    long CaretLine = 0;
    long Row = 0;  // of the caret's line, from the top of the view
    bool CaretShown = false;
    long TopLine = 0;  // the document line at the top of the view
    // The rows of the first lines of the ranges around the caret, in case the caret goes there.
    std::vector<std::pair<long, long>> Headers;
  };
  TView SaveView() const;
  void RestoreView(const TView& View);

  QsciScintilla& FEditor;
  std::vector<TMemoFold> FRanges;
  bool FMarginOpen = false;
};
