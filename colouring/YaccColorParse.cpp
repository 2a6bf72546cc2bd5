/*
 * Fills the per-state tables through which the inherited line scanner picks a handler by
 * character. State 0 handles ordinary text, state 2 the continuation of a slash comment. The
 * handlers advance Position and return a colour kind, or tkNone for no token.
 */
#include "YaccColorParse.h"

#include "PascalReservedWords.h"

TYaccParser::TYaccParser() { InitHandlers(); }

void TYaccParser::InitHandlers() {
  // Assign counts as one change, so the sorted lookup copy is rebuilt once instead of after each
  // word.
  ReservedWords.Assign(PascalReservedWords);

  AddDefaultHandlers();
  AddTokenHandler({0}, &TYaccParser::ScanDirective, TCharSet{'%'});
  AddTokenHandler({0}, &TYaccParser::ScanIdentifier, IdentStartChars);
  AddTokenHandler({0}, &TYaccParser::ScanSlashComment, TCharSet{'/'});
  AddTokenHandler({2}, &TYaccParser::ContinueSlashComment, NonBlankChars);
  AddTokenHandler({0}, &TYaccParser::ScanAngleBrackets, TCharSet{'<'});
  AddTokenHandler({0}, &TYaccParser::ScanQuotedOn<'\''>, TCharSet{'\''});
  AddTokenHandler({0}, &TYaccParser::ScanQuotedOn<'"'>, TCharSet{'"'});
  AddTokenHandler({0}, &TYaccParser::ScanDollar, TCharSet{'$'});
  AddTokenHandler({0}, &TYaccParser::ScanColonBar, TCharSet{':', '|'});
  AddTokenHandler({0}, &TYaccParser::ScanNumber, DigitChars);
  AddLineBreakHandlers(2);
}

int TYaccParser::ScanDirective() { return ScanPercentRun(); }

int TYaccParser::ScanAngleBrackets() {
  ++Position;
  const size_t AfterOpener = Position;
  if (ScanTo('>')) {
    ++Position;
    return tkHtmlTag;
  }
  // No closing ">": the "<" stays uncoloured and the scan goes on right after it.
  Position = AfterOpener;
  return tkNone;
}

int TYaccParser::ScanQuoted(uint8_t Quote) { return ScanQuotedString(Quote, false); }

int TYaccParser::ScanDollar() {
  ++Position;
  const size_t AfterDollar = Position;
  while (IsDigit(Text[Position]) || Text[Position] == '$') ++Position;
  // "$$" and "$12" are coloured whole; a lone "$" gives no token, but Position stays past it so
  // the scan moves on.
  return Position > AfterDollar ? tkDefine : tkNone;
}

int TYaccParser::ScanColonBar() {
  ++Position;
  return tkHtmlParam;
}

int TYaccParser::ScanEscape() { return ScanEscapePair(); }
