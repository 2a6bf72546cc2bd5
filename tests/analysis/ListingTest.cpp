// The listing parser over the generator's real listings, and over listings that are not whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "Conflicts.h"
#include "Listing.h"
#include "ListingFiles.h"

namespace {

// Counts the line after the last newline too: an empty text has one line, and "a\nb\n" has three.
// It serves as the upper bound for the error lines below.
int LineCount(std::string_view Text) {
  return static_cast<int>(std::count(Text.begin(), Text.end(), '\n')) + 1;
}

// Every grammar with a listing: the listing agrees with what the generator printed about the
// same run (its states, rules and summary), and every item knows its rule, whose text matches.
class TCapturedListing : public testing::TestWithParam<const char*> {};

TEST_P(TCapturedListing, AgreesWithTheGeneratorsOwnFigures) {
  const std::string Name = GetParam();
  const TListingResult Result = ParseListing(Captured(Name + ".lst"));
  ASSERT_TRUE(Result.Ok()) << "line " << Result.ErrorLine << ": " << Result.Error;
  const TListing& L = Result.Listing;
  const TGeneratorFigures Figures = FiguresOf(Captured(Name + ".out"));
  // States stays -1 when the generator's output holds no figures, so a capture without them fails
  // here.
  ASSERT_GT(Figures.States, 0);
  EXPECT_EQ(static_cast<int>(L.States.size()), Figures.States);
  // Rule 0 is the added $accept rule. The listing numbers it, but the generator's own count leaves
  // it out.
  EXPECT_EQ(static_cast<int>(L.Rules.size()) - 1, Figures.Rules);

  // Adds the comparison as 0 or 1; the conflicts left over are then compared with the
  // reduce/reduce count.
  int ShiftReduce = 0;
  for (const TListingConflict& C : L.Conflicts)
    ShiftReduce += C.Kind == TConflictKind::ckShiftReduce;
  EXPECT_EQ(ShiftReduce, Figures.ShiftReduce);
  EXPECT_EQ(static_cast<int>(L.Conflicts.size()) - ShiftReduce, Figures.ReduceReduce);
  EXPECT_EQ(static_cast<int>(L.NeverReduced.size()), Figures.NeverReduced);

  for (size_t Rule = 0; Rule < L.Rules.size(); ++Rule)
    EXPECT_TRUE(L.Rules[Rule].Known) << "rule " << Rule;
  for (const TListingState& State : L.States)
    for (const TListingItem& Item : State.Items) {
      // Fatal because Rule is the index in the next two checks, and a negative one means that the
      // item was matched to no rule.
      ASSERT_GE(Item.Rule, 0) << "state " << State.Number << " line " << Item.Line;
      EXPECT_EQ(L.Rules[Item.Rule].Lhs, Item.Lhs) << "line " << Item.Line;
      EXPECT_EQ(L.Rules[Item.Rule].Rhs, Item.Rhs) << "line " << Item.Line;
    }
}

INSTANTIATE_TEST_SUITE_P(Grammars, TCapturedListing,
                         testing::Values("expression", "dangling-else", "two-lists",
                                         "never-reduced", "mid-rule", "not-lalr", "two-contexts",
                                         "tply-yacc", "thinksql-Sql"),
                         [](const auto& Info) {
                           std::string Name = Info.param;
                           // googletest accepts only letters, digits and underscores in a
                           // parameter's name, so "dangling-else" becomes "dangling_else".
                           std::replace(Name.begin(), Name.end(), '-', '_');
                           return Name;
                         });

TEST(Listing, ReadsStatesItemsActionsAndConflicts) {
  const TListingResult Result = ParseListing(Captured("expression.lst"));
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  const TListing& L = Result.Listing;
  // States are stored by number, so index 7 has to be state 7, which the next line confirms.
  const TListingState& State = L.States[7];
  EXPECT_EQ(State.Number, 7);
  ASSERT_EQ(State.Items.size(), 3u);
  EXPECT_EQ(State.Items[0].Lhs, "exp");
  EXPECT_EQ(State.Items[0].Rhs, (std::vector<std::string>{"exp", "'*'", "exp"}));
  // Dot counts the symbols to its left. With 3 of 3 the item is complete, which is why this state
  // can reduce by rule 2; the item after it has Dot 1 and still waits for its '+'.
  EXPECT_EQ(State.Items[0].Dot, 3);
  EXPECT_EQ(State.Items[0].Rule, 2);
  EXPECT_EQ(State.Items[1].Dot, 1);
  EXPECT_EQ(State.Items[1].Rule, 1);  // exp : exp _ '+' exp, numbered from its text

  ASSERT_EQ(State.Actions.size(), 5u);
  EXPECT_EQ(State.Actions[0].Symbol, "'*'");
  EXPECT_EQ(State.Actions[0].Kind, TActionKind::akShift);
  // Target depends on Kind: for a shift it is the next state, here 4, and for the reduce on $end
  // below it is a rule, here 2.
  EXPECT_EQ(State.Actions[0].Target, 4);
  EXPECT_EQ(State.Actions[2].Symbol, "$end");
  EXPECT_EQ(State.Actions[2].Kind, TActionKind::akReduce);
  EXPECT_EQ(State.Actions[2].Target, 2);
  // "." is the entry for every token not named in the state, and it is stored as an action like
  // the others.
  EXPECT_EQ(State.Actions[4].Symbol, ".");
  EXPECT_EQ(State.Actions[4].Kind, TActionKind::akError);
  EXPECT_EQ(L.States[1].Actions[0].Kind, TActionKind::akAccept);
  // One lookup serves both gotos on nonterminals and shifts on tokens. It gives -1 where the state
  // has neither, as for NUM in state 7.
  EXPECT_EQ(L.Transition(0, "exp"), 1);
  EXPECT_EQ(L.Transition(7, "'+'"), 5);
  EXPECT_EQ(L.Transition(7, "NUM"), -1);

  ASSERT_EQ(L.Conflicts.size(), 4u);
  const TListingConflict& C = L.Conflicts[1];
  EXPECT_EQ(C.Kind, TConflictKind::ckShiftReduce);
  EXPECT_EQ(C.State, 7);
  // In a shift/reduce conflict First is the state shifted to and Second the rule that could be
  // reduced. The 5 is also what Transition(7, "'+'") gives above, so the shift is the action that
  // stays in the table.
  EXPECT_EQ(C.First, 5);
  EXPECT_EQ(C.Second, 2);
  EXPECT_EQ(C.Token, "'+'");
  EXPECT_EQ(L.ShiftReduceConflicts, 4);
  EXPECT_EQ(L.RuleText(0), "$accept : exp $end");
  EXPECT_TRUE(L.IsNonterminal("exp"));
  EXPECT_FALSE(L.IsNonterminal("NUM"));

  const TListing RR = ParseListing(Captured("two-lists.lst")).Listing;
  ASSERT_EQ(RR.Conflicts.size(), 2u);
  EXPECT_EQ(RR.Conflicts[1].Kind, TConflictKind::ckReduceReduce);
  // In a reduce/reduce conflict First and Second are both rule numbers.
  EXPECT_EQ(RR.Conflicts[1].First, 3);
  EXPECT_EQ(RR.Conflicts[1].Second, 5);
  EXPECT_EQ(RR.Conflicts[1].Token, "','");
}

// Quoted literals (the generator prints "x" as 'x'), an empty rule, a rule made for an action
// in the middle of a rule, and the rules never reduced at the end of the listing.
TEST(Listing, ReadsLiteralsEmptyRulesAndRulesNeverReduced) {
  const TListingResult Result = ParseListing(Captured("never-reduced.lst"));
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  const TListing& L = Result.Listing;
  // The escaped quote inside '\'' must not end the literal; otherwise the rest of the rule would
  // be split in the wrong places.
  EXPECT_EQ(L.RuleText(4), "exp : '\\'' exp 'x'");
  // The rule made for the action comes before the rule that holds it.
  EXPECT_EQ(L.RuleText(7), "$$1 :");
  EXPECT_EQ(L.RuleText(8), "exp : '[' $$1 exp ']'");
  // NeverReduced holds rule numbers and RulesNeverReduced a count, so one entry, 11, goes with the
  // count of 1.
  EXPECT_EQ(L.NeverReduced, std::vector<int>{11});
  EXPECT_EQ(L.RuleText(11), "never : NUM");
  EXPECT_EQ(L.RulesNeverReduced, 1);
  EXPECT_TRUE(L.Conflicts.empty());
}

TEST(Listing, ReadsCarriageReturnLineEnds) {
  std::string Text = Captured("dangling-else.lst");
  std::string Crlf;
  // Turns every "\n" into "\r\n", so a "\r" left on the last word of a line would spoil the
  // section headings, items and conflicts alike.
  for (char C : Text) Crlf += C == '\n' ? std::string("\r\n") : std::string(1, C);
  const TListingResult Result = ParseListing(Crlf);
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  EXPECT_EQ(Result.Listing.Conflicts.size(), 1u);
}

// The captured files are what the committed script makes of the committed grammars with the
// generator on this machine.
TEST(Listing, CapturedFilesAreTheGeneratorsOutput) {
  // The process id keeps test runs at the same time from writing into one another's directory.
  const std::filesystem::path Out =
      std::filesystem::temp_directory_path() / ("zarn-listings-" + std::to_string(getpid()));
  std::filesystem::create_directories(Out);
  // The single quotes keep paths with blanks whole in the shell. Only standard output is
  // discarded, so the script's error messages still reach the test log.
  const std::string Command = "'" + ListingsDir() + "/regenerate.sh' '" + ZARN_YACC + "' '" +
                              Out.string() + "' > /dev/null";
  // Stops at a nonzero status, before half-made files are compared.
  ASSERT_EQ(std::system(Command.c_str()), 0);
  for (const auto& Entry : std::filesystem::directory_iterator(ListingsDir())) {
    const std::string Ext = Entry.path().extension().string();
    if (Ext != ".lst" && Ext != ".out") continue;
    const std::string Name = Entry.path().filename().string();
    // ReadFile gives an empty string for a file it cannot open, so a listing the script no longer
    // makes shows up as a mismatch with its captured text.
    EXPECT_EQ(ReadFile((Out / Name).string()), ReadFile(Entry.path().string())) << Name;
  }
  std::filesystem::remove_all(Out);
}

struct TBadListing {
  const char* Name;
  // A std::string and not a char pointer, because some cases contain NUL bytes.
  std::string Text;
  const char* Says;  // a part of the error
};

// Texts that are not whole listings, each made from a real one.
std::vector<TBadListing> BadListings() {
  const std::string Expression = Captured("expression.lst");
  // Changes only the first match, on a copy. From must occur in the listing: otherwise find gives
  // npos and replace throws std::out_of_range. The cases are built when googletest registers the
  // suite, so that would stop the program before its tests run.
  auto Replace = [&](const std::string& From, const std::string& To) {
    std::string Text = Expression;
    Text.replace(Text.find(From), From.size(), To);
    return Text;
  };
  // Many cases sit next to each other on purpose. State 14 is within the limit but out of turn,
  // while 3000 is beyond it and 99999999999 does not even fit a 32-bit int. A shift to 40 is
  // within the limit but leads to a state the listing lacks. The explicit length, 11 in
  // NulInAnItem, keeps the bytes after the NUL, where a plain literal would end.
  return {
      {"Empty", "", "empty"},
      {"OnlyBlankLines", "\n\n\r\n", "no states"},
      {"ErroneousGrammar", Captured("erroneous.lst"), "error messages"},
      {"Binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10) +
           "\n\0\0\n",
       "not a line"},
      {"NulInAnItem", Replace("exp : NUM _", std::string("exp : N\0M _", 11)), "not an item"},
      {"TruncatedMidState", Expression.substr(0, Expression.find("state 5:")), "truncated"},
      {"TruncatedBeforeSummary", Expression.substr(0, Expression.rfind("4 shift")), "summary"},
      {"StateOutOfOrder", Replace("state 4:", "state 14:"), "state 4 was due"},
      {"HugeStateNumber", Replace("state 4:", "state 99999999999:"), "limit"},
      {"StateBeyondLimit", Replace("state 4:", "state 3000:"), "limit"},
      {"ShiftBeyondLimit", Replace("shift 4", "shift 4000"), "limit"},
      {"ShiftToMissingState", Replace("shift 4", "shift 40"), "does not hold"},
      {"RuleBeyondLimit", Replace("reduce 4", "reduce 901"), "limit"},
      {"ReduceWithoutItem", Replace(".\treduce 4", ".\treduce 3"), "not among its items"},
      {"ConflictWithoutItem", Replace("shift 4, reduce 2", "shift 4, reduce 3"), "match"},
      {"SummaryMiscounts", Replace("4 shift/reduce", "5 shift/reduce"), "summary counts"},
      {"RuleWithTwoTexts", Replace("NUM _\t(4)", "NUM _\t(3)"), "another text"},
      {"ItemWithoutDot", Replace("exp : NUM _", "exp : NUM"), "dot"},
      {"UnknownAction", Replace("shift 4", "jump 4"), "not an action"},
      {"ConflictOutsideSection", Replace("\t*** conflicts:\n", ""), "conflict"},
      {"UnclosedLiteral", Replace("'('\tshift 2", "'(\tshift 2"), "not an item or action"},
  };
}

class TBadListingTest : public testing::TestWithParam<TBadListing> {};

TEST_P(TBadListingTest, GivesAClearErrorOnALineOfTheText) {
  const TBadListing& Case = GetParam();
  const TListingResult Result = ParseListing(Case.Text);
  ASSERT_FALSE(Result.Ok());
  EXPECT_NE(Result.Error.find(Case.Says), std::string::npos) << Result.Error;
  EXPECT_GE(Result.ErrorLine, 0);
  EXPECT_LE(Result.ErrorLine, LineCount(Case.Text));
  // A failed parse hands back no states, so half a listing cannot be taken for a result.
  EXPECT_TRUE(Result.Listing.States.empty());
  // Messages may quote the text, and a NUL or other control byte must not get into them. The cast
  // is needed because char may be signed, which would make bytes from 0x80 up negative and fail
  // the check.
  for (char C : Result.Error) EXPECT_GE(static_cast<unsigned char>(C), 0x20) << Result.Error;
}

INSTANTIATE_TEST_SUITE_P(Cases, TBadListingTest, testing::ValuesIn(BadListings()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A listing cut anywhere short of its end is not taken for a whole one.
TEST(Listing, EveryTruncationIsAnError) {
  const std::string Text = Captured("expression.lst");
  // The newlines at the very end are left out, since a cut among them loses nothing of the
  // listing's content.
  const size_t End = Text.find_last_not_of('\n') + 1;
  for (size_t Length = 0; Length < End; ++Length) {
    // The view ends at the cut without a terminating NUL and the rest of the text lies right
    // behind it, so the parser has to go by the view's length.
    const TListingResult Result = ParseListing(std::string_view(Text).substr(0, Length));
    EXPECT_FALSE(Result.Ok()) << "cut after " << Length << " bytes";
  }
}

// Damaged bytes anywhere: an error or a listing whose every number leads somewhere it holds.
TEST(Listing, SurvivesDamagedBytes) {
  const std::string Original = Captured("tply-yacc.lst");
  std::mt19937 Random(12);
  // Digits, separators and the punctuation of items, so that a damaged line often still looks like
  // a listing line and gets past the simplest checks.
  const std::string Replacements = "0123456789 \t\n:_.'(),";
  for (int Round = 0; Round < 300; ++Round) {
    std::string Text = Original;
    for (int Change = 0; Change < 3; ++Change)
      Text[Random() % Text.size()] = Replacements[Random() % Replacements.size()];
    const TListingResult Result = ParseListing(Text);
    // Either outcome is fine. An error has to name a line within the text, and a listing that was
    // accepted goes on to the checks below.
    if (!Result.Ok()) {
      EXPECT_LE(Result.ErrorLine, LineCount(Text));
      continue;
    }
    const TListing& L = Result.Listing;
    for (const TListingState& State : L.States) {
      for (const TListingAction& Action : State.Actions) {
        // Only shifts and gotos lead to a state; a reduce has a rule number as its target and is
        // not measured against the states.
        if (Action.Kind == TActionKind::akShift || Action.Kind == TActionKind::akGoto) {
          ASSERT_LT(Action.Target, static_cast<int>(L.States.size()));
        }
      }
    }
    // The explanations follow the listing's states and rules, so running them also tests the
    // numbers not checked above. Each conflict must still get an example.
    for (const TConflictExplanation& E : ExplainConflicts(L)) EXPECT_FALSE(E.Example.empty());
  }
}

}  // namespace
