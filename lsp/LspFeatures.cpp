/*
 * Answers a language client's requests about one source, and its pair where it has one, from the
 * grammar model and text the caller supplies. Positions arrive as zero-based lines and characters
 * in the client's encoding, become one-based byte columns for lookups in the model, and results
 * are converted back through TLspText. Navigation resolves the caret to an occurrence and then to
 * a symbol, while hover, completion and rename pass help pages to shared help functions. Document
 * symbols and semantic tokens are written straight as JSON text, the other answers as Qt JSON
 * values. No state is kept between calls.
 */
#include "LspFeatures.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "LexColorParse.h"
#include "SourceBytes.h"
#include "SymbolHelp.h"
#include "YaccColorParse.h"

namespace {

// The protocol's numbers.
enum TSymbolKindNumber {
  skModule = 2,
  skNamespace = 3,
  skPackage = 4,
  skProperty = 7,
  skEnum = 10,
  skFunction = 12,
  skVariable = 13,
  skConstant = 14,
  skString = 15,
  skEnumMember = 22,
  skEvent = 24,
  skTypeParameter = 26,
};
// These numbers are separate from the symbol kinds above: a function is 3 here and 12 there, while
// 12 here means a value.
enum TCompletionKindNumber {
  ckFunction = 3,
  ckVariable = 6,
  ckKeyword = 14,
  ckEnumMember = 20,
  ckConstant = 21,
  ckValue = 12,
};
enum THighlightKind { hkText = 1, hkRead = 2, hkWrite = 3 };

bool IsLex(const TLspSource& Source) { return Source.Model->Language == TGrammarLanguage::glLex; }

// The index is not checked, and -1 would become a huge unsigned number, so callers test for a
// negative occurrence or symbol first.
const TOccurrence& OccurrenceOf(const TGrammarModel& Model, int Occurrence) {
  return Model.Occurrences[static_cast<std::size_t>(Occurrence)];
}
const TSymbol& SymbolOf(const TGrammarModel& Model, int Symbol) {
  return Model.Symbols[static_cast<std::size_t>(Symbol)];
}

// The place of the model (inclusive end column) as a range.
TLspRange PlaceRange(const TLspSource& Source, const TSourcePlace& Place,
                     TPositionEncoding Encoding) {
  const TLspPosition Start = Source.Text->FromByteColumn(Place.Line, Place.Column, Encoding);
  // A place without an end line becomes an empty range at its start.
  if (Place.EndLine <= 0) return {Start, Start};
  // The model's end column is the last byte inside the place, the protocol's end is the position
  // after it, hence the + 1. ASCII columns 3 to 5 become characters 2 to 5.
  TLspPosition End = Source.Text->FromByteColumn(Place.EndLine, Place.EndColumn + 1, Encoding);
  // An end that falls before the start would make an invalid range, so it collapses to an empty
  // one.
  if (End.Line < Start.Line || (End.Line == Start.Line && End.Character < Start.Character))
    End = Start;
  return {Start, End};
}

TLspRange LinesRange(const TLspSource& Source, int FirstLine, int LastLine,
                     TPositionEncoding Encoding) {
  const TLspPosition Start = Source.Text->FromByteColumn(FirstLine, 1, Encoding);
  // The last line is held between FirstLine and the text's line count, so a section end past the
  // text stops at its last line. LineEnd counts lines from 0, hence the - 1 below.
  const int Last = std::clamp(LastLine, FirstLine, Source.Text->LineCount());
  const std::size_t End = Source.Text->LineEnd(Last - 1);
  return {Start, Source.Text->Position(End, Encoding)};
}

// Both ends count as inside, since the comparison also accepts equal positions. A caret or
// selection that ends exactly at the range's end is therefore contained.
bool Contains(const TLspRange& Outer, const TLspPosition& P) {
  const auto Before = [](const TLspPosition& A, const TLspPosition& B) {
    return A.Line < B.Line || (A.Line == B.Line && A.Character <= B.Character);
  };
  return Before(Outer.Start, P) && Before(P, Outer.End);
}

struct TTarget {
  int Occurrence = -1;
  int Symbol = -1;
};

// Both fields stay -1 when no occurrence is under the caret, so callers need to test only Symbol.
TTarget TargetAt(const TLspContext& Context, TLspPosition Position) {
  const int Occurrence = OccurrenceAtPosition(Context.Source, Position, Context.Encoding);
  if (Occurrence < 0) return {};
  return {Occurrence, OccurrenceOf(*Context.Source.Model, Occurrence).Symbol};
}

// The symbol of the pair that stands for the source's symbol, or -1.
int Counterpart(const TLspContext& Context, int Symbol) {
  // Without a pair the answer is -1, so a result of 0 or more also tells the caller that
  // Context.Pair is not null.
  if (!Context.Pair || Symbol < 0) return -1;
  return CounterpartSymbol(*Context.Source.Model, Symbol, *Context.Pair->Model);
}

QString Name(const std::string& Text) { return QString::fromUtf8(Text.data(), Text.size()); }

int SymbolKindNumber(TSymbolKind Kind) {
  switch (Kind) {
    case TSymbolKind::skToken:
      return skConstant;
    case TSymbolKind::skNonterminal:
      return skFunction;
    case TSymbolKind::skLiteral:
      return skString;
    case TSymbolKind::skUndeclared:
      return skVariable;
    case TSymbolKind::skDefinition:
      return skVariable;
    case TSymbolKind::skStartCondition:
      return skEnumMember;
  }
  // Reached only by a value outside the enumerators above; it also gives the function a result on
  // every path.
  return skVariable;
}

}  // namespace

