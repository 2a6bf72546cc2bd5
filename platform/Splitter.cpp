/*
 * Shows a drag as a moving line and moves the bar once, on release. The handle turns mouse
 * positions into splitter coordinates and asks SnappedPosition for the target, both for the line
 * and for the final DragTo. Pick and Start choose the x or y axis, so one calculation serves both
 * orientations.
 */
#include "Splitter.h"

#include <QMouseEvent>

namespace {

int Pick(Qt::Orientation Orientation, const QPoint& Point) {
  return Orientation == Qt::Horizontal ? Point.x() : Point.y();
}

int Start(Qt::Orientation Orientation, const QRect& Rect) {
  return Orientation == Qt::Horizontal ? Rect.left() : Rect.top();
}

}  // namespace

// The bar itself: it works out where a drag puts it, with the snap, and draws the drag line.
class TSplitterHandle : public QSplitterHandle {
 public:
  TSplitterHandle(Qt::Orientation Orientation, TSplitter* Parent)
      : QSplitterHandle(Orientation, Parent), FSplitter(Parent) {}

 protected:
  void mousePressEvent(QMouseEvent* Event) override {
    if (Event->button() == Qt::LeftButton) {
      // The grab point within the bar, subtracted in Target so that the bar does not jump to the
      // pointer.
      FOffset = Pick(orientation(), Event->position().toPoint());
      FDragging = true;
    }
    QSplitterHandle::mousePressEvent(Event);
  }

  void mouseMoveEvent(QMouseEvent* Event) override {
    if (!FDragging || !(Event->buttons() & Qt::LeftButton)) return;
    FSplitter->ShowDragLine(Target(Event));
  }

  void mouseReleaseEvent(QMouseEvent* Event) override {
    if (!FDragging || Event->button() != Qt::LeftButton) return;
    FDragging = false;
    // A negative position hides the line.
    FSplitter->ShowDragLine(-1);
    FSplitter->DragTo(FSplitter->indexOf(this), Target(Event));
  }

 private:
  int Target(QMouseEvent* Event) {
    const int Raw =
        Pick(orientation(), FSplitter->mapFromGlobal(Event->globalPosition().toPoint())) - FOffset;
    return FSplitter->SnappedPosition(FSplitter->indexOf(this), Raw);
  }

  TSplitter* FSplitter;
  int FOffset = 0;
  bool FDragging = false;
};

TSplitter::TSplitter(Qt::Orientation Orientation, QWidget* Parent)
    : QSplitter(Orientation, Parent) {
  setOpaqueResize(false);
  // A pane snapped closed has size zero, which Qt permits only for collapsible children.
  setChildrenCollapsible(true);
}

QSplitterHandle* TSplitter::createHandle() { return new TSplitterHandle(orientation(), this); }

int TSplitter::SnappedPosition(int Index, int Position) const {
  // Handle 0 has no pane before it.
  if (Index < 1 || Index >= count()) return Position;
  // The panes' extents from their sizes: a closed pane's geometry says nothing of its place.
  const QList<int> Sizes = sizes();
  int First = Start(orientation(), contentsRect());
  for (int I = 0; I < Index - 1; ++I) First += Sizes[I] + handleWidth();
  const int Last = First + Sizes[Index - 1] + Sizes[Index];
  // With First 0, Last 300 and a minimum of 30, 20 snaps to 0, 280 to 300, and 270 stays; if both
  // sides are too small, the first pane closes.
  Position = qBound(First, Position, Last);
  if (Position - First < FMinSize) return First;
  if (Last - Position < FMinSize) return Last;
  return Position;
}

void TSplitter::DragTo(int Index, int Position) {
  moveSplitter(SnappedPosition(Index, Position), Index);
}

void TSplitter::showEvent(QShowEvent* Event) {
  FHasBeenShown = true;
  QSplitter::showEvent(Event);
}
