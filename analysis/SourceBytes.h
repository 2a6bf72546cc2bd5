// How a source file's bytes are read: the one decision the window's file layer, zarn-check and
// every other client make. The text ends at the first NUL byte; when all its bytes form valid
// UTF-8 it is read as UTF-8 (a byte order mark at its start is kept for the save, but is no
// part of the text), otherwise every byte is one character (Latin-1).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TTextEncoding { teUtf8, teUtf8Bom, teLatin1 };

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The length (1 to 4) of the valid UTF-8 sequence at the start of Data, of which Size bytes
// (at least one) are there: 0 when the bytes form none (a stray continuation byte, an overlong
// form, a surrogate, a code beyond U+10FFFF), -1 when it is cut short by the end of Data.
int Utf8Sequence(const unsigned char* Data, std::size_t Size);

// The length (1 to 4) of the valid UTF-8 sequence at Bytes[At], or 0 when the bytes there form
// none (cut short by the end included).
std::size_t Utf8SequenceLength(std::string_view Bytes, std::size_t At);

// Whether all of Bytes form valid UTF-8, with no sequence cut short by the end.
bool IsValidUtf8(std::string_view Bytes);

// The bytes of a file's text: up to its first NUL byte.
std::string_view TextBytesOf(std::string_view FileBytes);

// The encoding of a file's text (TextBytesOf).
TTextEncoding DecideTextEncoding(std::string_view FileBytes);

// A file's text as its characters are counted and as the generators read it.
struct TFileText {
  std::string_view Text;  // up to the first NUL, without a UTF-8 file's byte order mark
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  bool Utf8() const { return Encoding != TTextEncoding::teLatin1; }
};

// The file's bytes read as the window reads them.
TFileText FileTextOf(std::string_view FileBytes);

// The bytes a generator reads of a file's text, as the window hands them to it: the text's
// lines (split at CR LF, a lone CR or a lone LF; a break at the very end adds no line) joined by
// CR LF with no break after the last, in the file's encoding, without a byte order mark.
std::string GeneratorTextOf(const TFileText& Text);
