/*
 * Builds the model of a grammar or scanner from byte offsets a reader passes in, then answers
 * lookups on the finished model. The TModelBuilder constructor resets the model, and the reader's
 * calls append symbols, occurrences, faults and folds to it. Finish has to come last: it fills
 * SymbolIndex, which the free FindSymbol functions depend on, and adds the sections and orders the
 * folds. Until then names are resolved through the builder's own hash table, whose Hashes and
 * Spaces run parallel to Model.Symbols. Symbols and occurrences refer to each other by index, so
 * growing the lists breaks no link.
 */
#include "GrammarModel.h"

#include <algorithm>

#include "GrammarBuilder.h"

using namespace GrammarScan;

// ---- TModelBuilder

TModelBuilder::TModelBuilder(std::string_view Text, TGrammarModel& Model, TGrammarLanguage Language)
    : Text(Text), Lines(Text), Model(Model) {
  // Whatever the caller's model held is dropped. Language has to be set before the first name is
  // looked up, since it decides whether the kind is part of a symbol's identity.
  Model = TGrammarModel();
  Model.Language = Language;
  Model.Code = DetectCodeLanguage(Text);
  // Dense grammars hold about one name in 8 bytes: the largest list mostly never regrows.
  Model.Occurrences.reserve(Text.size() / 8);
}

TSourcePlace TModelBuilder::PlaceOf(size_t Begin, size_t End) const {
  TSourcePlace Place;
  Lines.Place(Begin, Place.Line, Place.Column);
  // End is exclusive while EndColumn is inclusive, hence End - 1: bytes 4 to 7 of the first line
  // give columns 5 to 7. An empty range ends where it begins.
  Lines.Place(End > Begin ? End - 1 : Begin, Place.EndLine, Place.EndColumn);
  return Place;
}

TCodeSpan TModelBuilder::CodeSpan(size_t Begin, size_t End, size_t OuterBegin,
                                  size_t OuterEnd) const {
  TCodeSpan Span;
  Span.Begin = Begin;
  // An End before Begin becomes an empty span, so End - Begin cannot wrap around.
  Span.End = std::max(Begin, End);
  Span.Place = PlaceOf(OuterBegin, OuterEnd);
  return Span;
}

namespace {

// The result views either Name or Buffer, so it holds only while both stay unchanged. In a scanner
// the kind's digit goes in front: a definition named digit is keyed "4digit", apart from a start
// condition of that name, "5digit".
std::string_view SymbolKey(const TGrammarModel& Model, std::string_view Name, TSymbolKind Kind,
                           std::string& Buffer) {
  if (Model.Language == TGrammarLanguage::glYacc) return Name;
  Buffer.assign(1, static_cast<char>('0' + static_cast<int>(Kind)));
  Buffer += Name;
  return Buffer;
}

}  // namespace

// An open-addressed table of symbol indexes: every name of the source is looked up here, and a
// flat table with the hashes beside it is several times cheaper than the model's own index,
// which Finish fills once.
int TModelBuilder::Find(std::string_view Name, TSymbolKind Kind, uint64_t& Hash, size_t& Slot) {
  // In a scanner the same name under two kinds makes two symbols; in a grammar every kind shares
  // space 0, so a name has one symbol.
  const uint8_t Space = Model.Language == TGrammarLanguage::glLex ? static_cast<uint8_t>(Kind) : 0;
  Hash = (14695981039346656037ull ^ Space) * 1099511628211ull;
  for (unsigned char C : Name) Hash = (Hash ^ C) * 1099511628211ull;
  // The table stays at most half full, so each probe meets an empty slot and ends. Sizes go 64,
  // 256, 1024, powers of two as Mask requires; the 64 slots are replaced once 32 symbols exist.
  // Growing before the probe keeps the returned Slot valid for an insertion.
  if (Slots.size() < 2 * (Model.Symbols.size() + 1)) {
    Slots.assign(std::max<size_t>(64, Slots.size() * 4), -1);
    const size_t Mask = Slots.size() - 1;
    for (size_t S = 0; S < Model.Symbols.size(); ++S) {
      // Stored symbols are distinct, so refilling needs their hashes only and compares no names.
      size_t I = Hashes[S] & Mask;
      while (Slots[I] >= 0) I = (I + 1) & Mask;
      Slots[I] = static_cast<int>(S);
    }
  }
  const size_t Mask = Slots.size() - 1;
  // On a miss Slot is left at the empty place that ended the probe, where SymbolOf puts the new
  // index. Entries are never removed, so an empty slot proves the name absent.
  for (Slot = Hash & Mask; Slots[Slot] >= 0; Slot = (Slot + 1) & Mask) {
    const size_t S = static_cast<size_t>(Slots[Slot]);
    if (Hashes[S] == Hash && Spaces[S] == Space && Model.Symbols[S].Name == Name)
      return Slots[Slot];
  }
  return -1;
}

