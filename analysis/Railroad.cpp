/*
 * Turns the rules of a grammar model into railroad diagrams and writes them as a standalone SVG or
 * as an HTML page. Each symbol with rules becomes a tree of nodes, in which left or right
 * recursion is redrawn as a loop where the alternatives allow it. The tree is then measured and
 * placed, which yields a flat list of boxes and path strings in pixels, and the writers turn that
 * list into markup. Symbols travel through all stages as indexes into the grammar's symbol table,
 * so a diagram must be written with the grammar it was built from.
 */
#include "Railroad.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The layout's measures beside those of the header: the radius of a track's curves, the gap
// between the items of a sequence and between the tracks of a choice.
constexpr int R = 10;
constexpr int Gap = 12;
constexpr int TrackGap = 10;
constexpr int BoxPad = 10;  // left and right of a box's text
constexpr int ActionSize = 12;
constexpr int TitleHeight = 26;
constexpr int EndLead = 20;  // the line between a diagram's end marks and its body

// ---- The diagram model ------------------------------------------------------------------

TRailNode Box(const TGrammarModel& Grammar, int Symbol) {
  // Symbol must be a valid index, as nothing here checks it. Any symbol that is not a nonterminal,
  // an undeclared one included, takes the token shape.
  TRailNode Node;
  Node.Kind = Grammar.Symbols[static_cast<size_t>(Symbol)].Kind == TSymbolKind::skNonterminal
                  ? TRailKind::rkNonterminal
                  : TRailKind::rkToken;
  Node.Text = Grammar.Symbols[static_cast<size_t>(Symbol)].Name;
  Node.Symbol = Symbol;
  return Node;
}

// Children are not compared, which is enough for the leaves that ItemsOfAlternative makes. Two
// action marks are equal whatever their code, because both carry the same text.
bool SameNode(const TRailNode& A, const TRailNode& B) {
  return A.Kind == B.Kind && A.Symbol == B.Symbol && A.Text == B.Text;
}

bool IsSelf(const TRailNode& Node, int Symbol) {
  return Node.Kind == TRailKind::rkNonterminal && Node.Symbol == Symbol;
}

using TItems = std::vector<TRailNode>;

// A single item is returned unwrapped and an empty list gives a default node, so a sequence node
// holds at least two children. RailDiagramOf relies on this when it tests a result for rkEmpty.
TRailNode Sequence(TItems Items) {
  if (Items.empty()) return {};
  if (Items.size() == 1) return std::move(Items.front());
  TRailNode Node;
  Node.Kind = TRailKind::rkSequence;
  Node.Children = std::move(Items);
  return Node;
}

// The order of the tracks matters to the layout: the first lies on the main line and the others
// are stacked below it.
TRailNode Choice(std::vector<TRailNode> Tracks) {
  if (Tracks.empty()) return {};
  if (Tracks.size() == 1) return std::move(Tracks.front());
  TRailNode Node;
  Node.Kind = TRailKind::rkChoice;
  Node.Children = std::move(Tracks);
  return Node;
}

// An alternative without items becomes an empty track, drawn as a plain bypass line.
TRailNode Choice(std::vector<TItems> Alternatives) {
  std::vector<TRailNode> Tracks;
  Tracks.reserve(Alternatives.size());
  for (TItems& Items : Alternatives) Tracks.push_back(Sequence(std::move(Items)));
  return Choice(std::move(Tracks));
}

// Measure and Place read the children by position: the forward track is child 0 and the way back
// is child 1. An empty Back is still stored, so both exist.
TRailNode Loop(TRailNode Forward, TRailNode Back) {
  TRailNode Node;
  Node.Kind = TRailKind::rkLoop;
  Node.Children.push_back(std::move(Forward));
  Node.Children.push_back(std::move(Back));
  return Node;
}

// Zero or more times: the loop on the main line, a bypass below it.
TRailNode Repeated(TRailNode Body) {
  std::vector<TRailNode> Tracks;
  Tracks.push_back(Loop(std::move(Body), {}));
  Tracks.emplace_back();
  return Choice(std::move(Tracks));
}

// The size test must come first, or the iterator arithmetic would step before the beginning. An
// empty suffix matches everything, which is why the callers first make sure that the base has
// items.
bool EndsWith(const TItems& Items, const TItems& Suffix) {
  if (Suffix.size() > Items.size()) return false;
  return std::equal(Suffix.begin(), Suffix.end(), Items.end() - static_cast<long>(Suffix.size()),
                    SameNode);
}

bool StartsWith(const TItems& Items, const TItems& Prefix) {
  if (Prefix.size() > Items.size()) return false;
  return std::equal(Prefix.begin(), Prefix.end(), Items.begin(), SameNode);
}