QJsonObject RangeJson(const TLspRange& Range) {
  const auto Position = [](const TLspPosition& P) {
    return QJsonObject{{QStringLiteral("line"), P.Line},
                       {QStringLiteral("character"), P.Character}};
  };
  return {{QStringLiteral("start"), Position(Range.Start)},
          {QStringLiteral("end"), Position(Range.End)}};
}

QJsonObject LocationJson(const QString& Uri, const TLspRange& Range) {
  return {{QStringLiteral("uri"), Uri}, {QStringLiteral("range"), RangeJson(Range)}};
}

// An occurrence is stored as a line, a column and a length in bytes; ByteRange converts them, so
// the character count can differ from Length when the name holds multi-byte text.
TLspRange OccurrenceRange(const TLspSource& Source, int Occurrence, TPositionEncoding Encoding) {
  const TOccurrence& O = OccurrenceOf(*Source.Model, Occurrence);
  return Source.Text->ByteRange(O.Line, O.Column, O.Length, Encoding);
}

int OccurrenceAtPosition(const TLspSource& Source, TLspPosition Position,
                         TPositionEncoding Encoding) {
  int Line = 0;
  int Column = 0;
  Source.Text->ToByteColumn(Position, Encoding, Line, Column);
  const int Found = OccurrenceAt(*Source.Model, Line, Column);
  // At column 1 there is no byte to the left to try. Otherwise a miss is retried one byte back:
  // for a name in columns 3 to 5, a caret at column 6 misses first and then finds it at 5.
  if (Found >= 0 || Column <= 1) return Found;
  // The caret just after a name stands on it.
  return OccurrenceAt(*Source.Model, Line, Column - 1);
}

// The source's own definition wins. The pair is asked only when the source has none, and the
// answer is null when neither side defines the symbol.
QJsonValue Definition(const TLspContext& Context, TLspPosition Position) {
  const TTarget Target = TargetAt(Context, Position);
  if (Target.Symbol < 0) return QJsonValue::Null;
  const int Own = DefinitionOf(*Context.Source.Model, Target.Symbol);
  if (Own >= 0)
    return LocationJson(Context.Source.Uri, OccurrenceRange(Context.Source, Own, Context.Encoding));
  // A token the scanner returns is declared by its grammar.
  const int Other = Counterpart(Context, Target.Symbol);
  if (Other < 0) return QJsonValue::Null;
  const int There = DefinitionOf(*Context.Pair->Model, Other);
  if (There < 0) return QJsonValue::Null;
  return LocationJson(Context.Pair->Uri, OccurrenceRange(*Context.Pair, There, Context.Encoding));
}

