#pragma once

#include <QDockWidget>
#include <QStringList>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// What the window's list panels share (Problems, Conflicts, Outline, References): a dock with
// its title and object name, hidden at start by the host, whose body holds lines of text over
// a list, one above the other; choosing a row of the list (a click, or Enter) goes to its place.
// A panel that follows something lists it again when it is shown and when it changes while
// shown, not while hidden.
class TListPanel : public QDockWidget {
  Q_OBJECT
 public:
  TListPanel(const QString& Title, const char* Name, QWidget* Parent);

  // Lists again what the panel shows (nothing to do for a panel that is only given lists).
  virtual void Refresh() {}

 protected:
  // A line of text over the list.
  QLabel* AddLabel(const char* Name, bool Wrap = false);
  // The list: rows of Headers' columns; choosing a row calls Choose.
  QTreeWidget* AddTree(const char* Name, const QStringList& Headers, bool RootDecorated = false);
  // A widget of the panel's own (a filter field, another kind of list); Stretch for the list.
  void AddWidget(QWidget* Widget, int Stretch = 0);
  virtual void ChooseRow(const QTreeWidgetItem* Row);
  // Refresh when the panel is shown, and when Sender's Signal fires while it is shown.
  void RefreshWhenShown();
  template <class TSender, class TSignal>
  void RefreshOn(const TSender* Sender, TSignal Signal) {
    connect(Sender, Signal, this, [this] {
      if (isVisible()) Refresh();
    });
  }
  QWidget* Body() const { return FBody; }

 private:
  QWidget* FBody;
  QVBoxLayout* FLayout;
};
