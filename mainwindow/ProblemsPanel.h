#pragma once

#include <QList>
#include <QString>

#include "ListPanel.h"

class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDiagnostics;
class TDocumentSlot;

// The Problems panel: a dock of the main window, hidden at start, listing the messages of
// every page (page, line:column, severity, text; errors first, then by page and place, or by the
// column whose header the user clicked) under their count ("2 errors, 6 shift/reduce
// conflicts", "No problems"), and what the pages' live checks have to say (a check ended after
// its time, a generator to install). Choosing a message (a click, or Enter) shows its page and
// puts the caret on its place. It follows the slots' diagnostics by itself.
class TProblemsPanel : public TListPanel {
  Q_OBJECT
 public:
  struct TPage {
    QString Name;  // the page's tab text
    TDocumentSlot* Slot = nullptr;
    TDiagnostics* Diagnostics = nullptr;  // the slot's
  };
  TProblemsPanel(QTabWidget& Pages, const QList<TPage>& PageList, QWidget* Parent = nullptr);

  // Lists the messages again (the slots' diagnostics call for it when they change).
  void Refresh() override;
  // Shows the page of the row's message and goes to its place.
  void Choose(const QTreeWidgetItem* Row);
  void ChooseRow(const QTreeWidgetItem* Row) override { Choose(Row); }

  QLabel* CountLabel;   // the count over all pages
  QLabel* NoticeLabel;  // the live checks' notices, one line per page; hidden when none
  QTreeWidget* List;

 private:
  QTabWidget& FPages;
  QList<TPage> FPageList;
  int FSortColumn = 2;  // the severity
  bool FDescending = false;
};
