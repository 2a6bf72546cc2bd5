// The flex reference scanners of the colour bench: the token language of each colouring
// scanner written as flex rules (generated with -Cf, full tables), colouring a whole text in
// one pass. Each writes the same kinds into the same bytes as its colouring scanner.
#pragma once

#include <cstddef>
#include <cstdint>

// Colours Text (Size bytes followed by two NUL bytes, which the scanner needs) into Colours
// (Size bytes, zero on entry). Text is changed while it runs and restored.
void YaccReferenceScan(char* Text, size_t Size, uint8_t* Colours);
void LexReferenceScan(char* Text, size_t Size, uint8_t* Colours);
