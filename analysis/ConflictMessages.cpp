/*
 * Turns a generator listing into warnings placed on the grammar's rules. ConflictMessages parses
 * the listing, lets TMessageMaker check that it belongs to the grammar, and then makes the
 * messages for the explained conflicts, followed by the rules never reduced. A rule number indexes
 * both the listing's rules and the places found in the grammar, so the check has to pass before
 * messages are made. If reading or checking fails, the report holds an error and no messages.
 */
#include "ConflictMessages.h"

#include <algorithm>
#include "Conflicts.h"
#include "GrammarModel.h"

#include "Listing.h"

namespace {

// Where each line of a text starts, to check places against it and to read their text.
class TTextLines {
 public:
  // Keeps a view, so the text must outlive this object. "a\nb\n" gives the starts 0, 2 and 4: a
  // final newline opens one more, empty line.
  explicit TTextLines(std::string_view Text) : FText(Text) {
    FStarts.push_back(0);
    for (size_t I = 0; I < Text.size(); ++I)
      if (Text[I] == '\n') FStarts.push_back(I + 1);
  }

  // The offset of a 1-based line and column, npos when the place lies outside the text.
  size_t Offset(int Line, int Column) const {
    if (Line < 1 || Column < 1 || Line > static_cast<int>(FStarts.size())) return npos;
    const size_t Start = FStarts[Line - 1];
    const size_t End = Line < static_cast<int>(FStarts.size()) ? FStarts[Line] : FText.size();
    const size_t At = Start + static_cast<size_t>(Column - 1);
    return At <= End ? At : npos;
  }

  // A place of all zeros fails here, because lines and columns start at 1.
  bool Holds(const TSourcePlace& Place) const {
    const size_t From = Offset(Place.Line, Place.Column);
    const size_t To = Offset(Place.EndLine, Place.EndColumn);
    return From != npos && To != npos && From <= To;
  }

  // The text from the place's start to the end of its last line.
  std::string_view Span(const TSourcePlace& Place) const {
    const size_t From = Offset(Place.Line, Place.Column);
    // Column 1 stands in for the end column, as the span runs on to the line break. Whatever
    // follows the rule on its last line is therefore included.
    size_t To = Offset(Place.EndLine, 1);
    if (From == npos || To == npos) return {};
    To = FText.find('\n', To);
    if (To == std::string_view::npos) To = FText.size();
    return To > From ? FText.substr(From, To - From) : std::string_view();
  }

  static constexpr size_t npos = std::string_view::npos;

 private:
  std::string_view FText;
  std::vector<size_t> FStarts;
};

bool IsWordChar(char C) {
  // Plain ASCII ranges, independent of the locale. The dot counts as part of a name, so "a" is not
  // found as a word in "a.b".
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' ||
         C == '.';
}

// Whether the rule's named symbols stand in Span in their order, each as a whole word (the
// generator prints literals in its own quoting, and names the rules it makes for actions
// "$$N": those are left out).
bool SpanShowsRule(std::string_view Span, const TListingRule& Rule) {
  // Each search starts after the symbol before it, so a rule with exp twice needs two of them in
  // the text. Other text in between is passed over.
  size_t From = 0;
  for (const std::string& Symbol : Rule.Rhs) {
    if (Symbol.empty() || Symbol[0] == '\'' || Symbol[0] == '$') continue;
    size_t At = From;
    while (true) {
      At = Span.find(Symbol, At);
      if (At == std::string_view::npos) return false;
      const size_t End = At + Symbol.size();
      // In "exp_list exp" the match for exp at 0 fails on the underscore, and the search goes on
      // to the one at 9.
      if ((At == 0 || !IsWordChar(Span[At - 1])) && (End == Span.size() || !IsWordChar(Span[End])))
        break;
      ++At;
    }
    From = At + Symbol.size();
  }
  return true;
}

std::string ExampleLine(const TConflictExplanation& E) {
  // Comes first because an unreached state has no path, which leaves ExampleKind and Example
  // without meaning.
  if (!E.Reached)
    return "example: none, no shift or goto leads to state " + std::to_string(E.Conflict.State);
  switch (E.ExampleKind) {
    case TExampleKind::ekAmbiguous:
      break;
    case TExampleKind::ekNoneFound:
      return "example: " + E.Example +
             " (the shortest way to the state; no input lets both actions go on)";
    case TExampleKind::ekSearchEnded:
      return "example: " + E.Example +
             " (the shortest way to the state; the search for an input that lets both actions "
             "go on ended at its limit)";
  }
  return "example: " + E.Example;
}

// Makes the messages of one grammar and its listing. It holds a reference to the listing and a
// view of the text, so both must outlive it.
class TMessageMaker {
 public:
  TMessageMaker(std::string_view GrammarText, const TListing& Listing)
      : FLines(GrammarText), FListing(Listing), FPlaces(RulePlaces(GrammarText)) {
    // The names the generator takes for nonterminals without rules: used, but neither declared
    // tokens nor given a rule. Conflicts through them are artefacts no input can reach.
    const TGrammarModel Model = ParseYaccGrammar(GrammarText);
    std::vector<bool> HasRule(Model.Symbols.size(), false);
    // A rule's left side is an index into the occurrences, and the occurrence gives the symbol.
    for (const TRule& Rule : Model.Rules)
      HasRule[static_cast<size_t>(Model.Occurrences[static_cast<size_t>(Rule.Lhs)].Symbol)] = true;
    // The kind alone does not settle it: a symbol can be known as a nonterminal and still have no
    // rule.
    for (size_t S = 0; S < Model.Symbols.size(); ++S)
      if ((Model.Symbols[S].Kind == TSymbolKind::skUndeclared ||
           Model.Symbols[S].Kind == TSymbolKind::skNonterminal) &&
          !HasRule[S])
        FRuleless.push_back(Model.Symbols[S].Name);
  }