// An alternative's items as boxes and marks: an action after which nothing follows is the
// rule's final action and is not drawn.
TItems ItemsOfAlternative(const TGrammarModel& Grammar, const TAlternative& Alternative) {
  TItems Items;
  const auto Source = ItemsOf(Grammar, Alternative);
  // Trimming stops at the last item that is not an action: A {x} B {y} {z} gives A, a mark and B.
  // An alternative made of actions alone ends up empty and is drawn as a bare line.
  size_t Last = Source.size();
  while (Last > 0 && Source[Last - 1].Action >= 0) --Last;
  for (size_t I = 0; I < Last; ++I) {
    const TRuleItem& Item = Source[I];
    if (Item.Action >= 0) {
      TRailNode Mark;
      Mark.Kind = TRailKind::rkAction;
      Mark.Text = "{…}";
      Items.push_back(std::move(Mark));
    } else if (Item.Occurrence >= 0) {
      const int Symbol = Grammar.Occurrences[static_cast<size_t>(Item.Occurrence)].Symbol;
      // An occurrence not tied to a symbol is left out, since Box would index the symbol table
      // with a negative number.
      if (Symbol >= 0) Items.push_back(Box(Grammar, Symbol));
    }
  }
  return Items;
}

// Gives -1 for a rule whose left side is no valid occurrence. The callers compare or test the
// result before they index with it.
int SymbolOfRule(const TGrammarModel& Grammar, const TRule& Rule) {
  if (Rule.Lhs < 0 || Rule.Lhs >= static_cast<int>(Grammar.Occurrences.size())) return -1;
  return Grammar.Occurrences[static_cast<size_t>(Rule.Lhs)].Symbol;
}

// ---- Layout -------------------------------------------------------------------------------

int TextWidth(std::string_view Text) {
  // Counts the bytes that do not continue a UTF-8 sequence, so that a character of several bytes
  // is one column: "{…}" is five bytes but three characters. The result fits a font whose
  // characters are equally wide.
  int Characters = 0;
  for (unsigned char C : Text)
    if ((C & 0xC0) != 0x80) ++Characters;
  return Characters * kRailCharWidth;
}

// The extent of a node around its main line, which enters at the left and leaves at the right at
// the same height. Up and Down are both distances, so neither is negative.
struct TMeasure {
  int Width = 0;
  int Up = 0;    // above the main line
  int Down = 0;  // below it
};

// Measure computes sizes without touching the layout, and Place appends boxes and paths to it
// while repeating the same arithmetic. The two must change together, or the tracks will no longer
// fit the space reserved for them. The layout is held by reference and must outlive this object.
class TLayouter {
 public:
  explicit TLayouter(TRailLayout& Layout) : FLayout(Layout) {}

  static TMeasure Measure(const TRailNode& Node) {
    TMeasure M;
    switch (Node.Kind) {
      case TRailKind::rkToken:
      case TRailKind::rkNonterminal:
        M = {TextWidth(Node.Text) + 2 * BoxPad, kRailBoxHeight / 2, kRailBoxHeight / 2};
        break;
      case TRailKind::rkAction:
        M = {ActionSize, ActionSize / 2, ActionSize / 2};
        break;
      case TRailKind::rkEmpty:
        break;
      case TRailKind::rkSequence:
        // The widths add up with a gap between neighbours, while the heights take the largest
        // child, since all children share one main line.
        for (size_t I = 0; I < Node.Children.size(); ++I) {
          const TMeasure C = Measure(Node.Children[I]);
          M.Width += C.Width + (I > 0 ? Gap : 0);
          M.Up = std::max(M.Up, C.Up);
          M.Down = std::max(M.Down, C.Down);
        }
        break;
      case TRailKind::rkChoice: {
        int Inner = 0;
        int Below = 0;
        for (size_t I = 0; I < Node.Children.size(); ++I) {
          const TMeasure C = Measure(Node.Children[I]);
          Inner = std::max(Inner, C.Width);
          if (I == 0) {
            M.Up = C.Up;
            Below = C.Down;
          } else {
            // A further track lies TrackGap below the previous one, but at least 2 * R under the
            // main line, because the two quarter curves leading to it need that height. Two
            // actions, each 6 up and 6 down, give max(6 + 10 + 6, 20) + 6 = 28; two empty tracks
            // give max(0 + 10 + 0, 20) + 0 = 20.
            Below = std::max(Below + TrackGap + C.Up, 2 * R) + C.Down;
          }
        }
        // The curves that leave and rejoin the main line take 2 * R on each side of the widest
        // track.
        M.Width = Inner + 4 * R;
        M.Down = Below;
        break;
      }
      case TRailKind::rkLoop: {
        const TMeasure F = Measure(Node.Children[0]);
        const TMeasure B = Measure(Node.Children[1]);
        M.Width = std::max(F.Width, B.Width) + 4 * R;
        M.Up = F.Up;
        // The way back keeps the same distances as the second track of a choice, so its height
        // adds to Down and never to Up.
        M.Down = std::max(F.Down + TrackGap + B.Up, 2 * R) + B.Down;
        break;
      }
    }
    return M;
  }

