// Small helpers the parsers of printed tool output share.
#pragma once

#include <string_view>
#include <vector>

// The lines of Output, split at CR LF, lone CR and lone LF, without their ends. A final line
// end gives no empty line after it.
std::vector<std::string_view> SplitOutputLines(std::string_view Output);

// Reads the decimal number at the start of Text into Value and drops it from Text; false (and
// Text unchanged) when Text starts with no digit or the number does not fit an int.
bool TakeNumber(std::string_view& Text, int& Value);

// Drops Prefix from the start of Text when it is there.
bool TakePrefix(std::string_view& Text, std::string_view Prefix);
