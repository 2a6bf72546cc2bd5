/*
 * Replays a yacc-style parse over a token list from the tables of a listing, recording the steps
 * and building the tree. TParseTables turns symbols into small numbers and holds actions, gotos,
 * rules and conflicts; TDriver runs the loop over them with parallel stacks of states and nodes,
 * and recovers from errors as yacc does. OtherReading runs the same input again but takes the
 * losing action at one conflict. StepText and ConflictNote put steps into words, while
 * TokenConstants and TTokenNames link token numbers to the listing's symbols.
 */
#include "ParseDriver.h"

#include <algorithm>
#include <charconv>

#include "Conflicts.h"

namespace {

// The state fills the high 32 bits and the symbol the low ones. The cast to unsigned keeps a
// symbol of -1 from spreading its sign over the state; since interned numbers start at 0, such a
// key matches no conflict.
long long Key(int State, int Symbol) {
  return (static_cast<long long>(State) << 32) | static_cast<unsigned int>(Symbol);
}

}  // namespace

TParseTables::TParseTables(const TListing& Listing) : FListing(Listing) {
  FError = Intern("error");
  Intern("$end");
  FStates.resize(Listing.States.size());
  for (size_t S = 0; S < Listing.States.size(); ++S) {
    TState& State = FStates[S];
    bool Others = false;
    for (const TListingAction& A : Listing.States[S].Actions) {
      const TAct Act{A.Kind, A.Target};
      if (A.Kind == TActionKind::akGoto) {
        State.Gotos.emplace_back(Intern(A.Symbol), A.Target);
      } else if (A.Symbol == ".") {
        State.Default = Act;
      } else {
        State.Actions.emplace_back(Intern(A.Symbol), Act);
        Others = true;
      }
    }
    // The generator's default reduction: a state whose only action is a reduction reduces
    // without reading a lookahead.
    State.DefaultOnly = !Others && State.Default.Kind == TActionKind::akReduce;
  }
  // A rule the listing does not show keeps the left side -1, which the driver takes as the sign to
  // abort instead of reducing by it.
  FRuleLhs.assign(Listing.Rules.size(), -1);
  FRuleLength.assign(Listing.Rules.size(), 0);
  for (size_t R = 0; R < Listing.Rules.size(); ++R) {
    if (!Listing.Rules[R].Known) continue;
    FRuleLhs[R] = Intern(Listing.Rules[R].Lhs);
    FRuleLength[R] = static_cast<int>(Listing.Rules[R].Rhs.size());
  }
  for (size_t C = 0; C < Listing.Conflicts.size(); ++C) {
    const TListingConflict& Conflict = Listing.Conflicts[C];
    // emplace keeps the first conflict listed for a state and token; a later one for the same pair
    // is not found by ConflictAt.
    FConflicts.emplace(Key(Conflict.State, Intern(Conflict.Token)), static_cast<int>(C));
  }
}

// Numbers are given in order of first appearance and double as indexes into FSymbols, so both
// containers must grow together.
int TParseTables::Intern(const std::string& Symbol) {
  const auto [It, Added] = FIds.emplace(Symbol, static_cast<int>(FSymbols.size()));
  if (Added) FSymbols.push_back(Symbol);
  return It->second;
}

// Unlike Intern this adds nothing: a symbol the tables do not know gives -1, which equals no
// stored number, so Action then falls back to the state's default.
int TParseTables::SymbolId(std::string_view Symbol) const {
  const auto It = FIds.find(std::string(Symbol));
  return It == FIds.end() ? -1 : It->second;
}

TParseTables::TAct TParseTables::Action(int State, int Lookahead) const {
  if (State < 0 || State >= StateCount()) return {};
  const TState& S = FStates[static_cast<size_t>(State)];
  for (const auto& [Symbol, Act] : S.Actions)
    if (Symbol == Lookahead) return Act;
  return S.Default;
}

// A result of -1 means that the state has no goto on the symbol; Reduce then stays in its state.
int TParseTables::Goto(int State, int Nonterminal) const {
  if (State < 0 || State >= StateCount()) return -1;
  for (const auto& [Symbol, Target] : FStates[static_cast<size_t>(State)].Gotos)
    if (Symbol == Nonterminal) return Target;
  return -1;
}

int TParseTables::RuleLength(int Rule) const {
  return Rule >= 0 && Rule < RuleCount() ? FRuleLength[static_cast<size_t>(Rule)] : 0;
}

