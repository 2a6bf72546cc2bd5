#pragma once

#include "ListPanel.h"

class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDocumentSlot;
class TGrammarConflicts;

// The Conflicts panel: a dock of the main window, hidden at start, listing the conflicts and
// rules never reduced of the Yacc page's grammar under a line that says what is known ("1
// shift/reduce conflict", "No conflicts", "The grammar has errors...", "The last check
// failed: ..."). Each conflict is a row with its rule's line, the rule's text and its kind,
// state and token, in the order of the rules' lines; under it its rule, the rules it competes
// with and their lines, the example, its readings and the advice (for a reduce/reduce conflict
// too: which rule the generator prefers and how to make one unreachable or merge them). Choosing a
// row (a click, or Enter) shows the Yacc page and selects the conflict's rules in the editor. It
// follows the slot's conflicts by itself.
class TConflictsPanel : public TListPanel {
  Q_OBJECT
 public:
  // Conflicts are those of Slot's grammar.
  TConflictsPanel(QTabWidget& Pages, TDocumentSlot& Slot, TGrammarConflicts& Conflicts,
                  QWidget* Parent = nullptr);

  // Lists the findings again (the slot's conflicts call for it when they change).
  void Refresh() override;
  void Choose(const QTreeWidgetItem* Row);
  void ChooseRow(const QTreeWidgetItem* Row) override { Choose(Row); }

  QLabel* SummaryLabel;
  QTreeWidget* List;

 private:
  QTabWidget& FPages;
  TDocumentSlot& FSlot;
  TGrammarConflicts& FConflicts;
};

// The panel's line over its list for the slot's conflicts.
QString ConflictSummaryText(const TGrammarConflicts& Conflicts);
