// Character classes of the colouring scanners: sets of byte codes, tested by bit lookup.
#pragma once

#include <cstdint>
#include <initializer_list>

class TCharSet {
 public:
  constexpr TCharSet() = default;
  constexpr TCharSet(std::initializer_list<unsigned char> Chars) {
    for (unsigned char C : Chars) Include(C);
  }
  // Every code from First to Last, both included.
  static constexpr TCharSet Range(unsigned First, unsigned Last) {
    TCharSet Result;
    for (unsigned C = First; C <= Last && C < 256; ++C) Result.Include(static_cast<uint8_t>(C));
    return Result;
  }

  constexpr bool Contains(uint8_t C) const { return (Bits[C >> 6] >> (C & 63)) & 1; }
  constexpr void Include(uint8_t C) { Bits[C >> 6] |= uint64_t{1} << (C & 63); }
  constexpr TCharSet operator|(const TCharSet& Other) const {
    TCharSet Result;
    for (int I = 0; I < 4; ++I) Result.Bits[I] = Bits[I] | Other.Bits[I];
    return Result;
  }
  constexpr bool operator==(const TCharSet&) const = default;

 private:
  uint64_t Bits[4]{};
};

// TAB and 32-255.
inline constexpr TCharSet PrintableChars = TCharSet{9} | TCharSet::Range(32, 255);
inline constexpr TCharSet IdentStartChars =
    TCharSet::Range('A', 'Z') | TCharSet{'_'} | TCharSet::Range('a', 'z');
inline constexpr TCharSet DigitChars = TCharSet::Range('0', '9');
inline constexpr TCharSet IdentChars = DigitChars | IdentStartChars;
// Everything above the space.
inline constexpr TCharSet NonBlankChars = TCharSet::Range(33, 255);
inline constexpr TCharSet AllChars = TCharSet::Range(0, 255);

// The same tests as plain comparisons, for the inner loops of the scanners.
inline constexpr bool IsPrintable(uint8_t C) { return C >= 32 || C == 9; }
inline constexpr bool IsDigit(uint8_t C) { return static_cast<uint8_t>(C - '0') < 10; }
