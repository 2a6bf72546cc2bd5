#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <vector>

#include "GrammarModels.h"
#include "GrammarOutline.h"
#include "ListPanel.h"

class QLineEdit;
class QTabWidget;
class QTreeView;
class TDocumentSlot;

// The outline as a tree: the sections at the top, each with the code blocks, declarations and
// rules inside it in file order (entries before the first section stand at the top too).
// With a filter only the entries whose name holds it (in any case) are shown, under their
// sections; a section without such entries is left out.
class TOutlineModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum TColumn { ocName, ocKind, ocLine, ocColumnCount };

  // A new outline. When only the entries' places changed (the text was edited inside them),
  // the rows stay and only their places are told. Returns whether the rows were made anew.
  bool SetOutline(const std::vector<TOutlineEntry>& Outline, const QString& Filter);
  const std::vector<TOutlineEntry>& Outline() const { return FOutline; }
  // The index into Outline() of the row's entry; -1 for none.
  int EntryOf(const QModelIndex& Index) const;
  // How many rows there are, at every level.
  int ShownCount() const;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;

 private:
  struct TTop {
    int Entry = -1;
    std::vector<int> Children;  // entries
  };
  std::vector<TOutlineEntry> FOutline;
  std::vector<TTop> FTop;
  QString FFilter;
};

// The Outline panel: a dock of the main window, hidden at start, showing the outline of the
// page that is shown, with a filter field above it. Choosing an entry (a click, or Enter)
// puts that page's caret on it. Typing in the list types into the filter (Backspace takes a
// character back). In the filter Down and Up move through the list, Enter chooses
// the list's current entry (the first entry shown while none is current). It follows the page shown
// and each new model of its text while it is visible. Each page has a filter of its own, which
// the field shows while the page is shown; a page's new text (Open, New, a reload) clears it.
class TOutlinePanel : public TListPanel {
  Q_OBJECT
 public:
  TOutlinePanel(TGrammarModels& Models, QTabWidget& Pages, const QList<TDocumentSlot*>& Slots,
                QWidget* Parent = nullptr);

  // Lists the shown page's outline again.
  void Refresh() override;
  // Goes to the entry of the row (an index of Model()).
  void Choose(const QModelIndex& Row);
  TOutlineModel& Model() { return FModel; }

  QLineEdit* Filter;
  QTreeView* List;

 Q_SIGNALS:
  // An entry was chosen: its place, for the slot's text as it is now (0-based line, byte index).
  void EntryChosen(TDocumentSlot* Slot, int Line, int Index);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TDocumentSlot* ShownSlot() const;
  // Puts the filter of the shown page in the field when another page's was there.
  void ShowFilterOfShownPage();

  TGrammarModels& FModels;
  QTabWidget& FPages;
  QList<TDocumentSlot*> FSlots;
  TOutlineModel FModel;
  TSnapshotPtr FShown;   // the model the list was made from
  QStringList FFilters;  // each slot's filter, by its index in FSlots
  int FFiltered = 0;     // the slot whose filter the field holds
};
