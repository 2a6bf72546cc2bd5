#pragma once

#include <QDockWidget>
#include <QWidget>

#include "GrammarModels.h"
#include "RailPainter.h"
#include "Railroad.h"

class QLabel;
class QScrollArea;
class QToolButton;

// A laid-out railroad diagram drawn at a zoom factor; a click on a box tells its symbol. With
// the keyboard, Right and Left (or Tab and Shift+Tab) go from box to box and Enter or Space
// tells the current one.
class TRailView : public QWidget {
  Q_OBJECT
 public:
  explicit TRailView(QWidget* Parent = nullptr);

  void SetDiagram(const TGrammarModel& Grammar, const TRailDiagram& Diagram);
  void Clear();
  const TRailLayout& Layout() const { return FPainter.Layout(); }
  void SetZoom(double Zoom);
  double Zoom() const { return FZoom; }
  // The widget's point of a point of the layout, and back.
  QPointF ToWidget(double X, double Y) const { return {X * FZoom, Y * FZoom}; }
  // The box at a point of the widget, or -1.
  int BoxAt(const QPoint& At) const;
  // The box the keyboard is on, -1 for none.
  int Current() const { return FCurrent; }
  void SetCurrent(int Box);

  QSize sizeHint() const override;

 Q_SIGNALS:
  void BoxClicked(int Box);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;

 private:
  // The next box with a symbol in the direction, from the current one.
  int Step(int Direction) const;

  TRailPainter FPainter;
  const TRailLayout& FLayout = FPainter.Layout();
  double FZoom = 1.0;
  int FCurrent = -1;
};

// The Syntax Diagram panel: a dock of the main window, hidden at start, drawing one rule of a
// grammar model as a railroad diagram, with zoom in, zoom out and fit. A click on a box of a
// symbol says which (SymbolChosen); what to show is the owner's choice (ShowRule).
class TSyntaxDiagramPanel : public QDockWidget {
  Q_OBJECT
 public:
  static constexpr double MinZoom = 0.25;
  static constexpr double MaxZoom = 4.0;

  explicit TSyntaxDiagramPanel(QWidget* Parent = nullptr);

  // Draws the diagram of Symbol's rules in Snapshot's model (a symbol without rules: a line
  // says so); the same model and symbol again draw nothing anew.
  void ShowRule(const TSnapshotPtr& Snapshot, int Symbol);
  // A line in place of a diagram ("No rule at the caret").
  void ShowNote(const QString& Text);
  const TSnapshotPtr& Snapshot() const { return FSnapshot; }
  int Symbol() const { return FSymbol; }
  // The name of the rule drawn; empty while a note is shown.
  QString RuleName() const;

  void ZoomIn();
  void ZoomOut();
  // Scales the diagram to fit the panel's width and height (never above 1).
  void Fit();

  QLabel* Title;
  QLabel* Note;
  QScrollArea* Scroll;
  TRailView* View;
  QToolButton* ZoomInButton;
  QToolButton* ZoomOutButton;
  QToolButton* FitButton;

 Q_SIGNALS:
  // A box was clicked: its symbol in the model drawn.
  void SymbolChosen(const TSnapshotPtr& Snapshot, int Symbol);

 private:
  TSnapshotPtr FSnapshot;
  int FSymbol = -1;
  bool FFit = false;  // the zoom follows the panel's size until zoomed by hand
};