int TModelBuilder::FindSymbol(std::string_view Name, TSymbolKind Kind) {
  uint64_t Hash;
  size_t Slot;
  return Find(Name, Kind, Hash, Slot);
}

// In a grammar a known name keeps the kind it already has, and KindIfNew counts only for a new
// one. In a scanner KindIfNew also selects which symbol is found.
int TModelBuilder::SymbolOf(std::string_view Name, TSymbolKind KindIfNew) {
  uint64_t Hash;
  size_t Slot;
  const int Found = Find(Name, KindIfNew, Hash, Slot);
  if (Found >= 0) return Found;
  const uint8_t Space =
      Model.Language == TGrammarLanguage::glLex ? static_cast<uint8_t>(KindIfNew) : 0;
  const int Index = static_cast<int>(Model.Symbols.size());
  TSymbol Symbol;
  Symbol.Name = std::string(Name);
  Symbol.Kind = KindIfNew;
  Model.Symbols.push_back(std::move(Symbol));
  // Hashes and Spaces must grow in step with Model.Symbols, because Find reads all three with one
  // index.
  Hashes.push_back(Hash);
  Spaces.push_back(Space);
  Slots[Slot] = Index;
  return Index;
}

// Calls must follow source order: the occurrence is appended, nothing here sorts the list, and
// OccurrenceAt searches it by bisection.
int TModelBuilder::Occur(size_t Begin, size_t End, TSymbolKind KindIfNew, TOccurrenceRole Role) {
  TOccurrence Occurrence;
  Occurrence.Symbol = SymbolOf(Text.substr(Begin, End - Begin), KindIfNew);
  Lines.Place(Begin, Occurrence.Line, Occurrence.Column);
  Occurrence.Length = static_cast<int>(End - Begin);
  Occurrence.Role = Role;
  Model.Occurrences.push_back(Occurrence);
  return static_cast<int>(Model.Occurrences.size()) - 1;
}

void TModelBuilder::Fault(size_t Offset, std::string Message) {
  TMessage Fault;
  Lines.Place(Offset, Fault.Line, Fault.Column);
  Fault.Severity = TSeverity::svError;
  Fault.Text = std::move(Message);
  Model.Faults.push_back(std::move(Fault));
}

void TModelBuilder::Fold(int FirstLine, int LastLine, TFoldKind Kind) {
  // A range within one line has nothing to hide and is dropped.
  if (LastLine > FirstLine) Model.Folds.push_back({FirstLine, LastLine, Kind});
}

void TModelBuilder::Finish(size_t FirstMarks, size_t SecondMarks, bool HasFirst, bool HasSecond) {
  std::string Key;
  Model.SymbolIndex.reserve(Model.Symbols.size());
  for (size_t S = 0; S < Model.Symbols.size(); ++S)
    Model.SymbolIndex.emplace(
        SymbolKey(Model, Model.Symbols[S].Name, static_cast<TSymbolKind>(Spaces[S]), Key),
        static_cast<int>(S));
  const int Last = Lines.LastLine();
  Model.LineCount = Lines.LineCount();
  const int RulesLine = HasFirst ? Lines.LineOf(FirstMarks) : Last + 1;
  const int CodeLine = HasSecond ? Lines.LineOf(SecondMarks) : Last + 1;
  // An empty declarations section (%% on line 1) ends on line 0.
  Model.Sections.push_back({TSectionKind::scDeclarations, 1, RulesLine - 1});
  if (HasFirst)
    Model.Sections.push_back({TSectionKind::scRules, RulesLine, std::max(RulesLine, CodeLine - 1)});
  if (HasSecond)
    Model.Sections.push_back({TSectionKind::scCode, CodeLine, std::max(CodeLine, Last)});
  for (size_t I = 0; I < Model.Sections.size(); ++I)
    Fold(Model.Sections[I].FirstLine, Model.Sections[I].LastLine, TFoldKind::fkSection);
  // The longer range goes first on a shared first line, which puts outer before inner and equal
  // ranges side by side, as unique needs. Section folds were added last, so the stable order lets
  // an earlier fold on the same lines survive.
  std::stable_sort(Model.Folds.begin(), Model.Folds.end(),
                   [](const TFoldRange& A, const TFoldRange& B) {
                     if (A.FirstLine != B.FirstLine) return A.FirstLine < B.FirstLine;
                     return A.LastLine > B.LastLine;
                   });
  // Two ranges on the same lines fold as one.
  Model.Folds.erase(std::unique(Model.Folds.begin(), Model.Folds.end(),
                                [](const TFoldRange& A, const TFoldRange& B) {
                                  return A.FirstLine == B.FirstLine && A.LastLine == B.LastLine;
                                }),
                    Model.Folds.end());
}

