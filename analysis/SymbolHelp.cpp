/*
 * Answers an editor's questions about a caret in a grammar or scanner page: what can be completed,
 * what the name under it is, and which edits rename it. A caret becomes a byte offset through
 * OffsetOf, or a symbol through the model's occurrences; from the symbol the code reaches its
 * declarations, rules and references, and its counterpart in the paired page. The model's lines
 * and offsets are used to index the page's text, so both must come from the same text. PlanRename
 * changes nothing itself: it returns sorted edits, or an error and no edits, and ApplyEdits makes
 * the new text from such a list.
 */
#include "SymbolHelp.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Folds the ASCII letters by hand, so the result does not depend on the locale and bytes from 0x80
// up stay as they are.
char Low(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool EqualNoCase(std::string_view A, std::string_view B) {
  // The sizes are compared first because this form of std::equal reads as many characters of B as
  // A has.
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return Low(X) == Low(Y); });
}

// Bytes of non-ASCII characters are no word bytes, so they end a name.
bool IsWordByte(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}
// A digit may continue a name but not begin one; CodeIdentifiers thus passes over 12ab as a number
// and does not find a name ab in it.
bool IsWordStart(char C) { return IsWordByte(C) && !(C >= '0' && C <= '9'); }

// Symbol must be a valid index. The cast turns -1 into a huge number and operator[] does not test
// it, so a failed search has to be caught before the call. The same holds for OccurrenceOf.
const TSymbol& SymbolOf(const TGrammarModel& Model, int Symbol) {
  return Model.Symbols[static_cast<std::size_t>(Symbol)];
}
const TOccurrence& OccurrenceOf(const TGrammarModel& Model, int Occurrence) {
  return Model.Occurrences[static_cast<std::size_t>(Occurrence)];
}

// The model's name of a kind, an undeclared name read as a symbol ("undeclared symbol").
std::string_view KindWord(TSymbolKind Kind) {
  return Kind == TSymbolKind::skUndeclared ? "undeclared symbol" : SymbolKindName(Kind);
}

std::string Plural(std::size_t Count, std::string_view Word) {
  // Zero takes the plural too: "0 items", "1 item", "2 items".
  std::string Text = std::to_string(Count) + " " + std::string(Word);
  if (Count != 1) Text += "s";
  return Text;
}

// The occurrence at a place, or ending just before it (the caret after a name stands on it).
int OccurrenceAtCaret(const TGrammarModel& Model, TBytePlace Caret) {
  // The caret's column counts from 0 and the model's from 1. A caret at 4 asks for column 5, the
  // byte after it, and then for column 4, the byte before it. So between two adjoining names the
  // right one wins, and at the start of a line there is nothing to the left to try.
  const int Found = OccurrenceAt(Model, Caret.Line, Caret.Column.OneBased());
  if (Found >= 0 || Caret.Column.Value == 0) return Found;
  return OccurrenceAt(Model, Caret.Line, Caret.Column.Value);
}

// The type tag a declaration gives the symbol (%token <Real> NUM, %type <Real> expr), or empty.
std::string TypeOf(const TGrammarModel& Model, int Symbol) {
  // The first tagged declaration that lists the symbol decides; declarations without a tag are
  // passed over, so a plain %token before a %type does not hide the type.
  for (const TDeclaration& D : Model.Declarations) {
    if (D.Tag.empty()) continue;
    for (int O : D.Occurrences)
      if (OccurrenceOf(Model, O).Symbol == Symbol) return D.Tag;
  }
  return {};
}

std::string_view LineAt(std::string_view Text, std::size_t Offset, std::size_t& Begin) {
  // The line around Offset without its break, and its start in Begin. Both CR and LF end the
  // search, so a line closed by CR LF comes out without either. Offset may be the text's size, but
  // not more.
  Begin = Offset;
  while (Begin > 0 && Text[Begin - 1] != '\n' && Text[Begin - 1] != '\r') --Begin;
  std::size_t End = Offset;
  while (End < Text.size() && Text[End] != '\n' && Text[End] != '\r') ++End;
  return Text.substr(Begin, End - Begin);
}

// Lines First .. First + Count - 1 (1-based) of a text, each with its break.
std::string Quote(std::string_view Text, int First, int Count) {
  // A line beyond the text gives the text's size as offset, and so an empty block.
  std::size_t At = OffsetOf(Text, {First, TByteColumn(0)});
  std::string Block;
  for (int I = 0; I < Count && At < Text.size(); ++I) {
    std::size_t Begin = 0;
    const std::string_view Line = LineAt(Text, At, Begin);
    // Whatever the text's own break was, the quoted line ends in a single LF; the two tests below
    // then step over a CR, an LF or the pair.
    Block.append(Line).push_back('\n');
    At = Begin + Line.size();
    if (At < Text.size() && Text[At] == '\r') ++At;
    if (At < Text.size() && Text[At] == '\n') ++At;
  }
  return Block;
}

