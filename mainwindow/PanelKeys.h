#pragma once

#include <QList>
#include <QObject>

#include "Feature.h"

class QAction;
class QDockWidget;
class QTabWidget;
class QWidget;
class TDocumentSlot;

// The keyboard among the window's panes: the shown page's editor and message pane, and the
// dock panels of the workbench (Problems, Conflicts, Outline, References, Run), one mechanism
// for all of them.
// - Opening a panel from its menu item puts the keyboard on the panel's list, on its current
//   row or else its first.
// - In a panel's list, Enter or Space chooses the row (goes to its place); Esc anywhere in a
//   panel, or in a message pane, gives the keyboard back to the shown page's editor.
// - Next Pane (F6) and Previous Pane (Shift+F6) go round the editor, its message pane and the
//   panels that are open, in that order.
class TPanelKeys : public QObject {
  Q_OBJECT
 public:
  TPanelKeys(QTabWidget& Pages, const QList<TDocumentSlot*>& Slots, QObject* Parent = nullptr);

  // A panel, the widget in it that takes the keyboard, and its check item in the menus, which
  // follows the panel also when the panel's own close button hides it.
  void Add(QDockWidget& Panel, QWidget& List, QAction& Item);
  // Opens the panel with the keyboard on its list, or closes it; a panel that closes with the
  // keyboard gives it back to the editor.
  void Show(QDockWidget& Panel, bool Visible);
  // Puts the keyboard on the panel's list (it must be open).
  void Focus(QDockWidget& Panel);
  void Cycle(bool Backward);
  void ReturnToEditor();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  struct TPanel {
    QDockWidget* Dock;
    QWidget* List;
  };
  TDocumentSlot& ShownSlot() const;
  // The widgets F6 goes round, in order.
  QList<QWidget*> Ring() const;

  QTabWidget& FPages;
  QList<TDocumentSlot*> FSlots;
  QList<TPanel> FPanels;
};

// The keyboard among the window's pages and panes: Ctrl+Tab and Ctrl+Page Down show the next
// page, with Shift or Page Up the previous one, and the shown page's editor takes the keyboard;
// the panels of the features go round with the editor and its message pane (TPanelKeys), and
// "&View" ends with Next Pane and Previous Pane. It stands first in the feature list: each
// panel registers with it as it is built (Add), and its items go to the end of "&View" once
// all are there.
class TPanelKeysFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TPanelKeysFeature(TFeatureHost& Host);
  void Attached() override;

  // A panel's check item opens and closes it (TPanelKeys::Show).
  void Add(QDockWidget& Panel, QWidget& List, QAction& Item);

  TPanelKeys* PanelKeys;
  QAction* N12 = nullptr;
  QAction* NextPane1 = nullptr;
  QAction* PreviousPane1 = nullptr;
};
