/*
 * Turns the text listing of a parser generator's states into a TListing, or into an error message
 * with a line number. ParseListing gives the text to a TListingReader, which reads it line by line
 * and uses FPart to refuse sections that come out of order. Once the lines are in, the reader
 * checks targets, conflicts and summary counts against each other, then numbers the items whose
 * lines carry no rule number. These steps build on one another, and the first error ends the work.
 * The TListing lookups at the end search the tables filled here.
 */
#include "Listing.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace {

// Cuts by length without comparing, so the caller must have matched Prefix already, as ReadLine
// does before it calls ReadState.
std::string_view SkipPrefix(std::string_view Text, std::string_view Prefix) {
  return Text.substr(Prefix.size());
}

// A number of at most nine digits at the start of Text, which it then leaves; -1 for none,
// -2 for one too long to be a state or rule number.
int TakeNumber(std::string_view& Text) {
  size_t Length = 0;
  while (Length < Text.size() && Text[Length] >= '0' && Text[Length] <= '9') ++Length;
  if (Length == 0) return -1;
  // Nine digits make at most 999999999, which a 32-bit int holds, so the conversion below cannot
  // overflow. The digits of a longer number are still removed, so callers can match what follows
  // and report a limit instead of a malformed line.
  if (Length > 9) {
    Text.remove_prefix(Length);
    return -2;
  }
  int Value = 0;
  std::from_chars(Text.data(), Text.data() + Length, Value);
  Text.remove_prefix(Length);
  return Value;
}

