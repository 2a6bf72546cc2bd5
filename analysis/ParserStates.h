// The parser's states as the listing gives them, with what a reader of one state asks next:
// which states lead to it, where each symbol leads, which conflicts it holds, and the states
// around it a few steps away (for a picture of them).
#pragma once

#include <string>
#include <vector>

#include "Conflicts.h"
#include "Listing.h"

struct TStateEdge {
  int From = 0;
  int To = 0;
  std::string Symbol;  // the token shifted or the nonterminal of the goto
  bool Goto = false;
};

// The states around one: those within Steps shifts or gotos of it either way (at most a
// bound of them, the nearest first), the states of a way from state 0 to it (the shortest, or
// the one a conflict's example takes), and the shifts and gotos among them.
struct TStateNeighbourhood {
  int Centre = 0;
  std::vector<int> States;  // sorted
  // Among States: the moves by which the search found each state, those of the centre and of
  // the way, then others up to a bound; by source, then in the listing's order.
  std::vector<TStateEdge> Edges;
  std::vector<int> Path;  // the states from 0 to Centre along the way
  int Left = 0;           // states within Steps that the bound left out
  int EdgesLeft = 0;      // moves among States that the bound left out
};

class TParserStates {
 public:
  explicit TParserStates(TListing Listing);
  // The shortest ways refer to the listing held here.
  TParserStates(const TParserStates&) = delete;
  TParserStates& operator=(const TParserStates&) = delete;

  const TListing& Listing() const { return FListing; }
  int Count() const { return static_cast<int>(FListing.States.size()); }
  bool Valid(int State) const { return State >= 0 && State < Count(); }
  // The states with a shift or goto to State, in increasing order.
  const std::vector<int>& Predecessors(int State) const;
  // Indexes into Listing().Conflicts of the state's conflicts.
  const std::vector<int>& ConflictsOf(int State) const;
  // The state's shifts and gotos, in the listing's order.
  std::vector<TStateEdge> Successors(int State) const;
  // The states from state 0 to State along the shortest way (State itself last); only State
  // for state 0 and for a state no shift or goto reaches.
  std::vector<int> PathTo(int State) const;
  // The states of a way from state 0 that reads Symbols; it ends where a symbol leads nowhere.
  std::vector<int> PathOf(const std::vector<std::string>& Symbols) const;
  // Way: the states of the way from state 0 to show (PathOf a conflict's example); empty for
  // the shortest (PathTo).
  TStateNeighbourhood Neighbourhood(int State, int Steps, int MaxStates = 60,
                                    std::vector<int> Way = {}, int MaxEdges = 100) const;

 private:
  TListing FListing;
  TShortestPaths FPaths;
  std::vector<std::vector<int>> FPredecessors;
  std::vector<std::vector<int>> FConflicts;
};

// "exp : exp • '+' exp"; "e : •" for an empty rule's item.
std::string ItemText(const TListingItem& Item);
// "'+' shift 5", "$end accept", ". reduce 4", ". error", "exp goto 7".
std::string ActionText(const TListingAction& Action);
// "shift/reduce on ELSE: shift 8, reduce 7"; "reduce/reduce on ',': reduce 3, reduce 5".
std::string ConflictText(const TListingConflict& Conflict);

// Every state as text: its number, conflicts, items (the dot as •, the rule's number), actions,
// gotos and the states it comes from, a blank line after each.
std::string StatesText(const TParserStates& States);
