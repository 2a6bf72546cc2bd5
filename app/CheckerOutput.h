// The two forms zarn-check prints messages in.
#pragma once

#include <string>
#include <string_view>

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
// has no such place), severity, code, text, and details (an array of strings) when the message
// has any.
std::string JsonMessages(const TMessageList& Messages);
