// The parsers over outputs captured from real runs of plex, pyacc and fpc (data/capture.sh).
#include <gtest/gtest.h>

#include <random>

#include "AnalysisTestSupport.h"
#include "FpcOutput.h"
#include "GeneratorOutput.h"

namespace {

// Feeds captured tool output to ParseGeneratorOutput and ParseFpcOutput and compares the messages
// with tables written by hand. A case names a source; the parameterized test reads that source's
// .out file, parses it and compares the whole message list, order included. The generator report
// also carries counts and one output line span for each message, checked on their own. The
// robustness tests then feed both parsers random bytes and runs cut at each length, where few or
// no messages may come out. The one-letter constants keep the tables short: an expected message is
// an error unless the row says otherwise.
constexpr TSeverity E = TSeverity::svError;
constexpr TSeverity W = TSeverity::svWarning;
constexpr TSeverity N = TSeverity::svNote;

// The first field, the file name, stays empty: the generator's messages are expected to carry a
// line and a column but no file.
TMessage At(int Line, int Column, const char* Code, const char* Text, TSeverity S = E) {
  return {"", Line, Column, S, Code, Text};
}
TMessage Unplaced(const char* Code, const char* Text, TSeverity S = E) {
  return {"", 0, 0, S, Code, Text};
}

// One captured run and what must be read from it. The defaults describe a run without errors or
// conflicts, so clean.y needs only its name and an empty list.
struct TGeneratorCase {
  // The source's name, from which the capture's path is built: "tabs.y" is read from
  // generator/tabs.y.out.
  const char* Source;
  TMessageList Messages;
  // -1 means that the output gave no count of errors, which differs from a count of 0. It stays -1
  // after a fatal overflow too, and conflicts.y writes it out only to reach the field after it.
  int ErrorsFound = -1;
  // The three counts repeat as numbers what the summary messages say in words: "4 shift/reduce
  // conflicts" goes with 4 here. Without such a summary they stay 0.
  int ShiftReduce = 0;
  int ReduceReduce = 0;
  int NeverReduced = 0;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as the type. A failing case then shows its source name instead of a dump of its bytes.
void PrintTo(const TGeneratorCase& Case, std::ostream* Out) { *Out << Case.Source; }

class GeneratorOutputTest : public testing::TestWithParam<TGeneratorCase> {};

TEST_P(GeneratorOutputTest, ReadsTheCapturedRun) {
  const TGeneratorCase& Case = GetParam();
  const TGeneratorReport Report =
      ParseGeneratorOutput(ReadData("generator/" + std::string(Case.Source) + ".out"));
  // Compares the lists element by element, so a message that is missing, added or out of order
  // fails just as a wrong column does.
  EXPECT_EQ(Report.Messages, Case.Messages);
  // Spans runs parallel to Messages: the span at an index belongs to the message at that index,
  // which the span tests below rely on.
  EXPECT_EQ(Report.Spans.size(), Report.Messages.size());
  EXPECT_EQ(Report.ErrorsFound, Case.ErrorsFound);
  EXPECT_EQ(Report.ShiftReduceConflicts, Case.ShiftReduce);
  EXPECT_EQ(Report.ReduceReduceConflicts, Case.ReduceReduce);
  EXPECT_EQ(Report.RulesNeverReduced, Case.NeverReduced);
}

// Columns were checked against the sources: each points at the byte the caret stands under.
INSTANTIATE_TEST_SUITE_P(
    Captures, GeneratorOutputTest,
    testing::Values(
        // yacc: the first line, caret at column 1
        TGeneratorCase{"first-line.y", {At(1, 1, "110", "error in definition")}, 1},
        // a line number of two digits over a line indented by tabs: the caret line repeats them
        TGeneratorCase{"tabs.y", {At(12, 14, "111", "error in rule")}, 1},
        // two-byte characters before the caret count as two columns
        TGeneratorCase{"utf8.y", {At(3, 20, "111", "error in rule")}, 1},
        TGeneratorCase{"crlf.y", {At(3, 9, "111", "error in rule")}, 1},
        // several errors; the last on the last line, the caret past its end
        TGeneratorCase{
            "action.y", {At(5, 35, "206", "range error"), At(6, 29, "104", "} expected")}, 2},
        TGeneratorCase{"unterminated.y",
                       {At(3, 8, "103", "%} expected"), At(3, 8, "110", "error in definition"),
                        At(3, 8, "113", "unexpected end of file")},
                       3},
        // an empty source: the tool says line 0
        TGeneratorCase{
            "empty.y",
            {At(1, 1, "110", "error in definition"), At(1, 1, "113", "unexpected end of file")},
            2},
        TGeneratorCase{"overflow.y", {Unplaced("FATAL", "nonterminal table overflow")}},
        TGeneratorCase{"conflicts.y", {Unplaced("conflict", "4 shift/reduce conflicts", W)}, -1, 4},
        TGeneratorCase{"reduce.y",
                       {Unplaced("conflict", "1 reduce/reduce conflicts", W),
                        Unplaced("never-reduced", "1 rules never reduced", W)},
                       -1,
                       0,
                       1,
                       1},
        TGeneratorCase{"clean.y", {}},
        // lex
        TGeneratorCase{"syntax.l", {At(2, 19, "102", "syntax error")}, 1},
        TGeneratorCase{"undefined.l", {At(3, 2, "202", "undefined symbol")}, 1},
        TGeneratorCase{
            "twice.l",
            {At(2, 1, "201", "symbol already defined"), At(3, 3, "204", "empty grammar?")},
            2},
        TGeneratorCase{"unterminated.l",
                       {At(2, 8, "101", "unmatched %{"), At(2, 8, "103", "unexpected end of file"),
                        At(2, 8, "204", "empty grammar?")},
                       3},
        TGeneratorCase{"overflow.l", {Unplaced("FATAL", "position table overflow")}},
        TGeneratorCase{"clean.l", {}}));

TEST(GeneratorOutputSpansTest, EachMessageKnowsItsOutputLines) {
  // Banner and progress first; each message is its three lines, a blank line between two.
  const TGeneratorReport Errors = ParseGeneratorOutput(ReadData("generator/unterminated.y.out"));
  // Stops the test here if the count is wrong, since the lines below index into Spans.
  ASSERT_EQ(Errors.Spans.size(), 3u);
  EXPECT_EQ(Errors.Spans[0].First, 2);
  EXPECT_EQ(Errors.Spans[0].Last, 4);
  // Three lines and a blank make four lines a message, so the third starts at 2 + 2 * 4 = 10 and
  // ends at 12.
  EXPECT_EQ(Errors.Spans[2].First, 10);
  EXPECT_EQ(Errors.Spans[2].Last, 12);
  const TGeneratorReport Summaries = ParseGeneratorOutput(ReadData("generator/reduce.y.out"));
  ASSERT_EQ(Summaries.Spans.size(), 2u);
  // A summary such as "1 rules never reduced" takes a single output line, so its first and last
  // line are the same.
  EXPECT_EQ(Summaries.Spans[1].First, 5);
  EXPECT_EQ(Summaries.Spans[1].Last, 5);
}

TEST(GeneratorOutputSpansTest, LineEndsOfEveryKindCountAsOneLine) {
  std::string Output = ReadData("generator/action.y.out");
  const TGeneratorReport Plain = ParseGeneratorOutput(Output);
  for (const std::string End : {"\r\n", "\r"}) {
    std::string Changed;
    // Each newline is replaced by the line end under test and other characters are copied. Both
    // branches are assignments to Changed, so the conditional serves as a plain statement.
    for (const char C : Output) C == '\n' ? Changed += End : Changed += C;
    const TGeneratorReport Report = ParseGeneratorOutput(Changed);
    EXPECT_EQ(Report.Messages, Plain.Messages);
    ASSERT_EQ(Report.Spans.size(), Plain.Spans.size());
    // The second message shows a miscount best: if "\r\n" counted as two lines, its first line
    // would move down by the number of lines before it.
    EXPECT_EQ(Report.Spans[1].First, Plain.Spans[1].First);
  }
}

// Output cut short anywhere (a tool that was ended) gives the messages read so far; only the
// last of them may be cut.
TEST(GeneratorOutputRobustnessTest, EveryPrefixOfARunGivesAPrefixOfItsMessages) {
  for (const char* Name : {"unterminated.y.out", "action.y.out", "reduce.y.out", "twice.l.out"}) {
    const std::string Output = ReadData(std::string("generator/") + Name);
    const TMessageList Full = ParseGeneratorOutput(Output).Messages;
    // Runs from the empty string up to and including the whole output, so the uncut run is checked
    // as well.
    for (std::size_t Size = 0; Size <= Output.size(); ++Size) {
      const TMessageList Part = ParseGeneratorOutput(Output.substr(0, Size)).Messages;
      // A cut may lose messages but never add one. The assertion also keeps Full[I] below within
      // bounds.
      ASSERT_LE(Part.size(), Full.size()) << Name << " cut at " << Size;
      // Leaves out the last message read, which the cut may have shortened: with three messages,
      // indexes 0 and 1 are compared. Writing I + 1 on the left matters for an empty Part, where
      // size() - 1 would wrap round to a huge number.
      for (std::size_t I = 0; I + 1 < Part.size(); ++I)
        ASSERT_EQ(Part[I], Full[I]) << Name << " cut at " << Size;
    }
  }
}

TEST(GeneratorOutputRobustnessTest, GarbageAndAMegabyteOfOutput) {
  EXPECT_TRUE(ParseGeneratorOutput("").Messages.empty());
  EXPECT_EQ(ParseGeneratorOutput("").ErrorsFound, -1);

  // The fixed seed gives the same bytes on every run and platform, so a failure can be repeated.
  std::mt19937 Random(11);
  std::string Garbage(1 << 20, '\0');
  // The cast keeps the low eight bits of each number, so the garbage also holds zero bytes and
  // line ends.
  for (char& C : Garbage) C = static_cast<char>(Random());
  EXPECT_TRUE(ParseGeneratorOutput(Garbage).Messages.empty());

  // A real run between binary bytes is still read.
  const std::string Run = ReadData("generator/action.y.out");
  // The newline ends the last garbage line, so that the run's first line isn't joined to it.
  const TGeneratorReport Mixed =
      ParseGeneratorOutput(Garbage.substr(0, 5000) + "\n" + Run + Garbage.substr(5000, 5000));
  EXPECT_EQ(Mixed.Messages, ParseGeneratorOutput(Run).Messages);

  std::string Big;
  int Runs = 0;
  // Appends whole runs until the text has reached a megabyte, and counts them for the check below.
  for (; Big.size() < (1u << 20); ++Runs) Big += Run;
  const TGeneratorReport Report = ParseGeneratorOutput(Big);
  // Each copy of action.y's run holds two messages. The last one must equal that of a single run,
  // so nothing may carry over from one copy to the next.
  EXPECT_EQ(Report.Messages.size(), 2u * Runs);
  EXPECT_EQ(Report.Messages.back(), ParseGeneratorOutput(Run).Messages.back());
}

// Like TGeneratorCase but without counts or spans, because ParseFpcOutput returns only the list of
// messages.
struct TFpcCase {
  const char* Source;
  TMessageList Messages;
};

void PrintTo(const TFpcCase& Case, std::ostream* Out) { *Out << Case.Source; }

class FpcOutputTest : public testing::TestWithParam<TFpcCase> {};

TEST_P(FpcOutputTest, ReadsTheCapturedRun) {
  EXPECT_EQ(ParseFpcOutput(ReadData("fpc/" + std::string(GetParam().Source) + ".out")),
            GetParam().Messages);
}

// Unlike At, it takes the file and the severity from the row, since fpc output names its file and
// mixes severities. An empty file with 0, 0 is a message without a place.
TMessage In(const char* File, int Line, int Column, TSeverity S, const char* Code,
            const char* Text) {
  return {File, Line, Column, S, Code, Text};
}

INSTANTIATE_TEST_SUITE_P(
    Captures, FpcOutputTest,
    testing::Values(
        // errors, then the closing lines, all without a place: the summary too, which fpc
        // puts on the module's last line
        TFpcCase{"errors.pas",
                 {In("errors.pas", 5, 8, E, "Error",
                     "Incompatible types: got \"Char\" expected \"SmallInt\""),
                  In("errors.pas", 6, 3, E, "Error", "Identifier not found \"z\""),
                  In("", 0, 0, E, "Fatal", "There were 2 errors compiling module, stopping"),
                  In("", 0, 0, E, "Fatal", "Compilation aborted"),
                  In("", 0, 0, E, "Error", "/usr/bin/ppcx64 returned an error exitcode")}},
        // -vq: the message numbers are the codes
        TFpcCase{"numbers.pas",
                 {In("numbers.pas", 5, 8, E, "4001",
                     "Incompatible types: got \"Char\" expected \"SmallInt\""),
                  In("numbers.pas", 6, 3, E, "5000", "Identifier not found \"z\""),
                  In("", 0, 0, E, "10026", "There were 2 errors compiling module, stopping"),
                  In("", 0, 0, E, "1018", "Compilation aborted"),
                  In("", 0, 0, E, "Error", "/usr/bin/ppcx64 returned an error exitcode")}},
        TFpcCase{
            "warnings.pas",
            {In("", 0, 0, N, "Hint", "Start of reading config file /etc/fpc.cfg"),
             In("", 0, 0, N, "Hint", "End of reading config file /etc/fpc.cfg"),
             In("warnings.pas", 4, 10, W, "Warning", "Function result does not seem to be set"),
             In("warnings.pas", 4, 12, N, "Hint", "Parameter \"a\" not used"),
             In("warnings.pas", 8, 8, W, "Warning",
                "Variable \"s\" does not seem to be initialized"),
             In("warnings.pas", 2, 5, N, "Note", "Local variable \"x\" not used"),
             In("warnings.pas", 4, 10, N, "Hint", "Local proc \"f\" is not used")}},
        // the first line, and a file name holding a blank and parentheses
        TFpcCase{"first.pas",
                 {In("first.pas", 1, 9, E, "Fatal",
                     "Syntax error, \"BEGIN\" expected but \"identifier PROGRAMM\" found"),
                  In("", 0, 0, E, "Fatal", "Compilation aborted"),
                  In("", 0, 0, E, "Error", "/usr/bin/ppcx64 returned an error exitcode")}},
        TFpcCase{"odd (name).pas",
                 {In("odd (name).pas", 4, 1, E, "Fatal",
                     "Syntax error, \")\" expected but \"END\" found"),
                  In("", 0, 0, E, "Fatal", "Compilation aborted"),
                  In("", 0, 0, E, "Error", "/usr/bin/ppcx64 returned an error exitcode")}}));

// A message with a line and no column keeps its place; only the summary of errors loses it,
// whatever the count, while a message that merely reads alike keeps its own.
TEST(FpcOutputTest, OnlyTheSummaryOfErrorsLosesItsPlace) {
  // The first line has no column, which is read as column 0. The second loses file and line
  // although its count is 1, and the third lacks ", stopping" and so stays at 3,4.
  EXPECT_EQ(
      ParseFpcOutput("calc.pas(9) Fatal: Unexpected end of file\n"
                     "calc.pas(12) Fatal: There were 1 errors compiling module, stopping\n"
                     "calc.pas(3,4) Error: There were 1 errors compiling module\n"),
      (TMessageList{In("calc.pas", 9, 0, E, "Fatal", "Unexpected end of file"),
                    In("", 0, 0, E, "Fatal", "There were 1 errors compiling module, stopping"),
                    In("calc.pas", 3, 4, E, "Error", "There were 1 errors compiling module")}));
}

TEST(FpcOutputRobustnessTest, GarbageAndCutOutput) {
  std::mt19937 Random(12);
  std::string Garbage(1 << 20, '\0');
  for (char& C : Garbage) C = static_cast<char>(Random());
  EXPECT_TRUE(ParseFpcOutput(Garbage).empty());
  const std::string Output = ReadData("fpc/errors.pas.out");
  // The whole output gives five messages, the list expected for errors.pas above, so no cut may
  // give more. Only the count is checked here, not the text.
  for (std::size_t Size = 0; Size <= Output.size(); ++Size)
    EXPECT_LE(ParseFpcOutput(Output.substr(0, Size)).size(), 5u);
}

}  // namespace
