#include "Conflicts.h"

#include <algorithm>
#include <deque>

namespace {

const char* const kDot = "\xE2\x80\xA2";       // •
const char* const kEllipsis = "\xE2\x80\xA6";  // …

// What stands for the input after the token: nothing after the end of the input.
std::string_view Rest(const std::string& Token) { return Token == "$end" ? "" : kEllipsis; }

// Words joined by single spaces, whatever is empty.
class TWords {
 public:
  TWords& Add(std::string_view Word) {
    if (Word.empty()) return *this;
    if (!FText.empty() && FText.back() != '(') FText += ' ';
    FText += Word;
    return *this;
  }
  TWords& Add(const std::vector<std::string>& Words, size_t From, size_t To) {
    for (size_t I = From; I < To; ++I) Add(Words[I]);
    return *this;
  }
  TWords& Close() {
    FText += ')';
    return *this;
  }
  std::string Text() const { return FText; }

 private:
  std::string FText;
};

size_t GroupStart(const std::vector<std::string>& Path, size_t Length) {
  return Length > Path.size() ? 0 : Path.size() - Length;
}

// The path with its last Length symbols reduced first: "(exp '*' exp) '+' …".
std::string ReducedReading(const std::vector<std::string>& Path, size_t Length,
                           const std::string& Token) {
  const size_t Start = GroupStart(Path, Length);
  return TWords()
      .Add(Path, 0, Start)
      .Add("(")
      .Add(Path, Start, Path.size())
      .Close()
      .Add(Token)
      .Add(Rest(Token))
      .Text();
}

// The path with the token shifted onto its last Length symbols: "exp '*' (exp '+' …)".
std::string ShiftedReading(const std::vector<std::string>& Path, size_t Length,
                           const std::string& Token) {
  const size_t Start = GroupStart(Path, Length);
  return TWords()
      .Add(Path, 0, Start)
      .Add("(")
      .Add(Path, Start, Path.size())
      .Add(Token)
      .Add(Rest(Token))
      .Close()
      .Text();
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

size_t RuleLength(const TListing& Listing, int Rule) {
  if (Rule < 0 || Rule >= static_cast<int>(Listing.Rules.size())) return 0;
  return Listing.Rules[Rule].Rhs.size();
}

std::string Advice(const TListing& Listing, const TListingConflict& Conflict) {
  const std::string& Token = Conflict.Token;
  if (Conflict.Kind != TConflictKind::ckShiftReduce || Token == "error" || Token == "$end" ||
      Listing.IsNonterminal(Token) || Conflict.Second >= static_cast<int>(Listing.Rules.size()))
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

}  // namespace

TShortestPaths::TShortestPaths(const TListing& Listing)
    : FListing(Listing), FFrom(Listing.States.size(), -1), FAction(Listing.States.size(), -1) {
  if (Listing.States.empty()) return;
  const int Count = static_cast<int>(Listing.States.size());
  std::vector<bool> Seen(Listing.States.size(), false);
  std::deque<int> Queue{0};
  Seen[0] = true;
  while (!Queue.empty()) {
    const int State = Queue.front();
    Queue.pop_front();
    const std::vector<TListingAction>& Actions = Listing.States[State].Actions;
    for (int A = 0; A < static_cast<int>(Actions.size()); ++A) {
      const TListingAction& Action = Actions[A];
      if (Action.Kind != TActionKind::akShift && Action.Kind != TActionKind::akGoto) continue;
      if (Action.Target < 0 || Action.Target >= Count || Seen[Action.Target]) continue;
      Seen[Action.Target] = true;
      FFrom[Action.Target] = State;
      FAction[Action.Target] = A;
      Queue.push_back(Action.Target);
    }
  }
}

bool TShortestPaths::Reached(int State) const {
  return State == 0 || (State > 0 && State < static_cast<int>(FFrom.size()) && FFrom[State] >= 0);
}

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

std::vector<TConflictExplanation> ExplainConflicts(const TListing& Listing) {
  std::vector<TConflictExplanation> Result;
  Result.reserve(Listing.Conflicts.size());
  const TShortestPaths Paths(Listing);
  for (const TListingConflict& Conflict : Listing.Conflicts) {
    TConflictExplanation E;
    E.Conflict = Conflict;
    E.Reached = Paths.Reached(Conflict.State);
    E.Path = Paths.Path(Conflict.State);
    E.Example = TWords().Add(E.Path, 0, E.Path.size()).Add(kDot).Add(Conflict.Token).Text();
    if (Conflict.State < 0 || Conflict.State >= static_cast<int>(Listing.States.size())) {
      Result.push_back(std::move(E));
      continue;
    }
    TConflictSide& Reduce = E.Sides[1];
    Reduce.Kind = TActionKind::akReduce;
    Reduce.Target = Conflict.Second;
    Reduce.Rules = {Conflict.Second};
    Reduce.Reading = ReducedReading(E.Path, RuleLength(Listing, Conflict.Second), Conflict.Token);
    TConflictSide& First = E.Sides[0];
    First.Target = Conflict.First;
    if (Conflict.Kind == TConflictKind::ckShiftReduce) {
      First.Kind = TActionKind::akShift;
      size_t Before = 0;
      First.Rules = ShiftRules(Listing, Conflict, Before);
      First.Reading = ShiftedReading(E.Path, Before, Conflict.Token);
    } else {
      First.Kind = TActionKind::akReduce;
      First.Rules = {Conflict.First};
      First.Reading = ReducedReading(E.Path, RuleLength(Listing, Conflict.First), Conflict.Token);
    }
    E.Advice = Advice(Listing, Conflict);
    Result.push_back(std::move(E));
  }
  return Result;
}