  // Places Node with its main line entering at (X, Y); returns its measure.
  TMeasure Place(const TRailNode& Node, int X, int Y) {
    // Measured again at each level, since children need their own size before they can be placed.
    // The parent passes coordinates down, and no node moves once it is placed.
    const TMeasure M = Measure(Node);
    switch (Node.Kind) {
      case TRailKind::rkToken:
      case TRailKind::rkNonterminal:
      case TRailKind::rkAction:
        FLayout.Boxes.push_back(
            {X, Y - M.Up, M.Width, M.Up + M.Down, Node.Kind, Node.Text, Node.Symbol});
        break;
      case TRailKind::rkEmpty:
        break;
      case TRailKind::rkSequence: {
        // At is the right edge of what has been placed so far. Each gap is drawn as a line, which
        // keeps the main line unbroken between the boxes.
        int At = X;
        for (size_t I = 0; I < Node.Children.size(); ++I) {
          if (I > 0) {
            Line(At, Y, At + Gap);
            At += Gap;
          }
          At += Place(Node.Children[I], At, Y).Width;
        }
        break;
      }
      case TRailKind::rkChoice: {
        const int Inner = M.Width - 4 * R;
        int Below = 0;
        for (size_t I = 0; I < Node.Children.size(); ++I) {
          const TRailNode& Child = Node.Children[I];
          const TMeasure C = Measure(Child);
          if (I == 0) {
            Below = C.Down;
            Line(X, Y, X + 2 * R);
            Place(Child, X + 2 * R, Y);
            // Tracks are aligned to the left, so a child narrower than the widest one gets a
            // longer line on its right.
            Line(X + 2 * R + C.Width, Y, X + M.Width);
            continue;
          }
          // The same formula as in Measure, with Below counted from the main line to the bottom of
          // the previous track.
          const int TrackY = Y + std::max(Below + TrackGap + C.Up, 2 * R);
          Below = TrackY - Y + C.Down;
          // Down from the main line, along the track, up into the main line again.
          FLayout.Paths.push_back("M" + Point(X, Y) + "a10 10 0 0 1 10 10v" +
                                  std::to_string(TrackY - Y - 2 * R) + "a10 10 0 0 0 10 10");
          // The way out starts at the child's right edge and fills up the width: 2 * R + C.Width +
          // (Inner - C.Width) + 2 * R is M.Width, so it ends where the node ends. The vertical
          // part has 2 * R taken off for its two curves and is zero at the least distance. The
          // arcs are written as the literal 10, so a change of R has to be made in these strings
          // too.
          FLayout.Paths.push_back("M" + Point(X + 2 * R + C.Width, TrackY) + "h" +
                                  std::to_string(Inner - C.Width) + "a10 10 0 0 0 10 -10v" +
                                  std::to_string(-(TrackY - Y - 2 * R)) + "a10 10 0 0 1 10 -10");
          Place(Child, X + 2 * R, TrackY);
        }
        break;
      }
      case TRailKind::rkLoop: {
        const TRailNode& Forward = Node.Children[0];
        const TRailNode& Back = Node.Children[1];
        const TMeasure F = Measure(Forward);
        const TMeasure B = Measure(Back);
        const int Inner = M.Width - 4 * R;
        // With an empty way back under a forward action this is max(6 + 10 + 0, 20) = 20 below the
        // main line. The path meets the right edge of Back at X + 2 * R + B.Width and goes on from
        // its left edge at X + 2 * R, leaving the place of the box free.
        const int BackY = Y + std::max(F.Down + TrackGap + B.Up, 2 * R);
        Line(X, Y, X + 2 * R);
        Place(Forward, X + 2 * R, Y);
        Line(X + 2 * R + F.Width, Y, X + M.Width);
        // Down on the right, back to the left under the forward track, up again on the left.
        FLayout.Paths.push_back("M" + Point(X + M.Width - 2 * R, Y) + "a10 10 0 0 1 10 10v" +
                                std::to_string(BackY - Y - 2 * R) + "a10 10 0 0 1 -10 10h" +
                                std::to_string(-(Inner - B.Width)) + "M" + Point(X + 2 * R, BackY) +
                                "a10 10 0 0 1 -10 -10v" + std::to_string(-(BackY - Y - 2 * R)) +
                                "a10 10 0 0 1 10 -10");
        Place(Back, X + 2 * R, BackY);
        break;
      }
    }
    return M;
  }

  // Draws nothing when the ends coincide, so callers can ask for filler lines without testing the
  // widths first.
  void Line(int X1, int Y, int X2) {
    if (X2 > X1) FLayout.Paths.push_back("M" + Point(X1, Y) + "h" + std::to_string(X2 - X1));
  }

  static std::string Point(int X, int Y) { return std::to_string(X) + " " + std::to_string(Y); }

 private:
  TRailLayout& FLayout;
};

// ---- Writers ------------------------------------------------------------------------------

std::string IdOf(std::string_view Prefix, std::string_view Name) {
  // Letters and digits are kept and any other byte becomes an underscore with two hex digits: a_b
  // gives a_5fb and '+' with its quotes gives _27_2b_27. The underscore is escaped as well, which
  // keeps the ids of different names different.
  static constexpr char Hex[] = "0123456789abcdef";
  std::string Id(Prefix);
  for (unsigned char C : Name) {
    if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9')) {
      Id += static_cast<char>(C);
    } else {
      Id += '_';
      Id += Hex[C >> 4];
      Id += Hex[C & 15];
    }
  }
  return Id;
}

