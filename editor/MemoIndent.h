#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TabRack.h"

// The indentation rules of the editor, on lines of UTF-8 bytes. LineText(I) gives line I; what
// it returns needs to stay valid only until its next call.
namespace MemoIndent {

using TLineText = std::function<std::string_view(int Line)>;

bool IsBlank(char C);
// True when the line holds only blanks (or nothing).
bool IsEmptyLine(std::string_view Line);
// The column of the line's first non-blank character (the line's width when there is none).
int Indentation(std::string_view Line, const TTabRack& Rack);
// The indentation of the nearest non-empty line above Line, or 0.
int IndentationAbove(const TLineText& LineText, int Line, const TTabRack& Rack);

// Where Enter indents the new line when the cursor stands at byte Index of line Line:
// - a line with no text, or the cursor at column 0 in front of a non-blank character: the
//   indentation of the nearest non-empty line above;
// - the cursor inside the leading blanks: the cursor column;
// - otherwise the line's own indentation.
int EnterIndentation(const TLineText& LineText, int Line, size_t Index, const TTabRack& Rack);

// The indentation of the lines from the top down, kept between keys, so that back-unindent
// finds its reference line without reading every line above the cursor on each Backspace.
// It holds lines 0 .. n-1 as they were when read; the editor calls Forget with the line of
// every change of the text before the change is made, which drops that line and all below.
// The columns are those of one set of tab stops: other stops start it afresh.
class TIndentIndex {
 public:
  void Forget(int FromLine);
  // The nearest line above Line that holds a non-blank character and is indented less than
  // Column; -1 when there is none. Reads the lines it does not hold yet through LineText.
  int LineAbove(const TLineText& LineText, int Line, int Column, const TTabRack& Rack);
  // How many lines it holds (for tests).
  int Known() const { return static_cast<int>(FIndent.size()); }

 private:
  static constexpr int BlockLines = 256;
  std::vector<int> FIndent;      // per line held: its indentation, or INT_MAX for a blank line
  std::vector<int> FBlockLeast;  // per complete block of BlockLines lines held: the least
  std::vector<int> FStops;       // the tab stops the columns were counted with
};

// Back-unindent: the column Backspace unindents to when the cursor stands on the first
// non-blank character of line Line at column Column (> 0). It is found in the nearest
// non-empty line above that is indented less than Column: the start of the last word there
// that begins left of Column. Returns 0 when no line above qualifies.
int BackUnindentColumn(const TLineText& LineText, int Line, int Column, const TTabRack& Rack,
                       TIndentIndex& Index);

}  // namespace MemoIndent
