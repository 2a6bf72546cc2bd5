// Listing bench: the time the generator takes to write a grammar's verbose listing, beside the
// time this engine takes to read that listing and explain every conflict in it, in one run.
//
//   zarn-listing-bench [--repeat N] [--generator PROGRAM] [GRAMMAR.y]
//
// Each round runs the generator ("PROGRAM -v NAME.y" on a copy in a private folder, its output
// thrown away), then reads the listing it wrote and times ParseListing plus ExplainConflicts,
// and ConflictMessages (the same and the rules' places in the grammar). Medians over the rounds
// (--repeat, 15) and the ratios to the generator's time are printed. The default grammar is
// the captured thinksql-Sql.y of the tests, the default generator Free Pascal's pyacc, found on
// the PATH; FPCDIR is set to the Free Pascal tree that holds its templates unless it is set.
#include <fcntl.h>
#include <glob.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "ConflictMessages.h"
#include "Conflicts.h"
#include "Listing.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

void SetFpcDir() {
  if (std::getenv("FPCDIR") != nullptr) return;
  glob_t Found{};
  if (glob("/usr/lib/*/fpc/*/lexyacc/yyparse.cod", 0, nullptr, &Found) == 0 && Found.gl_pathc > 0) {
    const std::filesystem::path Template(Found.gl_pathv[0]);
    setenv("FPCDIR", Template.parent_path().parent_path().c_str(), 1);
  }
  globfree(&Found);
}

// Runs Program -v Name in Folder with its output thrown away; false when it could not be run.
bool RunGenerator(const std::string& Program, const std::filesystem::path& Folder,
                  const std::string& Name) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&Actions, 1, 2);
  const std::string Previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder);
  std::vector<std::string> Words{Program, "-v", Name};
  std::vector<char*> Argv;
  for (std::string& W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  pid_t Child = 0;
  const int Failed = posix_spawnp(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  std::filesystem::current_path(Previous);
  posix_spawn_file_actions_destroy(&Actions);
  if (Failed != 0) return false;
  int Status = 0;
  waitpid(Child, &Status, 0);
  return WIFEXITED(Status);
}

int Bench(int argc, char** argv) {
  int Repeat = 15;
  std::string Generator = "pyacc";
  std::string Grammar = ZARN_LISTINGS_DIR "/thinksql-Sql.y";
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    if (Arg == "--repeat" && I + 1 < argc)
      Repeat = std::max(1, std::atoi(argv[++I]));
    else if (Arg == "--generator" && I + 1 < argc)
      Generator = argv[++I];
    else if (!IsOption(Arg))
      Grammar = Arg;
    else
      throw EBenchUsage("no such option, or no value after it: " + Arg);
  }
  const std::string GrammarText = ReadBenchFile(Grammar);
  SetFpcDir();
  char Template[] = "/tmp/zarn-listing-bench-XXXXXX";
  if (mkdtemp(Template) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path Folder(Template);
  const std::filesystem::path Source(Grammar);
  const std::string Name = Source.filename().string();
  std::filesystem::copy_file(Source, Folder / Name);
  const std::filesystem::path ListingPath = Folder / (Source.stem().string() + ".lst");

  std::vector<double> GeneratorMs, ExplainMs, MessagesMs;
  size_t Conflicts = 0, Messages = 0, States = 0;
  for (int Round = 0; Round < Repeat; ++Round) {
    std::filesystem::remove(ListingPath);
    auto Start = TClock::now();
    if (!RunGenerator(Generator, Folder, Name) || !std::filesystem::exists(ListingPath)) {
      std::fprintf(stderr, "%s wrote no listing for %s\n", Generator.c_str(), Name.c_str());
      std::filesystem::remove_all(Folder);
      return 1;
    }
    GeneratorMs.push_back(MsSince(Start));
    const std::string Listing = ReadBenchFile(ListingPath.string());

    Start = TClock::now();
    const TListingResult Read = ParseListing(Listing);
    const std::vector<TConflictExplanation> All = ExplainConflicts(Read.Listing);
    ExplainMs.push_back(MsSince(Start));

    Start = TClock::now();
    const TConflictReport Report = ConflictMessages(GrammarText, Listing);
    MessagesMs.push_back(MsSince(Start));

    if (!Read.Ok() || !Report.Error.empty()) {
      std::fprintf(stderr, "%s\n", Read.Ok() ? Report.Error.c_str() : Read.Error.c_str());
      std::filesystem::remove_all(Folder);
      return 1;
    }
    Conflicts = All.size();
    Messages = Report.Messages.size();
    States = Read.Listing.States.size();
  }
  std::filesystem::remove_all(Folder);

  const double Base = Median(GeneratorMs);
  std::printf("%s: %zu states, %zu conflicts, %zu messages; medians of %d rounds\n", Name.c_str(),
              States, Conflicts, Messages, Repeat);
  std::printf("  %-44s %8.2f ms  (baseline)\n", (Generator + " -v, writing the listing").c_str(),
              Base);
  std::printf("  %-44s %8.2f ms  ratio %.3f\n", "listing parse and every example",
              Median(ExplainMs), Median(ExplainMs) / Base);
  std::printf("  %-44s %8.2f ms  ratio %.3f\n", "the same as messages on the grammar's rules",
              Median(MessagesMs), Median(MessagesMs) / Base);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return BenchMain("zarn-listing-bench",
                   "zarn-listing-bench [--repeat N] [--generator PROGRAM] [GRAMMAR.y]", argc, argv,
                   [&] { return Bench(argc, argv); });
}
