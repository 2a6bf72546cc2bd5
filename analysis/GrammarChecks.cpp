#include "GrammarChecks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "GrammarScan.h"

using namespace GrammarScan;

namespace {

using TNames = std::unordered_set<std::string>;

std::string Lower(std::string_view Name) {
  std::string Out(Name);
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

// Pascal names compare without regard to case.
std::string Key(std::string_view Name, TCodeLanguage Code) {
  return Code == TCodeLanguage::clPascal ? Lower(Name) : std::string(Name);
}

template <typename TVisit>
void ForEachCodeSpan(const TGrammarModel& Model, TVisit Visit) {
  for (const TCodeSpan& Span : Model.CodeBlocks) Visit(Span);
  for (const TCodeSpan& Span : Model.CodeLines) Visit(Span);
  for (const TDeclaration& D : Model.Declarations)
    for (const TCodeSpan& Span : D.Code) Visit(Span);
  for (const TAction& Action : Model.Actions) Visit(Action.Code);
  for (const TLexRule& Rule : Model.LexRules) Visit(Rule.Action);
  if (Model.HasTail) Visit(Model.Tail);
}

// Every identifier of the source's code (actions, code blocks, the code after the rules), as
// keys under the given code language's rule of case.
TNames CodeNames(const TGrammarSource& Source, TCodeLanguage Code) {
  TNames Names;
  ForEachCodeSpan(Source.Model, [&](const TCodeSpan& Span) {
    ForEachIdentifier(
        Source.Text, Span.Begin, Span.End, Source.Model.Code,
        [&](size_t B, size_t E) { Names.insert(Key(Source.Text.substr(B, E - B), Code)); });
  });
  return Names;
}

// Names the scanner's own code declares: Pascal "a, b : integer" (and parameters); for C, any
// name without a capital letter, which by custom is no token.
bool DeclaredByScanner(std::string_view Name, const TNames& PascalDeclared, TCodeLanguage Code) {
  if (Code == TCodeLanguage::clC)
    return std::none_of(Name.begin(), Name.end(), [](char C) { return C >= 'A' && C <= 'Z'; });
  return PascalDeclared.count(Lower(Name)) > 0;
}

TNames PascalDeclarations(const TGrammarSource& Source) {
  TNames Declared;
  if (Source.Model.Code != TCodeLanguage::clPascal) return Declared;
  std::vector<std::string> Pending;
  ForEachCodeSpan(Source.Model, [&](const TCodeSpan& Span) {
    Pending.clear();
    ForEachIdentifier(
        Source.Text, Span.Begin, Span.End, TCodeLanguage::clPascal, [&](size_t B, size_t E) {
          const size_t P = SkipBlanks(Source.Text, E);
          const char Next = P < Span.End ? Source.Text[P] : '\0';
          const std::string Name = Lower(Source.Text.substr(B, E - B));
          if (Next == ',') {
            Pending.push_back(Name);
          } else if (Next == ':' && (P + 1 >= Span.End || Source.Text[P + 1] != '=')) {
            Declared.insert(Pending.begin(), Pending.end());
            Declared.insert(Name);
            Pending.clear();
          } else {
            Pending.clear();
          }
        });
  });
  return Declared;
}

// The tokens a scanner returns to make the parser report a syntax error: what it returns for
// any other character (a rule whose pattern is "." or ".|\n"), and tokens named so (ILLEGAL,
// LEXERROR, INVALID_CHAR). No rule uses them by design.
TNames ErrorTokens(const TGrammarSource& Scanner, TCodeLanguage Code) {
  TNames Out;
  const TGrammarModel& Lex = Scanner.Model;
  for (const TLexRule& Rule : Lex.LexRules) {
    std::string_view Pattern = Rule.Pattern;
    if (!Pattern.empty() && Pattern.front() == '<') {
      const size_t Close = Pattern.find('>');
      Pattern = Close == std::string_view::npos ? std::string_view() : Pattern.substr(Close + 1);
    }
    const bool AnyOther = Pattern == "." || Pattern == ".|\\n" || Pattern == "\\n|." ||
                          Pattern == "(.|\\n)" || Pattern == "(\\n|.)";
    for (const TLexReturn& Returned : ReturnsOf(Lex, Rule)) {
      if (Returned.Occurrence < 0 || Returned.Character) continue;
      const std::string& Name =
          Lex.Symbols[static_cast<size_t>(
                          Lex.Occurrences[static_cast<size_t>(Returned.Occurrence)].Symbol)]
              .Name;
      const std::string Plain = Lower(Name);
      if (AnyOther || Plain.find("error") != std::string::npos ||
          Plain.find("illegal") != std::string::npos || Plain.find("invalid") != std::string::npos)
        Out.insert(Key(Name, Code));
    }
  }
  return Out;
}

TMessage Warning(int Line, int Column, std::string Code, std::string Text) {
  TMessage M;
  M.Line = Line;
  M.Column = Column;
  M.Severity = TSeverity::svWarning;
  M.Code = std::move(Code);
  M.Text = std::move(Text);
  return M;
}

TMessage WarningAt(const TGrammarModel& Model, int Occurrence, std::string Code, std::string Text) {
  const TOccurrence& O = Model.Occurrences[static_cast<size_t>(Occurrence)];
  return Warning(O.Line, O.Column, std::move(Code), std::move(Text));
}

void SortByPlace(TMessageList& List);

// The warnings of one check, at most TMessageCap::DefaultPerKind of each kind: a text of a
// million uses of one unknown symbol makes a hundred warnings and one that counts the rest.
struct TWarnings {
  TMessageList List;
  TMessageCap Cap;
  void Add(TMessage Message) { Cap.Add(List, std::move(Message)); }
  TMessageList Finish() {
    SortByPlace(List);
    Cap.Finish(List);
    return std::move(List);
  }
};

void SortByPlace(TMessageList& List) {
  std::stable_sort(List.begin(), List.end(), [](const TMessage& A, const TMessage& B) {
    return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
  });
}

bool IsGrammarUse(TOccurrenceRole Role) {
  return Role == TOccurrenceRole::orUse || Role == TOccurrenceRole::orPrec;
}

// For each symbol of a grammar: whether its rules use it (directly or through a string alias),
// and whether it is the left side of a rule.
struct TGrammarFacts {
  std::vector<bool> Used;     // in an alternative or after %prec
  std::vector<bool> InRules;  // in an alternative: a token the parser must be given
  std::vector<bool> HasRule;
};

TGrammarFacts FactsOf(const TGrammarModel& Model) {
  TGrammarFacts Facts;
  Facts.Used.assign(Model.Symbols.size(), false);
  Facts.InRules.assign(Model.Symbols.size(), false);
  Facts.HasRule.assign(Model.Symbols.size(), false);
  for (const TOccurrence& O : Model.Occurrences) {
    const size_t S = static_cast<size_t>(O.Symbol);
    if (IsGrammarUse(O.Role)) {
      const int Alias = Model.Symbols[S].AliasOf;
      const size_t Token = Alias >= 0 ? static_cast<size_t>(Alias) : S;
      Facts.Used[S] = Facts.Used[Token] = true;
      if (O.Role == TOccurrenceRole::orUse) Facts.InRules[S] = Facts.InRules[Token] = true;
    }
    if (O.Role == TOccurrenceRole::orRule) Facts.HasRule[S] = true;
  }
  return Facts;
}

// A token the grammar declares by name; the end token (numbered 0) the parser itself takes.
bool IsNamedToken(const TSymbol& Symbol) {
  return Symbol.Kind == TSymbolKind::skToken && Symbol.Definition >= 0 && Symbol.Number != 0;
}

// The names a misspelt name may have meant: the grammar's tokens and nonterminals with a rule,
// and the tokens its scanner returns.
std::vector<std::string> GrammarNames(const TGrammarModel& Model, const TGrammarFacts& Facts,
                                      const TGrammarSource* Scanner) {
  std::vector<std::string> Names;
  for (size_t S = 0; S < Model.Symbols.size(); ++S) {
    const TSymbol& Symbol = Model.Symbols[S];
    if ((Symbol.Kind == TSymbolKind::skToken && Symbol.Definition >= 0) ||
        (Symbol.Kind == TSymbolKind::skNonterminal && Facts.HasRule[S]))
      Names.push_back(Symbol.Name);
  }
  if (Scanner)
    for (const TLexReturn& Returned : Scanner->Model.Returns) {
      if (Returned.Occurrence < 0 || Returned.Character) continue;
      const TOccurrence& O = Scanner->Model.Occurrences[static_cast<size_t>(Returned.Occurrence)];
      Names.push_back(Scanner->Model.Symbols[static_cast<size_t>(O.Symbol)].Name);
    }
  return Names;
}

void CheckSymbols(const TGrammarModel& Model, const TGrammarFacts& Facts,
                  const std::vector<std::string>& Known, TWarnings& Out) {
  std::vector<std::optional<std::string>> Nearest(Model.Symbols.size());
  int Searched = 0;
  for (size_t I = 0; I < Model.Occurrences.size(); ++I) {
    const TOccurrence& O = Model.Occurrences[I];
    if (!IsGrammarUse(O.Role) && O.Role != TOccurrenceRole::orStart) continue;
    const TSymbol& Symbol = Model.Symbols[static_cast<size_t>(O.Symbol)];
    const bool Undeclared =
        Symbol.Kind == TSymbolKind::skUndeclared || (Symbol.Kind == TSymbolKind::skNonterminal &&
                                                     !Facts.HasRule[static_cast<size_t>(O.Symbol)]);
    if (!Undeclared) continue;
    // One suggestion for each name, however often it is used.
    std::optional<std::string>& Near = Nearest[static_cast<size_t>(O.Symbol)];
    // Past the cap no message of the kind is shown: no search for those.
    if (!Near)
      Near = ++Searched <= TMessageCap::DefaultPerKind ? ClosestName(Symbol.Name, Known)
                                                       : std::string();
    std::string Text = Symbol.Name +
                       " is neither a token nor a nonterminal with a rule: the generator will "
                       "treat it as a nonterminal without rules, which no input can hold";
    Text += Near->empty() ? "; declare it with %token " + Symbol.Name + " or give it a rule"
                          : "; did you mean " + *Near + "?";
    Out.Add(WarningAt(Model, static_cast<int>(I), "undeclared", std::move(Text)));
  }
}

// Nonterminals that derive no finite sentence: every alternative needs the symbol itself or
// another such symbol. The start symbol's is an error (no input is ever accepted), the others
// warnings, as bison rates them.
void CheckSentences(const TGrammarModel& Model, const TGrammarFacts& Facts, TWarnings& Out) {
  std::vector<bool> Derives(Model.Symbols.size(), false);
  for (size_t S = 0; S < Model.Symbols.size(); ++S) {
    const TSymbolKind Kind = Model.Symbols[S].Kind;
    // A symbol without rules is reported as such; the rules that use it are not reported
    // again.
    Derives[S] =
        Kind == TSymbolKind::skToken || Kind == TSymbolKind::skLiteral || !Facts.HasRule[S];
  }
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (const TRule& Rule : Model.Rules) {
      const size_t Lhs =
          static_cast<size_t>(Model.Occurrences[static_cast<size_t>(Rule.Lhs)].Symbol);
      if (Derives[Lhs]) continue;
      for (const TAlternative& Alternative : AlternativesOf(Model, Rule)) {
        bool All = true;
        for (const TRuleItem& Item : ItemsOf(Model, Alternative))
          if (Item.Occurrence >= 0 &&
              !Derives[static_cast<size_t>(
                  Model.Occurrences[static_cast<size_t>(Item.Occurrence)].Symbol)]) {
            All = false;
            break;
          }
        if (All) {
          Derives[Lhs] = Changed = true;
          break;
        }
      }
    }
  }
  for (size_t S = 0; S < Model.Symbols.size(); ++S) {
    const TSymbol& Symbol = Model.Symbols[S];
    if (Derives[S] || !Facts.HasRule[S] || Symbol.Definition < 0) continue;
    if (static_cast<int>(S) == Model.StartSymbol) {
      TMessage M =
          WarningAt(Model, Symbol.Definition, std::string(NoSentenceCode),
                    "start symbol " + Symbol.Name +
                        " does not derive any sentence: every alternative needs " + Symbol.Name +
                        " itself or a symbol that derives none; add an alternative "
                        "that ends the recursion");
      M.Severity = TSeverity::svError;
      Out.Add(std::move(M));
    } else {
      Out.Add(WarningAt(Model, Symbol.Definition, std::string(NoSentenceCode),
                        "nonterminal " + Symbol.Name +
                            " derives no finite sentence: every alternative needs " + Symbol.Name +
                            " itself or a symbol that derives none"));
    }
  }
}

// A token, type or precedence given twice: the first declaration stands, the second is a
// mistake or a leftover (bison warns of each).
void CheckRedeclarations(const TGrammarModel& Model, TWarnings& Out) {
  enum { Token, Type, Precedence, Kinds };
  std::vector<std::array<int, Kinds>> First(Model.Symbols.size(), {-1, -1, -1});
  for (const TDeclaration& D : Model.Declarations) {
    int Kind;
    switch (D.Kind) {
      case TDeclarationKind::dkToken:
        Kind = Token;
        break;
      case TDeclarationKind::dkType:
        Kind = Type;
        break;
      case TDeclarationKind::dkLeft:
      case TDeclarationKind::dkRight:
      case TDeclarationKind::dkNonassoc:
      case TDeclarationKind::dkPrecedence:
        Kind = Precedence;
        break;
      default:
        continue;
    }
    for (int Occurrence : D.Occurrences) {
      const TOccurrence& O = Model.Occurrences[static_cast<size_t>(Occurrence)];
      const TSymbol& Symbol = Model.Symbols[static_cast<size_t>(O.Symbol)];
      if (Symbol.Kind == TSymbolKind::skLiteral && Kind == Token) continue;  // an alias
      int& Seen = First[static_cast<size_t>(O.Symbol)][static_cast<size_t>(Kind)];
      if (Seen < 0) {
        Seen = Occurrence;
        continue;
      }
      const TOccurrence& Earlier = Model.Occurrences[static_cast<size_t>(Seen)];
      static constexpr const char* What[] = {"token", "type", "precedence"};
      TMessage M = WarningAt(Model, Occurrence, "redeclared",
                             std::string(What[Kind]) + " of " + Symbol.Name +
                                 " declared twice: the first declaration, on line " +
                                 std::to_string(Earlier.Line) + ", stands");
      M.Related.push_back({Earlier.Line, Earlier.Column, Earlier.Line,
                           Earlier.Column + Earlier.Length - 1,
                           Symbol.Name + " is first declared here"});
      Out.Add(std::move(M));
    }
  }
}

void CheckReachable(const TGrammarModel& Model, const TGrammarFacts& Facts, TWarnings& Out) {
  if (Model.StartSymbol < 0 || !Facts.HasRule[static_cast<size_t>(Model.StartSymbol)]) return;
  std::vector<std::vector<const TRule*>> RulesOf(Model.Symbols.size());
  for (const TRule& Rule : Model.Rules)
    RulesOf[static_cast<size_t>(Model.Occurrences[static_cast<size_t>(Rule.Lhs)].Symbol)].push_back(
        &Rule);
  std::vector<bool> Reached(Model.Symbols.size(), false);
  std::vector<int> Work{Model.StartSymbol};
  Reached[static_cast<size_t>(Model.StartSymbol)] = true;
  while (!Work.empty()) {
    const int Symbol = Work.back();
    Work.pop_back();
    for (const TRule* Rule : RulesOf[static_cast<size_t>(Symbol)])
      for (const TAlternative& Alternative : AlternativesOf(Model, *Rule))
        for (const TRuleItem& Item : ItemsOf(Model, Alternative)) {
          if (Item.Occurrence < 0) continue;
          const int Used = Model.Occurrences[static_cast<size_t>(Item.Occurrence)].Symbol;
          if (!Reached[static_cast<size_t>(Used)]) {
            Reached[static_cast<size_t>(Used)] = true;
            Work.push_back(Used);
          }
        }
  }
  const std::string& Start = Model.Symbols[static_cast<size_t>(Model.StartSymbol)].Name;
  for (size_t S = 0; S < Model.Symbols.size(); ++S) {
    const TSymbol& Symbol = Model.Symbols[S];
    if (Reached[S] || !Facts.HasRule[S] || Symbol.Kind != TSymbolKind::skNonterminal) continue;
    Out.Add(WarningAt(Model, Symbol.Definition, "unreachable",
                      Symbol.Name + " cannot be reached from the start symbol " + Start));
  }
}

void CheckDollars(const TGrammarModel& Model, TWarnings& Out) {
  for (const TRule& Rule : Model.Rules)
    for (const TAlternative& Alternative : AlternativesOf(Model, Rule))
      for (size_t I = 0; I < ItemsOf(Model, Alternative).size(); ++I) {
        const int Action = ItemsOf(Model, Alternative)[I].Action;
        if (Action < 0) continue;
        // The items before an action, mid-rule actions among them, are what $N can name.
        const int Before = static_cast<int>(I);
        for (const TDollarRef& Ref : DollarsOf(Model, Model.Actions[static_cast<size_t>(Action)])) {
          if (Ref.Number <= Before) continue;
          // On the number, where the generator puts its own "range error" for it.
          Out.Add(Warning(Ref.Line, Ref.NumberColumn, std::string(DollarCode),
                          "$" + std::to_string(Ref.Number) +
                              " is past the end of the alternative: " + std::to_string(Before) +
                              (Before == 1 ? " symbol" : " symbols") + " before this action"));
        }
      }
}

}  // namespace

