/*
 * Turns a neighbourhood of parser states into positioned boxes and curves, and those into SVG
 * text. LayOutStateGraph builds a temporary Graphviz graph, runs dot on it and copies the geometry
 * into a TStatePicture, so that no Graphviz object outlives the call. StatePictureSvg, StateAt and
 * the text placement functions then work on that plain picture alone, in its top-down coordinates.
 * The Graphviz context is the one thing kept between calls.
 */
#include "StateGraph.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "Railroad.h"  // XmlEscaped

namespace {

constexpr double Pad = 8;        // around the picture
constexpr double LineStep = 12;  // of the boxes' lines (10 pt type)
// Counted in UTF-8 characters, not bytes; the ellipsis Shortened adds comes on top.
constexpr size_t MaxItemChars = 48;

// One Graphviz context for the program: it loads the layout plugins once. The library is not
// made for threads; the window and zarn-check lay out on one thread.
GVC_t* Context() {
  struct TContext {
    GVC_t* Value;
    // Raising the error threshold to AGMAX keeps Graphviz's own messages off stderr; a failed
    // layout is reported through Picture.Error instead.
    TContext() : Value(gvContext()) { agseterr(AGMAX); }
    ~TContext() { gvFreeContext(Value); }
  };
  static TContext Shared;
  return Shared.Value;
}

// Lets a unique_ptr close the graph on every return of LayOutStateGraph, the failed layout
// included.
struct TGraphDeleter {
  void operator()(Agraph_t* Graph) const { agclose(Graph); }
};

// Graphviz's plain labels take escapes after a backslash (\n, \l, \N); the text's own are doubled.
std::string LabelText(std::string_view Text) {
  std::string Out;
  for (char C : Text) {
    if (C == '\\') Out += '\\';
    Out += C;
  }
  return Out;
}

// The text of an item for a box, at most MaxItemChars characters.
std::string Shortened(std::string Text) {
  size_t Characters = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    // Continuation bytes (10xxxxxx) are not counted, so the cut below falls on the first byte of
    // the 49th character and never splits one. A text of exactly 48 characters stays whole.
    if ((static_cast<unsigned char>(Text[I]) & 0xC0) == 0x80) continue;
    if (++Characters > MaxItemChars) {
      Text.resize(I);
      Text += "…";
      break;
    }
  }
  return Text;
}

// State must be a valid index into the listing. With kGraphItemLines at 4, a state of 7 items
// gives six lines: its number, four items and "… 3 more".
std::vector<std::string> LinesOf(const TParserStates& States, int State) {
  std::vector<std::string> Lines{"state " + std::to_string(State)};
  const TListingState& Listed = States.Listing().States[static_cast<size_t>(State)];
  const int Shown = std::min<int>(kGraphItemLines, static_cast<int>(Listed.Items.size()));
  for (int I = 0; I < Shown; ++I)
    Lines.push_back(Shortened(ItemText(Listed.Items[static_cast<size_t>(I)])));
  if (static_cast<int>(Listed.Items.size()) > Shown)
    Lines.push_back("… " + std::to_string(Listed.Items.size() - static_cast<size_t>(Shown)) +
                    " more");
  return Lines;
}

// Graphviz takes char* for names and values. The cast holds only for calls that don't write
// through the pointer, as string literals are passed too.
char* Name(const char* Text) { return const_cast<char*>(Text); }

std::string Number(double Value) {
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%.1f", Value);
  return Buffer;
}

}  // namespace

