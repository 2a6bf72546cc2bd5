#pragma once

#include <QSvgRenderer>
#include <string>

#include "Railroad.h"

class QPainter;

// Draws a laid-out railroad diagram at a zoom factor: Qt's SVG renderer draws the tracks and
// boxes (an SVG without texts), the painter the names, which it draws many times faster than the
// renderer does.
class TRailPainter {
 public:
  void SetDiagram(const TGrammarModel& Grammar, const TRailDiagram& Diagram);
  void Clear();
  const TRailLayout& Layout() const { return FLayout; }
  void Paint(QPainter& Painter, double Zoom);

 private:
  QSvgRenderer FRenderer;
  TRailLayout FLayout;
  std::string FName;
};
