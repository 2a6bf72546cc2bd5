// The way back from a line of a generated Pascal unit to the line of the scanner or grammar it
// came from, through the generators' known layout:
//   - verbatim sections ("%{ ... %}" blocks, a scanner's indented definition lines, the code
//     after the second "%%") are copied line for line;
//   - rule N's action sits in branch N of the action routine's "case yyruleno of": a grammar's
//     action as "N : begin", its text from the "{" line to the "}" line, and "end;"; a
//     scanner's as the head "N:" (rules joined by "|" share one branch, "N," heads first),
//     then the rule's line, its pattern blanked out, and its continuation lines.
// Everything else in the unit is the generator's own template and maps to nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TSourceKind { skLex, skYacc };

// A place in the scanner or grammar: 1-based line and column (in bytes of the line); Line 0
// for no place.
struct TUnitPlace {
  int Line = 0;
  int Column = 0;
  bool operator==(const TUnitPlace&) const = default;
};

class TUnitMap {
 public:
  TUnitMap() = default;
  // Reads Unit, the unit the generator made from Source. Never fails: parts of the unit that do
  // not line up with the source are left unmapped.
  TUnitMap(TSourceKind Kind, std::string_view Source, std::string_view Unit);

  // Where the unit's line (1-based) and column (1-based; 0 when unknown) came from. A column
  // inside text the generator rewrote ("$1" became "yyv[yysp-0]...") maps to the start of the
  // rewritten part.
  TUnitPlace SourcePlace(int UnitLine, int UnitColumn = 0) const;

 private:
  struct TLink {
    int SourceLine = 0;      // 1-based; 0: no link
    int FixedColumn = 0;     // when not 0, every column of the unit line maps here
    std::string UnitText;    // the unit line
    std::string SourceText;  // the source line
    size_t PieceBegin = 0;   // the part of the source line the unit line copies
    size_t PieceEnd = 0;
  };
  friend class TUnitMapBuilder;
  std::vector<TLink> FLinks;  // by unit line - 1
};

// Whether a generated unit is a main program: its first word is "program", or it is neither a
// "unit" nor a "library" and ends in "end.".
bool IsPascalProgram(std::string_view Unit);
