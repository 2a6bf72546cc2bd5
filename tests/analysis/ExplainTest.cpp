// Messages that say why: the model's own errors and warnings on small sources, and the related
// places it adds to what the real generators (plex, pyacc) print about the same sources.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "ConflictMessages.h"
#include "GeneratorOutput.h"
#include "GrammarChecks.h"
#include "GrammarModel.h"
#include "SourceChecks.h"

namespace {

namespace fs = std::filesystem;

// Runs the generator of Language over Text in a fresh folder: what it printed, and the
// listing it wrote (a grammar's NAME.lst, run with its verbose switch).
struct TRun {
  // Standard output and standard error in the order they were written, since the command sends
  // both to one file.
  std::string Output;
  // Only the yacc run asks for this file, with -v.
  std::string Listing;
};

// Name becomes the base of the source and listing names and goes into the shell command without
// quotes, so it has to be a plain word such as "case" or "pow". Each file is read into the result
// before the folder goes, so nothing in the returned TRun depends on the disk.
TRun RunGenerator(TGrammarLanguage Language, const std::string& Text, const std::string& Name) {
  // The process id keeps test processes that run at the same time apart. Calls within one process
  // share the path, so they must follow one another; two at once would delete each other's files.
  const fs::path Dir = fs::temp_directory_path() / ("zarn-explain-" + std::to_string(::getpid()));
  // A run that stopped before its own clean-up may have left a folder under the same process id,
  // and its old listing could then be read as the result of this run.
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  const bool Lex = Language == TGrammarLanguage::glLex;
  const std::string File = Name + (Lex ? ".l" : ".y");
  WriteText(Dir / File, Text);
  // The cd comes first so that the generator's files and out.txt land in Dir, and && keeps the
  // generator from running elsewhere if cd fails. For the name "pow" and yacc the tail of the
  // command reads: -v pow.y > out.txt 2>&1.
  const std::string Command = "cd '" + Dir.string() + "' && '" + (Lex ? ZARN_LEX : ZARN_YACC) +
                              "' " + (Lex ? "" : "-v ") + File + " > out.txt 2>&1";
  [[maybe_unused]] const int Status = std::system(Command.c_str());  // the output says how it went
  // This has to stay ahead of the removal below, which takes both files away.
  TRun Run{ReadText(Dir / "out.txt"), ReadText(Dir / (Name + ".lst"))};
  fs::remove_all(Dir);
  return Run;
}

// "L:C severity code: text" for a message, "  -> L:C text" for each of its related places.
std::vector<std::string> Lines(const TMessageList& List, bool Placed = true) {
  // A message and its related places become separate entries, places right after their message, so
  // comparing the whole vector checks the texts, their order and which message each place belongs
  // to.
  std::vector<std::string> Out;
  for (const TMessage& M : List) {
    if (Placed && M.Line == 0) continue;
    Out.push_back(std::to_string(M.Line) + ':' + std::to_string(M.Column) + ' ' +
                  std::string(SeverityName(M.Severity)) + ' ' + M.Code + ": " + M.Text);
    for (const TRelatedPlace& R : M.Related)
      Out.push_back("  -> " + std::to_string(R.Line) + ':' + std::to_string(R.Column) + ' ' +
                    R.Text);
  }
  return Out;
}

// One source and what both sides say about it. An empty Model list means the model alone has
// nothing to report; an empty Generator list means the generator printed no message with a
// position.
struct TExplainCase {
  // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* Name;
  TGrammarLanguage Language;
  const char* Source;
  // The model's messages on the source alone.
  std::vector<std::string> Model;
  // The generator's placed messages with the related places the model adds.
  std::vector<std::string> Generator;
};

class ExplainTest : public ::testing::TestWithParam<TExplainCase> {};

// The model's messages are checked first, without running the generator; then the generator reads
// the same text and the model adds to its messages. Both comparisons are EXPECT, so a failure in
// the first does not hide the second.
TEST_P(ExplainTest, TheModelSaysWhyWhereTheGeneratorStops) {
  const TExplainCase& Case = GetParam();
  const std::string Text = Case.Source;
  const TGrammarModel Model = ParseGrammarSource(Text, Case.Language);
  const TGrammarSource Source{Model, Text};
  // CheckSources takes a grammar and a scanner together, so the side the case does not have is
  // filled by a model of the other language parsed from empty text.
  const TGrammarModel Empty =
      ParseGrammarSource("", Case.Language == TGrammarLanguage::glLex ? TGrammarLanguage::glYacc
                                                                      : TGrammarLanguage::glLex);
  const TGrammarSource Other{Empty, ""};
  // The grammar is the first argument and the scanner the second, whichever of them is the real
  // one. The flag is false because the partner is blank; ExplainPairTest passes true, where both
  // are real and findings may rest on comparing them.
  const TSourceWarnings Checks = Case.Language == TGrammarLanguage::glLex
                                     ? CheckSources(Other, Source, false)
                                     : CheckSources(Source, Other, false);
  EXPECT_EQ(Lines(Case.Language == TGrammarLanguage::glLex ? Checks.Scanner : Checks.Grammar),
            Case.Model);

  // Not const, because the explanations are added to these messages in place.
  TMessageList Generator =
      ParseGeneratorOutput(RunGenerator(Case.Language, Text, "case").Output).Messages;
  // Has to run before the comparison: it attaches the "  -> " places, while the position and text
  // printed by the generator stay as expected.
  ExplainGeneratorMessages(Generator, Source);
  EXPECT_EQ(Lines(Generator), Case.Generator);
}

constexpr auto Lex = TGrammarLanguage::glLex;
constexpr auto Yacc = TGrammarLanguage::glYacc;

// Positions count from 1. In UnclosedClass the definition's value starts at 1:3, after "D" and a
// space, while the generator reports 4:16, one past the 15 characters of the rule using it.
// LoneBackslash points at the backslash itself, 1:4, not at the start of the value. Changing a
// source's spacing or line breaks therefore means recounting the expected positions.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplainTest,
    testing::Values(
        // The generator puts the definition in place and fails on the rule that uses it.
        TExplainCase{"UnclosedClass",
                     Lex,
                     "D [0-9\nL [a-z]+\n%%\n{D}+ return(1);\n{L} return(2);\n",
                     {"1:3 error definition: the definition D cannot be a pattern: the "
                      "character class [ is not closed"},
                     {"4:16 error 102: syntax error",
                      "  -> 1:3 the definition D on line 1 is not closed: the character class [ "
                      "is not closed"}},
        TExplainCase{"UnclosedParenthesis",
                     Lex,
                     "W (a|b\n%%\n{W} return(1);\n",
                     {"1:3 error definition: the definition W cannot be a pattern: the "
                      "parenthesis ( is not closed"},
                     {"3:4 error 102: syntax error",
                      "  -> 1:3 the definition W on line 1 is not closed: the parenthesis ( is "
                      "not closed"}},
        TExplainCase{"UnclosedQuote",
                     Lex,
                     "Q \"ab\n%%\n{Q} return(1);\n",
                     {"1:3 error definition: the definition Q cannot be a pattern: the quote \" "
                      "is not closed"},
                     {"3:15 error 102: syntax error",
                      "  -> 1:3 the definition Q on line 1 is not closed: the quote \" is not "
                      "closed"}},
        TExplainCase{"UnknownName",
                     Lex,
                     "DIGIT [0-9]\nNUM {DIGT}+\n%%\n{NUM} return(1);\n",
                     {"2:5 error definition: the definition NUM cannot be a pattern: no "
                      "definition is named DIGT; did you mean DIGIT?"},
                     {"4:1 error 202: undefined symbol in regular definition",
                      "  -> 2:5 the definition NUM on line 2 is not a pattern: no definition is "
                      "named DIGT; did you mean DIGIT?"}},
        // plex takes a lone backslash; the model only doubts it.
        TExplainCase{"LoneBackslash",
                     Lex,
                     "E a\\\n%%\n{E} return(1);\n",
                     {"1:4 warning definition: the definition E cannot be a pattern: it ends "
                      "with a lone \\ that escapes nothing"},
                     {}},
        TExplainCase{"UnclosedQuoteInARule",
                     Lex,
                     "%%\n[a-z]+  return(1);\n\"x  return(3);\nc return(3);\n",
                     {},
                     {"3:15 error 102: syntax error",
                      "  -> 3:1 this pattern cannot be read: the quote \" is not closed"}},
        TExplainCase{"UnclosedCodeBlock",
                     Lex,
                     "%{\nvar x : integer;\n%%\na  return(1);\n",
                     {},
                     {"4:14 error 101: unmatched %{", "  -> 1:1 this %{ block is not closed",
                      "4:14 error 103: unexpected end of file", "4:14 error 204: empty grammar?"}},
        TExplainCase{"UnclosedAction",
                     Yacc,
                     "%token NUM\n%%\ninput : line ;\nline : NUM { writeln(1);\n     | NUM ;\n%%\n",
                     {},
                     {"6:3 error 104: } expected", "  -> 4:12 this action is not closed"}},
        TExplainCase{
            "UnclosedComment",
            Yacc,
            "%token NUM\n%%\ns : NUM /* one\n  | NUM NUM ;\n%%\nbegin end.\n",
            {},
            {"6:11 error 101: open comment at end of file", "  -> 3:9 this comment is not closed"}},
        // pyacc takes these without a word.
        TExplainCase{"StartDerivesNoSentence",
                     Yacc,
                     "%token NUM\n%%\ninput : input line ;\nline : NUM ;\n",
                     {"3:1 error no-sentence: start symbol input does not derive any sentence: "
                      "every alternative needs input itself or a symbol that derives none; add "
                      "an alternative that ends the recursion"},
                     {}},
        TExplainCase{"NonterminalDerivesNoSentence",
                     Yacc,
                     "%token NUM\n%%\ns : NUM | loop ;\nloop : '(' loop ')' ;\n",
                     {"4:1 warning no-sentence: nonterminal loop derives no finite sentence: "
                      "every alternative needs loop itself or a symbol that derives none"},
                     {}},
        TExplainCase{
            "DeclaredTwice",
            Yacc,
            "%token NUM PLUS\n%token NUM\n%type <x> e\n%type <x> e\n%left PLUS\n%right PLUS\n%%\n"
            "e : e PLUS e | NUM ;\n",
            {"2:8 warning redeclared: token of NUM declared twice: the first declaration, on "
             "line 1, stands",
             "  -> 1:8 NUM is first declared here",
             "4:11 warning redeclared: type of e declared twice: the first declaration, on line "
             "3, stands",
             "  -> 3:11 e is first declared here",
             "6:8 warning redeclared: precedence of PLUS declared twice: the first "
             "declaration, on line 5, stands",
             "  -> 5:7 PLUS is first declared here"},
            {}},
        TExplainCase{"DidYouMean",
                     Yacc,
                     "%token kwDIAGNOSTICS kwSIZE\n%%\ns : kwDIAGNOSTIC kwSIZE | Kwsize ;\n",
                     {"1:8 warning unused-token: token kwDIAGNOSTICS is declared but never used",
                      "3:5 warning undeclared: kwDIAGNOSTIC is neither a token nor a nonterminal "
                      "with a rule: the generator will treat it as a nonterminal without rules, "
                      "which no input can hold; did you mean kwDIAGNOSTICS?",
                      "3:27 warning undeclared: Kwsize is neither a token nor a nonterminal with "
                      "a rule: the generator will treat it as a nonterminal without rules, which "
                      "no input can hold; did you mean kwSIZE?"},
                     {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A name differing just in case is found although it is several letters off byte by byte: KWSIZE
// gives kwSIZE. Two swapped neighbours, as in kwSZIE, still count as close, while xyz differs from
// NUM in all three letters and gives nothing.
TEST(ClosestNameTest, CaseThenOneOrTwoEditsElseNothing) {
  const std::vector<std::string> Names{"kwDIAGNOSTICS", "kwSIZE", "NUM", "expr"};
  // An empty Expected means that no suggestion may be made.
  struct {
    const char* Name;
    const char* Expected;
  } Cases[] = {
      {"kwDIAGNOSTIC", "kwDIAGNOSTICS"},
      {"KWSIZE", "kwSIZE"},
      {"kwSZIE", "kwSIZE"},
      {"NUN", "NUM"},
      {"NU", ""},  // two bytes: one edit would be half
      {"exprs", "expr"},
      {"epxr", "expr"},  // neighbours swapped
      {"xyz", ""},
      {"NUM", ""},  // the name itself
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(ClosestName(Case.Name, Names), Case.Expected) << Case.Name;
  // The longest candidate has 13 bytes, so at least 9987 edits separate it from this name: very
  // long input must give no suggestion.
  EXPECT_EQ(ClosestName(std::string(10000, 'a'), Names), "");
}

// pyacc takes POW for a nonterminal without rules; the conflict through it says so, fix first.
TEST(ExplainConflictTest, AConflictThroughASymbolWithoutRulesSaysSoWithTheFixFirst) {
  // POW is left undeclared on purpose. %left PLUS settles e PLUS e before another PLUS, but e POW
  // e contains no token to take a precedence from, so reducing it or shifting PLUS stays open.
  // That is the single conflict expected below.
  const std::string Grammar = "%token NUM\n%left PLUS\n%%\ne : e PLUS e | e POW e | NUM ;\n";
  const TRun Run = RunGenerator(TGrammarLanguage::glYacc, Grammar, "pow");
  // The report is built from the listing, so without one the later checks would mean nothing; the
  // generator's own output is shown instead.
  ASSERT_FALSE(Run.Listing.empty()) << Run.Output;
  const TConflictReport Report = ConflictMessages(Grammar, Run.Listing);
  ASSERT_EQ(Report.Error, "");
  // ASSERT rather than EXPECT, as the next line indexes the list.
  ASSERT_EQ(Report.Messages.size(), 1u);
  const TConflictMessage& M = Report.Messages[0];
  // The state number is the generator's own, taken from its listing, so editing the grammar above
  // can change it.
  EXPECT_EQ(M.Message.Text,
            "shift/reduce conflict in state 5 on PLUS: this conflict comes from POW, which has "
            "no rule");
  ASSERT_FALSE(M.Details.empty());
  // Only the first detail is pinned, since the remedy has to come before any other explanation.
  EXPECT_EQ(M.Details[0],
            "declare POW with %token POW or give it a rule; the conflict comes from the generator "
            "taking it for a nonterminal without rules");

  // Declared, the symbol is a token and the message is the plain one.
  const std::string Fixed = "%token NUM POW\n%left PLUS\n%%\ne : e PLUS e | e POW e | NUM ;\n";
  // POW is now a token but still has no precedence, so conflicts through it can remain; what must
  // disappear is the wording about a missing rule.
  const TConflictReport After =
      ConflictMessages(Fixed, RunGenerator(TGrammarLanguage::glYacc, Fixed, "pow").Listing);
  for (const TConflictMessage& C : After.Messages)
    EXPECT_EQ(C.Message.Text.find("which has no rule"), std::string::npos) << C.Message.Text;
}

// A grammar the generator cannot read: its error stands for the model's guess at the rules.
TEST(ExplainTest, NoSentenceGivesWayToTheGeneratorsError) {
  // Both grammars are recursive with no way to end, so the model finds the same fault in each. The
  // first also holds a bare + that yacc syntax does not allow, so the generator reports an error
  // of its own; the second is well formed and it does not.
  for (const auto& [Text, Reported] :
       {std::pair{std::string("%token NUM\n%%\nexpr : expr + NUM ;\n"), true},
        std::pair{std::string("%token NUM\n%%\ninput : input line ;\nline : NUM ;\n"), false}}) {
    const TGrammarModel Model = ParseYaccGrammar(Text);
    const TMessageList Checks = CheckGrammar({Model, Text});
    // Exactly one finding is needed, because Checks[0] is taken as the no-sentence message from
    // here on.
    ASSERT_EQ(Checks.size(), 1u) << Text;
    ASSERT_EQ(Checks[0].Code, NoSentenceCode);
    const TMessageList Generator =
        ParseGeneratorOutput(RunGenerator(TGrammarLanguage::glYacc, Text, "nos").Output).Messages;
    // True means the generator's messages already cover the finding, so the model's guess can give
    // way; false means the finding has to stand by itself.
    EXPECT_EQ(ReportedByGenerator(Checks[0], Generator), Reported) << Text;
  }
}

// Each name is a different mix: A is used and returned, so it is not mentioned; B is neither, and
// gets one message for both facts instead of two; C is returned but unused; kwB is returned but
// undeclared.
TEST(ExplainPairTest, AnUnusedTokenTheScannerNeverReturnsSaysBoth) {
  const std::string Grammar = "%token A B C\n%%\ns : A ;\n";
  const std::string Scanner = "%%\na return(A);\nc return(C);\nd return(kwB);\n";
  // The local Yacc hides the language constant of that name for the rest of this test.
  const TGrammarModel Yacc = ParseYaccGrammar(Grammar), LexModel = ParseLexScanner(Scanner);
  const TSourceWarnings W = CheckSources({Yacc, Grammar}, {LexModel, Scanner}, true);
  // Both messages point into the %token line: B stands in column 10 and C in column 12.
  EXPECT_EQ(Lines(W.Grammar),
            (std::vector<std::string>{
                "1:10 warning unused-token: token B is declared but never used, and the scanner "
                "never returns it",
                "1:12 warning unused-returned-token: the scanner returns C but no rule uses it"}));
  EXPECT_EQ(
      Lines(W.Scanner),
      (std::vector<std::string>{"4:10 warning unknown-token: the grammar declares no token kwB"}));
}

}  // namespace
