// The handler contract, checked call by call: every handler consumes at least one byte and
// never reads past the line. Lines sit right in front of an unreadable page, so a read past
// the end faults. Driven by random lines (fixed seed) and by every line of the grammar corpus.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ColourTestSupport.h"
#include "LexColorParse.h"
#include "LineSplit.h"
#include "YaccColorParse.h"

namespace {

// Memory whose last readable byte is followed by a page that cannot be read.
class TGuardedBuffer {
 public:
  TGuardedBuffer(const TGuardedBuffer&) = delete;
  TGuardedBuffer& operator=(const TGuardedBuffer&) = delete;
  explicit TGuardedBuffer(size_t Capacity) {
    const size_t Page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    Usable = (Capacity + Page - 1) / Page * Page;
    Size = Usable + Page;
    void* Memory = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Memory == MAP_FAILED) std::abort();
    Base = static_cast<uint8_t*>(Memory);
    if (mprotect(Base + Usable, Page, PROT_NONE) != 0) std::abort();
  }
  ~TGuardedBuffer() { munmap(Base, Size); }

  // Copies Bytes so that they end at the guard page.
  const uint8_t* Place(std::string_view Bytes) {
    if (Bytes.size() > Usable) std::abort();
    uint8_t* Start = Base + Usable - Bytes.size();
    std::copy(Bytes.begin(), Bytes.end(), Start);
    return Start;
  }

 private:
  uint8_t* Base = nullptr;
  size_t Usable = 0;
  size_t Size = 0;
};

std::string Printable(std::string_view Line) {
  std::ostringstream Out;
  for (unsigned char C : Line) {
    if (C >= 32 && C < 127 && C != '\\')
      Out << C;
    else
      Out << "\\x" << std::hex << static_cast<int>(C) << std::dec;
  }
  return Out.str();
}

// Scans like NextToken does, one handler call at a time, checking each call.
template <class TScanner>
class TContractProbe : public TScanner {
 public:
  // Chars: Length bytes followed by a NUL. Returns the kinds; a broken contract goes to Fault.
  std::string Scan(const uint8_t* Chars, size_t Length, int32_t Start, int32_t& End,
                   std::string& Fault) {
    this->Text = Chars;
    this->State = Start;
    this->Position = this->TokenStart = this->LineStart = 0;
    std::string Kinds(Length, '0');
    for (;;) {
      const size_t Before = this->TokenStart = this->Position;
      const uint8_t C = Chars[Before];
      if (C == 0) break;
      const TTokenHandler Handler = this->HandlerAt(this->State, C);
      if (!Handler) {
        ++this->Position;
        continue;
      }
      const int Kind = (this->*Handler)();
      if (this->Position <= Before || this->Position > Length ||
          !(Kind == tkNone || (Kind >= 1 && Kind < TokenKindCount))) {
        std::ostringstream Out;
        Out << "handler at " << Before << " (state " << this->State << ", code " << int(C)
            << ") returned " << Kind << " with position " << this->Position;
        Fault = Out.str();
        break;
      }
      if (Kind != tkNone)
        std::fill(Kinds.begin() + Before, Kinds.begin() + this->Position, KindDigit(Kind));
    }
    this->Text = nullptr;
    End = this->State;
    return Kinds;
  }
};

// Checks one line both ways: handler by handler (NUL-terminated at the guard page) and through
// ParseLine (the bare bytes at the guard page, no NUL); both must agree. Returns the end state.
template <class TScanner>
int32_t CheckLine(TContractProbe<TScanner>& Probe, TGuardedBuffer& Buffer, std::string_view Line,
                  int32_t Start) {
  std::string Terminated(Line);
  Terminated += '\0';
  const size_t Scanned = std::min(Line.size(), Line.find('\0'));
  std::string Fault;
  int32_t ProbeEnd = 0;
  const std::string Expected =
      Probe.Scan(Buffer.Place(Terminated), Scanned, Start, ProbeEnd, Fault);
  if (!Fault.empty()) {  // ParseLine would not end or would write past the colours
    ADD_FAILURE() << Fault << ", line \"" << Printable(Line) << "\" from state " << Start;
    return 0;
  }

  const uint8_t* Bare = Buffer.Place(Line);
  std::vector<uint8_t> ColorData(Line.size() + 8, 0);
  std::fill(ColorData.begin() + Line.size(), ColorData.end(), 0xA5);
  const int32_t End = Probe.ParseLine(
      std::string_view(reinterpret_cast<const char*>(Bare), Line.size()), Start, ColorData.data());
  std::string Kinds;
  for (size_t I = 0; I < Line.size(); ++I) {
    EXPECT_LT(ColorData[I], TokenKindCount);
    Kinds += KindDigit(ColorData[I]);
  }
  for (size_t I = Line.size(); I < ColorData.size(); ++I) EXPECT_EQ(ColorData[I], 0xA5);
  // Past a NUL the probe has left '0'; ParseLine leaves the zero bytes it was given.
  EXPECT_EQ(Kinds, Expected + std::string(Line.size() - Expected.size(), '0'))
      << "line \"" << Printable(Line) << "\" from state " << Start;
  EXPECT_EQ(End, Line.empty() ? Start : ProbeEnd);
  return End;
}

