#pragma once

#include <QSvgRenderer>
#include <string>

#include "Railroad.h"
#include "StateGraph.h"

class QPainter;

// The painters of the pictures of a grammar.
//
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

// Draws a picture of states the same way: the SVG renderer the boxes and moves, the painter
// the texts.
class TStatePainter {
 public:
  void SetPicture(TStatePicture Picture);
  const TStatePicture& Picture() const { return FPicture; }
  void Paint(QPainter& Painter);

 private:
  QSvgRenderer FRenderer;
  TStatePicture FPicture;
};