TStatePicture LayOutStateGraph(const TParserStates& States, const TStateNeighbourhood& Around) {
  TStatePicture Picture;
  Picture.Left = Around.Left;
  Picture.EdgesLeft = Around.EdgesLeft;
  if (Around.States.empty()) {
    Picture.Error = "no such state";
    return Picture;
  }
  std::unique_ptr<Agraph_t, TGraphDeleter> Graph(agopen(Name("states"), Agdirected, nullptr));
  Agraph_t* G = Graph.get();
  agattr(G, AGRAPH, Name("rankdir"), Name("LR"));
  agattr(G, AGRAPH, Name("nodesep"), Name("0.25"));
  agattr(G, AGRAPH, Name("ranksep"), Name("0.5"));
  agattr(G, AGNODE, Name("shape"), Name("box"));
  agattr(G, AGNODE, Name("fontname"), Name("Courier"));
  agattr(G, AGNODE, Name("fontsize"), Name("10"));
  // agset works only on a declared attribute, so the empty default labels of nodes and edges must
  // be set before the loops below fill them in.
  agattr(G, AGNODE, Name("label"), Name(""));
  agattr(G, AGNODE, Name("margin"), Name("0.08,0.04"));
  agattr(G, AGEDGE, Name("fontname"), Name("Courier"));
  agattr(G, AGEDGE, Name("fontsize"), Name("10"));
  agattr(G, AGEDGE, Name("label"), Name(""));

  const std::vector<int>& Path = Around.Path;
  // Only neighbouring states of the path count, and only in its direction: for the path 0, 3, 7
  // the move 3 to 7 is on it, but 7 to 3 and 0 to 7 are not.
  auto OnPath = [&Path](int From, int To) {
    for (size_t I = 1; I < Path.size(); ++I)
      if (Path[I - 1] == From && Path[I] == To) return true;
    return false;
  };

  std::unordered_map<int, Agnode_t*> Nodes;
  for (int State : Around.States) {
    TPlacedState Placed;
    Placed.State = State;
    Placed.Lines = LinesOf(States, State);
    Placed.Centre = State == Around.Centre;
    Placed.Conflicts = !States.ConflictsOf(State).empty();
    Placed.OnPath = std::find(Path.begin(), Path.end(), State) != Path.end();
    std::string Label;
    // The "\l" that ends a line and aligns it left is added after LabelText, which would otherwise
    // double its backslash.
    for (const std::string& Line : Placed.Lines) Label += LabelText(Line) + "\\l";
    const std::string Id = "s" + std::to_string(State);
    Agnode_t* Node = agnode(G, Name(Id.c_str()), 1);
    agset(Node, Name("label"), Name(Label.c_str()));
    Nodes[State] = Node;
    Picture.States.push_back(std::move(Placed));
  }
  // Runs parallel to Picture.Edges: the same index names the same move when the curves are read
  // back.
  std::vector<Agedge_t*> Edges;
  for (const TStateEdge& Edge : Around.Edges) {
    // Both ends must be among Around.States, as the lookup yields a null node for any other. The
    // null name makes each call a new edge, so moves on different symbols between the same two
    // states stay apart.
    Agedge_t* E = agedge(G, Nodes[Edge.From], Nodes[Edge.To], nullptr, 1);
    const std::string Label = LabelText(ShownSymbol(Edge.Symbol));
    agset(E, Name("label"), Name(Label.c_str()));
    TPlacedEdge Placed;
    Placed.From = Edge.From;
    Placed.To = Edge.To;
    Placed.Label = ShownSymbol(Edge.Symbol);
    Placed.Goto = Edge.Goto;
    Placed.OnPath = OnPath(Edge.From, Edge.To);
    Picture.Edges.push_back(std::move(Placed));
    Edges.push_back(E);
  }

  GVC_t* Gvc = Context();
  if (gvLayout(Gvc, G, "dot") != 0) {
    // Starting afresh drops the states already listed, which have no positions; Left and EdgesLeft
    // return to 0 as well.
    Picture = TStatePicture();
    Picture.Error = "Graphviz could not lay the states out (is its dot layout installed?)";
    return Picture;
  }
  const boxf Box = GD_bb(G);
  // Graphviz counts points upwards from the bottom; the picture counts down from the top.
  auto At = [&Box](pointf P) { return TGraphPoint{P.x - Box.LL.x + Pad, Box.UR.y - P.y + Pad}; };
  Picture.Width = Box.UR.x - Box.LL.x + 2 * Pad;
  Picture.Height = Box.UR.y - Box.LL.y + 2 * Pad;
  for (TPlacedState& Placed : Picture.States) {
    Agnode_t* Node = Nodes[Placed.State];
    const TGraphPoint Centre = At(ND_coord(Node));
    // Graphviz keeps node sizes in inches but coordinates in points, 72 to the inch: a width of
    // 1.5 becomes 108.
    Placed.Width = ND_width(Node) * 72;
    Placed.Height = ND_height(Node) * 72;
    Placed.X = Centre.X - Placed.Width / 2;
    Placed.Y = Centre.Y - Placed.Height / 2;
  }
  for (size_t I = 0; I < Edges.size(); ++I) {
    TPlacedEdge& Placed = Picture.Edges[I];
    const splines* Curves = ED_spl(Edges[I]);
    // A move without a curve keeps an empty Curve, which StatePictureSvg skips.
    if (Curves && Curves->size > 0) {
      const bezier& Curve = Curves->list[0];
      for (int P = 0; P < Curve.size; ++P) Placed.Curve.push_back(At(Curve.list[P]));
      if (Curve.eflag) {
        Placed.HasArrow = true;
        Placed.Arrow = At(Curve.ep);
      }
    }
    if (const textlabel_t* Label = ED_label(Edges[I])) Placed.LabelAt = At(Label->pos);
  }
  // Curves and labels belong to the layout, so it may be freed only after the loops above have
  // copied them, and before the graph is closed.
  gvFreeLayout(Gvc, G);
  return Picture;
}

TGraphPoint StateLineAt(const TPlacedState& State, size_t Line) {
  // The lines are centred as a block. Three lines in a box 60 high at Y 0 take 36, so Top is 12
  // and the first baseline 21.5.
  const double Top =
      State.Y + (State.Height - LineStep * static_cast<double>(State.Lines.size())) / 2;
  return {State.X + 6, Top + LineStep * static_cast<double>(Line + 1) - 2.5};
}

