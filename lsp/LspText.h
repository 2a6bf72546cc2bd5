// A document's text as the language server keeps it, and the one place where the server turns
// the protocol's positions into byte offsets and back. Plain C++.
//
// The protocol counts lines from 0 and characters from 0 in the unit the client and the server
// agreed on: UTF-16 code units by default, bytes when both take UTF-8. The grammar model and
// the generators count 1-based lines and 1-based byte columns. Lines end at CR LF, a lone CR or
// a lone LF, as both count them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Positions.h"

enum class TPositionEncoding { peUtf16, peUtf8 };

struct TLspPosition {
  int Line = 0;
  int Character = 0;
  bool operator==(const TLspPosition&) const = default;
};

struct TLspRange {
  TLspPosition Start;
  TLspPosition End;
  bool operator==(const TLspRange&) const = default;
};

class TLspText {
 public:
  // Utf8: whether the text's bytes are read as UTF-8 (an editor's buffer always is; a file on
  // disk that is not valid UTF-8 is read one character per byte, as the window reads it).
  explicit TLspText(std::string Text = {}, bool Utf8 = true);

  const std::string& Text() const { return FText; }
  bool Utf8() const { return FUtf8; }
  int LineCount() const { return static_cast<int>(FStarts.size()); }
  // The byte offsets of a 0-based line's first byte and of the end of its text (before its line
  // break). A line past the last is empty at the end of the text.
  std::size_t LineStart(int Line) const;
  std::size_t LineEnd(int Line) const;
  std::string_view LineText(int Line) const;

  // The byte offset of a position. A character past the line's end is the line's end; a line
  // past the last is the end of the text; a character inside a multi-byte character (the second
  // half of a surrogate pair) names the character's first byte.
  std::size_t Offset(TLspPosition Position, TPositionEncoding Encoding) const;
  // The position of a byte offset (past the end: the end of the text); an offset inside a
  // character names that character.
  TLspPosition Position(std::size_t Offset, TPositionEncoding Encoding) const;
  // The position of a 1-based line and 1-based byte column of the model or a generator; column 0
  // (none) is the line's start, a line out of the text is clamped into it.
  TLspPosition FromByteColumn(int Line, int Column, TPositionEncoding Encoding) const;
  // The range of Length bytes from a 1-based line and byte column, kept on that line.
  TLspRange ByteRange(int Line, int Column, int Length, TPositionEncoding Encoding) const;
  // The 1-based line and byte column of a position, for the model's lookups.
  void ToByteColumn(TLspPosition Position, TPositionEncoding Encoding, int& Line,
                    int& Column) const;
  // The length of Text in the encoding's units (a new text's width on one line).
  static int Units(std::string_view Text, bool Utf8, TPositionEncoding Encoding);

  // Replaces the bytes [Begin, End) with New; the line table follows without a full rescan.
  void Replace(std::size_t Begin, std::size_t End, std::string_view New);
  void Assign(std::string Text);

 private:
  void Index(std::size_t From, std::vector<std::size_t>& Starts) const;

  std::string FText;
  bool FUtf8 = true;
  std::vector<std::size_t> FStarts;  // the byte offset of each line's first byte
};

// The places of one line in the encoding's units, asked for from its start onwards (a line's
// tokens in order): each costs the bytes since the one before.
class TLspLineColumns {
 public:
  TLspLineColumns(std::string_view Line, bool Utf8, TPositionEncoding Encoding);
  // The units before the line's byte Offset.
  int Units(std::size_t Offset);

 private:
  TLineColumns FColumns;
  TColumnUnit FUnit;
};
