// The explanation of every conflict: its example is the shortest on which both actions go on,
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

// The states the symbols lead through from state 0, following the listing's shifts and gotos
// (state 0 first); empty where one of them leads nowhere.
std::vector<int> Replay(const TListing& L, const std::vector<std::string>& Symbols) {
  std::vector<int> Stack{0};
  for (const std::string& Symbol : Symbols) {
    const int Next = L.Transition(Stack.back(), Symbol);
    if (Next < 0) return {};
    Stack.push_back(Next);
  }
  return Stack;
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

// What the parser does in State on Token: the state's own entry, else its default.
const TListingAction* ActionOn(const TListing& L, int State, const std::string& Token) {
  const TListingAction* Default = nullptr;
  for (const TListingAction& A : L.States[State].Actions) {
    if (A.Kind == TActionKind::akGoto) continue;
    if (A.Symbol == Token) return &A;
    if (A.Symbol == "." && Default == nullptr) Default = &A;
  }
  return Default;
}

// Whether the parser with this stack, reducing by Rule and then doing what the table says on
// Token, comes to shift or accept Token.
bool GoesOn(const TListing& L, std::vector<int> Stack, int Rule, const std::string& Token) {
  for (int Step = 0; Step < 1000; ++Step) {
    const TListingRule& R = L.Rules[Rule];
    if (R.Rhs.size() >= Stack.size()) return false;
    Stack.resize(Stack.size() - R.Rhs.size());
    const int Next = L.Transition(Stack.back(), R.Lhs);
    if (Next < 0) return false;
    Stack.push_back(Next);
    const TListingAction* A = ActionOn(L, Next, Token);
    if (A == nullptr || A->Kind == TActionKind::akError) return false;
    if (A->Kind != TActionKind::akReduce) return true;
    Rule = A->Target;
  }
  return false;
}

// Whether both actions of the conflict go on from this stack (a shift always does).
bool ShowsConflict(const TListing& L, const std::vector<int>& Stack, const TListingConflict& C) {
  return !Stack.empty() && Stack.back() == C.State && GoesOn(L, Stack, C.Second, C.Token) &&
         (C.Kind == TConflictKind::ckShiftReduce || GoesOn(L, Stack, C.First, C.Token));
}

bool AnyPathShows(const TListing& L, std::vector<int>& Stack, int Left, const TListingConflict& C) {
  if (Left == 0) return ShowsConflict(L, Stack, C);
  for (const TListingAction& A : L.States[Stack.back()].Actions) {
    if (A.Kind != TActionKind::akShift && A.Kind != TActionKind::akGoto) continue;
    Stack.push_back(A.Target);
    const bool Shows = AnyPathShows(L, Stack, Left - 1, C);
    Stack.pop_back();
    if (Shows) return true;
  }
  return false;
}

// The length of the shortest path from state 0 on which both actions of the conflict go on,
// every path of at most MaxLength symbols tried; -1 for none.
int BruteForceExampleLength(const TListing& L, const TListingConflict& C, int MaxLength) {
  for (int Length = 0; Length <= MaxLength; ++Length) {
    std::vector<int> Stack{0};
    if (AnyPathShows(L, Stack, Length, C)) return Length;
  }
  return -1;
}

class TTextbookGrammar : public testing::TestWithParam<const char*> {};

// The example is the shortest path on which both actions go on; where there is none, it is the
// shortest path to the conflict's state.
TEST_P(TTextbookGrammar, ExampleIsTheShortestThatShowsTheConflict) {
  const TListing L = Load(GetParam());
  const std::vector<TConflictExplanation> All = ExplainConflicts(L);
  ASSERT_EQ(All.size(), L.Conflicts.size());
  ASSERT_FALSE(All.empty());
  for (const TConflictExplanation& E : All) {
    EXPECT_TRUE(E.Reached);
    const std::vector<int> Stack = Replay(L, E.Path);
    ASSERT_FALSE(Stack.empty()) << E.Example;
    EXPECT_EQ(Stack.back(), E.Conflict.State) << E.Example;
    const int Length = static_cast<int>(E.Path.size());
    if (E.ExampleKind == TExampleKind::ekAmbiguous) {
      EXPECT_TRUE(ShowsConflict(L, Stack, E.Conflict)) << E.Example;
      EXPECT_EQ(Length, BruteForceExampleLength(L, E.Conflict, Length)) << E.Example;
    } else {
      EXPECT_EQ(E.ExampleKind, TExampleKind::ekNoneFound) << E.Example;
      EXPECT_EQ(BruteForceExampleLength(L, E.Conflict, 12), -1) << E.Example;
      EXPECT_EQ(Length, BruteForceDistance(L, E.Conflict.State)) << E.Example;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grammars, TTextbookGrammar,
                         testing::Values("expression", "dangling-else", "two-lists", "mid-rule",
                                         "not-lalr", "two-contexts"),
                         [](const auto& Info) {
                           std::string Name = Info.param;
                           std::replace(Name.begin(), Name.end(), '-', '_');
                           return Name;
                         });

struct TExplained {
  const char* Grammar;
  size_t Index;  // of the conflict in the listing
  TExampleKind Kind;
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
  EXPECT_EQ(E.ExampleKind, Case.Kind);
  EXPECT_EQ(E.Example, Case.Example);
  EXPECT_EQ(E.Sides[0].Reading, Case.First);
  EXPECT_EQ(E.Sides[1].Reading, Case.Second);
  EXPECT_EQ(E.Sides[0].Rules, Case.FirstRules);
  EXPECT_EQ(E.Sides[1].Rules, std::vector<int>{E.Conflict.Second});
  EXPECT_EQ(E.Advice, Case.Advice);
}

constexpr TExampleKind kAmbiguous = TExampleKind::ekAmbiguous;

INSTANTIATE_TEST_SUITE_P(
    Cases, TExplainedConflict,
    testing::Values(
        TExplained{"expression",
                   1,
                   kAmbiguous,
                   "exp '*' exp • '+'",
                   "exp '*' (exp '+' …)",
                   "(exp '*' exp) '+' …",
                   {1},
                   "Declaring precedences settles it: '*' on a later line than '+' reduces "
                   "first, on an earlier line shifts first."},
        TExplained{"expression",
                   3,
                   kAmbiguous,
                   "exp '+' exp • '+'",
                   "exp '+' (exp '+' …)",
                   "(exp '+' exp) '+' …",
                   {1},
                   "Declaring '+' %left reduces first (left-associative); %right shifts first."},
        // With one IF the reduced stmt could not be followed by ELSE: the example takes two.
        TExplained{"dangling-else",
                   0,
                   kAmbiguous,
                   "IF COND THEN IF COND THEN stmt • ELSE",
                   "IF COND THEN (IF COND THEN stmt ELSE …)",
                   "IF COND THEN (IF COND THEN stmt) ELSE …",
                   {2},
                   "Declaring precedences settles it: THEN on a later line than ELSE reduces "
                   "first, on an earlier line shifts first."},
        TExplained{"two-lists",
                   0,
                   kAmbiguous,
                   "ID • $end",
                   "(names: ID) $end",
                   "(ids: ID) $end",
                   {3},
                   "The generator prefers rule 3, the earlier one, so rule 5 is never reduced "
                   "before $end here. "
                   "Both read the same symbols: merge them into one rule, or "
                   "make one unreachable in this context (a separate nonterminal for the place "
                   "where only rule 5 applies)."},
        TExplained{"two-lists",
                   1,
                   kAmbiguous,
                   "ID • ','",
                   "(names: ID) ',' …",
                   "(ids: ID) ',' …",
                   {3},
                   "The generator prefers rule 3, the earlier one, so rule 5 is never reduced "
                   "before ',' here. "
                   "Both read the same symbols: merge them into one rule, or "
                   "make one unreachable in this context (a separate nonterminal for the place "
                   "where only rule 5 applies)."},
        // Running the action in the middle of a rule, or shifting for the shorter alternative.
        TExplained{"mid-rule", 0, kAmbiguous, "A • B", "(A B …)", "A {…} B …", {3}, ""},
        // The shorter example pops back to the start; the one that goes on at once is longer.
        TExplained{"two-contexts",
                   0,
                   kAmbiguous,
                   "B C A • T",
                   "B C (A T …)",
                   "B C (A) T …",
                   {8},
                   "Declaring precedences settles it: A on a later line than T reduces first, on "
                   "an earlier line shifts first."},
        // No input lets both reductions go on: the shortest way to the state, read both ways.
        TExplained{"not-lalr",
                   0,
                   TExampleKind::ekNoneFound,
                   "A C • D",
                   "A (x: C) D …",
                   "A (y: C) D …",
                   {5},
                   "The generator prefers rule 5, the earlier one, so rule 6 is never reduced "
                   "before D here. "
                   "Both read the same symbols: merge them into one rule, or "
                   "make one unreachable in this context (a separate nonterminal for the place "
                   "where only rule 6 applies)."},
        // A shift of a rule that starts with the token, an empty rule reduced, no operator.
        TExplained{"tply-yacc",
                   0,
                   kAmbiguous,
                   "defs ptype tag • error",
                   "defs ptype tag (error …)",
                   "defs (ptype tag) error …",
                   {66},
                   ""},
        TExplained{"tply-yacc",
                   6,
                   kAmbiguous,
                   "defs pp {…} rules bar {…} body • error",
                   "defs pp {…} rules bar {…} (body error …)",
                   "defs pp {…} rules bar {…} body (prec: empty) error …",
                   {89},
                   ""}),
    [](const auto& Info) {
      std::string Name = std::string(Info.param.Grammar) + "_" + std::to_string(Info.param.Index);
      std::replace(Name.begin(), Name.end(), '-', '_');
      return Name;
    });

// The corpus grammars: every conflict the generator counts has an example on which both of its
// actions go on, and rules for both of its sides; none shows the generator's names of actions.
TEST(Conflicts, EveryCorpusConflictHasAnExample) {
  for (const char* Name : {"tply-yacc", "thinksql-Sql"}) {
    const TListing L = Load(Name);
    const TGeneratorFigures Figures = FiguresOf(Captured(std::string(Name) + ".out"));
    const std::vector<TConflictExplanation> All = ExplainConflicts(L);
    EXPECT_EQ(static_cast<int>(All.size()), Figures.ShiftReduce + Figures.ReduceReduce) << Name;
    for (const TConflictExplanation& E : All) {
      EXPECT_TRUE(E.Reached) << Name << " state " << E.Conflict.State;
      EXPECT_EQ(E.ExampleKind, TExampleKind::ekAmbiguous) << E.Example;
      EXPECT_TRUE(ShowsConflict(L, Replay(L, E.Path), E.Conflict)) << E.Example;
      EXPECT_EQ(E.Example.find("$$"), std::string::npos) << E.Example;
      for (const TConflictSide& Side : E.Sides) {
        EXPECT_FALSE(Side.Rules.empty()) << E.Example;
        EXPECT_NE(Side.Reading.find(E.Conflict.Token), std::string::npos) << Side.Reading;
        EXPECT_EQ(Side.Reading.find("$$"), std::string::npos) << Side.Reading;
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

// The searches keep to their bounds: one conflict's, all conflicts' together, and a damaged
// listing whose reductions never end. Each then gives the shortest way to the state.
TEST(Conflicts, SearchesEndAtTheirBounds) {
  const TListing Dangling = Load("dangling-else");
  for (const TExampleBounds Bounds : {TExampleBounds{5, 1000}, TExampleBounds{1000, 5}}) {
    const std::vector<TConflictExplanation> All = ExplainConflicts(Dangling, Bounds);
    ASSERT_EQ(All.size(), 1u);
    EXPECT_EQ(All[0].ExampleKind, TExampleKind::ekSearchEnded);
    EXPECT_EQ(All[0].Example, "IF COND THEN stmt • ELSE");
    EXPECT_EQ(All[0].Sides[1].Reading, "(IF COND THEN stmt) ELSE …");
  }

  // The total is shared: once it is spent, the remaining conflicts get no search.
  const std::vector<TConflictExplanation> Sql =
      ExplainConflicts(Load("thinksql-Sql"), TExampleBounds{50000, 2000});
  const auto Ended = std::find_if(Sql.begin(), Sql.end(), [](const TConflictExplanation& E) {
    return E.ExampleKind == TExampleKind::ekSearchEnded;
  });
  ASSERT_NE(Ended, Sql.begin());
  ASSERT_NE(Ended, Sql.end());
  for (auto E = Ended; E != Sql.end(); ++E) EXPECT_EQ(E->ExampleKind, TExampleKind::ekSearchEnded);

  // After the action's reduction, state 3 reduces it again and goes to itself, forever.
  TListing Looping = Load("mid-rule");
  Looping.States[3].Actions = {{".", TActionKind::akReduce, 1}, {"$$1", TActionKind::akGoto, 3}};
  const std::vector<TConflictExplanation> Loop = ExplainConflicts(Looping);
  ASSERT_EQ(Loop.size(), 1u);
  EXPECT_EQ(Loop[0].ExampleKind, TExampleKind::ekSearchEnded);
  EXPECT_EQ(Loop[0].Example, "A • B");
}

// The generator's names of actions in the middle of rules are shown as "{…}", in rules too.
TEST(Conflicts, ActionsInTheMiddleOfRulesShowAsBraces) {
  const TListing L = Load("tply-yacc");
  EXPECT_EQ(ShownSymbol("$$4"), "{…}");
  EXPECT_EQ(ShownSymbol("$end"), "$end");
  EXPECT_EQ(ShownSymbol("$$"), "$$");
  EXPECT_EQ(ShownRuleText(L, 41), "def : ptoken {…} tag token_list");
  EXPECT_EQ(ShownRuleText(L, 40), "the action in def : ptoken {…} tag token_list");
  EXPECT_EQ(ShownRuleText(L, 93), "prec :");
  EXPECT_EQ(ShownRuleText(L, 5000), "");
}

}  // namespace
