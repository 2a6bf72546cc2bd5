// Where a yacc grammar's rules stand in its text, numbered as the generator numbers them in
// its listing.
#pragma once

#include <string_view>
#include <vector>

struct TSourcePlace {
  int Line = 0;     // 1-based; 0 for no place
  int Column = 0;   // 1-based, in bytes of the line
  int EndLine = 0;  // the end of the alternative (its last symbol or action), inclusive
  int EndColumn = 0;
};

// Entry N is rule N: the alternative's first symbol, or the ':' or '|' that opens an empty
// alternative, up to its end. Entry 0 (the generator's own start rule) has no place. A text
// the grammar model cannot read to the end gives the places of the rules before the fault.
std::vector<TSourcePlace> RulePlaces(std::string_view GrammarText);
