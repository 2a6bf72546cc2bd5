// How every bench program starts and ends, the same way for all of them:
//  - "-h" or "--help" among its arguments: its usage on standard output, status 0;
//  - an argument it does not take (EBenchUsage): what is wrong and its usage on standard
//    error, status 2;
//  - a fault while it runs (a file it cannot read, any exception): "NAME: what" on standard
//    error, status 2, never an abort.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

// An argument the bench does not take.
class EBenchUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs Body, a bench's work, which returns the bench's status. Usage is the usage text without
// "usage: " (lines after the first start with the program's name, under the first).
template <typename TBody>
int BenchMain(const char* Name, const char* Usage, int Argc, char** Argv, TBody&& Body) {
  for (int I = 1; I < Argc; ++I)
    if (std::strcmp(Argv[I], "-h") == 0 || std::strcmp(Argv[I], "--help") == 0) {
      std::printf("usage: %s\n", Usage);
      return 0;
    }
  try {
    return Body();
  } catch (const EBenchUsage& E) {
    std::fprintf(stderr, "%s: %s\nusage: %s\n", Name, E.what(), Usage);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s: %s\n", Name, E.what());
  } catch (...) {
    std::fprintf(stderr, "%s: failed\n", Name);
  }
  return 2;
}

// An argument that looks like an option, for a bench that takes no such option.
inline bool IsOption(const std::string& Argument) {
  return Argument.size() > 1 && Argument[0] == '-';
}

// The whole of a file, or std::runtime_error "cannot read NAME: why".
inline std::string ReadBenchFile(const std::string& Name) {
  const auto Fail = [&Name](const char* Why) {
    return std::runtime_error("cannot read " + Name + ": " + Why);
  };
  struct stat Info {};
  if (::stat(Name.c_str(), &Info) != 0) throw Fail(std::strerror(errno));
  if (S_ISDIR(Info.st_mode)) throw Fail("it is a folder");
  if (!S_ISREG(Info.st_mode)) throw Fail("it is not a regular file");
  std::FILE* File = std::fopen(Name.c_str(), "rb");
  if (!File) throw Fail(std::strerror(errno));
  std::string Text;
  char Buffer[1 << 16];
  size_t Got = 0;
  while ((Got = std::fread(Buffer, 1, sizeof Buffer, File)) > 0) Text.append(Buffer, Got);
  const bool Failed = std::ferror(File) != 0;
  std::fclose(File);
  if (Failed) throw Fail("a read failed");
  return Text;
}

// The middle of a bench's timings (the upper middle of an even count); 0 for none.
inline double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}
