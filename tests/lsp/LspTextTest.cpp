// The server's position conversions and its framing, as tables.
#include <gtest/gtest.h>

#include <random>

#include "LspText.h"
#include "LspTransport.h"

namespace {

constexpr TPositionEncoding U16 = TPositionEncoding::peUtf16;
constexpr TPositionEncoding U8 = TPositionEncoding::peUtf8;

// "\t" one unit in both; "é" two bytes, one UTF-16 unit; "😀" four bytes, two UTF-16 units.
const std::string Mixed = "a\t\xc3\xa9\xf0\x9f\x98\x80z\r\nnext\rlast\n";

TEST(LspText, ByteOffsetsAndPositionsInBothEncodings) {
  const TLspText Text(Mixed);
  ASSERT_EQ(Text.LineCount(), 4);
  const struct {
    std::size_t Offset;
    TLspPosition Utf16;
    TLspPosition Utf8;
  } Cases[] = {
      {0, {0, 0}, {0, 0}},  {1, {0, 1}, {0, 1}},  {2, {0, 2}, {0, 2}},  {4, {0, 3}, {0, 4}},
      {8, {0, 5}, {0, 8}},  {9, {0, 6}, {0, 9}},  {11, {1, 0}, {1, 0}}, {15, {1, 4}, {1, 4}},
      {16, {2, 0}, {2, 0}}, {20, {2, 4}, {2, 4}}, {21, {3, 0}, {3, 0}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Offset);
    EXPECT_EQ(Text.Position(Case.Offset, U16), Case.Utf16);
    EXPECT_EQ(Text.Position(Case.Offset, U8), Case.Utf8);
    EXPECT_EQ(Text.Offset(Case.Utf16, U16), Case.Offset);
    EXPECT_EQ(Text.Offset(Case.Utf8, U8), Case.Offset);
  }
}

TEST(LspText, PositionsOutsideTheTextOrInsideACharacterAreClamped) {
  const TLspText Text(Mixed);
  const struct {
    TLspPosition Position;
    TPositionEncoding Encoding;
    std::size_t Offset;
  } Cases[] = {
      {{0, 4}, U16, 4},   // between the two halves of the surrogate pair: the character
      {{0, 3}, U8, 2},    // the second byte of "é"
      {{0, 99}, U16, 9},  // past the line's end: before its CR LF
      {{1, 99}, U8, 15},  // before a lone CR
      {{9, 0}, U16, 21},  // past the last line: the end
      {{-1, 5}, U16, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Position.Line << ":" << Case.Position.Character);
    EXPECT_EQ(Text.Offset(Case.Position, Case.Encoding), Case.Offset);
  }
  EXPECT_EQ(Text.Position(999, U16), (TLspPosition{3, 0}));
}

TEST(LspText, ModelColumnsBecomePositions) {
  const TLspText Text(Mixed);
  // The model's 1-based byte column 9 is the "z" after the astral character.
  EXPECT_EQ(Text.FromByteColumn(1, 9, U16), (TLspPosition{0, 5}));
  EXPECT_EQ(Text.FromByteColumn(1, 9, U8), (TLspPosition{0, 8}));
  EXPECT_EQ(Text.ByteRange(1, 5, 4, U16), (TLspRange{{0, 3}, {0, 5}}));
  // A line past the end is the last line; a column past the line's end is its end.
  EXPECT_EQ(Text.FromByteColumn(40, 1, U16), (TLspPosition{3, 0}));
  EXPECT_EQ(Text.FromByteColumn(2, 50, U16), (TLspPosition{1, 4}));
  int Line = 0, Column = 0;
  Text.ToByteColumn({0, 5}, U16, Line, Column);
  EXPECT_EQ(Line, 1);
  EXPECT_EQ(Column, 9);
}

TEST(LspText, AFileThatIsNotUtf8CountsOneCharacterPerByte) {
  const TLspText Text("\xe9t\xe9\n", false);
  EXPECT_EQ(Text.Position(3, U16), (TLspPosition{0, 3}));
  // As UTF-8 each byte of 0x80 or more is the two bytes of its Latin-1 character.
  EXPECT_EQ(Text.Position(3, U8), (TLspPosition{0, 5}));
}

// Every replacement leaves the same line table as reading the new text afresh: line breaks
// made, split (CR | LF) and joined by the edit, at the start and at the end.
TEST(LspText, ReplaceKeepsTheLineTableOfAFreshText) {
  std::mt19937 Random(24);
  const char* Pieces[] = {"", "x", "\n", "\r", "\r\n", "ab\ncd", "\xf0\x9f\x98\x80", "\n\n\r"};
  TLspText Text("one\r\ntwo\rthree\n");
  for (int Step = 0; Step < 3000; ++Step) {
    const std::size_t Size = Text.Text().size();
    std::size_t Begin = Size == 0 ? 0 : Random() % (Size + 1);
    std::size_t End = std::min(Size, Begin + Random() % 4);
    Text.Replace(Begin, End, Pieces[Random() % std::size(Pieces)]);
    const TLspText Fresh(Text.Text());
    ASSERT_EQ(Text.LineCount(), Fresh.LineCount()) << "step " << Step;
    for (int Line = 0; Line < Fresh.LineCount(); ++Line)
      ASSERT_EQ(Text.LineStart(Line), Fresh.LineStart(Line)) << "step " << Step << " line " << Line;
  }
}

TEST(LspText, UnitsOfANewText) {
  EXPECT_EQ(TLspText::Units("\t\xc3\xa9\xf0\x9f\x98\x80", true, U16), 4);
  EXPECT_EQ(TLspText::Units("\t\xc3\xa9\xf0\x9f\x98\x80", true, U8), 7);
  EXPECT_EQ(TLspText::Units("\xff", true, U16), 1);  // a stray byte: one replacement character
}

std::vector<TFrameReader::TFrame> Frames(const std::string& Stream, std::size_t Max = 1000,
                                         std::size_t Chunk = 0) {
  TFrameReader Reader(Max);
  std::vector<TFrameReader::TFrame> Frames;
  if (Chunk == 0) Chunk = Stream.size();
  for (std::size_t At = 0; At < Stream.size(); At += Chunk)
    Reader.Feed(Stream.data() + At, std::min(Chunk, Stream.size() - At), Frames);
  return Frames;
}

// Each stream gives its frames in order: a body, or "!" and the start of the fault.
TEST(LspFrames, GoodAndMalformedStreams) {
  const struct {
    std::string Stream;
    std::vector<std::string> Expected;
  } Cases[] = {
      {"Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"{}", "[1]"}},
      {"content-length:2\r\nContent-Type: x\r\n\r\n{}", {"{}"}},
      {"Content-Length: 2\n\n{}", {"{}"}},
      {"X-Nothing: 1\r\n\r\nContent-Length: 2\r\n\r\n{}", {"!a message without", "{}"}},
      {"Content-Length: two\r\n\r\nContent-Length: 1\r\n\r\n1", {"!the header's", "1"}},
      // A body sent without its header: it is junk before the next header, which still counts.
      {"{\"a\":1}Content-Length: 1\r\n\r\n1", {"!bytes that are no header", "1"}},
      {"Content-Length: 5000\r\n\r\n" + std::string(5000, 'x') + "Content-Length: 1\r\n\r\n2",
       {"!a message of 5000 bytes", "2"}},
      {"Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\n3", {"!an empty message", "3"}},
      {std::string(9000, 'h') + "\r\n\r\nContent-Length: 1\r\n\r\n4",
       {"!a header longer", "!a message without", "4"}},
  };
  for (const auto& Case : Cases) {
    for (std::size_t Chunk : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(Case.Stream.substr(0, 40) + " in pieces of " + std::to_string(Chunk));
      const auto Got = Frames(Case.Stream, 1000, Chunk);
      ASSERT_EQ(Got.size(), Case.Expected.size());
      for (std::size_t I = 0; I < Got.size(); ++I) {
        if (Case.Expected[I][0] == '!')
          EXPECT_EQ(Got[I].Error.rfind(Case.Expected[I].substr(1), 0), 0u) << Got[I].Error;
        else
          EXPECT_EQ(Got[I].Body.toStdString(), Case.Expected[I]);
      }
    }
  }
}

}  // namespace
