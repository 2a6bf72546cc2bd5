// Shared by the analysis tests: reading the captured tool outputs, printing messages.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "Messages.h"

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