// The code of a page: actions, code blocks, indented lines, the tail.
std::vector<TCodeSpan> CodeOf(const TGrammarModel& Model) {
  // The spans are collected kind by kind, not in the order of the text. A caller that wants the
  // first place of something has to compare offsets, as PlanRename does for a clash.
  std::vector<TCodeSpan> Spans;
  for (const TAction& A : Model.Actions) Spans.push_back(A.Code);
  for (const TLexRule& R : Model.LexRules)
    if (R.Action.End > R.Action.Begin) Spans.push_back(R.Action);
  for (const TDeclaration& D : Model.Declarations)
    Spans.insert(Spans.end(), D.Code.begin(), D.Code.end());
  Spans.insert(Spans.end(), Model.CodeBlocks.begin(), Model.CodeBlocks.end());
  Spans.insert(Spans.end(), Model.CodeLines.begin(), Model.CodeLines.end());
  if (Model.HasTail) Spans.push_back(Model.Tail);
  return Spans;
}

// Calls Each(Begin, Length) for every identifier of the code spans, outside strings and
// comments, that is not a field (after ".") nor a tag ($<T>).
template <class F>
void CodeIdentifiers(std::string_view Text, const TGrammarModel& Model, F&& Each) {
  // The language decides what hides a name: in Pascal a double quote opens no string and braces
  // enclose a comment, while in other code a brace is an ordinary character and the names after it
  // count.
  const bool Pascal = Model.Code == TCodeLanguage::clPascal;
  for (const TCodeSpan& Span : CodeOf(Model)) {
    const std::size_t End = std::min(Span.End, Text.size());
    std::size_t I = std::min(Span.Begin, End);
    while (I < End) {
      const char C = Text[I];
      if (C == '\'' || (!Pascal && C == '"')) {
        const std::size_t Close = Text.find(C, I + 1);
        I = Close == std::string_view::npos || Close >= End ? End : Close + 1;
      } else if (Pascal && C == '{') {
        const std::size_t Close = Text.find('}', I + 1);
        I = Close == std::string_view::npos || Close >= End ? End : Close + 1;
      } else if ((Pascal && C == '(' && I + 1 < End && Text[I + 1] == '*') ||
                 (!Pascal && C == '/' && I + 1 < End && Text[I + 1] == '*')) {
        const std::string_view Closer = Pascal ? "*)" : "*/";
        const std::size_t Close = Text.find(Closer, I + 2);
        I = Close == std::string_view::npos || Close >= End ? End : Close + 2;
      } else if (C == '/' && I + 1 < End && Text[I + 1] == '/') {
        while (I < End && Text[I] != '\n' && Text[I] != '\r') ++I;
      } else if (IsWordStart(C)) {
        std::size_t J = I;
        while (J < End && IsWordByte(Text[J])) ++J;
        // In rec.Name the word Name is a field, and in $<Real>1 the word Real is a type tag:
        // neither refers to a symbol of that name, and a rename must leave them alone.
        const bool Field = I > 0 && Text[I - 1] == '.';
        const bool Tag = I > 1 && Text[I - 1] == '<' && Text[I - 2] == '$';
        if (!Field && !Tag) Each(I, J - I);
        I = J;
      } else if (C >= '0' && C <= '9') {
        while (I < End && IsWordByte(Text[I])) ++I;
      } else {
        ++I;
      }
    }
  }
}

// The line starts of a text, for many places of one text.
class TLineIndex {
 public:
  // Keeps a view of the text, which must outlive the index. One pass here spares a walk from the
  // start of the text for each place asked later.
  explicit TLineIndex(std::string_view Text) : FText(Text) {
    FStarts.push_back(0);
    for (std::size_t I = 0; I < Text.size(); ++I)
      if (Text[I] == '\n' || (Text[I] == '\r' && (I + 1 >= Text.size() || Text[I + 1] != '\n')))
        FStarts.push_back(I + 1);
  }
  std::size_t Offset(TBytePlace Place) const {
    if (Place.Line < 1) return 0;
    // A line past the last gives the end of the text, and a line below 1 its start, so that a
    // stale place still yields an offset inside the text.
    if (static_cast<std::size_t>(Place.Line) > FStarts.size()) return FText.size();
    const std::size_t Start = FStarts[static_cast<std::size_t>(Place.Line - 1)];
    std::size_t End = FText.find_first_of("\r\n", Start);
    if (End == std::string_view::npos) End = FText.size();
    // A column past the line's end is held at its break, and a negative one at the line's start,
    // so the offset does not slip into a neighbouring line.
    return std::min(Start + static_cast<std::size_t>(std::max(Place.Column.Value, 0)), End);
  }
  TBytePlace Place(std::size_t Offset) const {
    Offset = std::min(Offset, FText.size());
    const auto It = std::upper_bound(FStarts.begin(), FStarts.end(), Offset) - 1;
    return {static_cast<int>(It - FStarts.begin()) + 1,
            TByteColumn(static_cast<int>(Offset - *It))};
  }