QJsonArray References(const TLspContext& Context, TLspPosition Position, bool Declaration) {
  QJsonArray Locations;
  const TTarget Target = TargetAt(Context, Position);
  if (Target.Symbol < 0) return Locations;
  // Works on either source with that source's own symbol index, as the two models number their
  // symbols separately. A symbol without a definition yields -1 here, which equals no occurrence,
  // so nothing is left out for it.
  const auto Add = [&](const TLspSource& Source, int Symbol) {
    const int Definition = DefinitionOf(*Source.Model, Symbol);
    for (int O : ReferencesTo(*Source.Model, Symbol)) {
      if (!Declaration && O == Definition) continue;
      Locations.append(LocationJson(Source.Uri, OccurrenceRange(Source, O, Context.Encoding)));
    }
  };
  Add(Context.Source, Target.Symbol);
  const int Other = Counterpart(Context, Target.Symbol);
  // The pair's locations follow the source's, each with the URI of its own file.
  if (Other >= 0) Add(*Context.Pair, Other);
  return Locations;
}

// Covers only the source itself, because highlights belong to the document the client shows; the
// pair is not searched.
QJsonArray Highlights(const TLspContext& Context, TLspPosition Position) {
  QJsonArray Highlights;
  const TTarget Target = TargetAt(Context, Position);
  if (Target.Symbol < 0) return Highlights;
  for (int O : ReferencesTo(*Context.Source.Model, Target.Symbol)) {
    // Read is the starting value, and roles not named in the switch keep it. Declarations and rule
    // heads count as writes, and mentions that only describe a symbol as plain text.
    int Kind = hkRead;
    switch (OccurrenceOf(*Context.Source.Model, O).Role) {
      case TOccurrenceRole::orDeclaration:
      case TOccurrenceRole::orRule:
        Kind = hkWrite;
        break;
      case TOccurrenceRole::orType:
      case TOccurrenceRole::orStart:
      case TOccurrenceRole::orOther:
        Kind = hkText;
        break;
      default:
        break;
    }
    Highlights.append(QJsonObject{
        {QStringLiteral("range"), RangeJson(OccurrenceRange(Context.Source, O, Context.Encoding))},
        {QStringLiteral("kind"), Kind}});
  }
  return Highlights;
}