// ---- lookups

TGrammarModel ParseGrammarSource(std::string_view Text, TGrammarLanguage Language) {
  return Language == TGrammarLanguage::glLex ? ParseLexScanner(Text) : ParseYaccGrammar(Text);
}

TGrammarLanguage LanguageOfFile(std::string_view FileName) {
  const size_t Dot = FileName.rfind('.');
  // The last dot decides and is part of the comparison: SCAN.L is a scanner, scan.l.y a grammar,
  // and a name without a dot a grammar.
  if (Dot != std::string_view::npos && EqualsNoCase(FileName.substr(Dot), ".l"))
    return TGrammarLanguage::glLex;
  return TGrammarLanguage::glYacc;
}

int FindSymbol(const TGrammarModel& Model, std::string_view Name, TSymbolKind Kind) {
  std::string Buffer;
  const auto It = Model.SymbolIndex.find(SymbolKey(Model, Name, Kind, Buffer));
  if (It == Model.SymbolIndex.end()) return -1;
  // A scanner's key already contains the kind. A grammar's does not, so a name found under another
  // kind has to be turned away here.
  return Model.Language == TGrammarLanguage::glLex ||
                 Model.Symbols[static_cast<size_t>(It->second)].Kind == Kind
             ? It->second
             : -1;
}

int FindSymbol(const TGrammarModel& Model, std::string_view Name) {
  if (Model.Language == TGrammarLanguage::glYacc) {
    const auto It = Model.SymbolIndex.find(Name);
    return It == Model.SymbolIndex.end() ? -1 : It->second;
  }
  for (TSymbolKind Kind : {TSymbolKind::skToken, TSymbolKind::skDefinition,
                           TSymbolKind::skStartCondition, TSymbolKind::skLiteral}) {
    const int Symbol = FindSymbol(Model, Name, Kind);
    if (Symbol >= 0) return Symbol;
  }
  return -1;
}

int FindSymbolIgnoringCase(const TGrammarModel& Model, std::string_view Name) {
  const int Exact = FindSymbol(Model, Name);
  if (Exact >= 0) return Exact;
  // Without an exact match the first symbol in model order wins, at the cost of a pass over the
  // whole list.
  for (size_t I = 0; I < Model.Symbols.size(); ++I)
    if (EqualsNoCase(Model.Symbols[I].Name, Name)) return static_cast<int>(I);
  return -1;
}

int OccurrenceAt(const TGrammarModel& Model, int Line, int Column) {
  const auto& List = Model.Occurrences;
  // The last occurrence starting at or before (Line, Column).
  auto It = std::upper_bound(List.begin(), List.end(), std::make_pair(Line, Column),
                             [](const std::pair<int, int>& Place, const TOccurrence& O) {
                               return Place < std::make_pair(O.Line, O.Column);
                             });
  if (It == List.begin()) return -1;
  --It;
  // The end is exclusive: an occurrence at column 5 with length 3 covers columns 5 to 7, and
  // column 8 gives -1.
  if (It->Line != Line || Column >= It->Column + It->Length) return -1;
  return static_cast<int>(It - List.begin());
}

