// The grammar model: what a yacc grammar or a lex scanner declares, defines and uses, with the
// place of every symbol, read from the source text in one pass. The window's outline, folding,
// go to definition and references, the checks and zarn-check all read it.
//
// Places are 1-based lines and 1-based byte columns; an end column is the column of the last
// byte (inclusive). Lines end at CR LF, a lone CR or a lone LF. The reader never fails: at a
// fault (an unterminated action, comment or %{ block, a missing %%) it records the fault, keeps
// what it read before, and goes on where the source most likely resumes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Messages.h"
#include "RulePlaces.h"  // TSourcePlace

enum class TGrammarLanguage { glYacc, glLex };

// The language of the actions and code blocks: TP's Pascal, or C as bison and flex take it.
enum class TCodeLanguage { clPascal, clC };

enum class TSymbolKind {
  skToken,           // yacc: declared by %token, %left, ... or "error"; lex: returned by an action
  skNonterminal,     // yacc: has a rule, or is declared by %type or %nterm only
  skLiteral,         // a quoted character or string: '+', "<="
  skUndeclared,      // yacc: used but neither declared nor the left side of a rule
  skDefinition,      // lex: a named expression of the definitions section
  skStartCondition,  // lex: %start, %s, %x
};

enum class TOccurrenceRole {
  orDeclaration,  // yacc: named by %token, %left, %right, %nonassoc, %precedence, %nterm;
                  // lex: the name of a definition or a start condition where it is declared
  orType,         // yacc: named by %type
  orStart,        // yacc: named by %start
  orRule,         // yacc: the left-hand side of a rule
  orUse,          // yacc: a symbol of an alternative; lex: {NAME}, <S>, BEGIN S / start(S)
  orPrec,         // yacc: %prec NAME
  orReturn,       // lex: returned by an action
  orOther,        // yacc: named by %destructor or %printer
};

struct TSymbol {
  std::string Name;  // as written; a literal keeps its quotes
  TSymbolKind Kind = TSymbolKind::skUndeclared;
  // The occurrence that defines it (see DefinitionOf); -1 for "error" and returned names.
  int Definition = -1;
  // A string declared as a token's alias (%token PLUS "+"): that token's symbol; else -1.
  int AliasOf = -1;
  // The number a declaration gives a token (%token END 0), else -1.
  int Number = -1;
};

struct TOccurrence {
  int Symbol = -1;
  int Line = 0;
  int Column = 0;
  int Length = 0;  // in bytes, on one line
  TOccurrenceRole Role = TOccurrenceRole::orUse;
};

// A stretch of code: Begin and End are byte offsets of the code itself (without the braces or
// %{ %} around it); Place covers the whole construct, delimiters included.
struct TCodeSpan {
  size_t Begin = 0;
  size_t End = 0;
  TSourcePlace Place;
};

// $N in an action (N >= 1; $$, $0 and $-N are not listed).
struct TDollarRef {
  int Number = 0;
  int Line = 0;
  int Column = 0;
  int Length = 0;
  int NumberColumn = 0;  // of the number's first digit ($<T>12: of the 1)
};

struct TAction {
  TCodeSpan Code;
  int FirstDollar = 0;  // its $N, a range of TGrammarModel::Dollars (DollarsOf)
  int DollarCount = 0;
};

// One item of an alternative: a symbol (Occurrence) or an action (index into Actions).
struct TRuleItem {
  int Occurrence = -1;
  int Action = -1;
};

struct TAlternative {
  // The ':' or '|' that opens it.
  int OpenerLine = 0;
  int OpenerColumn = 0;
  // As RulePlaces gives it: from the first symbol or mid-rule action (or from the opener when
  // there is none) to the last symbol, action or %prec symbol.
  TSourcePlace Place;
  int FirstItem = 0;  // its items, a range of TGrammarModel::Items (ItemsOf)
  int ItemCount = 0;
  int Prec = -1;  // the occurrence after %prec, or -1
};

// "lhs : ... | ... ;": one rule group as written. A left side may have several.
struct TRule {
  int Lhs = -1;  // occurrence
  TSourcePlace Place;
  int FirstAlternative = 0;  // a range of TGrammarModel::Alternatives (AlternativesOf)
  int AlternativeCount = 0;
};

enum class TDeclarationKind {
  dkToken,
  dkLeft,
  dkRight,
  dkNonassoc,
  dkPrecedence,
  dkType,
  dkNterm,
  dkStart,
  dkOther,  // %union, %define, %expect, %code, ...
};

struct TDeclaration {
  TDeclarationKind Kind = TDeclarationKind::dkOther;
  std::string Directive;  // as written, with its "%"
  std::string Tag;        // the first <tag>, without the angle brackets
  TSourcePlace Place;     // the directive to its last word
  std::vector<int> Occurrences;
  std::vector<TCodeSpan> Code;  // its brace blocks: %union {...}, %code {...}, %destructor {...}
};

struct TLexDefinition {
  int Occurrence = -1;
  std::string Expression;  // without the blanks around it
  TSourcePlace ExpressionPlace;
};

struct TStartConditionDecl {
  int Occurrence = -1;
  bool Exclusive = false;  // %x
};

struct TLexReturn {
  // The returned token or quoted character; -1 for a character computed at run time
  // (returnc(yytext[1]), return yytext[0]).
  int Occurrence = -1;
  bool Character = false;  // returnc, or a character literal
  int Line = 0;
  int Column = 0;  // of the word return / returnc
};

struct TLexRule {
  TSourcePlace Place;   // prefix and pattern to the action's end
  std::string Pattern;  // as written, with its <S> prefix
  TSourcePlace PatternPlace;
  std::vector<int> Conditions;  // occurrences of the prefix's start conditions
  bool SameAsNext = false;      // the action is "|"
  TCodeSpan Action;
  int FirstReturn = 0;  // a range of TGrammarModel::Returns (ReturnsOf)
  int ReturnCount = 0;
};

