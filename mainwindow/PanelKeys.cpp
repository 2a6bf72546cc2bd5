/*
 * Moves the keyboard between the shown page's editor, its message pane and the registered dock
 * panels. TPanelKeys holds the list of panels that Add fills; Show, Focus and Cycle look panels up
 * there, so a panel must be added before they can put the keyboard on it. Escape shortcuts and
 * closing a focused panel both end in ReturnToEditor, which asks ShownSlot for the page in front.
 * TPanelKeysFeature owns one such object, adds the page-turning shortcuts, and ties the menu items
 * to Show and Cycle.
 */
#include "PanelKeys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTabWidget>

#include "DCMemo.h"
#include "DocumentSlot.h"
#include "MessagePane.h"
#include "ZarnMain.h"

TPanelKeys::TPanelKeys(QTabWidget& Pages, const QList<TDocumentSlot*>& Slots, QObject* Parent)
    : QObject(Parent), FPages(Pages), FSlots(Slots) {
  for (TDocumentSlot* Slot : FSlots) {
    auto* Back = new QShortcut(QKeySequence(Qt::Key_Escape), Slot->MessagePane, nullptr, nullptr,
                               Qt::WidgetShortcut);
    connect(Back, &QShortcut::activated, this, &TPanelKeys::ReturnToEditor);
  }
}

void TPanelKeys::Add(QDockWidget& Panel, QWidget& List, QAction& Item) {
  FPanels.append({&Panel, &List});
  // The context takes in the panel's children, so Escape works from a filter field or button as
  // well as from the list.
  auto* Back = new QShortcut(QKeySequence(Qt::Key_Escape), &Panel, nullptr, nullptr,
                             Qt::WidgetWithChildrenShortcut);
  connect(Back, &QShortcut::activated, this, &TPanelKeys::ReturnToEditor);
  List.installEventFilter(this);
  connect(Panel.toggleViewAction(), &QAction::toggled, &Item, &QAction::setChecked);
}

void TPanelKeys::Show(QDockWidget& Panel, bool Visible) {
  if (!Visible) {
    // This is read before hide(), because hiding a widget that holds the focus takes the focus
    // away and the answer would be lost.
    const bool HadKeyboard = Panel.isAncestorOf(QApplication::focusWidget());
    Panel.hide();
    if (HadKeyboard) ReturnToEditor();
    return;
  }
  Panel.show();
  Panel.raise();
  Focus(Panel);
}

void TPanelKeys::Focus(QDockWidget& Panel) {
  for (const TPanel& P : FPanels) {
    if (P.Dock != &Panel) continue;
    if (auto* View = qobject_cast<QAbstractItemView*>(P.List)) {
      const QAbstractItemModel* Model = View->model();
      // A row that is already current is kept, so coming back to a panel does not lose the user's
      // place.
      if (!View->currentIndex().isValid() && Model && Model->rowCount() > 0)
        View->setCurrentIndex(Model->index(0, 0));
    }
    P.List->setFocus(Qt::ShortcutFocusReason);
    return;
  }
}

TDocumentSlot& TPanelKeys::ShownSlot() const {
  for (TDocumentSlot* Slot : FSlots)
    if (Slot->Page == FPages.currentWidget()) return *Slot;
  // When neither slot's page is in front the first slot stands in, so the list of slots must not
  // be empty.
  return *FSlots.first();
}

void TPanelKeys::ReturnToEditor() { ShownSlot().Memo->setFocus(Qt::ShortcutFocusReason); }

QList<QWidget*> TPanelKeys::Ring() const {
  TDocumentSlot& Slot = ShownSlot();
  QList<QWidget*> Ring{Slot.Memo, Slot.MessagePane};
  for (const TPanel& P : FPanels)
    if (P.Dock->isVisible()) Ring.append(P.Dock);
  return Ring;
}

