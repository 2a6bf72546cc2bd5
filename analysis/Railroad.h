// Railroad (syntax) diagrams of a yacc grammar's rules: a diagram model made from the grammar
// model, its layout, and writers for SVG and for one self-contained HTML page.
//
// A nonterminal's diagram joins the alternatives of all its rule groups as parallel tracks.
// Tokens and quoted characters stand in rounded boxes, nonterminals in square boxes, an action
// in the middle of an alternative is a small mark (a final action is not drawn), an empty
// alternative is a track that bypasses. Recursion on the rule's own name becomes a loop:
// "list : list ',' item | item" is item, then back over ',' to item again; "list : list item |
// item" is a loop around item; a right-recursive "list : item ',' list | item" the same.
// Other left-recursive tails loop after the base alternatives ("exp : exp '+' term | term"),
// other right-recursive heads before them.
//
// The layout measures text with a fixed width per character, so that the output depends on
// nothing but the grammar: the same grammar gives the same bytes everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "GrammarModel.h"

enum class TRailKind {
  rkToken,        // a token or a quoted character: a rounded box
  rkNonterminal,  // a square box
  rkAction,       // a mid-rule action: a small mark
  rkEmpty,        // nothing: a line
  rkSequence,     // the children one after another
  rkChoice,       // the children as parallel tracks, the first on the main line
  rkLoop,         // Children[0] forward, then back over Children[1] (maybe rkEmpty) to go again
};

struct TRailNode {
  TRailKind Kind = TRailKind::rkEmpty;
  std::string Text;  // of a box: the symbol as written
  int Symbol = -1;   // of a box: the grammar model's symbol
  std::vector<TRailNode> Children;
};

struct TRailDiagram {
  std::string Name;  // the nonterminal
  int Symbol = -1;
  TRailNode Root;
};

// The diagram of a nonterminal's alternatives (every rule group whose left side it is); a
// symbol without rules gives an rkEmpty root.
TRailDiagram RailDiagramOf(const TGrammarModel& Grammar, int Symbol);
// The nonterminals with rules, in the order of their first rule.
std::vector<int> RuledSymbols(const TGrammarModel& Grammar);
// The left side of the rule group around a 1-based line, or of the nearest rule group before
// it in the rules section; -1 when there is none.
int RuleSymbolAtLine(const TGrammarModel& Grammar, int Line);

// A box of a laid-out diagram, in pixels from the diagram's top left.
struct TRailBox {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  TRailKind Kind = TRailKind::rkToken;  // rkToken, rkNonterminal or rkAction
  std::string Text;
  int Symbol = -1;
};

struct TRailLayout {
  int Width = 0;
  int Height = 0;
  std::vector<TRailBox> Boxes;
  std::vector<std::string> Paths;  // SVG path data of the tracks, in drawing order
  int TitleY = 0;                  // baseline of the rule's name
};

// The layout's measures.
inline constexpr int kRailCharWidth = 8;  // per character of a box's text
inline constexpr int kRailBoxHeight = 24;
inline constexpr int kRailMargin = 16;

TRailLayout LayoutRailDiagram(const TRailDiagram& Diagram);
// The box under a point of the layout, or -1.
int RailBoxAt(const TRailLayout& Layout, int X, int Y);

// Where a box's link goes in the pages the writers make: a nonterminal with rules to its
// diagram, any other symbol to its entry in the symbols' list. Both are names safe in XML ids
// and URL fragments ("rule-exp", "token-_27_2b_27" for '+').
std::string RailRuleId(std::string_view Name);
std::string RailTokenId(std::string_view Name);

struct TRailPageOptions {
  std::string Title;  // the grammar's name, for the page's heading
};

// One standalone SVG of one diagram; its boxes carry no links. Without Texts only the tracks
// and boxes, for a client that draws the names itself.
std::string RailDiagramSvg(const TGrammarModel& Grammar, const TRailDiagram& Diagram,
                           bool Texts = true);
// Every rule's diagram in one SVG document, one under another, each nonterminal's box linking
// to its rule.
std::string RailGrammarSvg(const TGrammarModel& Grammar, const TRailPageOptions& Options);
// One self-contained HTML page: an index of the rules, each rule's diagram (inline SVG, its
// boxes linking to the rules and to the symbols' list), the tokens with the lines of their
// declarations, and a note with the reader's faults when the grammar has errors.
std::string RailGrammarHtml(const TGrammarModel& Grammar, const TRailPageOptions& Options);

// Text for XML and HTML: & < > " ' as entities, and every byte that cannot stand in XML (control
// characters, bytes that are not part of valid UTF-8) as U+FFFD.
std::string XmlEscaped(std::string_view Text);
