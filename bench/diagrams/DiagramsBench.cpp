// Diagrams bench: the pictures of a grammar against reading its listing, in one run.
//
//   zarn-diagrams-bench [--repeat N] [GRAMMAR.y LISTING.lst]
//
// Baseline: reading the generator's listing (ParseListing), the median of N rounds (--repeat,
// 9). Then, each as a median over the rounds and as its ratio to the baseline:
//  - a rule's diagram on screen, as the Syntax Diagram panel draws it: the diagram made from
//    the grammar model, laid out, its tracks and boxes written as SVG and loaded by Qt's SVG
//    renderer, all drawn into an image with the names, for every rule (the slowest rule and
//    the median rule);
//  - every diagram as one HTML page;
//  - a state's picture with its neighbours two steps away (at most 60 states and 100
//    moves), as the States panel makes it: the states around it, laid out by Graphviz, its
//    boxes and moves written as SVG and loaded by Qt's SVG renderer, all drawn into an image
//    with the texts, for every conflict's state (the slowest and the median).
// The default files are the captured thinksql-Sql.y and its listing of the tests.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "GrammarModel.h"
#include "Listing.h"
#include "ParserStates.h"
#include "RailPainter.h"
#include "Railroad.h"
#include "StateGraph.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

template <typename TBody>
double Timed(TBody&& Body) {
  const auto Start = TClock::now();
  Body();
  return MsSince(Start);
}

size_t Sink = 0;  // printed, so that nothing measured is thrown away

// As the Syntax Diagram panel does it: the diagram made, laid out, its SVG loaded, and drawn.
double DrawRule(const TGrammarModel& Grammar, int Symbol) {
  return Timed([&] {
    const TRailDiagram Diagram = RailDiagramOf(Grammar, Symbol);
    TRailPainter Painter;
    Painter.SetDiagram(Grammar, Diagram);
    const TRailLayout& Layout = Painter.Layout();
    QImage Image(std::max(1, Layout.Width), std::max(1, Layout.Height),
                 QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    QPainter On(&Image);
    Painter.Paint(On, 1.0);
    Sink += static_cast<size_t>(Image.width());
  });
}

const char* const Usage = "zarn-diagrams-bench [--repeat N] [GRAMMAR.y LISTING.lst]";

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-diagrams-bench", Usage, Argc, Argv, [&] {
    int Repeat = 9;
    std::vector<std::string> Files;
    for (int I = 1; I < Argc; ++I) {
      const std::string Argument = Argv[I];
      if (Argument == "--repeat" && I + 1 < Argc) {
        Repeat = std::atoi(Argv[++I]);
        if (Repeat < 1) throw EBenchUsage("--repeat takes a number from 1");
      } else if (IsOption(Argument)) {
        throw EBenchUsage("unknown option " + Argument);
      } else {
        Files.push_back(Argument);
      }
    }
    if (Files.empty())
      Files = {ZARN_LISTINGS_DIR "/thinksql-Sql.y", ZARN_LISTINGS_DIR "/thinksql-Sql.lst"};
    if (Files.size() != 2) throw EBenchUsage("a grammar and its listing, or neither");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int QtArgc = 1;
    QGuiApplication App(QtArgc, Argv);

    const std::string GrammarText = ReadBenchFile(Files[0]);
    const std::string ListingText = ReadBenchFile(Files[1]);
    const TGrammarModel Grammar = ParseYaccGrammar(GrammarText);
    TListingResult Read = ParseListing(ListingText);
    if (!Read.Ok()) throw std::runtime_error(Files[1] + ": " + Read.Error);
    const TParserStates States(std::move(Read.Listing));
    const std::vector<int> Rules = RuledSymbols(Grammar);
    std::vector<int> ConflictStates;
    for (const TListingConflict& Conflict : States.Listing().Conflicts)
      if (ConflictStates.empty() || ConflictStates.back() != Conflict.State)
        ConflictStates.push_back(Conflict.State);
    if (ConflictStates.empty()) ConflictStates.push_back(States.Count() / 2);

    std::vector<double> Listing, RuleWorst, RuleMedian, Page, GraphWorst, GraphMedian;
    size_t PageBytes = 0;
    int Worst = -1, WorstState = -1;
    for (int Round = 0; Round < Repeat; ++Round) {
      Listing.push_back(Timed([&] { Sink += ParseListing(ListingText).Listing.States.size(); }));
      std::vector<double> Each;
      for (int Symbol : Rules) Each.push_back(DrawRule(Grammar, Symbol));
      const auto Max = std::max_element(Each.begin(), Each.end());
      RuleWorst.push_back(*Max);
      Worst = Rules[static_cast<size_t>(Max - Each.begin())];
      RuleMedian.push_back(Median(Each));
      Page.push_back(Timed([&] { PageBytes = RailGrammarHtml(Grammar, {"thinksql"}).size(); }));
      Each.clear();
      for (int State : ConflictStates)
        Each.push_back(Timed([&] {
          const TStatePicture Picture = LayOutStateGraph(States, States.Neighbourhood(State, 2));
          if (!Picture.Error.empty()) throw std::runtime_error(Picture.Error);
          // Drawn as the States panel draws it.
          QImage Image(std::max(1, static_cast<int>(Picture.Width)),
                       std::max(1, static_cast<int>(Picture.Height)),
                       QImage::Format_ARGB32_Premultiplied);
          TStatePainter Painter;
          Painter.SetPicture(Picture);
          Image.fill(Qt::white);
          QPainter On(&Image);
          Painter.Paint(On);
          Sink += static_cast<size_t>(Image.width());
        }));
      const auto GraphMax = std::max_element(Each.begin(), Each.end());
      GraphWorst.push_back(*GraphMax);
      WorstState = ConflictStates[static_cast<size_t>(GraphMax - Each.begin())];
      GraphMedian.push_back(Median(Each));
    }
    const double Base = Median(Listing);
    const auto Row = [Base](const char* What, double Ms, double Target) {
      std::printf("%-52s %9.2f ms  %7.2f x listing  (target %.0f ms)\n", What, Ms, Ms / Base,
                  Target);
    };
    std::printf("%zu rules (%zu nonterminals), %d states, %zu conflict states, %d rounds\n",
                Grammar.Alternatives.size(), Rules.size(), States.Count(), ConflictStates.size(),
                Repeat);
    std::printf("%-52s %9.2f ms\n", "baseline: reading the listing", Base);
    Row("a rule's diagram drawn, slowest rule", Median(RuleWorst), 50);
    std::printf("  (the slowest: %s)\n", Grammar.Symbols[static_cast<size_t>(Worst)].Name.c_str());
    Row("a rule's diagram drawn, median rule", Median(RuleMedian), 50);
    Row("every diagram as one HTML page", Median(Page), 2000);
    std::printf("  (%zu bytes)\n", PageBytes);
    Row("a state's picture, two steps around, slowest", Median(GraphWorst), 200);
    std::printf("  (the slowest: state %d)\n", WorstState);
    Row("a state's picture, two steps around, median", Median(GraphMedian), 200);
    std::printf("(checksum %zu)\n", Sink);
    return 0;
  });
}
