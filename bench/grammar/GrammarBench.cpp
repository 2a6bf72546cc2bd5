// zarn-grammar-bench: the grammar model from the command line.
//
//   zarn-grammar-bench model [--lines N] FILE...   time to read each file into the model,
//                                                  beside a floor loop over the same bytes
//   zarn-grammar-bench dump FILE [SCANNER]          the model as text (ModelDump.h); with a
//                                                  scanner, the pair's warnings too
//
// With --lines N, a file's rules section is repeated until the text has N lines (the
// declarations before it and the code after it stay as they are). A file ending in ".l" is a
// scanner, any other a grammar.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GrammarModel.h"
#include "ModelDump.h"

namespace {

bool ReadFile(const std::string& Name, std::string& Contents) {
  std::ifstream In(Name, std::ios::binary);
  if (!In) {
    std::fprintf(stderr, "zarn-grammar-bench: cannot open %s\n", Name.c_str());
    return false;
  }
  std::ostringstream Out;
  Out << In.rdbuf();
  Contents = Out.str();
  return true;
}

size_t CountLines(const std::string& Text) {
  return static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')) + 1;
}

// The offset of the line that starts with "%%", searching from From; npos for none.
size_t MarksLine(const std::string& Text, size_t From) {
  for (size_t P = From; P < Text.size();) {
    if (Text.compare(P, 2, "%%") == 0) return P;
    const size_t Break = Text.find('\n', P);
    if (Break == std::string::npos) break;
    P = Break + 1;
  }
  return std::string::npos;
}

std::string Grown(const std::string& Text, size_t Lines) {
  const size_t First = MarksLine(Text, 0);
  if (First == std::string::npos) return Text;
  const size_t RulesBegin = Text.find('\n', First);
  if (RulesBegin == std::string::npos) return Text;
  size_t RulesEnd = MarksLine(Text, RulesBegin + 1);
  if (RulesEnd == std::string::npos) RulesEnd = Text.size();
  const std::string Rules = Text.substr(RulesBegin + 1, RulesEnd - RulesBegin - 1);
  const size_t RulesLines = std::max<size_t>(1, CountLines(Rules) - 1);
  std::string Out = Text.substr(0, RulesBegin + 1);
  const size_t Fixed = CountLines(Out) + CountLines(Text.substr(RulesEnd));
  for (size_t Have = Fixed; Have < Lines; Have += RulesLines) Out += Rules;
  Out += Text.substr(RulesEnd);
  return Out;
}

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point Start) {
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

// The floor: a loop that reads every byte and counts the line breaks, as the model's line map
// must at least do.
double FloorPass(const std::string& Text, uint64_t& Check) {
  const TClock::time_point Start = TClock::now();
  uint64_t Breaks = 0, Sum = 0;
  for (unsigned char C : Text) {
    Breaks += C == '\n';
    Sum += C;
  }
  Check += Breaks + Sum;
  return Seconds(Start);
}

double ModelPass(const std::string& Text, TGrammarLanguage Language, uint64_t& Check) {
  const TClock::time_point Start = TClock::now();
  const TGrammarModel Model = ParseGrammarSource(Text, Language);
  const double Spent = Seconds(Start);
  Check += Model.Occurrences.size() + Model.Folds.size();
  return Spent;
}

int Time(const std::vector<std::string>& Names, size_t Lines) {
  std::printf("%-32s %8s %8s %10s %10s %8s\n", "file", "lines", "MB", "model ms", "floor ms",
              "ratio");
  for (const std::string& Name : Names) {
    std::string Text;
    if (!ReadFile(Name, Text)) return 1;
    if (Lines > 0) Text = Grown(Text, Lines);
    const TGrammarLanguage Language = LanguageOfFile(Name);
    // Alternate the two and keep each one's best pass: at least 5 passes, about a second.
    uint64_t Check = 0;
    double BestModel = 1e30, BestFloor = 1e30, Spent = 0;
    for (int Pass = 0; Pass < 5 || (Spent < 1.0 && Pass < 1000); ++Pass) {
      const double Model = ModelPass(Text, Language, Check);
      const double Floor = FloorPass(Text, Check);
      BestModel = std::min(BestModel, Model);
      BestFloor = std::min(BestFloor, Floor);
      Spent += Model + Floor;
    }
    const std::string Short = Name.substr(Name.find_last_of('/') + 1);
    std::printf("%-32s %8zu %8.2f %10.2f %10.3f %8.1f\n", Short.c_str(), CountLines(Text),
                Text.size() / 1e6, BestModel * 1e3, BestFloor * 1e3, BestModel / BestFloor);
    std::fprintf(stderr, "(check %llu)\n", static_cast<unsigned long long>(Check));
  }
  return 0;
}

int Dump(const std::string& Name, const char* ScannerName) {
  std::string Text, Scanner;
  if (!ReadFile(Name, Text)) return 1;
  if (ScannerName && !ReadFile(ScannerName, Scanner)) return 1;
  const std::string Out = ModelDump(Text, LanguageOfFile(Name), Scanner, ScannerName != nullptr);
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zarn-grammar-bench model [--lines N] FILE...\n"
               "       zarn-grammar-bench dump FILE [SCANNER]\n");
  return 2;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) return Usage();
  const std::string Mode = Argv[1];
  if (Mode == "dump" && (Argc == 3 || Argc == 4))
    return Dump(Argv[2], Argc == 4 ? Argv[3] : nullptr);
  if (Mode == "model") {
    int First = 2;
    size_t Lines = 0;
    if (std::string(Argv[2]) == "--lines" && Argc >= 5) {
      Lines = static_cast<size_t>(std::strtoul(Argv[3], nullptr, 10));
      First = 4;
    }
    return Time(std::vector<std::string>(Argv + First, Argv + Argc), Lines);
  }
  return Usage();
}
