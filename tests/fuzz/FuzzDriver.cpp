// A stand-alone driver for the fuzz targets, for compilers without libFuzzer: it runs the target
// on every file of the corpus given, then on mutations of them (bit flips, bytes replaced,
// inserted and removed, runs of bytes repeated, pieces of two inputs joined, tokens the readers
// look for) until the time given is over. Every input is a heap block of exactly its size, so
// that AddressSanitizer sees a read one byte past its end.
//
//   fuzz_NAME [--seconds=S] [--seed=N] [--max-len=BYTES] [--crash=FILE] PATH...
//
// PATH is a file or a folder (read recursively); its files are run whole, the mutations of a
// file longer than --max-len (64 KB) start from a piece of it. With --seconds=0 only the files are
// run: this replays a saved crash. An input that makes the target fail (a sanitizer's report, an
// abort) is written to the crash file first (default: fuzz-crash-NAME in the current folder).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_FUZZ_ASAN 1
#endif
#endif
#ifdef ZARN_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

using TInput = std::vector<uint8_t>;

// The input under test, for the crash file; plain globals, since they are read from a signal
// handler.
const uint8_t* CurrentData = nullptr;
size_t CurrentSize = 0;
char CrashPath[4096] = "fuzz-crash";

void SaveCurrent() {
  if (!CurrentData) return;
  const int Fd = ::open(CrashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0) return;
  size_t Done = 0;
  while (Done < CurrentSize) {
    const ssize_t N = ::write(Fd, CurrentData + Done, CurrentSize - Done);
    if (N <= 0) break;
    Done += static_cast<size_t>(N);
  }
  ::close(Fd);
  static const char Note[] = "fuzz: the failing input is in the crash file\n";
  [[maybe_unused]] const ssize_t Ignored = ::write(2, Note, sizeof Note - 1);
}

extern "C" void OnFatalSignal(int Signal) {
  SaveCurrent();
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
}

void Run(const TInput& Input) {
  // Exactly the input's bytes on the heap: nothing after them to read by mistake.
  uint8_t* Copy = new uint8_t[std::max<size_t>(Input.size(), 1)];
  if (!Input.empty()) std::memcpy(Copy, Input.data(), Input.size());
  CurrentData = Copy;
  CurrentSize = Input.size();
  LLVMFuzzerTestOneInput(Input.empty() ? nullptr : Copy, Input.size());
  CurrentData = nullptr;
  delete[] Copy;
}