 private:
  std::string_view FText;
  std::vector<std::size_t> FStarts;
};

bool SameName(const TGrammarModel& Model, std::string_view A, std::string_view B) {
  // Pascal identifiers ignore case, so there NUM and num are one name; in other code they are two.
  return Model.Code == TCodeLanguage::clPascal ? EqualNoCase(A, B) : A == B;
}

}  // namespace

std::size_t OffsetOf(std::string_view Text, TBytePlace Place) {
  std::size_t At = 0;
  for (int Line = 1; Line < Place.Line; ++Line) {
    const std::size_t Break = Text.find_first_of("\r\n", At);
    if (Break == std::string_view::npos) return Text.size();
    At = Break + 1;
    if (Text[Break] == '\r' && At < Text.size() && Text[At] == '\n') ++At;
  }
  std::size_t LineEnd = Text.find_first_of("\r\n", At);
  if (LineEnd == std::string_view::npos) LineEnd = Text.size();
  return std::min(At + static_cast<std::size_t>(std::max(Place.Column.Value, 0)), LineEnd);
}

TBytePlace PlaceOf(std::string_view Text, std::size_t Offset) {
  Offset = std::min(Offset, Text.size());
  int Line = 1;
  std::size_t Start = 0;
  for (std::size_t I = 0; I < Offset; ++I) {
    if (Text[I] == '\n' || (Text[I] == '\r' && (I + 1 >= Text.size() || Text[I + 1] != '\n'))) {
      ++Line;
      Start = I + 1;
    }
  }
  return {Line, TByteColumn(static_cast<int>(Offset - Start))};
}

bool IsPascalReservedWord(std::string_view Name) {
  static const char* const Words[] = {"and",
                                      "array",
                                      "as",
                                      "asm",
                                      "begin",
                                      "case",
                                      "class",
                                      "const",
                                      "constructor",
                                      "destructor",
                                      "dispinterface",
                                      "div",
                                      "do",
                                      "downto",
                                      "else",
                                      "end",
                                      "except",
                                      "exports",
                                      "file",
                                      "finalization",
                                      "finally",
                                      "for",
                                      "function",
                                      "goto",
                                      "if",
                                      "implementation",
                                      "in",
                                      "inherited",
                                      "initialization",
                                      "inline",
                                      "interface",
                                      "is",
                                      "label",
                                      "library",
                                      "mod",
                                      "nil",
                                      "not",
                                      "object",
                                      "of",
                                      "on",
                                      "operator",
                                      "or",
                                      "packed",
                                      "procedure",
                                      "program",
                                      "property",
                                      "raise",
                                      "record",
                                      "repeat",
                                      "resourcestring",
                                      "self",
                                      "set",
                                      "shl",
                                      "shr",
                                      "string",
                                      "then",
                                      "threadvar",
                                      "to",
                                      "try",
                                      "type",
                                      "unit",
                                      "until",
                                      "uses",
                                      "var",
                                      "while",
                                      "with",
                                      "xor"};
  // Compared without regard to case, as Pascal reads its words: Begin and BEGIN are found too.
  for (const char* W : Words)
    if (EqualNoCase(W, Name)) return true;
  return false;
}

// ---- Completion

bool CompletionMatches(std::string_view Prefix, std::string_view Label) {
  // A plain prefix matches first; an empty one matches any label, so a caret with nothing typed is
  // offered everything that fits the place.
  if (Prefix.size() <= Label.size() && EqualNoCase(Prefix, Label.substr(0, Prefix.size())))
    return true;
  // By humps: each letter of the prefix goes on in the hump it is in or starts a later one
  // (an upper-case letter after a lower-case one, a letter after "_").
  const auto HumpStart = [&Label](std::size_t J) {
    if (J == 0) return true;
    const char P = Label[J - 1];
    const char C = Label[J];
    return (P == '_' && C != '_') || (P >= 'a' && P <= 'z' && C >= 'A' && C <= 'Z');
  };
  // The first letter is tied to the label's first letter; later letters alone may skip ahead.
  if (Prefix.empty() || Label.empty() || Low(Prefix[0]) != Low(Label[0])) return false;
  std::size_t J = 1;
  // "tn" matches "T_NUMBER": t takes T, n is not the "_" that follows, so J moves on to the next
  // hump that starts with n, the N after "_". A hump once taken is not given back; the scan moves
  // forward through the label and fails at its end.
  for (std::size_t I = 1; I < Prefix.size(); ++I) {
    if (J < Label.size() && Low(Label[J]) == Low(Prefix[I])) {
      ++J;
      continue;
    }
    while (J < Label.size() && !(HumpStart(J) && Low(Label[J]) == Low(Prefix[I]))) ++J;
    if (J >= Label.size()) return false;
    ++J;
  }
  return true;
}

