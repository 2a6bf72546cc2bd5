// libFuzzer target (clang only, not run by ctest): the input is a start-state byte and a line;
// both scanners colour it under AddressSanitizer and must leave valid kinds and state 0 or 2.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "LexColorParse.h"
#include "YaccColorParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TLexParser Lex;
  static TYaccParser Yacc;
  if (Size == 0) return 0;
  const int32_t Start = (Data[0] & 1) ? 2 : 0;
  const std::string_view Line(reinterpret_cast<const char*>(Data + 1), Size - 1);
  std::vector<uint8_t> ColorData(Line.size());
  for (TSimpleParser* Parser :
       {static_cast<TSimpleParser*>(&Lex), static_cast<TSimpleParser*>(&Yacc)}) {
    std::fill(ColorData.begin(), ColorData.end(), 0);
    const int32_t End = Parser->ParseLine(Line, Start, ColorData.data());
    if (End != 0 && End != 2) std::abort();
    for (uint8_t Kind : ColorData)
      if (Kind >= TokenKindCount) std::abort();
  }
  return 0;
}
