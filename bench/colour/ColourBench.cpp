// zarn-bench: the colouring scanners from the command line.
//
//   zarn-bench colour FILE...   throughput of the scanner beside a floor loop on the same lines
//                               and, when flex was found at build time, beside a flex -Cf
//                               scanner of the same tokens (ReferenceScanners.h)
//   zarn-bench kinds FILE       the end state and the kind of every byte, one line per line
//
// A file ending in ".l" goes through TLexParser, any other through TYaccParser.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "LexColorParse.h"
#include "LineSplit.h"
#include "YaccColorParse.h"
#if ZARN_FLEX_REFERENCE
#include "ReferenceScanners.h"
#endif

namespace {

bool IsLexFile(const std::string& Name) {
  return Name.size() >= 2 && Name.compare(Name.size() - 2, 2, ".l") == 0;
}

std::unique_ptr<TSimpleParser> ParserFor(const std::string& Name) {
  if (IsLexFile(Name)) return std::make_unique<TLexParser>();
  return std::make_unique<TYaccParser>();
}

int Kinds(const std::string& Name) {
  const std::string Contents = ReadBenchFile(Name);
  std::unique_ptr<TSimpleParser> Parser = ParserFor(Name);
  std::vector<uint8_t> ColorData;
  std::string Out;
  int32_t State = 0;
  int32_t Index = 0;
  for (std::string_view Line : SplitLines(Contents)) {
    ColorData.assign(Line.size(), 0);
    Parser->SetLineIndex(Index++);
    State = Parser->ParseLine(Line, State, ColorData.data());
    Out += std::to_string(State);
    Out += ' ';
    for (uint8_t Kind : ColorData)
      Out += Kind < 36 ? "0123456789abcdefghijklmnopqrstuvwxyz"[Kind] : '?';
    Out += '\n';
  }
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  return 0;
}

struct TSource {
  std::string Name;
  std::string Contents;
  std::vector<std::string_view> Lines;
  std::unique_ptr<TSimpleParser> Parser;
  size_t Bytes = 0;  // bytes of the lines, breaks not counted
  bool Lex = false;
  // For the reference: the text up to its first NUL, followed by two NULs, and its kinds.
  std::string Padded;
  std::vector<uint8_t> Kinds;
};

using TClock = std::chrono::steady_clock;

// One pass of the scanner over every line, as the editor does it: zeroed colours, the line
// index, ParseLine with the end state of the line above.
double ScanPass(std::vector<TSource>& Sources, std::vector<uint8_t>& ColorData, uint64_t& Check) {
  const TClock::time_point Start = TClock::now();
  for (TSource& Source : Sources) {
    int32_t State = 0;
    int32_t Index = 0;
    for (std::string_view Line : Source.Lines) {
      std::memset(ColorData.data(), 0, Line.size());
      Source.Parser->SetLineIndex(Index++);
      State = Source.Parser->ParseLine(Line, State, ColorData.data());
      Check += State + (Line.empty() ? 0 : ColorData[Line.size() - 1]);
    }
  }
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

// The floor: the same lines and the same zeroed colour buffer, and a loop that reads every
// byte and writes one byte per byte (a class lookup, so that it stays a byte loop).
double FloorPass(std::vector<TSource>& Sources, std::vector<uint8_t>& ColorData, uint64_t& Check) {
  static uint8_t Class[256];
  for (int C = 0; C < 256; ++C) Class[C] = static_cast<uint8_t>(C > ' ' ? 7 : 0);
  const TClock::time_point Start = TClock::now();
  for (TSource& Source : Sources) {
    for (std::string_view Line : Source.Lines) {
      uint8_t* Out = ColorData.data();
      std::memset(Out, 0, Line.size());
      const uint8_t* In = reinterpret_cast<const uint8_t*>(Line.data());
      for (size_t I = 0; I < Line.size(); ++I) Out[I] = Class[In[I]];
      Check += Line.empty() ? 0 : Out[Line.size() - 1];
    }
  }
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

#if ZARN_FLEX_REFERENCE
// One pass of the flex reference over every whole text, with its colours zeroed first.
double ReferencePass(std::vector<TSource>& Sources, uint64_t& Check) {
  const TClock::time_point Start = TClock::now();
  for (TSource& Source : Sources) {
    const size_t Size = Source.Padded.size() - 2;
    std::memset(Source.Kinds.data(), 0, Size);
    (Source.Lex ? LexReferenceScan : YaccReferenceScan)(Source.Padded.data(), Size,
                                                        Source.Kinds.data());
    Check += Size ? Source.Kinds[Size - 1] : 0;
  }
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

// One pass of the flex reference line by line, as ScanPass does it.
double ReferenceLinePass(std::vector<TSource>& Sources, std::vector<uint8_t>& ColorData,
                         uint64_t& Check) {
  const TClock::time_point Start = TClock::now();
  for (TSource& Source : Sources) {
    const auto Line = Source.Lex ? LexReferenceLine : YaccReferenceLine;
    int32_t State = 0;
    for (std::string_view Text : Source.Lines) {
      std::memset(ColorData.data(), 0, Text.size());
      State = Line(Text, State, ColorData.data());
      Check += State + (Text.empty() ? 0 : ColorData[Text.size() - 1]);
    }
  }
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

// Whether both ways of the reference colour every byte as the scanner does, and end each line
// in the scanner's state; says where they first differ.
void CompareWithReference(std::vector<TSource>& Sources) {
  size_t Differ = 0;
  std::string First;
  for (TSource& Source : Sources) {
    const size_t Size = Source.Padded.size() - 2;
    std::vector<uint8_t> Ours(Size, 0), ByLine(Size, 0);
    int32_t State = 0, LineState = 0, Index = 0;
    for (std::string_view Line : Source.Lines) {
      const size_t Offset = static_cast<size_t>(Line.data() - Source.Contents.data());
      Source.Parser->SetLineIndex(Index++);
      State = Source.Parser->ParseLine(Line, State, Ours.data() + Offset);
      LineState = (Source.Lex ? LexReferenceLine : YaccReferenceLine)(Line, LineState,
                                                                      ByLine.data() + Offset);
      if (LineState != State && Differ++ == 0)
        First = Source.Name + " line " + std::to_string(Index) + ": scanner ends in state " +
                std::to_string(State) + ", reference line by line in " + std::to_string(LineState);
    }
    std::memset(Source.Kinds.data(), 0, Size);
    (Source.Lex ? LexReferenceScan : YaccReferenceScan)(Source.Padded.data(), Size,
                                                        Source.Kinds.data());
    for (size_t I = 0; I < Size; ++I) {
      if (Ours[I] == Source.Kinds[I] && Ours[I] == ByLine[I]) continue;
      if (Differ++ == 0) {
        const size_t LineNumber = std::count(Source.Contents.begin(),
                                             Source.Contents.begin() + static_cast<long>(I), '\n');
        First = Source.Name + " line " + std::to_string(LineNumber + 1) + ", byte " +
                std::to_string(I) + ": scanner " + std::to_string(Ours[I]) + ", reference " +
                std::to_string(Source.Kinds[I]) + ", line by line " + std::to_string(ByLine[I]);
      }
    }
  }
  if (Differ == 0)
    std::printf("reference colours every byte as the scanner does\n");
  else
    std::printf("reference differs in %zu bytes, first at %s\n", Differ, First.c_str());
}
#endif

double MedianOf(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const size_t N = Values.size();
  return N % 2 ? Values[N / 2] : (Values[N / 2 - 1] + Values[N / 2]) / 2;
}

int Colour(const std::vector<std::string>& Names) {
  std::vector<TSource> Sources;
  size_t Bytes = 0, Lines = 0, Longest = 0;
  for (const std::string& Name : Names) {
    TSource Source;
    Source.Name = Name;
    Source.Contents = ReadBenchFile(Name);
    Source.Lines = SplitLines(Source.Contents);
    Source.Parser = ParserFor(Name);
    Source.Lex = IsLexFile(Name);
    Source.Padded = Source.Contents.substr(0, Source.Contents.find('\0'));
    Source.Kinds.assign(Source.Padded.size(), 0);
    Source.Padded.append(2, '\0');
    for (std::string_view Line : Source.Lines) {
      Source.Bytes += Line.size();
      Longest = std::max(Longest, Line.size());
    }
    Bytes += Source.Bytes;
    Lines += Source.Lines.size();
    Sources.push_back(std::move(Source));
  }
  if (Bytes == 0) {
    std::fprintf(stderr, "zarn-bench: nothing to colour\n");
    return 1;
  }
  std::vector<uint8_t> ColorData(Longest + 1);

  // Alternate the loops and keep each one's best pass and the median of the rounds' ratios;
  // at least 7 rounds and about a second in all.
  uint64_t Check = 0;
  double BestScan = 1e30, BestFloor = 1e30, Spent = 0;
  std::vector<double> ScanTimes;
  [[maybe_unused]] double BestReference = 1e30, BestLines = 1e30;
  [[maybe_unused]] std::vector<double> ToReference, ToLines;
  for (int Pass = 0; Pass < 7 || (Spent < 1.0 && Pass < 1000); ++Pass) {
    const double Scan = ScanPass(Sources, ColorData, Check);
    const double Floor = FloorPass(Sources, ColorData, Check);
    BestScan = std::min(BestScan, Scan);
    BestFloor = std::min(BestFloor, Floor);
    Spent += Scan + Floor;
#if ZARN_FLEX_REFERENCE
    const double Reference = ReferencePass(Sources, Check);
    BestReference = std::min(BestReference, Reference);
    ToReference.push_back(Scan / Reference);
    const double ByLine = ReferenceLinePass(Sources, ColorData, Check);
    BestLines = std::min(BestLines, ByLine);
    ToLines.push_back(Scan / ByLine);
    Spent += Reference + ByLine;
#endif
  }
  const double ScanMBs = Bytes / BestScan / 1e6;
  const double FloorMBs = Bytes / BestFloor / 1e6;
  std::printf("files %zu, lines %zu, bytes %zu (MB = 10^6 bytes of line text)\n", Sources.size(),
              Lines, Bytes);
  std::printf("scanner  %9.1f MB/s\n", ScanMBs);
  std::printf("floor    %9.1f MB/s\n", FloorMBs);
  std::printf("ratio    %9.3f (scanner / floor)\n", ScanMBs / FloorMBs);
#if ZARN_FLEX_REFERENCE
  const auto Ratio = [](const char* Case, std::vector<double>& Ratios) {
    std::sort(Ratios.begin(), Ratios.end());
    std::printf("time     %9.3f (scanner / flex %s, median of %zu rounds; %.3f-%.3f)\n",
                MedianOf(Ratios), Case, Ratios.size(), Ratios.front(), Ratios.back());
  };
  std::printf("flex -Cf %9.1f MB/s (the same tokens, the whole text in one call)\n",
              Bytes / BestReference / 1e6);
  std::printf("flex -Cf %9.1f MB/s (the same, line by line as the editor calls the scanner)\n",
              Bytes / BestLines / 1e6);
  Ratio("whole text", ToReference);
  Ratio("line by line", ToLines);
  CompareWithReference(Sources);
#else
  std::printf("(no flex at build time: no reference row)\n");
#endif
  std::fprintf(stderr, "(check %llu)\n", static_cast<unsigned long long>(Check));
  return 0;
}

constexpr const char* Usage =
    "zarn-bench colour FILE...   scanner throughput beside a floor loop\n"
    "       zarn-bench kinds FILE       end state and kinds, one line per line\n"
    "Files ending in .l are coloured as lex, all others as yacc.";

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-bench", Usage, Argc, Argv, [&] {
    const std::string Mode = Argc > 1 ? Argv[1] : "";
    for (int I = 2; I < Argc; ++I)
      if (IsOption(Argv[I])) throw EBenchUsage(std::string("no such option: ") + Argv[I]);
    if (Mode == "kinds" && Argc == 3) return Kinds(Argv[2]);
    if (Mode == "colour" && Argc > 2)
      return Colour(std::vector<std::string>(Argv + 2, Argv + Argc));
    throw EBenchUsage(Argc > 1 ? "no such mode or arguments: " + Mode : "no mode given");
  });
}
