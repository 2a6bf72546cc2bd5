// The command line of zarn-check: its options, read from a table so that each new option is
// one row, and the usage text made from the same table.
#pragma once

#include <string>
#include <vector>

#include "Positions.h"

enum class TOutputFormat { ofGnu, ofJson };

struct TCheckerOptions {
  TOutputFormat Format = TOutputFormat::ofGnu;
  bool Help = false;
  bool Version = false;
  // The unit of the columns printed: display (the default), char or byte.
  TColumnUnit ColumnUnit = TColumnUnit::cuDisplay;
  // The name a text read from standard input ("-" among the files) is reported under; its
  // extension gives its language, its folder the one its pair is looked for in.
  std::string StdinName;
  // Also each conflict and each rule never reduced of a yacc grammar, on its rule.
  bool Conflicts = false;
  // The outline of each source instead of its messages.
  bool Outline = false;
  // The railroad diagrams of a yacc grammar into this file (.svg or .html) instead.
  std::string Railroad;
  // The parser's states of each yacc grammar instead of its messages.
  bool States = false;
  // --parse: the input whose parse tree is printed (the one file a yacc grammar); --scanner:
  // the scanner it is built with instead of the one it pairs with.
  std::string ParseInput;
  std::string Scanner;
  std::vector<std::string> Files;  // as given, byte for byte; "-" for standard input
};

// Reads the arguments after the program's name. Options may come before, between and after
// the files; "--" ends them. False, with Error saying why, for an unknown option, a missing or
// bad value, or no file (unless help or the version was asked for), or standard input named
// twice.
bool ParseCheckerOptions(const std::vector<std::string>& Arguments, TCheckerOptions& Options,
                         std::string& Error);

// What --help prints, and what a bad command line gets on standard error.
std::string CheckerUsage();
// What --version prints.
std::string CheckerVersion();
