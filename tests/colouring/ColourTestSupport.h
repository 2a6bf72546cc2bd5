// Helpers of the colouring tests: kinds written one base-36 digit per byte, as zarn-bench
// kinds writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SimpleParser.h"

inline char KindDigit(int Kind) {
  return Kind >= 0 && Kind < 36 ? "0123456789abcdefghijklmnopqrstuvwxyz"[Kind] : '?';
}

// Colours one line from Start; returns its kinds and sets End.
inline std::string KindsOf(TSimpleParser& Parser, std::string_view Line, int32_t Start,
                           int32_t& End) {
  std::vector<uint8_t> ColorData(Line.size(), 0);
  End = Parser.ParseLine(Line, Start, ColorData.data());
  std::string Kinds;
  for (uint8_t Kind : ColorData) Kinds += KindDigit(Kind);
  return Kinds;
}

// Colours lines one after the other, each from the end state of the line above, the first
// from state 0; returns "<end state> <kinds>" per line.
inline std::vector<std::string> ColourLines(TSimpleParser& Parser,
                                            const std::vector<std::string>& Lines) {
  std::vector<std::string> Result;
  int32_t State = 0;
  for (const std::string& Line : Lines) {
    const std::string Kinds = KindsOf(Parser, Line, State, State);
    Result.push_back(std::to_string(State) + " " + Kinds);
  }
  return Result;
}

// One row of a scanner table: a line and its start state in, kinds and end state out.
struct TLineCase {
  const char* Name;
  std::string Line;
  int32_t Start;
  std::string Kinds;
  int32_t End;
};

inline std::ostream& operator<<(std::ostream& Out, const TLineCase& Case) {
  return Out << Case.Name;
}
