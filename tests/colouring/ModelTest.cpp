// The shared scanner model: reserved words, the line buffer, line breaks and the editor's
// reading rule for lines.
#include <gtest/gtest.h>

#include "ColourTestSupport.h"
#include "LexColorParse.h"
#include "LineSplit.h"
#include "YaccColorParse.h"

namespace {

// Trimming takes control characters as well as blanks, so " \x01 " becomes empty and is dropped
// like "". "Begin\t" and "begin" count as one word, and the spelling added first stays. Seven
// entries thus leave four.
TEST(TStringsParserTest, SortedCopyIsTrimmedDeduplicatedAndSorted) {
  TStringsParser Parser;
  for (const char* Word : {"  while", "Begin\t", "", " \x01 ", "begin", "AND", "end"})
    Parser.ReservedWords.Add(Word);
  // The list itself keeps every entry as it was added; only the sorted copy is cleaned.
  EXPECT_EQ(Parser.ReservedWords.Count(), 7u);
  EXPECT_EQ(Parser.SortedReservedWords(),
            (std::vector<std::string>{"AND", "Begin", "end", "while"}));
}

// A match needs the whole word: "begi" is too short and "begins" too long, though both share their
// beginning with "Begin".
TEST(TStringsParserTest, LookupFoldsCaseUnlessCaseSensitive) {
  TStringsParser Parser;
  Parser.ReservedWords.Add("Begin");
  Parser.ReservedWords.Add("z");
  EXPECT_TRUE(Parser.IsReservedWord("BEGIN"));
  EXPECT_TRUE(Parser.IsReservedWord("begin"));
  EXPECT_TRUE(Parser.IsReservedWord("Z"));
  EXPECT_FALSE(Parser.IsReservedWord("begi"));
  EXPECT_FALSE(Parser.IsReservedWord("begins"));
  EXPECT_FALSE(Parser.IsReservedWord(""));
  // Switched on after the words were added: the next lookups must obey it with no change to the
  // list.
  Parser.CaseSensitive = true;
  EXPECT_TRUE(Parser.IsReservedWord("Begin"));
  EXPECT_FALSE(Parser.IsReservedWord("begin"));
}

TEST(TStringsParserTest, LongWordsSharingTheirBeginning) {
  // Lookups compare the first 16 bytes at once and the rest byte by byte.
  TStringsParser Parser;
  // These lengths lie around the 16-byte border: 16, 17, 17, 18 and 14 bytes.
  for (const char* Word : {"sixteen_letters_", "sixteen_letters_a", "sixteen_letters_B",
                           "sixteen_letters_ab", "sixteen_letter"})
    Parser.ReservedWords.Add(Word);
  for (const char* Word : {"SIXTEEN_LETTERS_", "Sixteen_Letters_A", "sixteen_letters_b",
                           "sixteen_letters_AB", "sixteen_letter"})
    EXPECT_TRUE(Parser.IsReservedWord(Word)) << Word;
  // Near misses on both sides of the border: "sixteen_letters" is one byte short of it, and
  // "sixteen_letters_aa" differs from a stored word only in its 18th byte.
  for (const char* Word : {"sixteen_letters", "sixteen_letters_c", "sixteen_letters_abc",
                           "sixteen_letters_aa", "sixteen_lettera"})
    EXPECT_FALSE(Parser.IsReservedWord(Word)) << Word;
}

// No call to rebuild stands between a change and the next line, so the colours themselves show
// that the change has taken effect.
TEST(TStringsParserTest, EveryChangeRebuildsAndNotifies) {
  TYaccParser Parser;
  int Changes = 0;
  Parser.OnChange = [&] { ++Changes; };
  int32_t End;
  EXPECT_EQ(KindsOf(Parser, "token", 0, End), "33333");
  Parser.ReservedWords.Add("TOKEN");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(KindsOf(Parser, "token", 0, End), "66666");
  // A replacement of the whole list is one change.
  const std::string_view Words[] = {"alpha", "beta"};
  // TOKEN goes with the old list, so "token" is an identifier again while "beta" is now reserved.
  Parser.ReservedWords.Assign(Words);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(KindsOf(Parser, "token beta", 0, End), "3333306666");
  Parser.ReservedWords.Clear();
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(KindsOf(Parser, "beta", 0, End), "3333");
}

TEST(TCustomDCParserTest, ScansOnlyTheBytesOfTheLine) {
  // The line is a view into a longer text: what follows it must not change its colours.
  const std::string Text = "begin1 /* a */";
  TLexParser Lex;
  TYaccParser Yacc;
  int32_t End;
  // The view is made before substr on purpose: substr of the std::string would copy the bytes, and
  // nothing would follow them. Here a "1" follows, and reading it would turn the reserved word
  // into the identifier "begin1".
  EXPECT_EQ(KindsOf(Lex, std::string_view(Text).substr(0, 5), 0, End), "66666");
  EXPECT_EQ(KindsOf(Yacc, std::string_view(Text).substr(7, 4), 0, End), "2222");
  EXPECT_EQ(End, 2);
}

// CR LF counts as one break, LF and CR alone as one each: three breaks take the index from 10 to
// 13.
TEST(TCustomDCParserTest, LineBreakInsideALineCountsLinesAndStaysPlain) {
  TYaccParser Parser;
  Parser.SetLineIndex(10);
  int32_t End;
  EXPECT_EQ(KindsOf(Parser, "a\r\nb\nc\rd", 0, End), "30030303");
  EXPECT_EQ(Parser.GetLineIndex(), 13);
  EXPECT_EQ(Parser.StyleOverride(tkComment), nullptr);
}

// The blank after "12" is no token and must not reset the last kind.
TEST(TCustomDCParserTest, LastKindIsTheLastToken) {
  TLexParser Parser;
  EXPECT_EQ(Parser.LastKind(), tkNone);
  int32_t End;
  KindsOf(Parser, "abc 12 ", 0, End);
  EXPECT_EQ(Parser.LastKind(), tkInteger);
}

// Lines holds views, which stay valid because they point to string literals.
struct TSplitCase {
  const char* Name;
  std::string Text;
  std::vector<std::string_view> Lines;
};

// CR LF is one break, but LF CR is two with an empty line between them, as "d\n\re" shows. In the
// same way "a\r\r\nb" is a lone CR followed by CR LF.
TEST(SplitLinesTest, EditorReadingRule) {
  const TSplitCase Cases[] = {
      {"Empty", "", {}},
      {"NoFinalBreak", "a\r\nb", {"a", "b"}},
      {"FinalBreakAddsNoLine", "a\n", {"a"}},
      {"LoneBreak", "\n", {""}},
      {"MixedBreaks", "a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "", "e"}},
      {"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
      {"EmptyLines", "\r\n\r\n", {"", ""}},
      {"NulEndsText", std::string("a\nb\0c\nd", 7), {"a", "b"}},
  };
  for (const TSplitCase& Case : Cases) EXPECT_EQ(SplitLines(Case.Text), Case.Lines) << Case.Name;
}

}  // namespace
