/*
 * Shows the outline of the page in front as a tree of two levels, sections over their entries,
 * under a filter field. Refresh takes a snapshot from the grammar models and hands its outline to
 * the list's model, which rebuilds its rows only if an entry's name or kind, the number of entries
 * or the filter changed. FShown is the snapshot last listed; it has to be reset before Refresh
 * will list the same one again. Choose leads from a row back to its entry and emits the place.
 */
#include "OutlinePanel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "DCMemo.h"
#include "DocumentSlot.h"

namespace {

QString Text(std::string_view Bytes) {
  return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

// Top-level rows carry 0 as their internal id, the rows under a section its row + 1.
constexpr quintptr TopId = 0;

}  // namespace

// ---- TOutlineModel

bool TOutlineModel::SetOutline(const std::vector<TOutlineEntry>& Outline, const QString& Filter) {
  // Leaves positions out: a line added at the top moves entries from 10 to 11, say, but the rows
  // stay the same. Only the Line column is then announced, and the view keeps its current row and
  // scroll position.
  const auto SameEntry = [](const TOutlineEntry& A, const TOutlineEntry& B) {
    return A.Kind == B.Kind && A.Name == B.Name;
  };
  if (Filter == FFilter && Outline.size() == FOutline.size() &&
      std::equal(Outline.begin(), Outline.end(), FOutline.begin(), SameEntry)) {
    if (Outline == FOutline) return false;
    FOutline = Outline;
    if (!FTop.empty())
      Q_EMIT dataChanged(index(0, ocLine), index(static_cast<int>(FTop.size()) - 1, ocLine));
    // One dataChanged covers cells under a single parent, so each section's children need their
    // own.
    for (size_t T = 0; T < FTop.size(); ++T)
      if (!FTop[T].Children.empty()) {
        const QModelIndex Parent = index(static_cast<int>(T), 0);
        Q_EMIT dataChanged(index(0, ocLine, Parent),
                           index(static_cast<int>(FTop[T].Children.size()) - 1, ocLine, Parent));
      }
    return false;
  }
  // A reset voids the indexes a view holds and its open rows; returning true tells the caller to
  // expand the list again.
  beginResetModel();
  FOutline = Outline;
  FFilter = Filter;
  FTop.clear();
  // Blanks around the filter and letter case do not count: " Expr" finds "expression".
  const QByteArray Wanted = Filter.trimmed().toUtf8().toLower();
  const auto Matches = [&Wanted](const TOutlineEntry& Entry) {
    if (Wanted.isEmpty()) return true;
    return QByteArray::fromStdString(Entry.Name).toLower().contains(Wanted);
  };
  // Points into FTop, whose elements may move when it grows. It stays valid because, once a
  // section is open, only another section is pushed, and the pointer is set anew right after.
  TTop* Section = nullptr;
  for (size_t I = 0; I < FOutline.size(); ++I) {
    const TOutlineEntry& Entry = FOutline[I];
    if (Entry.Kind == TOutlineKind::okSection) {
      // A section's own name is not matched; under a filter it stays only for its children. With
      // "num", a section holding NUM and ID keeps NUM, and one holding just expr is dropped when
      // the next section starts.
      if (Section && !Wanted.isEmpty() && Section->Children.empty()) FTop.pop_back();
      FTop.push_back({static_cast<int>(I), {}});
      Section = &FTop.back();
    } else if (!Matches(Entry)) {
      continue;
    } else if (Section) {
      Section->Children.push_back(static_cast<int>(I));
    } else {
      // Entries before the first section become top-level rows themselves.
      FTop.push_back({static_cast<int>(I), {}});
    }
  }
  // The last section has no successor to trigger the test in the loop, so it is made here.
  if (Section && !Wanted.isEmpty() && Section->Children.empty()) FTop.pop_back();
  endResetModel();
  return true;
}

// Gives the position in FOutline, or -1 for an invalid index or one of another model. Internal id
// 3 with row 4 means the fifth child of top row 2.
int TOutlineModel::EntryOf(const QModelIndex& Index) const {
  if (!Index.isValid() || Index.model() != this) return -1;
  if (Index.internalId() == TopId) return FTop[static_cast<size_t>(Index.row())].Entry;
  const TTop& Top = FTop[static_cast<size_t>(Index.internalId() - 1)];
  return Top.Children[static_cast<size_t>(Index.row())];
}

int TOutlineModel::ShownCount() const {
  int Count = 0;
  for (const TTop& Top : FTop) Count += 1 + static_cast<int>(Top.Children.size());
  return Count;
}

// The parent's row travels in the internal id, plus 1 to keep it apart from TopId; parent() takes
// the 1 off again.
QModelIndex TOutlineModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (Row < 0 || Column < 0 || Column >= ocColumnCount || Row >= rowCount(Parent)) return {};
  if (!Parent.isValid()) return createIndex(Row, Column, TopId);
  return createIndex(Row, Column, static_cast<quintptr>(Parent.row()) + 1);
}

