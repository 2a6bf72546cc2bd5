// The grammar model: golden files (golden/regenerate.sh rewrites them), tables of the things a
// reader most easily gets wrong, the lookups the window uses, every corpus file, bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "AnalysisTestSupport.h"
#include "GrammarChecks.h"
#include "GrammarModel.h"
#include "GrammarOutline.h"
#include "ModelDump.h"
#include "RulePlaces.h"

namespace {

namespace fs = std::filesystem;

// A newline at the very end adds no empty line, and an empty text gives no lines. ExpectSameText
// therefore does not notice whether the final newline is there. A '\r' before the newline stays
// part of the line.
std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// Compares line by line and reports the first difference alone, since one inserted line would
// shift the lines after it and make most of them differ too.
void ExpectSameText(const std::string& Name, const std::string& Want, const std::string& Got) {
  const std::vector<std::string> W = LinesOf(Want), G = LinesOf(Got);
  for (size_t I = 0; I < std::max(W.size(), G.size()); ++I) {
    const std::string A = I < W.size() ? W[I] : "(none)";
    const std::string B = I < G.size() ? G[I] : "(none)";
    if (A != B) {
      // A failure that does not end the test, so the caller's loop goes on to its next file.
      ADD_FAILURE() << Name << " line " << I + 1 << "\n  reference: " << A << "\n  now:       " << B
                    << "\n(golden/regenerate.sh rewrites the references)";
      return;
    }
  }
}

TEST(GrammarGoldenTest, ModelsMatchTheReferences) {
  const fs::path Dir = DataDir() / "golden";
  int Inputs = 0;
  for (const auto& Entry : fs::directory_iterator(Dir)) {
    const fs::path Input = Entry.path();
    // The references and corpus.txt lie in the same folder and are passed over here.
    if (Input.extension() != ".y" && Input.extension() != ".l") continue;
    ++Inputs;
    // The ending is added, not replaced: calc.y has its reference in calc.y.model. A grammar and a
    // scanner with the same base name thus keep separate references.
    const fs::path Reference = Input.string() + ".model";
    ASSERT_TRUE(fs::exists(Reference)) << "no reference for " << Input;
    ExpectSameText(Input.filename().string(), ReadText(Reference),
                   ModelDump(ReadText(Input), LanguageOfFile(Input.string())));
  }
  // Without a lower bound a folder with no inputs would pass, as the loop would compare nothing.
  EXPECT_GE(Inputs, 5);
}

TEST(GrammarGoldenTest, CorpusModelsMatchTheReferences) {
  if (!HaveCorpus()) GTEST_SKIP() << "no grammar corpus at " << CorpusDir();
  // corpus.txt has one path per line, relative to the corpus folder. A blank line would be taken
  // as a name too.
  for (const std::string& Name : LinesOf(ReadText(DataDir() / "golden" / "corpus.txt"))) {
    const fs::path Input = CorpusDir() / Name;
    // The reference is found by file name without its folder, so names in corpus.txt must differ
    // even between the yacc and lex folders.
    const fs::path Reference =
        DataDir() / "golden" / "corpus" / (Input.filename().string() + ".model");
    ExpectSameText(Name, ReadText(Reference), ModelDump(ReadText(Input), LanguageOfFile(Name)));
  }
}

// ---- tables

std::string TextOfPlace(std::string_view Text, const TSourcePlace& Place) {
  // Turns a line and column, both counted from 1, into a byte offset by stepping over Line - 1
  // newlines. The place must lie in the text: when the newlines run out, find gives npos and
  // adding 1 wraps round to 0.
  auto Offset = [&](int Line, int Column) {
    size_t P = 0;
    for (int L = 1; L < Line; ++L) P = Text.find('\n', P) + 1;
    return P + static_cast<size_t>(Column - 1);
  };
  const size_t Begin = Offset(Place.Line, Place.Column);
  // The end column is that of the last character, not the one after it, hence the + 1. For "%%\na
  // : B { x := 1; } ;" the action runs from 2:7 to 2:17, offsets 9 to 19, which makes 11
  // characters.
  return std::string(Text.substr(Begin, Offset(Place.EndLine, Place.EndColumn) + 1 - Begin));
}

// Sources for the two ways an action ends. In C the braces are balanced, and those in strings,
// characters and comments do not count. In Pascal the first "}" outside a string ends it, and the
// old form that opens with "=" ends at the first ";" outside a string. Each source must hold
// exactly two rules, with the action in the first.
struct TActionCase {
  const char* Name;
  const char* Source;  // the rules section; "%%\n" is put in front
  const char* Action;  // the text of the first action, braces included
};

class YaccActionTest : public ::testing::TestWithParam<TActionCase> {};

TEST_P(YaccActionTest, EndsWhereTheGeneratorEndsIt) {
  const TActionCase& Case = GetParam();
  // The C cases have their #include after the rules, so how the first action is read depends on
  // text that comes later.
  const std::string Text = std::string("%%\n") + Case.Source;
  const TGrammarModel Model = ParseYaccGrammar(Text);
  ASSERT_FALSE(Model.Actions.empty());
  // Comparing the text cut out at the place tests the start and the end together.
  EXPECT_EQ(TextOfPlace(Text, Model.Actions[0].Code.Place), Case.Action);
  // The message is built only when the check fails, and then there is a first fault to index.
  EXPECT_TRUE(Model.Faults.empty()) << Model.Faults[0].Text;
  // An action that ends too late would swallow rule b, and one that ends too early would leave
  // code to be read as grammar.
  ASSERT_EQ(Model.Rules.size(), 2u) << "the rule after the action is read";
}

// A "#include" makes the code C; without one it is TP's Pascal.
INSTANTIATE_TEST_SUITE_P(
    Cases, YaccActionTest,
    ::testing::Values(
        TActionCase{"CNested", "a : B { if (x) { y(); } }\n  ;\nb : B ;\n%{\n#include <x.h>\n%}\n",
                    "{ if (x) { y(); } }"},
        TActionCase{"CBraceInString",
                    "a : B { s = \"}\"; }\n  ;\nb : B ;\n%{\n#include <x.h>\n%}\n",
                    "{ s = \"}\"; }"},
        TActionCase{"CBraceInChar",
                    "a : B { c = '}'; d = '\\''; }\nb : B ;\n%{\n#include <x.h>\n%}\n",
                    "{ c = '}'; d = '\\''; }"},
        TActionCase{"CBraceInComments",
                    "a : B { /* } */ x(); // }\n  }\nb : B ;\n%{\n#include <x.h>\n%}\n",
                    "{ /* } */ x(); // }\n  }"},
        TActionCase{"PascalFirstBrace", "a : B { x := 1; } ;\nb : B ;\n", "{ x := 1; }"},
        TActionCase{"PascalBraceInString", "a : B { writeln('}'); }\nb : B ;\n",
                    "{ writeln('}'); }"},
        TActionCase{"PascalOverLines", "a : B {\n  x := 1;\n  y := 2; }\nb : B\n",
                    "{\n  x := 1;\n  y := 2; }"},
        TActionCase{"PascalOldEquals", "a : B = writeln('a;b');\nb : B\n", "= writeln('a;b');"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// One scanner rule and what its action returns, in the order of the text and separated by blanks.
// An empty Returned means that no token is returned, as for the plain number in "return 0".
struct TReturnCase {
  const char* Name;
  const char* Rule;      // one rule of the rules section
  const char* Returned;  // the names returned, "*" for a character computed at run time
};

class LexReturnTest : public ::testing::TestWithParam<TReturnCase> {};

TEST_P(LexReturnTest, TheActionsTokensAreFound) {
  const TReturnCase& Case = GetParam();
  // True when the name starts with "C", so a case's name chooses its language. A Pascal case must
  // not be given a name that begins with that letter.
  const bool C = std::string(Case.Name).rfind("C", 0) == 0;
  const std::string Text =
      std::string(C ? "%{\n#include \"y.tab.h\"\n%}\n" : "") + "%%\n" + Case.Rule + "\n";
  const TGrammarModel Model = ParseLexScanner(Text);
  // Checks that an action over several lines, even one with a blank line in it, is still one rule.
  // It also guards the index below.
  ASSERT_EQ(Model.LexRules.size(), 1u);
  std::string Returned;
  for (const TLexReturn& R : ReturnsOf(Model, Model.LexRules[0])) {
    if (!Returned.empty()) Returned += ' ';
    // A negative Occurrence stands for a character known only at run time. Otherwise it is an
    // index into Occurrences, whose Symbol is in turn an index into Symbols, where the name is.
    Returned += R.Occurrence < 0
                    ? "*"
                    : Model
                          .Symbols[static_cast<size_t>(
                              Model.Occurrences[static_cast<size_t>(R.Occurrence)].Symbol)]
                          .Name;
  }
  EXPECT_EQ(Returned, Case.Returned);
}

// Names come back as the scanner writes them: returnc(#35) gives "#35" and not the character. The
// cases with comments and strings hold a return that must not be found beside one that must.
INSTANTIATE_TEST_SUITE_P(
    Cases, LexReturnTest,
    ::testing::Values(
        TReturnCase{"PascalReturn", "[0-9]+  return(NUM);", "NUM"},
        TReturnCase{"PascalCase", "[0-9]+  RETURN ( NUM );", "NUM"},
        TReturnCase{"PascalReturnc", "\"+\"  returnc('+');", "'+'"},
        TReturnCase{"PascalReturncCode", "\"#\"  returnc(#35);", "#35"},
        TReturnCase{"PascalReturncText", ".  returnc(yytext[1]);", "*"},
        TReturnCase{"PascalOverLines",
                    "x  begin\n     if a then return(A)\n\n     else return(B);\n   end;", "A B"},
        TReturnCase{"PascalNotInComment", "x  begin { return(A) } (* return(B) *) return(C) end;",
                    "C"},
        TReturnCase{"PascalNotInString", "x  begin writeln('return(A)'); return(C) end;", "C"},
        TReturnCase{"CBare", "[0-9]+  return NUM;", "NUM"},
        TReturnCase{"CParens", "[0-9]+  { return (NUM); }", "NUM"},
        TReturnCase{"CChar", "\"+\"  return '+';", "'+'"},
        TReturnCase{"CText", ".  return yytext[0];", "*"},
        TReturnCase{"CNumberIsNoToken", "x  return 0;", ""},
        TReturnCase{"COverLines", "x  {\n  if (a)\n    return A;\n  return B;\n}", "A B"},
        TReturnCase{"CNotInString", "x  { puts(\"return A;\"); return C; }", "C"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(LexModelTest, PatternsEndAtTheFirstBlankOutsideQuotesClassesAndBraces) {
  // The first pattern has a blank in quotes and another in a class, where "}" is an ordinary
  // character too. In the second, the escaped "]" does not close the class and the escaped blank
  // after it belongs to the pattern, so the pattern ends at the two blanks before z.
  const std::string Text = "D [0-9]\n%%\n\"a b\"{D}[ }]+ x;\n<S1,S2>^[^ \\]]\\ y  z;\n";
  const TGrammarModel Model = ParseLexScanner(Text);
  ASSERT_EQ(Model.LexRules.size(), 2u);
  EXPECT_EQ(Model.LexRules[0].Pattern, "\"a b\"{D}[ }]+");
  EXPECT_EQ(Model.LexRules[1].Pattern, "<S1,S2>^[^ \\]]\\ y");
  EXPECT_EQ(Model.LexRules[1].Conditions.size(), 2u);
  EXPECT_EQ(TextOfPlace(Text, Model.LexRules[1].Action.Place), "z;");
  EXPECT_EQ(ReferencesTo(Model, FindSymbol(Model, "D", TSymbolKind::skDefinition)).size(), 2u);
}

// ---- lookups

TEST(GrammarLookupTest, SymbolAtAPlaceItsDefinitionAndReferences) {
  const std::string Text = "%token NUM\n%%\nexpr : expr '+' term\n     | term ;\nterm : NUM ;\n";
  const TGrammarModel Model = ParseYaccGrammar(Text);
  // "term" used on line 3, columns 17-20; its rule on line 5.
  for (int Column : {17, 20}) {
    const int O = OccurrenceAt(Model, 3, Column);
    // Stops here when nothing is found, because O is used as an index on the next line.
    ASSERT_GE(O, 0) << Column;
    const int Symbol = Model.Occurrences[static_cast<size_t>(O)].Symbol;
    EXPECT_EQ(Model.Symbols[static_cast<size_t>(Symbol)].Name, "term");
    const TOccurrence& Definition =
        Model.Occurrences[static_cast<size_t>(DefinitionOf(Model, Symbol))];
    // The definition of a nonterminal is the left side of its rule, although two uses stand before
    // it in the text.
    EXPECT_EQ(std::make_pair(Definition.Line, Definition.Column), std::make_pair(5, 1));
    std::vector<std::pair<int, int>> Places;
    for (int R : ReferencesTo(Model, Symbol))
      Places.emplace_back(Model.Occurrences[static_cast<size_t>(R)].Line,
                          Model.Occurrences[static_cast<size_t>(R)].Column);
    EXPECT_EQ(Places, (std::vector<std::pair<int, int>>{{3, 17}, {4, 8}, {5, 1}}));
  }
  EXPECT_EQ(OccurrenceAt(Model, 3, 16), -1) << "the blank before term";
  EXPECT_EQ(OccurrenceAt(Model, 3, 21), -1) << "after the line's end";
  // A token to its declaration.
  const int Num = FindSymbol(Model, "NUM");
  // DefinitionOf gives an index into Occurrences, for a token the one of its %token line.
  EXPECT_EQ(Model.Occurrences[static_cast<size_t>(DefinitionOf(Model, Num))].Line, 1);
}

TEST(GrammarLookupTest, ScannerAndGrammarFindEachOthersTokensAndCharacters) {
  // Pascal: kwNum and KWNUM are one constant; #43 is '+'.
  const TGrammarModel Lex = ParseLexScanner("%%\n[0-9]+  return(kwNum);\n\"+\" returnc(#43);\n");
  const TGrammarModel Yacc = ParseYaccGrammar("%token KWNUM\n%%\ns : KWNUM '+' KWNUM ;\n");
  // Gives the symbol at a place, or -1 when there is no name there. A symbol is an index into its
  // own model, so it means nothing in the other one until CounterpartSymbol has translated it.
  auto SymbolAt = [](const TGrammarModel& Model, int Line, int Column) {
    const int O = OccurrenceAt(Model, Line, Column);
    return O < 0 ? -1 : Model.Occurrences[static_cast<size_t>(O)].Symbol;
  };
  // Column 17 is the second letter of kwNum, which starts at 16; any column inside a name will do.
  const int Returned = SymbolAt(Lex, 2, 17);
  const int Token = CounterpartSymbol(Lex, Returned, Yacc);
  ASSERT_GE(Token, 0);
  EXPECT_EQ(Yacc.Occurrences[static_cast<size_t>(DefinitionOf(Yacc, Token))].Line, 1);
  // The declaration and the two uses in the rule.
  EXPECT_EQ(ReferencesTo(Yacc, Token).size(), 3u);
  EXPECT_EQ(CounterpartSymbol(Yacc, Token, Lex), Returned) << "and back";
  const int Plus = CounterpartSymbol(Lex, SymbolAt(Lex, 3, 13), Yacc);
  ASSERT_GE(Plus, 0);
  // The counterpart has the grammar's spelling, while the scanner wrote #43.
  EXPECT_EQ(Yacc.Symbols[static_cast<size_t>(Plus)].Name, "'+'");
  // C is case-sensitive.
  const TGrammarModel CLex = ParseLexScanner("%{\n#include \"y.tab.h\"\n%}\n%%\nx return kwNum;\n");
  // The grammar is the same Pascal one as before. That the scanner is C is enough for kwNum and
  // KWNUM to be different names.
  EXPECT_EQ(CounterpartSymbol(CLex, SymbolAt(CLex, 5, 10), Yacc), -1);
}

TEST(GrammarLookupTest, AScannersNamesKeepTheirKinds) {
  // A definition, a start condition and a token may share a name in a scanner.
  const TGrammarModel Model = ParseLexScanner("%s NUM\nNUM [0-9]+\n%%\n<NUM>{NUM} return(NUM);\n");
  const int Definition = FindSymbol(Model, "NUM", TSymbolKind::skDefinition);
  const int Condition = FindSymbol(Model, "NUM", TSymbolKind::skStartCondition);
  const int Token = FindSymbol(Model, "NUM", TSymbolKind::skToken);
  ASSERT_GE(Definition, 0);
  ASSERT_GE(Condition, 0);
  ASSERT_GE(Token, 0);
  EXPECT_EQ(ReferencesTo(Model, Definition).size(), 2u);
  EXPECT_EQ(ReferencesTo(Model, Condition).size(), 2u);
  EXPECT_EQ(ReferencesTo(Model, Token).size(), 1u);
  EXPECT_EQ(FindSymbol(Model, "NUM"), Token) << "the plain lookup prefers the token";
}

// ---- every corpus file, and what any model must satisfy

// The model is consistent with its text: occurrences in file order, each a name on its line
// that OccurrenceAt finds again; folds within the text; outline in file order.
void ExpectConsistent(const std::string& Name, std::string_view Text, const TGrammarModel& Model) {
  // Splits the text again without the model's help, so that the line count and columns can be
  // checked against it. "\n", "\r\n" and a lone "\r" each end a line. Unlike LinesOf, it counts an
  // empty last line after a final newline. The lines are views, so Text must outlive them.
  const std::vector<std::string_view> Lines = [&] {
    std::vector<std::string_view> Out;
    size_t P = 0;
    // The test is <= and not <, so that "a\n" gives "a" and then an empty line, and an empty text
    // gives one empty line.
    while (P <= Text.size()) {
      size_t E = P;
      while (E < Text.size() && Text[E] != '\n' && Text[E] != '\r') ++E;
      Out.push_back(Text.substr(P, E - P));
      if (E >= Text.size()) break;
      P = E + (Text[E] == '\r' && E + 1 < Text.size() && Text[E + 1] == '\n' ? 2 : 1);
    }
    return Out;
  }();
  // ASSERT leaves only this function, not the test that called it. A caller that wants to stop
  // must ask HasFatalFailure itself, as MutatedSourcesStayConsistent does.
  ASSERT_EQ(Model.LineCount, static_cast<int>(Lines.size())) << Name;
  std::pair<int, int> Previous{0, 0};
  for (size_t I = 0; I < Model.Occurrences.size(); ++I) {
    const TOccurrence& O = Model.Occurrences[I];
    const std::pair<int, int> Place{O.Line, O.Column};
    // Strictly increasing, so two occurrences cannot share a place. The start value {0, 0} lies
    // before the first possible place, 1:1.
    ASSERT_LT(Previous, Place) << Name << ": occurrence " << I << " out of order";
    Previous = Place;
    ASSERT_GE(O.Line, 1);
    ASSERT_LE(O.Line, Model.LineCount);
    const std::string_view Line = Lines[static_cast<size_t>(O.Line - 1)];
    ASSERT_GE(O.Length, 1);
    // Has to come before the substr below, which throws when it starts past the line's end.
    ASSERT_LE(static_cast<size_t>(O.Column - 1 + O.Length), Line.size()) << Name << " " << O.Line;
    EXPECT_EQ(Line.substr(static_cast<size_t>(O.Column - 1), static_cast<size_t>(O.Length)),
              Model.Symbols[static_cast<size_t>(O.Symbol)].Name)
        << Name << " " << O.Line << ":" << O.Column;
    // Asks for the last column of the name. A length that is off by one, or an overlap with the
    // next name, would give -1 or another index.
    ASSERT_EQ(OccurrenceAt(Model, O.Line, O.Column + O.Length - 1), static_cast<int>(I));
  }
  for (const TFoldRange& Fold : Model.Folds) {
    // A fold covers at least two lines; one that starts and ends on the same line is an error.
    ASSERT_LT(Fold.FirstLine, Fold.LastLine) << Name;
    ASSERT_GE(Fold.FirstLine, 1);
    ASSERT_LE(Fold.LastLine, Model.LineCount) << Name;
  }
  // Every stretch of code the model keeps lies inside the text.
  std::vector<TCodeSpan> Spans = Model.CodeBlocks;
  Spans.insert(Spans.end(), Model.CodeLines.begin(), Model.CodeLines.end());
  for (const TDeclaration& D : Model.Declarations)
    Spans.insert(Spans.end(), D.Code.begin(), D.Code.end());
  for (const TAction& Action : Model.Actions) Spans.push_back(Action.Code);
  for (const TLexRule& Rule : Model.LexRules) Spans.push_back(Rule.Action);
  // Tail is looked at only when HasTail says that the text has one.
  if (Model.HasTail) Spans.push_back(Model.Tail);
  for (const TCodeSpan& Span : Spans) {
    // Begin and End are byte offsets, with End just after the last byte. An empty stretch is
    // allowed, and so is one that ends where the text ends.
    ASSERT_LE(Span.Begin, Span.End) << Name;
    ASSERT_LE(Span.End, Text.size()) << Name << ": a stretch of code past the text's end";
  }
  const std::vector<TOutlineEntry> Outline = GrammarOutline(Model);
  // Neighbours are compared, beginning with the second entry, so an outline of none or one passes.
  // Entries may share a place here, which occurrences may not.
  for (size_t I = 1; I < Outline.size(); ++I)
    ASSERT_LE(std::make_pair(Outline[I - 1].Line, Outline[I - 1].Column),
              std::make_pair(Outline[I].Line, Outline[I].Column))
        << Name;
}

TEST(GrammarCorpusTest, EveryFileGivesAnOutlineWithoutFaults) {
  if (!HaveCorpus()) GTEST_SKIP() << "no grammar corpus at " << CorpusDir();
  int Files = 0;
  for (const char* Folder : {"yacc", "lex"})
    for (const auto& Entry : fs::directory_iterator(CorpusDir() / Folder)) {
      const std::string Name = Entry.path().filename().string();
      const std::string Text = ReadText(Entry.path());
      const TGrammarModel Model = ParseGrammarSource(Text, LanguageOfFile(Name));
      ++Files;
      EXPECT_TRUE(Model.Faults.empty())
          << Name << ": " << Model.Faults[0].Line << ": " << Model.Faults[0].Text;
      EXPECT_GE(Model.Sections.size(), 2u) << Name;  // some end without a second %%
      // A grammar fills Rules and a scanner fills LexRules, so one check serves both folders.
      EXPECT_FALSE(Model.Rules.empty() && Model.LexRules.empty()) << Name;
      ExpectConsistent(Name, Text, Model);
    }
  // Keeps an incomplete corpus from passing as if it had been read.
  EXPECT_GE(Files, 30);
}

// ---- bad input

TEST(GrammarBadInputTest, AnUnclosedActionKeepsTheRulesAroundIt) {
  // C: the braces of line 3 never balance; the reader resumes at the next rule.
  const std::string C =
      "%{\n#include <x.h>\n%}\n%%\na : A { if (x) { y(); }\n  ;\nb : B { z(); } ;\n";
  const TGrammarModel Model = ParseYaccGrammar(C);
  ASSERT_EQ(Model.Faults.size(), 1u);
  // The fault stands at the "{" that opens the action, not at the place where the reader gave up.
  EXPECT_EQ(std::make_pair(Model.Faults[0].Line, Model.Faults[0].Column), std::make_pair(5, 7));
  ASSERT_EQ(Model.Rules.size(), 2u);
  EXPECT_EQ(Model.Actions[0].Code.Place.EndLine, 6);
  EXPECT_EQ(Model.Actions[1].Code.Place.Line, 7);
  // TP: no "}" anywhere after the "{".
  const TGrammarModel Pascal = ParseYaccGrammar("%%\na : A\n  ;\nb : B { x := 1;\nc : C ;\n");
  ASSERT_EQ(Pascal.Faults.size(), 1u);
  EXPECT_EQ(Pascal.Faults[0].Line, 4);
  // Rule c comes after the unclosed brace and is still found, although in Pascal no "}" follows at
  // all.
  EXPECT_EQ(Pascal.Rules.size(), 3u);
}

TEST(GrammarBadInputTest, EachFaultIsReportedWhereItStarts) {
  struct TCase {
    const char* Source;
    TGrammarLanguage Language;
    int Line;
    const char* Text;
  };
  for (const TCase& Case : {
           TCase{"%{\nprogram x;\n%token A\n", TGrammarLanguage::glYacc, 1,
                 "unterminated %{ block: no %}"},
           TCase{"%token A\n/* no end\n%%\na : A ;\n", TGrammarLanguage::glYacc, 2,
                 "unterminated comment"},
           TCase{"%token A\na : A ;\n", TGrammarLanguage::glYacc, 3,
                 "no %% before the rules: the grammar has no rules section"},
           TCase{"%{\nvar x;\n%%\nx return(X);\n", TGrammarLanguage::glLex, 1,
                 "unterminated %{ block: no %}"},
           TCase{"D [0-9]\n", TGrammarLanguage::glLex, 2,
                 "no %% before the rules: the scanner has no rules section"},
       }) {
    const TGrammarModel Model = ParseGrammarSource(Case.Source, Case.Language);
    // At least one fault, since an early one may bring others with it. The checks below look at
    // the first.
    ASSERT_FALSE(Model.Faults.empty()) << Case.Source;
    EXPECT_EQ(Model.Faults[0].Line, Case.Line) << Case.Source;
    EXPECT_EQ(Model.Faults[0].Text, Case.Text);
    EXPECT_EQ(Model.Faults[0].Severity, TSeverity::svError);
  }
  // What came before a fault stays: the declarations of a grammar without rules, and the
  // rules after an unterminated %{ that a %% line ends.
  EXPECT_EQ(ParseYaccGrammar("%token A B\n%left C\n").Declarations.size(), 2u);
  // The same scanner as in the table above: its error is reported, and its rule is kept as well.
  EXPECT_EQ(ParseLexScanner("%{\nvar x;\n%%\nx return(X);\n").LexRules.size(), 1u);
}

TEST(GrammarBadInputTest, AnActionCutOffByTheTextsEndStaysInsideIt) {
  // "%%=" opens an old-style "= statement;" action on the text's last byte. The text is a heap
  // block of exactly its bytes, with no NUL after it, so that AddressSanitizer sees a read past
  // the end; the checks walk every action's code.
  for (const std::string_view Source : {"%%=", "%%\na : A =", "%%\na : A = "}) {
    const std::unique_ptr<char[]> Bytes(new char[Source.size()]);
    std::memcpy(Bytes.get(), Source.data(), Source.size());
    // A view over the copy. The string literals in the list have a NUL behind them, so reading
    // them directly would hide a step of one byte past the end.
    const std::string_view Text(Bytes.get(), Source.size());
    const TGrammarModel Model = ParseYaccGrammar(Text);
    ExpectConsistent(std::string(Source), Text, Model);
    ASSERT_EQ(Model.Faults.size(), 1u) << Source;
    EXPECT_EQ(Model.Faults[0].Text, "unterminated action: no closing ;");
    CheckGrammar({Model, Text});
    // The form that takes the text; the mutation test calls the one that takes a model.
    RulePlaces(Text);
  }
}

TEST(GrammarBadInputTest, HugeLinesAndBinaryBytesAreReadInLinearTime) {
  // A 5 MB line of symbols, one of unclosed braces, one of quotes, and binary bytes: each is
  // read at all (no hang, no crash) and the model stays consistent.
  std::string Symbols = "%token A\n%%\ns : ";
  while (Symbols.size() < 5'000'000) Symbols += "A s ";
  Symbols += ";\n";
  const TGrammarModel Model = ParseYaccGrammar(Symbols);
  EXPECT_TRUE(Model.Faults.empty());
  // Each pass of the loop adds four bytes and two names, so five million bytes give about 2.5
  // million occurrences, well above the bound.
  EXPECT_GT(Model.Occurrences.size(), 1'000'000u);
  // This calls OccurrenceAt once for each of those names. The lookup must therefore be fast as
  // well, or this line alone would take far too long.
  ExpectConsistent("symbols", Symbols, Model);

  std::string Braces = "%%\n";
  // Each line opens two braces and closes none. The reader has to recover 20000 times, and a
  // search to the end of the text for each action would make the time grow with the square of the
  // lines.
  for (int I = 0; I < 20000; ++I) Braces += "a : A { if (x) {\n";  // C: every action runs away
  Braces = "%{\n#include <x.h>\n%}\n" + Braces;
  const TGrammarModel Runaway = ParseYaccGrammar(Braces);
  EXPECT_EQ(Runaway.Rules.size(), 20000u);
  ExpectConsistent("braces", Braces, Runaway);

  std::string Binary;
  // A fixed seed, so that a failure comes back on the next run with the same bytes.
  std::mt19937 Random(14);
  for (int I = 0; I < 200000; ++I) Binary += static_cast<char>(Random() % 256);
  // The prefixes put the bytes first where declarations stand, then among the rules, and then both
  // among the rules and after a second %%.
  for (const std::string& Text : {Binary, "%%\n" + Binary, "%%\n" + Binary + "\n%%\n" + Binary}) {
    for (TGrammarLanguage Language : {TGrammarLanguage::glYacc, TGrammarLanguage::glLex}) {
      // Nothing is asked about faults here; the model only has to agree with its text.
      const TGrammarModel Any = ParseGrammarSource(Text, Language);
      ExpectConsistent("binary", Text, Any);
    }
  }
  std::string Lex = "%%\n";
  while (Lex.size() < 5'000'000) Lex += "\"a\\\"b\"[x]{y}'";  // a quote that never closes
  // The same line is read as a grammar and as a scanner, because quotes, classes and braces mean
  // different things to the two.
  for (TGrammarLanguage Language : {TGrammarLanguage::glYacc, TGrammarLanguage::glLex})
    ExpectConsistent("quotes", Lex, ParseGrammarSource(Lex, Language));
}

TEST(GrammarBadInputTest, MutatedSourcesStayConsistent) {
  // Small sources cut, spliced and sprinkled with the bytes that open and close things.
  const std::vector<std::string> Sources = {ReadText(DataDir() / "golden" / "calc.y"),
                                            ReadText(DataDir() / "golden" / "bison-features.y"),
                                            ReadText(DataDir() / "golden" / "calclex.l"),
                                            ReadText(DataDir() / "golden" / "flex-features.l")};
  // Characters that begin or end strings, comments, code, classes and sections, along with both
  // line-end characters. One of them in a wrong place changes how the text after it is read.
  const std::string Openers = "{}[]()<>'\"%/*|:;$\n\r\\#";
  std::mt19937 Random(1414);
  for (int Round = 0; Round < 400; ++Round) {
    std::string Text = Sources[Random() % Sources.size()];
    // One to six edits, each made on the result of the one before.
    for (int Edit = 0, Edits = 1 + static_cast<int>(Random() % 6); Edit < Edits; ++Edit) {
      // The end of the text is a possible place too. Adding 1 also keeps the divisor from being
      // zero.
      const size_t At = Random() % (Text.size() + 1);
      switch (Random() % 3) {
        case 0:
          Text.insert(At, 1, Openers[Random() % Openers.size()]);
          break;
        case 1:
          // Takes away up to 39 bytes; erase stops at the end of the text when fewer are left.
          Text.erase(At, Random() % 40);
          break;
        default:
          // substr makes a copy, so the text can be inserted into itself. The text must not be
          // empty here, because its size is the divisor. Five earlier edits can remove at most 195
          // bytes, so each source has to be longer than that.
          Text.insert(At, Text.substr(Random() % Text.size(), Random() % 80));
          break;
      }
    }
    // Both readers get each text, so a mutated scanner is also read as a grammar and the other way
    // round.
    for (TGrammarLanguage Language : {TGrammarLanguage::glYacc, TGrammarLanguage::glLex}) {
      const TGrammarModel Model = ParseGrammarSource(Text, Language);
      ExpectConsistent("round " + std::to_string(Round), Text, Model);
      // Ends the test at the first inconsistent model, whose message carries the round's number.
      // Otherwise one error could repeat over hundreds of rounds.
      if (HasFatalFailure()) return;
      // The results of these two calls are dropped. They run so that the code which walks a model
      // meets damaged input too.
      RulePlaces(Model);
      ModelDump(Text, Language);
    }
  }
}

}  // namespace