TMessageList CheckGrammar(const TGrammarSource& Grammar, const TGrammarSource* Scanner) {
  const TGrammarModel& Model = Grammar.Model;
  TWarnings Out;
  const TGrammarFacts Facts = FactsOf(Model);
  CheckSymbols(Model, Facts, GrammarNames(Model, Facts, Scanner), Out);
  CheckSentences(Model, Facts, Out);
  CheckReachable(Model, Facts, Out);
  CheckDollars(Model, Out);
  CheckRedeclarations(Model, Out);

  // Names compare under the scanner's rule of case when there is one.
  const TCodeLanguage Case = Scanner ? Scanner->Model.Code : Model.Code;
  const TNames GrammarCode = CodeNames(Grammar, Case);
  TNames ScannerCode, ScannerErrors;
  if (Scanner) {
    ScannerCode = CodeNames(*Scanner, Case);
    ScannerErrors = ErrorTokens(*Scanner, Case);
  }
  for (size_t S = 0; S < Model.Symbols.size(); ++S) {
    const TSymbol& Symbol = Model.Symbols[S];
    if (!IsNamedToken(Symbol)) continue;
    const std::string Name = Key(Symbol.Name, Case);
    const bool InCode = GrammarCode.count(Name) > 0;
    if (!Facts.Used[S]) {
      // A token the grammar's own code names may be its yylval or a value it compares with.
      // One the scanner names reaches the parser, which has no rule to take it: a syntax
      // error wherever it comes, as the scanner's error tokens mean it to be.
      if (InCode || ScannerErrors.count(Name)) continue;
      if (ScannerCode.count(Name))
        Out.Add(WarningAt(Model, Symbol.Definition, "unused-returned-token",
                          "the scanner returns " + Symbol.Name + " but no rule uses it"));
      else
        Out.Add(WarningAt(Model, Symbol.Definition, "unused-token",
                          "token " + Symbol.Name + " is declared but never used" +
                              (Scanner ? ", and the scanner never returns it" : "")));
    } else if (Scanner && Facts.InRules[S] && !InCode && !ScannerCode.count(Name)) {
      // A token only %prec names stands for a precedence; no scanner returns it.
      Out.Add(WarningAt(Model, Symbol.Definition, "unreturned-token",
                        "the scanner never returns token " + Symbol.Name));
    }
  }
  return Out.Finish();
}