// Accepts a negative or too large index and answers false, so boxes without a symbol can be passed
// in directly.
bool HasRules(const std::vector<bool>& Ruled, int Symbol) {
  return Symbol >= 0 && static_cast<size_t>(Symbol) < Ruled.size() &&
         Ruled[static_cast<size_t>(Symbol)];
}

// Indexed by symbol, with one entry for each symbol of the grammar. A symbol counts as ruled as
// soon as one rule has it on the left.
std::vector<bool> RuledSet(const TGrammarModel& Grammar) {
  std::vector<bool> Ruled(Grammar.Symbols.size(), false);
  for (const TRule& Rule : Grammar.Rules) {
    const int Symbol = SymbolOfRule(Grammar, Rule);
    if (Symbol >= 0) Ruled[static_cast<size_t>(Symbol)] = true;
  }
  return Ruled;
}

// The box widths come from TextWidth and not from the rendered text, so a change of font or size
// here has to go with one of kRailCharWidth.
constexpr std::string_view Style =
    "svg.railroad{font-family:'DejaVu Sans Mono',monospace;font-size:13px}"
    "svg.railroad path{fill:none;stroke:#333;stroke-width:1.5}"
    "svg.railroad rect{stroke:#333;stroke-width:1.5}"
    "svg.railroad rect.token{fill:#e8f3e0}"
    "svg.railroad rect.nonterminal{fill:#e0ebf8}"
    "svg.railroad rect.action{fill:#f6e7b0}"
    "svg.railroad text{fill:#111}"
    "svg.railroad text.rule-name{font-weight:bold}"
    "svg.railroad a text{text-decoration:underline}";

// Writes laid out diagrams as SVG elements. The set of ruled symbols is computed once in the
// constructor, so one writer should serve all the diagrams of a page.
class TSvgWriter {
 public:
  // Links: the boxes of nonterminals link to their rules, and with TokenLinks the others to
  // their entries in the symbols' list; Ids: each diagram's group carries its rule's id (the
  // HTML page gives it to the diagram's section instead).
  TSvgWriter(const TGrammarModel& Grammar, bool Links, bool TokenLinks, bool Ids, bool Texts = true)
      : FLinks(Links),
        FTokenLinks(TokenLinks),
        FIds(Ids),
        FTexts(Texts),
        FRuled(RuledSet(Grammar)) {}

  // One diagram's elements, in a group with the rule's id (when linking).
  void Diagram(std::string& Out, const TRailDiagram& Diagram, const TRailLayout& Layout,
               int OffsetY) {
    Out += "<g class=\"diagram\"";
    if (FIds) Out += " id=\"" + RailRuleId(Diagram.Name) + "\"";
    // The layout's coordinates start at zero for each diagram. Stacking diagrams in one image is
    // done by shifting the group, which leaves paths and boxes unchanged.
    if (OffsetY != 0) Out += " transform=\"translate(0 " + std::to_string(OffsetY) + ")\"";
    Out += ">\n";
    if (FTexts)
      Out += "<text class=\"rule-name\" x=\"" + std::to_string(kRailMargin) + "\" y=\"" +
             std::to_string(Layout.TitleY) + "\">" + XmlEscaped(Diagram.Name) + "</text>\n";
    for (const std::string& Path : Layout.Paths) Out += "<path d=\"" + Path + "\"/>\n";
    for (const TRailBox& Box : Layout.Boxes) BoxElements(Out, Box);
    Out += "</g>\n";
  }

  static std::string SvgOpen(int Width, int Height, bool Standalone) {
    // Writes just the opening tag, and the caller appends the closing one. A standalone image
    // carries the style itself, whereas the HTML page has it once in its head.
    std::string Out;
    Out +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        " class=\"railroad\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"13\""
        " width=\"" +
        std::to_string(Width) + "\" height=\"" + std::to_string(Height) + "\" viewBox=\"0 0 " +
        std::to_string(Width) + " " + std::to_string(Height) + "\">\n";
    if (Standalone) Out += "<style>" + std::string(Style) + "</style>\n";
    return Out;
  }

 private:
  void BoxElements(std::string& Out, const TRailBox& Box) {
    const bool Action = Box.Kind == TRailKind::rkAction;
    const char* Class = Action                                 ? "action"
                        : Box.Kind == TRailKind::rkNonterminal ? "nonterminal"
                                                               : "token";
    std::string Target;
    // A symbol with rules leads to its rule. Whatever remains, a nonterminal without rules
    // included, leads to the token list if the page has one. Actions are never links.
    if (FLinks && !Action && HasRules(FRuled, Box.Symbol))
      Target = RailRuleId(Box.Text);
    else if (FTokenLinks && !Action)
      Target = RailTokenId(Box.Text);
    if (!Target.empty()) Out += "<a href=\"#" + Target + "\" xlink:href=\"#" + Target + "\">";
    // Half the height as radius gives tokens round ends, nonterminals stay square, and actions get
    // slightly rounded corners.
    const int Radius = Action ? 3 : Box.Kind == TRailKind::rkNonterminal ? 0 : Box.Height / 2;
    Out += "<rect class=\"" + std::string(Class) + "\" x=\"" + std::to_string(Box.X) + "\" y=\"" +
           std::to_string(Box.Y) + "\" width=\"" + std::to_string(Box.Width) + "\" height=\"" +
           std::to_string(Box.Height) + "\" rx=\"" + std::to_string(Radius) + "\"/>";
    if (Action) {
      // An action's box is too small for text, so its text goes into a title element, which
      // browsers show as a tooltip. It is written even when texts are turned off.
      Out += "<title>" + XmlEscaped(Box.Text) + "</title>";
    } else if (FTexts) {
      // The y of an SVG text is its baseline, so it is put 4 below the middle of the box to make
      // the letters look centred.
      Out += "<text x=\"" + std::to_string(Box.X + Box.Width / 2) + "\" y=\"" +
             std::to_string(Box.Y + Box.Height / 2 + 4) + "\" text-anchor=\"middle\">" +
             XmlEscaped(Box.Text) + "</text>";
    }
    if (!Target.empty()) Out += "</a>";
    Out += "\n";
  }

