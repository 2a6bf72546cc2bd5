/*
 * Cuts printed output into lines and takes numbers or fixed words off the front of a text. The
 * views point into the caller's text, which must outlive them, and a failed take leaves its view
 * unmoved, so another form can be tried.
 */
#include "OutputLines.h"

#include <charconv>

std::vector<std::string_view> SplitOutputLines(std::string_view Output) {
  std::vector<std::string_view> Lines;
  std::size_t Start = 0;
  for (std::size_t I = 0; I < Output.size(); ++I) {
    const char C = Output[I];
    if (C != '\n' && C != '\r') continue;
    Lines.push_back(Output.substr(Start, I - Start));
    // CR LF counts as one end, so "a\r\nb" gives no empty line between.
    if (C == '\r' && I + 1 < Output.size() && Output[I + 1] == '\n') ++I;
    Start = I + 1;
  }
  if (Start < Output.size()) Lines.push_back(Output.substr(Start));
  return Lines;
}

bool TakeNumber(std::string_view& Text, int& Value) {
  // from_chars itself would accept a leading minus; this test keeps "-5" out.
  if (Text.empty() || Text.front() < '0' || Text.front() > '9') return false;
  int Number = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
  if (Error != std::errc()) return false;
  Value = Number;
  Text.remove_prefix(static_cast<std::size_t>(End - Text.data()));
  return true;
}

bool TakePrefix(std::string_view& Text, std::string_view Prefix) {
  if (!Text.starts_with(Prefix)) return false;
  Text.remove_prefix(Prefix.size());
  return true;
}
