// Railroad diagrams: the shapes made of rules, their layout against golden SVG, and the SVG
// and HTML writers read back as XML.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <cstdlib>
#include <fstream>
#include <set>

#include "GrammarModel.h"
#include "ListingFiles.h"
#include "Railroad.h"

namespace {

// The node tree in a few characters: [a b] a sequence, (a|b) a choice, loop{a/b} a loop, {}
// a mid-rule action, . an empty track; tokens as written, nonterminals with a leading @.
std::string Shape(const TRailNode& Node) {
  // Stays empty and is returned only if the kind matches none of the cases below.
  std::string Text;
  // Writes each child by calling Shape again, with the separator between two children but not
  // before the first. Nested nodes therefore bring their own brackets, as in (NUM|[NUM ID]).
  auto Join = [&Node](std::string_view Separator) {
    std::string Out;
    for (size_t I = 0; I < Node.Children.size(); ++I)
      Out += (I > 0 ? std::string(Separator) : "") + Shape(Node.Children[I]);
    return Out;
  };
  switch (Node.Kind) {
    case TRailKind::rkToken:
      return Node.Text;
    case TRailKind::rkNonterminal:
      return "@" + Node.Text;
    case TRailKind::rkAction:
      return "{}";
    case TRailKind::rkEmpty:
      return ".";
    case TRailKind::rkSequence:
      return "[" + Join(" ") + "]";
    case TRailKind::rkChoice:
      return "(" + Join("|") + ")";
    // The first child is the track that is run through, the second the way back to its start:
    // loop{NUM/','} reads NUM, then a comma before each further NUM. A dot there means that
    // nothing stands on the way back.
    case TRailKind::rkLoop:
      return "loop{" + Join("/") + "}";
  }
  return Text;
}

// Takes a whole grammar as text and goes through the parser, the symbol lookup and the diagram
// builder. The rule must exist in the grammar, because the index found is passed on unchecked.
std::string ShapeOf(const std::string& Grammar, const std::string& Rule) {
  const TGrammarModel Model = ParseYaccGrammar(Grammar);
  return Shape(RailDiagramOf(Model, FindSymbol(Model, Rule)).Root);
}

// Ends with the %% line, so a case adds nothing but rules. Literals such as '(' are used in the
// cases without being declared.
const std::string Declarations = "%token NUM ID\n%%\n";

// One grammar fragment and the diagram expected for one of its rules, in the notation of Shape.
struct TShapeCase {
  // Also becomes the test's name, so it must still differ from the others after the replacement of
  // characters below.
  const char* What;
  std::string Rules;
  std::string Rule;
  std::string Shape;
};

class RailShape : public testing::TestWithParam<TShapeCase> {};

TEST_P(RailShape, OfRule) {
  EXPECT_EQ(ShapeOf(Declarations + GetParam().Rules, GetParam().Rule), GetParam().Shape);
}

// A list folds into one loop when its base equals the item that the recursion repeats: in l : l
// ',' NUM | NUM the item is NUM and the comma goes on the way back. Otherwise the base stays
// outside, beside a loop that may be skipped: after it for left recursion, before it for right
// recursion. With recursion at both ends, as in e : e '+' e, only the left one becomes a loop and
// the right e stays a box.
INSTANTIATE_TEST_SUITE_P(
    Rules, RailShape,
    testing::Values(
        TShapeCase{"alternatives", "t : NUM | ID | '(' t ')' ;", "t", "(NUM|ID|['(' @t ')'])"},
        TShapeCase{"empty alternative", "o : NUM | ;", "o", "(NUM|.)"},
        TShapeCase{"empty first", "o : | NUM ID ;", "o", "(.|[NUM ID])"},
        TShapeCase{"left list with separator", "l : l ',' NUM | NUM ;", "l", "loop{NUM/','}"},
        TShapeCase{"left list", "l : l NUM | NUM ;", "l", "loop{NUM/.}"},
        TShapeCase{"left list of nonterminals", "l : l i | i ; i : ID ;", "l", "loop{@i/.}"},
        TShapeCase{"left list that may be empty", "l : l NUM | ;", "l", "(loop{NUM/.}|.)"},
        TShapeCase{"left recursion, several tails", "e : e '+' t | e '-' t | t ; t : NUM ;", "e",
                   "[@t (loop{(['+' @t]|['-' @t])/.}|.)]"},
        TShapeCase{"left and right at once", "e : e '+' e | NUM ;", "e",
                   "[NUM (loop{['+' @e]/.}|.)]"},
        TShapeCase{"right list with separator", "l : NUM ';' l | NUM ;", "l", "loop{NUM/';'}"},
        TShapeCase{"right recursion, other base", "l : ID ',' l | NUM ;", "l",
                   "[(loop{[ID ',']/.}|.) NUM]"},
        TShapeCase{"recursion without a base is written out", "l : l NUM ;", "l", "[@l NUM]"},
        TShapeCase{"mid-rule action, final action left out",
                   "s : ID { a; } NUM { b; } | NUM { c; } ;", "s", "([ID {} NUM]|NUM)"},
        TShapeCase{"rule groups of one name join", "s : NUM ; s : ID ;", "s", "(NUM|ID)"},
        TShapeCase{"a name alone is not recursion", "s : s | NUM ;", "s", "(@s|NUM)"}),
    [](const testing::TestParamInfo<TShapeCase>& Info) {
      // GoogleTest takes only letters, digits and underscores in these names, so "left list"
      // becomes left_list. The cast is needed because isalnum is undefined for a negative char.
      std::string Name;
      for (char C : std::string(Info.param.What))
        Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
      return Name;
    });

// ---- Layout, as golden SVG ----------------------------------------------------------------

std::string GoldenDir() { return std::string(ZARN_ANALYSIS_DATA) + "/golden/railroad"; }

struct TGoldenCase {
  // The stem of the golden file and, with each '-' turned into '_', the name of the test:
  // left-recursion.svg belongs to left_recursion.
  const char* Name;
  std::string Rules;
  std::string Rule;
};

class RailGolden : public testing::TestWithParam<TGoldenCase> {};

// ZARN_UPDATE_GOLDEN=1 writes the files anew (look at them before committing).
TEST_P(RailGolden, MatchesItsFile) {
  const TGrammarModel Model = ParseYaccGrammar(Declarations + GetParam().Rules);
  // A name that isn't found must end the test here, before the index is used to build a diagram.
  const int Symbol = FindSymbol(Model, GetParam().Rule);
  ASSERT_GE(Symbol, 0);
  const std::string Svg = RailDiagramSvg(Model, RailDiagramOf(Model, Symbol));
  const std::string Path = GoldenDir() + "/" + GetParam().Name + ".svg";
  // Any value of the variable turns this on, even 0. The temporary stream is closed at the end of
  // the statement, so the comparison below already reads the new file. Binary mode keeps the line
  // ends as the writer made them.
  if (std::getenv("ZARN_UPDATE_GOLDEN")) std::ofstream(Path, std::ios::binary) << Svg;
  EXPECT_EQ(Svg, ReadFile(Path)) << Path;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RailGolden,
    testing::Values(TGoldenCase{"alternatives", "t : NUM | ID | '(' e ')' ; e : t ;", "t"},
                    TGoldenCase{"empty", "o : NUM ID | ;", "o"},
                    TGoldenCase{"left-recursion", "l : l ',' NUM | NUM ;", "l"},
                    TGoldenCase{"left-recursion-tails", "e : e '+' t | e '-' t | t ; t : NUM ;",
                                "e"},
                    TGoldenCase{"right-recursion", "l : NUM ';' l | NUM ;", "l"},
                    TGoldenCase{"mid-rule-action", "s : ID { a; } NUM ID { b; } ;", "s"}),
    [](const testing::TestParamInfo<TGoldenCase>& Info) {
      std::string Name;
      for (char C : std::string(Info.param.Name)) Name += C == '-' ? '_' : C;
      return Name;
    });

TEST(RailLayout, BoxesNeitherOverlapNorLeaveTheDiagram) {
  // Brings together the shapes that nest: a loop with two tails, an empty alternative, a mid-rule
  // action and a bracketed sequence.
  const TGrammarModel Model = ParseYaccGrammar(
      Declarations + "e : e '+' t | e '-' t | t | ; t : NUM { x; } ID | '(' e ')' | t ',' t ;");
  for (int Symbol : RuledSymbols(Model)) {
    const TRailLayout Layout = LayoutRailDiagram(RailDiagramOf(Model, Symbol));
    for (size_t I = 0; I < Layout.Boxes.size(); ++I) {
      const TRailBox& A = Layout.Boxes[I];
      EXPECT_GE(A.X, 0);
      EXPECT_GE(A.Y, 0);
      EXPECT_LE(A.X + A.Width, Layout.Width);
      EXPECT_LE(A.Y + A.Height, Layout.Height);
      // The box is found where it stands: its centre, not a pixel past its right edge.
      EXPECT_EQ(RailBoxAt(Layout, A.X + A.Width / 2, A.Y + A.Height / 2), static_cast<int>(I));
      // Starting at I + 1 compares each pair once and never a box with itself.
      for (size_t K = I + 1; K < Layout.Boxes.size(); ++K) {
        const TRailBox& B = Layout.Boxes[K];
        // Two boxes are apart if one ends before the other begins in at least one direction.
        // Sharing an edge is allowed: a box from 0 to 10 and one starting at 10 pass.
        const bool Apart = A.X + A.Width <= B.X || B.X + B.Width <= A.X || A.Y + A.Height <= B.Y ||
                           B.Y + B.Height <= A.Y;
        EXPECT_TRUE(Apart) << A.Text << " and " << B.Text;
      }
    }
    // The top left corner must stay free of boxes, and a point on no box gives -1.
    EXPECT_EQ(RailBoxAt(Layout, 0, 0), -1);
  }
}

// ---- The rule at a line --------------------------------------------------------------------

TEST(RailRuleAtLine, IsTheRuleAroundOrBefore) {
  const TGrammarModel Model = ParseYaccGrammar(
      "%token A\n"         // 1
      "%%\n"               // 2
      "first : A\n"        // 3
      "      | first A\n"  // 4
      "      ;\n"          // 5
      "\n"                 // 6
      "second : A ;\n"     // 7
      "%%\n"               // 8
      "begin end.\n");     // 9
  const int First = FindSymbol(Model, "first");
  const int Second = FindSymbol(Model, "second");
  const std::pair<int, int> Cases[] = {{1, -1},    {2, -1},     {3, First}, {4, First},
                                       {6, First}, {7, Second}, {8, -1},    {9, -1}};
  for (const auto& [Line, Symbol] : Cases) EXPECT_EQ(RuleSymbolAtLine(Model, Line), Symbol) << Line;
}

// ---- Writers, read back --------------------------------------------------------------------

struct TXmlFacts {
  // Empty when the document is well formed. Otherwise the other fields hold only what was read
  // before the error.
  QString Error;
  QSet<QString> Ids;
  QSet<QString> Links;  // without the '#'
  QSet<QString> Texts;  // of <text>, <code> and <a> elements
};

// Walks the document once and gathers what the writer tests compare: anchors, link targets and
// visible text.
TXmlFacts ReadXml(const std::string& Document) {
  TXmlFacts Facts;
  QXmlStreamReader Reader(QByteArray::fromStdString(Document));
  // The reader is also at its end after an error, so a malformed document ends the loop too.
  while (!Reader.atEnd()) {
    if (Reader.readNext() != QXmlStreamReader::StartElement) continue;
    const auto Attributes = Reader.attributes();
    if (Attributes.hasAttribute("id")) Facts.Ids.insert(Attributes.value("id").toString());
    if (Attributes.hasAttribute("href"))
      Facts.Links.insert(Attributes.value("href").toString().mid(1));
    const QString Name = Reader.name().toString();
    // Reading the text moves the reader on to the element's end tag. Text of nested elements is
    // joined into one entry, and ids or links on those inner elements aren't gathered. The h1 is
    // included for the page title.
    if (Name == "text" || Name == "code" || Name == "a" || Name == "h1")
      Facts.Texts.insert(Reader.readElementText(QXmlStreamReader::IncludeChildElements));
  }
  if (Reader.hasError()) Facts.Error = Reader.errorString();
  return Facts;
}

// Holds the characters that XML reserves, a name with an underscore, an escaped quote, an empty
// alternative and the byte 0xff, which can't occur in UTF-8. Rule c uses a_b, so there is a rule
// to link to.
const std::string Awkward =
    "%token NUM '<' '&' '\"' '>' <tag>\n"
    "%%\n"
    "a_b : a_b '<' NUM | NUM '&' | '\"' '>' | ;\n"
    "c : a_b '\xff' { act } '\\'' ;\n";

TEST(RailWriters, EscapeEveryNameAndLinkOnlyToWhatExists) {
  const TGrammarModel Model = ParseYaccGrammar(Awkward);
  // Both writers have to pass the same checks. The HTML page goes through the XML reader as well,
  // so it must be well-formed XML.
  for (bool Html : {false, true}) {
    SCOPED_TRACE(Html ? "html" : "svg");
    TRailPageOptions Options;
    Options.Title = "odd <name> & \"more\"";
    const std::string Document =
        Html ? RailGrammarHtml(Model, Options) : RailGrammarSvg(Model, Options);
    const TXmlFacts Facts = ReadXml(Document);
    // Stops on a malformed document, since the sets would be incomplete and the checks below would
    // only repeat the failure.
    ASSERT_TRUE(Facts.Error.isEmpty()) << Facts.Error.toStdString();
    for (int Symbol : RuledSymbols(Model))
      EXPECT_TRUE(
          Facts.Ids.contains(QString::fromStdString(RailRuleId(Model.Symbols[Symbol].Name))));
    // Every symbol of every rule stands in a box, escaped and read back as written (the byte
    // that is not UTF-8 as the replacement character).
    for (const char* Name : {"NUM", "'<'", "'&'", "'\"'", "'>'", "a_b", "'\\''"})
      EXPECT_TRUE(Facts.Texts.contains(QString::fromUtf8(Name))) << Name;
    EXPECT_TRUE(Facts.Texts.contains(QString::fromUtf8("'\xef\xbf\xbd'")));
    // Every link must lead to an id in the same document.
    for (const QString& Link : Facts.Links)
      EXPECT_TRUE(Facts.Ids.contains(Link)) << Link.toStdString();
    // Makes sure that there are links at all; with none, the loop above would pass without
    // checking anything.
    EXPECT_TRUE(Facts.Links.contains(QString::fromStdString(RailRuleId("a_b"))));
    // Links to tokens and the title as text are expected of the HTML page only.
    if (Html) {
      EXPECT_TRUE(Facts.Links.contains(QString::fromStdString(RailTokenId("'<'"))));
      EXPECT_TRUE(Facts.Texts.contains("odd <name> & \"more\""));
    }
  }
}

TEST(RailWriters, IdsAreDistinctForDistinctNames) {
  // insert reports false for an id that is already there, so two names sharing an id fail at the
  // second. The name a_5fb is there because 5f is the code of the underscore: an escape that wrote
  // a_b in that form would collide with it.
  std::set<std::string> Ids;
  for (const char* Name : {"a_b", "a-b", "a.b", "ab", "a_5fb", "'_'", "'-'"})
    EXPECT_TRUE(Ids.insert(RailRuleId(Name)).second) << Name;
}

TEST(RailWriters, AGrammarWithErrorsGivesTheRulesReadAndANote) {
  const TGrammarModel Model =
      ParseYaccGrammar("%token NUM\n%%\ngood : NUM ;\nalso : good NUM ;\nbad : NUM { unclosed ;\n");
  // Makes sure that the unclosed action is really reported as a fault, without which the checks
  // below would prove nothing about broken grammars.
  ASSERT_FALSE(Model.Faults.empty());
  const std::string Html = RailGrammarHtml(Model, {"broken"});
  const TXmlFacts Facts = ReadXml(Html);
  ASSERT_TRUE(Facts.Error.isEmpty()) << Facts.Error.toStdString();
  // A name made only of letters appears unchanged after the prefix, so the ids can be written out
  // here.
  EXPECT_TRUE(Facts.Ids.contains("rule-good"));
  EXPECT_TRUE(Facts.Ids.contains("rule-also"));
  EXPECT_NE(Html.find("<p class=\"note\">The grammar has errors"), std::string::npos);
  EXPECT_TRUE(ReadXml(RailGrammarSvg(Model, {"broken"})).Error.isEmpty());
}

TEST(RailWriters, HugeRulesStayWellFormed) {
  std::string Wide = Declarations + "wide :";
  // Only multiples of seven keep their own number: 7 gives ID7 and 14 gives ID14, while 1 to 6 all
  // give ID0. The rule thus mixes distinct names with many repeated ones.
  for (int I = 0; I < 500; ++I) Wide += (I > 0 ? " | ID" : " ID") + std::to_string(I % 7 ? 0 : I);
  Wide += " ;\nlong :";
  for (int I = 0; I < 200; ++I) Wide += " NUM";
  Wide += " ;\n";
  const TGrammarModel Model = ParseYaccGrammar(Wide);
  const TRailLayout WideLayout = LayoutRailDiagram(RailDiagramOf(Model, FindSymbol(Model, "wide")));
  // Equal alternatives aren't merged: each of the 500 keeps its box, however often ID0 occurs.
  EXPECT_EQ(WideLayout.Boxes.size(), 500u);
  // The alternatives stand below one another with space between them, so the height exceeds that
  // of the boxes alone.
  EXPECT_GT(WideLayout.Height, 500 * kRailBoxHeight);
  const TRailLayout LongLayout = LayoutRailDiagram(RailDiagramOf(Model, FindSymbol(Model, "long")));
  EXPECT_EQ(LongLayout.Boxes.size(), 200u);
  // NUM has three characters, so a width of more than four characters for each symbol shows that
  // the sequence runs on in one row, with room around the names.
  EXPECT_GT(LongLayout.Width, 200 * 4 * kRailCharWidth);
  EXPECT_TRUE(ReadXml(RailGrammarHtml(Model, {})).Error.isEmpty());
}

TEST(RailWriters, XmlEscapedKeepsOnlyWhatXmlTakes) {
  // Each byte that can't be part of a valid character gives its own replacement character, so the
  // surrogate's three bytes give three. The length passed with "nul\0x" keeps the text from ending
  // at its zero byte.
  const std::pair<std::string, std::string> Cases[] = {
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
      {"tab\tok", "tab\tok"},
      {std::string("nul\0x", 5), "nul\xef\xbf\xbdx"},
      {"\x1b", "\xef\xbf\xbd"},
      {"\xc3\xa9", "\xc3\xa9"},                                  // é
      {"\xc3", "\xef\xbf\xbd"},                                  // cut short
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xef\xbf\xbe", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // U+FFFE
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& [In, Out] : Cases) EXPECT_EQ(XmlEscaped(In), Out);
}

TEST(RailWriters, EveryCorpusGrammarGivesWellFormedPages) {
  // Whole grammar files from the listings directory, where names and rules occur together that the
  // short cases above don't combine.
  for (const char* Name : {"thinksql-Sql.y", "tply-yacc.y", "mid-rule.y"}) {
    const TGrammarModel Model = ParseYaccGrammar(Captured(Name));
    const TXmlFacts Facts = ReadXml(RailGrammarHtml(Model, {Name}));
    ASSERT_TRUE(Facts.Error.isEmpty()) << Name << ": " << Facts.Error.toStdString();
    for (int Symbol : RuledSymbols(Model))
      EXPECT_TRUE(
          Facts.Ids.contains(QString::fromStdString(RailRuleId(Model.Symbols[Symbol].Name))));
    // As above, no link may lead to an id that the page lacks.
    for (const QString& Link : Facts.Links) EXPECT_TRUE(Facts.Ids.contains(Link)) << Name;
  }
}

}  // namespace
