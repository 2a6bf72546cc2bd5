// Files and folders the analysis tests read.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadText(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

inline void WriteText(const std::filesystem::path& File, const std::string& Text) {
  std::ofstream Out(File, std::ios::binary);
  Out << Text;
}

// The grammar corpus (the folder holding lex/ and yacc/): $ZARN_CORPUS, else the one found at
// configure time. Tests that need it skip when it is missing.
inline std::filesystem::path CorpusDir() {
  if (const char* Dir = std::getenv("ZARN_CORPUS"); Dir && *Dir) return Dir;
  return ZARN_CORPUS_DIR;
}

inline bool HaveCorpus() { return std::filesystem::is_directory(CorpusDir() / "yacc"); }

inline std::filesystem::path DataDir() { return ZARN_ANALYSIS_DATA; }