// Works in three steps: collect every construct as finished JSON together with its range, sort the
// entries by start, then walk the sections and the sorted entries side by side. The order in which
// the loops below collect entries thus matters only for entries with the same start.
QByteArray DocumentSymbolsJson(const TLspContext& Context) {
  const TLspSource& Source = Context.Source;
  const TGrammarModel& Model = *Source.Model;
  const TPositionEncoding Encoding = Context.Encoding;
  // Written as JSON text: a large grammar has tens of thousands of entries.
  const auto Quoted = [](std::string& Out, std::string_view Text) {
    // The protocol does not allow an empty symbol name, so a placeholder stands in for it.
    if (Text.empty()) Text = "?";
    // A source's text from the client is UTF-8; anything else is made so first.
    std::string Clean;
    // Clean is declared outside this block because Text becomes a view of it and is still read by
    // the loop below.
    if (!IsValidUtf8(Text)) {
      const QByteArray Utf8 =
          QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toUtf8();
      Clean.assign(Utf8.constData(), static_cast<std::size_t>(Utf8.size()));
      Text = Clean;
    }
    Out += '"';
    for (const char C : Text) {
      // Where char is signed, bytes from 0x80 up are negative and would pass as control characters
      // in the test against 0x20; the unsigned copy keeps UTF-8 bytes out of that branch.
      const unsigned char U = static_cast<unsigned char>(C);
      if (C == '"' || C == '\\') {
        Out += '\\';
        Out += C;
      } else if (U < 0x20) {
        char Escape[8];
        std::snprintf(Escape, sizeof Escape, "\\u%04x", U);
        Out += Escape;
      } else {
        Out += C;
      }
    }
    Out += '"';
  };
  const auto RangeText = [](std::string& Out, const TLspRange& Range) {
    Out += "{\"start\":{\"line\":" + std::to_string(Range.Start.Line) +
           ",\"character\":" + std::to_string(Range.Start.Character) +
           "},\"end\":{\"line\":" + std::to_string(Range.End.Line) +
           ",\"character\":" + std::to_string(Range.End.Character) + "}}";
  };
  // Leaves the object open on purpose: Make closes it at once, while the section loop may first
  // add a children array.
  const auto Symbol = [&](std::string& Out, std::string_view Name, int Kind, const TLspRange& Range,
                          const TLspRange& Selection, std::string_view Detail) {
    Out += "{\"name\":";
    Quoted(Out, Name);
    Out += ",\"kind\":" + std::to_string(Kind) + ",\"range\":";
    RangeText(Out, Range);
    Out += ",\"selectionRange\":";
    RangeText(Out, Selection);
    if (!Detail.empty()) {
      Out += ",\"detail\":";
      Quoted(Out, Detail);
    }
  };
  // The range is kept beside the finished text because sorting and nesting need it and would
  // otherwise have to parse the JSON again.
  struct TEntry {
    std::string Json;
    TLspRange Range;
  };
  std::vector<TEntry> Entries;
  const auto Make = [&](std::string_view Name, int Kind, const TLspRange& Range,
                        const TLspRange& Selection, std::string_view Detail = {}) {
    TEntry Entry{{}, Range};
    Symbol(Entry.Json, Name, Kind, Range, Selection, Detail);
    Entry.Json += '}';
    Entries.push_back(std::move(Entry));
  };
  // The range of a construct reaches at least over the name it is selected by.
  const auto Around = [](TLspRange Range, const TLspRange& Selection) {
    // The protocol requires the selection range to lie within the full range, and clients may
    // reject the whole answer otherwise. The range is widened at whichever end falls short.
    if (!Contains(Range, Selection.Start)) Range.Start = Selection.Start;
    if (!Contains(Range, Selection.End)) Range.End = Selection.End;
    return Range;
  };
  const auto NameOf = [&Model](int Occurrence) -> const std::string& {
    return SymbolOf(Model, OccurrenceOf(Model, Occurrence).Symbol).Name;
  };
  for (const TCodeSpan& Block : Model.CodeBlocks) {
    const TLspRange Range = PlaceRange(Source, Block.Place, Encoding);
    // A code block has no name to select, so the selection is an empty range at its start.
    Make("%{ %}", skPackage, Range, {Range.Start, Range.Start});
  }
  for (const TDeclaration& D : Model.Declarations) {
    const TLspRange Range = PlaceRange(Source, D.Place, Encoding);
    // A declaration that names no symbols gets one entry labelled with its directive and tag. Any
    // other gets one entry per symbol, so "%token A B" yields A and B, both with the range of the
    // whole declaration.
    if (D.Kind == TDeclarationKind::dkOther || D.Occurrences.empty()) {
      std::string Label = D.Directive;
      if (!D.Tag.empty()) Label += " <" + D.Tag + ">";
      Make(Label, skProperty, Range, {Range.Start, Range.Start});
      continue;
    }
    const int Kind = D.Kind == TDeclarationKind::dkType    ? skTypeParameter
                     : D.Kind == TDeclarationKind::dkStart ? skProperty
                                                           : skConstant;
    for (int O : D.Occurrences) {
      const TLspRange Selection = OccurrenceRange(Source, O, Encoding);
      Make(NameOf(O), Kind, Around(Range, Selection), Selection, D.Directive);
    }
  }
  for (const TRule& Rule : Model.Rules) {
    const TLspRange Selection = OccurrenceRange(Source, Rule.Lhs, Encoding);
    Make(NameOf(Rule.Lhs), skFunction, Around(PlaceRange(Source, Rule.Place, Encoding), Selection),
         Selection, "rule");
  }
  for (const TLexDefinition& Definition : Model.Definitions) {
    const TLspRange Selection = OccurrenceRange(Source, Definition.Occurrence, Encoding);
    TLspRange Range = Selection;
    // A line of 0 or less marks a definition without an expression place; its range is then just
    // the name.
    if (Definition.ExpressionPlace.Line > 0)
      Range.End = PlaceRange(Source, Definition.ExpressionPlace, Encoding).End;
    Make(NameOf(Definition.Occurrence), skVariable, Around(Range, Selection), Selection,
         Definition.Expression);
  }
  for (const TStartConditionDecl& Condition : Model.StartConditions) {
    const TLspRange Selection = OccurrenceRange(Source, Condition.Occurrence, Encoding);
    Make(NameOf(Condition.Occurrence), skEnumMember, Selection, Selection,
         Condition.Exclusive ? "%x" : "%s");
  }
  for (const TLexRule& Rule : Model.LexRules) {
    // Patterns over 60 bytes are cut to 57 plus three dots, 60 again. The cut may split a
    // multi-byte character, which Quoted then repairs through its UTF-8 check.
    std::string Label =
        Rule.Pattern.size() > 60 ? Rule.Pattern.substr(0, 57) + "..." : Rule.Pattern;
    const TLspRange Selection = PlaceRange(Source, Rule.PatternPlace, Encoding);
    Make(Label, skEvent, Around(PlaceRange(Source, Rule.Place, Encoding), Selection), Selection);
  }
  // Ordered by start only. Being stable, the sort leaves symbols of one declaration, which share a
  // start, in their written order.
  std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
    return A.Range.Start.Line < B.Range.Start.Line ||
           (A.Range.Start.Line == B.Range.Start.Line &&
            A.Range.Start.Character < B.Range.Start.Character);
  });
  // Each entry under the section it begins in; the sections at the top.
  std::string Out = "[";
  // Looks at the last character written: after an opening bracket no comma is due. This serves the
  // top array and a children array alike, provided nothing else is written between the bracket and
  // the first entry.
  const auto Separate = [&Out] {
    if (Out.back() != '[') Out += ',';
  };
  // Next only moves forward through the sorted entries, so each entry is written once. This relies
  // on the sections coming in ascending line order.
  std::size_t Next = 0;
  for (const TSection& Section : Model.Sections) {
    // A section with no lines of its own is left out, and its label with it.
    if (Section.LastLine < Section.FirstLine) continue;
    std::string_view Label = Section.Kind == TSectionKind::scRules  ? "rules"
                             : Section.Kind == TSectionKind::scCode ? "code"
                             : IsLex(Source)                        ? "definitions"
                                                                    : "declarations";
    const TLspRange Range = LinesRange(Source, Section.FirstLine, Section.LastLine, Encoding);
    // Entries that start before this section and were not taken by an earlier one go to the top
    // level, ahead of it.
    while (Next < Entries.size() && Entries[Next].Range.Start.Line < Range.Start.Line) {
      Separate();
      Out += Entries[Next++].Json;
    }
    Separate();
    Symbol(Out, Label, skModule, Range, {Range.Start, Range.Start}, {});
    // An entry belongs to the section its first line falls in, even if it ends later. The test
    // comes before the bracket so that a section without entries gets no children field.
    if (Next < Entries.size() && Entries[Next].Range.Start.Line <= Range.End.Line) {
      Out += ",\"children\":[";
      while (Next < Entries.size() && Entries[Next].Range.Start.Line <= Range.End.Line) {
        Separate();
        Out += Entries[Next++].Json;
      }
      Out += ']';
    }
    Out += '}';
  }
  // Whatever starts after the last section, or all entries if there are no sections, still appears
  // at the top level.
  while (Next < Entries.size()) {
    Separate();
    Out += Entries[Next++].Json;
  }
  Out += ']';
  return QByteArray(Out.data(), static_cast<qsizetype>(Out.size()));
}

