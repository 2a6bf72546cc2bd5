#include "RulePlaces.h"

#include <utility>

#include "GrammarModel.h"

std::vector<TSourcePlace> RulePlaces(const TGrammarModel& Grammar) {
  std::vector<TSourcePlace> Places(1);  // rule 0, the generator's own start rule
  // A fault ends the list: the rules after it are not numbered as the generator would.
  std::pair<int, int> Fault{1 << 30, 0};
  for (const TMessage& M : Grammar.Faults)
    Fault = std::min(Fault, std::make_pair(M.Line, M.Column));
  auto Before = [&](const TSourcePlace& Place) {
    return std::make_pair(Place.EndLine, Place.EndColumn) < Fault;
  };
  for (const TRule& Rule : Grammar.Rules) {
    for (const TAlternative& Alternative : AlternativesOf(Grammar, Rule)) {
      const std::span<const TRuleItem> Items = ItemsOf(Grammar, Alternative);
      // Each action but a last item is a mid-rule action, a rule of its own numbered before the
      // alternative that holds it.
      for (size_t I = 0; I < Items.size(); ++I) {
        const TRuleItem& Item = Items[I];
        if (Item.Action < 0 || I + 1 == Items.size()) continue;
        const TSourcePlace& Action = Grammar.Actions[static_cast<size_t>(Item.Action)].Code.Place;
        if (!Before(Action)) return Places;
        Places.push_back(Action);
      }
      if (!Before(Alternative.Place)) return Places;
      Places.push_back(Alternative.Place);
    }
  }
  return Places;
}

std::vector<TSourcePlace> RulePlaces(std::string_view GrammarText) {
  return RulePlaces(ParseYaccGrammar(GrammarText));
}
