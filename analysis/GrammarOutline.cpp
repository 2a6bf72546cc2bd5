/*
 * Turns a parsed grammar or scanner model into an outline, as a flat list, a tree or text, and
 * dumps the model's symbols as text. GrammarOutline is the base: it gathers entries list by list
 * from the model and sorts them by line and byte column. OutlineOf then changes those columns to
 * the caller's unit, while OutlineTreeOf first uses them as byte positions to find where each
 * entry ends and converts afterwards. The text forms replace control characters in the names they
 * list, so that an entry keeps to its line.
 */
#include "GrammarOutline.h"

#include <algorithm>

#include "GrammarScan.h"

namespace {

// The caller turns dkOther into a directive entry itself before it gets here, so the fallback
// below the switch matters only to a new caller or a kind added later.
TOutlineKind KindOfDeclaration(TDeclarationKind Kind) {
  switch (Kind) {
    case TDeclarationKind::dkToken:
      return TOutlineKind::okToken;
    case TDeclarationKind::dkLeft:
      return TOutlineKind::okLeft;
    case TDeclarationKind::dkRight:
      return TOutlineKind::okRight;
    case TDeclarationKind::dkNonassoc:
      return TOutlineKind::okNonassoc;
    case TDeclarationKind::dkPrecedence:
      return TOutlineKind::okPrecedence;
    case TDeclarationKind::dkType:
      return TOutlineKind::okType;
    case TDeclarationKind::dkNterm:
      return TOutlineKind::okNterm;
    case TDeclarationKind::dkStart:
      return TOutlineKind::okStart;
    case TDeclarationKind::dkOther:
      break;
  }
  return TOutlineKind::okDirective;
}

std::string_view SectionName(const TGrammarModel& Model, TSectionKind Kind) {
  switch (Kind) {
    case TSectionKind::scDeclarations:
      return Model.Language == TGrammarLanguage::glLex ? "definitions" : "declarations";
    case TSectionKind::scRules:
      return "rules";
    case TSectionKind::scCode:
      return "code";
  }
  return "rules";
}

// The cast matters where char is signed: without it, bytes from 128 up would compare as negative
// and the bytes of UTF-8 names would turn into '?'. A tab or line break in a name becomes '?'.
void Printable(std::string& Out, std::string_view Name) {
  for (char C : Name) Out += static_cast<unsigned char>(C) < 32 ? '?' : C;
}

}  // namespace

// Walks the yacc and the lex lists without testing the language, since an empty list adds nothing.
// Entries come out grouped by list, so file order exists only after the sort at the end.
std::vector<TOutlineEntry> GrammarOutline(const TGrammarModel& Model) {
  std::vector<TOutlineEntry> Outline;
  auto Add = [&](TOutlineKind Kind, std::string Name, int Line, int Column) {
    Outline.push_back({Kind, std::move(Name), Line, Column});
  };
  // Occurrence must be a real index: -1, the model's "none", would become a huge size_t and read
  // outside the vector.
  auto AddOccurrence = [&](TOutlineKind Kind, int Occurrence) {
    const TOccurrence& O = Model.Occurrences[static_cast<size_t>(Occurrence)];
    Add(Kind, Model.Symbols[static_cast<size_t>(O.Symbol)].Name, O.Line, O.Column);
  };
  for (const TSection& Section : Model.Sections)
    if (Section.LastLine >= Section.FirstLine)
      Add(TOutlineKind::okSection, std::string(SectionName(Model, Section.Kind)), Section.FirstLine,
          1);
  for (const TCodeSpan& Block : Model.CodeBlocks)
    Add(TOutlineKind::okCode, "%{", Block.Place.Line, Block.Place.Column);
  for (const TDeclaration& D : Model.Declarations) {
    // A declaration that names no symbol still gets one entry, from its directive and tag, such as
    // "%type <T>". One that names symbols gets an entry for each instead, without the tag: "%token
    // <T> A B" gives A and B, each at its own place.
    if (D.Kind == TDeclarationKind::dkOther || D.Occurrences.empty()) {
      std::string Name = D.Directive;
      if (!D.Tag.empty()) Name += " <" + D.Tag + ">";
      Add(TOutlineKind::okDirective, std::move(Name), D.Place.Line, D.Place.Column);
      continue;
    }
    for (int O : D.Occurrences) AddOccurrence(KindOfDeclaration(D.Kind), O);
  }
  for (const TRule& Rule : Model.Rules) AddOccurrence(TOutlineKind::okRule, Rule.Lhs);
  for (const TLexDefinition& Definition : Model.Definitions)
    AddOccurrence(TOutlineKind::okDefinition, Definition.Occurrence);
  for (const TStartConditionDecl& Condition : Model.StartConditions)
    AddOccurrence(TOutlineKind::okCondition, Condition.Occurrence);
  for (const TLexRule& Rule : Model.LexRules) {
    // The limit is in bytes and includes the dots: a pattern of 60 stays whole, one of 61 becomes
    // its first 57 and "...".
    std::string Name = Rule.Pattern.size() > 60 ? Rule.Pattern.substr(0, 57) + "..." : Rule.Pattern;
    Add(TOutlineKind::okRule, std::move(Name), Rule.PatternPlace.Line, Rule.PatternPlace.Column);
  }
  // Sections were added first, so at equal places they stay in front.
  std::stable_sort(Outline.begin(), Outline.end(),
                   [](const TOutlineEntry& A, const TOutlineEntry& B) {
                     // Compares byte columns, so the sort has to come before any conversion to
                     // another unit.
                     return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
                   });
  return Outline;
}

