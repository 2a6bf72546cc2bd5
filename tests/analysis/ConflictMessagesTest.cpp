// Conflicts and rules never reduced as warnings on the grammar's rules, with the lines a client
// shows under them.
#include <gtest/gtest.h>

#include "ConflictMessages.h"
#include "ListingFiles.h"

namespace {

// The grammar and the listing must come from the same base name, because ConflictMessages compares
// their rules and reports an error when they differ.
TConflictReport ReportOf(const std::string& Name) {
  return ConflictMessages(Captured(Name + ".y"), Captured(Name + ".lst"));
}

// Builds the expected message for a whole-message comparison; the fields not set here, such as
// File, keep their defaults.
TMessage Warning(int Line, int Column, const char* Code, const char* Text) {
  TMessage M;
  M.Line = Line;
  M.Column = Column;
  M.Severity = TSeverity::svWarning;
  M.Code = Code;
  M.Text = Text;
  return M;
}

TEST(ConflictMessages, ShiftReduceOnTheReducedRuleWithExampleAndAdvice) {
  const TConflictReport Report = ReportOf("dangling-else");
  ASSERT_EQ(Report.Error, "");
  ASSERT_EQ(Report.Messages.size(), 1u);
  const TConflictMessage& M = Report.Messages[0];
  EXPECT_EQ(M.Message, Warning(4, 8, "conflict", "shift/reduce conflict in state 6 on ELSE"));
  EXPECT_EQ(M.Kind, TFindingKind::fkShiftReduce);
  EXPECT_EQ(M.State, 6);
  EXPECT_EQ(M.Token, "ELSE");
  EXPECT_EQ(M.Rules, (std::vector<int>{1, 2}));
  ASSERT_EQ(M.Places.size(), 2u);
  EXPECT_EQ(M.Places[0].Line, 4);
  EXPECT_EQ(M.Places[1].Line, 5);
  EXPECT_EQ(M.Places[1].Column, 8);
  EXPECT_EQ(M.RuleTexts[1], "stmt : IF COND THEN stmt ELSE stmt");
  // The details have a fixed order: the competitor, the example with • at the point of choice, the
  // two readings, then the advice. The brackets show which IF the ELSE ends up with: outside them
  // it belongs to the outer IF, inside them to the inner one.
  EXPECT_EQ(M.Details, (std::vector<std::string>{
                           "competes with shifting ELSE in rule 2 (line 5): stmt : IF COND THEN "
                           "stmt ELSE stmt",
                           "example: IF COND THEN IF COND THEN stmt • ELSE",
                           "reduced first: IF COND THEN (IF COND THEN stmt) ELSE …",
                           "shifted first, as the generator does: IF COND THEN (IF COND THEN "
                           "stmt ELSE …)",
                           "Declaring precedences settles it: THEN on a later line than ELSE "
                           "reduces first, on an earlier line shifts first.",
                       }));
}

TEST(ConflictMessages, ReduceReduceOnTheRuleNotReduced) {
  const TConflictReport Report = ReportOf("two-lists");
  ASSERT_EQ(Report.Error, "");
  ASSERT_EQ(Report.Messages.size(), 2u);
  const TConflictMessage& M = Report.Messages[1];
  EXPECT_EQ(M.Message, Warning(10, 7, "conflict", "reduce/reduce conflict in state 4 on ','"));
  EXPECT_EQ(M.Kind, TFindingKind::fkReduceReduce);
  EXPECT_EQ(M.Rules, (std::vector<int>{5, 3}));
  EXPECT_EQ(M.Details, (std::vector<std::string>{
                           "competes with reducing by rule 3 (line 7): names : ID",
                           "example: ID • ','",
                           "reduced by rule 3, as the generator does: (names: ID) ',' …",
                           "reduced by rule 5: (ids: ID) ',' …",
                           "The generator prefers rule 3, the earlier one, so rule 5 is never "
                           "reduced before ',' here. "
                           "Both read the same symbols: merge them into one rule, or "
                           "make one unreachable in this context (a separate nonterminal for the "
                           "place where only rule 5 applies).",
                       }));
}

// Where no input lets both reductions go on, the example says it is only the way to the state.
TEST(ConflictMessages, ExampleWithoutAmbiguitySaysSo) {
  const TConflictReport Report = ReportOf("not-lalr");
  ASSERT_EQ(Report.Error, "");
  ASSERT_EQ(Report.Messages.size(), 2u);
  // The note in brackets is added to the example line only; both reductions are still spelled out
  // after it, each with the nonterminal it would make of C.
  EXPECT_EQ(Report.Messages[0].Details,
            (std::vector<std::string>{
                "competes with reducing by rule 5 (line 10): x : C",
                "example: A C • D (the shortest way to the state; no input lets both actions go "
                "on)",
                "reduced by rule 5, as the generator does: A (x: C) D …",
                "reduced by rule 6: A (y: C) D …",
                "The generator prefers rule 5, the earlier one, so rule 6 is never reduced before "
                "D here. "
                "Both read the same symbols: merge them into one rule, or "
                "make one unreachable in this context (a separate nonterminal for the place where "
                "only rule 6 applies).",
            }));
}

// An action in the middle of a rule is a rule of its own, on the action's place, named by the
// rule that holds it.
TEST(ConflictMessages, ActionInTheMiddleOfARule) {
  const TConflictReport Report = ReportOf("mid-rule");
  ASSERT_EQ(Report.Error, "");
  ASSERT_EQ(Report.Messages.size(), 1u);
  const TConflictMessage& M = Report.Messages[0];
  EXPECT_EQ(M.Message, Warning(5, 7, "conflict", "shift/reduce conflict in state 2 on B"));
  // The action has no name in the grammar, so its text is made from the rule around it, with {…}
  // for the code. It reads no symbols, which is why the example has nothing between A and •, and
  // shifting B first passes the action by.
  EXPECT_EQ(M.RuleTexts, (std::vector<std::string>{"the action in s : A {…} B C", "s : A B"}));
  EXPECT_EQ(M.Details, (std::vector<std::string>{
                           "competes with shifting B in rule 3 (line 6): s : A B",
                           "example: A • B",
                           "reduced first: A {…} B …",
                           "shifted first, as the generator does: (A B …)",
                       }));
}

// Such a rule has no competing action to show, so the details stay empty and the message alone
// carries the rule's number and text.
TEST(ConflictMessages, RuleNeverReducedOnItsLine) {
  const TConflictReport Report = ReportOf("never-reduced");
  ASSERT_EQ(Report.Error, "");
  ASSERT_EQ(Report.Messages.size(), 1u);
  EXPECT_EQ(Report.Messages[0].Message,
            Warning(18, 9, "never reduced", "rule 11 never reduced: never : NUM"));
  EXPECT_EQ(Report.Messages[0].Kind, TFindingKind::fkNeverReduced);
  EXPECT_TRUE(Report.Messages[0].Details.empty());
}

// The corpus grammars: one message for each conflict and rule never reduced the generator
// counts, each on a line and column of the text (thinksql-Sql.y has CR LF line ends).
TEST(ConflictMessages, CorpusFindingsMatchTheGeneratorsCountsAndLieInTheText) {
  for (const char* Name : {"tply-yacc", "thinksql-Sql"}) {
    const std::string Grammar = Captured(std::string(Name) + ".y");
    const TConflictReport Report = ReportOf(Name);
    ASSERT_EQ(Report.Error, "") << Name;
    const TGeneratorFigures Figures = FiguresOf(Captured(std::string(Name) + ".out"));
    // Indexed by the value of TFindingKind, so the three kinds have to be numbered 0 to 2 in the
    // order in which Counts is compared with the figures below.
    int Counts[3] = {0, 0, 0};
    std::vector<std::string> Lines;
    std::istringstream In(Grammar);
    // getline drops only the LF, so in a CR LF file each line keeps its CR and the column bound
    // below is one wider there.
    for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
    for (const TConflictMessage& M : Report.Messages) {
      ++Counts[static_cast<int>(M.Kind)];
      // Both line checks are ASSERTs since the column check indexes Lines with Line - 1; a line
      // out of range must end the test first.
      ASSERT_GT(M.Message.Line, 0) << M.Message.Text;
      ASSERT_LE(M.Message.Line, static_cast<int>(Lines.size()));
      EXPECT_LE(M.Message.Column, static_cast<int>(Lines[M.Message.Line - 1].size()));
      EXPECT_EQ(M.Message.Severity, TSeverity::svWarning);
      EXPECT_EQ(M.Places.size(), M.Rules.size());
      if (M.Kind != TFindingKind::fkNeverReduced) {
        // One "competes" line for each rule after the first comes before the example, so with two
        // rules the example is Details[1]. Findings of rules never reduced have no details to
        // index, hence the condition.
        EXPECT_EQ(M.Details[M.Rules.size() - 1].substr(0, 8), "example:") << M.Message.Text;
      }
    }
    EXPECT_EQ(Counts[0], Figures.ShiftReduce) << Name;
    EXPECT_EQ(Counts[1], Figures.ReduceReduce) << Name;
    EXPECT_EQ(Counts[2], Figures.NeverReduced) << Name;
  }
}

// A listing that is not the grammar's, or not a listing: one clear error and no message.
TEST(ConflictMessages, ListingOfAnotherGrammarOrNoListing) {
  std::string Renamed = Captured("expression.y");
  // The search goes on 5 characters later, past the "expr " just written. Renaming keeps the
  // number of rules at 4, so this grammar passes the count check and fails only when the rule
  // texts are compared.
  for (size_t At = Renamed.find("exp "); At != std::string::npos; At = Renamed.find("exp ", At + 5))
    Renamed.replace(At, 4, "expr ");
  // Two kinds of error are told apart by their opening words: a listing that reads well but
  // belongs to another grammar, and one that cannot be read. An empty grammar falls under the
  // first, as one with 0 rules.
  const struct {
    std::string Grammar;
    std::string Listing;
    const char* Error;
  } Cases[] = {
      {Captured("dangling-else.y"), Captured("expression.lst"),
       "the listing is not of this grammar: it holds 4 rules, the grammar 3"},
      {Renamed, Captured("expression.lst"),
       "the listing is not of this grammar: its rule 1 \"exp : exp '+' exp\" is not the rule on "
       "line 4"},
      {"", Captured("expression.lst"),
       "the listing is not of this grammar: it holds 4 rules, the grammar 0"},
      {Captured("expression.y"), Captured("erroneous.lst"),
       "the listing cannot be read: line 2: the listing holds the generator's error messages "
       "instead of states"},
      {Captured("expression.y"), "", "the listing cannot be read: the listing is empty"},
  };
  for (const auto& Case : Cases) {
    const TConflictReport Report = ConflictMessages(Case.Grammar, Case.Listing);
    EXPECT_EQ(Report.Error, Case.Error);
    EXPECT_TRUE(Report.Messages.empty());
  }
}

}  // namespace