  bool FLinks;
  bool FTokenLinks;
  bool FIds;
  bool FTexts;
  std::vector<bool> FRuled;
};

// The symbols the diagrams name that have no diagram of their own, in order of first use.
std::vector<int> LinkedTokens(const TGrammarModel& Grammar, const std::vector<TRailDiagram>& All) {
  const std::vector<bool> Ruled = RuledSet(Grammar);
  std::vector<int> Tokens;
  std::unordered_set<int> Seen;
  // A depth-first walk with an explicit stack. It holds pointers into All, which must not change
  // meanwhile, and it is empty again before the next diagram begins.
  std::vector<const TRailNode*> Stack;
  for (const TRailDiagram& Diagram : All) {
    Stack.push_back(&Diagram.Root);
    while (!Stack.empty()) {
      const TRailNode* Node = Stack.back();
      Stack.pop_back();
      // The test for rules is the one BoxElements uses to choose a target, so each token link on
      // the HTML page finds its entry in this list.
      if (Node->Symbol >= 0 && !HasRules(Ruled, Node->Symbol) && Seen.insert(Node->Symbol).second)
        Tokens.push_back(Node->Symbol);
      // Pushed in reverse, so that the first child is popped first and the tokens come out in
      // reading order.
      for (auto Child = Node->Children.rbegin(); Child != Node->Children.rend(); ++Child)
        Stack.push_back(&*Child);
    }
  }
  return Tokens;
}

std::vector<TRailDiagram> AllDiagrams(const TGrammarModel& Grammar) {
  std::vector<TRailDiagram> All;
  for (int Symbol : RuledSymbols(Grammar)) All.push_back(RailDiagramOf(Grammar, Symbol));
  return All;
}

// Joins the errors with semicolons and skips messages of other severities. An empty result means
// that there are no errors, and the pages then leave out the note.
std::string FaultNote(const TGrammarModel& Grammar) {
  std::string Note;
  for (const TMessage& Fault : Grammar.Faults) {
    if (Fault.Severity != TSeverity::svError) continue;
    if (!Note.empty()) Note += "; ";
    // A message without a positive line number is written without the line prefix.
    if (Fault.Line > 0) Note += "line " + std::to_string(Fault.Line) + ": ";
    Note += Fault.Text;
  }
  return Note;
}

}  // namespace

// Lists a symbol once, at the place of its first rule, even if several rules define it. This order
// is the order of the diagrams on the pages.
std::vector<int> RuledSymbols(const TGrammarModel& Grammar) {
  std::vector<int> Symbols;
  std::vector<bool> Seen(Grammar.Symbols.size(), false);
  for (const TRule& Rule : Grammar.Rules) {
    const int Symbol = SymbolOfRule(Grammar, Rule);
    if (Symbol < 0 || Seen[static_cast<size_t>(Symbol)]) continue;
    Seen[static_cast<size_t>(Symbol)] = true;
    Symbols.push_back(Symbol);
  }
  return Symbols;
}