void TPanelKeys::Cycle(bool Backward) {
  const QList<QWidget*> Widgets = Ring();
  const QWidget* Focused = QApplication::focusWidget();
  qsizetype At = -1;
  for (qsizetype I = 0; I < Widgets.size(); ++I)
    if (Widgets[I] == Focused || Widgets[I]->isAncestorOf(Focused)) At = I;
  // From outside the ring, forward goes to the editor and backward to the last.
  const qsizetype Count = Widgets.size();
  // Adding Count - 1 steps back without going negative. With three widgets, backward from 0 gives
  // (0 + 2) % 3 = 2, and forward from 2 gives (2 + 1) % 3 = 0.
  const qsizetype Next =
      At < 0 ? (Backward ? Count - 1 : 0) : (At + (Backward ? Count - 1 : 1)) % Count;
  QWidget* Target = Widgets[Next];
  if (auto* Panel = qobject_cast<QDockWidget*>(Target)) {
    // A panel tabbed behind another is brought to the front first, so the keyboard does not land
    // on a covered list.
    Panel->raise();
    Focus(*Panel);
  } else {
    Target->setFocus(Qt::ShortcutFocusReason);
  }
}

bool TPanelKeys::eventFilter(QObject* Watched, QEvent* Event) {
  // Space chooses a list's row as Enter does.
  if (Event->type() == QEvent::KeyPress) {
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() == Qt::Key_Space && Key->modifiers() == Qt::NoModifier) {
      // The Return sent here passes through this filter again, but its key is not Space, so it
      // goes on to the list. Returning true then swallows the Space itself.
      QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(Watched, &Enter);
      return true;
    }
  }
  return QObject::eventFilter(Watched, Event);
}

TPanelKeysFeature::TPanelKeysFeature(TFeatureHost& Owner) : TFeature(Owner) {
  PanelKeys = new TPanelKeys(*Form.PageControl1, Host.Slots(), this);
  QTabWidget* Pages = Form.PageControl1;
  const auto Turn = [Pages](int Step) {
    // The count is added before the remainder so that a step back stays in range: with two pages,
    // from page 0, (0 - 1 + 2) % 2 = 1.
    Pages->setCurrentIndex((Pages->currentIndex() + Step + Pages->count()) % Pages->count());
  };
  for (const QKeySequence& Key :
       {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
    connect(new QShortcut(Key, &Form), &QShortcut::activated, this, [Turn] { Turn(1); });
  // Qt reports Tab with Shift held as Key_Backtab, hence that key in the sequence.
  for (const QKeySequence& Key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                  QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
    connect(new QShortcut(Key, &Form), &QShortcut::activated, this, [Turn] { Turn(-1); });
  // The shown page's editor takes the keyboard, so typing goes on where the user looks.
  connect(Pages, &QTabWidget::currentChanged, this,
          [this] { Host.ActiveSlot().Memo->setFocus(Qt::TabFocusReason); });
}

void TPanelKeysFeature::Add(QDockWidget& Panel, QWidget& List, QAction& Item) {
  PanelKeys->Add(Panel, List, Item);
  On(&Item, [this, &Panel, &Item] { PanelKeys->Show(Panel, Item.isChecked()); });
}

void TPanelKeysFeature::Attached() {
  // F6 and Shift+F6 are free in the window's menus and in the editors' keyboard map.
  QMenu* View = &Host.Menu(TFeatureMenu::fmView);
  N12 = AddMenuSeparator(View, "N12");
  NextPane1 = AddMenuItem(View, "NextPane1", "Ne&xt Pane", {QKeySequence(Qt::Key_F6)});
  PreviousPane1 =
      AddMenuItem(View, "PreviousPane1", "Pre&vious Pane", {QKeySequence(Qt::SHIFT | Qt::Key_F6)});
  On(NextPane1, [this] { PanelKeys->Cycle(false); });
  On(PreviousPane1, [this] { PanelKeys->Cycle(true); });
}
