#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <vector>

#include "GrammarModels.h"
#include "MemoPlaces.h"

class QTabWidget;
class TDocumentSlot;
class TReferencesPanel;

// Finding one's way in the pages' grammars, from their models: go to the definition of the
// symbol at the caret (on its page, or across the pair of pages), its references, Back to
// where each jump started, folding, and the places of the symbol at the caret
// highlighted while the caret moves.
//
// A definition: a nonterminal's rule, a token's or literal's declaration, a scanner's named
// expression or start condition. A symbol with none on its page, or at its own definition,
// goes to its counterpart on the other page when the pages are a pair: a token the scanner
// returns to its declaration in the grammar, a token of the grammar to the scanner's first
// return of it, a quoted character to its declaration or first use there.
class TGrammarNavigator : public QObject {
  Q_OBJECT
 public:
  TGrammarNavigator(TGrammarModels& Models, QTabWidget& Pages,
                    const QList<std::pair<TDocumentSlot*, QString>>& Slots,
                    TReferencesPanel& References, QObject* Parent = nullptr);

  // Go to Definition (F12), for the symbol at the caret; at a 0-based line and byte index
  // (Ctrl+click puts the caret there first).
  void GoToDefinition(TDocumentSlot& Slot);
  void GoToDefinitionAt(TDocumentSlot& Slot, int Line, int Index);
  // Find References (Shift+F12): every occurrence of the symbol at the caret in the References
  // panel.
  void FindReferences(TDocumentSlot& Slot);
  // Back (Alt+Left): the caret goes where it was before the last jump, as the edits since have
  // moved that place; places on a text since replaced (Open, New, a reload) are passed over.
  void Back();
  int BackCount() const { return static_cast<int>(FBack.size()); }
  // Forward (Alt+Right): undoes a Back, to where the caret was before it; a new jump forgets
  // the places ahead. Kept with the edits as Back's are.
  void Forward();
  int ForwardCount() const { return static_cast<int>(FForward.size()); }

  void FoldAll(TDocumentSlot& Slot);
  void UnfoldAll(TDocumentSlot& Slot);
  // The range at the caret (TMemoFolding::FoldAtCaret, UnfoldAtCaret).
  void FoldAtCaret(TDocumentSlot& Slot);
  void UnfoldAtCaret(TDocumentSlot& Slot);

  // A jump: shows the slot's page and puts its caret on the 0-based line and byte index
  // (unfolding what hides it), after keeping where the caret was for Back.
  void JumpTo(TDocumentSlot& Slot, int Line, int Index);

 private:
  struct TPlace {
    TDocumentSlot* Slot = nullptr;
    int Line = 0;
    int Index = 0;
    bool operator==(const TPlace&) const = default;
  };
  struct TSymbolAt {
    TSnapshotPtr Snapshot;
    int Occurrence = -1;
    int Symbol = -1;
  };
  TSymbolAt SymbolAt(TDocumentSlot& Slot, int Line, int Index);
  TPlace CaretPlace(TDocumentSlot& Slot) const;
  void PutCaret(const TPlace& Place);
  QString PageName(const TDocumentSlot& Slot) const;
  void Highlight(TDocumentSlot& Slot);

  TGrammarModels& FModels;
  QTabWidget& FPages;
  QList<std::pair<TDocumentSlot*, QString>> FSlots;
  TReferencesPanel& FReferences;
  // Where the caret was before each jump, kept with the edits.
  struct TBack {
    TDocumentSlot* Slot = nullptr;
    TMemoPlaces::TPlace Mark;
  };
  bool Find(const TBack& Back, TPlace& Place) const;
  // The slot whose page is shown; Otherwise when none of ours is.
  TDocumentSlot& ShownSlot(TDocumentSlot& Otherwise) const;
  // Adds Place to Stack unless it is its last place already; the oldest go past the limit.
  void Keep(std::vector<TBack>& Stack, const TPlace& Place);
  void Drop(std::vector<TBack>& Stack);
  // Back and Forward: the caret goes to From's last place still in its text, and the place it
  // leaves goes on To. Whether there was one.
  bool Step(std::vector<TBack>& From, std::vector<TBack>& To);
  std::vector<TBack> FBack;
  std::vector<TBack> FForward;
  // What each page's editor highlights now: the symbol of a model.
  struct THighlighted {
    TDocumentSlot* Slot = nullptr;
    TSnapshotPtr Snapshot;
    int Symbol = -1;
  };
  std::vector<THighlighted> FHighlighted;
};

// The places of a symbol and of the occurrence that defines it, for the rules above: Find the
// symbol's definition in From's model, or its counterpart's place in To's (null when the pages
// are no pair). Returns the occurrence and whether it is To's; -1 when there is none.
struct TDefinitionPlace {
  int Occurrence = -1;
  bool Across = false;
};
TDefinitionPlace DefinitionPlace(const TGrammarSnapshot& From, int Occurrence,
                                 const TGrammarSnapshot* To);