TRailDiagram RailDiagramOf(const TGrammarModel& Grammar, int Symbol) {
  TRailDiagram Diagram;
  Diagram.Symbol = Symbol;
  // An invalid symbol gives a diagram without name or body, which can still be laid out.
  if (Symbol < 0 || Symbol >= static_cast<int>(Grammar.Symbols.size())) return Diagram;
  Diagram.Name = Grammar.Symbols[static_cast<size_t>(Symbol)].Name;

  std::vector<TItems> Alternatives;
  for (const TRule& Rule : Grammar.Rules) {
    // Rules with the same left side are merged here, so alternatives spread over several rules
    // share one diagram.
    if (SymbolOfRule(Grammar, Rule) != Symbol) continue;
    for (const TAlternative& Alternative : AlternativesOf(Grammar, Rule))
      Alternatives.push_back(ItemsOfAlternative(Grammar, Alternative));
  }

  std::vector<TItems> Tails;  // of alternatives that start with the rule's name
  std::vector<TItems> Heads;  // of those that end with it (and do not start with it)
  std::vector<TItems> Bases;
  // The items are copied and not moved, because the fallback at the end still needs Alternatives
  // whole. An alternative that consists of the rule's name alone stays a base, as removing the
  // name would leave nothing to repeat. One that both starts and ends with the name, such as exp
  // '+' exp, is a tail: '+' exp.
  for (TItems& Items : Alternatives) {
    if (Items.size() >= 2 && IsSelf(Items.front(), Symbol))
      Tails.emplace_back(Items.begin() + 1, Items.end());
    else if (Items.size() >= 2 && IsSelf(Items.back(), Symbol))
      Heads.emplace_back(Items.begin(), Items.end() - 1);
    else
      Bases.push_back(Items);
  }

  if (!Tails.empty() && !Bases.empty()) {
    // list : list SEP item | item
    if (Tails.size() == 1 && Bases.size() == 1 && !Bases[0].empty() && Heads.empty() &&
        EndsWith(Tails[0], Bases[0])) {
      // For list : list ',' item | item the tail is ',' item and the base is item, so the
      // separator is ',' and the loop runs forward through item and back through ','. For list :
      // list item | item the separator is empty and the way back is a bare line.
      TItems Separator(Tails[0].begin(), Tails[0].end() - static_cast<long>(Bases[0].size()));
      Diagram.Root = Loop(Sequence(std::move(Bases[0])), Sequence(std::move(Separator)));
      return Diagram;
    }
    // The right-recursive alternatives read as bases here: exp : exp '+' exp | '-' exp | NUM.
    for (TItems& Head : Heads) {
      // A head lost its last item when it was sorted out, so the rule's own name is put back
      // before it joins the bases. In the example the bases become NUM and '-' exp, followed by
      // '+' exp zero or more times.
      Head.push_back(Box(Grammar, Symbol));
      Bases.push_back(std::move(Head));
    }
    std::vector<TRailNode> Parts;
    TRailNode Base = Choice(std::move(Bases));
    // The base is empty when the sole base has no items, as in list : %empty | list item. It is
    // then dropped, and the diagram is the repetition alone.
    if (Base.Kind != TRailKind::rkEmpty) Parts.push_back(std::move(Base));
    Parts.push_back(Repeated(Choice(std::move(Tails))));
    Diagram.Root = Sequence(std::move(Parts));
    return Diagram;
  }
  if (Tails.empty() && !Heads.empty() && !Bases.empty()) {
    // list : item SEP list | item
    if (Heads.size() == 1 && Bases.size() == 1 && !Bases[0].empty() &&
        StartsWith(Heads[0], Bases[0])) {
      // The mirror of the left-recursive case: for list : item ',' list | item the head is item
      // ',', and what follows the base in it is the separator.
      TItems Separator(Heads[0].begin() + static_cast<long>(Bases[0].size()), Heads[0].end());
      Diagram.Root = Loop(Sequence(std::move(Bases[0])), Sequence(std::move(Separator)));
      return Diagram;
    }
    // Right recursion puts the repeated part before the base: x : '-' x | NUM reads as '-' zero or
    // more times and then NUM.
    std::vector<TRailNode> Parts;
    Parts.push_back(Repeated(Choice(std::move(Heads))));
    TRailNode Base = Choice(std::move(Bases));
    if (Base.Kind != TRailKind::rkEmpty) Parts.push_back(std::move(Base));
    Diagram.Root = Sequence(std::move(Parts));
    return Diagram;
  }
  // Reached when there is no recursion at either end, or no base to start from. The alternatives
  // are drawn as written, with the rule's own name as an ordinary box, for example in '(' exp ')'.
  Diagram.Root = Choice(std::move(Alternatives));
  return Diagram;
}

int RuleSymbolAtLine(const TGrammarModel& Grammar, int Line) {
  int Found = -1;
  for (const TRule& Rule : Grammar.Rules) {
    if (Rule.Place.Line > Line) break;
    Found = SymbolOfRule(Grammar, Rule);
  }
  if (Found < 0) return -1;
  // Past the rules section (in the code after it) no rule is at the caret.
  for (const TSection& Section : Grammar.Sections)
    if (Section.Kind == TSectionKind::scCode && Line >= Section.FirstLine) return -1;
  return Found;
}

TRailLayout LayoutRailDiagram(const TRailDiagram& Diagram) {
  TRailLayout Layout;
  TLayouter Layouter(Layout);
  const TMeasure M = TLayouter::Measure(Diagram.Root);
  Layout.TitleY = kRailMargin + 14;
  // The body is measured first because its height above the main line decides where that line
  // lies. Half a box is the least height on either side, which leaves an empty diagram room for
  // its end marks.
  const int MainY = kRailMargin + TitleHeight + std::max(M.Up, kRailBoxHeight / 2);
  const int BodyX = kRailMargin + EndLead;
  // The start: two bars, then the line into the body.
  Layout.Paths.push_back("M" + TLayouter::Point(kRailMargin, MainY - 8) + "v16m4 -16v16");
  // The line starts at the second of the two bars, which stand 4 apart and reach 8 above and below
  // the main line.
  Layouter.Line(kRailMargin + 4, MainY, BodyX);
  Layouter.Place(Diagram.Root, BodyX, MainY);
  const int EndX = BodyX + M.Width + EndLead;
  Layouter.Line(BodyX + M.Width, MainY, EndX);
  Layout.Paths.push_back("M" + TLayouter::Point(EndX - 4, MainY - 8) + "v16m4 -16v16");
  // The name may be longer than the drawing, in which case it sets the width.
  Layout.Width = std::max(EndX + kRailMargin, 2 * kRailMargin + TextWidth(Diagram.Name));
  Layout.Height = MainY + std::max(M.Down, kRailBoxHeight / 2) + kRailMargin;
  return Layout;
}