  // Empty when the listing's rules are the grammar's.
  std::string CheckRules() const {
    const size_t Listed = FListing.Rules.size();
    // The sizes must agree before the loop below indexes the places by listing rule. Entry 0 is
    // left out of the numbers shown and of the comparison.
    if (FPlaces.size() != Listed)
      return "the listing is not of this grammar: it holds " + std::to_string(Listed - 1) +
             " rules, the grammar " + std::to_string(FPlaces.empty() ? 0 : FPlaces.size() - 1);
    for (size_t Rule = 1; Rule < Listed; ++Rule) {
      const TSourcePlace& Place = FPlaces[Rule];
      // A rule without a usable place cannot be compared and passes.
      if (!FLines.Holds(Place)) continue;
      if (!SpanShowsRule(FLines.Span(Place), FListing.Rules[Rule]))
        return "the listing is not of this grammar: its rule " + std::to_string(Rule) + " \"" +
               ShownRuleText(FListing, static_cast<int>(Rule)) + "\" is not the rule on line " +
               std::to_string(Place.Line);
    }
    return {};
  }

  TConflictMessage Conflict(const TConflictExplanation& E) const {
    const TListingConflict& C = E.Conflict;
    const bool ShiftReduce = C.Kind == TConflictKind::ckShiftReduce;
    TConflictMessage M;
    M.Kind = ShiftReduce ? TFindingKind::fkShiftReduce : TFindingKind::fkReduceReduce;
    M.State = C.State;
    M.Token = C.Token;
    // Goes in first because Place prefers the first rule: the warning lands on the rule that the
    // generator does not reduce by here.
    AddRule(M, C.Second);
    if (ShiftReduce) {
      // C.First is the state shifted to, not a rule, so the rules come from the explanation. The
      // reduced rule may be among them and is then listed twice: exp : exp '+' exp on '+' both
      // reduces and shifts.
      for (int Rule : E.Sides[0].Rules) {
        AddRule(M, Rule);
        M.Details.push_back("competes with shifting " + C.Token + " in " + RuleName(Rule));
      }
    } else {
      AddRule(M, C.First);
      M.Details.push_back("competes with reducing by " + RuleName(C.First));
    }
    M.Details.push_back(ExampleLine(E));
    // Sides[0] is the generator's choice and Sides[1] the other reading. Both need a path to the
    // state, so an unreached conflict gets neither.
    if (E.Reached && ShiftReduce) {
      M.Details.push_back("reduced first: " + E.Sides[1].Reading);
      M.Details.push_back("shifted first, as the generator does: " + E.Sides[0].Reading);
    } else if (E.Reached) {
      M.Details.push_back("reduced by rule " + std::to_string(C.First) +
                          ", as the generator does: " + E.Sides[0].Reading);
      M.Details.push_back("reduced by rule " + std::to_string(C.Second) + ": " +
                          E.Sides[1].Reading);
    }
    if (!E.Advice.empty()) M.Details.push_back(E.Advice);
    std::string Text = std::string(ShiftReduce ? "shift/reduce" : "reduce/reduce") +
                       " conflict in state " + std::to_string(C.State) + " on " + C.Token;
    // Must follow the AddRule calls, since it searches the rules gathered in M.
    const std::string Ruleless = RulelessIn(M, E);
    if (!Ruleless.empty()) {
      // The fix first: the conflict goes with the symbol's declaration or rule.
      Text += ": this conflict comes from " + Ruleless + ", which has no rule";
      M.Details.insert(M.Details.begin(),
                       "declare " + Ruleless + " with %token " + Ruleless +
                           " or give it a rule; the conflict comes from the "
                           "generator taking it for a nonterminal without rules");
    }
    Place(M, std::move(Text), "conflict");
    return M;
  }

