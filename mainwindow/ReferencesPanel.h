#pragma once

#include <QList>
#include <QString>

#include "ListPanel.h"
#include "MemoPlaces.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TDocumentSlot;

// The References panel: a dock of the main window, hidden until references are first asked
// for, listing every occurrence of one symbol (on its own page, and on the other page when the
// pages are a pair) under a line naming the symbol and their count. Choosing a row (a click,
// or Enter) goes to its place as the edits since have moved it; a page's rows go when its
// text is replaced (Open, New, a reload).
class TReferencesPanel : public TListPanel {
  Q_OBJECT
 public:
  struct TReference {
    TDocumentSlot* Slot = nullptr;
    QString Page;              // the page's tab text
    int Line = 0;              // 0-based
    int Index = 0;             // byte index in the line
    QString Role;              // "declaration", "use", "return", ...
    QString Text;              // the line, trimmed
    TMemoPlaces::TPlace Mark;  // where it is now (set by Show)
  };

  explicit TReferencesPanel(QWidget* Parent = nullptr);

  // Lists the references of Name (replacing the last list) and shows the panel.
  void Show(const QString& Name, const QList<TReference>& References);
  const QList<TReference>& References() const { return FReferences; }
  // Goes to the row's place.
  void Choose(const QTreeWidgetItem* Row);
  void ChooseRow(const QTreeWidgetItem* Row) override { Choose(Row); }

  QLabel* Title;
  QTreeWidget* List;

 Q_SIGNALS:
  void ReferenceChosen(TDocumentSlot* Slot, int Line, int Index);

 private:
  void Fill();
  void Forget(const TDocumentSlot* Slot);

  QString FName;
  QList<TReference> FReferences;
  QList<QMetaObject::Connection> FWatches;  // on the listed pages' new texts
};
