/*
 * Turns a caret position into a symbol of the page's grammar model, and that symbol into a jump, a
 * list of references or highlighted boxes. The editor side counts lines and byte indexes from 0,
 * the model's occurrences from 1, so code that crosses between them adds or subtracts one. Jumps
 * go through JumpTo, which puts the place left behind on FBack; Step then carries places between
 * FBack and FForward. A stack entry holds only a mark kept by its memo, so an entry leaving a
 * stack must have its mark removed there too.
 */
#include "GrammarNavigation.h"

#include <QTabWidget>
#include <algorithm>

#include "DCMemo.h"
#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "MemoFolding.h"
#include "MemoJump.h"
#include "MemoMarkers.h"
#include "MemoOccurrences.h"
#include "ReferencesPanel.h"

namespace {

using SB = QsciScintillaBase;

// Back keeps this many places; the oldest go first.
constexpr size_t BackLimit = 100;

QString Text(std::string_view Bytes) {
  return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

// Symbol must be a valid index: a -1 would turn into a huge size_t here, so callers test for it
// first.
QString NameOf(const TGrammarModel& Model, int Symbol) {
  return Text(Model.Symbols[static_cast<size_t>(Symbol)].Name);
}

}  // namespace

// Tries the page's own definition, then the counterpart's on the other page. An occurrence that is
// itself the definition falls through to the second step: with Occurrence 3 and Definition 3, the
// answer is across if To has a place for it. Otherwise it is {3, false}, which GoToDefinitionAt
// recognizes as already being there.
TDefinitionPlace DefinitionPlace(const TGrammarSnapshot& From, int Occurrence,
                                 const TGrammarSnapshot* To) {
  const int Symbol = From.Model.Occurrences[static_cast<size_t>(Occurrence)].Symbol;
  const int Definition = DefinitionOf(From.Model, Symbol);
  if (Definition >= 0 && Definition != Occurrence) return {Definition, false};
  if (To) {
    const int Counterpart = CounterpartSymbol(From.Model, Symbol, To->Model);
    if (Counterpart >= 0) {
      int Target = DefinitionOf(To->Model, Counterpart);
      // No declaration there: a scanner's first return of it, else its first occurrence.
      const std::span<const int> All = To->OccurrencesOf(Counterpart);
      if (Target < 0) {
        const auto Return = std::find_if(All.begin(), All.end(), [&](int O) {
          return To->Model.Occurrences[static_cast<size_t>(O)].Role == TOccurrenceRole::orReturn;
        });
        Target = Return != All.end() ? *Return : All.empty() ? -1 : All.front();
      }
      if (Target >= 0) return {Target, true};
    }
  }
  return {Definition, false};
}

TGrammarNavigator::TGrammarNavigator(TGrammarModels& Models, QTabWidget& Pages,
                                     const QList<std::pair<TDocumentSlot*, QString>>& Slots,
                                     TReferencesPanel& References, QObject* Parent)
    : QObject(Parent), FModels(Models), FPages(Pages), FSlots(Slots), FReferences(References) {
  for (const auto& [Slot, Name] : FSlots) {
    // The null snapshot equals no real one, so the first Highlight of a slot gets past its
    // nothing-changed test.
    FHighlighted.push_back({Slot, nullptr, -1});
    TDocumentSlot* S = Slot;
    connect(Slot->Memo, &QsciScintilla::cursorPositionChanged, this, [this, S] { Highlight(*S); });
  }
  // A new model can change the symbol under a caret that has not moved, so the cursor signal alone
  // would leave old boxes standing.
  connect(&FModels, &TGrammarModels::Rebuilt, this,
          [this](TDocumentSlot* Slot) { Highlight(*Slot); });
}

QString TGrammarNavigator::PageName(const TDocumentSlot& Slot) const {
  for (const auto& [S, Name] : FSlots)
    if (S == &Slot) return Name;
  return {};
}

TGrammarNavigator::TPlace TGrammarNavigator::CaretPlace(TDocumentSlot& Slot) const {
  // In bytes, as the model counts: the editor's own line and index count characters.
  const TDCMemo& Memo = *Slot.Memo;
  const long Position = Memo.SendScintilla(SB::SCI_GETCURRENTPOS);
  const long Line =
      Memo.SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Position));
  const long Start = Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line));
  return {&Slot, static_cast<int>(Line), static_cast<int>(Position - Start)};
}