int TParseTables::RuleLhs(int Rule) const {
  return Rule >= 0 && Rule < RuleCount() ? FRuleLhs[static_cast<size_t>(Rule)] : -1;
}

int TParseTables::ConflictAt(int State, int Lookahead) const {
  const auto It = FConflicts.find(Key(State, Lookahead));
  return It == FConflicts.end() ? -1 : It->second;
}

namespace {

// One drive: the generated parser's loop, its labels as functions of one state.
class TDriver {
 public:
  TDriver(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
          const TDriveOptions& Options)
      : T(Tables), FTokens(Tokens), O(Options) {}

  // Each turn of the loop runs one label. Parse pushes the state and its node, Next chooses an
  // action, Error records a syntax error and ErrLab recovers from it. Shift and Reduce do not
  // push: they leave the new state and node in State and Pending for the next Parse.
  TParseResult Run() {
    int State = 0;
    int Pending = -1;  // the node pushed with the state
    enum { Parse, Next, Error, ErrLab } Label = Parse;
    while (true) {
      // Reductions can follow one another without reading a token, so the length of the input
      // alone does not bound the loop.
      if (R.Steps.size() > O.MaxSteps) return Abort("the parse took more steps than its bound");
      switch (Label) {
        case Parse:
          if (static_cast<int>(FStates.size()) >= O.MaxDepth)
            return Abort("yyparse stack overflow");
          // State and node are pushed as a pair; the bottom entry is state 0 with node -1, as no
          // symbol led there.
          FStates.push_back(State);
          FNodes.push_back(Pending);
          Pending = -1;
          Label = Next;
          break;
        case Next: {
          const TParseTables::TState& S = T.State(State);
          // A state that can do nothing but reduce must not fetch a token: the reduction has to
          // happen even when the list is used up.
          if (!S.DefaultOnly && FChar < 0) {
            if (FNext >= FTokens.size()) {
              // Running out of tokens is no syntax error: the parse stops where it is and the
              // trees built so far are returned as partial.
              R.TokensEnded = true;
              return Stop();
            }
            FChar = static_cast<int>(FNext++);
          }
          if (O.WantTrace)
            R.Trace.push_back("state " + std::to_string(State) + ", char " +
                              std::to_string(FChar < 0 ? -1 : FTokens[FChar].Number));
          TParseTables::TAct Act = S.DefaultOnly ? S.Default : T.Action(State, Lookahead());
          const int Conflict = S.DefaultOnly ? -1 : T.ConflictAt(State, Lookahead());
          // The size of the step list is the index of the step about to be made, so this picks out
          // exactly one step. Second is a rule for both kinds of conflict: for "shift 8, reduce 7"
          // it is 7, for "reduce 3, reduce 5" it is 5.
          if (Conflict >= 0 && static_cast<int>(R.Steps.size()) == O.OtherAt) {
            Act = {TActionKind::akReduce, T.Listing().Conflicts[Conflict].Second};
            FOtherTaken = true;
            FOtherNow = true;
          }
          const int Marked = Conflict;
          switch (Act.Kind) {
            case TActionKind::akShift:
              Shift(State, Act.Target, Marked, Pending);
              State = Act.Target;
              Label = Parse;
              break;
            case TActionKind::akReduce:
              if (Act.Target < 0 || T.RuleLhs(Act.Target) < 0)
                return Abort("the listing shows no rule " + std::to_string(Act.Target));
              State = Reduce(State, Act.Target, Marked, Pending);
              Label = Parse;
              break;
            case TActionKind::akAccept: {
              Step(TStepKind::skAccept, State, Marked);
              // The loop below walks down the node stack and the last assignment wins, so the root
              // is the lowest node above the bottom entry.
              R.Accepted = true;
              // The start symbol's tree stands above state 0.
              for (size_t I = FNodes.size(); I-- > 1;)
                if (FNodes[I] >= 0) R.Root = FNodes[I];
              return R;
            }
            default:
              Label = Error;
              break;
          }
          break;
        }
        case Error:
          Step(TStepKind::skError, State, -1);
          // The flag is above 0 until three tokens have been shifted after an error, so a
          // follow-up error in that stretch gets its step but does not raise the count.
          if (FErrFlag == 0) {
            ++R.Errors;
            if (R.FirstError < 0) R.FirstError = FChar;
          }
          // A run that took the other action ends at its first error, since recovery would hide
          // where that reading fails.
          if (FOtherTaken) return Stop();
          Label = ErrLab;
          break;
        case ErrLab:
          // A flag of 3 means that nothing was shifted since the last recovery, so popping again
          // would not help and the token is discarded instead. With 2 or less some input was
          // accepted and a new recovery starts.
          if (FErrFlag <= 2) {
            FErrFlag = 3;
            std::vector<int> Popped;
            TParseTables::TAct Act;
            while (!FStates.empty()) {
              // A state without an entry for error answers with its default, which is a reduction
              // or an error, and is popped as well.
              Act = T.Action(FStates.back(), T.ErrorId());
              if (Act.Kind == TActionKind::akShift) break;
              const int Top = FStates.back();
              if (O.WantTrace)
                R.Trace.push_back(FStates.size() > 1
                                      ? "error recovery pops state " + std::to_string(Top) +
                                            ", uncovers " +
                                            std::to_string(FStates[FStates.size() - 2])
                                      : std::string("error recovery fails ... abort"));
              if (FNodes.back() >= 0) Popped.push_back(FNodes.back());
              FStates.pop_back();
              FNodes.pop_back();
              // Step returns a reference into the growing step list, so its fields must be filled
              // in before another step is added.
              TParseStep& Pop = Step(TStepKind::skErrorPop, Top, -1);
              Pop.Target = FStates.empty() ? -1 : FStates.back();
            }
            if (FStates.empty()) {
              // The stack is empty by now, so the popped nodes are saved here for Stop to list;
              // they were collected from the top down and are turned back into input order.
              for (auto It = Popped.rbegin(); It != Popped.rend(); ++It) FLost.push_back(*It);
              return Abort("error recovery found no state that shifts error");
            }
            // The popped nodes become children of the error node, so the input they cover stays in
            // the tree.
            const int Node = NewNode("error", -1, -1);
            for (auto It = Popped.rbegin(); It != Popped.rend(); ++It)
              R.Nodes[Node].Children.push_back(*It);
            Span(Node);
            TParseStep& Shifted = Step(TStepKind::skErrorShift, FStates.back(), -1);
            Shifted.Target = Act.Target;
            Shifted.Node = Node;
            R.Nodes[Node].Step = static_cast<int>(R.Steps.size()) - 1;
            FLastError = Node;
            // The error symbol is shifted here and not through Shift, which would count the flag
            // down and drop the lookahead token that still has to be parsed.
            State = Act.Target;
            Pending = Node;
            Label = Parse;
          } else {
            if (O.WantTrace)
              R.Trace.push_back("error recovery discards char " +
                                std::to_string(FChar < 0 ? -1 : FTokens[FChar].Number));
            TParseStep& Discard = Step(TStepKind::skErrorDiscard, State, -1);
            // The end of the input cannot be discarded. The discard step is already recorded, so
            // it stands before the abort step.
            if (FChar < 0 || FTokens[FChar].Number == 0)
              return Abort("the input ended during error recovery");
            const int Leaf = NewNode(FTokens[FChar].Symbol, -1, FChar);
            Discard.Node = Leaf;
            // Discarded tokens join the error node of the last recovery and widen its range.
            if (FLastError >= 0) {
              TParseNode& Error = R.Nodes[static_cast<size_t>(FLastError)];
              Error.Children.push_back(Leaf);
              if (Error.FirstToken < 0) Error.FirstToken = FChar;
              Error.LastToken = std::max(Error.LastToken, FChar);
            }
            FChar = -1;
            // This goes to Next and not to Parse: the state has not changed and must not be pushed
            // twice.
            Label = Next;
          }
          break;
      }
    }
  }

