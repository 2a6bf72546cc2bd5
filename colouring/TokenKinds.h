// Token kinds: what a colouring handler returns and what ColorData holds. A kind of 1 or more
// is the index of a text style in the editor's TextStyles list.
#pragma once

enum TTokenKind : int {
  tkNone = -1,       // a handler found no token
  tkWhitespace = 0,  // uncovered characters; from NextToken: the line is done
  tkString = 1,
  tkComment = 2,
  tkIdentifier = 3,
  tkInteger = 4,
  tkFloat = 5,
  tkReservedWord = 6,
  tkDelimiter = 7,
  tkDefine = 8,
  tkAssembler = 9,
  tkHtmlTag = 10,
  tkHtmlParam = 11,
  tkUrl = 12,
  tkBreakPoint = 13,
  tkErrorLine = 14,
};

inline constexpr int TokenKindCount = 15;  // kinds 0..14 have a text style
