// The Lex scanner, line by line: a line and its start state in, kinds and end state out.
#include <gtest/gtest.h>

#include "ColourTestSupport.h"
#include "LexColorParse.h"

namespace {

// Rows are coloured one by one, each from its own start state, and Kinds holds one digit per byte
// of Line, blanks and control characters included. In "a (* open" the word gives 3, the blank 0
// and the seven bytes from the opener on 2, with end state 2 because the comment is still open.
// Mind the escapes in new rows: a hex escape takes in every hex digit that follows, so a control
// character before the letter b is written \001b, as \x01b would be one byte. A line with a NUL
// needs the std::string length, or it would be cut there.
const TLineCase LexCases[] = {
    // Directives run to a space or a control character; a TAB does not stop them.
    {"SectionMark", "%%", 0, "99", 0},
    {"CodeOpen", "%{", 0, "99", 0},
    {"CodeClose", "%}", 0, "99", 0},
    {"StartDirective", "%start ABC", 0, "9999990333", 0},
    {"DirectiveAcrossTab", "%s\tX Y", 0, "999903", 0},
    {"DirectiveStopsAtControl", "%x\x01y", 0, "9903", 0},
    // Angle brackets, square brackets, braces.
    {"StartCondition", "<COMMENT>abc", 0, "888888888333", 0},
    {"LessWithoutGreater", "x < y;", 0, "308888", 0},
    {"CaretClassWithRange", "[^a-z]+", 0, "aaaaaa7", 0},
    {"ClassEndsAtEscapedBracket", "[\\]]x", 0, "aaa73", 0},
    {"BraceRun", "{digit}+", 0, "aaaaaaa7", 0},
    {"ClassStopsAtControl", "[a\x01]", 0, "aa07", 0},
    {"ClosedAction", "{ return NUM; }", 0, "aaaaaaaaaaaaaaa", 0},
    {"OpenActionColoursRestOfLine", "a { x = 1;", 0, "30aaaaaaaa", 0},
    // Escapes.
    {"BackslashN", "\\n+", 0, "887", 0},
    {"CaretAtRuleStart", "^abc", 0, "8833", 0},
    {"EscapeAtLineEnd", "a\\", 0, "38", 0},
    // Strings.
    {"EscapedQuoteInString", "\"a\\\"b\" x", 0, "11111103", 0},
    {"QuotedBackslashQuote", "'\\''", 0, "1111", 0},
    {"EscapedBackslash", "'\\\\'x", 0, "11113", 0},
    {"PairAfterEscapeIsNoEscape", "'\\n\\'x", 0, "111113", 0},
    {"CaretEscapesTheQuote", "\"^\" x", 0, "11111", 0},
    {"UnterminatedString", "'abc", 0, "1111", 0},
    {"StringStopsAtControl", "\"ab\x02z", 0, "11103", 0},
    // Paren-star comments.
    {"ClosedComment", "(* c *) x", 0, "222222203", 0},
    {"StarsBeforeClose", "(***) x", 0, "2222203", 0},
    {"StarParenIsNoClose", "(*) x", 0, "22222", 2},
    {"OpenComment", "a (* open", 0, "302222222", 2},
    {"CommentGoesOnWithBlanks", "  still", 2, "2222222", 2},
    {"CommentClosesMidLine", "x *) y", 2, "222203", 0},
    {"ParenWithoutStar", "a (b", 0, "3073", 0},
    {"ControlCharInComment", "(* a\001b *) x", 0, "22222222203", 0},
    {"ControlCharOpensLineInComment", "\x01x", 2, "22", 2},
    {"ControlCharBeforeClose", "*\x01) *)", 2, "222222", 0},
    // Slash-star is no comment here.
    {"SlashStarIsNoComment", "/* begin */", 0, "77066666077", 0},
    // Words.
    {"ReturnAndStartReserved", "return RETURN start", 0, "6666660666666066666", 0},
    {"PascalWordsAnyCase", "BEGIN Begin end", 0, "666660666660666", 0},
    {"IdentifiersNotReserved", "begin1 _begin", 0, "3333330333333", 0},
    {"ColonBarDollarAreDelimiters", ": | $", 0, "70707", 0},
    // Numbers (shared handler).
    {"FloatWithExponent", "1.5e+10", 0, "5555555", 0},
    {"ExponentOnly", "1e5", 0, "555", 0},
    {"Integer", "7", 0, "4", 0},
    {"Range", "1..2", 0, "4774", 0},
    {"DotIdentifier", "1.x", 0, "473", 0},
    {"BareExponent", "1e", 0, "55", 0},
    {"SignedExponentWithoutDigits", "1e-x", 0, "5553", 0},
    {"FractionThenBareExponent", "1.5E;", 0, "55557", 0},
    // Blanks and bytes 128-255.
    {"EmptyLineKeepsState", "", 2, "", 2},
    {"BlanksStayPlain", " \t  ", 0, "0000", 0},
    {"HighByteIsDelimiter", "a\351b", 0, "373", 0},
    {"NulEndsTheLine", std::string("ab\0cd", 5), 0, "33000", 0},
};

// Adds nothing to the base class; it only gives the table a suite of its own.
class TLexLineTest : public testing::TestWithParam<TLineCase> {};

// A new parser for each row keeps rows independent of each other and of their order.
TEST_P(TLexLineTest, Kinds) {
  TLexParser Parser;
  // No row expects -99, so an end state that was never set cannot pass as a real one.
  int32_t End = -99;
  // KindsOf also writes End, so this has to come before the check of End. A wrong colouring does
  // not stop the test, so both results are reported.
  EXPECT_EQ(KindsOf(Parser, GetParam().Line, GetParam().Start, End), GetParam().Kinds);
  EXPECT_EQ(End, GetParam().End);
}

// The row's name becomes the last part of the test's name, as in
// Lex/TLexLineTest.Kinds/ClosedComment. Google Test wants these names unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lex, TLexLineTest, testing::ValuesIn(LexCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Only the end state handed from line to line tells the scanner that it is inside a comment. "four
// *) b" is comment up to the closer when it starts in state 2, giving 222222203, but word, blank
// and two delimiters when it starts in state 0, giving 333307703. The last line, "begin", is a
// reserved word both times, since the comment is closed before it.
TEST(TLexParserTest, CommentOverSeveralLinesAndDeletedOpener) {
  TLexParser Parser;
  const std::vector<std::string> Lines = {
      "a (* one", "  two  ", "\tthree", "four *) b", "begin",
  };
  EXPECT_EQ(ColourLines(Parser, Lines), (std::vector<std::string>{
                                            "2 30222222",
                                            "2 2222222",
                                            "2 222222",
                                            "0 222222203",
                                            "0 66666",
                                        }));
  // Without the opener the lines below are ordinary text again.
  std::vector<std::string> Edited = Lines;
  // The parser is used again as it is: ColourLines starts from state 0, so nothing of the first
  // pass may show in the second.
  Edited[0] = "a ( one";
  EXPECT_EQ(ColourLines(Parser, Edited), (std::vector<std::string>{
                                             "0 3070333",
                                             "0 0033300",
                                             "0 033333",
                                             "0 333307703",
                                             "0 66666",
                                         }));
}

TEST(TLexParserTest, WordsAndTables) {
  TLexParser Parser;
  // The list keeps its own order: "return" and "start" stand at its very end, not at their
  // alphabetical places. A word added or removed changes these numbers.
  EXPECT_EQ(Parser.ReservedWords.Count(), 105u);
  EXPECT_EQ(Parser.ReservedWords[103], "return");
  EXPECT_EQ(Parser.ReservedWords[104], "start");
  // The sorted copy drops blank entries and duplicates, so an equal count shows that the built-in
  // list has neither.
  EXPECT_EQ(Parser.SortedReservedWords().size(), 105u);
  // States 0, 1 and 2 have tables; state 1 stays empty; in state 2 every code has a handler.
  ASSERT_EQ(Parser.TableCount(), 3u);
  // The counter is wider than a byte because a uint8_t would wrap from 255 to 0 and the loop would
  // never end.
  for (unsigned C = 0; C < 256; ++C) {
    EXPECT_EQ(Parser.HandlerAt(1, static_cast<uint8_t>(C)), nullptr) << C;
    // This is why blanks inside a comment are coloured too: "  still" from state 2 gives seven
    // times 2.
    EXPECT_NE(Parser.HandlerAt(2, static_cast<uint8_t>(C)), nullptr) << C;
  }
  // Space, TAB and the control characters have no handler in state 0.
  for (unsigned C : {0u, 1u, 9u, 31u, 32u}) EXPECT_EQ(Parser.HandlerAt(0, C), nullptr) << C;
}

}  // namespace
