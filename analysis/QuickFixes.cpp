/*
 * Offers edits that would settle a message about a grammar or the page paired with it.
 * QuickFixesFor finds the symbol the message is about, then chooses fixes by the message's wording
 * and code; the helpers work out each fix as offsets into the unchanged text. Edits are kept by
 * page, 0 for the message's own and 1 for its pair, and Describe finally adds each edited line's
 * before and after text. Nothing here changes the pages themselves.
 */
#include "QuickFixes.h"

#include <algorithm>

namespace {

// The result points into Model.Occurrences, which RemoveDeclaration relies on to work out its
// index.
const TOccurrence* OccurrenceOfMessage(const TGrammarModel& Model, const TMessage& Message) {
  const int Found = OccurrenceAt(Model, Message.Line, std::max(Message.Column, 1));
  if (Found >= 0) return &Model.Occurrences[static_cast<std::size_t>(Found)];
  // A message without its column: the line's first symbol.
  for (const TOccurrence& O : Model.Occurrences)
    if (O.Line == Message.Line) return &O;
  return nullptr;
}

// The offset of the line's break, or the text's end on a last line without one, so text inserted
// there stays ahead of the break.
std::size_t LineEndOf(std::string_view Text, int Line) {
  const std::size_t Start = OffsetOf(Text, {Line, TByteColumn(0)});
  const std::size_t End = Text.find_first_of("\r\n", Start);
  return End == std::string_view::npos ? Text.size() : End;
}

// The text's line break (its first one, else LF).
std::string BreakOf(std::string_view Text) {
  const std::size_t At = Text.find_first_of("\r\n");
  if (At == std::string_view::npos || Text[At] == '\n') return "\n";
  // A CR followed by LF is one break; a CR alone is a break of its own. Inserted lines thus end as
  // the text's first line does.
  return At + 1 < Text.size() && Text[At + 1] == '\n' ? "\r\n" : "\r";
}

// An insertion is an edit that replaces zero bytes.
TTextEdit Insert(std::string_view Text, std::size_t At, std::string New) {
  return {At, 0, std::move(New), PlaceOf(Text, At), {}, {}};
}

// Declares Name as a token in Grammar: a new %token line after the last untagged %token
// declaration, else before the rules' "%%".
std::vector<TTextEdit> DeclareToken(const THelpPage& Grammar, const std::string& Name) {
  const TGrammarModel& Model = *Grammar.Model;
  const std::string Break = BreakOf(Grammar.Text);
  int After = 0;
  for (const TDeclaration& D : Model.Declarations)
    if (D.Kind == TDeclarationKind::dkToken && D.Tag.empty())
      After = std::max(After, D.Place.EndLine > 0 ? D.Place.EndLine : D.Place.Line);
  if (After > 0)
    return {Insert(Grammar.Text, LineEndOf(Grammar.Text, After), Break + "%token " + Name)};
  for (const TSection& Section : Model.Sections)
    if (Section.Kind == TSectionKind::scRules)
      return {Insert(Grammar.Text, OffsetOf(Grammar.Text, {Section.FirstLine, TByteColumn(0)}),
                     "%token " + Name + Break)};
  return {};
}

// A rule for Name after the last rule.
std::vector<TTextEdit> AddRule(const THelpPage& Grammar, const std::string& Name) {
  const TGrammarModel& Model = *Grammar.Model;
  if (Model.Rules.empty()) return {};
  const std::string Break = BreakOf(Grammar.Text);
  const TRule& Last = Model.Rules.back();
  const int Line = Last.Place.EndLine > 0 ? Last.Place.EndLine : Last.Place.Line;
  // Inserted at the end of the last rule's line: the first break ends that line and the second
  // leaves a blank line before the new rule.
  return {Insert(Grammar.Text, LineEndOf(Grammar.Text, Line),
                 Break + Break + Name + " : /* empty */" + Break + "  ;")};
}

// Removes the token's name from its declaration, or the declaration's line when it is its only
// name.
std::vector<TTextEdit> RemoveDeclaration(const THelpPage& Grammar, const TOccurrence& Occurrence) {
  const TGrammarModel& Model = *Grammar.Model;
  // Declarations list their names as indexes into Model.Occurrences, so the reference has to be an
  // element of that very vector, not a copy.
  const int Index = static_cast<int>(&Occurrence - Model.Occurrences.data());
  for (const TDeclaration& D : Model.Declarations) {
    if (std::find(D.Occurrences.begin(), D.Occurrences.end(), Index) == D.Occurrences.end())
      continue;
    const std::string_view Text = Grammar.Text;
    // The whole line goes only if the declaration starts and ends on it and names nothing else.
    if (D.Occurrences.size() == 1 && D.Place.Line == Occurrence.Line &&
        (D.Place.EndLine <= 0 || D.Place.EndLine == D.Place.Line)) {
      const std::size_t Begin = OffsetOf(Text, {D.Place.Line, TByteColumn(0)});
      std::size_t End = LineEndOf(Text, D.Place.Line);
      // Takes the break along, be it CR LF, CR or LF, so that no empty line stays behind.
      if (End < Text.size() && Text[End] == '\r') ++End;
      if (End < Text.size() && Text[End] == '\n') ++End;
      return {{Begin, End - Begin, "", PlaceOf(Text, Begin), {}, {}}};
    }
    // The blanks before the name go with it: removing B from "%token A B C" leaves "%token A C".
    std::size_t Begin =
        OffsetOf(Text, {Occurrence.Line, TByteColumn::FromOneBased(Occurrence.Column)});
    const std::size_t End = Begin + static_cast<std::size_t>(Occurrence.Length);
    while (Begin > 0 && (Text[Begin - 1] == ' ' || Text[Begin - 1] == '\t')) --Begin;
    return {{Begin, End - Begin, "", PlaceOf(Text, Begin), {}, {}}};
  }
  return {};
}

// Each edit's line before and after (a fix's edits are on distinct lines).
void Describe(std::string_view Text, std::vector<TTextEdit>& Edits) {
  for (TTextEdit& E : Edits) {
    const std::size_t Begin = OffsetOf(Text, {E.Place.Line, TByteColumn(0)});
    const std::size_t End = LineEndOf(Text, E.Place.Line);
    // An edit that deletes a line also covers its break, which lies past End; OldLine is stretched
    // to hold all the edit touches.
    E.OldLine = std::string(Text.substr(Begin, std::max(End, E.Begin + E.Length) - Begin));
    TTextEdit Local = E;
    // ApplyEdits gets only this line, so the offset is made relative to it: an edit at 47 in a
    // line starting at 40 becomes 7.
    Local.Begin -= Begin;
    E.NewLine = ApplyEdits(E.OldLine, {Local});
  }
}

}  // namespace

