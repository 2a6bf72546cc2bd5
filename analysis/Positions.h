// Places in a source's text, their unit in their type. A column counts from 0 at a line's start
// in one of five units; a line counts from 1. The units:
//   TByteColumn     the bytes of the line as the file holds them (and as the generators read
//                   and count them): UTF-8 or Latin-1, as the file's text was decided
//                   (SourceBytes.h);
//   TEditorIndex    the bytes of the line in UTF-8, as the editor holds its text;
//   TCharColumn     the characters (code points) of the line;
//   TDisplayColumn  the columns a terminal shows: a tab reaches the next multiple of 8, a wide
//                   character (East Asian Wide or Fullwidth) takes two, a combining mark none;
//   TUtf16Column    UTF-16 code units (a character beyond U+FFFF takes two).
// A column of one unit is never taken for another: the types are distinct and made only
// explicitly; TLineColumns and TTextColumns convert between them.
#pragma once

#include <compare>
#include <cstddef>
#include <string_view>
#include <vector>

#include "SourceBytes.h"

enum class TColumnUnit { cuByte, cuEditor, cuChar, cuDisplay, cuUtf16 };
inline constexpr int ColumnUnitCount = 5;

template <TColumnUnit U>
struct TColumn {
  static constexpr TColumnUnit Unit = U;
  constexpr TColumn() = default;
  constexpr explicit TColumn(int Offset) : Value(Offset) {}
  // From a column that counts from 1 (what tools print); 0 (no column) gives 0.
  static constexpr TColumn FromOneBased(int Column) { return TColumn(Column > 0 ? Column - 1 : 0); }
  constexpr int OneBased() const { return Value + 1; }
  int Value = 0;  // 0 for the line's start
  constexpr auto operator<=>(const TColumn&) const = default;
};

using TByteColumn = TColumn<TColumnUnit::cuByte>;
using TEditorIndex = TColumn<TColumnUnit::cuEditor>;
using TCharColumn = TColumn<TColumnUnit::cuChar>;
using TDisplayColumn = TColumn<TColumnUnit::cuDisplay>;
using TUtf16Column = TColumn<TColumnUnit::cuUtf16>;

// A place: a 1-based line and a column of one unit.
template <class C>
struct TPlace {
  int Line = 0;  // 0: no place
  C Column{};
  constexpr auto operator<=>(const TPlace&) const = default;
};

using TBytePlace = TPlace<TByteColumn>;
using TEditorPlace = TPlace<TEditorIndex>;
using TCharPlace = TPlace<TCharColumn>;
using TDisplayPlace = TPlace<TDisplayColumn>;
using TUtf16Place = TPlace<TUtf16Column>;

// "display", "char", "byte", "editor", "utf16".
std::string_view ColumnUnitName(TColumnUnit Unit);

// How wide a character shows: 2 for an East Asian Wide or Fullwidth character, 0 for a
// combining mark, 1 for any other. A tab is not a character of fixed width (TLineColumns).
int DisplayWidth(char32_t Code);

// Converts columns of one line, given as the bytes the file holds (without the line break) in
// the file's encoding. A column inside a character (a byte of a UTF-8 sequence after its first,
// the second column of a wide character, the columns a tab spans) names that character; a
// column past the line's end counts each unit beyond it as one of the other unit, so a caret
// past the end stays past it. Columns asked for in increasing order are counted on from the
// last, so many columns along one long line cost one pass over it.
class TLineColumns {
 public:
  TLineColumns(std::string_view Line, TTextEncoding Encoding);

  template <class To, class From>
  To Convert(From Column) {
    return To(ToUnit(From::Unit, Column.Value, To::Unit));
  }
  // The same, units chosen at run time (a command line's choice).
  int ToUnit(TColumnUnit From, int Column, TColumnUnit To);
  // The line's length in Unit.
  int Length(TColumnUnit Unit);

 private:
  struct TCursor {
    std::size_t Byte = 0;          // the offset in the line's bytes
    int At[ColumnUnitCount] = {};  // the same place in each unit
  };
  // Steps over the character at Cursor; false at the line's end.
  bool Step(TCursor& Cursor, int (&Width)[ColumnUnitCount]) const;

  std::string_view FLine;
  bool FLatin1;
  TCursor FLast;  // where the last conversion stopped
};

// Converts places of a whole text (the file's text as SourceBytes reads it: without a byte
// order mark, lines ending at CR LF, a lone CR or a lone LF). A line the text does not have,
// and a place without a line, keep their column's number.
class TTextColumns {
 public:
  TTextColumns(std::string_view Text, TTextEncoding Encoding);
  explicit TTextColumns(const TFileText& Text) : TTextColumns(Text.Text, Text.Encoding) {}

  template <class To, class From>
  TPlace<To> Convert(TPlace<From> Place) {
    return {Place.Line, To(ToUnit(Place.Line, From::Unit, Place.Column.Value, To::Unit))};
  }
  int ToUnit(int Line, TColumnUnit From, int Column, TColumnUnit To);
  int LineCount() const { return static_cast<int>(FStarts.size()); }
  // The bytes of a line (1-based) without its break; empty for a line the text does not have.
  std::string_view Line(int Number) const;

 private:
  std::string_view FText;
  TTextEncoding FEncoding;
  std::vector<std::size_t> FStarts;
  int FLineNumber = 0;
  std::vector<TLineColumns> FLine;  // the converter of line FLineNumber (none or one)
};
