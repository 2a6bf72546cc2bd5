/*
 * Sets up character-driven scanning of Lex text. The constructor loads the reserved words and
 * fills the handler tables that the inherited line loop looks up by state and byte. State 0 is
 * ordinary text and state 2 a comment left open by an earlier line. The scan methods move Position
 * past their token and return its colour kind.
 */
#include "LexColorParse.h"

#include "PascalReservedWords.h"

TLexParser::TLexParser() { InitHandlers(); }

void TLexParser::InitHandlers() {
  ReservedWords.BeginUpdate();
  ReservedWords.Assign(PascalReservedWords);
  ReservedWords.Add("return");
  ReservedWords.Add("start");
  ReservedWords.EndUpdate();

  // The defaults must come first: a later registration replaces an earlier one for the same state
  // and byte, so '%' ends up with ScanDirective instead of the plain delimiter handler.
  AddDefaultHandlers();
  AddTokenHandler({0}, &TLexParser::ScanIdentifier, IdentStartChars);
  AddTokenHandler({0}, &TLexParser::ScanParenComment, TCharSet{'('});
  AddTokenHandler({2}, &TLexParser::ContinueParenComment, AllChars);
  // A control character (other than TAB) ends the comment body scan without being consumed;
  // inside a comment it belongs to the comment, so that the scan always moves on.
  AddTokenHandler({2}, &TLexParser::ScanCommentControlChar,
                  TCharSet::Range(1, 8) | TCharSet::Range(10, 31));
  AddTokenHandler({0}, &TLexParser::ScanQuotedOn<'\''>, TCharSet{'\''});
  AddTokenHandler({0}, &TLexParser::ScanQuotedOn<'"'>, TCharSet{'"'});
  AddTokenHandler({0}, &TLexParser::ScanNumber, DigitChars);
  AddTokenHandler({0}, &TLexParser::ScanSquareBrackets, TCharSet{'['});
  AddTokenHandler({0}, &TLexParser::ScanBraces, TCharSet{'{'});
  AddTokenHandler({0}, &TLexParser::ScanAngleBrackets, TCharSet{'<'});
  AddTokenHandler({0}, &TLexParser::ScanDirective, TCharSet{'%'});
  AddTokenHandler({0}, &TLexParser::ScanEscape, TCharSet{'\\', '^'});
}

int TLexParser::ScanDirective() { return ScanPercentRun(); }

int TLexParser::ScanAngleBrackets() {
  // ScanTo starts on the '<' itself; without a '>' the token runs to the end of the line or a
  // control character.
  if (ScanTo('>')) ++Position;
  return tkDefine;
}

int TLexParser::ScanSquareBrackets() {
  if (ScanTo(']')) ++Position;
  return tkHtmlTag;
}

int TLexParser::ScanBraces() {
  if (ScanTo('}')) ++Position;
  return tkHtmlTag;
}

int TLexParser::ScanEscape() { return ScanEscapePair(); }

int TLexParser::ScanQuoted(uint8_t Quote) { return ScanQuotedString(Quote, true); }

int TLexParser::ScanCommentControlChar() {
  ++Position;
  return ContinueParenComment();
}
