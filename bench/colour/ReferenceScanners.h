// The flex reference scanners of the colour bench: the token language of each colouring
// scanner written as flex rules (generated with -Cf, full tables), colouring a whole text in
// one pass. Each writes the same kinds into the same bytes as its colouring scanner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Colours Text (Size bytes followed by two NUL bytes, which the scanner needs) into Colours
// (Size bytes, zero on entry). Text is changed while it runs and restored.
void YaccReferenceScan(char* Text, size_t Size, uint8_t* Colours);
void LexReferenceScan(char* Text, size_t Size, uint8_t* Colours);

// Colours one line as the colouring scanners do (Colours: Line.size() bytes, zero on entry),
// from the state the line above ended in (0, or 2 inside a comment); returns the state at its
// end. Each call copies the line with the two NULs behind it, as the scanners copy theirs.
int32_t YaccReferenceLine(std::string_view Line, int32_t State, uint8_t* Colours);
int32_t LexReferenceLine(std::string_view Line, int32_t State, uint8_t* Colours);