bool ReportedByGenerator(const TMessage& Warning, const TMessageList& Generator) {
  // A grammar the generator could not read: the model's reading of its rules is a guess, and
  // the generator's error says what is wrong.
  if (Warning.Code == NoSentenceCode)
    return std::any_of(Generator.begin(), Generator.end(), [&Warning](const TMessage& M) {
      return M.Severity == TSeverity::svError && M.File == Warning.File;
    });
  if (Warning.Code != DollarCode) return false;
  return std::any_of(Generator.begin(), Generator.end(), [&Warning](const TMessage& M) {
    return M.Code == GeneratorRangeErrorCode && M.Line == Warning.Line &&
           M.Column == Warning.Column && M.File == Warning.File;
  });
}

TMessageList CheckScanner(const TGrammarSource& Scanner, const TGrammarSource& Grammar) {
  const TGrammarModel& Lex = Scanner.Model;
  const TGrammarModel& Yacc = Grammar.Model;
  const TCodeLanguage Case = Lex.Code;
  TNames Tokens;
  std::vector<std::string> TokenNames;
  std::vector<bool> CharUsed(256, false);
  const TGrammarFacts Facts = FactsOf(Yacc);
  for (size_t S = 0; S < Yacc.Symbols.size(); ++S) {
    const TSymbol& Symbol = Yacc.Symbols[S];
    if (Symbol.Kind == TSymbolKind::skToken) {
      Tokens.insert(Key(Symbol.Name, Case));
      TokenNames.push_back(Symbol.Name);
    }
    if (Symbol.Kind == TSymbolKind::skLiteral && Facts.Used[S]) {
      const int Value = CharValue(Symbol.Name, TCodeLanguage::clC);
      if (Value >= 0) CharUsed[static_cast<size_t>(Value)] = true;
    }
  }
  const TNames Declared = PascalDeclarations(Scanner);
  std::unordered_map<std::string, std::string> Nearest;  // one suggestion for each name
  TWarnings Out;
  for (const TLexRule& Rule : Lex.LexRules)
    for (const TLexReturn& Returned : ReturnsOf(Lex, Rule)) {
      if (Returned.Occurrence < 0) continue;
      const TOccurrence& O = Lex.Occurrences[static_cast<size_t>(Returned.Occurrence)];
      const std::string& Name = Lex.Symbols[static_cast<size_t>(O.Symbol)].Name;
      if (Returned.Character) {
        const int Value = CharValue(Name, Lex.Code);
        if (Value >= 0 && !CharUsed[static_cast<size_t>(Value)])
          Out.Add(Warning(O.Line, O.Column, "unused-character",
                          "the grammar never uses the character " + Name));
      } else if (!Tokens.count(Key(Name, Case)) && !DeclaredByScanner(Name, Declared, Lex.Code)) {
        auto Cached = Nearest.find(Name);
        if (Cached == Nearest.end())
          Cached = Nearest.emplace(Name, ClosestName(Name, TokenNames)).first;
        const std::string& Near = Cached->second;
        Out.Add(Warning(O.Line, O.Column, "unknown-token",
                        "the grammar declares no token " + Name +
                            (Near.empty() ? "" : "; did you mean " + Near + "?")));
      }
    }
  return Out.Finish();
}

