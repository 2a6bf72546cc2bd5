/*
 * Keeps a tooltip on each document page's tab that tells the file name and state. Refresh reads
 * the slots and writes the texts, once at construction and again when the filter on the tab bar
 * sees a tooltip event, before the bar itself handles it.
 */
#include "TabToolTips.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

#include "DocumentSlot.h"
#include "ZarnMain.h"

QString DocumentToolTip(const QString& FileName, bool Modified, bool Vanished) {
  QString Text = FileName.isEmpty() ? QStringLiteral("Untitled") : FileName;
  if (Modified) Text += QStringLiteral(" (modified)");
  if (Vanished) Text += QStringLiteral(" (no longer on disk)");
  return Text;
}

TTabToolTips::TTabToolTips(QTabWidget& Pages, QList<const TDocumentSlot*> Slots)
    : QObject(&Pages), FPages(Pages), FSlots(std::move(Slots)) {
  FPages.tabBar()->installEventFilter(this);
  Refresh();
}

void TTabToolTips::Refresh() {
  for (const TDocumentSlot* Slot : FSlots) {
    const int Index = FPages.indexOf(Slot->Page);
    // A slot whose page is not in the tab widget gives -1 and is skipped.
    if (Index >= 0)
      FPages.setTabToolTip(
          Index, DocumentToolTip(Slot->FileName(), Slot->Modified(), Slot->FileVanished()));
  }
}

bool TTabToolTips::eventFilter(QObject* Watched, QEvent* Event) {
  // The base filter returns false, so the tab bar still gets the event and shows the fresh text.
  if (Event->type() == QEvent::ToolTip) Refresh();
  return QObject::eventFilter(Watched, Event);
}

TTabToolTipsFeature::TTabToolTipsFeature(TFeatureHost& Owner) : TFeature(Owner) {
  ToolTips = Own(new TTabToolTips(*Form.PageControl1, {&Form.LexSlot, &Form.YaccSlot}));
}
