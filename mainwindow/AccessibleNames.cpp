/*
 * Gives the window's controls the names and descriptions a screen reader speaks, in two passes.
 * The constructor handles what the document slots hold: toolbar buttons, editor and message pane,
 * and it ties the tabs' tooltips to the slots' signals. The panels' lists wait for Attached, since
 * their docks must exist before they can be found and named by title.
 */
#include "AccessibleNames.h"

#include <QAbstractItemView>
#include <QDockWidget>
#include <QToolButton>

#include "DCMemo.h"
#include "DocumentSlot.h"
#include "MessagePane.h"
#include "TabToolTips.h"
#include "ZarnMain.h"

namespace {

void Describe(QWidget* Widget, const QString& Name, const QString& Description) {
  Widget->setAccessibleName(Name);
  Widget->setAccessibleDescription(Description);
}

}  // namespace

TAccessibleNamesFeature::TAccessibleNamesFeature(TFeatureHost& Owner) : TFeature(Owner) {
  for (TDocumentSlot* Slot : Host.Slots()) NamePage(*Slot);
  // The tabs' descriptions are their tooltips: they follow the documents.
  if (TTabToolTipsFeature* Tips = Host.Find<TTabToolTipsFeature>()) {
    // Each lambda keeps a copy of this pointer, so the tooltips object must live as long as the
    // connections, which end with this feature.
    TTabToolTips* ToolTips = Tips->ToolTips;
    for (TDocumentSlot* Slot : Host.Slots()) {
      connect(Slot, &TDocumentSlot::NameChanged, this, [ToolTips] { ToolTips->Refresh(); });
      connect(Slot, &TDocumentSlot::ModifiedChanged, this, [ToolTips] { ToolTips->Refresh(); });
      connect(Slot, &TDocumentSlot::DiskSynced, this, [ToolTips] { ToolTips->Refresh(); });
    }
  }
}

void TAccessibleNamesFeature::Attached() {
  for (QDockWidget* Dock : Form.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QString Title = Dock->windowTitle();
    // The search goes down through nested widgets, and a tree's header is itself an item view, so
    // a view whose parent is a view is passed over. A name set earlier is kept.
    for (QAbstractItemView* List : Dock->findChildren<QAbstractItemView*>())
      if (List->accessibleName().isEmpty() && List->parentWidget() &&
          !qobject_cast<QAbstractItemView*>(List->parentWidget()))
        Describe(List, QStringLiteral("%1 list").arg(Title),
                 QStringLiteral("The entries of the %1 panel").arg(Title));
  }
}

void TAccessibleNamesFeature::NamePage(TDocumentSlot& Slot) {
  const QString Page = TFeatureHost::PageName(Slot);
  const QString Kind = Slot.KindWord;  // "lex" or "yacc"
  const QList<QToolButton*> Buttons =
      Slot.Page->findChildren<QToolButton*>(QString(), Qt::FindChildrenRecursively);
  // The slot is told apart by its address, not by its kind.
  QToolButton* New = &Slot == &Form.LexSlot ? Form.NewLexButton : Form.NewYaccButton;
  for (QToolButton* Button : Buttons) {
    const QString Name =
        Button == New && Button->toolTip().isEmpty() ? QStringLiteral("New") : Button->toolTip();
    // A button without a hint, other than New, keeps whatever name it had. With Page "Lex" and
    // Kind "lex", New is described as "New (the Lex page's lex source)".
    if (Name.isEmpty()) continue;
    Describe(Button, Name, QStringLiteral("%1 (the %2 page's %3 source)").arg(Name, Page, Kind));
  }
  Describe(Slot.Memo, QStringLiteral("%1 source").arg(Page),
           QStringLiteral("The editor of the %1 page's %2 source").arg(Page, Kind));
  Describe(Slot.MessagePane, QStringLiteral("%1 messages").arg(Page),
           QStringLiteral("What the last compile of the %1 page's %2 source said").arg(Page, Kind));
}
