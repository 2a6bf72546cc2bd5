// Completion, hover and rename over the grammar model, on a small grammar and its scanner whose
// Pascal code names the tokens in other cases.
#include <gtest/gtest.h>

#include <string>

#include "QuickFixes.h"
#include "SymbolHelp.h"

namespace {

const std::string Grammar =
    "%{\n"
    "var total : Integer;\n"
    "%}\n"
    "%token <Real> NUM\n"
    "%token PLUS\n"
    "%type <Real> expr\n"
    "%%\n"
    "input : /* empty */\n"
    "      | input expr '\\n'   { writeln($2); }\n"
    "      ;\n"
    "expr  : expr PLUS NUM     { $$ := $1 + $3; if yychar = num then total := 1; }\n"
    "      | NUM               { $$ := $1; }\n"
    "      ;\n"
    "%%\n"
    "begin\n"
    "  if yylex = Num then total := 0; { NUM in a comment stays }\n"
    "  writeln('NUM');\n"
    "end.\n";

const std::string Scanner =
    "%start COMMENT\n"
    "D [0-9]\n"
    "%%\n"
    "{D}+          return(NUM);\n"
    "\"+\"           return(PLUS);\n"
    "<COMMENT>.    start(COMMENT);\n"
    "%%\n";

// The pages point to the models beside them, so the models come first and a TPair has to outlive
// the pages taken from it. A copy would still point into the original, which is why the tests
// build their own.
struct TPair {
  TGrammarModel YaccModel = ParseYaccGrammar(Grammar);
  TGrammarModel LexModel = ParseLexScanner(Scanner);
  THelpPage Yacc{Grammar, &YaccModel, "calc.y"};
  THelpPage Lex{Scanner, &LexModel, "calclex.l"};
};

// The place of the Nth (from 0) occurrence of Marker in Text, plus Skip bytes.
TBytePlace At(const std::string& Text, const std::string& Marker, std::size_t Skip = 0,
              int Nth = 0) {
  std::size_t Found = Text.find(Marker);
  for (int I = 0; I < Nth; ++I) Found = Text.find(Marker, Found + 1);
  EXPECT_NE(Found, std::string::npos) << Marker;
  return PlaceOf(Text, Found + Skip);
}

// Applies the pairs in order, each to the text the former one left. The search goes on behind the
// inserted text, because a replacement may contain what it replaces: "<Real> NUM" is found again
// inside "<Real> NUMBER" and would loop forever.
std::string Replaced(std::string Text,
                     const std::vector<std::pair<std::string, std::string>>& Pairs) {
  for (const auto& [From, To] : Pairs)
    for (std::size_t At = Text.find(From); At != std::string::npos;
         At = Text.find(From, At + To.size()))
      Text.replace(At, From.size(), To);
  return Text;
}

TEST(SymbolHelp, RenameTable) {
  const TPair P;
  // The expected texts are built with markers that carry their surroundings, such as "PLUS NUM "
  // or "yylex = Num". The NUM in the comment and in the string matches none of them and so is
  // expected to stay.
  const struct {
    bool FromScanner;
    std::string Marker;
    // Bytes from the marker's start to the caret. In "<Real> NUM" 8 passes the seven bytes of
    // "<Real> " and lands on the U, so the caret works inside a name and not just at its start.
    std::size_t Skip;
    std::string NewName;
    std::string Yacc;  // the grammar after
    std::string Lex;   // the scanner after
  } Cases[] = {
      // A token from its declaration: rules, Pascal code of other cases, the scanner's return.
      {false, "<Real> NUM", 8, "NUMBER",
       Replaced(Grammar, {{"<Real> NUM", "<Real> NUMBER"},
                          {"PLUS NUM ", "PLUS NUMBER "},
                          {"| NUM  ", "| NUMBER  "},
                          {"yychar = num", "yychar = NUMBER"},
                          {"yylex = Num", "yylex = NUMBER"}}),
       Replaced(Scanner, {{"return(NUM)", "return(NUMBER)"}})},
      // The same from the scanner's return, to a name of another case.
      {true, "return(NUM)", 8, "Number",
       Replaced(Grammar, {{"<Real> NUM", "<Real> Number"},
                          {"PLUS NUM ", "PLUS Number "},
                          {"| NUM  ", "| Number  "},
                          {"yychar = num", "yychar = Number"},
                          {"yylex = Num", "yylex = Number"}}),
       Replaced(Scanner, {{"return(NUM)", "return(Number)"}})},
      // A nonterminal: its %type, its rule and its uses; not the scanner.
      {false, "expr  :", 0, "sum",
       Replaced(Grammar, {{"<Real> expr", "<Real> sum"},
                          {"input expr", "input sum"},
                          {"expr  : expr", "sum  : sum"}}),
       Scanner},
      // A definition and its {D}; a start condition, its prefix and start(S).
      {true, "{D}", 1, "DIGIT", Grammar,
       Replaced(Scanner, {{"D [", "DIGIT ["}, {"{D}", "{DIGIT}"}})},
      {true, "%start COMMENT", 8, "Remark", Grammar, Replaced(Scanner, {{"COMMENT", "Remark"}})},
  };
  for (const auto& C : Cases) {
    const THelpPage& Page = C.FromScanner ? P.Lex : P.Yacc;
    const THelpPage& Other = C.FromScanner ? P.Yacc : P.Lex;
    const TRenamePlan Plan =
        PlanRename(Page, &Other, At(std::string(Page.Text), C.Marker, C.Skip), C.NewName);
    ASSERT_TRUE(Plan.Ok()) << C.NewName << ": " << Plan.Error;
    // Edits[0] belongs to the page with the caret and Edits[1] to the other one, whichever of the
    // two is the grammar. The comparisons below turn that back into grammar and scanner; where a
    // page is expected unchanged, a stray edit in it fails the case.
    const std::string OwnAfter = ApplyEdits(Page.Text, Plan.Edits[0]);
    const std::string OtherAfter = ApplyEdits(Other.Text, Plan.Edits[1]);
    EXPECT_EQ(C.FromScanner ? OtherAfter : OwnAfter, C.Yacc) << C.NewName;
    EXPECT_EQ(C.FromScanner ? OwnAfter : OtherAfter, C.Lex) << C.NewName;
  }
  // The preview's lines: before and after, every edit on a line applied.
  const TRenamePlan Plan = PlanRename(P.Yacc, &P.Lex, At(Grammar, "<Real> NUM", 8), "N");
  ASSERT_TRUE(Plan.Ok());
  const auto Line = std::find_if(Plan.Edits[0].begin(), Plan.Edits[0].end(),
                                 [](const TTextEdit& E) { return E.Place.Line == 11; });
  ASSERT_NE(Line, Plan.Edits[0].end());
  EXPECT_EQ(Line->NewLine,
            "expr  : expr PLUS N     { $$ := $1 + $3; if yychar = N then total := 1; }");
  EXPECT_EQ(Plan.Edits[1].size(), 1u);
  // Lines count from 1 but this column from 0: "{D}+" and ten blanks take 14 bytes and "return("
  // seven more, so NUM starts at 21.
  EXPECT_EQ(Plan.Edits[1][0].Place, (TBytePlace{4, TByteColumn(21)}));
}

TEST(SymbolHelp, RenameRefusedWithTheReason) {
  const TPair P;
  const TBytePlace Num = At(Grammar, "<Real> NUM", 8);
  // The names already taken are tried in another case, plus for PLUS, d for D and Total for total,
  // as Pascal does not tell them apart. The scanner's D counts too, because the pair is passed.
  const struct {
    TBytePlace Caret;
    std::string NewName;
    // A part the reason must contain, not the whole of it: the case with a non-ASCII letter gives
    // the tail alone. A name of 10000 letters must come back cut to its first 40.
    std::string Error;
  } Cases[] = {
      {Num, "9lives", "'9lives' is not a name: a letter or '_', then letters, digits or '_'"},
      {Num, "", "'' is not a name: a letter or '_', then letters, digits or '_'"},
      {Num, "n\xc3\xa4me", "is not a name"},
      {Num, std::string(10000, 'a'),
       "'" + std::string(40, 'a') + "...' is longer than 255 characters"},
      {Num, "Begin", "'Begin' is a reserved word of Pascal"},
      {Num, "NUM", "the new name is the name it has"},
      {Num, "plus", "calc.y already has a token called PLUS"},
      {Num, "expr", "calc.y already has a nonterminal called expr"},
      // A symbol of the other page, an identifier of the code.
      {Num, "d", "calclex.l already has a definition called D"},
      {Num, "Total", "'Total' is already used in the code of calc.y on line 2 (total)"},
      {At(Grammar, "%%"), "X",
       "there is no token, nonterminal, definition or start condition here"},
      {At(Grammar, "'\\n'", 1), "X",
       "there is no token, nonterminal, definition or start condition here"},
  };
  for (const auto& C : Cases) {
    const TRenamePlan Plan = PlanRename(P.Yacc, &P.Lex, C.Caret, C.NewName);
    EXPECT_NE(Plan.Error.find(C.Error), std::string::npos)
        << C.NewName.substr(0, 20) << ": " << Plan.Error;
    // A refused plan carries no edits for either page, so a caller that applied it would change
    // nothing.
    EXPECT_TRUE(Plan.Edits[0].empty() && Plan.Edits[1].empty());
  }
  // Without the pair, the scanner's names do not refuse it.
  EXPECT_TRUE(PlanRename(P.Yacc, nullptr, Num, "D").Ok());
}

// Keeps the order of the list, so comparing labels checks the order as well as the content.
std::vector<std::string> Labels(const TCompletionList& List) {
  std::vector<std::string> Out;
  for (const TCompletionItem& I : List.Items) Out.push_back(I.Label);
  return Out;
}

TEST(SymbolHelp, CompletionAtPlaces) {
  const TPair P;
  using TList = std::vector<std::string>;
  // A directive after "%"; a token in a rule; the scanner's definitions and start conditions.
  EXPECT_EQ(Labels(CompletionAt(P.Yacc, &P.Lex, At(Grammar, "%token PLUS", 3))), TList({"%token"}));
  // "PLUS NUM" finds the rule and not the declaration, where a line break follows PLUS. Two bytes
  // in, the prefix is "PL".
  const TCompletionList InRule = CompletionAt(P.Yacc, &P.Lex, At(Grammar, "PLUS NUM", 2));
  EXPECT_EQ(Labels(InRule), TList({"PLUS"}));
  EXPECT_EQ(InRule.Prefix, "PL");
  // Start is where the prefix begins, not the caret, so a chosen label replaces the "PL" already
  // typed.
  EXPECT_EQ(InRule.Start, At(Grammar, "PLUS NUM"));
  EXPECT_EQ(Labels(CompletionAt(P.Lex, &P.Yacc, At(Scanner, "{D}", 1))), TList({"D"}));
  EXPECT_EQ(Labels(CompletionAt(P.Lex, &P.Yacc, At(Scanner, "<COMMENT>", 1))), TList({"COMMENT"}));
  // In a rule with no prefix: tokens, nonterminals and literals.
  const TList All = Labels(CompletionAt(P.Yacc, &P.Lex, At(Grammar, "| NUM", 2)));
  // Only the presence of these names is checked; the list may hold more, in whatever order.
  for (const char* Name : {"NUM", "PLUS", "input", "expr", "'\\n'"})
    EXPECT_NE(std::find(All.begin(), All.end(), Name), All.end()) << Name;
  // After return( in a scanner's action: the grammar's tokens.
  const TCompletionList Return = CompletionAt(P.Lex, &P.Yacc, At(Scanner, "return(NUM)", 7));
  // Both declared tokens have to be offered; the check also guards the access to the first item.
  ASSERT_GE(Return.Items.size(), 2u);
  EXPECT_EQ(Return.Items[0].Label, "NUM");
  EXPECT_EQ(Return.Items[0].Detail, "token of calc.y");
  // $ in an action: $$ and $1 ... $3 with the symbol and its type.
  const TCompletionList Dollar = CompletionAt(P.Yacc, &P.Lex, At(Grammar, "$1 + $3", 1));
  // The alternative is expr PLUS NUM, three symbols, so the values end at $3, with $$ for the left
  // side in front.
  EXPECT_EQ(Labels(Dollar), TList({"$$", "$1", "$2", "$3"}));
  EXPECT_EQ(Dollar.Items[0].Detail, "$$: expr <Real>");
  // PLUS is declared without a type, so its detail has no tag, unlike those of expr and NUM.
  EXPECT_EQ(Dollar.Items[2].Detail, "$2: PLUS");
  EXPECT_EQ(Dollar.Items[3].Detail, "$3: NUM <Real>");
  // The "$" belongs to the replaced text, so Start is on it and not behind it. With the caret one
  // byte further the prefix is "$1", which leaves a single item.
  EXPECT_EQ(Dollar.Start, At(Grammar, "$1 + $3"));
  EXPECT_EQ(Labels(CompletionAt(P.Yacc, &P.Lex, At(Grammar, "$1 + $3", 2))), TList({"$1"}));
}

TEST(SymbolHelp, CompletionMatchesPrefixesAndHumps) {
  // A prefix matches regardless of case from the label's start, or by jumping to humps, which
  // begin at a capital or after "_". "eli" takes the e, jumps to the L of List and goes on with i.
  // "eLt" fails because i follows the L and no later hump starts with t; "xl" fails because the
  // first letter must begin the label.
  const struct {
    const char* Prefix;
    const char* Label;
    bool Matches;
  } Cases[] = {
      {"", "expr", true},
      {"EX", "expr", true},
      {"eL", "exprList", true},
      {"el", "expr_list", true},
      {"eli", "exprList", true},
      {"xl", "exprList", false},
      {"kwD", "kwDIAGNOSTICS", true},
      {"exprs", "expr", false},
      {"eLt", "exprList", false},
      {"eLz", "exprList", false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(CompletionMatches(C.Prefix, C.Label), C.Matches) << C.Prefix << " " << C.Label;
}

TEST(SymbolHelp, HoverAtPlaces) {
  const TPair P;
  // Turns an absent hover into "(none)", so the checks below compare plain strings and need no
  // test of the optional.
  const auto Shown = [](const THelpPage& Page, const THelpPage* Pair, TBytePlace Caret) {
    const std::optional<THover> H = HoverAt(Page, Pair, Caret);
    return H ? HoverText(*H) : std::string("(none)");
  };
  // A token: declaration, type, uses, the scanner rule that returns it; also at its end.
  const std::string Num = Shown(P.Yacc, &P.Lex, At(Grammar, "| NUM", 2));
  EXPECT_EQ(Num,
            "token NUM\n"
            "3 occurrences in calc.y, defined on line 4, type <Real>\n"
            "%token <Real> NUM\n"
            "used 2 times in the rules of 1 nonterminal\n"
            "returned in calclex.l: 1 occurrence\n"
            "4: {D}+");
  // Offset 5 is the byte just behind NUM, where a caret stands after typing the name.
  EXPECT_EQ(Shown(P.Yacc, &P.Lex, At(Grammar, "| NUM", 5)), Num);
  const std::string Expr = Shown(P.Yacc, &P.Lex, At(Grammar, "input expr", 6));
  EXPECT_NE(Expr.find("nonterminal expr\n"), std::string::npos) << Expr;
  // expr is used once in a rule of input and once in its own, which makes two uses in two
  // nonterminals.
  EXPECT_NE(Expr.find("1 rule with 2 alternatives; used 2 times in the rules of 2 nonterminals"),
            std::string::npos)
      << Expr;
  // $n: the symbol it stands for and its type.
  EXPECT_EQ(Shown(P.Yacc, &P.Lex, At(Grammar, "$3", 1)), "value $3\nstands for NUM, type <Real>");
  // $2 is in the action of "input expr '\n'", so it counts to expr, whose type comes from the
  // %type line. The caret is on the "$" itself here and behind it in the check above.
  EXPECT_EQ(Shown(P.Yacc, &P.Lex, At(Grammar, "$2)", 0)), "value $2\nstands for expr, type <Real>");
  // The scanner's return names the grammar's declaration.
  const std::string Return = Shown(P.Lex, &P.Yacc, At(Scanner, "return(NUM)", 8));
  EXPECT_NE(Return.find("declared in calc.y: 3 occurrences\n%token <Real> NUM"), std::string::npos)
      << Return;
  EXPECT_EQ(Shown(P.Yacc, &P.Lex, At(Grammar, "%%")), "(none)");
}

TEST(SymbolHelp, QuickFixTable) {
  // PLUS and x are undeclared, UNUSED and LONELY have no use, and WORD is returned by the scanner
  // alone. UNUSED shares its line with NUM while LONELY has a line to itself, so removing them
  // differs: one name goes, or the whole line.
  const std::string G = "%token NUM UNUSED\n%token LONELY\n%%\ne : NUM PLUS x ;\n%%\n";
  const std::string L = "%%\n[0-9]+ return(NUM);\n[a-z]+ return(WORD);\n";
  const TGrammarModel GModel = ParseYaccGrammar(G);
  const TGrammarModel LModel = ParseLexScanner(L);
  const THelpPage Yacc{G, &GModel, "g.y"};
  const THelpPage Lex{L, &LModel, "gl.l"};
  // Makes a message at the first occurrence of Name. A message counts columns from 1, hence
  // OneBased(). Its Text stays empty, so the fixes in the table have to work from the place and
  // the code.
  const auto MessageAt = [](const std::string& Text, const std::string& Name, const char* Code) {
    TMessage M;
    const TBytePlace Place = At(Text, Name);
    M.Line = Place.Line;
    M.Column = Place.Column.OneBased();
    M.Code = Code;
    return M;
  };
  const struct {
    bool FromScanner;
    std::string Name;
    const char* Code;
    std::string Title;
    // A new declaration goes below the last %token line, and a new rule to the end of the rules,
    // before the second "%%".
    std::string Yacc;  // the grammar after the fix
  } Cases[] = {
      {false, "PLUS", "undeclared", "Declare PLUS as a token",
       "%token NUM UNUSED\n%token LONELY\n%token PLUS\n%%\ne : NUM PLUS x ;\n%%\n"},
      {false, "PLUS", "undeclared", "Add a rule for PLUS",
       "%token NUM UNUSED\n%token LONELY\n%%\ne : NUM PLUS x ;\n\nPLUS : /* empty */\n  ;\n%%\n"},
      {true, "WORD", "unknown-token", "Declare WORD in g.y",
       "%token NUM UNUSED\n%token LONELY\n%token WORD\n%%\ne : NUM PLUS x ;\n%%\n"},
      {false, "UNUSED", "unused-token", "Remove the declaration of UNUSED",
       "%token NUM\n%token LONELY\n%%\ne : NUM PLUS x ;\n%%\n"},
      {false, "LONELY", "unused-token", "Remove the declaration of LONELY",
       "%token NUM UNUSED\n%%\ne : NUM PLUS x ;\n%%\n"},
  };
  for (const auto& C : Cases) {
    const THelpPage& Page = C.FromScanner ? Lex : Yacc;
    const std::vector<TQuickFix> Fixes = QuickFixesFor(
        Page, C.FromScanner ? &Yacc : &Lex, MessageAt(std::string(Page.Text), C.Name, C.Code));
    // One message can offer several fixes, as the two for PLUS show, so the fix is picked by its
    // title and not by its position.
    const auto Fix = std::find_if(Fixes.begin(), Fixes.end(),
                                  [&](const TQuickFix& F) { return F.Title == C.Title; });
    ASSERT_NE(Fix, Fixes.end()) << C.Title;
    // The expected text is the grammar even when the message is in the scanner: declaring WORD
    // edits the other page, Edits[1], and leaves the scanner's own edits empty.
    EXPECT_EQ(ApplyEdits(G, Fix->Edits[C.FromScanner ? 1 : 0]), C.Yacc) << C.Title;
    EXPECT_TRUE(Fix->Edits[C.FromScanner ? 0 : 1].empty()) << C.Title;
  }
  // A suggestion replaces the name at the message only.
  const std::string Near = "%token NUMBER\n%%\ne : NUMBR NUMBR ;\n";
  const TGrammarModel NearModel = ParseYaccGrammar(Near);
  TMessage Suggested = MessageAt(Near, "NUMBR NUMBR", "undeclared");
  // Moves past the five letters of NUMBR and the blank, onto the second of the two equal names.
  Suggested.Column += 6;
  Suggested.Text = "NUMBR is neither a token nor a nonterminal; did you mean NUMBER?";
  const std::vector<TQuickFix> NearFixes =
      QuickFixesFor({Near, &NearModel, "n.y"}, nullptr, Suggested);
  // The suggested name, found in the message's text, comes first of the three fixes.
  ASSERT_EQ(NearFixes.size(), 3u);
  EXPECT_EQ(NearFixes[0].Title, "Replace NUMBR with NUMBER");
  // The first NUMBR must stay: unlike a rename, this fix changes just the occurrence the message
  // points at.
  EXPECT_EQ(ApplyEdits(Near, NearFixes[0].Edits[0]), "%token NUMBER\n%%\ne : NUMBR NUMBER ;\n");
  EXPECT_EQ(NearFixes[0].Edits[0][0].NewLine, "e : NUMBR NUMBER ;");
  // A literal gets no declaration, a message of another kind no fix.
  EXPECT_TRUE(QuickFixesFor(Yacc, &Lex, MessageAt(G, "NUM PLUS", "unreachable")).empty());
  // Without a grammar page there is nowhere to declare WORD, so the same message that had a fix
  // above has none.
  EXPECT_TRUE(QuickFixesFor(Lex, nullptr, MessageAt(L, "WORD", "unknown-token")).empty());
}

}  // namespace
