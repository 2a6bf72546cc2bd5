// The explanation of every conflict: its example is a shortest way to the conflict's state,
// checked by brute force over the automaton, and reads as the competing actions read it.
#include <gtest/gtest.h>

#include "Conflicts.h"
#include "Listing.h"
#include "ListingFiles.h"

namespace {

TListing Load(const std::string& Name) {
  TListingResult Result = ParseListing(Captured(Name + ".lst"));
  EXPECT_TRUE(Result.Ok()) << Name << ": " << Result.Error;
  return std::move(Result.Listing);
}

// The state the symbols lead to from state 0, following the listing's shifts and gotos; -1
// where one of them leads nowhere.
int Replay(const TListing& L, const std::vector<std::string>& Symbols) {
  int State = 0;
  for (const std::string& Symbol : Symbols) {
    int Next = -1;
    for (const TListingAction& A : L.States[State].Actions)
      if ((A.Kind == TActionKind::akShift || A.Kind == TActionKind::akGoto) && A.Symbol == Symbol)
        Next = A.Target;
    if (Next < 0) return -1;
    State = Next;
  }
  return State;
}

// Whether some sequence of exactly Steps transitions leads from State to Target: every
// sequence is tried.
bool Reaches(const TListing& L, int State, int Target, int Steps) {
  if (Steps == 0) return State == Target;
  for (const TListingAction& A : L.States[State].Actions)
    if ((A.Kind == TActionKind::akShift || A.Kind == TActionKind::akGoto) &&
        Reaches(L, A.Target, Target, Steps - 1))
      return true;
  return false;
}

int BruteForceDistance(const TListing& L, int Target) {
  for (int Steps = 0; Steps <= static_cast<int>(L.States.size()); ++Steps)
    if (Reaches(L, 0, Target, Steps)) return Steps;
  return -1;
}

std::string Joined(const std::vector<std::string>& Words) {
  std::string Text;
  for (const std::string& W : Words) Text += (Text.empty() ? "" : " ") + W;
  return Text;
}

class TTextbookGrammar : public testing::TestWithParam<const char*> {};

TEST_P(TTextbookGrammar, ExampleIsAShortestWayToTheConflictState) {
  const TListing L = Load(GetParam());
  const std::vector<TConflictExplanation> All = ExplainConflicts(L);
  ASSERT_EQ(All.size(), L.Conflicts.size());
  ASSERT_FALSE(All.empty());
  for (const TConflictExplanation& E : All) {
    EXPECT_TRUE(E.Reached);
    EXPECT_EQ(Replay(L, E.Path), E.Conflict.State) << E.Example;
    EXPECT_EQ(static_cast<int>(E.Path.size()), BruteForceDistance(L, E.Conflict.State))
        << E.Example;
    EXPECT_EQ(E.Example, Joined(E.Path) + " \xE2\x80\xA2 " + E.Conflict.Token);
  }
}

INSTANTIATE_TEST_SUITE_P(Grammars, TTextbookGrammar,
                         testing::Values("expression", "dangling-else", "two-lists"),
                         [](const auto& Info) {
                           std::string Name = Info.param;
                           std::replace(Name.begin(), Name.end(), '-', '_');
                           return Name;
                         });

struct TExplained {
  const char* Grammar;
  size_t Index;  // of the conflict in the listing
  const char* Example;
  const char* First;   // the reading of what the generator does
  const char* Second;  // the reading of the other action
  std::vector<int> FirstRules;
  const char* Advice;
};

class TExplainedConflict : public testing::TestWithParam<TExplained> {};

TEST_P(TExplainedConflict, ReadsTheExampleBothWays) {
  const TExplained& Case = GetParam();
  const TListing L = Load(Case.Grammar);
  const std::vector<TConflictExplanation> All = ExplainConflicts(L);
  ASSERT_LT(Case.Index, All.size());
  const TConflictExplanation& E = All[Case.Index];
  EXPECT_EQ(E.Example, Case.Example);
  EXPECT_EQ(E.Sides[0].Reading, Case.First);
  EXPECT_EQ(E.Sides[1].Reading, Case.Second);
  EXPECT_EQ(E.Sides[0].Rules, Case.FirstRules);
  EXPECT_EQ(E.Sides[1].Rules, std::vector<int>{E.Conflict.Second});
  EXPECT_EQ(E.Advice, Case.Advice);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TExplainedConflict,
    testing::Values(
        TExplained{"expression",
                   1,
                   "exp '*' exp • '+'",
                   "exp '*' (exp '+' …)",
                   "(exp '*' exp) '+' …",
                   {1},
                   "Declaring precedences settles it: '*' on a later line than '+' reduces "
                   "first, on an earlier line shifts first."},
        TExplained{"expression",
                   3,
                   "exp '+' exp • '+'",
                   "exp '+' (exp '+' …)",
                   "(exp '+' exp) '+' …",
                   {1},
                   "Declaring '+' %left reduces first (left-associative); %right shifts first."},
        TExplained{"dangling-else",
                   0,
                   "IF COND THEN stmt • ELSE",
                   "(IF COND THEN stmt ELSE …)",
                   "(IF COND THEN stmt) ELSE …",
                   {2},
                   "Declaring precedences settles it: THEN on a later line than ELSE reduces "
                   "first, on an earlier line shifts first."},
        TExplained{"two-lists", 0, "ID • $end", "(ID) $end", "(ID) $end", {3}, ""},
        TExplained{"two-lists", 1, "ID • ','", "(ID) ',' …", "(ID) ',' …", {3}, ""},
        // A shift of a rule that starts with the token, an empty rule reduced, no operator.
        TExplained{"tply-yacc",
                   0,
                   "defs ptype tag • error",
                   "defs ptype tag (error …)",
                   "defs (ptype tag) error …",
                   {66},
                   ""},
        TExplained{"tply-yacc",
                   6,
                   "defs pp $$1 rules bar $$13 body • error",
                   "defs pp $$1 rules bar $$13 (body error …)",
                   "defs pp $$1 rules bar $$13 body () error …",
                   {89},
                   ""}),
    [](const auto& Info) {
      std::string Name = std::string(Info.param.Grammar) + "_" + std::to_string(Info.param.Index);
      std::replace(Name.begin(), Name.end(), '-', '_');
      return Name;
    });

// The corpus grammars: every conflict the generator counts has an example that leads to its
// state and rules for both of its sides.
TEST(Conflicts, EveryCorpusConflictHasAnExample) {
  for (const char* Name : {"tply-yacc", "thinksql-Sql"}) {
    const TListing L = Load(Name);
    const TGeneratorFigures Figures = FiguresOf(Captured(std::string(Name) + ".out"));
    const std::vector<TConflictExplanation> All = ExplainConflicts(L);
    EXPECT_EQ(static_cast<int>(All.size()), Figures.ShiftReduce + Figures.ReduceReduce) << Name;
    for (const TConflictExplanation& E : All) {
      EXPECT_TRUE(E.Reached) << Name << " state " << E.Conflict.State;
      EXPECT_EQ(Replay(L, E.Path), E.Conflict.State) << E.Example;
      for (const TConflictSide& Side : E.Sides) {
        EXPECT_FALSE(Side.Rules.empty()) << E.Example;
        EXPECT_NE(Side.Reading.find(E.Conflict.Token), std::string::npos) << Side.Reading;
      }
    }
  }
}

// A state no shift or goto leads to still gets an explanation, with no path.
TEST(Conflicts, UnreachableStateHasNoPath) {
  TListing L = Load("dangling-else");
  for (TListingState& State : L.States)
    for (TListingAction& A : State.Actions)
      if (A.Target == 6 && A.Kind == TActionKind::akGoto) A.Target = 1;
  const std::vector<TConflictExplanation> All = ExplainConflicts(L);
  ASSERT_EQ(All.size(), 1u);
  EXPECT_FALSE(All[0].Reached);
  EXPECT_TRUE(All[0].Path.empty());
  EXPECT_EQ(All[0].Example, "\xE2\x80\xA2 ELSE");
}

}  // namespace