 private:
  // Token number 0 stands for the end of input whatever its symbol says. Without a token, or for a
  // symbol the tables do not know, the result is -1.
  int Lookahead() const {
    if (FChar < 0) return -1;
    const TParseToken& Token = FTokens[static_cast<size_t>(FChar)];
    return Token.Number == 0 ? T.SymbolId("$end") : T.SymbolId(Token.Symbol);
  }

  TParseStep& Step(TStepKind Kind, int State, int Conflict) {
    TParseStep S;
    S.Kind = Kind;
    S.State = State;
    S.Token = FChar;
    S.Conflict = Conflict;
    S.Other = FOtherNow;
    // The mark is cleared once used, so that it stays on the one step that took the other action.
    FOtherNow = false;
    // This is the depth before any push; Shift and Reduce add one for the entry that Parse pushes
    // next.
    S.Depth = static_cast<int>(FStates.size());
    R.Steps.push_back(S);
    return R.Steps.back();
  }

  int NewNode(const std::string& Symbol, int Rule, int Token) {
    TParseNode Node;
    Node.Symbol = Symbol;
    Node.Rule = Rule;
    Node.Token = Token;
    Node.FirstToken = Node.LastToken = Token;
    R.Nodes.push_back(std::move(Node));
    return static_cast<int>(R.Nodes.size()) - 1;
  }

