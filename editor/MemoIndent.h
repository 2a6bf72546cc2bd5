#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "TabRack.h"

// The indentation rules of the editor, on lines of UTF-8 bytes. LineText(I) gives line I.
namespace MemoIndent {

using TLineText = std::function<std::string(int Line)>;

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

// Back-unindent: the column Backspace unindents to when the cursor stands on the first
// non-blank character of line Line at column Column (> 0). It is found in the nearest
// non-empty line above that is indented less than Column: the start of the last word there
// that begins left of Column. Returns 0 when no line above qualifies.
int BackUnindentColumn(const TLineText& LineText, int Line, int Column, const TTabRack& Rack);

}  // namespace MemoIndent
