/*
 * Shows the railroad diagram of one grammar rule in a dock, with zooming and with mouse and
 * keyboard access to its boxes. ShowRule checks the symbol, builds the diagram and passes it to
 * the view, or falls back to ShowNote, which hides the view and shows a text instead. The view
 * keeps box positions in unscaled units and applies the zoom when it sizes, paints and looks up a
 * point. A chosen box travels as an index from the view to the panel, which turns it into a symbol
 * and sends it on with the snapshot it belongs to.
 */
#include "SyntaxDiagramPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Text(const std::string& Value) {
  return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

}  // namespace

TRailView::TRailView(QWidget* Parent) : QWidget(Parent) {
  // Without tracking, move events come only while a button is held, and the hand cursor and
  // tooltips would not follow a plain hover.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void TRailView::SetDiagram(const TGrammarModel& Grammar, const TRailDiagram& Diagram) {
  FPainter.SetDiagram(Grammar, Diagram);
  // The index refers to the old layout's boxes and may not exist in the new one.
  FCurrent = -1;
  // The scroll area does not resize the view, so the view must set its own size for the scroll
  // bars to fit.
  setFixedSize(sizeHint());
  update();
}

void TRailView::Clear() {
  FPainter.Clear();
  FCurrent = -1;
  setFixedSize(sizeHint());
  update();
}

void TRailView::SetCurrent(int Box) {
  // An index outside the layout clears the mark, which is also what happens when Step finds
  // nothing and returns -1.
  FCurrent = Box >= 0 && Box < static_cast<int>(FLayout.Boxes.size()) ? Box : -1;
  update();
}

// Finds the next box with a symbol in the given direction, wrapping at the ends and skipping boxes
// without one. With 5 boxes and none current, +1 starts at (-1 + 1 + 5) % 5 = 0 and -1 at (0 - 1 +
// 5) % 5 = 4. Adding Count keeps the left operand from going negative. The last turn comes back to
// the current box, so a lone symbol stays current; an empty layout skips the loop and its
// division.
int TRailView::Step(int Direction) const {
  const int Count = static_cast<int>(FLayout.Boxes.size());
  for (int I = 1; I <= Count; ++I) {
    const int Box =
        ((FCurrent < 0 ? (Direction > 0 ? -1 : 0) : FCurrent) + Direction * I + Count) % Count;
    if (FLayout.Boxes[static_cast<size_t>(Box)].Symbol >= 0) return Box;
  }
  return -1;
}

void TRailView::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      SetCurrent(Step(1));
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      SetCurrent(Step(-1));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (FCurrent >= 0) Q_EMIT BoxClicked(FCurrent);
      break;
    default:
      // Leaves before accept(), so that keys not used here can go on to the parent widget.
      QWidget::keyPressEvent(Event);
      return;
  }
  Event->accept();
}

// Qt calls this for Tab and Shift+Tab. While there are boxes the keys step through them, and true
// tells Qt that the focus change is dealt with; an empty view passes focus on as usual.
bool TRailView::focusNextPrevChild(bool Next) {
  if (FLayout.Boxes.empty()) return QWidget::focusNextPrevChild(Next);
  SetCurrent(Step(Next ? 1 : -1));
  return true;
}

void TRailView::SetZoom(double Zoom) {
  FZoom = Zoom;
  setFixedSize(sizeHint());
  update();
}

QSize TRailView::sizeHint() const {
  // Adding 0.5 rounds to the nearest pixel instead of cutting off: 102 at zoom 1.25 is 127.5 and
  // gives 128.
  return QSize(static_cast<int>(FLayout.Width * FZoom + 0.5),
               static_cast<int>(FLayout.Height * FZoom + 0.5));
}

int TRailView::BoxAt(const QPoint& At) const {
  if (FZoom <= 0) return -1;
  // Dividing by the zoom undoes the scaling: at 1.25, a pointer at x 250 is looked up at 200.
  return RailBoxAt(FLayout, static_cast<int>(At.x() / FZoom), static_cast<int>(At.y() / FZoom));
}

