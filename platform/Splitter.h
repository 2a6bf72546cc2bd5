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

 protected:
  QSplitterHandle* createHandle() override;

 private:
  friend class TSplitterHandle;
  void ShowDragLine(int Position) { setRubberBand(Position); }

  int FMinSize = 30;
};