std::string_view OutlineKindName(TOutlineKind Kind) {
  switch (Kind) {
    case TOutlineKind::okSection:
      return "section";
    case TOutlineKind::okCode:
      return "code";
    case TOutlineKind::okToken:
      return "token";
    case TOutlineKind::okLeft:
      return "left";
    case TOutlineKind::okRight:
      return "right";
    case TOutlineKind::okNonassoc:
      return "nonassoc";
    case TOutlineKind::okPrecedence:
      return "precedence";
    case TOutlineKind::okType:
      return "type";
    case TOutlineKind::okNterm:
      return "nterm";
    case TOutlineKind::okStart:
      return "start";
    case TOutlineKind::okDirective:
      return "directive";
    case TOutlineKind::okRule:
      return "rule";
    case TOutlineKind::okDefinition:
      return "definition";
    case TOutlineKind::okCondition:
      return "condition";
  }
  return "section";
}

// Entries ahead of the first section entry stay at the left edge; from then on all but the
// sections are indented by two blanks. The order of Outline is taken as given, not sorted here.
std::string OutlineText(const std::vector<TOutlineEntry>& Outline) {
  std::string Out;
  bool InSection = false;
  for (const TOutlineEntry& Entry : Outline) {
    const bool Section = Entry.Kind == TOutlineKind::okSection;
    if (Section) InSection = true;
    if (!Section && InSection) Out += "  ";
    Out += std::to_string(Entry.Line) + ':' + std::to_string(Entry.Column) + ' ';
    Out += OutlineKindName(Entry.Kind);
    Out += ' ';
    Printable(Out, Entry.Name);
    Out += '\n';
  }
  return Out;
}

std::vector<TOutlineEntry> OutlineOf(const TFileText& Text, std::string_view FileName,
                                     TColumnUnit Unit) {
  std::vector<TOutlineEntry> Outline =
      GrammarOutline(ParseGrammarSource(Text.Text, LanguageOfFile(FileName)));
  TTextColumns Columns(Text);
  // Columns count from 1 but ToUnit is given an offset from 0, so column 5 goes in as 4 and the
  // result gets 1 back. A column of 0 stays as it is.
  for (TOutlineEntry& Entry : Outline)
    if (Entry.Column > 0)
      Entry.Column = Columns.ToUnit(Entry.Line, TColumnUnit::cuByte, Entry.Column - 1, Unit) + 1;
  return Outline;
}

