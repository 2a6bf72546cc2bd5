#include "Conflicts.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>

namespace {

const char* const kDot = "\xE2\x80\xA2";            // •
const char* const kEllipsis = "\xE2\x80\xA6";       // …
const char* const kActionShown = "{\xE2\x80\xA6}";  // {…}

bool IsActionSymbol(std::string_view Symbol) {
  return Symbol.size() > 2 && Symbol.substr(0, 2) == "$$" &&
         std::all_of(Symbol.begin() + 2, Symbol.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// What stands for the input after the token: nothing after the end of the input.
std::string_view Rest(const std::string& Token) { return Token == "$end" ? "" : kEllipsis; }

// The words that are not empty, joined by single spaces.
std::string Joined(std::initializer_list<std::string_view> Words) {
  std::string Text;
  for (std::string_view Word : Words) {
    if (Word.empty()) continue;
    if (!Text.empty()) Text += ' ';
    Text += Word;
  }
  return Text;
}

// Symbols From..To as shown, joined by single spaces.
std::string Shown(const std::vector<std::string>& Symbols, size_t From, size_t To) {
  std::string Text;
  for (size_t I = From; I < To && I < Symbols.size(); ++I)
    Text = Joined({Text, ShownSymbol(Symbols[I])});
  return Text;
}

size_t GroupStart(const std::vector<std::string>& Path, size_t Length) {
  return Length > Path.size() ? 0 : Path.size() - Length;
}

bool KnownRule(const TListing& Listing, int Rule) {
  return Rule >= 0 && Rule < static_cast<int>(Listing.Rules.size()) && Listing.Rules[Rule].Known;
}

size_t RuleLength(const TListing& Listing, int Rule) {
  return KnownRule(Listing, Rule) ? Listing.Rules[Rule].Rhs.size() : 0;
}

// The path with its last symbols reduced by Rule first: "(exp '*' exp) '+' …"; with NameLhs
// "(names: ID) $end"; an empty rule "(prec: empty) error …"; an action in the middle of a rule
// runs where it stands: "ptoken {…} tag …".
std::string ReducedReading(const TListing& Listing, const std::vector<std::string>& Path, int Rule,
                           const std::string& Token, bool NameLhs) {
  const size_t Start = GroupStart(Path, RuleLength(Listing, Rule));
  const std::string Symbols = Shown(Path, Start, Path.size());
  std::string Group;
  if (!KnownRule(Listing, Rule))
    Group = "(" + Symbols + ")";
  else if (IsActionSymbol(Listing.Rules[Rule].Lhs))
    Group = kActionShown;
  else if (Symbols.empty())
    Group = "(" + Listing.Rules[Rule].Lhs + ": empty)";
  else
    Group = "(" + (NameLhs ? Listing.Rules[Rule].Lhs + ": " : std::string()) + Symbols + ")";
  return Joined({Shown(Path, 0, Start), Group, ShownSymbol(Token), Rest(Token)});
}

// The path with the token shifted onto its last Length symbols: "exp '*' (exp '+' …)".
std::string ShiftedReading(const std::vector<std::string>& Path, size_t Length,
                           const std::string& Token) {
  const size_t Start = GroupStart(Path, Length);
  return Joined(
      {Shown(Path, 0, Start),
       "(" + Joined({Shown(Path, Start, Path.size()), ShownSymbol(Token), Rest(Token)}) + ")"});
}

std::vector<int> ShiftRules(const TListing& Listing, const TListingConflict& Conflict,
                            size_t& Before) {
  std::vector<int> Rules;
  Before = 0;
  for (const TListingItem& Item : Listing.States[Conflict.State].Items)
    if (!Item.Complete() && Item.Rhs[Item.Dot] == Conflict.Token) {
      if (Item.Rule >= 0) Rules.push_back(Item.Rule);
      Before = std::max(Before, static_cast<size_t>(Item.Dot));
    }
  // The target's items hold the shifted items the listing leaves out of the conflict's state
  // (those of rules that start with the token).
  if (Conflict.First >= 0 && Conflict.First < static_cast<int>(Listing.States.size()))
    for (const TListingItem& Item : Listing.States[Conflict.First].Items)
      if (Item.Dot > 0 && Item.Rhs[Item.Dot - 1] == Conflict.Token && Item.Rule >= 0)
        Rules.push_back(Item.Rule);
  std::sort(Rules.begin(), Rules.end());
  Rules.erase(std::unique(Rules.begin(), Rules.end()), Rules.end());
  return Rules;
}

std::string Advice(const TListing& Listing, const TListingConflict& Conflict) {
  const std::string& Token = Conflict.Token;
  if (Conflict.Kind == TConflictKind::ckReduceReduce && KnownRule(Listing, Conflict.First) &&
      KnownRule(Listing, Conflict.Second)) {
    const std::string First = std::to_string(Conflict.First);
    const std::string Second = std::to_string(Conflict.Second);
    const bool Same = Listing.Rules[Conflict.First].Rhs == Listing.Rules[Conflict.Second].Rhs;
    return "The generator prefers rule " + First + ", the earlier one, so rule " + Second +
           " is never reduced before " + Token + " here. " +
           (Same ? "Both read the same symbols: merge them into one rule, or "
                 : "Merge the two rules into one nonterminal, or ") +
           "make one unreachable in this context (a separate nonterminal for the place where " +
           "only rule " + Second + " applies).";
  }
  if (Conflict.Kind != TConflictKind::ckShiftReduce || Token == "error" || Token == "$end" ||
      Listing.IsNonterminal(Token) || !KnownRule(Listing, Conflict.Second))
    return {};
  // A rule takes the precedence of its last token.
  const std::vector<std::string>& Rhs = Listing.Rules[Conflict.Second].Rhs;
  auto Operator = std::find_if(Rhs.rbegin(), Rhs.rend(), [&](const std::string& Symbol) {
    return !Listing.IsNonterminal(Symbol) && Symbol != "error";
  });
  if (Operator == Rhs.rend()) return {};
  if (*Operator == Token)
    return "Declaring " + Token + " %left reduces first (left-associative); %right shifts first.";
  return "Declaring precedences settles it: " + *Operator + " on a later line than " + Token +
         " reduces first, on an earlier line shifts first.";
}

// The listing's parse table with its symbols numbered, for simulating the parser.
class TParseTable {
 public:
  struct TStep {
    TActionKind Kind = TActionKind::akError;
    int Target = -1;
  };
  struct TEdge {
    int From;    // the state the transition leaves
    int Symbol;  // the symbol it reads
  };

  explicit TParseTable(const TListing& Listing)
      : FEntries(Listing.States.size()),
        FDefaults(Listing.States.size()),
        FInto(Listing.States.size()) {
    const int Count = static_cast<int>(Listing.States.size());
    for (int State = 0; State < Count; ++State) {
      std::vector<TEntry>& Entries = FEntries[State];
      for (const TListingAction& Action : Listing.States[State].Actions) {
        if (Action.Symbol == ".") {
          if (FDefaults[State].Kind == TActionKind::akError)
            FDefaults[State] = {Action.Kind, Action.Target};
          continue;
        }
        const int Symbol = Number(Action.Symbol);
        Entries.push_back({Symbol, Action.Kind, Action.Target});
        const bool Transition =
            Action.Kind == TActionKind::akShift || Action.Kind == TActionKind::akGoto;
        if (Transition && Action.Target >= 0 && Action.Target < Count)
          FInto[Action.Target].push_back({State, Symbol});
      }
      // By symbol, the listing's first entry first.
      std::stable_sort(Entries.begin(), Entries.end(),
                       [](const TEntry& A, const TEntry& B) { return A.Symbol < B.Symbol; });
    }
    for (const TListingRule& Rule : Listing.Rules) {
      FLhs.push_back(Rule.Known ? Number(Rule.Lhs) : -1);
      FLengths.push_back(Rule.Known ? static_cast<int>(Rule.Rhs.size()) : -1);
    }
  }

  // The symbol's number; -1 for a symbol the table does not hold.
  int Find(std::string_view Name) const {
    const auto Where = FNumbers.find(std::string(Name));
    return Where == FNumbers.end() ? -1 : Where->second;
  }
  const std::string& Name(int Symbol) const { return FNames[static_cast<size_t>(Symbol)]; }

  // What State does on the lookahead Token: its own entry, else its default.
  TStep Action(int State, int Token) const {
    const TEntry* Entry = Lookup(State, Token, false);
    return Entry ? TStep{Entry->Kind, Entry->Target} : FDefaults[static_cast<size_t>(State)];
  }
  // The state a goto on Nonterminal leads to from State; -1 for none.
  int Goto(int State, int Nonterminal) const {
    const TEntry* Entry = Lookup(State, Nonterminal, true);
    return Entry ? Entry->Target : -1;
  }
  // The transitions that lead to State.
  const std::vector<TEdge>& Into(int State) const { return FInto[static_cast<size_t>(State)]; }
  // -1 for a rule the listing does not show.
  int Length(int Rule) const { return InRange(Rule, FLengths) ? FLengths[Rule] : -1; }
  int Lhs(int Rule) const { return InRange(Rule, FLhs) ? FLhs[Rule] : -1; }
  int States() const { return static_cast<int>(FEntries.size()); }

 private:
  struct TEntry {
    int Symbol;
    TActionKind Kind;
    int Target;
  };

  static bool InRange(int Index, const std::vector<int>& Values) {
    return Index >= 0 && Index < static_cast<int>(Values.size());
  }

  int Number(const std::string& Name) {
    const auto [Where, Added] = FNumbers.try_emplace(Name, static_cast<int>(FNames.size()));
    if (Added) FNames.push_back(Name);
    return Where->second;
  }

  const TEntry* Lookup(int State, int Symbol, bool Goto) const {
    if (State < 0 || State >= States() || Symbol < 0) return nullptr;
    const std::vector<TEntry>& Entries = FEntries[static_cast<size_t>(State)];
    auto At = std::lower_bound(Entries.begin(), Entries.end(), Symbol,
                               [](const TEntry& E, int S) { return E.Symbol < S; });
    for (; At != Entries.end() && At->Symbol == Symbol; ++At)
      if ((At->Kind == TActionKind::akGoto) == Goto) {
        if (Goto && (At->Target < 0 || At->Target >= States())) return nullptr;
        return &*At;
      }
    return nullptr;
  }

  std::unordered_map<std::string, int> FNumbers;
  std::vector<std::string> FNames;
  std::vector<std::vector<TEntry>> FEntries;  // per state, by symbol
  std::vector<TStep> FDefaults;               // per state: the "." entry, error without one
  std::vector<std::vector<TEdge>> FInto;      // per state
  std::vector<int> FLhs;                      // per rule
  std::vector<int> FLengths;                  // per rule
};

// The search for an example on which every reduction of a conflict can go on with its token.
//
// A configuration is the parser's stack: the states along a path from state 0. Only the top of
// the stack matters to a reduction, so the search grows the path downwards from the conflict's
// state, one state below the known part at a time, and simulates each reduction on the token
// (pop the rule's length, go to on its left side, and so on while the table reduces) for as
// far as the known part reaches. A reduction that has to pop below it waits for the next state
// down; one that shifts or accepts the token has gone on; one that meets an error, or has to pop
// below state 0, rules the path out. Whatever lies below the known part is then best reached
// by the shortest path to its lowest state, so a configuration costs that path's length plus
// the known part's, and the search takes them cheapest first: the first one on which every
// reduction has gone on gives the shortest example. Two configurations with the same lowest
// state and the same waiting reductions have the same futures; only the cheaper is followed.
class TExampleSearch {
 public:
  TExampleSearch(const TParseTable& Table, const TShortestPaths& Paths, size_t Steps)
      : FTable(Table), FPaths(Paths), FSteps(Steps) {}

  // The symbols of the example for reducing by Rules in State on Token; false when there is
  // none (Cut tells whether the search ran out of steps first).
  bool Find(int State, int Token, const std::vector<int>& Rules, std::vector<std::string>& Path) {
    FCut = false;
    if (State < 0 || State >= FTable.States() || Token < 0 || Rules.empty() || Rules.size() > 2)
      return false;
    FToken = Token;
    TNode Start;
    Start.Bottom = State;
    Start.Link = AddLink(-1, -1);
    Start.Cost = static_cast<size_t>(FPaths.Distance(State));
    Start.Sides = static_cast<int>(Rules.size());
    for (int S = 0; S < Start.Sides; ++S) {
      std::vector<int> Stack{State};
      Start.Side[S] = Run(Stack, Rules[static_cast<size_t>(S)]);
      if (Start.Side[S].Failed()) return false;
    }
    Push(Start);
    while (!FQueue.empty()) {
      if (!Spend()) return false;
      const TNode Node = FQueue.top();
      FQueue.pop();
      if (!FSeen.insert(KeyOf(Node)).second) continue;
      if (Node.Done()) {
        Path = FPaths.Path(Node.Bottom);
        for (int L = Node.Link; FLinks[static_cast<size_t>(L)].Up >= 0; L = FLinks[L].Up)
          Path.push_back(FTable.Name(FLinks[static_cast<size_t>(L)].Symbol));
        return true;
      }
      for (const TParseTable::TEdge& Edge : FTable.Into(Node.Bottom)) {
        if (FPaths.Distance(Edge.From) < 0) continue;
        if (!Spend()) return false;
        TNode Next = Node;
        Next.Bottom = Edge.From;
        bool Failed = false;
        for (int S = 0; S < Next.Sides && !Failed; ++S) {
          Next.Side[S] = Below(Node.Side[S], Edge.From);
          Failed = Next.Side[S].Failed();
        }
        if (Failed) continue;
        Next.Length = Node.Length + 1;
        Next.Cost = static_cast<size_t>(FPaths.Distance(Edge.From)) + Next.Length;
        Next.Link = AddLink(Edge.Symbol, Node.Link);
        Push(Next);
      }
    }
    return false;
  }

  bool Cut() const { return FCut; }
  size_t Left() const { return FSteps; }

 private:
  // A reduction during the search: gone on with the token (Depth 0), ruled out (Depth -1), or
  // waiting for the state Depth levels below the known part, to go to on Lhs from there.
  struct TSide {
    int Depth = 0;
    int Lhs = -1;
    bool Failed() const { return Depth < 0; }
    bool operator==(const TSide&) const = default;
  };

  struct TNode {
    size_t Cost = 0;
    size_t Order = 0;   // first come, first taken among equal costs
    int Bottom = -1;    // the lowest state of the known part
    int Link = -1;      // its link
    size_t Length = 0;  // the known part's number of symbols
    int Sides = 0;
    TSide Side[2];
    bool Done() const { return Side[0].Depth == 0 && (Sides < 2 || Side[1].Depth == 0); }
  };

  struct TLater {
    bool operator()(const TNode& A, const TNode& B) const {
      return A.Cost != B.Cost ? A.Cost > B.Cost : A.Order > B.Order;
    }
  };

  struct TLink {
    int Symbol;  // the symbol from this link's state to the one above; -1 for the top
    int Up;      // the link above; -1 for the top
  };

  struct TKey {
    int Bottom;
    TSide Side[2];
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& K) const {
      uint64_t H = static_cast<uint32_t>(K.Bottom);
      for (const TSide& S : K.Side)
        H = H * 1000003u ^ (static_cast<uint64_t>(static_cast<uint32_t>(S.Depth)) << 32 |
                            static_cast<uint32_t>(S.Lhs));
      return std::hash<uint64_t>()(H);
    }
  };

  static TKey KeyOf(const TNode& Node) { return {Node.Bottom, {Node.Side[0], Node.Side[1]}}; }

  bool Spend() {
    if (FSteps == 0) {
      FCut = true;
      return false;
    }
    --FSteps;
    return true;
  }

  int AddLink(int Symbol, int Up) {
    FLinks.push_back({Symbol, Up});
    return static_cast<int>(FLinks.size()) - 1;
  }

  void Push(TNode Node) {
    Node.Order = FOrder++;
    FQueue.push(Node);
  }

  // Runs the parser on the token over Stack, whose bottom is the lowest known state: first a
  // reduction by Rule (-1: none), then what the table says.
  TSide Run(std::vector<int>& Stack, int Rule) {
    while (Spend()) {
      if (Rule < 0) {
        const TParseTable::TStep Step = FTable.Action(Stack.back(), FToken);
        if (Step.Kind == TActionKind::akShift || Step.Kind == TActionKind::akAccept) return {};
        if (Step.Kind != TActionKind::akReduce) return {-1, -1};
        Rule = Step.Target;
      }
      const int Length = FTable.Length(Rule);
      const int Lhs = FTable.Lhs(Rule);
      if (Length < 0 || Lhs < 0) return {-1, -1};
      const int Size = static_cast<int>(Stack.size());
      if (Length >= Size) return {Length - Size + 1, Lhs};
      Stack.resize(static_cast<size_t>(Size - Length));
      const int Next = FTable.Goto(Stack.back(), Lhs);
      if (Next < 0) return {-1, -1};
      Stack.push_back(Next);
      Rule = -1;
    }
    return {-1, -1};
  }

  // The side once State is known below the known part.
  TSide Below(const TSide& Side, int State) {
    if (Side.Depth == 0) return Side;
    if (Side.Depth > 1) return {Side.Depth - 1, Side.Lhs};
    const int Next = FTable.Goto(State, Side.Lhs);
    if (Next < 0) return {-1, -1};
    std::vector<int> Stack{State, Next};
    return Run(Stack, -1);
  }

  const TParseTable& FTable;
  const TShortestPaths& FPaths;
  size_t FSteps;
  bool FCut = false;
  int FToken = -1;
  size_t FOrder = 0;
  std::vector<TLink> FLinks;
  std::priority_queue<TNode, std::vector<TNode>, TLater> FQueue;
  std::unordered_set<TKey, THash> FSeen;
};

}  // namespace

std::string ShownSymbol(std::string_view Symbol) {
  return IsActionSymbol(Symbol) ? std::string(kActionShown) : std::string(Symbol);
}

std::string ShownRuleText(const TListing& Listing, int Rule) {
  if (!KnownRule(Listing, Rule)) return {};
  const TListingRule& R = Listing.Rules[Rule];
  if (IsActionSymbol(R.Lhs)) {
    for (int Holder = 0; Holder < static_cast<int>(Listing.Rules.size()); ++Holder) {
      const TListingRule& H = Listing.Rules[Holder];
      if (H.Known && !IsActionSymbol(H.Lhs) &&
          std::find(H.Rhs.begin(), H.Rhs.end(), R.Lhs) != H.Rhs.end())
        return "the action in " + ShownRuleText(Listing, Holder);
    }
    return kActionShown;
  }
  std::string Text = R.Lhs + " :";
  for (const std::string& Symbol : R.Rhs) Text += " " + ShownSymbol(Symbol);
  return Text;
}

TShortestPaths::TShortestPaths(const TListing& Listing)
    : FListing(Listing),
      FFrom(Listing.States.size(), -1),
      FAction(Listing.States.size(), -1),
      FDistance(Listing.States.size(), -1) {
  if (Listing.States.empty()) return;
  const int Count = static_cast<int>(Listing.States.size());
  std::deque<int> Queue{0};
  FDistance[0] = 0;
  while (!Queue.empty()) {
    const int State = Queue.front();
    Queue.pop_front();
    const std::vector<TListingAction>& Actions = Listing.States[State].Actions;
    for (int A = 0; A < static_cast<int>(Actions.size()); ++A) {
      const TListingAction& Action = Actions[A];
      if (Action.Kind != TActionKind::akShift && Action.Kind != TActionKind::akGoto) continue;
      if (Action.Target < 0 || Action.Target >= Count || FDistance[Action.Target] >= 0) continue;
      FDistance[Action.Target] = FDistance[State] + 1;
      FFrom[Action.Target] = State;
      FAction[Action.Target] = A;
      Queue.push_back(Action.Target);
    }
  }
}

bool TShortestPaths::Reached(int State) const {
  return State >= 0 && State < static_cast<int>(FDistance.size()) && FDistance[State] >= 0;
}

int TShortestPaths::Distance(int State) const { return Reached(State) ? FDistance[State] : -1; }

std::vector<std::string> TShortestPaths::Path(int State) const {
  std::vector<std::string> Symbols;
  if (!Reached(State)) return Symbols;
  // The tree the search built has no cycles; the bound only guards the walk.
  for (size_t Steps = 0; State > 0 && Steps < FFrom.size(); ++Steps) {
    Symbols.push_back(FListing.States[FFrom[State]].Actions[FAction[State]].Symbol);
    State = FFrom[State];
  }
  std::reverse(Symbols.begin(), Symbols.end());
  return Symbols;
}

std::vector<TConflictExplanation> ExplainConflicts(const TListing& Listing, TExampleBounds Bounds) {
  std::vector<TConflictExplanation> Result;
  Result.reserve(Listing.Conflicts.size());
  const TShortestPaths Paths(Listing);
  const TParseTable Table(Listing);
  for (const TListingConflict& Conflict : Listing.Conflicts) {
    TConflictExplanation E;
    E.Conflict = Conflict;
    E.Reached = Paths.Reached(Conflict.State);
    const bool ShiftReduce = Conflict.Kind == TConflictKind::ckShiftReduce;
    if (E.Reached) {
      // The reductions that have to go on: the shift always can.
      std::vector<int> Reductions{Conflict.Second};
      if (!ShiftReduce) Reductions.insert(Reductions.begin(), Conflict.First);
      const size_t Steps = std::min(Bounds.PerConflict, Bounds.Total);
      TExampleSearch Search(Table, Paths, Steps);
      const bool Found =
          Search.Find(Conflict.State, Table.Find(Conflict.Token), Reductions, E.Path);
      Bounds.Total -= Steps - Search.Left();
      if (Found) {
        E.ExampleKind = TExampleKind::ekAmbiguous;
      } else {
        E.ExampleKind = Search.Cut() ? TExampleKind::ekSearchEnded : TExampleKind::ekNoneFound;
        E.Path = Paths.Path(Conflict.State);
      }
    }
    E.Example = Joined({Shown(E.Path, 0, E.Path.size()), kDot, ShownSymbol(Conflict.Token)});
    if (Conflict.State < 0 || Conflict.State >= static_cast<int>(Listing.States.size())) {
      Result.push_back(std::move(E));
      continue;
    }
    TConflictSide& Reduce = E.Sides[1];
    Reduce.Kind = TActionKind::akReduce;
    Reduce.Target = Conflict.Second;
    Reduce.Rules = {Conflict.Second};
    Reduce.Reading = ReducedReading(Listing, E.Path, Conflict.Second, Conflict.Token, !ShiftReduce);
    TConflictSide& First = E.Sides[0];
    First.Target = Conflict.First;
    if (ShiftReduce) {
      First.Kind = TActionKind::akShift;
      size_t Before = 0;
      First.Rules = ShiftRules(Listing, Conflict, Before);
      First.Reading = ShiftedReading(E.Path, Before, Conflict.Token);
    } else {
      First.Kind = TActionKind::akReduce;
      First.Rules = {Conflict.First};
      First.Reading = ReducedReading(Listing, E.Path, Conflict.First, Conflict.Token, true);
    }
    E.Advice = Advice(Listing, Conflict);
    Result.push_back(std::move(E));
  }
  return Result;
}
