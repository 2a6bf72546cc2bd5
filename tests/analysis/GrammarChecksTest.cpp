// The checks of a grammar and of a grammar with its scanner, and the rule that pairs them.
#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "GrammarChecks.h"
#include "GrammarModel.h"

namespace {

namespace fs = std::filesystem;

// "LINE:COLUMN code" for each message.
std::vector<std::string> Summary(const TMessageList& List) {
  // The order of List is kept, and the message's text is left out. A comparison of two summaries
  // therefore settles place, code and order, but says nothing about the wording.
  std::vector<std::string> Out;
  for (const TMessage& M : List) {
    // A message of another severity fails the test but is still added below, since EXPECT does not
    // leave the function. The caller's comparison then shows where it stands.
    EXPECT_EQ(M.Severity, TSeverity::svWarning);
    Out.push_back(std::to_string(M.Line) + ':' + std::to_string(M.Column) + ' ' + M.Code);
  }
  return Out;
}

// Parses the grammar and checks it with no scanner beside it. This is the one-argument form of
// CheckGrammar; ExpectPair uses the form that also takes a scanner. The model and the text it was
// read from go in together, so both must come from the same string.
std::vector<std::string> CheckText(const std::string& Grammar) {
  const TGrammarModel Model = ParseYaccGrammar(Grammar);
  return Summary(CheckGrammar({Model, Grammar}));
}

// One grammar and the full list of warnings it must give, in the order CheckGrammar reports them.
// Lines and columns count from 1. An empty list claims that the grammar gives no warning.
struct TCheckCase {
  const char* Name;
  const char* Grammar;
  std::vector<std::string> Warnings;
};

// Empty, because it only ties the parameter type to the TEST_P below.
class GrammarCheckTest : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(GrammarCheckTest, WarnsWhereTheFaultIs) {
  // The lists are compared as wholes, so a missing warning, an extra one or a changed order fails
  // the case.
  EXPECT_EQ(CheckText(GetParam().Grammar), GetParam().Warnings);
}

// Columns can be counted off the text. In "s : A b" the undeclared b stands in column 7, and in "
// | b A ;" in column 5, hence 3:7 and 4:5. In DollarMidRule the first action has only A before it,
// so $2 is too high; the second has A, the first action and B, so $3 is allowed and $4 is not.
// DollarForms shows that $$, $0 and $-1 pass while a type tag does not hide the number behind it.
// A token counts as used when the code after the second %% or a %prec names it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrammarCheckTest,
    ::testing::Values(
        TCheckCase{"Clean", "%token A\n%left '+'\n%%\ns : s '+' s | A | error ;\n", {}},
        TCheckCase{"UndeclaredOnEachUse",
                   "%token A\n%%\ns : A b\n  | b A ;\n",
                   {"3:7 undeclared", "4:5 undeclared"}},
        TCheckCase{
            "TypedWithoutRule", "%token A\n%type <x> t\n%%\ns : A t ;\n", {"4:7 undeclared"}},
        TCheckCase{"UndeclaredPrecAndStart",
                   "%token A\n%start top\n%%\ns : A %prec HIGH ;\n",
                   {"2:8 undeclared", "4:13 undeclared"}},
        TCheckCase{"Unreachable",
                   "%token A\n%%\ns : A ;\nt : u ;\nu : A ;\n",
                   {"4:1 unreachable", "5:1 unreachable"}},
        TCheckCase{"UnreachableFromStart",
                   "%token A\n%start t\n%%\ns : A ;\nt : A ;\n",
                   {"4:1 unreachable"}},
        // On the number, where the generator's "range error" stands.
        TCheckCase{"DollarPastTheEnd",
                   "%token A B\n%%\ns : A B { x := $1 + $2 + $3; } ;\n",
                   {"3:27 dollar"}},
        // Mid-rule actions count as symbols; each action sees the items before it.
        TCheckCase{"DollarMidRule",
                   "%token A B\n%%\ns : A { x := $2; } B { y := $3 + $4; } ;\n",
                   {"3:15 dollar", "3:35 dollar"}},
        TCheckCase{"DollarForms",
                   "%token A\n%%\ns : A { $$ := $0 + $-1 + $<T>1 + $<T>2; } ;\n",
                   {"3:38 dollar"}},
        TCheckCase{"DollarInStringIsText", "%token A\n%%\ns : A { writeln('$2'); } ;\n", {}},
        TCheckCase{"UnusedToken", "%token A B\n%%\ns : A ;\n", {"1:10 unused-token"}},
        TCheckCase{"TokenOfTheCodeIsUsed",
                   "%token A B\n%%\ns : A ;\n%%\nfunction yylex : Integer; begin yylex := B end;\n",
                   {}},
        TCheckCase{"PrecOnlyTokenIsUsed", "%token A\n%right NEG\n%%\ns : '-' A %prec NEG ;\n", {}},
        TCheckCase{"AliasUseIsUsed",
                   "%{\n#include <x.h>\n%}\n%token PLUS \"+\" END 0\n%%\ns : s \"+\" s | PLUS ;\n",
                   {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- across a pair

struct TPair {
  // Read as a yacc grammar; the positions in OnGrammar refer to this text.
  std::string Grammar;
  // Read as a lex scanner; the positions in OnScanner refer to this text.
  std::string Scanner;
  std::vector<std::string> OnGrammar;
  std::vector<std::string> OnScanner;
};

// Checks a pair from both sides. CheckGrammar gets the scanner as its second argument and
// CheckScanner gets the grammar, and each list is compared on its own, so a warning that moves
// from one side to the other fails twice.
void ExpectPair(const TPair& Pair) {
  const TGrammarModel Yacc = ParseYaccGrammar(Pair.Grammar);
  const TGrammarModel Lex = ParseLexScanner(Pair.Scanner);
  // A named object, since CheckGrammar takes the scanner by address and the address of a temporary
  // cannot be taken.
  const TGrammarSource Scanner{Lex, Pair.Scanner};
  EXPECT_EQ(Summary(CheckGrammar({Yacc, Pair.Grammar}, &Scanner)), Pair.OnGrammar);
  EXPECT_EQ(Summary(CheckScanner(Scanner, {Yacc, Pair.Grammar})), Pair.OnScanner);
}

// Besides its three warnings this pair holds four things that must stay silent: NEG, which only
// %prec uses and the scanner does not return; k, a variable of the scanner's own; '-', returned
// under its character code; and ILLEGAL, returned in lower case and used by no rule.
TEST(PairCheckTest, AnUndeclaredAnUnreturnedTokenAndAnUnusedCharacter) {
  ExpectPair({
      "%token NUM PLUS_SIGN\n%token ILLEGAL\n%right NEG\n%%\n"
      "e : e PLUS_SIGN e | e '*' e | '-' e %prec NEG | NUM ;\n",
      "%%\n"
      "  var k : Integer;\n"
      "[0-9]+   return(NUM);\n"
      "\"/\"      returnc('/');\n"  // the grammar has no '/'
      "\"*\"      returnc('*');\n"
      "\"-\"      returnc(#45);\n"   // '-' as a code
      "\"^\"      return(POWER);\n"  // not declared
      "[a-z]+   if lookup(yytext, k) then return(k) else return(illegal);\n",
      {"1:12 unreturned-token"},
      {"4:18 unused-character", "7:17 unknown-token"},
  });
}

// A token no rule uses, declared on line 1 of "%token A B\n%%\ns : A ;\n" with B's scanner rule.
struct TReturnedCase {
  const char* Name;
  // Declared after A and used by no rule, which is what makes the scanner's treatment of it decide
  // the warning.
  const char* Token;
  // The scanner's second rule; the first one returns A.
  const char* ScannerRule;
  std::vector<std::string> Warnings;
};

class ReturnedUnusedTest : public ::testing::TestWithParam<TReturnedCase> {};

TEST_P(ReturnedUnusedTest, IsReportedUnlessItIsTheScannersErrorToken) {
  const TReturnedCase& Case = GetParam();
  // "%token A " is nine characters long, so the token under test starts in column 10 in each case,
  // whatever its name.
  const std::string Grammar = std::string("%token A ") + Case.Token + "\n%%\ns : A ;\n";
  // A has its own rule so that it is both used and returned. It gives no warning of its own, and
  // what remains is about the token under test.
  const std::string Text = std::string("%%\na return(A);\n") + Case.ScannerRule + "\n";
  // Neither text has a #include, so both are read as Pascal. That is why a scanner that returns
  // KWB counts as returning kwB.
  const TGrammarModel Yacc = ParseYaccGrammar(Grammar), Lex = ParseLexScanner(Text);
  const TGrammarSource Scanner{Lex, Text};
  EXPECT_EQ(Summary(CheckGrammar({Yacc, Grammar}, &Scanner)), Case.Warnings);
  // Alone, the grammar cannot tell: the token is unused.
  EXPECT_EQ(CheckText(Grammar), std::vector<std::string>{"1:10 unused-token"});
}

// Two separate signs mark a scanner's error token. BAD says nothing by its name but is returned by
// the rule for ".", also behind a start condition or joined with \n. LEX_ERROR and Illegal are
// returned by an ordinary pattern, and their names are enough. A token that is neither used nor
// returned gets the one warning unused-token, with no second one for not being returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnedUnusedTest,
    ::testing::Values(
        TReturnedCase{"Returned", "kwB", "b return(kwB);", {"1:10 unused-returned-token"}},
        TReturnedCase{"InPascalsCase", "kwB", "b return(KWB);", {"1:10 unused-returned-token"}},
        TReturnedCase{"NotReturned", "kwB", "b return(A);", {"1:10 unused-token"}},
        TReturnedCase{"ForAnyOtherCharacter", "BAD", ".  return(BAD);", {}},
        TReturnedCase{"ForAnyOtherCharacterInAStartCondition", "BAD", "<S>.|\\n  return(BAD);", {}},
        TReturnedCase{"NamedAsAnError", "LEX_ERROR", "b return(LEX_ERROR);", {}},
        TReturnedCase{"NamedAsIllegal", "Illegal", "b return(Illegal);", {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The other tests compare places and codes; this one settles the wording of a message.
TEST(PairCheckTest, AReturnedTokenNoRuleUsesSaysSo) {
  const std::string Grammar = "%token A B\n%%\ns : A ;\n", Text = "%%\nb return(B);\n";
  const TGrammarModel Yacc = ParseYaccGrammar(Grammar), Lex = ParseLexScanner(Text);
  const TGrammarSource Scanner{Lex, Text};
  const TMessageList Out = CheckGrammar({Yacc, Grammar}, &Scanner);
  // ASSERT rather than EXPECT, because the next line indexes the second message. The first is for
  // A in column 8, the second for B in column 10.
  ASSERT_EQ(Out.size(), 2u);  // and A is never returned
  EXPECT_EQ(Out[1].Text, "the scanner returns B but no rule uses it");
}

// The Pascal pair returns its keywords through an array, so _AND and _OR appear by name only in
// the constant table of the code block. That mention must be enough to keep them from being
// reported as unreturned. UMINUS serves %prec alone and needs no scanner rule.
TEST(PairCheckTest, NamesTheScannersCodeMentionsCountAsReturned) {
  // A keyword table, a precedence token, and C's custom that a lower-case name is a variable.
  ExpectPair(
      {"%token _AND _OR ID\n%left UMINUS\n%%\ne : e _AND e | e _OR e | '-' e %prec UMINUS | ID ;\n",
       "%{\nconst keywords : array [1..2] of Integer = (_AND, _OR);\n%}\n%%\n"
       "[a-z]+  begin if is_keyword(yytext) then return(keywords[k]) else return(ID) end;\n"
       "\"-\"     returnc('-');\n",
       {},
       {}});
  ExpectPair({"%{\n#include <x.h>\n%}\n%token NUM\n%%\ne : e '+' e | NUM ;\n",
              "%{\n#include \"y.tab.h\"\n%}\n%%\n[0-9]+ { return NUM; }\n\"+\" return '+';\n"
              ". { int c = yytext[0]; return c; }\n\"@\" return AT;\n",
              {},
              {"8:12 unknown-token"}});
}

TEST(PairCheckTest, AScannerGrammarPairOfOurOwnGivesNoWarning) {
  const std::string Grammar = ReadText(DataDir() / "golden" / "calc.y");
  const std::string Scanner = ReadText(DataDir() / "golden" / "calclex.l");
  ExpectPair({Grammar, Scanner, {}, {}});
  // Alone, the grammar cannot know that ILLEGAL is the scanner's.
  EXPECT_EQ(CheckText(Grammar), std::vector<std::string>{"15:8 unused-token"});
}

TEST(PairCheckTest, TheCorpusTPGrammarsGiveNoFalseWarning) {
  // GTEST_SKIP returns from the test, so nothing below tries to read a file when the corpus is
  // absent.
  if (!HaveCorpus()) GTEST_SKIP() << "no grammar corpus at " << CorpusDir();
  // The first grammar must be silent with its scanner, and the second is checked alone and must be
  // silent too. The last pair has an exact list for its grammar and an empty one for its scanner,
  // so a new false warning and a lost true one both show.
  const fs::path Yacc = CorpusDir() / "yacc", Lex = CorpusDir() / "lex";
  ExpectPair({ReadText(Yacc / "tply-pas.y"), ReadText(Lex / "tply-paslex.l"), {}, {}});
  EXPECT_EQ(CheckText(ReadText(Yacc / "tply-yacc.y")), std::vector<std::string>{});
  // ThinkSQL's grammar has true faults: tokens no one uses (NOMATCH, tCATALOG_IDENTIFIER),
  // kwDIAGNOSTIC where the token is kwDIAGNOSTICS, which the scanner returns and no rule
  // takes, and five nonterminals no rule uses. LEXERROR, the scanner's error token, "matches
  // nothing in grammar" by design.
  ExpectPair(
      {ReadText(Yacc / "thinksql-Sql.y"),
       ReadText(Lex / "thinksql-Sqllex.l"),
       {"31:8 unused-token", "48:8 unused-returned-token", "151:8 redeclared", "291:8 unused-token",
        "1198:3 undeclared", "2645:1 unreachable", "3381:1 unreachable", "3485:1 unreachable",
        "4566:1 unreachable", "4753:1 unreachable"},
       {}});
}

// ---- pairing

struct TPairingCase {
  const char* Name;
  const char* Grammar;  // the grammar's text at /p/g/calc.y
  // The path given for the scanner. Its folder and its base name are matched against what the
  // grammar refers to, with ".l" standing where the generated file has ".pas".
  const char* ScannerPath;
  const char* Scanner;
  // Whether IsScannerOf must accept the two.
  bool Pair;
  // Last and with a default, so that a row can stop at Pair. Null leaves the search list empty.
  const char* SearchFolder = nullptr;  // a compiler's search path beside the grammar's folder
};

class PairingTest : public ::testing::TestWithParam<TPairingCase> {};

TEST_P(PairingTest, PairsByIncludeOrUnit) {
  const TPairingCase& Case = GetParam();
  std::vector<std::string> Search;
  // The check for null has to come first, as a std::string cannot be built from a null pointer.
  if (Case.SearchFolder) Search.emplace_back(Case.SearchFolder);
  EXPECT_EQ(IsScannerOf(Case.Grammar, "/p/g/calc.y", Case.Scanner, Case.ScannerPath, Search),
            Case.Pair);
}

// An include pairs by path alone, so its scanner text may be empty. A uses clause needs two things
// at once: a file whose name is one of the spellings tried, and a unit heading in it with that
// name, compared without regard to case. So uses calc2 does not pair with calclex.l even though
// that file holds unit calc2, and uses calclex fails when the heading is absent. A relative path
// is resolved from the grammar's folder: ../lex from /p/g gives /p/lex. A search folder works with
// or without its final slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairingTest,
    ::testing::Values(
        TPairingCase{"Include", "%token NUM\n%%\ns : NUM ;\n%%\n{$I calclex.pas}\n",
                     "/p/g/calclex.l", "%%\n", true},
        TPairingCase{"IncludeWithoutExtension", "%%\ns : ;\n%%\n{$INCLUDE calclex}\n",
                     "/p/g/calclex.l", "", true},
        // The compiler tries a file's name as written, in lower case and in upper case.
        TPairingCase{"IncludeInLowerCase", "%%\ns : ;\n%%\n{$i CalcLex.PAS}\n", "/p/g/calclex.l",
                     "", true},
        TPairingCase{"IncludeAsWritten", "%%\ns : ;\n%%\n{$I CalcLex}\n", "/p/g/CalcLex.l", "",
                     true},
        TPairingCase{"IncludeInAnotherCase", "%%\ns : ;\n%%\n{$I sqllex}\n", "/p/g/Sqllex.l", "",
                     false},
        TPairingCase{"IncludeFolderInLowerCase", "%%\ns : ;\n%%\n{$I LEX/calclex}\n",
                     "/p/g/lex/calclex.l", "", true},
        TPairingCase{"IncludeOfAnotherExtension", "%%\ns : ;\n%%\n{$I calclex.inc}\n",
                     "/p/g/calclex.l", "", false},
        TPairingCase{"IncludeQuotedInParenComment", "%%\ns : ;\n%%\n(*$I 'calclex.pas'*)\n",
                     "/p/g/calclex.l", "", true},
        TPairingCase{"IncludeInACodeBlock", "%{\n{$I calclex.pas}\n%}\n%%\ns : ;\n",
                     "/p/g/calclex.l", "", true},
        TPairingCase{"IncludeRelative", "%%\ns : ;\n%%\n{$I ../lex/calclex.pas}\n",
                     "/p/lex/calclex.l", "", true},
        TPairingCase{"OtherFolder", "%%\ns : ;\n%%\n{$I calclex.pas}\n", "/p/other/calclex.l", "",
                     false},
        TPairingCase{"OtherName", "%%\ns : ;\n%%\n{$I calclex.pas}\n", "/p/g/lexer.l", "", false},
        TPairingCase{"SwitchIsNoInclude", "%%\ns : ;\n%%\n{$I+}{$I-}\n", "/p/g/I.l", "", false},
        TPairingCase{"IncludeInAStringIsText",
                     "%%\ns : ;\n%%\nbegin writeln('{$I calclex.pas}') end.\n", "/p/g/calclex.l",
                     "", false},
        TPairingCase{"UsesTheUnit", "%{\nuses SysUtils, calclex;\n%}\n%%\ns : ;\n",
                     "/p/g/calclex.l", "%{\nunit calclex;\ninterface\n%}\n%%\n", true},
        TPairingCase{"UsesFindsTheFileInLowerCase", "%{\nuses CalcLex;\n%}\n%%\ns : ;\n",
                     "/p/g/calclex.l", "%{\nunit CALCLEX;\n%}\n%%\n", true},
        TPairingCase{"UsesMissesTheFileInAnotherCase", "%{\nuses calclex;\n%}\n%%\ns : ;\n",
                     "/p/g/CalcLex.l", "%{\nunit calclex;\n%}\n%%\n", false},
        TPairingCase{"UsesAnotherUnitInTheFolder", "%{\nuses calc2;\n%}\n%%\ns : ;\n",
                     "/p/g/calclex.l", "%{\nunit calc2;\n%}\n%%\n", false},
        TPairingCase{"UsesWithoutUnitHeading", "%{\nuses calclex;\n%}\n%%\ns : ;\n",
                     "/p/g/calclex.l", "%%\n", false},
        TPairingCase{"MentionIsNoReference",
                     "%{\nprogram calc;\n(* uses calc *)\n%}\n%%\ns : ;\n%%\nbegin calc end.\n",
                     "/p/g/calc.l", "%{\nunit calc;\n%}\n%%\n", false},
        TPairingCase{"IncludeThroughTheSearchPath", "%%\ns : ;\n%%\n{$I calclex.pas}\n",
                     "/p/other/calclex.l", "", true, "/p/other/"},
        TPairingCase{"UsesThroughTheSearchPath", "%{\nuses calclex;\n%}\n%%\ns : ;\n",
                     "/p/other/calclex.l", "%{\nunit calclex;\n%}\n%%\n", true, "/p/other"},
        TPairingCase{"SearchPathElsewhere", "%%\ns : ;\n%%\n{$I calclex.pas}\n",
                     "/p/other/calclex.l", "", false, "/p/third"},
        TPairingCase{"CGrammarsDoNotPair",
                     "%{\n#include <x.h>\n%}\n%%\ns : ;\n%%\n{$I calclex.pas}\n", "/p/g/calclex.l",
                     "", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Four references give six candidates. Each of the two units is tried as written and in lower
// case. sub/calclex.pas is already in lower case and gives one. Sub/CalcLex gives its written
// form, while its lower-case form is the path just listed and is not repeated.
TEST(PairingTest, CandidatesAreTheScannerSourcesTheGrammarNames) {
  const std::string Grammar =
      "%{\nuses LexLib, YaccLib;\n%}\n%%\ns : ;\n%%\n{$I sub/calclex.pas}\n{$I Sub/CalcLex}\n";
  // Each spelling the compiler tries that can end in the generated ".pas", in its order.
  EXPECT_EQ(
      ScannerCandidates(Grammar, "/p/g/calc.y"),
      (std::vector<std::string>{"/p/g/LexLib.l", "/p/g/lexlib.l", "/p/g/YaccLib.l",
                                "/p/g/yacclib.l", "/p/g/sub/calclex.l", "/p/g/Sub/CalcLex.l"}));
  // Guards the index on the next line. References are counted before spellings are tried, hence
  // four here and not six.
  ASSERT_EQ(ScannerReferences(Grammar).size(), 4u);
  EXPECT_EQ(ScannerReferences(Grammar)[2].Line, 7);
}

// The texts come from the corpus, but the paths are chosen here and differ from the files' own
// names, since pairing goes by the path it is given. The last two checks pass the same texts and
// change only the case of one letter in the scanner's path.
TEST(PairingTest, TheCorpusTPGrammarsPairWithTheirScanners) {
  if (!HaveCorpus()) GTEST_SKIP() << "no grammar corpus at " << CorpusDir();
  // Under the names their include directives give them.
  EXPECT_TRUE(IsScannerOf(ReadText(CorpusDir() / "yacc" / "tply-pas.y"), "/p/pas.y",
                          ReadText(CorpusDir() / "lex" / "tply-paslex.l"), "/p/paslex.l"));
  EXPECT_TRUE(IsScannerOf(ReadText(CorpusDir() / "yacc" / "thinksql-Sql.y"), "/p/Sql.y",
                          ReadText(CorpusDir() / "lex" / "thinksql-Sqllex.l"), "/p/sqllex.l"));
  // {$INCLUDE sqllex} does not reach Sqllex.pas on a file system that tells case apart.
  EXPECT_FALSE(IsScannerOf(ReadText(CorpusDir() / "yacc" / "thinksql-Sql.y"), "/p/Sql.y",
                           ReadText(CorpusDir() / "lex" / "thinksql-Sqllex.l"), "/p/Sqllex.l"));
}

}  // namespace