void TRailView::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  FPainter.Paint(Painter, FZoom);
  // The box the keyboard is on.
  if (FCurrent >= 0 && hasFocus()) {
    const TRailBox& Box = FLayout.Boxes[static_cast<size_t>(FCurrent)];
    Painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
    Painter.setBrush(Qt::NoBrush);
    // Leaves 3 units free on each side: a box at 10 with width 40 gets a frame from 7 to 53. The
    // zoom is applied to the coordinates here, so the pen stays 2 wide at any zoom.
    Painter.drawRect(QRectF((Box.X - 3) * FZoom, (Box.Y - 3) * FZoom, (Box.Width + 6) * FZoom,
                            (Box.Height + 6) * FZoom));
  }
}

void TRailView::mousePressEvent(QMouseEvent* Event) {
  const int Box = BoxAt(Event->position().toPoint());
  if (Event->button() == Qt::LeftButton && Box >= 0 &&
      FLayout.Boxes[static_cast<size_t>(Box)].Symbol >= 0)
    Q_EMIT BoxClicked(Box);
  QWidget::mousePressEvent(Event);
}

void TRailView::mouseMoveEvent(QMouseEvent* Event) {
  const int Box = BoxAt(Event->position().toPoint());
  const bool Link = Box >= 0 && FLayout.Boxes[static_cast<size_t>(Box)].Symbol >= 0;
  setCursor(Link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Boxes without a symbol get a tooltip too; off the boxes the empty text removes it.
  setToolTip(Box >= 0 ? Text(FLayout.Boxes[static_cast<size_t>(Box)].Text) : QString());
  QWidget::mouseMoveEvent(Event);
}

TSyntaxDiagramPanel::TSyntaxDiagramPanel(QWidget* Parent)
    : QDockWidget(QStringLiteral("Syntax Diagram"), Parent) {
  // QMainWindow finds docks by object name when it saves and restores their places, so changing
  // this loses the stored place.
  setObjectName(QStringLiteral("SyntaxDiagramPanel"));
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(2, 2, 2, 2);
  auto* Bar = new QHBoxLayout;
  Title = new QLabel(Body);
  // Plain text keeps a name containing < or & from being read as markup.
  Title->setTextFormat(Qt::PlainText);
  // Adds each button to the bar as it is made, so the order of the calls is the order on screen.
  const auto Button = [Body, Bar](const char* Name, const QString& Caption, const QString& Tip) {
    auto* B = new QToolButton(Body);
    B->setObjectName(QLatin1String(Name));
    B->setText(Caption);
    B->setToolTip(Tip);
    B->setAutoRaise(true);
    Bar->addWidget(B);
    return B;
  };
  Bar->addWidget(Title, 1);
  ZoomOutButton = Button("ZoomOutButton", QStringLiteral("−"), QStringLiteral("Zoom out"));
  ZoomInButton = Button("ZoomInButton", QStringLiteral("+"), QStringLiteral("Zoom in"));
  FitButton =
      Button("FitButton", QStringLiteral("Fit"), QStringLiteral("Fit the diagram to the panel"));
  Layout->addLayout(Bar);
  Note = new QLabel(Body);
  Note->setTextFormat(Qt::PlainText);
  Note->setWordWrap(true);
  Layout->addWidget(Note);
  Scroll = new QScrollArea(Body);
  View = new TRailView(Scroll);
  Scroll->setWidget(View);
  Scroll->setWidgetResizable(false);
  Layout->addWidget(Scroll, 1);
  setWidget(Body);

  connect(ZoomInButton, &QToolButton::clicked, this, &TSyntaxDiagramPanel::ZoomIn);
  connect(ZoomOutButton, &QToolButton::clicked, this, &TSyntaxDiagramPanel::ZoomOut);
  connect(FitButton, &QToolButton::clicked, this, &TSyntaxDiagramPanel::Fit);
  connect(View, &TRailView::BoxClicked, this, [this](int Box) {
    // The snapshot may be replaced by the owner's answer: keep it for the signal.
    const TSnapshotPtr Shown = FSnapshot;
    Q_EMIT SymbolChosen(Shown, View->Layout().Boxes[static_cast<size_t>(Box)].Symbol);
  });
  ShowNote(QStringLiteral("No rule at the caret"));
}

void TSyntaxDiagramPanel::ShowRule(const TSnapshotPtr& Snapshot, int Symbol) {
  // Asking again for what is shown changes nothing, so the current box and the scroll position
  // stay. After a note FSymbol is -1, so a real symbol is always looked at afresh.
  if (Snapshot == FSnapshot && Symbol == FSymbol) return;
  FSnapshot = Snapshot;
  FSymbol = Symbol;
  if (!Snapshot || Symbol < 0 || Symbol >= static_cast<int>(Snapshot->Model.Symbols.size())) {
    ShowNote(QStringLiteral("No rule at the caret"));
    return;
  }
  const TGrammarModel& Model = Snapshot->Model;
  // A rule names its left side by an index into Occurrences, and the occurrence gives the symbol.
  // A negative Lhs must be ruled out before it is used as an index.
  const bool Ruled = std::any_of(Model.Rules.begin(), Model.Rules.end(), [&](const TRule& Rule) {
    return Rule.Lhs >= 0 && Model.Occurrences[static_cast<size_t>(Rule.Lhs)].Symbol == Symbol;
  });
  if (!Ruled) {
    ShowNote(
        QStringLiteral("No rule of %1").arg(Text(Model.Symbols[static_cast<size_t>(Symbol)].Name)));
    FSnapshot = Snapshot;
    return;
  }
  const TRailDiagram Diagram = RailDiagramOf(Model, Symbol);
  Title->setText(Text(Diagram.Name));
  const bool Faults =
      std::any_of(Snapshot->Model.Faults.begin(), Snapshot->Model.Faults.end(),
                  [](const TMessage& M) { return M.Severity == TSeverity::svError; });
  Note->setText(Faults ? QStringLiteral(
                             "The grammar has errors: rules near them may be missing or cut short.")
                       : QString());
  Note->setVisible(Faults);
  // The diagram has to be set before Fit, which reads the size of the new layout.
  View->SetDiagram(Model, Diagram);
  View->show();
  if (FFit) Fit();
}

void TSyntaxDiagramPanel::ShowNote(const QString& Text) {
  Title->setText(QString());
  Note->setText(Text);
  Note->show();
  View->Clear();
  View->hide();
  // Overrides the symbol ShowRule has just stored, so that the note does not count as that
  // symbol's diagram.
  FSymbol = -1;
}

QString TSyntaxDiagramPanel::RuleName() const {
  // isHidden tells whether the view itself was hidden by ShowNote; isVisible would also be false
  // while the whole dock is closed.
  return View->isHidden() ? QString() : Title->text();
}

void TSyntaxDiagramPanel::ZoomIn() {
  // Choosing a zoom ends fitting, so the next rule keeps this zoom instead of being fitted again.
  FFit = false;
  View->SetZoom(std::min(MaxZoom, View->Zoom() * 1.25));
}

void TSyntaxDiagramPanel::ZoomOut() {
  FFit = false;
  View->SetZoom(std::max(MinZoom, View->Zoom() / 1.25));
}

void TSyntaxDiagramPanel::Fit() {
  // Set before the early return, so Fit pressed with no diagram still applies to the next rule
  // shown.
  FFit = true;
  const TRailLayout& Layout = View->Layout();
  if (Layout.Width <= 0 || Layout.Height <= 0) return;
  const QSize Room = Scroll->viewport()->size();
  // Takes the tighter direction and never enlarges: 800 by 200 in a room of 400 by 300 gives
  // min(1, 0.5, 1.5) = 0.5. Below MinZoom the diagram stays larger than the room and scrolls.
  const double Zoom = std::min({1.0, static_cast<double>(Room.width()) / Layout.Width,
                                static_cast<double>(Room.height()) / Layout.Height});
  View->SetZoom(std::max(MinZoom, Zoom));
}