int DefinitionOf(const TGrammarModel& Model, int Symbol) {
  // The range test lets a caller pass on the -1 of a failed lookup.
  if (Symbol < 0 || Symbol >= static_cast<int>(Model.Symbols.size())) return -1;
  return Model.Symbols[static_cast<size_t>(Symbol)].Definition;
}

std::vector<int> ReferencesTo(const TGrammarModel& Model, int Symbol) {
  std::vector<int> List;
  for (size_t I = 0; I < Model.Occurrences.size(); ++I)
    if (Model.Occurrences[I].Symbol == Symbol) List.push_back(static_cast<int>(I));
  return List;
}

// Literals are matched by character value and tokens by name, since the two sources may spell one
// character differently: '+' and #43 are both 43.
int CounterpartSymbol(const TGrammarModel& From, int Symbol, const TGrammarModel& To) {
  if (Symbol < 0 || Symbol >= static_cast<int>(From.Symbols.size())) return -1;
  const TSymbol& Source = From.Symbols[static_cast<size_t>(Symbol)];
  // A grammar's literals take C's escapes, TP Yacc's as well; a scanner's follow its code.
  auto LiteralCode = [](const TGrammarModel& Model) {
    return Model.Language == TGrammarLanguage::glYacc ? TCodeLanguage::clC : Model.Code;
  };
  if (Source.Kind == TSymbolKind::skLiteral) {
    const int Value = CharValue(Source.Name, LiteralCode(From));
    // Without this exit, two literals that have no character value could compare equal.
    if (Value < 0) return -1;
    for (size_t I = 0; I < To.Symbols.size(); ++I)
      if (To.Symbols[I].Kind == TSymbolKind::skLiteral &&
          CharValue(To.Symbols[I].Name, LiteralCode(To)) == Value)
        return static_cast<int>(I);
    return -1;
  }
  if (Source.Kind != TSymbolKind::skToken) return -1;
  const int Exact = FindSymbol(To, Source.Name, TSymbolKind::skToken);
  if (Exact >= 0) return Exact;
  // From may be either side of the pair, so the scanner's code language is taken from whichever
  // model is the scanner. In C, names differing in case are different tokens, and only the exact
  // match counts.
  const TCodeLanguage ScannerCode = From.Language == TGrammarLanguage::glLex ? From.Code : To.Code;
  if (ScannerCode != TCodeLanguage::clPascal) return -1;
  for (size_t I = 0; I < To.Symbols.size(); ++I)
    if (To.Symbols[I].Kind == TSymbolKind::skToken && EqualsNoCase(To.Symbols[I].Name, Source.Name))
      return static_cast<int>(I);
  return -1;
}

std::string_view SymbolKindName(TSymbolKind Kind) {
  switch (Kind) {
    case TSymbolKind::skToken:
      return "token";
    case TSymbolKind::skNonterminal:
      return "nonterminal";
    case TSymbolKind::skLiteral:
      return "literal";
    case TSymbolKind::skUndeclared:
      return "undeclared";
    case TSymbolKind::skDefinition:
      return "definition";
    case TSymbolKind::skStartCondition:
      return "start condition";
  }
  // Reached only by a value outside the enumerators, which reads as the kind a new TSymbol starts
  // with.
  return "undeclared";
}

std::string_view OccurrenceRoleName(TOccurrenceRole Role) {
  switch (Role) {
    case TOccurrenceRole::orDeclaration:
      return "declaration";
    case TOccurrenceRole::orType:
      return "type";
    case TOccurrenceRole::orStart:
      return "start";
    case TOccurrenceRole::orRule:
      return "rule";
    case TOccurrenceRole::orUse:
      return "use";
    case TOccurrenceRole::orPrec:
      return "prec";
    case TOccurrenceRole::orReturn:
      return "return";
    case TOccurrenceRole::orOther:
      return "other";
  }
  // The fallback is likewise the role a new TOccurrence starts with.
  return "use";
}

std::string_view FoldKindName(TFoldKind Kind) {
  switch (Kind) {
    case TFoldKind::fkSection:
      return "section";
    case TFoldKind::fkCodeBlock:
      return "code";
    case TFoldKind::fkRule:
      return "rule";
    case TFoldKind::fkAction:
      return "action";
    case TFoldKind::fkScope:
      return "scope";
  }
  // As above, the default of TFoldRange.
  return "rule";
}
