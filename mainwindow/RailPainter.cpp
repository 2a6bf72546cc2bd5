/*
 * Paints railroad diagrams and state pictures in two layers: an SVG loaded once when the picture
 * is set, and the texts drawn over it at each Paint. The texts are placed by the stored layout or
 * picture, so this and the SVG must come from the same input; the setters replace both together.
 */
#include "RailPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {

QString Text(const std::string& Value) {
  return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

// The writers' font: DejaVu Sans Mono, a monospace font where it is missing.
QFont DiagramFont(double Pixels, bool Bold) {
  QFont Font(QStringLiteral("DejaVu Sans Mono"));
  Font.setStyleHint(QFont::Monospace);
  // Rounds to the nearest pixel, so 13 at zoom 1.5 is 19.5 and becomes 20. The floor of 1 is there
  // because Qt accepts only sizes above zero.
  Font.setPixelSize(std::max(1, static_cast<int>(Pixels + 0.5)));
  Font.setBold(Bold);
  return Font;
}

}  // namespace

void TRailPainter::SetDiagram(const TGrammarModel& Grammar, const TRailDiagram& Diagram) {
  FLayout = LayoutRailDiagram(Diagram);
  FName = Diagram.Name;
  FRenderer.load(QByteArray::fromStdString(RailDiagramSvg(Grammar, Diagram, false)));
}

void TRailPainter::Clear() {
  FLayout = TRailLayout();
  FName.clear();
  FRenderer.load(QByteArray());
}

void TRailPainter::Paint(QPainter& Painter, double Zoom) {
  // An empty layout has no width, so nothing is painted before a diagram is set or after Clear.
  if (FLayout.Width <= 0) return;
  FRenderer.render(&Painter, QRectF(0, 0, FLayout.Width * Zoom, FLayout.Height * Zoom));
  Painter.setPen(QColor(0x11, 0x11, 0x11));
  Painter.setFont(DiagramFont(13 * Zoom, true));
  Painter.drawText(QPointF(kRailMargin * Zoom, FLayout.TitleY * Zoom), Text(FName));
  Painter.setFont(DiagramFont(13 * Zoom, false));
  // The boxes are scaled by the same factor as the SVG, which keeps each name centred in its drawn
  // box at any zoom. Action boxes get no text.
  for (const TRailBox& Box : FLayout.Boxes)
    if (Box.Kind != TRailKind::rkAction)
      Painter.drawText(QRectF(Box.X * Zoom, Box.Y * Zoom, Box.Width * Zoom, Box.Height * Zoom),
                       Qt::AlignCenter, Text(Box.Text));
}

void TStatePainter::SetPicture(TStatePicture Picture) {
  FPicture = std::move(Picture);
  // Reads FPicture, as the parameter has just been moved from.
  FRenderer.load(FPicture.States.empty()
                     ? QByteArray()
                     : QByteArray::fromStdString(StatePictureSvg(FPicture, false)));
}

void TStatePainter::Paint(QPainter& Painter) {
  if (FPicture.States.empty()) return;
  FRenderer.render(&Painter, QRectF(0, 0, FPicture.Width, FPicture.Height));
  const QFont Plain = DiagramFont(10, false);
  const QFont Bold = DiagramFont(10, true);
  Painter.setFont(Plain);
  const QFontMetricsF Metrics(Plain);
  for (const TPlacedEdge& Edge : FPicture.Edges) {
    // Without a curve there is no point to place a label by.
    if (Edge.Curve.empty()) continue;
    const QString Label = Text(Edge.Label);
    const TGraphPoint At = EdgeLabelAt(Edge);
    Painter.setPen(QColor(QLatin1String(EdgeColour(Edge))));
    // drawText starts at the given point, so half the label's width is taken off to centre it: a
    // label 40 wide at X 100 starts at 80.
    Painter.drawText(QPointF(At.X - Metrics.horizontalAdvance(Label) / 2, At.Y), Label);
  }
  Painter.setPen(QColor(0x11, 0x11, 0x11));
  for (const TPlacedState& State : FPicture.States)
    for (size_t L = 0; L < State.Lines.size(); ++L) {
      // A state's first line is its heading, in bold; the others are plain.
      const TGraphPoint At = StateLineAt(State, L);
      Painter.setFont(L == 0 ? Bold : Plain);
      Painter.drawText(QPointF(At.X, At.Y), Text(State.Lines[L]));
    }
}