QJsonArray FoldingRanges(const TLspContext& Context) {
  QJsonArray Ranges;
  for (const TFoldRange& Fold : Context.Source.Model->Folds) {
    // A fold on a single line has nothing to hide. Lines counted from 1 become the protocol's
    // lines from 0, so 3 to 7 is sent as 2 to 6.
    if (Fold.LastLine <= Fold.FirstLine) continue;
    QJsonObject Range{{QStringLiteral("startLine"), Fold.FirstLine - 1},
                      {QStringLiteral("endLine"), Fold.LastLine - 1}};
    if (Fold.Kind == TFoldKind::fkCodeBlock || Fold.Kind == TFoldKind::fkSection)
      Range.insert(QStringLiteral("kind"), QStringLiteral("region"));
    Ranges.append(Range);
  }
  return Ranges;
}

void WorkspaceSymbols(const TLspSource& Source, const QString& Query, TPositionEncoding Encoding,
                      int Limit, QJsonArray& Into) {
  const TGrammarModel& Model = *Source.Model;
  const std::string Wanted = Query.toLower().toStdString();
  // Limit is held against the size of Into, which may already hold results from other sources, so
  // several calls with one array share a single limit.
  for (std::size_t S = 0; S < Model.Symbols.size() && Into.size() < Limit; ++S) {
    const TSymbol& Symbol = Model.Symbols[S];
    // Symbols that are used but never defined have no place to point to, and literals are not
    // offered as names to search for. An empty query passes every other symbol.
    if (Symbol.Definition < 0 || Symbol.Kind == TSymbolKind::skLiteral) continue;
    std::string Lower = Symbol.Name;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](char C) {
      return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
    });
    if (!Wanted.empty() && Lower.find(Wanted) == std::string::npos) continue;
    Into.append(QJsonObject{
        {QStringLiteral("name"), Name(Symbol.Name)},
        {QStringLiteral("kind"), SymbolKindNumber(Symbol.Kind)},
        {QStringLiteral("containerName"), Name(Source.Name)},
        {QStringLiteral("location"),
         LocationJson(Source.Uri, OccurrenceRange(Source, Symbol.Definition, Encoding))}});
  }
}

