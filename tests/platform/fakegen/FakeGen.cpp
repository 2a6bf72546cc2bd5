// A stand-in generator for the cases a real one cannot show. It behaves as the environment
// variable ZARN_FAKEGEN says:
//   unit    (default) prints two lines, writes "<base>.pas" holding the source's bytes, and with
//           -V also a listing "<base>.lst" of two lines
//   nounit  prints its lines, writes no unit
//   silent  writes nothing at all and fails
//   stderr  prints its first line, then a complaint on standard error, and fails
//   slow    waits a second, then acts as unit
//   hang    writes its process id to "fakegen.pid" and waits forever
//   args    writes each argument it got, each followed by a NUL byte, to standard output
//   env     prints the value of FPCDIR, or "(unset)"
// The source is the first argument that does not start with "-"; "<base>" is that name without
// its last extension.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string BaseOf(const std::string& Name) {
  const std::string::size_type Dot = Name.rfind('.');
  return Dot == std::string::npos ? Name : Name.substr(0, Dot);
}

int WriteUnit(const std::string& Source, bool Verbose) {
  std::cout << "fakegen: compiling " << Source << "\n";
  std::ifstream In(Source, std::ios::binary);
  if (!In) {
    std::cout << "fakegen: cannot open " << Source << "\n";
    return 1;
  }
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  std::ofstream(BaseOf(Source) + ".pas", std::ios::binary) << Text;
  if (Verbose) std::ofstream(BaseOf(Source) + ".lst") << "listing of " << Source << "\nend\n";
  std::cout << "fakegen: done\n";
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  const char* ModeVar = std::getenv("ZARN_FAKEGEN");
  const std::string Mode = ModeVar && *ModeVar ? ModeVar : "unit";
  std::string Source;
  bool Verbose = false;
  for (int I = 1; I < Argc; ++I) {
    if (Argv[I][0] == '-')
      Verbose = Verbose || std::strcmp(Argv[I], "-V") == 0;
    else if (Source.empty())
      Source = Argv[I];
  }

  if (Mode == "args") {
    for (int I = 1; I < Argc; ++I) std::cout.write(Argv[I], std::strlen(Argv[I]) + 1);
    return 0;
  }
  if (Mode == "env") {
    const char* Dir = std::getenv("FPCDIR");
    std::cout << (Dir ? Dir : "(unset)") << "\n";
    return 0;
  }
  if (Mode == "silent") return 1;
  if (Mode == "stderr") {
    std::cout << "fakegen: compiling " << Source << "\n";
    std::cerr << "fakegen: cannot go on\nfakegen: giving up\n";
    return 1;
  }
  if (Mode == "hang") {
    std::ofstream("fakegen.pid.tmp") << ::getpid() << "\n";
    std::rename("fakegen.pid.tmp", "fakegen.pid");
    for (;;) ::pause();
  }
  if (Mode == "nounit") {
    std::cout << "fakegen: compiling " << Source << "\nfakegen: no unit written\n";
    return 1;
  }
  if (Mode == "slow") {
    const timespec Second{1, 0};
    ::nanosleep(&Second, nullptr);
  }
  return WriteUnit(Source, Verbose);
}