// The snapshot is returned along with the indexes because Occurrence and Symbol mean something
// only in that snapshot's model.
TGrammarNavigator::TSymbolAt TGrammarNavigator::SymbolAt(TDocumentSlot& Slot, int Line, int Index) {
  TSymbolAt At;
  At.Snapshot = FModels.Current(Slot);
  const TGrammarModel& Model = At.Snapshot->Model;
  // On a name, or just after its end.
  At.Occurrence = OccurrenceAt(Model, Line + 1, Index + 1);
  // For a name in columns 5 to 7, a caret just after it has Index 7. Column 8 misses, and passing
  // Index unchanged asks for column 7, the name's last character. At Index 0 there is no column
  // before.
  if (At.Occurrence < 0 && Index > 0) At.Occurrence = OccurrenceAt(Model, Line + 1, Index);
  if (At.Occurrence >= 0) At.Symbol = Model.Occurrences[static_cast<size_t>(At.Occurrence)].Symbol;
  return At;
}

void TGrammarNavigator::PutCaret(const TPlace& Place) {
  FPages.setCurrentWidget(Place.Slot->Page);
  ShowLine(*Place.Slot->Memo, Place.Line, Place.Index);
  Place.Slot->Memo->setFocus(Qt::OtherFocusReason);
}

TDocumentSlot& TGrammarNavigator::ShownSlot(TDocumentSlot& Otherwise) const {
  for (const auto& [S, Name] : FSlots)
    if (S->Page == FPages.currentWidget()) return *S;
  return Otherwise;
}

// A last entry whose mark is no longer found does not count as a duplicate, so Place is added
// after it. At 100 entries the oldest goes before the push, which keeps the size at 100.
void TGrammarNavigator::Keep(std::vector<TBack>& Stack, const TPlace& Place) {
  TPlace Last;
  if (!Stack.empty() && Find(Stack.back(), Last) && Last == Place) return;
  if (Stack.size() >= BackLimit) {
    // The mark goes first: once the entry is erased, nothing here could name it to the memo.
    Stack.front().Slot->Memo->Places().Remove(Stack.front().Mark);
    Stack.erase(Stack.begin());
  }
  Stack.push_back({Place.Slot, Place.Slot->Memo->Places().Add(Place.Line, Place.Index)});
}

void TGrammarNavigator::Drop(std::vector<TBack>& Stack) {
  for (const TBack& Entry : Stack) Entry.Slot->Memo->Places().Remove(Entry.Mark);
  Stack.clear();
}

void TGrammarNavigator::JumpTo(TDocumentSlot& Slot, int Line, int Index) {
  // The place to return to is on the page being shown, which need not be Slot: a jump from the
  // grammar to the scanner must come back to the grammar.
  const TPlace From = CaretPlace(ShownSlot(Slot));
  const TPlace To{&Slot, Line, Index};
  // A jump to where the caret already stands leaves both stacks alone, so the places ahead survive
  // it.
  if (From != To) {
    Keep(FBack, From);
    // A new jump starts a new way: the places Back left are no longer ahead.
    Drop(FForward);
  }
  PutCaret(To);
}

bool TGrammarNavigator::Find(const TBack& Back, TPlace& Place) const {
  Place.Slot = Back.Slot;
  return Back.Slot->Memo->Places().Find(Back.Mark, Place.Line, Place.Index);
}