namespace {

THelpPage PageOf(const TLspSource& Source) {
  return {Source.Text->Text(), Source.Model, Source.Name};
}

TBytePlace CaretOf(const TLspSource& Source, TLspPosition Position, TPositionEncoding Encoding) {
  int Line = 0;
  int Column = 0;
  Source.Text->ToByteColumn(Position, Encoding, Line, Column);
  return {Line, TByteColumn::FromOneBased(Column)};
}

// Unlike the overload above, which takes a place with an inclusive end, this one takes a start and
// a byte length, the form the help functions answer in.
TLspRange PlaceRange(const TLspSource& Source, TBytePlace Start, int Length,
                     TPositionEncoding Encoding) {
  return Source.Text->ByteRange(Start.Line, Start.Column.OneBased(), Length, Encoding);
}

int CompletionKindNumber(THelpItemKind Kind) {
  switch (Kind) {
    case THelpItemKind::hkToken:
      return ckConstant;
    case THelpItemKind::hkNonterminal:
      return ckFunction;
    case THelpItemKind::hkLiteral:
      return ckValue;
    case THelpItemKind::hkDirective:
      return ckKeyword;
    case THelpItemKind::hkDefinition:
      return ckVariable;
    case THelpItemKind::hkStartCondition:
      return ckEnumMember;
    case THelpItemKind::hkValue:
      return ckVariable;
  }
  return ckVariable;
}

}  // namespace

QJsonValue Hover(const TLspContext& Context, TLspPosition Position) {
  const THelpPage Page = PageOf(Context.Source);
  std::optional<THelpPage> Pair;
  // The page lives in an optional so that its address can be passed on, or null when there is no
  // pair; it has to outlive the call.
  if (Context.Pair) Pair = PageOf(*Context.Pair);
  const std::optional<THover> Found =
      HoverAt(Page, Pair ? &*Pair : nullptr, CaretOf(Context.Source, Position, Context.Encoding));
  if (!Found) return QJsonValue::Null;
  QString Text = QStringLiteral("**%1** `%2`").arg(Name(Found->KindWord), Name(Found->Name));
  // A negative number means the symbol has none to show.
  if (Found->Number >= 0) Text += QStringLiteral(" = %1").arg(Found->Number);
  for (const THoverSection& Section : Found->Sections) {
    Text += QStringLiteral("\n\n") + Name(Section.Text);
    // The closing fence is added directly after the code, so the code has to end in a line break
    // for the fence to stand on its own line.
    if (!Section.Code.empty())
      Text += QStringLiteral("\n\n```\n") + Name(Section.Code) + QStringLiteral("```");
  }
  return QJsonObject{
      {QStringLiteral("contents"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("markdown")},
                                               {QStringLiteral("value"), Text}}},
      {QStringLiteral("range"),
       RangeJson(PlaceRange(Context.Source, Found->Start, Found->Length, Context.Encoding))}};
}