// Starts from GrammarOutline and not from OutlineOf because the ends are found by byte offset,
// which needs columns still in bytes. Sections become roots that hold the entries up to the next
// section; an entry before the first section is a root without children.
std::vector<TOutlineNode> OutlineTreeOf(const TFileText& Text, std::string_view FileName,
                                        TColumnUnit Unit) {
  const std::vector<TOutlineEntry> Outline =
      GrammarOutline(ParseGrammarSource(Text.Text, LanguageOfFile(FileName)));
  const GrammarScan::TLineMap Lines(Text.Text);
  const std::string_view Bytes = Text.Text;
  // The result never exceeds the text's size: a line out of range gives the end of the text, and a
  // column past the end is cut to it.
  const auto OffsetOf = [&](const TOutlineEntry& Entry) {
    if (Entry.Line < 1 || Entry.Line > Lines.LineCount()) return Bytes.size();
    return std::min(
        Lines.LineStart(Entry.Line) + static_cast<size_t>(std::max(Entry.Column - 1, 0)),
        Bytes.size());
  };
  const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
  TTextColumns Columns(Text);
  const auto Convert = [&](int Line, int ByteColumn) {
    return Columns.ToUnit(Line, TColumnUnit::cuByte, std::max(ByteColumn - 1, 0), Unit) + 1;
  };
  // The node of Entry, its end before the offset Before.
  const auto NodeOf = [&](const TOutlineEntry& Entry, size_t Before) {
    TOutlineNode Node;
    Node.Entry = Entry;
    const size_t Start = OffsetOf(Entry);
    // End is exclusive and leaves at least one byte, even when the next entry starts at the same
    // place. With Start 10, Before 20 and blanks at 17 to 19, End drops to 17 and the last byte is
    // 16. The bound Start + 1 also keeps the trimming loop from reading past the text when Start
    // is its end.
    size_t End = std::max(Before, Start + 1);
    while (End > Start + 1 && Blank(Bytes[End - 1])) --End;
    const size_t Last = std::min(End - 1, Bytes.empty() ? 0 : Bytes.size() - 1);
    Lines.Place(Last, Node.EndLine, Node.EndColumn);
    // Empty text has no last byte, so the end column becomes 0, which also skips the conversion
    // below.
    if (Bytes.empty()) Node.EndColumn = 0;
    if (Node.Entry.Column > 0) Node.Entry.Column = Convert(Entry.Line, Entry.Column);
    if (Node.EndColumn > 0) Node.EndColumn = Convert(Node.EndLine, Node.EndColumn);
    return Node;
  };
  std::vector<TOutlineNode> Tree;
  for (size_t I = 0; I < Outline.size();) {
    const bool Section = Outline[I].Kind == TOutlineKind::okSection;
    size_t Next = I + 1;
    if (Section)
      while (Next < Outline.size() && Outline[Next].Kind != TOutlineKind::okSection) ++Next;
    // For a section this is the start of the next section, so its range covers its children; for a
    // root entry outside one, the start of the next entry. The last child of a section ends at the
    // same bound.
    const size_t Before = Next < Outline.size() ? OffsetOf(Outline[Next]) : Bytes.size();
    TOutlineNode Node = NodeOf(Outline[I], Before);
    if (Section)
      for (size_t C = I + 1; C < Next; ++C)
        Node.Children.push_back(
            NodeOf(Outline[C], C + 1 < Next ? OffsetOf(Outline[C + 1]) : Before));
    Tree.push_back(std::move(Node));
    I = Next;
  }
  return Tree;
}

std::string OutlineTextOf(const TFileText& Text, std::string_view FileName, TColumnUnit Unit) {
  return OutlineText(OutlineOf(Text, FileName, Unit));
}

// Sorts the occurrences into one list per symbol in a single pass, which keeps file order within
// each symbol and avoids a search of all occurrences for each. Every occurrence must carry a valid
// symbol index, as it is used unchecked. A symbol without occurrences still gets its line, ending
// at the colon.
std::string SymbolTableText(const TGrammarModel& Model) {
  std::vector<std::vector<int>> Uses(Model.Symbols.size());
  for (size_t I = 0; I < Model.Occurrences.size(); ++I)
    Uses[static_cast<size_t>(Model.Occurrences[I].Symbol)].push_back(static_cast<int>(I));
  std::string Out;
  for (size_t S = 0; S < Model.Symbols.size(); ++S) {
    const TSymbol& Symbol = Model.Symbols[S];
    Printable(Out, Symbol.Name);
    Out += ' ';
    Out += SymbolKindName(Symbol.Kind);
    auto Place = [&](int Occurrence) {
      const TOccurrence& O = Model.Occurrences[static_cast<size_t>(Occurrence)];
      return std::to_string(O.Line) + ':' + std::to_string(O.Column);
    };
    // Index 0 is a valid occurrence, and only -1 means none, hence the comparison with >= here and
    // for the alias.
    if (Symbol.Definition >= 0) Out += " def " + Place(Symbol.Definition);
    if (Symbol.AliasOf >= 0)
      Out += " alias of " + Model.Symbols[static_cast<size_t>(Symbol.AliasOf)].Name;
    Out += ':';
    for (int O : Uses[S]) {
      Out += ' ' + Place(O) + ' ';
      Out += OccurrenceRoleName(Model.Occurrences[static_cast<size_t>(O)].Role);
    }
    Out += '\n';
  }
  return Out;
}
