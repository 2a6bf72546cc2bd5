/*
 * Indexes a parser listing once, in the constructor, and answers questions about its states from
 * those indexes. A state's number doubles as its position in the listing's States, so a number is
 * checked with Valid before it is used as an index. Neighbourhood builds on the other queries: it
 * searches outwards over Predecessors and Successors, adds a way from state 0 and then picks the
 * moves to show. The free functions word items, actions and conflicts, and StatesText joins them
 * into a dump of the whole listing.
 */
#include "ParserStates.h"

#include <algorithm>
#include <deque>

namespace {

// Predecessors and ConflictsOf return references, so an invalid state needs an empty vector that
// outlives the call.
const std::vector<int> None;

bool Leads(const TListingAction& Action) {
  return Action.Kind == TActionKind::akShift || Action.Kind == TActionKind::akGoto;
}

}  // namespace

// The parameter is moved from first, so the other members are built from FListing. This relies on
// FListing being declared first in the class, since members are initialised in declaration order.
TParserStates::TParserStates(TListing Listing)
    : FListing(std::move(Listing)),
      FPaths(FListing),
      FPredecessors(FListing.States.size()),
      FConflicts(FListing.States.size()) {
  for (const TListingState& State : FListing.States)
    for (const TListingAction& Action : State.Actions)
      if (Leads(Action) && Valid(Action.Target))
        FPredecessors[static_cast<size_t>(Action.Target)].push_back(State.Number);
  for (std::vector<int>& From : FPredecessors) {
    // A state with several moves to the same target was added once for each; sorting brings the
    // repeats together for unique to drop.
    std::sort(From.begin(), From.end());
    From.erase(std::unique(From.begin(), From.end()), From.end());
  }
  for (size_t I = 0; I < FListing.Conflicts.size(); ++I)
    if (Valid(FListing.Conflicts[I].State))
      FConflicts[static_cast<size_t>(FListing.Conflicts[I].State)].push_back(static_cast<int>(I));
}

const std::vector<int>& TParserStates::Predecessors(int State) const {
  return Valid(State) ? FPredecessors[static_cast<size_t>(State)] : None;
}

const std::vector<int>& TParserStates::ConflictsOf(int State) const {
  return Valid(State) ? FConflicts[static_cast<size_t>(State)] : None;
}

std::vector<TStateEdge> TParserStates::Successors(int State) const {
  std::vector<TStateEdge> Edges;
  if (!Valid(State)) return Edges;
  for (const TListingAction& Action : FListing.States[static_cast<size_t>(State)].Actions)
    if (Leads(Action) && Valid(Action.Target))
      Edges.push_back({State, Action.Target, Action.Symbol, Action.Kind == TActionKind::akGoto});
  return Edges;
}

std::vector<int> TParserStates::PathOf(const std::vector<std::string>& Symbols) const {
  std::vector<int> States;
  if (!Valid(0)) return States;
  States.push_back(0);
  for (const std::string& Symbol : Symbols) {
    // Each symbol is followed from the last state reached. If the second of three symbols leads
    // nowhere, the result holds two states: 0 and the one after the first symbol.
    const int Next = FListing.Transition(States.back(), Symbol);
    if (!Valid(Next)) break;
    States.push_back(Next);
  }
  return States;
}

std::vector<int> TParserStates::PathTo(int State) const {
  if (!Valid(State)) return {};
  if (State == 0 || !FPaths.Reached(State)) return {State};
  // The shortest way is kept as symbols; replaying them from state 0 gives its states.
  return PathOf(FPaths.Path(State));
}

