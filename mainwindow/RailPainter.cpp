#include "RailPainter.h"

#include <QFont>
#include <QPainter>

namespace {

QString Text(const std::string& Value) {
  return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

// The writers' font: 13 px of DejaVu Sans Mono, a monospace font where it is missing.
QFont DiagramFont(double Zoom, bool Bold) {
  QFont Font(QStringLiteral("DejaVu Sans Mono"));
  Font.setStyleHint(QFont::Monospace);
  Font.setPixelSize(std::max(1, static_cast<int>(13 * Zoom + 0.5)));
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
  if (FLayout.Width <= 0) return;
  FRenderer.render(&Painter, QRectF(0, 0, FLayout.Width * Zoom, FLayout.Height * Zoom));
  Painter.setPen(QColor(0x11, 0x11, 0x11));
  Painter.setFont(DiagramFont(Zoom, true));
  Painter.drawText(QPointF(kRailMargin * Zoom, FLayout.TitleY * Zoom), Text(FName));
  Painter.setFont(DiagramFont(Zoom, false));
  for (const TRailBox& Box : FLayout.Boxes)
    if (Box.Kind != TRailKind::rkAction)
      Painter.drawText(QRectF(Box.X * Zoom, Box.Y * Zoom, Box.Width * Zoom, Box.Height * Zoom),
                       Qt::AlignCenter, Text(Box.Text));
}
