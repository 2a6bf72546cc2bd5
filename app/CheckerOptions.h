// The command line of zarn-check: its options, read from a table so that each new option is
// one row, and the usage text made from the same table.
#pragma once

#include <string>
#include <vector>

enum class TOutputFormat { ofGnu, ofJson };

struct TCheckerOptions {
  TOutputFormat Format = TOutputFormat::ofGnu;
  bool Help = false;
  // Also each conflict and each rule never reduced of a yacc grammar, on its rule.
  bool Conflicts = false;
  // The outline of each source instead of its messages.
  bool Outline = false;
  std::vector<std::string> Files;  // as given, byte for byte
};

// Reads the arguments after the program's name. Options may come before, between and after
// the files; "--" ends them. False, with Error saying why, for an unknown option, a missing or
// bad value, or no file (unless help was asked for).
bool ParseCheckerOptions(const std::vector<std::string>& Arguments, TCheckerOptions& Options,
                         std::string& Error);

// What --help prints, and what a bad command line gets on standard error.
std::string CheckerUsage();
