// The colouring scanner of the Yacc editor.
#pragma once

#include "SimpleParser.h"

class TYaccParser : public TStringsParser {
 public:
  TYaccParser();

 protected:
  // Run by the constructor, where virtual calls such as AddDefaultHandlers do not yet reach
  // overrides in a derived class.
  void InitHandlers();

  int ScanDirective();
  int ScanAngleBrackets();
  int ScanQuoted(uint8_t Quote);
  template <uint8_t Quote>
  int ScanQuotedOn() {
    return ScanQuoted(Quote);
  }
  int ScanDollar();
  int ScanColonBar();
  int ScanEscape();
};
