// The Yacc scanner, line by line: a line and its start state in, kinds and end state out.
#include <gtest/gtest.h>

#include "ColourTestSupport.h"
#include "YaccColorParse.h"

namespace {

const TLineCase YaccCases[] = {
    // Directives and type tags.
    {"SectionMark", "%%", 0, "99", 0},
    {"CodeOpen", "%{", 0, "99", 0},
    {"CodeClose", "%}", 0, "99", 0},
    {"TokenDirective", "%token NUM", 0, "9999990333", 0},
    {"DirectiveAcrossTab", "%left\t'+' x", 0, "99999999903", 0},
    {"TypeTag", "%type <val> expr", 0, "999990aaaaa03333", 0},
    {"LessWithoutGreater", "a < b", 0, "30003", 0},
    {"TagStopsAtControl", "<a\x01>", 0, "0307", 0},
    {"TagRunsToNextGreater", "a<b <c>", 0, "3aaaaaa", 0},
    // Rules.
    {"RuleLine", "expr : expr '+' term | NUM ;", 0, "33330b033330111033330b033307", 0},
    {"BarStartsAlternative", "\t| x", 0, "0b03", 0},
    // Dollar references.
    {"DollarRefs", "$$ = $1 + $12$3;", 0, "8807088070888887", 0},
    {"DollarBeforeTag", "$<ival>1", 0, "0aaaaaa4", 0},
    {"LoneDollar", "$ x", 0, "003", 0},
    // Strings.
    {"QuotedBackslashQuote", "'\\''", 0, "1111", 0},
    {"PairAfterEscapeIsNoEscape", "'\\n\\'x", 0, "111113", 0},
    {"CaretIsNoEscape", "'^' x", 0, "11103", 0},
    {"UnterminatedString", "\"abc", 0, "1111", 0},
    {"BackslashOutsideString", "a \\ b", 0, "30703", 0},
    // Slash comments.
    {"ClosedComment", "/* c */ x", 0, "222222203", 0},
    {"OpenComment", "x /* open", 0, "302222222", 2},
    {"BlanksAtStartStayPlain", "  a b\t*/ c", 2, "0022222203", 0},
    {"ControlCharAndBlanksAfterItStayPlain", "/* a\001 \tb", 0, "22220002", 2},
    {"ControlCharOpensLineInComment", "\x01*/x", 2, "0223", 0},
    {"StarsBeforeClose", "/***/ x", 0, "2222203", 0},
    {"LineComment", "a // b */ c", 0, "30222222222", 0},
    {"LineCommentStopsAtControl", "// a\001b", 0, "222203", 0},
    {"LoneSlash", "a / b", 0, "30703", 0},
    // No paren-star comments, braces or brackets.
    {"ParenStarIsNoComment", "(* x *)", 0, "7703077", 0},
    {"BracesAndBrackets", "{ } [ ]", 0, "7070707", 0},
    // Words.
    {"ReturnAndStartAreIdentifiers", "return start begin END", 0, "3333330333330666660666", 0},
    // Numbers and bytes 128-255.
    {"Numbers", "1.5e+10 1e5 7 1e", 0, "5555555055504055", 0},
    {"HighByteIsDelimiter", "x\xe9y", 0, "373", 0},
    {"EmptyLineKeepsState", "", 2, "", 2},
    {"BlanksStayPlain", "\t \t", 0, "000", 0},
    {"NulEndsTheLine", std::string("a\0/*", 4), 0, "3000", 0},
};

// An empty fixture: the rows come in through GetParam, and the parser is made in the test body.
class TYaccLineTest : public testing::TestWithParam<TLineCase> {};

// Both the kinds and the end state matter: a comment that is coloured rightly but leaves the wrong
// state would spoil the lines below it.
TEST_P(TYaccLineTest, Kinds) {
  TYaccParser Parser;
  // Not a state that a row expects, so it shows up if the end state is never written.
  int32_t End = -99;
  // Fills End, which the next line checks, so the order of the two must stay.
  EXPECT_EQ(KindsOf(Parser, GetParam().Line, GetParam().Start, End), GetParam().Kinds);
  EXPECT_EQ(End, GetParam().End);
}

// The names taken from the rows let a single row be picked with a test filter, so each must be
// unique within this table.
INSTANTIATE_TEST_SUITE_P(Yacc, TYaccLineTest, testing::ValuesIn(YaccCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The empty line must pass state 2 on, or the closer in the last line would be read as two
// delimiters. Its expected text is "2 " with the blank, since ColourLines writes the state, a
// blank and then no kinds.
TEST(TYaccParserTest, CommentOverSeveralLinesAndDeletedOpener) {
  TYaccParser Parser;
  const std::vector<std::string> Lines = {
      "x: /* one",
      "  two | three",
      "",
      "\t$$ */ y",
  };
  EXPECT_EQ(ColourLines(Parser, Lines), (std::vector<std::string>{
                                            "2 3b0222222",
                                            "2 0022222222222",
                                            "2 ",
                                            "0 02222203",
                                        }));
  std::vector<std::string> Edited = Lines;
  Edited[0] = "x: one";
  EXPECT_EQ(ColourLines(Parser, Edited), (std::vector<std::string>{
                                             "0 3b0333",
                                             "0 003330b033333",
                                             "0 ",
                                             "0 08807703",
                                         }));
}

// The count is two below that of the Lex scanner, which also reserves "return" and "start"; here
// these two are coloured as identifiers.
TEST(TYaccParserTest, WordsAndTables) {
  TYaccParser Parser;
  EXPECT_EQ(Parser.ReservedWords.Count(), 103u);
  EXPECT_EQ(Parser.ReservedWords[0], "absolute");
  EXPECT_EQ(Parser.ReservedWords[102], "xor");
  ASSERT_EQ(Parser.TableCount(), 3u);
  // The counter is wider than a byte so that it can reach 256 and end the loop; Code is the byte
  // handed to the parser.
  for (unsigned C = 0; C < 256; ++C) {
    const uint8_t Code = static_cast<uint8_t>(C);
    EXPECT_EQ(Parser.HandlerAt(1, Code), nullptr) << C;
    // In state 2 the blanks and the control characters other than CR and LF have none.
    const bool Claimed = C > 32 || C == '\r' || C == '\n';
    // Comparing two truth values checks both directions: a missing handler and one too many each
    // fail. A byte without a handler stays 0 when the scan stops at it, yet a blank in the middle
    // of comment text is coloured, because the handler that began at an earlier byte runs on over
    // it.
    EXPECT_EQ(Parser.HandlerAt(2, Code) != nullptr, Claimed) << C;
  }
}

}  // namespace
