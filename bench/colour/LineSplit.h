// Splits a text into lines the way the editor reads a file: CR LF, a lone CR and a lone LF
// each end a line, a break at the very end adds no empty line, and a NUL byte ends the text.
#pragma once

#include <string_view>
#include <vector>

inline std::vector<std::string_view> SplitLines(std::string_view Text) {
  if (const size_t Nul = Text.find('\0'); Nul != std::string_view::npos) Text = Text.substr(0, Nul);
  std::vector<std::string_view> Lines;
  size_t Start = 0;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C != '\r' && C != '\n') continue;
    Lines.push_back(Text.substr(Start, I - Start));
    if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    Start = I + 1;
  }
  if (Start < Text.size()) Lines.push_back(Text.substr(Start));
  return Lines;
}
