#include <gtest/gtest.h>

#include "TextColumns.h"

namespace {

TEST(TextColumnsTest, ByteColumnsBecomeCharactersOfTheLine) {
  // a é b TAB c | CR LF | € 😀 x | lone CR | last
  const std::string Utf8 =
      "a\xc3\xa9"
      "b\tc\r\n\xe2\x82\xac\xf0\x9f\x98\x80x\rlast";
  const struct {
    int Line;
    int ByteColumn;
    int Column;
  } Cases[] = {
      {1, 1, 1}, {1, 4, 3}, {1, 5, 4},  // after é; the tab is one character
      {1, 6, 5}, {1, 3, 2},             // inside é: é
      {1, 7, 6}, {1, 9, 8},             // past the line's end, byte for character
      {2, 4, 2}, {2, 6, 2}, {2, 8, 3},  // after €, inside 😀, after it
      {3, 2, 2},                        // after a lone CR
      {1, 0, 0}, {0, 5, 5}, {4, 5, 5},  // no column, no such line
  };
  TCharacterColumns Columns(FileTextOf(Utf8));
  for (const auto& Case : Cases)
    EXPECT_EQ(Columns.Column(Case.Line, Case.ByteColumn), Case.Column)
        << Case.Line << ":" << Case.ByteColumn;

  // Not UTF-8: one character per byte, whatever the bytes.
  TCharacterColumns Latin1(FileTextOf("\xe9\xc3\xa9x\t\xff"));
  EXPECT_EQ(Latin1.Column(1, 5), 5);

  TMessageList Messages{{"u.y", 1, 4, TSeverity::svError, "1", "x"},
                        {"u.y", 2, 8, TSeverity::svWarning, "2", "y"}};
  ToCharacterColumns(Messages, FileTextOf(Utf8));
  EXPECT_EQ(Messages[0].Column, 3);
  EXPECT_EQ(Messages[1].Column, 3);
}

TEST(TextColumnsTest, TheFileIsUtf8OnlyWhenAllItsBytesAre) {
  const struct {
    std::string Bytes;
    bool Utf8;
    std::string Text;
  } Cases[] = {
      {"plain", true, "plain"},
      {"\xef\xbb\xbf\xc3\xa9", true, "\xc3\xa9"},  // the byte order mark is no part of the text
      {"\xc3\xa9 \xe9", false, "\xc3\xa9 \xe9"},   // one Latin-1 byte decides for the whole file
      {"\xef\xbb\xbf\xff", false, "\xef\xbb\xbf\xff"},  // three Latin-1 characters, then one
      {"x\xc3", false, "x\xc3"},                        // cut short at the end
  };
  for (const auto& Case : Cases) {
    const TFileText Text = FileTextOf(Case.Bytes);
    EXPECT_EQ(Text.Utf8, Case.Utf8) << Case.Bytes;
    EXPECT_EQ(Text.Text, Case.Text);
  }
}

}  // namespace
