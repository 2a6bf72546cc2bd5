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
#include <string>
#include <vector>

#include "BenchMain.h"
#include "GrammarModel.h"
#include "ModelDump.h"

namespace {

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
    std::string Text = ReadBenchFile(Name);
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
  const std::string Text = ReadBenchFile(Name);
  const std::string Scanner = ScannerName ? ReadBenchFile(ScannerName) : std::string();
  const std::string Out = ModelDump(Text, LanguageOfFile(Name), Scanner, ScannerName != nullptr);
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  return 0;
}

constexpr const char* Usage =
    "zarn-grammar-bench model [--lines N] FILE...\n"
    "       zarn-grammar-bench dump FILE [SCANNER]";

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-grammar-bench", Usage, Argc, Argv, [&] {
    const std::string Mode = Argc > 1 ? Argv[1] : "";
    std::vector<std::string> Files(Argv + std::min(Argc, 2), Argv + Argc);
    size_t Lines = 0;
    if (Mode == "model" && !Files.empty() && Files[0] == "--lines") {
      if (Files.size() < 2) throw EBenchUsage("--lines needs a number");
      Lines = static_cast<size_t>(std::strtoul(Files[1].c_str(), nullptr, 10));
      Files.erase(Files.begin(), Files.begin() + 2);
    }
    for (const std::string& File : Files)
      if (IsOption(File)) throw EBenchUsage("no such option: " + File);
    if (Mode == "dump" && (Files.size() == 1 || Files.size() == 2))
      return Dump(Files[0], Files.size() == 2 ? Files[1].c_str() : nullptr);
    if (Mode == "model" && !Files.empty()) return Time(Files, Lines);
    throw EBenchUsage(Mode.empty() ? "no mode given" : "no such mode or arguments: " + Mode);
  });
}