// Text changes only on a match, so callers can try several prefixes in turn on the same view, as
// ReadAction does.
bool TakePrefix(std::string_view& Text, std::string_view Prefix) {
  if (Text.substr(0, Prefix.size()) != Prefix) return false;
  Text.remove_prefix(Prefix.size());
  return true;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would count as
// control characters.
bool IsControl(char C) { return static_cast<unsigned char>(C) < 0x20 || C == 0x7f; }

// One grammar symbol at the start of Text: a quoted literal ('+', '\'', 'ab') or a run of
// characters up to a space or tab. Empty when Text starts with a separator, an unclosed quote
// or a control character.
std::string_view TakeSymbol(std::string_view& Text) {
  size_t Length = 0;
  // A quoted literal may itself hold a space, as ' ' does, so it runs to its closing quote and not
  // to a separator.
  if (!Text.empty() && Text[0] == '\'') {
    // A backslash takes the next character along: for '\'' Length goes from 1 to 3, stops at the
    // closing quote and ends as 4. A backslash at the very end can push Length past the text,
    // hence >= in the test after the loop.
    Length = 1;
    while (Length < Text.size() && Text[Length] != '\'') Length += Text[Length] == '\\' ? 2 : 1;
    if (Length >= Text.size()) return {};
    ++Length;
  } else {
    while (Length < Text.size() && Text[Length] != ' ' && Text[Length] != '\t') ++Length;
  }
  std::string_view Symbol = Text.substr(0, Length);
  // Refusing control characters also keeps '\x1f' out of symbols, which RuleKey depends on. Text
  // is left as it was when the result is empty.
  if (std::any_of(Symbol.begin(), Symbol.end(), IsControl)) return {};
  Text.remove_prefix(Length);
  return Symbol;
}

// The start of a line for an error message, readable whatever bytes it holds.
std::string Excerpt(std::string_view Line) {
  std::string Result;
  // The limit of 40 counts bytes. The tab is tested first because IsControl would accept it too
  // and turn it into a question mark.
  for (char C : Line.substr(0, 40)) {
    if (C == '\t')
      Result += ' ';
    else if (IsControl(C))
      Result += '?';
    else
      Result += C;
  }
  if (Line.size() > 40) Result += "...";
  return Result;
}

// The separator keeps symbol borders in the key: without it, the right sides "ab" and "a b" would
// give the same text. No symbol can contain it, since TakeSymbol refuses control characters.
std::string RuleKey(std::string_view Lhs, const std::vector<std::string>& Rhs) {
  std::string Key(Lhs);
  for (const std::string& Symbol : Rhs) {
    Key += '\x1f';
    Key += Symbol;
  }
  return Key;
}

// Holds the state of one pass over one text. FText is a view, so the text must outlive the reader.
// Read moves the result out, so an object serves for a single call.
class TListingReader {
 public:
  explicit TListingReader(std::string_view Text) : FText(Text) {}

  TListingResult Read() {
    ReadLines();
    // The checks wait for the last line because a shift may name a state that comes later.
    // NumberItems must follow CheckStates, since Follow uses targets as indexes into States
    // without a bounds check of its own.
    if (FResult.Ok()) CheckStates();
    if (FResult.Ok()) CheckSummary();
    if (FResult.Ok()) NumberItems();
    // A failed read returns the error with an empty listing, not with the half that was read.
    if (!FResult.Ok()) FResult.Listing = TListing();
    return std::move(FResult);
  }

 private:
  // The order matters, since the parts are compared with < and >: a later enumerator is a later
  // section. ReadState goes back to ptStart for a new state, while nothing leads back from
  // ptSummary or ptNeverReduced to a state.
  enum class TPart { ptStart, ptConflicts, ptItems, ptActions, ptGotos, ptSummary, ptNeverReduced };

  std::string_view FText;
  TListingResult FResult;
  TListing& FListing = FResult.Listing;
  TPart FPart = TPart::ptStart;
  // Counts from 1. After ReadLines it stays at the last line read, which is where CheckSummary
  // places its errors.
  int FLine = 0;

  // Keeps the first error, so a caller that carries on after a failed check cannot overwrite it.
  // The result is false so that bool methods can return the call directly.
  bool Fail(int Line, std::string Text) {
    if (FResult.Ok()) {
      FResult.Error = std::move(Text);
      FResult.ErrorLine = Line;
    }
    return false;
  }

  bool FailLine(std::string_view Line, std::string_view Why) {
    return Fail(FLine, std::string(Why) + ": \"" + Excerpt(Line) + "\"");
  }

  void ReadLines() {
    size_t Start = 0;
    while (Start < FText.size() && FResult.Ok()) {
      size_t End = FText.find('\n', Start);
      // A last line without a newline ends at the end of the text; Start then lands one past it
      // and the loop stops. A final newline adds no empty line, because Start then equals the
      // size.
      if (End == std::string_view::npos) End = FText.size();
      std::string_view Line = FText.substr(Start, End - Start);
      if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
      ++FLine;
      ReadLine(Line);
      Start = End + 1;
    }
    if (FResult.Ok() && FListing.States.empty())
      Fail(0, FText.empty() ? "the listing is empty" : "the listing holds no states");
  }

  void ReadLine(std::string_view Line) {
    if (Line.empty()) return;
    // This test must come first: a never reduced rule whose left side is "state", such as "state :
    // a\t(4)", would otherwise be read as a state's heading.
    if (FPart == TPart::ptNeverReduced) {
      ReadSummaryLine(Line);
    } else if (Line.substr(0, 6) == "state ") {
      ReadState(Line);
    } else if (Line[0] == '\t') {
      if (FListing.States.empty() || FPart >= TPart::ptSummary)
        FailLine(Line, "a state's line outside a state");
      else
        ReadStateLine(Line, Line.substr(1));
    } else {
      ReadSummaryLine(Line);
    }
  }

  void ReadState(std::string_view Line) {
    std::string_view Rest = SkipPrefix(Line, "state ");
    const int Number = TakeNumber(Rest);
    // A number that is too long comes back as -2 and passes this test, so the next branch reports
    // it as over the limit.
    if (Number == -1 || Rest != ":") {
      FailLine(Line, "not a state's heading");
    } else if (Number < 0 || Number >= kMaxListingStates) {
      FailLine(Line, "a state beyond the generator's limit of " +
                         std::to_string(kMaxListingStates) + " states");
    } else if (FPart >= TPart::ptSummary) {
      FailLine(Line, "a state after the summary");
    } else if (Number != static_cast<int>(FListing.States.size())) {
      FailLine(Line, "state " + std::to_string(Number) + " where state " +
                         std::to_string(FListing.States.size()) + " was due");
    } else {
      // Numbers have to run 0, 1, 2 and so on, so States[N] is state N. CheckStates, Transition
      // and Follow index by number on that ground.
      FListing.States.push_back({Number, FLine, {}, {}});
      FPart = TPart::ptStart;
    }
  }

  void ReadStateLine(std::string_view Line, std::string_view Body) {
    std::string_view Rest = Body;
    // A trial read that leaves Body alone: after the first symbol an item goes on with " :", an
    // action with a tab. Items are tested before conflicts, so "shift : a _ b", an item of a
    // nonterminal named shift, is not taken for a conflict.
    const std::string_view First = TakeSymbol(Rest);
    if (Body == "*** conflicts:") {
      if (FPart != TPart::ptStart) {
        FailLine(Line, "conflicts after a state's items");
        return;
      }
      FPart = TPart::ptConflicts;
    } else if (!First.empty() && (Rest == " :" || Rest.substr(0, 3) == " : ")) {
      if (FPart > TPart::ptItems) {
        FailLine(Line, "an item after a state's actions");
        return;
      }
      FPart = TPart::ptItems;
      ReadItem(Line, Body);
    } else if (Body.substr(0, 6) == "shift " || Body.substr(0, 7) == "reduce ") {
      if (FPart != TPart::ptConflicts) {
        FailLine(Line, "a conflict outside a state's conflicts");
        return;
      }
      ReadConflict(Line, Body);
    } else {
      ReadAction(Line, Body);
    }
  }

  // Reads "shift 5, reduce 3 on '+'" as First 5, Second 3 and Token '+'. In "reduce 2, reduce 4 on
  // ID" both numbers are rules.
  void ReadConflict(std::string_view Line, std::string_view Body) {
    TListingConflict Conflict;
    Conflict.State = FListing.States.back().Number;
    Conflict.Line = FLine;
    std::string_view Rest = Body;
    Conflict.Kind =
        TakePrefix(Rest, "shift ") ? TConflictKind::ckShiftReduce : TConflictKind::ckReduceReduce;
    if (Conflict.Kind == TConflictKind::ckReduceReduce) TakePrefix(Rest, "reduce ");
    Conflict.First = TakeNumber(Rest);
    const bool Middle = TakePrefix(Rest, ", reduce ");
    Conflict.Second = TakeNumber(Rest);
    const bool On = TakePrefix(Rest, " on ");
    std::string_view Token = TakeSymbol(Rest);
    // The pieces are taken without stopping at a failure and judged together here. Only -1 counts
    // as malformed; -2 goes on to CheckState or CheckRule, which report the limit.
    if (Conflict.First == -1 || !Middle || Conflict.Second == -1 || !On || Token.empty() ||
        !Rest.empty()) {
      FailLine(Line, "not a conflict");
      return;
    }
    Conflict.Token = Token;
    if (Conflict.Kind == TConflictKind::ckShiftReduce)
      CheckState(Line, Conflict.First);
    else
      CheckRule(Line, Conflict.First);
    CheckRule(Line, Conflict.Second);
    FListing.Conflicts.push_back(std::move(Conflict));
  }

  bool CheckState(std::string_view Line, int State) {
    if (State >= 0 && State < kMaxListingStates) return true;
    return FailLine(Line, "a state beyond the generator's limit of " +
                              std::to_string(kMaxListingStates) + " states");
  }

  // The rule limit is itself a valid number, unlike the state limit in CheckState, because rules
  // are numbered from 0 up to and including it.
  bool CheckRule(std::string_view Line, int Rule) {
    if (Rule >= 0 && Rule <= kMaxListingRules) return true;
    return FailLine(Line, "a rule beyond the generator's limit of " +
                              std::to_string(kMaxListingRules) + " rules");
  }

  // "lhs : a b _ c", with "\t(N)" after a complete item. Without a dot (WithDot false) the
  // line is a rule never reduced: "lhs : a b c\t(N)".
  bool ReadRule(std::string_view Line, std::string_view Body, bool WithDot, TListingItem& Item) {
    std::string_view Rest = Body;
    Item.Lhs = TakeSymbol(Rest);
    TakePrefix(Rest, " :");
    Item.Dot = -1;
    // Dot is the number of symbols before the mark: "e : e _ '+' t" gives the right side e, '+', t
    // and Dot 1. The mark itself is not stored.
    while (TakePrefix(Rest, " ")) {
      const std::string_view Symbol = TakeSymbol(Rest);
      if (Symbol.empty()) return FailLine(Line, "not an item");
      // Without WithDot, "_" is kept as an ordinary symbol.
      if (Symbol == "_" && WithDot) {
        if (Item.Dot >= 0) return FailLine(Line, "an item with two dots");
        Item.Dot = static_cast<int>(Item.Rhs.size());
      } else {
        Item.Rhs.emplace_back(Symbol);
      }
    }
    if (WithDot && Item.Dot < 0) return FailLine(Line, "an item without its dot");
    // Placing the dot after the last symbol lets a never reduced rule pass the Complete test that
    // its number calls for.
    if (!WithDot) Item.Dot = static_cast<int>(Item.Rhs.size());
    if (TakePrefix(Rest, "\t(")) {
      Item.Rule = TakeNumber(Rest);
      if (Item.Rule == -1 || Rest != ")") return FailLine(Line, "not an item");
      // The range must be checked before NoteRule, which sizes Rules by this number.
      if (!CheckRule(Line, Item.Rule)) return false;
      if (!Item.Complete()) return FailLine(Line, "a rule number on an item that is not complete");
    } else if (!Rest.empty()) {
      return FailLine(Line, "not an item");
    } else if (Item.Complete()) {
      return FailLine(Line, "a complete item without its rule number");
    }
    Item.Line = FLine;
    if (Item.Rule >= 0) return NoteRule(Line, Item);
    return true;
  }

  bool NoteRule(std::string_view Line, const TListingItem& Item) {
    // Rules are met in the order of the states, not of their numbers, so growing the table can
    // leave gaps. Known tells the filled entries from those.
    if (static_cast<int>(FListing.Rules.size()) <= Item.Rule) FListing.Rules.resize(Item.Rule + 1);
    TListingRule& Rule = FListing.Rules[Item.Rule];
    if (!Rule.Known) {
      Rule = {Item.Lhs, Item.Rhs, true};
    } else if (Rule.Lhs != Item.Lhs || Rule.Rhs != Item.Rhs) {
      // A rule may show up complete in several states; its text has to be the same each time.
      return FailLine(Line, "rule " + std::to_string(Item.Rule) + " shown with another text");
    }
    return true;
  }

  void ReadItem(std::string_view Line, std::string_view Body) {
    TListingItem Item;
    if (ReadRule(Line, Body, true, Item)) FListing.States.back().Items.push_back(std::move(Item));
  }

  void ReadAction(std::string_view Line, std::string_view Body) {
    TListingState& State = FListing.States.back();
    std::string_view Rest = Body;
    TListingAction Action;
    Action.Symbol = TakeSymbol(Rest);
    // The tab after the symbol is required, as in "'+'\tshift 5" or "expr\tgoto 7".
    if (Action.Symbol.empty() || !TakePrefix(Rest, "\t")) {
      FailLine(Line, "not an item or action");
      return;
    }
    bool Numbered = true;
    if (TakePrefix(Rest, "shift ")) {
      Action.Kind = TActionKind::akShift;
    } else if (TakePrefix(Rest, "reduce ")) {
      Action.Kind = TActionKind::akReduce;
    } else if (TakePrefix(Rest, "goto ")) {
      Action.Kind = TActionKind::akGoto;
    } else if (Rest == "accept" || Rest == "error") {
      Action.Kind = Rest == "accept" ? TActionKind::akAccept : TActionKind::akError;
      // These two words have no number after them, so the target is neither read nor checked.
      Rest = {};
      Numbered = false;
    } else {
      FailLine(Line, "not an action");
      return;
    }
    if (Numbered) {
      Action.Target = TakeNumber(Rest);
      if (Action.Target == -1 || !Rest.empty()) {
        FailLine(Line, "not an action");
        return;
      }
      // The target is a rule for a reduce and a state for a shift or goto. Whether that state is
      // in the listing is left to CheckStates, as later states are still unread.
      if (Action.Kind == TActionKind::akReduce ? !CheckRule(Line, Action.Target)
                                               : !CheckState(Line, Action.Target))
        return;
    }
    const bool Goto = Action.Kind == TActionKind::akGoto;
    if (!Goto && FPart == TPart::ptGotos) {
      FailLine(Line, "an action after a state's gotos");
      return;
    }
    // "." can stand in place of a symbol for other actions, but a goto needs a real one, because
    // its symbol goes into Nonterminals.
    if (Goto && Action.Symbol == ".") {
      FailLine(Line, "a goto without its symbol");
      return;
    }
    FPart = Goto ? TPart::ptGotos : TPart::ptActions;
    State.Actions.push_back(std::move(Action));
  }

  void ReadSummaryLine(std::string_view Line) {
    if (FPart == TPart::ptNeverReduced) {
      TListingItem Item;
      if (!ReadRule(Line, Line, false, Item)) return;
      if (Item.Rule < 0) {
        FailLine(Line, "a rule never reduced without its number");
        return;
      }
      FListing.NeverReduced.push_back(Item.Rule);
      return;
    }
    // A line such as "3: some text" before the first state gets a message of its own, as it shows
    // that the generator failed and not that the listing is damaged.
    if (FListing.States.empty() && Line.find(": ") != std::string_view::npos && Line[0] >= '0' &&
        Line[0] <= '9') {
      Fail(FLine, "the listing holds the generator's error messages instead of states");
      return;
    }
    if (Line == "*** rules never reduced:") {
      FPart = TPart::ptNeverReduced;
      return;
    }
    std::string_view Rest = Line;
    // In "2 shift/reduce conflicts." the count is 2 and the rest picks the field. A line without a
    // leading number gives -1 and is refused below, whatever its text.
    const int Count = TakeNumber(Rest);
    int* Field = nullptr;
    if (Rest == " shift/reduce conflicts.")
      Field = &FListing.ShiftReduceConflicts;
    else if (Rest == " reduce/reduce conflicts.")
      Field = &FListing.ReduceReduceConflicts;
    else if (Rest == " rules never reduced.")
      Field = &FListing.RulesNeverReduced;
    if (Count < 0 || Field == nullptr) {
      FailLine(Line, "not a line of a listing");
      return;
    }
    *Field = Count;
    FPart = TPart::ptSummary;
  }

  // Every state has items and actions; every target is a state of the listing, every rule
  // reduced is one of the state's complete items.
  void CheckStates() {
    const int StateCount = static_cast<int>(FListing.States.size());
    // A complete item carries its rule number from its own line, so this works before NumberItems
    // has run.
    auto HasComplete = [](const TListingState& State, int Rule) {
      return std::any_of(State.Items.begin(), State.Items.end(),
                         [Rule](const TListingItem& I) { return I.Complete() && I.Rule == Rule; });
    };
    for (const TListingState& State : FListing.States) {
      const std::string Name = "state " + std::to_string(State.Number);
      // A cut in the middle of a state can leave a heading without items, or items without
      // actions.
      if (State.Items.empty() || State.Actions.empty()) {
        Fail(State.Line, Name + " is incomplete: the listing is truncated");
        return;
      }
      for (const TListingAction& Action : State.Actions) {
        const bool ToState =
            Action.Kind == TActionKind::akShift || Action.Kind == TActionKind::akGoto;
        if (ToState && Action.Target >= StateCount) {
          Fail(State.Line, Name + " goes to state " + std::to_string(Action.Target) +
                               ", which the listing does not hold: it is truncated");
          return;
        }
        if (Action.Kind == TActionKind::akReduce && !HasComplete(State, Action.Target)) {
          Fail(State.Line, Name + " reduces by rule " + std::to_string(Action.Target) +
                               ", which is not among its items");
          return;
        }
      }
    }
    for (const TListingConflict& Conflict : FListing.Conflicts) {
      const TListingState& State = FListing.States[Conflict.State];
      // First is a state for a shift/reduce conflict and a rule for a reduce/reduce one, so it is
      // tested in two ways. Second is a rule in both.
      const bool Shift = Conflict.Kind == TConflictKind::ckShiftReduce;
      if ((Shift && Conflict.First >= StateCount) ||
          (!Shift && !HasComplete(State, Conflict.First)) || !HasComplete(State, Conflict.Second)) {
        Fail(Conflict.Line, "a conflict of state " + std::to_string(Conflict.State) +
                                " that does not match its items and states");
        return;
      }
    }
  }

  void CheckSummary() {
    int ShiftReduce = 0;
    for (const TListingConflict& Conflict : FListing.Conflicts)
      ShiftReduce += Conflict.Kind == TConflictKind::ckShiftReduce;
    const int ReduceReduce = static_cast<int>(FListing.Conflicts.size()) - ShiftReduce;
    const int NeverReduced = static_cast<int>(FListing.NeverReduced.size());
    // Conflicts without any summary line point to a cut-off text, which gets a clearer message
    // than a mismatch of counts.
    if (FPart < TPart::ptSummary && (ShiftReduce > 0 || ReduceReduce > 0)) {
      Fail(FLine, "the listing ends before its summary: it is truncated");
    } else if (ShiftReduce != FListing.ShiftReduceConflicts ||
               ReduceReduce != FListing.ReduceReduceConflicts ||
               NeverReduced != FListing.RulesNeverReduced) {
      Fail(FLine, "the summary counts " + std::to_string(FListing.ShiftReduceConflicts) +
                      " shift/reduce, " + std::to_string(FListing.ReduceReduceConflicts) +
                      " reduce/reduce conflicts and " + std::to_string(FListing.RulesNeverReduced) +
                      " rules never reduced; the listing shows " + std::to_string(ShiftReduce) +
                      ", " + std::to_string(ReduceReduce) + " and " + std::to_string(NeverReduced) +
                      ": it is truncated or damaged");
    }
  }

  // Finds the rule of each item that is not complete: by its text, or where two rules share a
  // text, by following the item's symbols to the state where it is complete.
  void NumberItems() {
    std::unordered_map<std::string, int> ByText;
    for (int Rule = 0; Rule < static_cast<int>(FListing.Rules.size()); ++Rule) {
      const TListingRule& R = FListing.Rules[Rule];
      if (!R.Known) continue;
      auto [Where, Added] = ByText.emplace(RuleKey(R.Lhs, R.Rhs), Rule);
      // With two known rules of one text the number would be a guess, so -1 marks the text as
      // ambiguous and sends its items to Follow.
      if (!Added) Where->second = -1;
    }
    for (TListingState& State : FListing.States)
      for (TListingItem& Item : State.Items) {
        if (Item.Rule >= 0) continue;
        auto Where = ByText.find(RuleKey(Item.Lhs, Item.Rhs));
        if (Where != ByText.end()) Item.Rule = Where->second;
        // The $accept item takes rule 0 when its text gave no number.
        if (Item.Rule < 0 && Item.Lhs == "$accept") Item.Rule = 0;
        if (Item.Rule < 0) Item.Rule = Follow(State.Number, Item);
      }
    // Makes sure that entry 0 exists, so that the text of $accept can be stored there. States[0]
    // exists because ReadLines refuses a listing without states.
    if (FListing.Rules.empty()) FListing.Rules.resize(1);
    if (!FListing.Rules[0].Known)
      for (const TListingItem& Item : FListing.States[0].Items)
        if (Item.Lhs == "$accept") FListing.Rules[0] = {Item.Lhs, Item.Rhs, true};
    for (const TListingRule& Rule : FListing.Rules)
      if (Rule.Known) FListing.Nonterminals.push_back(Rule.Lhs);
    // Goto symbols are added because a nonterminal may have no known rule in the table, yet still
    // appear in a goto.
    for (const TListingState& State : FListing.States)
      for (const TListingAction& Action : State.Actions)
        if (Action.Kind == TActionKind::akGoto) FListing.Nonterminals.push_back(Action.Symbol);
    // IsNonterminal uses a binary search, so the names must stay sorted. Sorting also puts equal
    // names side by side, which unique needs.
    std::sort(FListing.Nonterminals.begin(), FListing.Nonterminals.end());
    FListing.Nonterminals.erase(
        std::unique(FListing.Nonterminals.begin(), FListing.Nonterminals.end()),
        FListing.Nonterminals.end());
  }

  // Moves the dot over one symbol at a time and looks for the same item in the state reached. For
  // "e : _ '+' t" it crosses '+' and then t, where the complete item has its number. It can stop
  // sooner at an item already numbered, and gives -1 when a transition or the item is missing.
  int Follow(int State, const TListingItem& Item) const {
    int Dot = Item.Dot;
    while (Dot < static_cast<int>(Item.Rhs.size())) {
      State = FListing.Transition(State, Item.Rhs[Dot]);
      ++Dot;
      if (State < 0) return -1;
      const auto& Items = FListing.States[State].Items;
      auto Next = std::find_if(Items.begin(), Items.end(), [&](const TListingItem& I) {
        return I.Dot == Dot && I.Lhs == Item.Lhs && I.Rhs == Item.Rhs;
      });
      if (Next == Items.end()) return -1;
      if (Next->Rule >= 0) return Next->Rule;
    }
    return -1;
  }
};

}  // namespace

