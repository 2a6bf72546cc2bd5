#pragma once

#include <QString>

#include "Feature.h"
#include "GrammarModels.h"

class QAction;
class TConflictsPanel;
class TDocumentSlot;
class TGrammarConflicts;
class TGrammarNavigator;
class TStatesPanel;
class TSyntaxDiagramPanel;

// Pictures of the Yacc page's grammar, one unit of the window: the Syntax Diagram panel drawing
// the rule at the caret (the Outline puts the caret on a rule too), following the model of the
// text a quarter of a second after the last keystroke; a click on a box goes to the symbol's
// rule or declaration, or, for a token the scanner returns when the pages are a pair, to the
// scanner's return of it. View, Save Syntax Diagrams... writes every rule's diagram into one
// HTML page or one SVG. The States panel lists the parser's states of the listing the
// conflicts were read from (no run of the generator of its own); a conflict chosen in the
// Conflicts panel shows its state, an item its rule. Both panels are hidden at start and opened
// from the View menu. It uses the grammar models and the conflicts.
class TPicturesFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TPicturesFeature(TFeatureHost& Host);
  ~TPicturesFeature() override;

  // Draws the rule at the Yacc page's caret (the last diagram stays while the caret is outside
  // the rules).
  void FollowCaret();
  // Goes where a box of the diagram leads.
  void GoToSymbol(const TSnapshotPtr& Snapshot, int Symbol);
  // Puts the Yacc page's caret on the rule of the listing's number.
  void GoToRule(int Rule);
  // The states of the grammar's conflicts' listing, or why there are none.
  void TakeListing();
  // Asks for a file and writes every diagram into it (HTML or SVG by its extension).
  void SaveDiagrams();
  // Writes the diagrams of the Yacc page's text into Path; false with Why.
  bool WriteDiagrams(const QString& Path, QString& Why);

  TSyntaxDiagramPanel* DiagramPanel;
  TStatesPanel* StatesPanel;
  QAction* SyntaxDiagram1;
  QAction* States1;
  QAction* SaveSyntaxDiagrams1;

 private:
  TDocumentSlot& FLex;
  TDocumentSlot& FYacc;
  TGrammarModels& FModels;
  TGrammarNavigator& FNavigator;
  TGrammarConflicts& FConflicts;
  TConflictsPanel& FConflictsPanel;
};