std::string RandomLine(std::mt19937& Random) {
  static const std::string Common = "%<>[]{}\\^'\"(*)/$:|;.,eE+-_09azAZ  \t";
  std::uniform_int_distribution<int> Length(0, 40), Pick(0, 99), Byte(0, 255);
  std::uniform_int_distribution<size_t> FromCommon(0, Common.size() - 1);
  std::string Line(Length(Random), ' ');
  for (char& C : Line) {
    const int P = Pick(Random);
    C = static_cast<char>(P < 80 ? Common[FromCommon(Random)] : P < 99 ? Byte(Random) : 0);
  }
  return Line;
}

template <class TScanner>
void RandomLines(uint32_t Seed) {
  TContractProbe<TScanner> Probe;
  TGuardedBuffer Buffer(4096);
  std::mt19937 Random(Seed);
  std::uniform_int_distribution<int> StartPick(0, 19);
  for (int I = 0; I < 30000 && !testing::Test::HasFailure(); ++I) {
    const std::string Line = RandomLine(Random);
    const int Pick = StartPick(Random);
    // Mostly the real states; now and then states without a table.
    const int32_t Start = Pick < 9 ? 0 : Pick < 18 ? 2 : Pick == 18 ? 1 : -3;
    const int32_t End = CheckLine(Probe, Buffer, Line, Start);
    if (Start == 0 || Start == 2) {
      EXPECT_TRUE(End == 0 || End == 2) << Printable(Line);
    }
  }
}

TEST(HandlerContractTest, RandomLinesLex) { RandomLines<TLexParser>(20261222); }
TEST(HandlerContractTest, RandomLinesYacc) { RandomLines<TYaccParser>(20261222); }

std::filesystem::path CorpusDir() {
  if (const char* Dir = std::getenv("ZARN_CORPUS"); Dir && *Dir) return Dir;
  return ZARN_CORPUS_DIR;
}

template <class TScanner>
void ColourFile(const std::filesystem::path& File, size_t& LineCount) {
  std::ifstream In(File, std::ios::binary);
  std::ostringstream Contents;
  Contents << In.rdbuf();
  const std::string Text = Contents.str();
  TContractProbe<TScanner> Probe;
  TGuardedBuffer Buffer(Text.size() + 1);
  int32_t State = 0;
  for (std::string_view Line : SplitLines(Text)) {
    State = CheckLine(Probe, Buffer, Line, State);
    ASSERT_TRUE(State == 0 || State == 2) << File << " line " << LineCount;
    if (testing::Test::HasFailure()) return;
    ++LineCount;
  }
}

TEST(CorpusTest, EveryFileColoursLineByLine) {
  const std::filesystem::path Dir = CorpusDir();
  if (!std::filesystem::is_directory(Dir))
    GTEST_SKIP() << "grammar corpus not found at " << Dir
                 << " (set ZARN_CORPUS to the folder holding lex/ and yacc/)";
  size_t Files = 0, Lines = 0;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Dir)) {
    const std::filesystem::path& File = Entry.path();
    if (!Entry.is_regular_file()) continue;
    SCOPED_TRACE(File.string());
    if (File.extension() == ".l")
      ColourFile<TLexParser>(File, Lines);
    else if (File.extension() == ".y")
      ColourFile<TYaccParser>(File, Lines);
    else
      continue;
    ++Files;
    if (HasFailure()) return;
  }
  EXPECT_GT(Files, 0u) << "no .l or .y files under " << Dir;
  RecordProperty("files", static_cast<int>(Files));
  RecordProperty("lines", static_cast<int>(Lines));
}

}  // namespace
