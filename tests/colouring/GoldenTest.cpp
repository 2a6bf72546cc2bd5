// Golden files: zarn-bench kinds on each input of golden/ must reproduce the reference beside
// it (<input>.kinds). golden/regenerate.sh rewrites the references.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Each input goes through the built program in a shell, and its output is compared line by line
// with the stored reference. The single quotes keep spaces in a path from splitting the command. A
// program that cannot start, or ends with a status other than 0, is recorded as a failure here,
// and whatever text was read still goes back to the comparison.
std::string RunKinds(const std::filesystem::path& Input) {
  const std::string Command = std::string("'") + ZARN_BENCH + "' kinds '" + Input.string() + "'";
  std::string Output;
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    char Chunk[4096];
    size_t Read;
    while ((Read = std::fread(Chunk, 1, sizeof Chunk, Pipe)) > 0) Output.append(Chunk, Read);
    EXPECT_EQ(pclose(Pipe), 0) << Command;
  } else {
    ADD_FAILURE() << "cannot run " << Command;
  }
  return Output;
}

// A final line break adds no empty line, so texts that differ only in that break compare equal.
std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// The .kinds files lie in the same folder and are skipped by their extension.
TEST(GoldenFilesTest, KindsMatchTheReferences) {
  int Inputs = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(ZARN_GOLDEN_DIR)) {
    const std::filesystem::path Input = Entry.path();
    if (Input.extension() != ".l" && Input.extension() != ".y") continue;
    ++Inputs;
    std::ifstream Reference(Input.string() + ".kinds", std::ios::binary);
    ASSERT_TRUE(Reference) << "no reference for " << Input << "; run golden/regenerate.sh";
    std::ostringstream Expected;
    Expected << Reference.rdbuf();
    const std::vector<std::string> Want = LinesOf(Expected.str());
    const std::vector<std::string> Got = LinesOf(RunKinds(Input));
    // Runs to the longer of the two, so missing or surplus lines count as differences: with 3
    // reference lines and 2 new ones, the third compares with "(none)".
    for (size_t I = 0; I < std::max(Want.size(), Got.size()); ++I) {
      const std::string W = I < Want.size() ? Want[I] : "(none)";
      const std::string G = I < Got.size() ? Got[I] : "(none)";
      if (W != G) {
        ADD_FAILURE() << Input.filename() << " line " << I + 1 << "\n  reference: " << W
                      << "\n  now:       " << G;
        // Only the first difference of an input is reported; the next input is still checked.
        break;
      }
    }
  }
  // Without this a folder with no inputs would pass.
  EXPECT_GE(Inputs, 2);
}

}  // namespace