  // Widens the node's token range over its children. Children that cover no token have -1 and are
  // passed over: ranges 2 to 2, none, and 4 to 6 give 2 to 6.
  void Span(int Node) {
    TParseNode& N = R.Nodes[static_cast<size_t>(Node)];
    for (const int C : N.Children) {
      const TParseNode& Child = R.Nodes[static_cast<size_t>(C)];
      if (Child.FirstToken >= 0 && (N.FirstToken < 0 || Child.FirstToken < N.FirstToken))
        N.FirstToken = Child.FirstToken;
      if (Child.LastToken > N.LastToken) N.LastToken = Child.LastToken;
    }
  }

  void Shift(int State, int Target, int Conflict, int& Pending) {
    const int Leaf = NewNode(FTokens[FChar].Symbol, -1, FChar);
    TParseStep& S = Step(TStepKind::skShift, State, Conflict);
    S.Target = Target;
    S.Node = Leaf;
    S.Depth += 1;
    R.Nodes[Leaf].Step = static_cast<int>(R.Steps.size()) - 1;
    R.Nodes[Leaf].Conflict = Conflict;
    R.Nodes[Leaf].Other = S.Other;
    Pending = Leaf;
    // Clearing the token makes Next read a new one, so this must come after the leaf and the step
    // have taken its index.
    FChar = -1;
    if (FErrFlag > 0) --FErrFlag;
  }

  int Reduce(int State, int Rule, int Conflict, int& Pending) {
    if (O.WantTrace) R.Trace.push_back("reduce " + std::to_string(Rule));
    // The cap keeps the bottom state on the stack, since the goto is looked up from the state the
    // pop uncovers. With states 0 2 5 7 and a rule of three symbols, three entries go and state 0
    // is left.
    const int Length = std::min<int>(T.RuleLength(Rule), static_cast<int>(FStates.size()) - 1);
    const int Node = NewNode(T.SymbolName(T.RuleLhs(Rule)), Rule, -1);
    // The children are the top Length nodes in input order, and must be gathered before the stacks
    // shrink. An empty rule gives a node without children.
    for (size_t I = FNodes.size() - static_cast<size_t>(Length); I < FNodes.size(); ++I)
      if (FNodes[I] >= 0) R.Nodes[Node].Children.push_back(FNodes[I]);
    Span(Node);
    FStates.resize(FStates.size() - static_cast<size_t>(Length));
    FNodes.resize(FNodes.size() - static_cast<size_t>(Length));
    const int Goto = T.Goto(FStates.back(), T.RuleLhs(Rule));
    TParseStep& S = Step(TStepKind::skReduce, State, Conflict);
    S.Rule = Rule;
    S.Popped = Length;
    S.Node = Node;
    S.Depth += 1;
    R.Nodes[Node].Step = static_cast<int>(R.Steps.size()) - 1;
    R.Nodes[Node].Conflict = Conflict;
    R.Nodes[Node].Other = S.Other;
    // The generated parser keeps its state when the goto is missing.
    S.Target = Goto >= 0 ? Goto : State;
    Pending = Node;
    return S.Target;
  }

  TParseResult Abort(const std::string& Why) {
    R.AbortReason = Why;
    Step(TStepKind::skAbort, FStates.empty() ? 0 : FStates.back(), -1);
    return Stop();
  }

  TParseResult Stop() {
    // Nodes lost in a failed recovery come first, then those still on the stack from the bottom
    // up.
    for (const int Node : FLost) R.Partial.push_back(Node);
    for (const int Node : FNodes)
      if (Node >= 0) R.Partial.push_back(Node);
    return R;
  }

