#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Positions.h"
#include "SourceBytes.h"
#include "TextColumns.h"

namespace {

constexpr TColumnUnit Units[] = {TColumnUnit::cuByte, TColumnUnit::cuEditor, TColumnUnit::cuChar,
                                 TColumnUnit::cuDisplay, TColumnUnit::cuUtf16};

// One place of a line in every unit, 0-based: {byte, editor, char, display, utf16}.
using TRow = std::array<int, 5>;

struct TLineCase {
  const char* Name;
  std::string Bytes;  // the line as the file holds it
  TTextEncoding Encoding;
  std::vector<TRow> Places;  // each character's start, then the line's end and one past it
};

// Every unit converted to every unit, in increasing order along the line (counted on from the
// last place) and then from the end back to the start (counted anew).
TEST(PositionsTest, EachUnitToEachOverTheCharactersOfALine) {
  const TLineCase Cases[] = {
      {"ASCII and tabs",
       "a\tbc\t\td",
       TTextEncoding::teUtf8,
       {{0, 0, 0, 0, 0},
        {1, 1, 1, 1, 1},
        {2, 2, 2, 8, 2},
        {3, 3, 3, 9, 3},
        {4, 4, 4, 10, 4},
        {5, 5, 5, 16, 5},
        {6, 6, 6, 24, 6},
        {7, 7, 7, 25, 7},
        {8, 8, 8, 26, 8}}},
      // é (2 bytes), € (3), 😀 (4, two UTF-16 units, wide), 漢 (3, wide), a tab after them
      {"2, 3 and 4 byte UTF-8, wide characters",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe6\xbc\xa2\tx",
       TTextEncoding::teUtf8,
       {{0, 0, 0, 0, 0},
        {2, 2, 1, 1, 1},
        {5, 5, 2, 2, 2},
        {9, 9, 3, 4, 4},
        {12, 12, 4, 6, 5},
        {13, 13, 5, 8, 6},
        {14, 14, 6, 9, 7},
        {15, 15, 7, 10, 8}}},
      // é as one Latin-1 byte (two in the editor's UTF-8), ÿ, then a tab
      {"Latin-1 bytes",
       "\xe9\xff\tz",
       TTextEncoding::teLatin1,
       {{0, 0, 0, 0, 0},
        {1, 2, 1, 1, 1},
        {2, 4, 2, 2, 2},
        {3, 5, 3, 8, 3},
        {4, 6, 4, 9, 4},
        {5, 7, 5, 10, 5}}},
      {"an empty line", "", TTextEncoding::teUtf8, {{0, 0, 0, 0, 0}, {3, 3, 3, 3, 3}}},
  };
  for (const TLineCase& Case : Cases) {
    for (const TColumnUnit From : Units) {
      for (const TColumnUnit To : Units) {
        TLineColumns Line(Case.Bytes, Case.Encoding);
        const auto Check = [&](const TRow& Row) {
          EXPECT_EQ(Line.ToUnit(From, Row[static_cast<int>(From)], To), Row[static_cast<int>(To)])
              << Case.Name << ": " << ColumnUnitName(From) << " " << Row[static_cast<int>(From)]
              << " to " << ColumnUnitName(To);
        };
        for (const TRow& Row : Case.Places) Check(Row);
        for (auto Row = Case.Places.rbegin(); Row != Case.Places.rend(); ++Row) Check(*Row);
      }
    }
  }
}

// A column inside a character (a continuation byte, the second column of a wide character, a
// column a tab spans, the second unit of a surrogate pair) names that character's start.
TEST(PositionsTest, AColumnInsideACharacterNamesTheCharacter) {
  const std::string Line = "\xc3\xa9\t\xf0\x9f\x98\x80z";  // é TAB 😀 z
  const struct {
    TColumnUnit From;
    int Column;
    TColumnUnit To;
    int Expected;
  } Cases[] = {
      {TColumnUnit::cuByte, 1, TColumnUnit::cuChar, 0},      // inside é
      {TColumnUnit::cuDisplay, 5, TColumnUnit::cuChar, 1},   // inside the tab's span
      {TColumnUnit::cuDisplay, 9, TColumnUnit::cuByte, 3},   // the second column of 😀
      {TColumnUnit::cuUtf16, 3, TColumnUnit::cuByte, 3},     // its low surrogate
      {TColumnUnit::cuByte, 5, TColumnUnit::cuDisplay, 8},   // its third byte
      {TColumnUnit::cuEditor, 6, TColumnUnit::cuUtf16, 2},   // its last byte
      {TColumnUnit::cuDisplay, 10, TColumnUnit::cuChar, 3},  // z
  };
  // e and a combining acute show as one column: the mark starts where the e ends.
  const std::string Combining = "e\xcc\x81x";
  TLineColumns Marked(Combining, TTextEncoding::teUtf8);
  EXPECT_EQ(Marked.ToUnit(TColumnUnit::cuByte, 3, TColumnUnit::cuDisplay), 1);
  EXPECT_EQ(Marked.ToUnit(TColumnUnit::cuDisplay, 1, TColumnUnit::cuByte), 1);
  EXPECT_EQ(Marked.ToUnit(TColumnUnit::cuDisplay, 2, TColumnUnit::cuByte), 4);
  EXPECT_EQ(Marked.ToUnit(TColumnUnit::cuChar, 2, TColumnUnit::cuUtf16), 2);
  for (const auto& Case : Cases) {
    TLineColumns Columns(Line, TTextEncoding::teUtf8);
    EXPECT_EQ(Columns.ToUnit(Case.From, Case.Column, Case.To), Case.Expected)
        << ColumnUnitName(Case.From) << " " << Case.Column << " to " << ColumnUnitName(Case.To);
  }
}

// The typed interface: a place of one unit becomes a place of another only through a converter.
TEST(PositionsTest, TypedPlacesOfAWholeTextConvertLineByLine) {
  // A byte order mark (no part of the text), CR LF, a lone CR, then a line of wide characters.
  const TFileText Text = FileTextOf("\xef\xbb\xbf\xc3\xa9x\r\n\tx\ry\xe6\xbc\xa2z");
  ASSERT_EQ(Text.Encoding, TTextEncoding::teUtf8Bom);
  TTextColumns Columns(Text);
  EXPECT_EQ(Columns.LineCount(), 3);
  EXPECT_EQ((Columns.Convert<TCharColumn>(TBytePlace{1, TByteColumn(2)})),
            (TCharPlace{1, TCharColumn(1)}));
  EXPECT_EQ((Columns.Convert<TDisplayColumn>(TBytePlace{2, TByteColumn(1)})),
            (TDisplayPlace{2, TDisplayColumn(8)}));
  EXPECT_EQ((Columns.Convert<TByteColumn>(TDisplayPlace{3, TDisplayColumn(3)})),
            (TBytePlace{3, TByteColumn(4)}));
  EXPECT_EQ((Columns.Convert<TUtf16Column>(TEditorPlace{3, TEditorIndex(5)})),
            (TUtf16Place{3, TUtf16Column(3)}));
  // A line the text does not have keeps its column's number.
  EXPECT_EQ((Columns.Convert<TDisplayColumn>(TBytePlace{9, TByteColumn(4)})),
            (TDisplayPlace{9, TDisplayColumn(4)}));
  EXPECT_EQ(TByteColumn::FromOneBased(0).Value, 0);
  EXPECT_EQ(TByteColumn::FromOneBased(7).OneBased(), 7);

  // Messages in order along one line, each converted to characters from 1.
  TMessageList Messages{{"u.y", 3, 2, TSeverity::svError, "1", "x"},
                        {"u.y", 3, 5, TSeverity::svWarning, "2", "y"},
                        {"u.y", 1, 0, TSeverity::svWarning, "2", "no column"}};
  ToColumnUnit(Messages, Text, TColumnUnit::cuDisplay);
  EXPECT_EQ(Messages[0].Column, 2);
  EXPECT_EQ(Messages[1].Column, 4);
  EXPECT_EQ(Messages[2].Column, 0);
}

TEST(PositionsTest, DisplayWidthsOfTheTable) {
  const struct {
    char32_t Code;
    int Width;
  } Cases[] = {{U'a', 1},   {0xE9, 1},   {0x0301, 0},  {0x1100, 2},  {0x115F, 2},
               {0x1160, 1}, {0x3000, 2}, {0x4E00, 2},  {0xAC00, 2},  {0xD7A4, 1},
               {0xFF01, 2}, {0xFF61, 1}, {0x1F600, 2}, {0x20000, 2}, {0x10FFFF, 1}};
  for (const auto& Case : Cases)
    EXPECT_EQ(DisplayWidth(Case.Code), Case.Width) << std::hex << static_cast<unsigned>(Case.Code);
}

// The one decision of how a file's bytes are read.
TEST(SourceBytesTest, TheTextIsUtf8OnlyWhenAllItsBytesUpToANulAre) {
  const struct {
    std::string Bytes;
    TTextEncoding Encoding;
    std::string Text;
  } Cases[] = {
      {"plain", TTextEncoding::teUtf8, "plain"},
      {"\xef\xbb\xbf\xc3\xa9", TTextEncoding::teUtf8Bom, "\xc3\xa9"},  // the mark is no text
      {"\xc3\xa9 \xe9", TTextEncoding::teLatin1, "\xc3\xa9 \xe9"},     // one Latin-1 byte decides
      {"\xef\xbb\xbf\xff", TTextEncoding::teLatin1, "\xef\xbb\xbf\xff"},  // 3 Latin-1 characters
      {"x\xc3", TTextEncoding::teLatin1, "x\xc3"},                        // cut short at the end
      // A NUL ends the text: what follows it decides nothing.
      {std::string("\xc3\xa9x\0\xff", 5), TTextEncoding::teUtf8, "\xc3\xa9x"},
      {std::string("\0\xc3\xa9", 3), TTextEncoding::teUtf8, ""},
      {"\xed\xa0\x80", TTextEncoding::teLatin1, "\xed\xa0\x80"},          // a surrogate is no UTF-8
      {"\xf4\x90\x80\x80", TTextEncoding::teLatin1, "\xf4\x90\x80\x80"},  // beyond U+10FFFF
      {"\xc0\xaf", TTextEncoding::teLatin1, "\xc0\xaf"},                  // overlong
  };
  for (const auto& Case : Cases) {
    const TFileText Text = FileTextOf(Case.Bytes);
    EXPECT_EQ(Text.Encoding, Case.Encoding) << Case.Bytes;
    EXPECT_EQ(Text.Text, Case.Text);
    EXPECT_EQ(DecideTextEncoding(Case.Bytes), Case.Encoding);
  }
}

}  // namespace
