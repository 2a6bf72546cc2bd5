// The captured listings of tests/analysis/listings: NAME.y, the generator's listing NAME.lst
// and its standard output NAME.out, all made by regenerate.sh there.
#pragma once

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "GeneratorOutput.h"

inline std::string ListingsDir() { return ZARN_LISTINGS_DIR; }

inline std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

inline std::string Captured(const std::string& Name) {
  return ReadFile(ListingsDir() + "/" + Name);
}

// What the generator said about its run on standard output: "19/3000 s", "11/900 rules" (-1
// where it printed none) and its summary lines, as the message model reads them.
struct TGeneratorFigures {
  int States = -1;
  int Rules = -1;
  int ShiftReduce = 0;
  int ReduceReduce = 0;
  int NeverReduced = 0;
};

inline TGeneratorFigures FiguresOf(const std::string& Output) {
  TGeneratorFigures Figures;
  std::smatch Match;
  if (std::regex_search(Output, Match, std::regex(R"((\d+)/\d+ rules, (\d+)/\d+ s,)"))) {
    Figures.Rules = std::stoi(Match[1]);
    Figures.States = std::stoi(Match[2]);
  }
  const TGeneratorReport Report = ParseGeneratorOutput(Output);
  Figures.ShiftReduce = Report.ShiftReduceConflicts;
  Figures.ReduceReduce = Report.ReduceReduceConflicts;
  Figures.NeverReduced = Report.RulesNeverReduced;
  return Figures;
}