QJsonValue Completion(const TLspContext& Context, TLspPosition Position) {
  const THelpPage Page = PageOf(Context.Source);
  std::optional<THelpPage> Pair;
  if (Context.Pair) Pair = PageOf(*Context.Pair);
  const TCompletionList List = CompletionAt(Page, Pair ? &*Pair : nullptr,
                                            CaretOf(Context.Source, Position, Context.Encoding));
  // Reaches from the start of the typed prefix to the caret, so accepting an item replaces the
  // prefix instead of adding the label after it.
  const TLspRange Range{Context.Source.Text->FromByteColumn(
                            List.Start.Line, List.Start.Column.OneBased(), Context.Encoding),
                        Position};
  QJsonArray Items;
  // The filter text is the prefix itself, not the label, so the client's own matching at this
  // caret keeps the items CompletionAt chose.
  for (const TCompletionItem& Item : List.Items)
    Items.append(QJsonObject{
        {QStringLiteral("label"), Name(Item.Label)},
        {QStringLiteral("kind"), CompletionKindNumber(Item.Kind)},
        {QStringLiteral("detail"), Name(Item.Detail)},
        {QStringLiteral("filterText"), Name(List.Prefix)},
        {QStringLiteral("textEdit"), QJsonObject{{QStringLiteral("range"), RangeJson(Range)},
                                                 {QStringLiteral("newText"), Name(Item.Label)}}}});
  return QJsonObject{{QStringLiteral("isIncomplete"), false}, {QStringLiteral("items"), Items}};
}

// Looks at the source alone; conflicts, the new name and the pair come into play only in Rename.
QJsonValue PrepareRename(const TLspContext& Context, TLspPosition Position) {
  const std::optional<TRenameTarget> Target =
      RenameTargetAt(PageOf(Context.Source), CaretOf(Context.Source, Position, Context.Encoding));
  if (!Target) return QJsonValue::Null;
  return QJsonObject{
      {QStringLiteral("range"),
       RangeJson(PlaceRange(Context.Source, Target->Start, Target->Length, Context.Encoding))},
      {QStringLiteral("placeholder"), Name(Target->Name)}};
}

QJsonValue Rename(const TLspContext& Context, TLspPosition Position, const QString& NewName,
                  QString& Error) {
  const THelpPage Page = PageOf(Context.Source);
  std::optional<THelpPage> Pair;
  if (Context.Pair) Pair = PageOf(*Context.Pair);
  const TRenamePlan Plan =
      PlanRename(Page, Pair ? &*Pair : nullptr, CaretOf(Context.Source, Position, Context.Encoding),
                 NewName.toStdString());
  // A refused plan changes nothing: the reason goes to Error and the result is null. On success
  // Error is left untouched, so a caller should start with it empty.
  if (!Plan.Ok()) {
    Error = Name(Plan.Error);
    return QJsonValue::Null;
  }
  QJsonObject Changes;
  const std::array<const TLspSource*, 2> Sources{&Context.Source, Context.Pair};
  for (std::size_t P = 0; P < 2; ++P) {
    if (!Sources[P] || Plan.Edits[P].empty()) continue;
    QJsonArray List;
    // Offsets are turned into positions against the text as it stands before the rename. The
    // protocol reads all edits of a document that way, so no edit has to allow for the length
    // change of another.
    for (const TTextEdit& Edit : Plan.Edits[P])
      List.append(QJsonObject{
          {QStringLiteral("range"),
           RangeJson({Sources[P]->Text->Position(Edit.Begin, Context.Encoding),
                      Sources[P]->Text->Position(Edit.Begin + Edit.Length, Context.Encoding)})},
          {QStringLiteral("newText"), Name(Edit.NewText)}});
    Changes.insert(Sources[P]->Uri, List);
  }
  return QJsonObject{{QStringLiteral("changes"), Changes}};
}

