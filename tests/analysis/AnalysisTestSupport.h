// Shared by the analysis tests: files and folders they read, printing messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "Messages.h"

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

// The bytes of data/<Name>: a source or the capture <source>.out that data/capture.sh wrote.
inline std::string ReadData(const std::string& Name) {
  std::ifstream In(std::string(ZARN_ANALYSIS_DATA) + "/" + Name, std::ios::binary);
  EXPECT_TRUE(In) << "missing data/" << Name << "; run tests/analysis/data/capture.sh";
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

inline void PrintTo(const TMessage& M, std::ostream* Out) {
  *Out << "{" << M.File << ":" << M.Line << ":" << M.Column << " " << SeverityName(M.Severity)
       << " [" << M.Code << "] " << M.Text << "}";
}