// Entries are used up as they are tried. With A and then B on From and B's text replaced, B is
// dropped, the caret goes to A, and the place it left is put on To. False means From has been
// emptied without the caret moving.
bool TGrammarNavigator::Step(std::vector<TBack>& From, std::vector<TBack>& To) {
  while (!From.empty()) {
    // A copy, since pop_back destroys the entry while its slot and mark are still needed.
    const TBack Last = From.back();
    From.pop_back();
    TPlace Place;
    const bool Found = Find(Last, Place);
    Last.Slot->Memo->Places().Remove(Last.Mark);
    if (Found) {
      // Must come before PutCaret, which changes both the shown page and the caret that are
      // recorded here.
      Keep(To, CaretPlace(ShownSlot(*Place.Slot)));
      PutCaret(Place);
      return true;
    }
  }
  return false;
}

void TGrammarNavigator::Back() {
  if (Step(FBack, FForward)) return;
  // The message goes to the page being shown; when that is none of the slots' pages, nothing is
  // said.
  for (const auto& [S, Name] : FSlots)
    if (S->Page == FPages.currentWidget())
      S->Memo->Markers().ShowAtCaret(QStringLiteral("No place to go back to"));
}

void TGrammarNavigator::Forward() {
  if (Step(FForward, FBack)) return;
  for (const auto& [S, Name] : FSlots)
    if (S->Page == FPages.currentWidget())
      S->Memo->Markers().ShowAtCaret(QStringLiteral("No place to go forward to"));
}

void TGrammarNavigator::GoToDefinition(TDocumentSlot& Slot) {
  const TPlace Caret = CaretPlace(Slot);
  GoToDefinitionAt(Slot, Caret.Line, Caret.Index);
}

void TGrammarNavigator::GoToDefinitionAt(TDocumentSlot& Slot, int Line, int Index) {
  const TSymbolAt At = SymbolAt(Slot, Line, Index);
  if (At.Symbol < 0) {
    Slot.Memo->Markers().ShowAtCaret(QStringLiteral("No symbol at the caret"));
    return;
  }
  TDocumentSlot& Other = FModels.Other(Slot);
  // Held in a local to the end of the method, because DefinitionPlace gets a bare pointer to it
  // and Model below may refer into it.
  const TSnapshotPtr Across = FModels.Paired() ? FModels.Current(Other) : nullptr;
  const TDefinitionPlace Found = DefinitionPlace(*At.Snapshot, At.Occurrence, Across.get());
  const QString Name = NameOf(At.Snapshot->Model, At.Symbol);
  if (Found.Occurrence < 0) {
    Slot.Memo->Markers().ShowAtCaret(QStringLiteral("No definition of %1").arg(Name));
    return;
  }
  // The symbol asked about is its own definition and the other page offered nothing, so there is
  // nowhere to jump.
  if (!Found.Across && Found.Occurrence == At.Occurrence) {
    Slot.Memo->Markers().ShowAtCaret(QStringLiteral("This is the definition of %1").arg(Name));
    return;
  }
  const TGrammarModel& Model = Found.Across ? Across->Model : At.Snapshot->Model;
  const TOccurrence& O = Model.Occurrences[static_cast<size_t>(Found.Occurrence)];
  JumpTo(Found.Across ? Other : Slot, O.Line - 1, O.Column - 1);
}

