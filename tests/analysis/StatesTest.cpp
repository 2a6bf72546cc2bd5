// The parser's states over the captured listings: what leads where, the conflicts of each
// state, the states around one, and their picture laid out by Graphviz.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <set>

#include "ListingFiles.h"
#include "ParserStates.h"
#include "StateGraph.h"

namespace {

// Parses the captured NAME.lst and moves the listing into the states object, so what a test reads
// through Listing() is owned by the returned pointer. The helper returns a value, which rules out
// ASSERT; a parse fault is recorded with its reason and the test runs on.
std::unique_ptr<TParserStates> StatesOf(const std::string& Name) {
  TListingResult Read = ParseListing(Captured(Name + ".lst"));
  EXPECT_TRUE(Read.Ok()) << Name << ": " << Read.Error;
  return std::make_unique<TParserStates>(std::move(Read.Listing));
}

// A name here needs two captures, NAME.lst for the states and NAME.out for the generator's own
// figures, since the test below reads both.
const char* const Corpus[] = {"dangling-else", "expression", "mid-rule",
                              "never-reduced", "not-lalr",   "tply-yacc",
                              "two-contexts",  "two-lists",  "thinksql-Sql"};

TEST(ParserStates, AgreeWithTheListingAndTheGeneratorsCounts) {
  // A failed ASSERT in the loop ends the whole test, so the listings after the failing one stay
  // unchecked in that run.
  for (const char* Name : Corpus) {
    SCOPED_TRACE(Name);
    const auto States = StatesOf(Name);
    const TGeneratorFigures Figures = FiguresOf(Captured(std::string(Name) + ".out"));
    EXPECT_EQ(States->Count(), Figures.States);
    // Each shift and goto is one predecessor of its target, and nothing else is.
    std::set<std::pair<int, int>> Moves, Back;
    // Moves is filled from the successors and Back from the predecessors, so comparing them checks
    // one direction against the other. Being sets of pairs, they count two symbols leading from
    // one state to the same target once.
    size_t Conflicts = 0;
    for (int State = 0; State < States->Count(); ++State) {
      for (const TStateEdge& Edge : States->Successors(State)) Moves.insert({Edge.From, Edge.To});
      for (int From : States->Predecessors(State)) Back.insert({From, State});
      // ConflictsOf gives indexes into the listing's Conflicts, not the conflicts themselves; the
      // entry behind an index must name the state it was asked for.
      for (int Index : States->ConflictsOf(State))
        EXPECT_EQ(States->Listing().Conflicts[static_cast<size_t>(Index)].State, State);
      Conflicts += States->ConflictsOf(State).size();
    }
    EXPECT_EQ(Moves, Back);
    // The sum over the states meets the generator's total only if no conflict is dropped or listed
    // under two states.
    EXPECT_EQ(static_cast<int>(Conflicts), Figures.ShiftReduce + Figures.ReduceReduce);
    // Every state but 0 is reached, and its way from 0 is a walk of shifts and gotos.
    for (int State = 1; State < States->Count(); ++State) {
      // The loop starts at 1 because a way from state 0 to another state has at least two entries.
      // The size check comes first, as front() and back() need a path that is not empty.
      const std::vector<int> Path = States->PathTo(State);
      ASSERT_GE(Path.size(), 2u) << State;
      EXPECT_EQ(Path.front(), 0);
      EXPECT_EQ(Path.back(), State);
      for (size_t I = 1; I < Path.size(); ++I)
        EXPECT_TRUE(Moves.count({Path[I - 1], Path[I]})) << State;
    }
  }
}

TEST(ParserStates, ShowTheItemsActionsAndConflictsOfAState) {
  const auto States = StatesOf("dangling-else");
  const std::string Text = StatesText(*States);
  // The block is matched as one piece, so the order of its lines counts: conflicts, items,
  // actions, then the states leading here. On ELSE the action line shows the shift to 7 alone; the
  // reduction by rule 1 that lost appears in the conflict line.
  EXPECT_NE(Text.find("state 6\n"
                      "  conflict shift/reduce on ELSE: shift 7, reduce 1\n"
                      "  item stmt : IF COND THEN stmt •  (rule 1)\n"
                      "  item stmt : IF COND THEN stmt • ELSE stmt  (rule 2)\n"
                      "  action ELSE shift 7\n"
                      "  action $end reduce 1\n"
                      "  action . error\n"
                      "  from 5\n"),
            std::string::npos)
      << Text;
  // The blank line straight after the goto shows that state 0 has no "from" line, as no state
  // leads to it.
  EXPECT_NE(Text.find("state 0\n"
                      "  item $accept : • stmt $end  (rule 0)\n"
                      "  action IF shift 2\n"
                      "  action OTHER shift 3\n"
                      "  action . error\n"
                      "  goto stmt 1\n\n"),
            std::string::npos);
  // State 2 follows an IF, which can be shifted at the start (0), after THEN (5) and after ELSE
  // (7); the list is in ascending order.
  EXPECT_EQ(States->Predecessors(2), (std::vector<int>{0, 5, 7}));
  // The path takes four moves, IF to 2, COND to 4, THEN to 5 and stmt to 6, which are the symbols
  // before the dot in state 6.
  EXPECT_EQ(States->PathTo(6), (std::vector<int>{0, 2, 4, 5, 6}));
  // A mid-rule action's rule is the generator's $$1, and an empty item shows its dot alone.
  const auto Mid = StatesOf("mid-rule");
  const TListingState& Two = Mid->Listing().States[2];
  // Stops the test before Items[2] is read from a shorter list.
  ASSERT_EQ(Two.Items.size(), 3u);
  EXPECT_EQ(ItemText(Two.Items[0]), "s : A • $$1 B C");
  EXPECT_EQ(ItemText(Two.Items[2]), "$$1 : •");
}

TEST(ParserStates, NeighbourhoodReachesBothWaysWithinItsBound) {
  const auto States = StatesOf("thinksql-Sql");
  const TListing& Listing = States->Listing();
  // Taking the centre from the first conflict avoids fixing a state number of a large grammar, but
  // needs that listing to have a conflict.
  const int Centre = Listing.Conflicts.front().State;
  const TStateNeighbourhood Alone = States->Neighbourhood(Centre, 0);
  // Steps 0: the state and its way from state 0.
  EXPECT_EQ(Alone.States.size(), std::set<int>(Alone.Path.begin(), Alone.Path.end()).size());
  const TStateNeighbourhood One = States->Neighbourhood(Centre, 1, 10000);
  // With a bound of 10000 nothing is cut off, so Left is 0; the bounded case below must report
  // more than 0.
  EXPECT_EQ(One.Left, 0);
  // The binary searches hold only while States is in ascending order, so the neighbourhood has to
  // keep it sorted.
  for (int From : States->Predecessors(Centre))
    EXPECT_TRUE(std::binary_search(One.States.begin(), One.States.end(), From));
  for (const TStateEdge& Edge : States->Successors(Centre))
    EXPECT_TRUE(std::binary_search(One.States.begin(), One.States.end(), Edge.To));
  // State 0 of a large grammar leads to hundreds: the bound keeps the nearest.
  const TStateNeighbourhood Bounded = States->Neighbourhood(0, 2, 30);
  EXPECT_EQ(Bounded.States.size(), 30u);
  EXPECT_GT(Bounded.Left, 0);
  // Cutting states must cut their edges too: an edge with an end outside States would have no box
  // to join in the picture.
  for (const TStateEdge& Edge : Bounded.Edges) {
    EXPECT_TRUE(std::binary_search(Bounded.States.begin(), Bounded.States.end(), Edge.From));
    EXPECT_TRUE(std::binary_search(Bounded.States.begin(), Bounded.States.end(), Edge.To));
  }
  // One below the first state and one past the last are both out of range and give an empty
  // neighbourhood.
  EXPECT_TRUE(States->Neighbourhood(-1, 2).States.empty());
  EXPECT_TRUE(States->Neighbourhood(States->Count(), 2).States.empty());
}

TEST(StateGraph, LaysOutTheStatesWithTheWayFromStateZero) {
  const auto States = StatesOf("dangling-else");
  const TStateNeighbourhood Around = States->Neighbourhood(6, 1);
  const TStatePicture Picture = LayOutStateGraph(*States, Around);
  ASSERT_TRUE(Picture.Error.empty()) << Picture.Error;
  // The picture must hold as many boxes and edges as the neighbourhood it was given, so the layout
  // may not drop or merge them.
  ASSERT_EQ(Picture.States.size(), Around.States.size());
  ASSERT_EQ(Picture.Edges.size(), Around.Edges.size());
  int OnPath = 0;
  for (const TPlacedEdge& Edge : Picture.Edges) {
    OnPath += Edge.OnPath;
    EXPECT_FALSE(Edge.Curve.empty());
  }
  // The way 0, 2, 4, 5, 6 has five states and so four edges between them; exactly that many must
  // be marked.
  EXPECT_EQ(OnPath, static_cast<int>(Around.Path.size()) - 1);
  for (const TPlacedState& State : Picture.States) {
    // State 6 is both the centre asked for and the one state of this picture with a conflict, so
    // both marks must fall on it and on no other.
    EXPECT_EQ(State.Centre, State.State == 6);
    EXPECT_EQ(State.Conflicts, State.State == 6);
    EXPECT_GE(State.X, 0);
    // X and Y are a box's top left corner. Its right and bottom edges may pass the picture's size
    // by up to half a unit.
    EXPECT_LE(State.X + State.Width, Picture.Width + 0.5);
    EXPECT_LE(State.Y + State.Height, Picture.Height + 0.5);
    // The middle of a box must lead back to its own state, which ties the drawn coordinates to the
    // lookup by point.
    EXPECT_EQ(StateAt(Picture, State.X + State.Width / 2, State.Y + State.Height / 2), State.State);
  }
  // The picture reads back as XML, a group for every state.
  QXmlStreamReader Reader(QByteArray::fromStdString(StatePictureSvg(Picture)));
  QSet<QString> Ids;
  // atEnd() is also true once the reader meets an error, so the loop ends on broken XML as well
  // and hasError() has to tell the two apart.
  while (!Reader.atEnd())
    if (Reader.readNext() == QXmlStreamReader::StartElement &&
        Reader.attributes().hasAttribute("id"))
      Ids.insert(Reader.attributes().value("id").toString());
  ASSERT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  for (int State : Around.States) EXPECT_TRUE(Ids.contains(QString("state-%1").arg(State)));
}

TEST(StateGraph, NamesWithBackslashesAndMarkupStayAsWritten) {
  // A token named with a backslash escape and characters SVG must escape.
  const std::string Listing =
      "\nstate 0:\n\n\t$accept : _ s $end\n\n\t'\\\\'\tshift 2\n\t'<'\tshift 2\n\t.\terror\n\n"
      "\ts\tgoto 1\n\nstate 1:\n\n\t$accept : s _ $end\n\n\t$end\taccept\n\t.\terror\n\n"
      "state 2:\n\n\ts : '\\\\' _\t(1)\n\n\t.\treduce 1\n\n";
  // After C++ unescaping the first token is a quote, two backslashes and a quote.
  TListingResult Read = ParseListing(Listing);
  ASSERT_TRUE(Read.Ok()) << Read.Error;
  const TParserStates States(std::move(Read.Listing));
  const TStatePicture Picture = LayOutStateGraph(States, States.Neighbourhood(0, 1));
  ASSERT_TRUE(Picture.Error.empty());
  const std::string Svg = StatePictureSvg(Picture);
  // Both backslashes must come through. Graphviz treats a backslash in a label as the start of an
  // escape, so a label passed on unescaped would lose one.
  EXPECT_NE(Svg.find(">s : &#39;\\\\&#39; •<"), std::string::npos) << Svg;
  // The ">" and "<" around the text belong to the tags, so the token must be the whole content of
  // its element.
  EXPECT_NE(Svg.find(">&#39;&lt;&#39;<"), std::string::npos);
}

}  // namespace