  const TParseTables& T;
  const std::vector<TParseToken>& FTokens;
  const TDriveOptions& O;
  TParseResult R;
  // FStates and FNodes have the same length at all times; a node is an index into the result's
  // list, or -1 for none.
  std::vector<int> FStates, FNodes, FLost;
  size_t FNext = 0;
  // Index of the lookahead token, not its number; -1 while none is read.
  int FChar = -1;
  int FErrFlag = 0;
  int FLastError = -1;
  bool FOtherTaken = false;
  bool FOtherNow = false;  // the step being taken is the other action
};

}  // namespace

TParseResult DriveParse(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                        const TDriveOptions& Options) {
  // The driver starts in state 0 and looks it up unchecked, so empty tables must be turned away
  // here.
  if (Tables.StateCount() == 0) {
    TParseResult Result;
    Result.AbortReason = "the listing has no states";
    return Result;
  }
  return TDriver(Tables, Tokens, Options).Run();
}

// Works because a drive depends on nothing but its arguments: given the tables, tokens and depth
// limit that produced Result, the new run repeats the same steps up to StepIndex. A step without a
// conflict gives an empty result.
TParseResult OtherReading(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                          const TParseResult& Result, int StepIndex, int MaxDepth) {
  if (StepIndex < 0 || StepIndex >= static_cast<int>(Result.Steps.size()) ||
      Result.Steps[static_cast<size_t>(StepIndex)].Conflict < 0)
    return {};
  TDriveOptions Options;
  Options.MaxDepth = MaxDepth;
  Options.OtherAt = StepIndex;
  return DriveParse(Tables, Tokens, Options);
}

// For "shift 8, reduce 7 on '*'" in state 12 the text ends in "the generator shifted", or with
// Other in "reduce by rule 7". An index out of range gives an empty string.
std::string ConflictNote(const TListing& Listing, int Conflict, bool Other) {
  if (Conflict < 0 || Conflict >= static_cast<int>(Listing.Conflicts.size())) return {};
  const TListingConflict& C = Listing.Conflicts[static_cast<size_t>(Conflict)];
  const bool Shift = C.Kind == TConflictKind::ckShiftReduce;
  const std::string Where = std::string(Shift ? "shift/reduce" : "reduce/reduce") +
                            " conflict in state " + std::to_string(C.State) + " on " + C.Token;
  if (Other)
    return "the other action at the " + Where + ": reduce by rule " + std::to_string(C.Second);
  return "the " + Where + ": the generator " +
         (Shift ? std::string("shifted") : "reduced by rule " + std::to_string(C.First));
}

std::string StepText(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                     const TParseStep& Step) {
  auto TokenText = [&](int Index) {
    if (Index < 0 || Index >= static_cast<int>(Tokens.size())) return std::string("no token");
    const TParseToken& Token = Tokens[static_cast<size_t>(Index)];
    std::string Text = Token.Symbol;
    // The text is added when it tells more than the symbol: an ID read as x shows as ID "x".
    if (Token.HasText && Token.Text != Token.Symbol) Text += " \"" + Token.Text + "\"";
    return Text;
  };
  std::string Text;
  switch (Step.Kind) {
    case TStepKind::skShift:
      Text = "shift " + TokenText(Step.Token) + ", enter state " + std::to_string(Step.Target);
      break;
    case TStepKind::skReduce:
      Text = "reduce by rule " + std::to_string(Step.Rule) + " (" +
             ShownRuleText(Tables.Listing(), Step.Rule) + "), take " + std::to_string(Step.Popped) +
             ", goto state " + std::to_string(Step.Target);
      break;
    case TStepKind::skAccept:
      Text = "accept";
      break;
    case TStepKind::skError:
      Text = "syntax error at " + TokenText(Step.Token) + " in state " + std::to_string(Step.State);
      break;
    case TStepKind::skErrorPop:
      Text = "error recovery pops state " + std::to_string(Step.State) +
             (Step.Target >= 0 ? ", uncovers " + std::to_string(Step.Target) : std::string());
      break;
    case TStepKind::skErrorShift:
      Text = "error recovery shifts error, enter state " + std::to_string(Step.Target);
      break;
    case TStepKind::skErrorDiscard:
      Text = "error recovery discards " + TokenText(Step.Token);
      break;
    case TStepKind::skAbort:
      Text = "the parser gives up";
      break;
  }
  if (Step.Conflict >= 0)
    Text += " [" + ConflictNote(Tables.Listing(), Step.Conflict, Step.Other) + "]";
  return Text;
}

