// The LR driver over captured listings, with token sequences made by hand: the trees, the
// conflict steps and the other reading at them, the bounds. Its agreement with the generated
// parser's own Debug trace is tested over real builds in tests/platform/ParseRunTest.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "ListingFiles.h"
#include "ParseDriver.h"
#include "ParseTreeText.h"

namespace {

class ParseDriver : public testing::Test {
 protected:
  void Load(const std::string& Name) {
    Result = ParseListing(Captured(Name + ".lst"));
    ASSERT_TRUE(Result.Ok()) << Result.Error;
    Tables = std::make_unique<TParseTables>(Result.Listing);
  }
  // Tokens from words: each word is the token's grammar name; $end is added.
  std::vector<TParseToken> Tokens(const std::string& Words) {
    std::vector<TParseToken> Out;
    std::istringstream In(Words);
    std::string Word;
    int Column = 1;
    while (In >> Word) {
      TParseToken T;
      T.Number = 300;
      T.Symbol = Word;
      T.Place = {1, TByteColumn::FromOneBased(Column++)};
      Out.push_back(T);
    }
    TParseToken End;
    End.Symbol = "$end";
    Out.push_back(End);
    return Out;
  }
  std::string Tree(const std::vector<TParseToken>& T, const TParseResult& R) {
    return TreeText(*Tables, T, {}, R);
  }
  int ConflictStep(const TParseResult& R, int Nth = 0) {
    for (size_t I = 0; I < R.Steps.size(); ++I)
      if (R.Steps[I].Conflict >= 0 && Nth-- == 0) return static_cast<int>(I);
    return -1;
  }
  TListingResult Result;
  std::unique_ptr<TParseTables> Tables;
};

TEST_F(ParseDriver, DanglingElseShiftsAndTheOtherReadingBindsTheElseOutside) {
  Load("dangling-else");
  const auto T = Tokens("IF COND THEN IF COND THEN OTHER ELSE OTHER");
  const TParseResult R = DriveParse(*Tables, T);
  ASSERT_TRUE(R.Accepted);
  EXPECT_EQ(Tree(T, R),
            "stmt : IF COND THEN stmt  (rule 1)\n"
            "  IF  1:1\n  COND  1:2\n  THEN  1:3\n"
            "  stmt : IF COND THEN stmt ELSE stmt  (rule 2)\n"
            "    IF  1:4\n    COND  1:5\n    THEN  1:6\n"
            "    stmt : OTHER  (rule 3)\n      OTHER  1:7\n"
            "    ELSE  1:8  [the shift/reduce conflict in state 6 on ELSE: the generator shifted]\n"
            "    stmt : OTHER  (rule 3)\n      OTHER  1:9\n");
  const int Step = ConflictStep(R);
  ASSERT_GE(Step, 0);
  EXPECT_EQ(R.Steps[Step].Kind, TStepKind::skShift);
  EXPECT_EQ(StepText(*Tables, T, R.Steps[Step]),
            "shift ELSE, enter state 7 [the shift/reduce conflict in state 6 on ELSE: the "
            "generator shifted]");
  const TParseResult Other = OtherReading(*Tables, T, R, Step);
  ASSERT_TRUE(Other.Accepted);
  // The outer IF meets the same conflict on the same ELSE, and the generator shifts there.
  EXPECT_EQ(Tree(T, Other),
            "stmt : IF COND THEN stmt ELSE stmt  (rule 2)\n"
            "  IF  1:1\n  COND  1:2\n  THEN  1:3\n"
            "  stmt : IF COND THEN stmt  (rule 1)  [the other action at the shift/reduce "
            "conflict in state 6 on ELSE: reduce by rule 1]\n"
            "    IF  1:4\n    COND  1:5\n    THEN  1:6\n"
            "    stmt : OTHER  (rule 3)\n      OTHER  1:7\n"
            "  ELSE  1:8  [the shift/reduce conflict in state 6 on ELSE: the generator shifted]\n"
            "  stmt : OTHER  (rule 3)\n    OTHER  1:9\n");
  // A step that took no conflict's action has no other reading.
  EXPECT_TRUE(OtherReading(*Tables, T, R, 0).Steps.empty());
}

TEST_F(ParseDriver, TheOtherReadingThatEndsInASyntaxErrorSaysWhere) {
  Load("dangling-else");
  // IF c THEN (IF c THEN o ELSE o) ELSE o; reducing the inner statement before the first ELSE
  // leaves the second without an IF.
  const auto T = Tokens("IF COND THEN IF COND THEN OTHER ELSE OTHER ELSE OTHER");
  const TParseResult R = DriveParse(*Tables, T);
  ASSERT_TRUE(R.Accepted);
  const TParseResult Other = OtherReading(*Tables, T, R, ConflictStep(R));
  EXPECT_FALSE(Other.Accepted);
  EXPECT_EQ(Other.FirstError, 9);
  EXPECT_EQ(Other.Steps.back().Kind, TStepKind::skError);
  EXPECT_FALSE(Other.Partial.empty());
}

TEST_F(ParseDriver, OperatorWithoutPrecedenceGroupsBothWays) {
  Load("expression");
  const auto T = Tokens("NUM '+' NUM '*' NUM");
  const TParseResult R = DriveParse(*Tables, T);
  ASSERT_TRUE(R.Accepted);
  // The generator shifts: 1 + (2 * 3); the other reading reduces first: (1 + 2) * 3.
  const TParseNode& Root = R.Nodes[R.Root];
  EXPECT_EQ(Root.Rule, 1);
  const int Step = ConflictStep(R);
  ASSERT_GE(Step, 0);
  const TParseResult Other = OtherReading(*Tables, T, R, Step);
  ASSERT_TRUE(Other.Accepted);
  EXPECT_EQ(Other.Nodes[Other.Root].Rule, 2);
  EXPECT_EQ(Other.Nodes[Other.Root].FirstToken, 0);
  EXPECT_EQ(Other.Nodes[Other.Root].LastToken, 4);
}

TEST_F(ParseDriver, BoundsAndBadTokens) {
  Load("expression");
  struct TCase {
    const char* Name;
    std::string Words;
    int MaxDepth;
    bool Accepted;
    std::string Abort;
  };
  std::string Deep;
  for (int I = 0; I < 20; ++I) Deep += "'(' ";
  const TCase Cases[] = {
      {"accepted", "NUM", 1024, true, ""},
      // The generator's stack bound: the parser gives up as the generated one does.
      {"stack overflow", Deep + "NUM", 10, false, "yyparse stack overflow"},
      // A token the grammar has no name for is an error like any other.
      {"unknown token", "NUM #77", 1024, false, "error recovery found no state that shifts error"},
      {"empty input", "", 1024, false, "error recovery found no state that shifts error"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDriveOptions Options;
    Options.MaxDepth = C.MaxDepth;
    const TParseResult R = DriveParse(*Tables, Tokens(C.Words), Options);
    EXPECT_EQ(R.Accepted, C.Accepted);
    EXPECT_EQ(R.AbortReason, C.Abort);
  }
  // Tokens that end before the parse: the trees so far, and no step past them.
  std::vector<TParseToken> Cut = Tokens("NUM '+'");
  Cut.pop_back();
  const TParseResult R = DriveParse(*Tables, Cut);
  EXPECT_TRUE(R.TokensEnded);
  EXPECT_EQ(R.Partial.size(), 2u);
}

TEST(TokenNames, FromTheListingAndTheUnitsConstants) {
  const TListingResult L = ParseListing(Captured("expression.lst"));
  ASSERT_TRUE(L.Ok());
  const TTokenNames Names(L.Listing, TokenConstants("const NUM = 257;\nconst X = 999;\n"));
  EXPECT_EQ(Names.Name(257), "NUM");
  EXPECT_EQ(Names.Name('+'), "'+'");
  EXPECT_EQ(Names.Name(0), "$end");
  EXPECT_EQ(Names.Name(256), "error");
  EXPECT_EQ(Names.Name('-'), "#45");   // no such literal in the grammar
  EXPECT_EQ(Names.Name(999), "#999");  // a constant that is not a token of the grammar
  const std::pair<const char*, int> Literals[] = {
      {"'+'", '+'},     {"'\\n'", '\n'}, {"'\\t'", '\t'}, {"'\\''", '\''},
      {"'\\101'", 'A'}, {"'ab'", -1},    {"NUM", -1},     {"''", -1}};
  for (const auto& [Symbol, Code] : Literals) EXPECT_EQ(LiteralCode(Symbol), Code) << Symbol;
}

}  // namespace