// Only shifts and gotos lead to a state; the target of a reduce is a rule and must not be returned
// here. An unknown state, including the -1 of an earlier call, gives -1 again.
int TListing::Transition(int State, std::string_view Symbol) const {
  if (State < 0 || State >= static_cast<int>(States.size())) return -1;
  for (const TListingAction& Action : States[State].Actions)
    if ((Action.Kind == TActionKind::akShift || Action.Kind == TActionKind::akGoto) &&
        Action.Symbol == Symbol)
      return Action.Target;
  return -1;
}

// Gives text such as "e : e '+' t", without dot or number. The result is empty for a number
// outside the table or a gap in it, while a known rule with an empty right side gives "e :".
std::string TListing::RuleText(int Rule) const {
  if (Rule < 0 || Rule >= static_cast<int>(Rules.size()) || !Rules[Rule].Known) return {};
  std::string Text = Rules[Rule].Lhs + " :";
  for (const std::string& Symbol : Rules[Rule].Rhs) Text += " " + Symbol;
  return Text;
}

// Relies on the sorted order that NumberItems leaves; names added later without sorting could be
// missed.
bool TListing::IsNonterminal(std::string_view Symbol) const {
  return std::binary_search(Nonterminals.begin(), Nonterminals.end(), Symbol);
}

// The reader is a temporary that is done before the call returns, so its view of Text is not used
// afterwards.
TListingResult ParseListing(std::string_view Text) { return TListingReader(Text).Read(); }