// X and Y are in the layout's own coordinates, so a scrolled or shifted view must convert them
// first. The left and top edges belong to a box and the right and bottom ones do not: a box at 10
// of width 12 covers 10 to 21. The result is an index into Boxes, or -1.
int RailBoxAt(const TRailLayout& Layout, int X, int Y) {
  for (size_t I = 0; I < Layout.Boxes.size(); ++I) {
    const TRailBox& Box = Layout.Boxes[I];
    if (X >= Box.X && X < Box.X + Box.Width && Y >= Box.Y && Y < Box.Y + Box.Height)
      return static_cast<int>(I);
  }
  return -1;
}

// Ids and the links to them are both made through these two functions, which keeps them matching.
// The prefixes keep a rule and a token of the same name apart.
std::string RailRuleId(std::string_view Name) { return IdOf("rule-", Name); }
std::string RailTokenId(std::string_view Name) { return IdOf("token-", Name); }

std::string RailDiagramSvg(const TGrammarModel& Grammar, const TRailDiagram& Diagram, bool Texts) {
  const TRailLayout Layout = LayoutRailDiagram(Diagram);
  std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                    TSvgWriter::SvgOpen(Layout.Width, Layout.Height, true);
  // No links or ids here, since the other rules are not in this image. Without Texts the layout
  // stays the same size and only the names are left out.
  TSvgWriter(Grammar, false, false, false, Texts).Diagram(Out, Diagram, Layout, 0);
  Out += "</svg>\n";
  return Out;
}

// Works in two passes: the opening tag needs the total size, so all diagrams are laid out first
// and the layouts are kept for writing. The steps added to Height here must match those added to Y
// below.
std::string RailGrammarSvg(const TGrammarModel& Grammar, const TRailPageOptions& Options) {
  const std::vector<TRailDiagram> All = AllDiagrams(Grammar);
  std::vector<TRailLayout> Layouts;
  Layouts.reserve(All.size());
  int Width = 2 * kRailMargin + TextWidth(Options.Title);
  int Height = Options.Title.empty() ? 0 : TitleHeight + kRailMargin;
  const std::string Note = FaultNote(Grammar);
  if (!Note.empty()) Height += TitleHeight;
  for (const TRailDiagram& Diagram : All) {
    Layouts.push_back(LayoutRailDiagram(Diagram));
    Width = std::max(Width, Layouts.back().Width);
    Height += Layouts.back().Height;
  }
  // At least 1 high, so that a grammar without rules, title or errors does not give an image of
  // zero height.
  std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                    TSvgWriter::SvgOpen(Width, std::max(Height, 1), true);
  int Y = 0;
  if (!Options.Title.empty()) {
    Y = TitleHeight + kRailMargin;
    Out += "<text class=\"rule-name\" x=\"" + std::to_string(kRailMargin) + "\" y=\"" +
           std::to_string(Y - 6) + "\">" + XmlEscaped(Options.Title) + "</text>\n";
  }
  if (!Note.empty()) {
    Y += TitleHeight;
    Out += "<text class=\"note\" x=\"" + std::to_string(kRailMargin) + "\" y=\"" +
           std::to_string(Y - 6) + "\">" +
           XmlEscaped("The grammar has errors; these are the rules read before them: " + Note) +
           "</text>\n";
  }
  // Nonterminals link to the groups that carry the rules' ids. Token links are off because this
  // image has no list of tokens to lead to.
  TSvgWriter Writer(Grammar, true, false, true);
  for (size_t I = 0; I < All.size(); ++I) {
    Writer.Diagram(Out, All[I], Layouts[I], Y);
    Y += Layouts[I].Height;
  }
  Out += "</svg>\n";
  return Out;
}