TCompletionList CompletionAt(const THelpPage& Page, const THelpPage* Pair, TBytePlace Caret) {
  const std::string_view Text = Page.Text;
  const TGrammarModel& Model = *Page.Model;
  const bool Lex = Model.Language == TGrammarLanguage::glLex;
  const std::size_t At = OffsetOf(Text, Caret);
  std::size_t LineStart = 0;
  LineAt(Text, At, LineStart);
  // The prefix is the part of the word left of the caret. It stops at the line's start, and what
  // stands right of the caret plays no part in the choice.
  std::size_t Begin = At;
  while (Begin > LineStart && IsWordByte(Text[Begin - 1])) --Begin;
  const bool Directive = Begin > LineStart && Text[Begin - 1] == '%';
  bool Dollar = !Lex && Begin > LineStart && Text[Begin - 1] == '$';
  // The sign belongs to the labels ("%token", "$1"), so it must be in the prefix and in the range
  // that a chosen item replaces.
  if (Directive || Dollar) --Begin;
  // What stands before the prefix tells in a scanner whether a definition or a start condition is
  // meant; NUL means that the line begins here.
  const char Before = Begin > LineStart ? Text[Begin - 1] : '\0';

  // The action the caret is in, for $.
  const TAction* InAction = nullptr;
  if (Dollar)
    for (const TAction& A : Model.Actions)
      if (A.Code.Begin <= At && At <= A.Code.End) InAction = &A;
  // Outside an action a $ refers to no value, so it is treated as plain text from here on.
  if (!InAction) Dollar = false;
  if (Dollar) {
    // $12 so far: the digits belong to the prefix.
    for (std::size_t I = Begin + 1; I < At; ++I)
      if (Text[I] < '0' || Text[I] > '9') Dollar = false;
  }
  // The $ was taken into the prefix above but turned out to start no $n. It is left out again, or
  // no symbol could match: "$ab" is completed as "ab".
  if (!Dollar && !Directive && Begin < At && Text[Begin] == '$') ++Begin;

  TCompletionList List;
  // Begin is final here; Start and Prefix describe the same stretch, from Begin to the caret.
  List.Start = {Caret.Line, TByteColumn(static_cast<int>(Begin - LineStart))};
  List.Prefix = std::string(Text.substr(Begin, At - Begin));
  std::vector<TCompletionItem> Humps;
  std::set<std::string> Seen;
  const auto Add = [&](const std::string& Label, THelpItemKind Kind, std::string Detail) {
    // The first to bring a label keeps it, so the order of the calls below decides which detail is
    // shown for a name known from two sources.
    if (Label.empty() || Seen.count(Label)) return;
    const std::string_view Prefix = List.Prefix;
    // True prefix matches go straight to the list and hump matches wait in Humps, which is
    // appended at the end, so the closer matches stand first.
    const bool Starts = Prefix.size() <= Label.size() &&
                        EqualNoCase(Prefix, std::string_view(Label).substr(0, Prefix.size()));
    if (!Starts && !CompletionMatches(Prefix, Label)) return;
    Seen.insert(Label);
    (Starts ? List.Items : Humps).push_back({Label, std::move(Detail), Kind});
  };
  const auto AddSymbols = [&](const TGrammarModel& From, TSymbolKind Kind, THelpItemKind ItemKind,
                              const std::string& Detail) {
    for (const TSymbol& Symbol : From.Symbols)
      if (Symbol.Kind == Kind) Add(Symbol.Name, ItemKind, Detail);
  };

  if (Dollar) {
    // The alternative of the action: the items before it are $1 ... $n.
    const int ActionIndex = static_cast<int>(InAction - Model.Actions.data());
    for (const TRule& Rule : Model.Rules)
      for (const TAlternative& Alt : AlternativesOf(Model, Rule)) {
        const std::span<const TRuleItem> Items = ItemsOf(Model, Alt);
        // Looks for the item that is this action; an alternative without it is passed over.
        const auto It = std::find_if(Items.begin(), Items.end(),
                                     [&](const TRuleItem& I) { return I.Action == ActionIndex; });
        if (It == Items.end()) continue;
        const int Lhs = OccurrenceOf(Model, Rule.Lhs).Symbol;
        const auto Typed = [&](int Symbol) {
          std::string Detail = SymbolOf(Model, Symbol).Name;
          const std::string Type = TypeOf(Model, Symbol);
          if (!Type.empty()) Detail += " <" + Type + ">";
          return Detail;
        };
        Add("$$", THelpItemKind::hkValue, "$$: " + Typed(Lhs));
        int N = 0;
        // Mid-rule actions count as items. In "a {...} b {...}" the last action is offered $1 for
        // a, $2 for the mid-rule action and $3 for b. Items after the action are not offered, as
        // they have no value yet when it runs.
        for (auto I = Items.begin(); I != It; ++I) {
          ++N;
          const std::string Label = "$" + std::to_string(N);
          if (I->Occurrence >= 0)
            Add(Label, THelpItemKind::hkValue,
                Label + ": " + Typed(OccurrenceOf(Model, I->Occurrence).Symbol));
          else
            Add(Label, THelpItemKind::hkValue, Label + ": a mid-rule action");
        }
      }
  } else if (Directive) {
    static const char* const YaccDirectives[] = {
        "%token", "%left", "%right", "%nonassoc", "%type",   "%start", "%union",     "%prec",
        "%%",     "%{",    "%}",     "%expect",   "%define", "%nterm", "%precedence"};
    static const char* const LexDirectives[] = {"%start", "%s", "%x", "%%", "%{", "%}"};
    if (Lex)
      for (const char* D : LexDirectives) Add(D, THelpItemKind::hkDirective, "directive");
    else
      for (const char* D : YaccDirectives) Add(D, THelpItemKind::hkDirective, "directive");
  } else if (Lex && Before == '{') {
    // A brace right before the word is read as the use of a definition, as in {digit}.
    AddSymbols(Model, TSymbolKind::skDefinition, THelpItemKind::hkDefinition, "definition");
  } else if (Lex && (Before == '<' || Before == ',')) {
    // The comma serves the second and later names of a list such as <A,B>.
    AddSymbols(Model, TSymbolKind::skStartCondition, THelpItemKind::hkStartCondition,
               "start condition");
  } else if (Lex) {
    // In a scanner's actions: the grammar's tokens to return, and the start conditions.
    if (Pair)
      AddSymbols(*Pair->Model, TSymbolKind::skToken, THelpItemKind::hkToken,
                 "token of " + Pair->Name);
    // Comes after the grammar's tokens on purpose: a token that both pages name keeps the detail
    // that says which page it is from.
    AddSymbols(Model, TSymbolKind::skToken, THelpItemKind::hkToken, "token");
    AddSymbols(Model, TSymbolKind::skStartCondition, THelpItemKind::hkStartCondition,
               "start condition");
    AddSymbols(Model, TSymbolKind::skDefinition, THelpItemKind::hkDefinition, "definition");
  } else {
    AddSymbols(Model, TSymbolKind::skToken, THelpItemKind::hkToken, "token");
    AddSymbols(Model, TSymbolKind::skNonterminal, THelpItemKind::hkNonterminal, "nonterminal");
    AddSymbols(Model, TSymbolKind::skLiteral, THelpItemKind::hkLiteral, "literal");
  }
  List.Items.insert(List.Items.end(), Humps.begin(), Humps.end());
  return List;
}