  // State and Token keep their defaults, as no single state or token is concerned.
  TConflictMessage NeverReduced(int Rule) const {
    TConflictMessage M;
    M.Kind = TFindingKind::fkNeverReduced;
    AddRule(M, Rule);
    Place(M, "rule " + std::to_string(Rule) + " never reduced: " + ShownRuleText(FListing, Rule),
          "never reduced");
    return M;
  }

 private:
  TTextLines FLines;
  const TListing& FListing;
  std::vector<TSourcePlace> FPlaces;
  std::vector<std::string> FRuleless;

  // A nonterminal without rules the conflict's rules or example hold, else empty.
  std::string RulelessIn(const TConflictMessage& M, const TConflictExplanation& E) const {
    for (const std::string& Name : FRuleless) {
      // The example's path is searched before the rules. The first name found is returned, so a
      // conflict that involves several such symbols names one.
      if (std::find(E.Path.begin(), E.Path.end(), Name) != E.Path.end()) return Name;
      for (int Rule : M.Rules)
        if (Rule >= 0 && Rule < static_cast<int>(FListing.Rules.size())) {
          const std::vector<std::string>& Rhs = FListing.Rules[static_cast<size_t>(Rule)].Rhs;
          if (std::find(Rhs.begin(), Rhs.end(), Name) != Rhs.end()) return Name;
        }
    }
    return {};
  }

  // Gives all zeros for a number out of range or a place outside the text, so callers test Line >
  // 0 before using it.
  TSourcePlace PlaceOf(int Rule) const {
    if (Rule < 0 || Rule >= static_cast<int>(FPlaces.size()) || !FLines.Holds(FPlaces[Rule]))
      return {};
    return FPlaces[Rule];
  }

  // "rule 3 (line 7): names : ID"
  std::string RuleName(int Rule) const {
    const TSourcePlace Place = PlaceOf(Rule);
    std::string Name = "rule " + std::to_string(Rule);
    if (Place.Line > 0) Name += " (line " + std::to_string(Place.Line) + ")";
    return Name + ": " + ShownRuleText(FListing, Rule);
  }

  void AddRule(TConflictMessage& M, int Rule) const {
    M.Rules.push_back(Rule);
    // Pushed even when it is all zeros: the three lists must stay in step, as readers pair them by
    // index.
    M.Places.push_back(PlaceOf(Rule));
    M.RuleTexts.push_back(ShownRuleText(FListing, Rule));
  }

  // On the first of the message's rules that has a place.
  static void Place(TConflictMessage& M, std::string Text, std::string Code) {
    M.Message.Severity = TSeverity::svWarning;
    M.Message.Code = std::move(Code);
    M.Message.Text = std::move(Text);
    // If the first rule has no place, a later one supplies it; if none has, the message keeps its
    // default line and column.
    for (const TSourcePlace& P : M.Places)
      if (P.Line > 0) {
        M.Message.Line = P.Line;
        M.Message.Column = P.Column;
        break;
      }
  }
};

}  // namespace

TConflictReport ConflictMessages(std::string_view GrammarText, std::string_view ListingText) {
  TConflictReport Report;
  const TListingResult Read = ParseListing(ListingText);
  if (!Read.Ok()) {
    Report.Error = "the listing cannot be read: ";
    if (Read.ErrorLine > 0) Report.Error += "line " + std::to_string(Read.ErrorLine) + ": ";
    Report.Error += Read.Error;
    return Report;
  }
  // The maker refers to Read.Listing, so Read has to stay alive until the last message is made.
  const TMessageMaker Maker(GrammarText, Read.Listing);
  Report.Error = Maker.CheckRules();
  // A listing of another grammar would put warnings on the wrong rules, so a mismatch ends the
  // work before any message is made.
  if (!Report.Error.empty()) return Report;
  for (const TConflictExplanation& E : ExplainConflicts(Read.Listing))
    Report.Messages.push_back(Maker.Conflict(E));
  for (int Rule : Read.Listing.NeverReduced) Report.Messages.push_back(Maker.NeverReduced(Rule));
  return Report;
}