void TGrammarNavigator::FindReferences(TDocumentSlot& Slot) {
  const TPlace Caret = CaretPlace(Slot);
  const TSymbolAt At = SymbolAt(Slot, Caret.Line, Caret.Index);
  if (At.Symbol < 0) {
    Slot.Memo->Markers().ShowAtCaret(QStringLiteral("No symbol at the caret"));
    return;
  }
  QList<TReferencesPanel::TReference> List;
  // Appends a symbol's occurrences on one page. Line texts are read from the memo by the
  // snapshot's line numbers, so the snapshot has to be the current one for that text.
  const auto Add = [&List, this](TDocumentSlot& On, const TGrammarSnapshot& Snapshot, int Symbol) {
    for (int Occurrence : Snapshot.OccurrencesOf(Symbol)) {
      const TOccurrence& O = Snapshot.Model.Occurrences[static_cast<size_t>(Occurrence)];
      TReferencesPanel::TReference R;
      R.Slot = &On;
      R.Page = PageName(On);
      R.Line = O.Line - 1;
      R.Index = O.Column - 1;
      R.Role = Text(OccurrenceRoleName(O.Role));
      R.Text = On.Memo->text(R.Line).trimmed().left(200);
      List.append(R);
    }
  };
  Add(Slot, *At.Snapshot, At.Symbol);
  // The other page's references follow this page's, under the counterpart symbol, since symbol
  // indexes differ from model to model.
  if (FModels.Paired()) {
    TDocumentSlot& Other = FModels.Other(Slot);
    const TSnapshotPtr OtherSnapshot = FModels.Current(Other);
    const int Counterpart = CounterpartSymbol(At.Snapshot->Model, At.Symbol, OtherSnapshot->Model);
    if (Counterpart >= 0) Add(Other, *OtherSnapshot, Counterpart);
  }
  FReferences.Show(NameOf(At.Snapshot->Model, At.Symbol), List);
}

void TGrammarNavigator::FoldAll(TDocumentSlot& Slot) {
  FModels.Current(Slot);  // the ranges of the text as it is now
  Slot.Memo->Folding().FoldAll();
}

void TGrammarNavigator::UnfoldAll(TDocumentSlot& Slot) { Slot.Memo->Folding().UnfoldAll(); }

void TGrammarNavigator::FoldAtCaret(TDocumentSlot& Slot) {
  FModels.Current(Slot);  // the ranges of the text as it is now
  Slot.Memo->Folding().FoldAtCaret();
}

void TGrammarNavigator::UnfoldAtCaret(TDocumentSlot& Slot) { Slot.Memo->Folding().UnfoldAtCaret(); }

void TGrammarNavigator::Highlight(TDocumentSlot& Slot) {
  if (!FModels.IsCurrent(Slot)) return;  // the boxes move with the edits until the next model
  const TSnapshotPtr Snapshot = FModels.Latest(Slot);
  const TPlace Caret = CaretPlace(Slot);
  const TGrammarModel& Model = Snapshot->Model;
  // The same lookup as SymbolAt, but on the Latest snapshot, without the call to Current that
  // SymbolAt makes; this runs with each caret move.
  int Occurrence = OccurrenceAt(Model, Caret.Line + 1, Caret.Index + 1);
  if (Occurrence < 0 && Caret.Index > 0)
    Occurrence = OccurrenceAt(Model, Caret.Line + 1, Caret.Index);
  const int Symbol =
      Occurrence >= 0 ? Model.Occurrences[static_cast<size_t>(Occurrence)].Symbol : -1;
  const auto Entry = std::find_if(FHighlighted.begin(), FHighlighted.end(),
                                  [&Slot](const THighlighted& H) { return H.Slot == &Slot; });
  // Moving within one name, or over places without a symbol, changes nothing and stops here. The
  // same symbol number in a new snapshot does go on, as its places may have changed.
  if (Entry == FHighlighted.end() || (Entry->Snapshot == Snapshot && Entry->Symbol == Symbol))
    return;
  Entry->Snapshot = Snapshot;
  Entry->Symbol = Symbol;
  TMemoOccurrences& Boxes = Slot.Memo->Occurrences();
  if (Symbol < 0) {
    Boxes.Clear();
    return;
  }
  std::vector<TMemoOccurrences::TRange> Ranges;
  for (int O : Snapshot->OccurrencesOf(Symbol)) {
    const TOccurrence& Place = Model.Occurrences[static_cast<size_t>(O)];
    Ranges.push_back({Place.Line - 1, Place.Column - 1, Place.Length});
  }
  Boxes.SetRanges(Ranges);
}