// Each diagram gets an SVG of its own inside a section, so it can be laid out and written in one
// pass without a total size.
std::string RailGrammarHtml(const TGrammarModel& Grammar, const TRailPageOptions& Options) {
  const std::vector<TRailDiagram> All = AllDiagrams(Grammar);
  const std::string Title = XmlEscaped(Options.Title.empty() ? "Grammar" : Options.Title);
  std::string Out;
  // An allowance for each diagram that saves reallocations; it does not limit the length.
  Out.reserve(All.size() * 4096);
  Out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<title>" +
      Title + " — syntax diagrams</title>\n<style>\n" +
      "body{font-family:sans-serif;margin:2em}nav ul{columns:4}section{margin:1.5em 0}"
      "h2{font-size:1.1em}p.up{margin:0;font-size:0.8em}.note{color:#8a1c00}code{font-family:monospace}\n" +
      std::string(Style) + "\n</style>\n</head>\n<body>\n<h1>" + Title + "</h1>\n";
  const std::string Note = FaultNote(Grammar);
  if (!Note.empty())
    Out += "<p class=\"note\">The grammar has errors; these are the rules read before them: " +
           XmlEscaped(Note) + "</p>\n";
  Out += "<nav id=\"rules\">\n<h2>Rules</h2>\n<ul>\n";
  for (const TRailDiagram& Diagram : All)
    Out += "<li><a href=\"#" + RailRuleId(Diagram.Name) + "\">" + XmlEscaped(Diagram.Name) +
           "</a></li>\n";
  Out += "</ul>\n<p><a href=\"#tokens\">Tokens</a></p>\n</nav>\n";
  // Ids are off because the section around each diagram already has the rule's id, and an id may
  // occur once in a document.
  TSvgWriter Writer(Grammar, true, true, false);
  for (const TRailDiagram& Diagram : All) {
    const TRailLayout Layout = LayoutRailDiagram(Diagram);
    Out += "<section class=\"rule\" id=\"" + RailRuleId(Diagram.Name) + "\">\n";
    Out += TSvgWriter::SvgOpen(Layout.Width, Layout.Height, false);
    Writer.Diagram(Out, Diagram, Layout, 0);
    Out += "</svg>\n<p class=\"up\"><a href=\"#rules\">rules</a></p>\n</section>\n";
  }
  Out += "<section id=\"tokens\">\n<h2>Tokens</h2>\n<ul>\n";
  for (int Symbol : LinkedTokens(Grammar, All)) {
    const TSymbol& Token = Grammar.Symbols[static_cast<size_t>(Symbol)];
    Out += "<li id=\"" + RailTokenId(Token.Name) + "\"><code>" + XmlEscaped(Token.Name) + "</code>";
    // A negative index means that no definition was found. The symbol's kind then decides the
    // remark, and a plain token gets none.
    const int Definition = DefinitionOf(Grammar, Symbol);
    if (Definition >= 0)
      Out += " declared on line " +
             std::to_string(Grammar.Occurrences[static_cast<size_t>(Definition)].Line);
    else if (Token.Kind == TSymbolKind::skUndeclared)
      Out += " (not declared)";
    else if (Token.Kind == TSymbolKind::skNonterminal)
      Out += " (a nonterminal without rules)";
    Out += "</li>\n";
  }
  Out += "</ul>\n</section>\n</body>\n</html>\n";
  return Out;
}

// Makes text fit for both element content and quoted attributes: markup characters become
// entities, and whatever XML or UTF-8 does not allow becomes U+FFFD, so that one bad byte in a
// grammar cannot make the whole page unreadable.
std::string XmlEscaped(std::string_view Text) {
  static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
  std::string Out;
  Out.reserve(Text.size());
  size_t I = 0;
  while (I < Text.size()) {
    const unsigned char C = static_cast<unsigned char>(Text[I]);
    if (C < 0x80) {
      switch (C) {
        case '&':
          Out += "&amp;";
          break;
        case '<':
          Out += "&lt;";
          break;
        case '>':
          Out += "&gt;";
          break;
        case '"':
          Out += "&quot;";
          break;
        case '\'':
          Out += "&#39;";
          break;
        default:
          if ((C < 0x20 && C != '\t' && C != '\n' && C != '\r') || C == 0x7f)
            Out += Replacement;
          else
            Out += static_cast<char>(C);
      }
      ++I;
      continue;
    }
    // A UTF-8 sequence, checked as XML needs it: no overlong forms, no surrogates, at most
    // U+10FFFF, and not U+FFFE or U+FFFF.
    const size_t Length = C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : C >= 0xC0 ? 2 : 0;
    // The length is checked against the end of the text before the loop reads the following bytes,
    // so a sequence cut off at the end is never read past it.
    bool Valid = Length > 0 && C < 0xF5 && I + Length <= Text.size();
    // Keeps the payload bits of the first byte; each further byte adds six. C3 A9 gives 3, then 3
    // * 64 + 0x29 = 0xE9.
    unsigned Code = Length == 4 ? C & 0x07u : Length == 3 ? C & 0x0Fu : C & 0x1Fu;
    for (size_t K = 1; Valid && K < Length; ++K) {
      const unsigned char Next = static_cast<unsigned char>(Text[I + K]);
      Valid = (Next & 0xC0) == 0x80;
      Code = (Code << 6) | (Next & 0x3Fu);
    }
    if (Valid) {
      // The smallest code that needs this length. C0 AF decodes to 0x2F, which is below 0x80 and
      // therefore rejected as overlong.
      const unsigned Minimum = Length == 2 ? 0x80 : Length == 3 ? 0x800 : 0x10000;
      Valid = Code >= Minimum && Code <= 0x10FFFF && (Code < 0xD800 || Code > 0xDFFF) &&
              Code != 0xFFFE && Code != 0xFFFF;
    }
    if (Valid) {
      Out.append(Text.substr(I, Length));
      I += Length;
    } else {
      Out += Replacement;
      // Skips one byte and not the supposed length, so valid text right after a broken byte
      // survives: E2 followed by the letter A gives the replacement and then A.
      ++I;
    }
  }
  return Out;
}