std::vector<TQuickFix> QuickFixesFor(const THelpPage& Page, const THelpPage* Pair,
                                     const TMessage& Message) {
  std::vector<TQuickFix> Fixes;
  const TGrammarModel& Model = *Page.Model;
  const TOccurrence* O = OccurrenceOfMessage(Model, Message);
  if (!O) return Fixes;
  const std::string& Name = Model.Symbols[static_cast<std::size_t>(O->Symbol)].Name;
  // A name in quotes is a literal such as '+'; no declaration or rule is offered for it.
  const bool Quoted = !Name.empty() && (Name[0] == '\'' || Name[0] == '"');
  const bool Grammar = Model.Language == TGrammarLanguage::glYacc;
  const auto Add = [&Fixes](std::string Title, std::vector<TTextEdit> Edits, std::size_t On) {
    // A helper returns no edits when it finds no place for them, and then no fix is offered.
    if (Edits.empty()) return;
    TQuickFix Fix{std::move(Title), {}};
    Fix.Edits[On] = std::move(Edits);
    Fixes.push_back(std::move(Fix));
  };
  // The name a "did you mean" suggests, in place of the one at the message.
  const std::string_view Said = Message.Text;
  const std::size_t Mean = Said.find("did you mean ");
  if (Mean != std::string_view::npos) {
    // 13 is the length of "did you mean ". In "did you mean expr?" the name runs from there to the
    // question mark; without one, Near is empty and nothing is offered.
    const std::size_t Begin = Mean + 13;
    const std::size_t End = Said.find('?', Begin);
    const std::string Near(Said.substr(Begin, End == std::string_view::npos ? 0 : End - Begin));
    // A suggestion with a space is not a single name and cannot replace one.
    if (!Near.empty() && Near != Name && Near.find(' ') == std::string::npos) {
      const std::size_t At = OffsetOf(Page.Text, {O->Line, TByteColumn::FromOneBased(O->Column)});
      Add("Replace " + Name + " with " + Near,
          {{At, static_cast<std::size_t>(O->Length), Near, PlaceOf(Page.Text, At), {}, {}}}, 0);
    }
  }
  if (Message.Code == "undeclared" && Grammar && !Quoted) {
    Add("Declare " + Name + " as a token", DeclareToken(Page, Name), 0);
    Add("Add a rule for " + Name, AddRule(Page, Name), 0);
  } else if (Message.Code == "unknown-token" && !Grammar && !Quoted && Pair &&
             Pair->Model->Language == TGrammarLanguage::glYacc) {
    // The edit belongs to the paired grammar, hence index 1; its offsets count in Pair's text.
    Add("Declare " + Name + " in " + Pair->Name, DeclareToken(*Pair, Name), 1);
  } else if (Message.Code == "unused-token" && Grammar &&
             O->Role == TOccurrenceRole::orDeclaration) {
    Add("Remove the declaration of " + Name, RemoveDeclaration(Page, *O), 0);
  }
  // Each set of edits is described against the text its offsets were taken from. Without a pair,
  // Edits[1] is empty, as the one fix that fills it requires Pair.
  for (TQuickFix& Fix : Fixes) {
    Describe(Page.Text, Fix.Edits[0]);
    if (Pair) Describe(Pair->Text, Fix.Edits[1]);
  }
  return Fixes;
}
