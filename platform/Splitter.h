#pragma once

#include <QSplitter>
#include <QSplitterHandle>

// A splitter bar between two panes, as the window's design has it: a pane may not be smaller
// than MinSize pixels, and dragging it below that size snaps it closed. While dragging, a line
// shows where the bar will go (no live resize).
class TSplitter : public QSplitter {
  Q_OBJECT
 public:
  explicit TSplitter(Qt::Orientation Orientation, QWidget* Parent = nullptr);

  int MinSize() const { return FMinSize; }
  void SetMinSize(int Value) { FMinSize = Value; }

  // Where the bar of handle Index goes when it is dragged to Position: a pane that would end up
  // smaller than MinSize is closed instead.
  int SnappedPosition(int Index, int Position) const;
  // Moves the bar of handle Index as a drag that ends at Position does.
  void DragTo(int Index, int Position);

  // Whether the splitter has been on the screen: until then its panes have no sizes of their
  // own (a page never shown has never been laid out).
  bool HasBeenShown() const { return FHasBeenShown; }

 protected:
  QSplitterHandle* createHandle() override;
  void showEvent(QShowEvent* Event) override;

 private:
  friend class TSplitterHandle;
  void ShowDragLine(int Position) { setRubberBand(Position); }

  int FMinSize = 30;
  bool FHasBeenShown = false;
};