TGraphPoint EdgeLabelAt(const TPlacedEdge& Edge) { return {Edge.LabelAt.X, Edge.LabelAt.Y + 3}; }

// The blue is also the frame of path states in StatePictureSvg; change both together.
const char* EdgeColour(const TPlacedEdge& Edge) { return Edge.OnPath ? "#1f5fbf" : "#555555"; }

std::string StatePictureSvg(const TStatePicture& Picture, bool Texts) {
  std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // At least 1, because a viewBox of zero size would turn off drawing.
  const std::string Width = Number(std::max(Picture.Width, 1.0));
  const std::string Height = Number(std::max(Picture.Height, 1.0));
  Out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"states\" width=\"" + Width +
         "\" height=\"" + Height + "\" viewBox=\"0 0 " + Width + " " + Height +
         "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"10\">\n";
  for (const TPlacedEdge& Edge : Picture.Edges) {
    if (Edge.Curve.empty()) continue;
    const char* Colour = EdgeColour(Edge);
    std::string D = "M" + Number(Edge.Curve[0].X) + " " + Number(Edge.Curve[0].Y);
    // Each step takes two control points and an end point: 7 points give two segments, from 1 to 3
    // and from 4 to 6.
    for (size_t P = 1; P + 2 < Edge.Curve.size(); P += 3)
      D += "C" + Number(Edge.Curve[P].X) + " " + Number(Edge.Curve[P].Y) + " " +
           Number(Edge.Curve[P + 1].X) + " " + Number(Edge.Curve[P + 1].Y) + " " +
           Number(Edge.Curve[P + 2].X) + " " + Number(Edge.Curve[P + 2].Y);
    Out += "<path class=\"edge\" d=\"" + D + "\" fill=\"none\" stroke=\"" + Colour +
           "\" stroke-width=\"" + (Edge.OnPath ? "2.5" : "1") + "\"" +
           (Edge.Goto ? " stroke-dasharray=\"4 3\"" : "") + "/>\n";
    if (Edge.HasArrow) {
      // A small triangle from the curve's end to the tip.
      const TGraphPoint& End = Edge.Curve.back();
      // The base corners lie across the arrow's direction, 1/2.5 of its length to each side: an
      // arrow 10 long gets a base 8 wide.
      const double DX = Edge.Arrow.X - End.X;
      const double DY = Edge.Arrow.Y - End.Y;
      Out += "<path d=\"M" + Number(Edge.Arrow.X) + " " + Number(Edge.Arrow.Y) + "L" +
             Number(End.X - DY / 2.5) + " " + Number(End.Y + DX / 2.5) + "L" +
             Number(End.X + DY / 2.5) + " " + Number(End.Y - DX / 2.5) + "Z\" fill=\"" + Colour +
             "\"/>\n";
    }
    if (Texts) {
      const TGraphPoint At = EdgeLabelAt(Edge);
      Out += "<text class=\"edge-label\" x=\"" + Number(At.X) + "\" y=\"" + Number(At.Y) +
             "\" text-anchor=\"middle\" fill=\"" + Colour + "\">" + XmlEscaped(Edge.Label) +
             "</text>\n";
    }
  }
  // Boxes are written after the moves, so they cover any line that runs beneath them.
  for (const TPlacedState& State : Picture.States) {
    // The chosen state's fill wins over the path's, and the conflict frame over the path's, so a
    // conflicting state on the path is red around pale blue.
    const char* Fill = State.Centre ? "#fff2b3" : State.OnPath ? "#e3ecfa" : "#ffffff";
    const char* Stroke = State.Conflicts ? "#c0261b" : State.OnPath ? "#1f5fbf" : "#333333";
    Out += "<g class=\"state\" id=\"state-" + std::to_string(State.State) + "\">";
    Out += "<rect x=\"" + Number(State.X) + "\" y=\"" + Number(State.Y) + "\" width=\"" +
           Number(State.Width) + "\" height=\"" + Number(State.Height) + "\" fill=\"" + Fill +
           "\" stroke=\"" + Stroke + "\" stroke-width=\"" +
           (State.Conflicts || State.Centre ? "2" : "1") + "\"/>";
    for (size_t L = 0; Texts && L < State.Lines.size(); ++L) {
      const TGraphPoint At = StateLineAt(State, L);
      Out += "<text x=\"" + Number(At.X) + "\" y=\"" + Number(At.Y) + "\"" +
             (L == 0 ? " font-weight=\"bold\"" : "") + ">" + XmlEscaped(State.Lines[L]) + "</text>";
    }
    Out += "</g>\n";
  }
  Out += "</svg>\n";
  return Out;
}

// Takes the picture's own coordinates, margin included. Left and top borders belong to the box,
// right and bottom ones don't: a box at X 8, 100 wide, holds 8 but not 108.
int StateAt(const TStatePicture& Picture, double X, double Y) {
  for (const TPlacedState& State : Picture.States)
    if (X >= State.X && X < State.X + State.Width && Y >= State.Y && Y < State.Y + State.Height)
      return State.State;
  return -1;
}