// For a chain 0, 1, 2, 3, 4 with centre 3 and one step, the search finds 3, 2 and 4, and the way
// adds 0 and 1, so all five are shown. MaxStates bounds only what the search contributes; the way
// is added on top of it.
TStateNeighbourhood TParserStates::Neighbourhood(int State, int Steps, int MaxStates,
                                                 std::vector<int> Way, int MaxEdges) const {
  TStateNeighbourhood Result;
  Result.Centre = State;
  if (!Valid(State)) return Result;
  // A caller's Way may hold numbers that are no states; they would index past the vectors later.
  // If none remain, the shortest way is used.
  std::erase_if(Way, [this](int Step) { return !Valid(Step); });
  Result.Path = Way.empty() ? PathTo(State) : std::move(Way);
  // Breadth first both ways; the way from state 0 is always shown. Found[S] is the state from
  // which the search reached S (-1 for the centre).
  std::vector<int> Distance(FListing.States.size(), -1);
  std::vector<int> Found(FListing.States.size(), -1);
  std::vector<int> Chosen;
  std::deque<int> Queue;
  Distance[static_cast<size_t>(State)] = 0;
  Queue.push_back(State);
  int Within = 0;
  while (!Queue.empty()) {
    const int At = Queue.front();
    Queue.pop_front();
    // Counts every state the search takes from the queue, chosen or not. The search goes on after
    // Chosen is full so that Left can be told.
    ++Within;
    if (static_cast<int>(Chosen.size()) < MaxStates) Chosen.push_back(At);
    // A state at the last distance is shown but not expanded.
    if (Distance[static_cast<size_t>(At)] >= Steps) continue;
    auto Visit = [&](int Next) {
      // A distance already set means the state was queued before. This ends the search on cycles
      // and keeps the first, shortest distance.
      if (Distance[static_cast<size_t>(Next)] >= 0) return;
      Distance[static_cast<size_t>(Next)] = Distance[static_cast<size_t>(At)] + 1;
      Found[static_cast<size_t>(Next)] = At;
      Queue.push_back(Next);
    };
    // Predecessors are queued first, so at equal distance from the same state they win the places
    // left under MaxStates.
    for (int From : Predecessors(At)) Visit(From);
    for (const TStateEdge& Edge : Successors(At)) Visit(Edge.To);
  }
  // Taken before the way joins Chosen: its states may lie farther off than Steps and would make
  // the difference too small.
  Result.Left = Within - static_cast<int>(Chosen.size());
  Chosen.insert(Chosen.end(), Result.Path.begin(), Result.Path.end());
  // Sorted for the binary search in Shown, and without repeats, since the way and the search
  // usually share states.
  std::sort(Chosen.begin(), Chosen.end());
  Chosen.erase(std::unique(Chosen.begin(), Chosen.end()), Chosen.end());
  Result.States = Chosen;

  auto Shown = [&Result](int S) {
    return std::binary_search(Result.States.begin(), Result.States.end(), S);
  };
  auto OnWay = [&Result](int From, int To) {
    for (size_t I = 1; I < Result.Path.size(); ++I)
      if (Result.Path[I - 1] == From && Result.Path[I] == To) return true;
    return false;
  };
  // First the moves that hold the picture together, then the others while the bound allows.
  std::vector<TStateEdge> Others;
  for (int From : Result.States)
    for (TStateEdge& Edge : Successors(From)) {
      if (!Shown(Edge.To)) continue;
      // The search crosses moves in both directions, so a move counts as its link whichever end
      // was found from the other. The -1 in Found matches no state.
      const bool Needed = Edge.From == State || Edge.To == State || OnWay(Edge.From, Edge.To) ||
                          Found[static_cast<size_t>(Edge.To)] == Edge.From ||
                          Found[static_cast<size_t>(Edge.From)] == Edge.To;
      (Needed ? Result.Edges : Others).push_back(std::move(Edge));
    }
  // A negative MaxEdges would become a huge size_t. Needed moves are kept even beyond the bound:
  // with 12 of them and a bound of 10, no others are added.
  const size_t Room = static_cast<size_t>(std::max(MaxEdges, 0));
  size_t Taken = 0;
  for (TStateEdge& Edge : Others) {
    if (Result.Edges.size() >= Room) break;
    Result.Edges.push_back(std::move(Edge));
    ++Taken;
  }
  Result.EdgesLeft = static_cast<int>(Others.size() - Taken);
  // Needed and other moves were appended separately; this groups them by source again.
  std::stable_sort(Result.Edges.begin(), Result.Edges.end(),
                   [](const TStateEdge& A, const TStateEdge& B) { return A.From < B.From; });
  return Result;
}

std::string ItemText(const TListingItem& Item) {
  std::string Text = Item.Lhs + " :";
  // Runs one past the last symbol so that a dot at the end is written too: three symbols with Dot
  // 3 give "exp : exp '+' exp •".
  for (size_t I = 0; I <= Item.Rhs.size(); ++I) {
    if (static_cast<int>(I) == Item.Dot) Text += " •";
    if (I < Item.Rhs.size()) Text += " " + Item.Rhs[I];
  }
  return Text;
}

std::string ActionText(const TListingAction& Action) {
  switch (Action.Kind) {
    case TActionKind::akShift:
      return Action.Symbol + " shift " + std::to_string(Action.Target);
    case TActionKind::akReduce:
      return Action.Symbol + " reduce " + std::to_string(Action.Target);
    case TActionKind::akGoto:
      return Action.Symbol + " goto " + std::to_string(Action.Target);
    case TActionKind::akAccept:
      return Action.Symbol + " accept";
    case TActionKind::akError:
      break;
  }
  return Action.Symbol + " error";
}

std::string ConflictText(const TListingConflict& Conflict) {
  if (Conflict.Kind == TConflictKind::ckShiftReduce)
    return "shift/reduce on " + Conflict.Token + ": shift " + std::to_string(Conflict.First) +
           ", reduce " + std::to_string(Conflict.Second);
  return "reduce/reduce on " + Conflict.Token + ": reduce " + std::to_string(Conflict.First) +
         ", reduce " + std::to_string(Conflict.Second);
}

std::string StatesText(const TParserStates& States) {
  std::string Text;
  const TListing& Listing = States.Listing();
  for (const TListingState& State : Listing.States) {
    Text += "state " + std::to_string(State.Number) + "\n";
    for (int Conflict : States.ConflictsOf(State.Number))
      Text += "  conflict " + ConflictText(Listing.Conflicts[static_cast<size_t>(Conflict)]) + "\n";
    for (const TListingItem& Item : State.Items) {
      Text += "  item " + ItemText(Item);
      if (Item.Rule >= 0) Text += "  (rule " + std::to_string(Item.Rule) + ")";
      Text += "\n";
    }
    for (const TListingAction& Action : State.Actions) {
      // Gotos are worded here with the keyword first, "goto exp 7", where ActionText would give
      // "exp goto 7".
      if (Action.Kind == TActionKind::akGoto)
        Text += "  goto " + Action.Symbol + " " + std::to_string(Action.Target) + "\n";
      else
        Text += "  action " + ActionText(Action) + "\n";
    }
    const std::vector<int>& From = States.Predecessors(State.Number);
    if (!From.empty()) {
      Text += "  from";
      for (int Number : From) Text += " " + std::to_string(Number);
      Text += "\n";
    }
    Text += "\n";
  }
  return Text;
}
