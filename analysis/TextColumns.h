// The characters of a source file's bytes, counted alike by the window and zarn-check: a file
// whose bytes all form valid UTF-8 is read as UTF-8 (a byte order mark at its start is no part
// of its text), any other file as one character per byte. The generators and the grammar model
// count columns in bytes; a user sees them as characters of the line, a tab one character.
#pragma once

#include <cstddef>
#include <string_view>

#include "GrammarScan.h"
#include "Messages.h"

// The length (1 to 4) of the valid UTF-8 sequence at Bytes[At], or 0 when the bytes there form
// none (a stray continuation byte, an overlong form, a surrogate, a code beyond U+10FFFF, a
// sequence cut short by the end).
std::size_t Utf8SequenceLength(std::string_view Bytes, std::size_t At);

// Whether all of Bytes form valid UTF-8.
bool IsValidUtf8(std::string_view Bytes);

// A file's text as its characters are counted.
struct TFileText {
  std::string_view Text;  // a UTF-8 file's without its byte order mark, otherwise all the bytes
  bool Utf8 = false;
};

// The file's bytes read as the window reads them.
TFileText FileTextOf(std::string_view Bytes);

// Turns byte columns of the lines of a text (1 for a line's first byte) into character columns
// (1 for its first character). Lines end at CR LF, a lone CR or a lone LF. A column inside a
// character names that character; a column past the line's end counts each byte beyond it as
// one character, so a caret past the end stays past the end. In a text that is not UTF-8 every
// column stays as it is.
class TCharacterColumns {
 public:
  explicit TCharacterColumns(const TFileText& Text);
  // Column 0 (none), and any column on a line the text does not have, stay as they are.
  // Columns asked for in order along a line are counted on from the last one, so the columns
  // of many messages on one long line cost one pass over it.
  int Column(int Line, int ByteColumn);

 private:
  TFileText FText;
  GrammarScan::TLineMap FLines;
  int FLastLine = 0;            // the line of the last column counted (0: none)
  std::size_t FLastInside = 0;  // its byte offset in that line
  int FLastCharacters = 0;      // the characters before it
};

// The columns of Messages, counted in bytes of Text, as characters. Every message is taken to
// be about Text.
void ToCharacterColumns(TMessageList& Messages, const TFileText& Text);
