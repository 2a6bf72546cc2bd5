// Help while writing a grammar or a scanner, over the grammar model: what to complete at a
// place, what a hover says about the symbol there, and what a rename changes on each page of a
// pair (or why a name is refused). The window and the language server are two clients of it.
//
// A page is the text its model was read from; places are 1-based lines and byte columns
// counted from 0 (TBytePlace) in that text, edits byte ranges of it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GrammarModel.h"
#include "Positions.h"

struct THelpPage {
  std::string_view Text;
  const TGrammarModel* Model = nullptr;
  std::string Name;  // for the user: the file's name, or "Untitled"
};

// The byte offset of a place (a column past its line's end is the line's end; a line past the
// last is the text's end) and back.
std::size_t OffsetOf(std::string_view Text, TBytePlace Place);
TBytePlace PlaceOf(std::string_view Text, std::size_t Offset);

// ---- Completion
enum class THelpItemKind {
  hkToken,
  hkNonterminal,
  hkLiteral,
  hkDirective,
  hkDefinition,
  hkStartCondition,
  hkValue,  // $$, $1 ... in an action
};

struct TCompletionItem {
  std::string Label;
  std::string Detail;  // "token", "nonterminal", "$2: expr <Real>"
  THelpItemKind Kind = THelpItemKind::hkToken;
};

struct TCompletionList {
  TBytePlace Start;    // the first byte the chosen item replaces (the caret: nothing replaced)
  std::string Prefix;  // the text from Start to the caret
  std::vector<TCompletionItem> Items;  // those that start with the prefix first, then by humps
};

// Whether Label is offered for Prefix: it starts with it (without regard to case), or the
// prefix's letters run along the label's humps (eL: exprList, expr_list).
bool CompletionMatches(std::string_view Prefix, std::string_view Label);
// What to offer at the caret: in a grammar's rules its tokens, nonterminals and literals; after
// "%" the directives; a scanner's definitions after "{", its start conditions after "<", the
// paired grammar's tokens in an action; "$" in a grammar's action its $$ and $1 ... $n.
TCompletionList CompletionAt(const THelpPage& Page, const THelpPage* Pair, TBytePlace Caret);

// ---- Hover
struct THoverSection {
  std::string Text;
  std::string Code;  // lines quoted from a page, or empty
};

struct THover {
  std::string KindWord;  // "token", "nonterminal", ..., "value" for $n
  std::string Name;
  int Number = -1;  // a token's declared number
  TBytePlace Start;
  int Length = 0;
  std::vector<THoverSection> Sections;
};

// The symbol at the caret (or just before it): its kind, declaration (line, type tag), how
// many rules and uses it has, for a token the scanner rules that return it (or the grammar
// that declares it), for $n in an action the symbol it stands for and its type.
std::optional<THover> HoverAt(const THelpPage& Page, const THelpPage* Pair, TBytePlace Caret);
// The hover as plain lines, for a tooltip.
std::string HoverText(const THover& Hover);

// ---- Rename
struct TTextEdit {
  std::size_t Begin = 0;
  std::size_t Length = 0;
  std::string NewText;
  TBytePlace Place;     // of Begin
  std::string OldLine;  // the whole line before and after the rename, for a preview
  std::string NewLine;
};

struct TRenamePlan {
  std::string Error;  // why there is none; empty when the plan holds
  std::string OldName;
  std::string NewName;
  // The edits of the page (0) and of its pair (1), in text order.
  std::array<std::vector<TTextEdit>, 2> Edits;
  bool Ok() const { return Error.empty(); }
};

struct TRenameTarget {
  int Symbol = -1;
  std::string Name;
  TBytePlace Start;
  int Length = 0;
};

// The renamable symbol at the caret: a token, nonterminal, definition or start condition
// ("error" and literals are not).
std::optional<TRenameTarget> RenameTargetAt(const THelpPage& Page, TBytePlace Caret);
// Renames the symbol at the caret on the page and, when the pages are a pair, the pair: its
// declaration and uses, the scanner's return(NAME), and for a token or start condition the
// identifiers of the pages' actions and code that are the same name (without regard to case
// when the code is Pascal). Refused: no symbol, a name that is no identifier or longer than 255
// bytes, a Pascal reserved word, the same name, a name of another symbol of either page or of
// an identifier of either page's code.
TRenamePlan PlanRename(const THelpPage& Page, const THelpPage* Pair, TBytePlace Caret,
                       std::string_view NewName);
// The text with the edits (in text order, not overlapping) made.
std::string ApplyEdits(std::string_view Text, const std::vector<TTextEdit>& Edits);

bool IsPascalReservedWord(std::string_view Name);
