// The colouring scanner of the Lex editor.
#pragma once

#include "SimpleParser.h"

// Colours Lex text with handlers chosen by state and first character, on top of the inherited line
// loop and reserved-word lookup.
class TLexParser : public TStringsParser {
 public:
  TLexParser();

 protected:
  void InitHandlers();

  int ScanDirective();
  int ScanAngleBrackets();
  int ScanSquareBrackets();
  int ScanBraces();
  int ScanEscape();
  int ScanQuoted(uint8_t Quote);
  // Handlers take no arguments, so the quote is bound here.
  template <uint8_t Quote>
  int ScanQuotedOn() {
    return ScanQuoted(Quote);
  }
  int ScanCommentControlChar();
};
