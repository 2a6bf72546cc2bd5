// A picture of a parser state with the states around it: laid out by Graphviz's dot, written
// as SVG. Each state is a box with its number and its first items; a shift is an edge named by
// its token, a goto one named by its nonterminal, drawn dashed. The chosen state is filled, a
// state with conflicts has a red frame, and the shortest way from state 0 (the way a
// conflict's example takes) is drawn in blue.
#pragma once

#include <string>
#include <vector>

#include "ParserStates.h"

struct TGraphPoint {
  double X = 0;
  double Y = 0;
};

struct TPlacedState {
  int State = 0;
  double X = 0;  // top left, in pixels from the picture's top left
  double Y = 0;
  double Width = 0;
  double Height = 0;
  std::vector<std::string> Lines;  // "state 7", then items
  bool Centre = false;
  bool Conflicts = false;
  bool OnPath = false;
};

struct TPlacedEdge {
  int From = 0;
  int To = 0;
  std::string Label;
  bool Goto = false;
  bool OnPath = false;
  std::vector<TGraphPoint> Curve;  // a cubic B-spline: a start point, then three per segment
  TGraphPoint Arrow;               // the arrow's tip (the curve ends short of it)
  bool HasArrow = false;
  TGraphPoint LabelAt;  // the label's centre
};

struct TStatePicture {
  double Width = 0;
  double Height = 0;
  std::vector<TPlacedState> States;
  std::vector<TPlacedEdge> Edges;
  int Left = 0;       // states within reach that the picture leaves out
  int EdgesLeft = 0;  // moves among the states shown that it leaves out
  std::string Error;  // empty when laid out
};

// At most this many items of a state are shown in its box.
inline constexpr int kGraphItemLines = 4;

TStatePicture LayOutStateGraph(const TParserStates& States, const TStateNeighbourhood& Around);
// Without Texts only the boxes and moves, for a client that draws the texts itself.
std::string StatePictureSvg(const TStatePicture& Picture, bool Texts = true);
// Where the texts stand (10 px type): the baseline's start of a state's line, the centre of a
// move's label's baseline; the colours of a move and a state's frame.
TGraphPoint StateLineAt(const TPlacedState& State, size_t Line);
TGraphPoint EdgeLabelAt(const TPlacedEdge& Edge);
const char* EdgeColour(const TPlacedEdge& Edge);
// The state whose box holds the point, or -1.
int StateAt(const TStatePicture& Picture, double X, double Y);