// A type's position in this array is the number sent for it, from 0 for comment to 9 for regexp.
// TypeOf below returns these positions as plain numbers, so reordering or inserting here means
// changing it too.
QJsonArray SemanticTokenTypes() {
  return {QStringLiteral("comment"), QStringLiteral("string"),    QStringLiteral("keyword"),
          QStringLiteral("number"),  QStringLiteral("operator"),  QStringLiteral("variable"),
          QStringLiteral("macro"),   QStringLiteral("decorator"), QStringLiteral("type"),
          QStringLiteral("regexp")};
}

QByteArray SemanticTokensJson(const TLspContext& Context) {
  const bool Lex = IsLex(Context.Source);
  // The colouring engine's kinds as the legend's types; -1: not sent.
  const auto TypeOf = [Lex](int Kind) {
    switch (Kind) {
      case tkComment:
        return 0;
      case tkString:
        return 1;
      case tkReservedWord:
        return 2;
      case tkInteger:
      case tkFloat:
        return 3;
      case tkDelimiter:
      case tkHtmlParam:
        return 4;
      case tkIdentifier:
        return 5;
      case tkDefine:
        return 6;
      case tkAssembler:
        return 7;
      // The same colour kind has two meanings: regexp (9) in a lex source, type (8) in a yacc
      // source.
      case tkHtmlTag:
        return Lex ? 9 : 8;
      default:
        return -1;
    }
  };
  std::unique_ptr<TCustomDCParser> Parser;
  if (Lex)
    Parser = std::make_unique<TLexParser>();
  else
    Parser = std::make_unique<TYaccParser>();
  const TLspText& Text = *Context.Source.Text;
  std::string Data = "{\"data\":[";
  // A rough guess at the output size to save reallocations; the string still grows if the tokens
  // need more.
  Data.reserve(static_cast<std::size_t>(Context.Source.Text->Text().size()) * 2 + 16);
  // Each number is followed by a comma, and the last comma is removed at the end. Sixteen
  // characters hold any 32-bit number, the longest being 11 with its sign.
  const auto Put = [&Data](int Number) {
    char Digits[16];
    const auto End = std::to_chars(Digits, Digits + sizeof Digits, Number).ptr;
    Data.append(Digits, static_cast<std::size_t>(End - Digits));
    Data += ',';
  };
  std::vector<uint8_t> Colours;
  // The parser's state passes from one line to the next, so that constructs spanning lines are
  // coloured properly. Every line must be parsed in order, even one that yields no tokens.
  int32_t State = 0;
  int LastLine = 0;
  int LastStart = 0;
  for (int Line = 0; Line < Text.LineCount(); ++Line) {
    const std::string_view Bytes = Text.LineText(Line);
    // Reset for each line, so colours left from the previous line cannot show through.
    Colours.assign(Bytes.size(), 0);
    Parser->SetLineIndex(Line);
    State = Parser->ParseLine(Bytes, State, Colours.data());
    TLspLineColumns Columns(Bytes, Text.Utf8(), Context.Encoding);
    // Takes runs of bytes with the same kind: colours 5 5 5 0 2 2 give runs of 3, 1 and 2 bytes. A
    // run whose kind has no legend type is skipped and leaves LastLine and LastStart alone.
    for (std::size_t At = 0; At < Bytes.size();) {
      const uint8_t Kind = Colours[At];
      std::size_t End = At + 1;
      while (End < Bytes.size() && Colours[End] == Kind) ++End;
      const int Type = TypeOf(Kind);
      if (Type >= 0) {
        const int Start = Columns.Units(At);
        Put(Line - LastLine);
        Put(Line == LastLine ? Start - LastStart : Start);
        Put(Columns.Units(End) - Start);
        Put(Type);
        Put(0);
        LastLine = Line;
        LastStart = Start;
      }
      At = End;
    }
  }
  // With no tokens the text still ends in the opening bracket, so nothing is removed and the array
  // stays empty.
  if (Data.back() == ',') Data.pop_back();
  Data += "]}";
  return QByteArray(Data.data(), static_cast<qsizetype>(Data.size()));
}
