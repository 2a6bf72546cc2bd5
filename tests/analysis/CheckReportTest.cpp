/*
 * Checks how a generator's raw output and the findings about a grammar end up as one list of
 * messages with counts. GeneratorMessages reads a run's text together with the way the run ended,
 * and each source's result goes into a TDocumentReport with Set. The report weighs the sources
 * against each other, so one source can hide another's message and Remove brings it back. The
 * outputs are written out here, so no generator has to run.
 */
#include <gtest/gtest.h>

#include <string>

#include "CheckReport.h"

namespace {

// What a generator's run makes: its messages, and an error of its own when it ended without a
// message of a place.
TEST(CheckReportTest, AGeneratorRunBecomesMessagesAndAFailureWhenItSaidNothing) {
  // A located error takes three lines: the numbered source line, a caret, then code and text.
  // Fatal has no place, yet it must explain a failing status just as well.
  const std::string Placed = "3: s : A ) ;\n           ^\n\t104: error in rule\n";
  const std::string Fatal = "FATAL: rule table overflow\n";
  const struct {
    const char* Name;
    std::string Output;
    TGeneratorEnd End;
    std::vector<std::string> Texts;
    // True when the run's end adds a message of its own: a failing status that no error explains,
    // a signal even after an error, or output of white space only. A timeout gives no messages at
    // all, not even the error in Placed.
    bool Failed;
  } Cases[] = {
      {"clean", "3 lines, 1/900 rules.\n", {TGeneratorEnd::geExited, 0}, {}, false},
      {"an error and its status", Placed, {TGeneratorEnd::geExited, 1}, {"error in rule"}, false},
      {"an unplaced error and its status",
       Fatal,
       {TGeneratorEnd::geExited, 1},
       {"rule table overflow"},
       false},
      {"a status and no error",
       "some words\n",
       {TGeneratorEnd::geExited, 1},
       {"the generator failed with status 1"},
       true},
      {"a signal after a message",
       Placed,
       {TGeneratorEnd::geSignalled, 0},
       {"error in rule", "the generator was ended by a signal"},
       true},
      {"nothing written",
       " \r\n",
       {TGeneratorEnd::geExited, 0},
       {"the generator wrote nothing"},
       true},
      {"timed out", Placed, {TGeneratorEnd::geTimedOut, 0}, {}, false},
      {"missing", "", {TGeneratorEnd::geMissing, 0}, {}, false},
  };
  for (const auto& Case : Cases) {
    const TGeneratorMessages Messages = GeneratorMessages(Case.Output, Case.End);
    std::vector<std::string> Texts;
    for (const TMessage& M : Messages.Messages) Texts.push_back(M.Text);
    EXPECT_EQ(Texts, Case.Texts) << Case.Name;
    EXPECT_EQ(Messages.Failed, Case.Failed) << Case.Name;
    EXPECT_EQ(Messages.Count.Errors, CountMessages(Messages.Messages).Errors) << Case.Name;
    if (Case.Failed) {
      EXPECT_EQ(Messages.Messages.back().Code, "exit");
      EXPECT_EQ(Messages.Messages.back().Line, 0);
    }
  }
}

// Of each kind (severity and code) the first hundred, then one that counts the rest; the count
// is of all of them; the spans stay with their messages.
TEST(CheckReportTest, MessagesAreCappedPerKindAndStillCounted) {
  std::string Output;
  for (int I = 1; I <= 250; ++I) Output += std::to_string(I) + ": x\n  ^\n\t111: unknown\n";
  Output += "7: y\n  ^\n\t104: other\n";
  const TGeneratorMessages Messages = GeneratorMessages(Output, {TGeneratorEnd::geExited, 1});
  ASSERT_EQ(Messages.Messages.size(), 102u);
  EXPECT_EQ(Messages.Spans.size(), 101u);
  EXPECT_EQ(Messages.Messages[99].Line, 100);
  EXPECT_EQ(Messages.Messages[100].Text, "other");
  EXPECT_EQ(Messages.Spans[100].First, 750);
  const TMessage& More = Messages.Messages[101];
  EXPECT_EQ(More.Text, "150 more errors \"111\" not shown");
  EXPECT_EQ(More.Omitted, 150);
  EXPECT_EQ(More.Line, 0);
  EXPECT_EQ(Messages.Count.Errors, 251);
  // Counting the capped list has to weigh the last message by its Omitted: 100 + 1 + 150 = 251,
  // not 102.
  EXPECT_EQ(CountMessages(Messages.Messages).Errors, 251);
  EXPECT_FALSE(Messages.Failed);

  // With a cap of 1, "c" survives beside "a" because its severity makes it another kind although
  // the code is the same; only "b" is left out.
  const TMessageList One = CappedMessages({{"", 1, 1, TSeverity::svWarning, "w", "a"},
                                           {"", 2, 1, TSeverity::svWarning, "w", "b"},
                                           {"", 3, 1, TSeverity::svError, "w", "c"}},
                                          1);
  ASSERT_EQ(One.size(), 3u);
  EXPECT_EQ(One[2].Text, "1 more warning \"w\" not shown");
}

// Which source stands for which, and the count over all of them.
TEST(CheckReportTest, TheConflictsStandForTheSummaryAndTheGeneratorForTheModelsWarning) {
  TDocumentReport Report;
  const std::string Output =
      "3: s : A B { $$ := $3; } ;\n                     ^\n\t206: range error\n"
      "2 shift/reduce conflicts.\n";
  Report.Set(TCheckSource::dsGenerator, GeneratorMessages(Output, {TGeneratorEnd::geExited, 0}));
  TMessage Dollar{"", 3, 18, TSeverity::svWarning, "dollar", "$3 is past the end"};
  TMessage Unused{"", 1, 8, TSeverity::svWarning, "unused-token", "token C is never used"};
  Report.Set(TCheckSource::dsGrammar, PlainSourceMessages({Dollar, Unused}));
  const auto Texts = [&Report] {
    std::string Out;
    for (const TMessage& M : Report.Messages()) Out += M.Text + ";";
    return Out;
  };
  const TMessageList& Generator = Report.MessagesOf(TCheckSource::dsGenerator);
  ASSERT_EQ(Generator.size(), 2u);
  // The model's $3 warning sits on the generator's range error only when both say the place.
  Dollar.Column = Generator[0].Column;
  // Set replaces what the source held before, so "token C is never used" appears once. The $3
  // warning, now at the range error's place, gives way to it.
  Report.Set(TCheckSource::dsGrammar, PlainSourceMessages({Dollar, Unused}));
  EXPECT_EQ(Texts(), "range error;2 shift/reduce conflicts;token C is never used;");
  EXPECT_EQ(ProblemCountText(Report.Count()), "1 error, 1 warning, 2 shift/reduce conflicts");

  TConflictMessage Finding;
  Finding.Message = {"", 3, 5, TSeverity::svWarning, "conflict", "shift/reduce conflict"};
  Finding.Kind = TFindingKind::fkShiftReduce;
  Finding.Rules = {1, 2};
  Finding.Places = {{3, 5, 3, 10}, {4, 3, 4, 9}};
  Finding.RuleTexts = {"s : A B", "s : A"};
  // The located conflict takes the place of the generator's summary line, in the text and in the
  // count, which drops from 2 to 1. It is listed before the grammar's warning although it was set
  // later.
  Report.Set(TCheckSource::dsConflicts, ConflictSourceMessages({Finding}));
  EXPECT_EQ(Texts(), "range error;shift/reduce conflict;token C is never used;");
  EXPECT_EQ(ProblemCountText(Report.Count()), "1 error, 1 warning, 1 shift/reduce conflict");
  const TMessage& Conflict = Report.MessagesOf(TCheckSource::dsConflicts)[0];
  // The first place is the message's own, so only the second becomes a related place, with its
  // rule text. Its last number goes from 9 to 8.
  ASSERT_EQ(Conflict.Related.size(), 1u);
  EXPECT_EQ(Conflict.Related[0], (TRelatedPlace{4, 3, 4, 8, "s : A"}));

  // By place: those without one first, then by line and column.
  const std::vector<TDocumentReport::TItem> Items = Report.ItemsByPlace();
  ASSERT_EQ(Items.size(), 3u);
  EXPECT_EQ(Report.MessageOf(Items[0]).Text, "token C is never used");
  EXPECT_EQ(Report.MessageOf(Items[1]).Text, "shift/reduce conflict");

  // Hiding the summary did not delete it: without the conflicts source the generator's 2 conflicts
  // count again.
  Report.Remove(TCheckSource::dsConflicts);
  EXPECT_EQ(ProblemCountText(Report.Count()), "1 error, 1 warning, 2 shift/reduce conflicts");
}

}  // namespace