// ---- Hover

std::optional<THover> HoverAt(const THelpPage& Page, const THelpPage* Pair, TBytePlace Caret) {
  const TGrammarModel& Model = *Page.Model;
  // $n in an action.
  for (const TDollarRef& D : Model.Dollars) {
    // The end is inclusive, so a caret just behind the reference counts. A $1 at column 5 with
    // length 2 is hit by the 0-based carets 4, 5 and 6.
    if (D.Line != Caret.Line || Caret.Column.OneBased() < D.Column ||
        Caret.Column.Value >= D.Column + D.Length)
      continue;
    THover Hover;
    Hover.KindWord = "value";
    Hover.Name = "$" + std::to_string(D.Number);
    Hover.Start = {D.Line, TByteColumn::FromOneBased(D.Column)};
    Hover.Length = D.Length;
    // Each action holds its references as a range of indexes into Model.Dollars, so the index of D
    // is what finds the action it stands in.
    const int DollarIndex = static_cast<int>(&D - Model.Dollars.data());
    for (const TRule& Rule : Model.Rules)
      for (const TAlternative& Alt : AlternativesOf(Model, Rule)) {
        const std::span<const TRuleItem> Items = ItemsOf(Model, Alt);
        for (std::size_t I = 0; I < Items.size(); ++I) {
          if (Items[I].Action < 0) continue;
          const TAction& A = Model.Actions[static_cast<std::size_t>(Items[I].Action)];
          if (DollarIndex < A.FirstDollar || DollarIndex >= A.FirstDollar + A.DollarCount) continue;
          const std::size_t N = static_cast<std::size_t>(D.Number);
          if (N > I) {
            Hover.Sections.push_back(
                {"stands for nothing: the action has " + Plural(I, "item") + " before it", {}});
          } else if (Items[N - 1].Occurrence < 0) {
            Hover.Sections.push_back({"stands for the value of a mid-rule action", {}});
          } else {
            const int Symbol = OccurrenceOf(Model, Items[N - 1].Occurrence).Symbol;
            std::string Text = "stands for " + SymbolOf(Model, Symbol).Name;
            const std::string Type = TypeOf(Model, Symbol);
            Text += Type.empty() ? std::string(", no type") : ", type <" + Type + ">";
            Hover.Sections.push_back({Text, {}});
          }
        }
      }
    // A $n is answered here for good, even when no rule holds its action; the hover then has no
    // sections.
    return Hover;
  }

  const int Occurrence = OccurrenceAtCaret(Model, Caret);
  // Neither a $n nor a name: no hover at all, which differs from a hover without sections.
  if (Occurrence < 0) return std::nullopt;
  const TOccurrence& O = OccurrenceOf(Model, Occurrence);
  const int SymbolIndex = O.Symbol;
  const TSymbol& Symbol = SymbolOf(Model, SymbolIndex);
  THover Hover;
  Hover.KindWord = std::string(KindWord(Symbol.Kind));
  Hover.Name = Symbol.Name;
  Hover.Number = Symbol.Number;
  Hover.Start = {O.Line, TByteColumn::FromOneBased(O.Column)};
  Hover.Length = O.Length;

  // All occurrences count, the one under the caret and the definition included.
  const std::vector<int> All = ReferencesTo(Model, SymbolIndex);
  std::string Summary = Plural(All.size(), "occurrence") + " in " + Page.Name;
  const int Definition = DefinitionOf(Model, SymbolIndex);
  int Lines = 1;
  if (Definition >= 0) {
    for (const TRule& Rule : Model.Rules)
      if (Rule.Lhs == Definition)
        Lines = std::clamp(Rule.Place.EndLine - Rule.Place.Line + 1, 1, 10);
    Summary += ", defined on line " + std::to_string(OccurrenceOf(Model, Definition).Line);
    const std::string Type = TypeOf(Model, SymbolIndex);
    if (!Type.empty()) Summary += ", type <" + Type + ">";
  }
  Hover.Sections.push_back(
      {Summary, Definition >= 0 ? Quote(Page.Text, OccurrenceOf(Model, Definition).Line, Lines)
                                : std::string()});
  // Rules with alternatives and items are what a yacc page has; a scanner page skips these counts.
  if (Model.Language == TGrammarLanguage::glYacc) {
    std::size_t Rules = 0;
    std::size_t Alternatives = 0;
    for (const TRule& Rule : Model.Rules)
      if (OccurrenceOf(Model, Rule.Lhs).Symbol == SymbolIndex) {
        ++Rules;
        Alternatives += static_cast<std::size_t>(Rule.AlternativeCount);
      }
    std::size_t Uses = 0;
    // A set of left-hand symbols, so a nonterminal that uses the symbol in several alternatives or
    // rule groups counts once, while Uses counts each item.
    std::set<int> UsingRules;
    for (const TRule& Rule : Model.Rules)
      for (const TAlternative& Alt : AlternativesOf(Model, Rule))
        for (const TRuleItem& Item : ItemsOf(Model, Alt))
          if (Item.Occurrence >= 0 && OccurrenceOf(Model, Item.Occurrence).Symbol == SymbolIndex) {
            ++Uses;
            UsingRules.insert(OccurrenceOf(Model, Rule.Lhs).Symbol);
          }
    std::string Text;
    // A symbol that heads no rule, such as a token, gets the count of its uses alone.
    if (Rules > 0)
      Text = Plural(Rules, "rule") + " with " + Plural(Alternatives, "alternative") + "; ";
    Text += "used " + std::to_string(Uses) + (Uses == 1 ? " time" : " times") +
            " in the rules of " + Plural(UsingRules.size(), "nonterminal");
    Hover.Sections.push_back({Text, {}});
  }
  if (Pair) {
    // The pair has its own symbol indexes, so the symbol must be translated before There is asked
    // about it. Without a counterpart the pair adds no section.
    const int Other = CounterpartSymbol(Model, SymbolIndex, *Pair->Model);
    if (Other >= 0) {
      const TGrammarModel& There = *Pair->Model;
      const std::vector<int> ThereAll = ReferencesTo(There, Other);
      // Tells which way the pair is read: from a scanner the section shows the line that declares
      // the symbol in the grammar, from a grammar the scanner rules that return it.
      const bool Scanner = Model.Language == TGrammarLanguage::glLex;
      THoverSection Section{(Scanner ? "declared in " : "returned in ") + Pair->Name + ": " +
                                Plural(ThereAll.size(), "occurrence"),
                            {}};
      if (Scanner) {
        const int ThereDefinition = DefinitionOf(There, Other);
        if (ThereDefinition >= 0)
          Section.Code = Quote(Pair->Text, OccurrenceOf(There, ThereDefinition).Line, 1);
      } else {
        // The scanner's rules that return it, at most ten.
        int Shown = 0;
        for (const TLexRule& Rule : There.LexRules)
          for (const TLexReturn& R : ReturnsOf(There, Rule))
            if (R.Occurrence >= 0 && OccurrenceOf(There, R.Occurrence).Symbol == Other &&
                Shown < 10) {
              // Shows the line and pattern of the rule, not its action, so one rule takes one
              // entry.
              Section.Code += std::to_string(Rule.Place.Line) + ": " + Rule.Pattern + "\n";
              ++Shown;
              // A rule that returns the symbol at two places is listed once and uses up one of the
              // ten.
              break;
            }
      }
      Hover.Sections.push_back(std::move(Section));
    }
  }
  return Hover;
}