QModelIndex TOutlineModel::parent(const QModelIndex& Child) const {
  if (!Child.isValid() || Child.internalId() == TopId) return {};
  return createIndex(static_cast<int>(Child.internalId() - 1), 0, TopId);
}

// An invalid parent stands for the root. Children have none of their own, and only column 0
// carries rows, matching the parent indexes made above.
int TOutlineModel::rowCount(const QModelIndex& Parent) const {
  if (!Parent.isValid()) return static_cast<int>(FTop.size());
  if (Parent.internalId() != TopId || Parent.column() != 0) return 0;
  return static_cast<int>(FTop[static_cast<size_t>(Parent.row())].Children.size());
}

int TOutlineModel::columnCount(const QModelIndex&) const { return ocColumnCount; }

QVariant TOutlineModel::data(const QModelIndex& Index, int Role) const {
  const int Entry = EntryOf(Index);
  if (Entry < 0 || (Role != Qt::DisplayRole && Role != Qt::ToolTipRole)) return {};
  const TOutlineEntry& E = FOutline[static_cast<size_t>(Entry)];
  switch (Index.column()) {
    case ocName:
      return Text(E.Name);
    case ocKind:
      return Text(OutlineKindName(E.Kind));
    default:
      return E.Line;
  }
}

QVariant TOutlineModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
  switch (Section) {
    case ocName:
      return QStringLiteral("Name");
    case ocKind:
      return QStringLiteral("Kind");
    default:
      return QStringLiteral("Line");
  }
}

// ---- TOutlinePanel

TOutlinePanel::TOutlinePanel(TGrammarModels& Models, QTabWidget& Pages,
                             const QList<TDocumentSlot*>& Slots, QWidget* Parent)
    : TListPanel(QStringLiteral("Outline"), "OutlinePanel", Parent),
      FModels(Models),
      FPages(Pages),
      FSlots(Slots) {
  Filter = new QLineEdit(Body());
  Filter->setObjectName(QStringLiteral("OutlineFilter"));
  Filter->setPlaceholderText(QStringLiteral("Filter"));
  Filter->setClearButtonEnabled(true);
  List = new QTreeView(Body());
  List->setObjectName(QStringLiteral("OutlineList"));
  List->setModel(&FModel);
  List->setUniformRowHeights(true);
  List->setAllColumnsShowFocus(true);
  // The user cannot fold a section, so rows opened by expandAll stay open until the next reset.
  List->setItemsExpandable(false);
  List->setRootIsDecorated(false);
  List->header()->setStretchLastSection(false);
  List->header()->setSectionResizeMode(TOutlineModel::ocName, QHeaderView::Stretch);
  List->header()->setSectionResizeMode(TOutlineModel::ocKind, QHeaderView::ResizeToContents);
  List->header()->setSectionResizeMode(TOutlineModel::ocLine, QHeaderView::ResizeToContents);
  AddWidget(Filter);
  AddWidget(List, 1);

  // Each page its filter: the field follows the page shown (before the list does, below), and
  // a page's new text starts without one.
  for (int I = 0; I < FSlots.size(); ++I) FFilters.append(QString());
  // indexOf gives -1 when there are no slots; 0 is then still caught by the size test in the
  // textChanged handler.
  FFiltered = std::max<int>(FSlots.indexOf(ShownSlot()), 0);
  connect(&FPages, &QTabWidget::currentChanged, this, [this] { ShowFilterOfShownPage(); });
  for (int I = 0; I < FSlots.size(); ++I)
    connect(FSlots[I]->Memo, &TDCMemo::TextReplaced, this, [this, I] {
      FFilters[I].clear();
      if (I == FFiltered) Filter->clear();
    });

  connect(List, &QTreeView::clicked, this, [this](const QModelIndex& Row) { Choose(Row); });
  connect(List, &QTreeView::activated, this, [this](const QModelIndex& Row) { Choose(Row); });
  connect(Filter, &QLineEdit::textChanged, this, [this](const QString& Text) {
    if (FFiltered < FFilters.size()) FFilters[FFiltered] = Text;
    // The snapshot is usually unchanged while the filter is typed, and Refresh would return early
    // without this.
    FShown.reset();
    Refresh();
  });
  // From the filter: Down and Up move through the list, Enter goes to its current entry (the
  // first match while none is current). Esc, as anywhere in a panel, goes back to the editor.
  Filter->installEventFilter(this);
  List->installEventFilter(this);
  connect(Filter, &QLineEdit::returnPressed, this, [this] {
    if (List->currentIndex().isValid()) {
      Choose(List->currentIndex());
      return;
    }
    // In an empty list First is invalid, rowCount then counts the top rows and gives 0, and Choose
    // ignores the invalid index.
    QModelIndex First = FModel.index(0, 0);
    if (FModel.rowCount(First) > 0) First = FModel.index(0, 0, First);
    Choose(First);
  });
  connect(&FModels, &TGrammarModels::Rebuilt, this, [this](TDocumentSlot* Slot) {
    if (isVisible() && Slot == ShownSlot()) Refresh();
  });
  // Slots run in the order they were connected, so this has to stay below the
  // ShowFilterOfShownPage connection, or the new page would be listed with the old page's filter.
  RefreshOn(&FPages, &QTabWidget::currentChanged);
  RefreshWhenShown();
}

