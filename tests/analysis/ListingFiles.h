// The captured listings of tests/analysis/listings: NAME.y, the generator's listing NAME.lst
// and its standard output NAME.out, all made by regenerate.sh there.
#pragma once

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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

// What the generator said about its run on standard output: "19/3000 s", "11/900 rules" and
// its summary lines; -1 where it printed no such figure, 0 for a summary line it left out.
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
  auto Count = [&](const char* Pattern) {
    return std::regex_search(Output, Match, std::regex(Pattern)) ? std::stoi(Match[1]) : 0;
  };
  Figures.ShiftReduce = Count(R"((\d+) shift/reduce conflicts\.)");
  Figures.ReduceReduce = Count(R"((\d+) reduce/reduce conflicts\.)");
  Figures.NeverReduced = Count(R"((\d+) rules never reduced\.)");
  return Figures;
}