enum class TSectionKind { scDeclarations, scRules, scCode };

struct TSection {
  TSectionKind Kind = TSectionKind::scDeclarations;
  int FirstLine = 1;  // the %% line for the rules and code sections
  int LastLine = 1;
};

enum class TFoldKind { fkSection, fkCodeBlock, fkRule, fkAction, fkScope };

struct TFoldRange {
  int FirstLine = 0;  // the line that stays visible when folded
  int LastLine = 0;
  TFoldKind Kind = TFoldKind::fkRule;
};

struct TGrammarModel {
  TGrammarLanguage Language = TGrammarLanguage::glYacc;
  TCodeLanguage Code = TCodeLanguage::clPascal;
  int LineCount = 1;
  std::vector<TSection> Sections;
  std::vector<TCodeSpan> CodeBlocks;  // %{ %} blocks (and flex's %top{ })
  std::vector<TCodeSpan> CodeLines;   // lex: runs of indented code lines
  bool HasTail = false;
  TCodeSpan Tail;  // the code after the second %%
  std::vector<TSymbol> Symbols;
  std::vector<TOccurrence> Occurrences;  // in file order
  std::vector<TFoldRange> Folds;         // by first line, outer before inner
  TMessageList Faults;                   // errors in the source the reader met

  // Yacc. The lists are flat: a rule holds a range of the alternatives, an alternative a
  // range of the items, an action a range of the $N; each list is in file order.
  std::vector<TDeclaration> Declarations;
  std::vector<TRule> Rules;
  std::vector<TAlternative> Alternatives;
  std::vector<TRuleItem> Items;
  std::vector<TAction> Actions;
  std::vector<TDollarRef> Dollars;
  int StartSymbol = -1;  // the symbol %start names, else the first rule's; -1 for none

  // Lex.
  std::vector<TLexDefinition> Definitions;
  std::vector<TStartConditionDecl> StartConditions;
  std::vector<TLexRule> LexRules;
  std::vector<TLexReturn> Returns;

  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view Name) const {
      uint64_t Hash = 14695981039346656037ull;  // FNV-1a: names are short
      for (unsigned char C : Name) Hash = (Hash ^ C) * 1099511628211ull;
      return static_cast<size_t>(Hash);
    }
  };
  // Keyed by name; a scanner's names carry their kind first. Look names up with FindSymbol.
  std::unordered_map<std::string, int, TNameHash, std::equal_to<>> SymbolIndex;
};

inline std::span<const TAlternative> AlternativesOf(const TGrammarModel& Model, const TRule& Rule) {
  return std::span(Model.Alternatives)
      .subspan(static_cast<size_t>(Rule.FirstAlternative),
               static_cast<size_t>(Rule.AlternativeCount));
}
inline std::span<const TRuleItem> ItemsOf(const TGrammarModel& Model,
                                          const TAlternative& Alternative) {
  return std::span(Model.Items)
      .subspan(static_cast<size_t>(Alternative.FirstItem),
               static_cast<size_t>(Alternative.ItemCount));
}
inline std::span<const TDollarRef> DollarsOf(const TGrammarModel& Model, const TAction& Action) {
  return std::span(Model.Dollars)
      .subspan(static_cast<size_t>(Action.FirstDollar), static_cast<size_t>(Action.DollarCount));
}
inline std::span<const TLexReturn> ReturnsOf(const TGrammarModel& Model, const TLexRule& Rule) {
  return std::span(Model.Returns)
      .subspan(static_cast<size_t>(Rule.FirstReturn), static_cast<size_t>(Rule.ReturnCount));
}

TGrammarModel ParseYaccGrammar(std::string_view Text);
TGrammarModel ParseLexScanner(std::string_view Text);
TGrammarModel ParseGrammarSource(std::string_view Text, TGrammarLanguage Language);
// .l is a scanner; anything else (.y) a grammar.
TGrammarLanguage LanguageOfFile(std::string_view FileName);

// RulePlaces (RulePlaces.h) of a grammar already read.
std::vector<TSourcePlace> RulePlaces(const TGrammarModel& Grammar);

// -1 when the model has no such symbol. In a scanner a name may stand for several symbols; the
// first form looks for a token, a definition, a start condition, then a literal.
int FindSymbol(const TGrammarModel& Model, std::string_view Name);
int FindSymbol(const TGrammarModel& Model, std::string_view Name, TSymbolKind Kind);
// For Pascal code, where kwCREATE and KWCREATE are the same constant.
int FindSymbolIgnoringCase(const TGrammarModel& Model, std::string_view Name);
// The occurrence under a 1-based line and byte column, or -1.
int OccurrenceAt(const TGrammarModel& Model, int Line, int Column);
// A nonterminal's first rule (else its %type), a token's or literal's first declaration, a
// definition's or start condition's declaration; -1 when it has none (an undeclared symbol,
// "error", a token a scanner returns).
int DefinitionOf(const TGrammarModel& Model, int Symbol);
// Every occurrence of the symbol, in file order, its definition included.
std::vector<int> ReferencesTo(const TGrammarModel& Model, int Symbol);

// Across a scanner and its grammar: the symbol of To that stands for From's token or quoted
// character (a token returned by the scanner and its %token, '+' and #43), or -1. Token names
// compare without regard to case when the scanner's code is Pascal.
int CounterpartSymbol(const TGrammarModel& From, int Symbol, const TGrammarModel& To);

std::string_view SymbolKindName(TSymbolKind Kind);
std::string_view OccurrenceRoleName(TOccurrenceRole Role);
std::string_view FoldKindName(TFoldKind Kind);