bool TOutlinePanel::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == List && Event->type() == QEvent::KeyPress) {
    // Typing in the list types into the filter: a character, or Backspace to take one back.
    auto* Key = static_cast<QKeyEvent*>(Event);
    const bool Plain =
        !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString Typed = Key->text();
    const bool Character = !Typed.isEmpty() && Typed.at(0).isPrint() && !Typed.at(0).isSpace();
    // Shift is not tested, so capitals pass too. A space, and Backspace on an empty filter, stay
    // with the list.
    if (Plain && (Character || (Key->key() == Qt::Key_Backspace && !Filter->text().isEmpty()))) {
      Filter->setFocus(Qt::OtherFocusReason);
      // The event comes through this function again for the field, where the default case lets the
      // field handle it.
      QCoreApplication::sendEvent(Filter, Event);
      return true;
    }
    return TListPanel::eventFilter(Watched, Event);
  }
  if (Watched != Filter || Event->type() != QEvent::KeyPress)
    return TListPanel::eventFilter(Watched, Event);
  auto* Key = static_cast<QKeyEvent*>(Event);
  // Arrow keys can carry the keypad modifier on some platforms, so it is disregarded; with Shift
  // or Ctrl the key stays with the field.
  if (Key->modifiers() & ~Qt::KeypadModifier) return false;
  switch (Key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      if (!List->currentIndex().isValid()) {
        // The first entry shown (under its section when it has one).
        QModelIndex First = FModel.index(0, 0);
        if (Key->key() == Qt::Key_Down && FModel.rowCount(First) > 0)
          First = FModel.index(0, 0, First);
        List->setCurrentIndex(First);
      } else {
        // The focus stays in the field. These keys carry no text, so the list's branch above does
        // not send them back.
        QCoreApplication::sendEvent(List, Event);
      }
      return true;
    default:
      return false;
  }
}

// Falls back to the first slot when another page is in front, and to null when there are no slots.
TDocumentSlot* TOutlinePanel::ShownSlot() const {
  for (TDocumentSlot* Slot : FSlots)
    if (Slot->Page == FPages.currentWidget()) return Slot;
  return FSlots.value(0);
}

void TOutlinePanel::ShowFilterOfShownPage() {
  const int Shown = static_cast<int>(FSlots.indexOf(ShownSlot()));
  if (Shown < 0 || Shown == FFiltered) return;
  FFiltered = Shown;
  // Otherwise textChanged would call Refresh even for a hidden panel; resetting FShown leaves the
  // listing to the next Refresh.
  const QSignalBlocker Quiet(Filter);
  Filter->setText(FFilters[Shown]);
  FShown.reset();
}

void TOutlinePanel::Refresh() {
  TDocumentSlot* Slot = ShownSlot();
  if (!Slot) return;
  // The latest snapshot may be older than the text, which Choose makes up for; Current is asked
  // only if there is none.
  TSnapshotPtr Snapshot = FModels.Latest(*Slot);
  if (!Snapshot) Snapshot = FModels.Current(*Slot);
  if (Snapshot == FShown) return;
  FShown = Snapshot;
  // The rows stay open; only a list made anew has to be opened.
  if (FModel.SetOutline(Snapshot->Outline, Filter->text())) List->expandAll();
}

void TOutlinePanel::Choose(const QModelIndex& Row) {
  TDocumentSlot* Slot = ShownSlot();
  const int Entry = FModel.EntryOf(Row);
  if (!Slot || Entry < 0) return;
  // A copy, because it may be replaced below by an entry of a list that ends with its block.
  TOutlineEntry Chosen = FModel.Outline()[static_cast<size_t>(Entry)];
  if (!FModels.IsCurrent(*Slot)) {
    // The text changed since the list was made: the same entry (by kind, name and how many
    // such come before it) in the model of the text as it is now.
    const std::vector<TOutlineEntry>& Old = FModel.Outline();
    // If the second of three entries alike is chosen, Ordinal is 1. The search below lowers it
    // only on a match of kind and name, so it passes the first and stops at the second.
    int Ordinal = 0;
    for (int I = 0; I < Entry; ++I)
      if (Old[static_cast<size_t>(I)].Kind == Chosen.Kind &&
          Old[static_cast<size_t>(I)].Name == Chosen.Name)
        ++Ordinal;
    const std::vector<TOutlineEntry> Now = FModels.Current(*Slot)->Outline;
    bool Found = false;
    for (const TOutlineEntry& E : Now)
      if (E.Kind == Chosen.Kind && E.Name == Chosen.Name && Ordinal-- == 0) {
        Chosen = E;
        Found = true;
        break;
      }
    // The entry is gone from the text, so the caret stays where it is.
    if (!Found) return;
  }
  // Turns places counted from 1 into places counted from 0; a column of 0 stays 0 instead of
  // becoming -1.
  Q_EMIT EntryChosen(Slot, Chosen.Line - 1, std::max(Chosen.Column - 1, 0));
}