// Returns the character code of a quoted literal, or -1 for any other symbol, by which TTokenNames
// tells literals from named tokens.
int LiteralCode(std::string_view S) {
  if (S.size() < 3 || S.front() != '\'' || S.back() != '\'') return -1;
  const std::string_view Body = S.substr(1, S.size() - 2);
  if (Body.size() == 1) return static_cast<unsigned char>(Body[0]);
  if (Body[0] != '\\') return -1;
  if (Body.size() == 2) {
    switch (Body[1]) {
      case 'n':
        return '\n';
      case 't':
        return '\t';
      case 'r':
        return '\r';
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      default:
        return static_cast<unsigned char>(Body[1]);
    }
  }
  // The rest is read as octal digits: '\047' runs through 0, 4 and 4 * 8 + 7 = 39. A value above
  // 255, such as '\400', is refused.
  int Code = 0;
  for (const char C : Body.substr(1)) {
    if (C < '0' || C > '7') return -1;
    Code = Code * 8 + (C - '0');
  }
  return Code <= 255 ? Code : -1;
}

std::vector<std::pair<std::string, int>> TokenConstants(std::string_view Text) {
  std::vector<std::pair<std::string, int>> Found;
  size_t At = 0;
  while (At < Text.size()) {
    size_t End = Text.find('\n', At);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(At, End - At);
    // Moved on before the checks, so that every continue below goes to the next line.
    At = End + 1;
    if (!Line.starts_with("const ")) continue;
    Line.remove_prefix(6);
    const size_t Equals = Line.find(" = ");
    if (Equals == std::string_view::npos || !Line.ends_with(";")) continue;
    const std::string_view Name = Line.substr(0, Equals);
    // The 4 takes off " = " and the closing ";": in "NUM = 257;" the sign is found at 3 and 10 - 3
    // - 4 leaves the three digits.
    const std::string_view Number = Line.substr(Equals + 3, Line.size() - Equals - 4);
    int Value = 0;
    const auto [Ptr, Ec] = std::from_chars(Number.data(), Number.data() + Number.size(), Value);
    // The number must fill the whole field, so a constant with an expression or a string as its
    // value is skipped.
    if (Ec != std::errc() || Ptr != Number.data() + Number.size() || Name.empty()) continue;
    if (Name.find(' ') != std::string_view::npos) continue;
    Found.emplace_back(std::string(Name), Value);
  }
  return Found;
}

namespace {

std::string Lower(std::string_view S) {
  std::string L(S);
  for (char& C : L)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return L;
}

}  // namespace

TTokenNames::TTokenNames(const TListing& Listing,
                         const std::vector<std::pair<std::string, int>>& Constants) {
  // These two are entered first, and as emplace does not replace an entry, no symbol added later
  // can take over 0 or 256.
  FNames[0] = "$end";
  FNames[256] = "error";
  std::unordered_map<std::string, int> ByName;
  for (const auto& [Name, Value] : Constants) ByName.emplace(Lower(Name), Value);
  auto Add = [&](const std::string& Symbol) {
    if (Symbol == "." || Symbol == "$end" || Symbol == "error" || Listing.IsNonterminal(Symbol))
      return;
    const int Code = LiteralCode(Symbol);
    if (Code >= 0) {
      FNames.emplace(Code, Symbol);
      return;
    }
    const auto It = ByName.find(Lower(Symbol));
    // Values up to 256 are left out, as they belong to characters, the end and error. Names are
    // compared in lower case, but the listing's spelling is stored.
    if (It != ByName.end() && It->second > 256) FNames.emplace(It->second, Symbol);
  };
  // The items are read as well as the actions, because a token that a state handles by its default
  // has no action line of its own there.
  for (const TListingState& State : Listing.States) {
    for (const TListingAction& Action : State.Actions) Add(Action.Symbol);
    for (const TListingItem& Item : State.Items)
      for (const std::string& Symbol : Item.Rhs) Add(Symbol);
  }
}

// A number without a symbol is still shown, 300 as "#300".
std::string TTokenNames::Name(int Number) const {
  const auto It = FNames.find(Number);
  return It == FNames.end() ? "#" + std::to_string(Number) : It->second;
}
