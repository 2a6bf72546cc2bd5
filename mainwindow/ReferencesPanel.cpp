/*
 * Lists the places where a symbol occurs and emits ReferenceChosen with the chosen one's present
 * position. Show marks each place in its editor, so that later edits move it, and watches each
 * listed editor for replaced text, upon which Forget drops that page's references. Fill gives each
 * row its index in FReferences, by which Choose finds the mark; every change to that list must
 * therefore be followed by Fill.
 */
#include "ReferencesPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DCMemo.h"
#include "DocumentSlot.h"

namespace {

constexpr int RowRole = Qt::UserRole;

}  // namespace

TReferencesPanel::TReferencesPanel(QWidget* Parent)
    : TListPanel(QStringLiteral("References"), "ReferencesPanel", Parent) {
  Title = AddLabel("ReferencesTitle");
  List = AddTree("ReferenceList", {QStringLiteral("Page"), QStringLiteral("Place"),
                                   QStringLiteral("Role"), QStringLiteral("Line")});
}

void TReferencesPanel::Show(const QString& Name, const QList<TReference>& References) {
  // Watches of the last list must go first, or a page listed again would call Forget once for
  // every earlier Show.
  for (const QMetaObject::Connection& Watch : FWatches) disconnect(Watch);
  FWatches.clear();
  QList<const TDocumentSlot*> Listed;  // the old rows' places go page by page, in one call each
  for (const TReference& R : FReferences)
    if (!Listed.contains(R.Slot)) {
      Listed.append(R.Slot);
      R.Slot->Memo->Places().RemoveList();
    }
  FName = Name;
  // Replaced only now, as the loop above needs the old references to know which editors hold
  // marks.
  FReferences = References;
  QList<const TDocumentSlot*> Watched;
  for (TReference& R : FReferences) {
    R.Mark = R.Slot->Memo->Places().AddToList(R.Line, R.Index);
    // Every reference gets a mark but each page only one watch: five references on one page make
    // five marks and one connection.
    if (Watched.contains(R.Slot)) continue;
    Watched.append(R.Slot);
    const TDocumentSlot* Slot = R.Slot;
    FWatches.append(
        connect(Slot->Memo, &TDCMemo::TextReplaced, this, [this, Slot] { Forget(Slot); }));
  }
  Fill();
  show();
  raise();
}

void TReferencesPanel::Forget(const TDocumentSlot* Slot) {
  // References on the other page stay, but their indices may shift, so the rows are made anew.
  FReferences.removeIf([Slot](const TReference& R) { return R.Slot == Slot; });
  Fill();
}

void TReferencesPanel::Fill() {
  List->clear();
  QList<QTreeWidgetItem*> Rows;
  for (int I = 0; I < FReferences.size(); ++I) {
    const TReference& R = FReferences[I];
    auto* Row = new QTreeWidgetItem(
        {R.Page, QStringLiteral("%1:%2").arg(R.Line + 1).arg(R.Index + 1), R.Role, R.Text});
    Row->setData(0, RowRole, I);
    Rows.append(Row);
  }
  List->addTopLevelItems(Rows);
  const qsizetype Count = FReferences.size();
  Title->setText(QStringLiteral("%1: %2 %3")
                     .arg(FName)
                     .arg(Count)
                     .arg(Count == 1 ? QStringLiteral("reference") : QStringLiteral("references")));
}

void TReferencesPanel::Choose(const QTreeWidgetItem* Row) {
  if (!Row) return;
  const int I = Row->data(0, RowRole).toInt();
  if (I < 0 || I >= FReferences.size()) return;
  const TReference& R = FReferences[I];
  int Line = 0, Index = 0;
  // When the mark no longer leads to a place, nothing is emitted and the choice has no effect.
  if (R.Slot->Memo->Places().Find(R.Mark, Line, Index)) Q_EMIT ReferenceChosen(R.Slot, Line, Index);
}