std::string HoverText(const THover& Hover) {
  std::string Text = Hover.KindWord + " " + Hover.Name;
  // A negative number means that the symbol has none, and it is left out.
  if (Hover.Number >= 0) Text += " = " + std::to_string(Hover.Number);
  for (const THoverSection& S : Hover.Sections) {
    Text += "\n" + S.Text;
    if (!S.Code.empty()) {
      // Quoted code ends in a break; the trailing ones are dropped so that no empty line stands
      // between this section and the next.
      std::string Code = S.Code;
      while (!Code.empty() && Code.back() == '\n') Code.pop_back();
      Text += "\n" + Code;
    }
  }
  return Text;
}

// ---- Rename

std::optional<TRenameTarget> RenameTargetAt(const THelpPage& Page, TBytePlace Caret) {
  const TGrammarModel& Model = *Page.Model;
  const int Occurrence = OccurrenceAtCaret(Model, Caret);
  if (Occurrence < 0) return std::nullopt;
  const TOccurrence& O = OccurrenceOf(Model, Occurrence);
  const TSymbol& Symbol = SymbolOf(Model, O.Symbol);
  // "error" is yacc's own token and a literal is its own spelling, so neither has a name that
  // could be changed.
  if (Symbol.Name == "error" || Symbol.Kind == TSymbolKind::skLiteral) return std::nullopt;
  return TRenameTarget{
      O.Symbol, Symbol.Name, {O.Line, TByteColumn::FromOneBased(O.Column)}, O.Length};
}