void Collect(const std::filesystem::path& Path, std::vector<TInput>& Corpus) {
  std::error_code Error;
  if (std::filesystem::is_directory(Path, Error)) {
    std::vector<std::filesystem::path> Entries;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Path, Error))
      if (Entry.is_regular_file(Error)) Entries.push_back(Entry.path());
    std::sort(Entries.begin(), Entries.end());
    for (const auto& Entry : Entries) Collect(Entry, Corpus);
    return;
  }
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    std::fprintf(stderr, "fuzz: cannot read %s\n", Path.c_str());
    std::exit(2);
  }
  Corpus.emplace_back((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// Bytes the readers give a meaning to.
const std::string_view Tokens[] = {"%%",
                                   "%{",
                                   "%}",
                                   "{",
                                   "}",
                                   "[",
                                   "]",
                                   "(",
                                   ")",
                                   "'",
                                   "\"",
                                   "/*",
                                   "*/",
                                   "(*",
                                   "*)",
                                   "//",
                                   "\r\n",
                                   "\r",
                                   "\n",
                                   "$",
                                   "$$",
                                   "$1",
                                   "$<t>2",
                                   "=",
                                   ":",
                                   "|",
                                   ";",
                                   "<",
                                   ">",
                                   "%token ",
                                   "%type ",
                                   "%left ",
                                   "%start ",
                                   "%union",
                                   "%type <",
                                   "state ",
                                   ": ",
                                   "shift ",
                                   "reduce ",
                                   "goto ",
                                   "accept",
                                   "error",
                                   "*** conflicts:",
                                   " on ",
                                   "(1)",
                                   "_",
                                   "\\",
                                   "#",
                                   ".",
                                   std::string_view("\0", 1),
                                   "\xC3\xA9",
                                   "\xEF\xBB\xBF",
                                   "\xF0\x9F\x98\x80",
                                   "\xC3",
                                   "\xFF",
                                   "line ",
                                   ": error ",
                                   ": warning ",
                                   "Error: ",
                                   "Fatal: ",
                                   "(12,3) ",
                                   "%%=",
                                   "\t",
                                   " "};

class TMutator {
 public:
  TMutator(uint64_t Seed, size_t MaxLen) : FRandom(Seed), FMaxLen(MaxLen) {}

  TInput Mutate(const std::vector<TInput>& Corpus) {
    TInput Data = Corpus.empty() ? TInput() : Corpus[Below(Corpus.size())];
    if (Data.size() > FMaxLen) {
      // A large file: a piece of it, so that one run stays short.
      const size_t From = Below(Data.size() - FMaxLen + 1);
      Data = TInput(Data.begin() + static_cast<std::ptrdiff_t>(From),
                    Data.begin() + static_cast<std::ptrdiff_t>(From + FMaxLen));
    }
    const size_t Steps = 1 + Below(8);
    for (size_t Step = 0; Step < Steps; ++Step) Apply(Data, Corpus);
    if (Data.size() > FMaxLen) Data.resize(FMaxLen);
    return Data;
  }

 private:
  size_t Below(size_t N) {
    return N == 0 ? 0 : std::uniform_int_distribution<size_t>(0, N - 1)(FRandom);
  }

  void Apply(TInput& Data, const std::vector<TInput>& Corpus) {
    const size_t Size = Data.size();
    switch (Below(9)) {
      case 0:  // flip a bit
        if (Size) Data[Below(Size)] ^= static_cast<uint8_t>(1u << Below(8));
        break;
      case 1:  // replace a byte
        if (Size) Data[Below(Size)] = static_cast<uint8_t>(Below(256));
        break;
      case 2:  // insert a byte
        Data.insert(Data.begin() + static_cast<std::ptrdiff_t>(Below(Size + 1)),
                    static_cast<uint8_t>(Below(256)));
        break;
      case 3: {  // remove a run
        if (!Size) break;
        const size_t At = Below(Size);
        const size_t Length = 1 + Below(std::min<size_t>(Size - At, 64));
        Data.erase(Data.begin() + static_cast<std::ptrdiff_t>(At),
                   Data.begin() + static_cast<std::ptrdiff_t>(At + Length));
        break;
      }
      case 4:
      case 5: {  // insert a token
        const std::string_view Token = Tokens[Below(std::size(Tokens))];
        Data.insert(Data.begin() + static_cast<std::ptrdiff_t>(Below(Size + 1)), Token.begin(),
                    Token.end());
        break;
      }
      case 6: {  // repeat a run
        if (!Size) break;
        const size_t At = Below(Size);
        const size_t Length = 1 + Below(std::min<size_t>(Size - At, 32));
        const TInput Run(Data.begin() + static_cast<std::ptrdiff_t>(At),
                         Data.begin() + static_cast<std::ptrdiff_t>(At + Length));
        const size_t Times = 1 + Below(16);
        for (size_t I = 0; I < Times; ++I)
          Data.insert(Data.begin() + static_cast<std::ptrdiff_t>(At), Run.begin(), Run.end());
        break;
      }
      case 7: {  // join the head of this input to the tail of another
        if (Corpus.empty()) break;
        const TInput& Other = Corpus[Below(Corpus.size())];
        Data.resize(Below(Size + 1));
        const size_t From = Below(Other.size() + 1);
        Data.insert(Data.end(), Other.begin() + static_cast<std::ptrdiff_t>(From), Other.end());
        break;
      }
      case 8:  // cut the end off
        Data.resize(Below(Size + 1));
        break;
    }
  }

  std::mt19937_64 FRandom;
  size_t FMaxLen;
};

bool TakeOption(const char* Arg, const char* Name, std::string& Value) {
  const size_t Length = std::strlen(Name);
  if (std::strncmp(Arg, Name, Length) != 0 || Arg[Length] != '=') return false;
  Value = Arg + Length + 1;
  return true;
}

}  // namespace

int main(int Argc, char** Argv) {
  double Seconds = 5;
  uint64_t Seed = std::random_device()();
  size_t MaxLen = 1 << 16;
  std::string Crash =
      std::string("fuzz-crash-") + std::filesystem::path(Argv[0]).filename().string();
  std::vector<std::string> Paths;
  for (int I = 1; I < Argc; ++I) {
    std::string Value;
    if (TakeOption(Argv[I], "--seconds", Value))
      Seconds = std::stod(Value);
    else if (TakeOption(Argv[I], "--seed", Value))
      Seed = std::stoull(Value);
    else if (TakeOption(Argv[I], "--max-len", Value))
      MaxLen = std::stoull(Value);
    else if (TakeOption(Argv[I], "--crash", Value))
      Crash = Value;
    else
      Paths.push_back(Argv[I]);
  }
  std::snprintf(CrashPath, sizeof CrashPath, "%s", Crash.c_str());
  std::signal(SIGABRT, OnFatalSignal);
  std::signal(SIGSEGV, OnFatalSignal);
  std::signal(SIGBUS, OnFatalSignal);
  std::signal(SIGFPE, OnFatalSignal);
#ifdef ZARN_FUZZ_ASAN
  __sanitizer_set_death_callback(SaveCurrent);
#endif

  std::vector<TInput> Corpus;
  for (const std::string& Path : Paths) Collect(Path, Corpus);
  for (const TInput& Input : Corpus) Run(Input);
  Run({});
  std::printf("fuzz: %zu corpus inputs replayed\n", Corpus.size());
  if (Seconds <= 0) return 0;

  std::printf("fuzz: seed %llu, %.1f s\n", static_cast<unsigned long long>(Seed), Seconds);
  std::fflush(stdout);
  TMutator Mutator(Seed, MaxLen);
  const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  uint64_t Runs = 0;
  while (std::chrono::steady_clock::now() < End) {
    for (int I = 0; I < 16; ++I, ++Runs) Run(Mutator.Mutate(Corpus));
  }
  std::printf("fuzz: %llu mutated inputs, no failure\n", static_cast<unsigned long long>(Runs));
  return 0;
}
