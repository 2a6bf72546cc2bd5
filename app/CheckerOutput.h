// The two forms zarn-check prints messages in.
#pragma once

#include <string>
#include <string_view>

#include "GrammarOutline.h"
#include "Messages.h"

// "FILE:LINE:COLUMN: error: TEXT" ("FILE:LINE: ..." without a column, "FILE: ..." without a
// line), the form of GNU tools that editors' error lists read. File is the message's own.
std::string GnuLine(const TMessage& Message);
// The GNU line and, under it, each of the message's details indented by four blanks, every
// line ended by a line break.
std::string GnuLines(const TMessage& Message);

// Text as a JSON string, quotes included. Valid UTF-8 passes as it is; control characters,
// quotes and backslashes are escaped; a byte that is not part of valid UTF-8 (a file name in
// another encoding) becomes the character of the same number (\u00XX): readable, though no
// longer the same bytes once decoded.
std::string JsonString(std::string_view Text);

// The messages as one JSON array, one object per line: file, file_bytes (the name's bytes in
// lower-case hexadecimal) when the name is not valid UTF-8, line, column (null when the message
// has no such place), severity, code, text, details (an array of strings) when the message
// has any, related (an array of {line, column, end_line, end_column, text}) when it has any,
// and omitted when it counts messages left out.
std::string JsonMessages(const TMessageList& Messages);

// The outlines of files as one JSON array of their top entries, each with its file's name:
// {file, [file_bytes,] kind, name, line, column, end_line, end_column, children}.
struct TFileOutline {
  std::string File;
  std::vector<TOutlineNode> Outline;
};
std::string JsonOutlines(const std::vector<TFileOutline>& Files);