TRenamePlan PlanRename(const THelpPage& Page, const THelpPage* Pair, TBytePlace Caret,
                       std::string_view NewName) {
  TRenamePlan Plan;
  // The checks run from the cheapest to the dearest, and each failure returns with Error set. An
  // empty Error is what tells a caller that the edits may be applied.
  const std::optional<TRenameTarget> Target = RenameTargetAt(Page, Caret);
  if (!Target) {
    Plan.Error = "there is no token, nonterminal, definition or start condition here";
    return Plan;
  }
  Plan.OldName = Target->Name;
  // The plan keeps at most 255 characters, and the messages show 40, so a huge pasted text does
  // not travel on; the tests below still see the whole of NewName.
  Plan.NewName = std::string(NewName.substr(0, std::min<std::size_t>(NewName.size(), 255)));
  const std::string Shown =
      NewName.size() > 40 ? std::string(NewName.substr(0, 40)) + "..." : std::string(NewName);
  // An empty name fails here, before its first character is read.
  bool Identifier = !NewName.empty() && IsWordStart(NewName[0]);
  for (char C : NewName) Identifier = Identifier && IsWordByte(C);
  if (!Identifier) {
    Plan.Error = "'" + Shown + "' is not a name: a letter or '_', then letters, digits or '_'";
    return Plan;
  }
  if (NewName.size() > 255) {
    Plan.Error = "'" + Shown + "' is longer than 255 characters";
    return Plan;
  }
  // Tested whatever language the page's code is in, so a C grammar refuses these names too.
  if (IsPascalReservedWord(NewName)) {
    Plan.Error = "'" + Shown + "' is a reserved word of Pascal";
    return Plan;
  }
  // An exact comparison: a change of case alone, NUM to Num, is a rename and goes on.
  if (NewName == Target->Name) {
    Plan.Error = "the new name is the name it has";
    return Plan;
  }

  const TGrammarModel& Model = *Page.Model;
  const TSymbol& Symbol = SymbolOf(Model, Target->Symbol);
  // Tokens and start conditions are also named in the code, so for these kinds the code's words
  // are edited; for other kinds the code is just searched for clashes.
  const bool InCode =
      Symbol.Kind == TSymbolKind::skToken || Symbol.Kind == TSymbolKind::skStartCondition;
  std::array<const THelpPage*, 2> Pages{&Page, Pair};
  // -1 stands for no counterpart. The pair then gets no edits but is still searched, since the new
  // name could clash with one of its symbols or with a word in its code.
  std::array<int, 2> Symbols{Target->Symbol, -1};
  if (Pair) Symbols[1] = CounterpartSymbol(Model, Target->Symbol, *Pair->Model);

  for (std::size_t P = 0; P < 2; ++P) {
    if (!Pages[P]) continue;
    const TGrammarModel& M = *Pages[P]->Model;
    // Another symbol of that name.
    for (std::size_t S = 0; S < M.Symbols.size(); ++S) {
      // The symbol itself is left out, or in Pascal code a change of case alone would clash with
      // its own old name.
      if (static_cast<int>(S) == Symbols[P] || M.Symbols[S].Kind == TSymbolKind::skLiteral)
        continue;
      if (SameName(M, M.Symbols[S].Name, NewName)) {
        Plan.Error = Pages[P]->Name + " already has a " + std::string(KindWord(M.Symbols[S].Kind)) +
                     " called " + M.Symbols[S].Name;
        // The first page's edits may already be there when the second one refuses; they are
        // dropped, so that a failed plan never renames half of a pair.
        Plan.Edits = {};
        return Plan;
      }
    }
    const TLineIndex Lines(Pages[P]->Text);
    std::set<std::size_t> Taken;
    std::vector<TTextEdit>& Edits = Plan.Edits[P];
    const auto Edit = [&](std::size_t Begin, std::size_t Length) {
      // An occurrence of the model can also lie in a code span and so be met twice. Its start is
      // entered once, because a second edit at the same place would insert the new name again.
      if (!Taken.insert(Begin).second) return;
      Edits.push_back({Begin, Length, Plan.NewName, Lines.Place(Begin), {}, {}});
    };
    if (Symbols[P] >= 0)
      for (int O : ReferencesTo(M, Symbols[P])) {
        const TOccurrence& Occ = OccurrenceOf(M, O);
        Edit(Lines.Offset({Occ.Line, TByteColumn::FromOneBased(Occ.Column)}),
             static_cast<std::size_t>(Occ.Length));
      }
    // Identifiers of the code: the same name is renamed, a taken one refuses.
    std::string Clash;
    std::size_t ClashAt = 0;
    CodeIdentifiers(Pages[P]->Text, M, [&](std::size_t Begin, std::size_t Length) {
      const std::string_view Word = Pages[P]->Text.substr(Begin, Length);
      // In the pair's code the old name is edited just when the pair has the symbol; otherwise an
      // equal word there belongs to something else. This test stands before the clash test, so
      // that in Pascal NUM, renamed to Num, is not taken for a clash.
      if (InCode && SameName(M, Word, Target->Name) && (P == 0 || Symbols[1] >= 0)) {
        Edit(Begin, Length);
      } else if ((Clash.empty() || Begin < ClashAt) && SameName(M, Word, NewName) &&
                 !Taken.count(Begin)) {
        Clash = std::string(Word);
        // The code spans do not come in text order, so the smallest offset is kept and the message
        // names the first line where the new name stands.
        ClashAt = Begin;
      }
    });
    if (!Clash.empty()) {
      Plan.Error = "'" + Shown + "' is already used in the code of " + Pages[P]->Name +
                   " on line " + std::to_string(Lines.Place(ClashAt).Line) + " (" + Clash + ")";
      Plan.Edits = {};
      return Plan;
    }
    // References were entered before the code's words, so the list is out of order; ApplyEdits and
    // the grouping by line below both need ascending offsets.
    std::sort(Edits.begin(), Edits.end(),
              [](const TTextEdit& A, const TTextEdit& B) { return A.Begin < B.Begin; });
    // Each edit's line before and after.
    for (std::size_t I = 0; I < Edits.size();) {
      std::size_t LineBegin = 0;
      const std::string_view Line = LineAt(Pages[P]->Text, Edits[I].Begin, LineBegin);
      std::size_t J = I;
      std::vector<TTextEdit> OnLine;
      while (J < Edits.size() && Edits[J].Begin < LineBegin + Line.size() + 1 &&
             Edits[J].Place.Line == Edits[I].Place.Line) {
        TTextEdit Moved = Edits[J];
        // Made relative to the line, as ApplyEdits gets the line alone: an edit at 24 in a line
        // that starts at 20 becomes 4. The edit in the plan keeps its offset in the whole text.
        Moved.Begin -= LineBegin;
        OnLine.push_back(Moved);
        ++J;
      }
      const std::string After = ApplyEdits(Line, OnLine);
      // Each edit of the group carries the same pair of lines, so any of them can be shown without
      // its neighbours.
      for (std::size_t K = I; K < J; ++K) {
        Edits[K].OldLine = std::string(Line);
        Edits[K].NewLine = After;
      }
      I = J;
    }
  }
  return Plan;
}

std::string ApplyEdits(std::string_view Text, const std::vector<TTextEdit>& Edits) {
  std::string Out;
  Out.reserve(Text.size());
  std::size_t At = 0;
  // Edits must be sorted by Begin, with offsets into the unchanged Text. With "bc" for both names,
  // "a + a" with edits at 0 and 4 gives "bc", then " + " copied from 1 to 4, then "bc".
  for (const TTextEdit& E : Edits) {
    // Held between the end of the last edit and the end of the text, so an overlapping or overlong
    // edit cannot copy text twice or read past the end.
    const std::size_t Begin = std::min(std::max(E.Begin, At), Text.size());
    Out.append(Text.substr(At, Begin - At));
    Out.append(E.NewText);
    At = std::min(Begin + E.Length, Text.size());
  }
  // The rest after the last edit; with no edits this is the whole text.
  Out.append(Text.substr(At));
  return Out;
}
