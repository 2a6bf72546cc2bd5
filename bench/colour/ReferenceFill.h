// How the flex reference scanners set a token's bytes to its kind: the same short stores the
// colouring model uses, so that the comparison is about the scanning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline void ReferenceFill(uint8_t* Out, size_t Count, uint8_t Kind) {
  if (Count > 16) {
    std::memset(Out, Kind, Count);
  } else if (Count >= 8) {
    const uint64_t Word = Kind * uint64_t{0x0101010101010101};
    std::memcpy(Out, &Word, 8);
    std::memcpy(Out + Count - 8, &Word, 8);
  } else if (Count >= 4) {
    const uint32_t Word = Kind * uint32_t{0x01010101};
    std::memcpy(Out, &Word, 4);
    std::memcpy(Out + Count - 4, &Word, 4);
  } else {
    Out[0] = Kind;
    Out[Count - 1] = Kind;
    Out[Count / 2] = Kind;
  }
}