// ---- names

namespace {

char Folded(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

// Edits (insert, delete, replace, swap of neighbours) from A to B, ignoring case; past Limit
// the count is Limit + 1.
int EditDistance(std::string_view A, std::string_view B, int Limit) {
  const int N = static_cast<int>(A.size()), M = static_cast<int>(B.size());
  if (std::abs(N - M) > Limit) return Limit + 1;
  std::vector<std::vector<int>> D(static_cast<size_t>(N + 1), std::vector<int>(M + 1));
  for (int I = 0; I <= N; ++I) D[I][0] = I;
  for (int J = 0; J <= M; ++J) D[0][J] = J;
  for (int I = 1; I <= N; ++I) {
    int RowBest = Limit + 1;
    for (int J = 1; J <= M; ++J) {
      const int Cost = Folded(A[I - 1]) == Folded(B[J - 1]) ? 0 : 1;
      int V = std::min({D[I - 1][J] + 1, D[I][J - 1] + 1, D[I - 1][J - 1] + Cost});
      if (I > 1 && J > 1 && Folded(A[I - 1]) == Folded(B[J - 2]) &&
          Folded(A[I - 2]) == Folded(B[J - 1]))
        V = std::min(V, D[I - 2][J - 2] + 1);
      D[I][J] = V;
      RowBest = std::min(RowBest, V);
    }
    if (RowBest > Limit) return Limit + 1;
  }
  return std::min(D[N][M], Limit + 1);
}

}  // namespace

std::string ClosestName(std::string_view Name, const std::vector<std::string>& Names) {
  if (Name.size() > 256) return {};
  if (std::find(Names.begin(), Names.end(), Name) != Names.end()) return {};
  for (const std::string& Candidate : Names)
    if (Candidate.size() == Name.size() && EqualsNoCase(Candidate, Name)) return Candidate;
  const int Limit = Name.size() <= 2 ? 0 : Name.size() <= 4 ? 1 : 2;
  std::string Best;
  int BestDistance = Limit + 1;
  for (const std::string& Candidate : Names) {
    if (Candidate.size() > 256) continue;
    const int Distance = EditDistance(Name, Candidate, Limit);
    if (Distance < BestDistance) {
      BestDistance = Distance;
      Best = Candidate;
    }
  }
  return Best;
}

// ---- the scanner's definitions

namespace {

struct TPatternFault {
  size_t Offset = 0;  // in the expression
  std::string Text;
  bool Open = false;      // something opened and not closed
  bool Doubtful = false;  // the generator takes it, but it is hardly what was meant
};

bool IsDefinitionName(std::string_view Name) {
  if (Name.empty() || !IsIdentStart(Name[0])) return false;
  return std::all_of(Name.begin(), Name.end(), [](char C) { return IsIdentChar(C) || C == '-'; });
}

// The first reason Expression cannot be a pattern, as plex and flex read one.
std::optional<TPatternFault> PatternFault(std::string_view E, const TGrammarModel& Lex) {
  const size_t N = E.size();
  std::vector<size_t> Parens;
  for (size_t P = 0; P < N;) {
    const char C = E[P];
    if (C == '\\') {
      if (P + 1 >= N)
        return TPatternFault{P, "it ends with a lone \\ that escapes nothing", false, true};
      P += 2;
    } else if (C == '"') {
      size_t Q = P + 1;
      while (Q < N && E[Q] != '"') Q += E[Q] == '\\' ? 2 : 1;
      if (Q >= N) return TPatternFault{P, "the quote \" is not closed", true};
      P = Q + 1;
    } else if (C == '[') {
      size_t Q = P + 1;
      if (Q < N && E[Q] == '^') ++Q;
      if (Q < N && E[Q] == ']') ++Q;
      while (Q < N && E[Q] != ']') {
        if (E[Q] == '\\') {
          if (Q + 1 >= N) break;
          Q += 2;
        } else if (E[Q] == '[' && Q + 1 < N && E[Q + 1] == ':') {
          const size_t Close = E.find(":]", Q + 2);
          Q = Close == std::string_view::npos ? Q + 1 : Close + 2;
        } else {
          ++Q;
        }
      }
      if (Q >= N) return TPatternFault{P, "the character class [ is not closed", true};
      P = Q + 1;
    } else if (C == '(') {
      Parens.push_back(P++);
    } else if (C == ')') {
      if (Parens.empty()) return TPatternFault{P, "the ) has no ( before it"};
      Parens.pop_back();
      ++P;
    } else if (C == '{') {
      const size_t Close = E.find('}', P + 1);
      if (Close == std::string_view::npos) return TPatternFault{P, "the { is not closed", true};
      const std::string_view Inside = E.substr(P + 1, Close - P - 1);
      const int Symbol = IsDefinitionName(Inside)
                             ? FindSymbol(Lex, Inside, TSymbolKind::skDefinition)
                             : -2;  // a repetition {2,3}
      if (Symbol == -1 ||
          (Symbol >= 0 && Lex.Symbols[static_cast<size_t>(Symbol)].Definition < 0)) {
        std::vector<std::string> Names;
        for (const TLexDefinition& D : Lex.Definitions)
          Names.push_back(
              Lex.Symbols[static_cast<size_t>(
                              Lex.Occurrences[static_cast<size_t>(D.Occurrence)].Symbol)]
                  .Name);
        const std::string Near = ClosestName(Inside, Names);
        return TPatternFault{P, "no definition is named " + std::string(Inside) +
                                    (Near.empty() ? "" : "; did you mean " + Near + "?")};
      }
      P = Close + 1;
    } else {
      ++P;
    }
  }
  if (!Parens.empty()) return TPatternFault{Parens.back(), "the parenthesis ( is not closed", true};
  return std::nullopt;
}

struct TBadDefinition {
  int Symbol = -1;
  std::string Name;
  int Line = 0;
  int Column = 0;  // of the fault
  TPatternFault Fault;
};

std::vector<TBadDefinition> BadDefinitions(const TGrammarModel& Lex) {
  std::vector<TBadDefinition> Out;
  for (const TLexDefinition& D : Lex.Definitions) {
    std::optional<TPatternFault> Fault = PatternFault(D.Expression, Lex);
    if (!Fault) continue;
    const TOccurrence& O = Lex.Occurrences[static_cast<size_t>(D.Occurrence)];
    TBadDefinition Bad;
    Bad.Symbol = O.Symbol;
    Bad.Name = Lex.Symbols[static_cast<size_t>(O.Symbol)].Name;
    Bad.Line = D.ExpressionPlace.Line;
    Bad.Column = D.ExpressionPlace.Column + static_cast<int>(Fault->Offset);
    Bad.Fault = std::move(*Fault);
    Out.push_back(std::move(Bad));
  }
  return Out;
}

// "this action is not closed" for a fault of the reader about something left open.
std::string OpenConstruct(const TMessage& Fault) {
  const std::string_view Text = Fault.Text;
  if (Text.rfind("unterminated action", 0) == 0) return "this action is not closed";
  if (Text.rfind("unterminated comment", 0) == 0) return "this comment is not closed";
  if (Text.rfind("unterminated %{ block", 0) == 0) return "this %{ block is not closed";
  if (Text.rfind("unterminated block", 0) == 0) return "this block is not closed";
  if (Text.rfind("unterminated string", 0) == 0) return "this string is not closed";
  return {};
}

}  // namespace

TMessageList CheckScannerAlone(const TGrammarSource& Scanner) {
  if (Scanner.Model.Language != TGrammarLanguage::glLex) return {};
  TWarnings Out;
  for (const TBadDefinition& Bad : BadDefinitions(Scanner.Model)) {
    TMessage M = Warning(Bad.Line, Bad.Column, "definition",
                         "the definition " + Bad.Name + " cannot be a pattern: " + Bad.Fault.Text);
    if (!Bad.Fault.Doubtful) M.Severity = TSeverity::svError;
    Out.Add(std::move(M));
  }
  return Out.Finish();
}

void ExplainGeneratorMessages(TMessageList& Generator, const TGrammarSource& Source) {
  const TGrammarModel& Model = Source.Model;
  const std::vector<TBadDefinition> Bad = Model.Language == TGrammarLanguage::glLex
                                              ? BadDefinitions(Model)
                                              : std::vector<TBadDefinition>();
  // The rule a line belongs to (the rules are in file order), or -1.
  const auto RuleAt = [&Model](int Line) {
    const auto After =
        std::upper_bound(Model.LexRules.begin(), Model.LexRules.end(), Line,
                         [](int L, const TLexRule& Rule) { return L < Rule.Place.Line; });
    if (After == Model.LexRules.begin()) return -1;
    const auto Rule = std::prev(After);
    return Line <= Rule->Place.EndLine ? static_cast<int>(Rule - Model.LexRules.begin()) : -1;
  };
  // The definitions each rule's pattern uses, in one pass over the occurrences.
  std::vector<std::vector<int>> UsedBy(Bad.empty() ? 0 : Model.LexRules.size());
  if (!Bad.empty())
    for (const TOccurrence& O : Model.Occurrences) {
      if (O.Role != TOccurrenceRole::orUse ||
          Model.Symbols[static_cast<size_t>(O.Symbol)].Kind != TSymbolKind::skDefinition)
        continue;
      const int Rule = RuleAt(O.Line);
      if (Rule >= 0 && O.Line <= Model.LexRules[static_cast<size_t>(Rule)].PatternPlace.EndLine)
        UsedBy[static_cast<size_t>(Rule)].push_back(O.Symbol);
    }
  std::vector<bool> OpenExplained(Model.Faults.size(), false);
  for (TMessage& M : Generator) {
    if (M.Severity != TSeverity::svError || M.Line <= 0 || !M.File.empty()) continue;
    // A message names its rule's first line or its last.
    const int Rule = RuleAt(M.Line);
    static const std::vector<int> None;
    const std::vector<int>& Symbols =
        Rule >= 0 && !Bad.empty() ? UsedBy[static_cast<size_t>(Rule)] : None;
    for (const TBadDefinition& D : Bad) {
      if (std::find(Symbols.begin(), Symbols.end(), D.Symbol) == Symbols.end()) continue;
      M.Related.push_back({D.Line, D.Column, 0, 0,
                           "the definition " + D.Name + " on line " + std::to_string(D.Line) +
                               (D.Fault.Open ? " is not closed" : " is not a pattern") + ": " +
                               D.Fault.Text});
    }
    if (Rule >= 0) {
      const TLexRule& Read = Model.LexRules[static_cast<size_t>(Rule)];
      if (const std::optional<TPatternFault> Fault = PatternFault(Read.Pattern, Model))
        M.Related.push_back({Read.PatternPlace.Line,
                             Read.PatternPlace.Column + static_cast<int>(Fault->Offset), 0, 0,
                             "this pattern cannot be read: " + Fault->Text});
    }
    for (size_t F = 0; F < Model.Faults.size(); ++F) {
      const TMessage& Fault = Model.Faults[F];
      if (OpenExplained[F] || Fault.Line > M.Line) continue;
      const std::string Text = OpenConstruct(Fault);
      if (Text.empty()) continue;
      OpenExplained[F] = true;
      M.Related.push_back({Fault.Line, Fault.Column, 0, 0, Text});
    }
  }
}

// ---- pairing

namespace {

// Text[P] at a Pascal comment or string ending before End: P moves past it.
bool SkipPascalNonCode(std::string_view Text, size_t End, size_t& P) {
  const std::string_view Part = Text.substr(0, End);
  const char C = Text[P];
  if (C == '{' || (C == '(' && P + 1 < End && Text[P + 1] == '*')) {
    const size_t Close = C == '{' ? SkipBraceComment(Part, P) : SkipParenComment(Part, P);
    P = Close == NoEnd ? End : Close;
  } else if (C == '/' && P + 1 < End && Text[P + 1] == '/') {
    P = LineEnd(Text, P);
  } else if (C == '\'') {
    P = SkipPascalString(Part, P);
  } else {
    return false;
  }
  return true;
}

// Text[P] at "{$" or "(*$": adds an include directive's file.
void ReadCompilerDirective(std::string_view Text, size_t P, size_t End,
                           std::vector<TScannerReference>& Out) {
  const bool Paren = Text[P] == '(';
  const size_t Begin = P + (Paren ? 3 : 2);
  const size_t Close = Text.substr(0, End).find(Paren ? "*)" : "}", Begin);
  if (Close == std::string_view::npos) return;
  size_t Q = Begin;
  while (Q < Close && IsIdentChar(Text[Q])) ++Q;
  const std::string_view Word = Text.substr(Begin, Q - Begin);
  if (!EqualsNoCase(Word, "I") && !EqualsNoCase(Word, "INCLUDE")) return;
  size_t A = SkipBlanks(Text, Q);
  size_t B = Close;
  while (B > A && IsBlank(Text[B - 1])) --B;
  if (A >= B || A == Q || Text[A] == '+' || Text[A] == '-' || Text[A] == '%') return;
  if (B - A >= 2 && Text[A] == '\'' && Text[B - 1] == '\'') {
    ++A;
    --B;
  }
  TScannerReference Ref;
  Ref.Name = std::string(Text.substr(A, B - A));
  Out.push_back(std::move(Ref));
}

// P after the word "uses": the units up to ";" ("unit in 'file'" names the unit).
size_t ReadUses(std::string_view Text, size_t P, size_t End, std::vector<TScannerReference>& Out,
                const TLineMap& Lines) {
  while (P < End) {
    const char C = Text[P];
    if (IsBlank(C) || IsLineBreak(C) || C == ',') {
      ++P;
    } else if (SkipPascalNonCode(Text, End, P)) {
      // a comment or a string: no unit names in it
    } else if (IsIdentStart(C)) {
      const size_t Begin = P;
      while (P < End && IsIdentChar(Text[P])) ++P;
      const std::string_view Word = Text.substr(Begin, P - Begin);
      if (EqualsNoCase(Word, "in")) continue;
      TScannerReference Ref;
      Ref.Name = std::string(Word);
      Ref.Unit = true;
      Lines.Place(Begin, Ref.Line, Ref.Column);
      Out.push_back(std::move(Ref));
    } else {
      break;  // ";" or anything unexpected
    }
  }
  return P;
}

std::vector<TScannerReference> ReferencesIn(const TGrammarSource& Source) {
  std::vector<TScannerReference> Out;
  const std::string_view Text = Source.Text;
  const TLineMap Lines(Text);
  ForEachCodeSpan(Source.Model, [&](const TCodeSpan& Span) {
    const size_t End = Span.End;
    size_t P = Span.Begin;
    while (P < End) {
      const char C = Text[P];
      if ((C == '{' && P + 1 < End && Text[P + 1] == '$') ||
          (C == '(' && P + 2 < End && Text[P + 1] == '*' && Text[P + 2] == '$')) {
        const size_t Count = Out.size();
        ReadCompilerDirective(Text, P, End, Out);
        if (Out.size() > Count) Lines.Place(P, Out.back().Line, Out.back().Column);
      }
      if (SkipPascalNonCode(Text, End, P)) {
        // a comment or a string: no directive or "uses" in it
      } else if (IsIdentStart(C)) {
        const size_t Begin = P;
        while (P < End && IsIdentChar(Text[P])) ++P;
        if (EqualsNoCase(Text.substr(Begin, P - Begin), "uses"))
          P = ReadUses(Text, P, End, Out, Lines);
      } else {
        ++P;
      }
    }
  });
  return Out;
}

std::filesystem::path Folder(std::string_view Path) {
  return std::filesystem::path(Path).parent_path().lexically_normal();
}

std::string Upper(std::string_view Name) {
  std::string Out(Name);
  for (char& C : Out)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Out;
}

// The generator writes a scanner's unit beside it: calclex.l gives calclex.pas.
constexpr std::string_view UnitExtension = ".pas";

std::filesystem::path GeneratedUnit(const std::filesystem::path& Scanner) {
  std::string Stem = Scanner.filename().string();
  if (EqualsNoCase(Scanner.extension().string(), ".l")) Stem = Scanner.stem().string();
  return Scanner.parent_path() / (Stem + std::string(UnitExtension));
}

// The names under which the compiler looks for the file a reference names, relative to each
// folder it searches, in its order. A file name is tried as written, in lower case and in upper
// case, the whole name with its folders; a name without an extension also with the extensions
// the compiler adds, of which only ".pas" can be a generated unit. A unit is looked for as its
// name with those extensions. So {$I sqllex} finds sqllex.pas or SQLLEX.PAS, never Sqllex.pas.
std::vector<std::string> CompilerNames(const TScannerReference& Ref) {
  std::vector<std::string> Written;
  if (Ref.Unit) {
    Written.push_back(Ref.Name + std::string(UnitExtension));
  } else {
    Written.push_back(Ref.Name);
    if (!std::filesystem::path(Ref.Name).has_extension())
      Written.push_back(Ref.Name + std::string(UnitExtension));
  }
  std::vector<std::string> Out;
  for (const std::string& Name : Written)
    for (std::string Spelling : {Name, Lower(Name), Upper(Name)})
      if (std::find(Out.begin(), Out.end(), Spelling) == Out.end())
        Out.push_back(std::move(Spelling));
  return Out;
}

// Whether the compiler, searching In for the reference's file, takes the generated Unit.
bool CompilerFinds(const std::filesystem::path& In, const TScannerReference& Ref,
                   const std::filesystem::path& Unit) {
  for (const std::string& Name : CompilerNames(Ref))
    if ((In / Name).lexically_normal() == Unit) return true;
  return false;
}

std::string UnitOf(std::string_view ScannerText) {
  const TGrammarModel Model = ParseLexScanner(ScannerText);
  std::string Unit;
  bool AfterUnit = false;
  ForEachCodeSpan(Model, [&](const TCodeSpan& Span) {
    ForEachIdentifier(ScannerText, Span.Begin, Span.End, TCodeLanguage::clPascal,
                      [&](size_t B, size_t E) {
                        const std::string_view Word = ScannerText.substr(B, E - B);
                        if (AfterUnit && Unit.empty()) Unit = std::string(Word);
                        AfterUnit = EqualsNoCase(Word, "unit");
                      });
  });
  return Unit;
}

}  // namespace

std::vector<TScannerReference> ScannerReferences(std::string_view GrammarText) {
  const TGrammarModel Model = ParseYaccGrammar(GrammarText);
  if (Model.Code != TCodeLanguage::clPascal) return {};
  return ReferencesIn({Model, GrammarText});
}

bool IsScannerOf(std::string_view GrammarText, std::string_view GrammarPath,
                 std::string_view ScannerText, std::string_view ScannerPath,
                 const std::vector<std::string>& SearchFolders) {
  const std::filesystem::path Unit =
      GeneratedUnit(std::filesystem::path(ScannerPath).lexically_normal());
  std::vector<std::filesystem::path> Folders{Folder(GrammarPath)};
  for (const std::string& Searched : SearchFolders) {
    std::filesystem::path Plain = std::filesystem::path(Searched).lexically_normal();
    if (!Plain.has_filename() && Plain.has_parent_path() && Plain != Plain.root_path())
      Plain = Plain.parent_path();  // "/p/lex/" names the folder "/p/lex"
    Folders.push_back(Plain);
  }
  std::string UnitName;
  bool UnitRead = false;
  for (const TScannerReference& Ref : ScannerReferences(GrammarText)) {
    const bool Found = std::any_of(Folders.begin(), Folders.end(),
                                   [&](const auto& In) { return CompilerFinds(In, Ref, Unit); });
    if (!Found) continue;
    if (!Ref.Unit) return true;
    // A unit is the scanner's when the scanner declares it; unit names ignore case.
    if (!UnitRead) {
      UnitName = UnitOf(ScannerText);
      UnitRead = true;
    }
    if (!UnitName.empty() && EqualsNoCase(UnitName, Ref.Name)) return true;
  }
  return false;
}

std::vector<std::string> ScannerCandidates(std::string_view GrammarText,
                                           std::string_view GrammarPath) {
  const std::filesystem::path GrammarFolder = Folder(GrammarPath);
  std::vector<std::string> Out;
  for (const TScannerReference& Ref : ScannerReferences(GrammarText))
    for (const std::string& Name : CompilerNames(Ref)) {
      if (Name.size() <= UnitExtension.size() ||
          Name.compare(Name.size() - UnitExtension.size(), UnitExtension.size(), UnitExtension) !=
              0)
        continue;
      const std::string Source =
          (GrammarFolder / Name.substr(0, Name.size() - UnitExtension.size()))
              .lexically_normal()
              .string() +
          ".l";
      if (std::find(Out.begin(), Out.end(), Source) == Out.end()) Out.push_back(Source);
    }
  return Out;
}
