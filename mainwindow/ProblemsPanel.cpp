/*
 * Merges the diagnostics of all pages into one sorted list and leads from a row back to its
 * source. Refresh rebuilds the rows from the pages' diagnostics each time; it runs when a page's
 * diagnostics change and when a header click changes the sort column or direction. Each row
 * carries, in the data of its column 0, the page and item indices by which Choose finds the
 * message again, and the numbers by which RowBefore sorts. The current row is carried across a
 * rebuild by its two indices.
 */
#include "ProblemsPanel.h"

#include <algorithm>
#include <tuple>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Diagnostics.h"
#include "DocumentSlot.h"

namespace {

// The page's index in FPageList. It serves both to find the page and to sort by it, so the pages'
// order in that list is their order in the panel.
constexpr int PageRole = Qt::UserRole;
// The message's index in its page's Items(). It holds only until those items change, which is why
// a change has to lead to a Refresh.
constexpr int ItemRole = Qt::UserRole + 1;
// A row's place in the order of the messages: severity, then page, then line and column.
constexpr int SeverityRole = Qt::UserRole + 2;
// Line and column are kept as numbers beside the shown text, since as text "10:1" would come
// before "9:1".
constexpr int LineRole = Qt::UserRole + 3;
constexpr int ColumnRole = Qt::UserRole + 4;

// The rows' order by a column the user chose, each column's ties in the messages' order.
bool RowBefore(const QTreeWidgetItem* A, const QTreeWidgetItem* B, int Column) {
  const auto Key = [](const QTreeWidgetItem* R) {
    // Severities compare by their enum values, so the order of that enum decides which severity
    // leads the list.
    return std::make_tuple(R->data(0, SeverityRole).toInt(), R->data(0, PageRole).toInt(),
                           R->data(0, LineRole).toInt(), R->data(0, ColumnRole).toInt());
  };
  const auto Place = [](const QTreeWidgetItem* R) {
    return std::make_tuple(R->data(0, PageRole).toInt(), R->data(0, LineRole).toInt(),
                           R->data(0, ColumnRole).toInt());
  };
  switch (Column) {
    // Pages compare by index, not by name. Two messages at the same place fall through to Key,
    // where the severity decides.
    case 0:  // the page: its place among the pages, then the place on it
    case 1:
      if (Place(A) != Place(B)) return Place(A) < Place(B);
      break;
    case 3: {
      const int Text = A->text(3).localeAwareCompare(B->text(3));
      if (Text != 0) return Text < 0;
      break;
    }
    // The severity column needs no case of its own, as Key begins with the severity.
    default:
      break;
  }
  return Key(A) < Key(B);
}

// The line and the column in characters (CharacterColumns), as zarn-check --column-unit=char.
QString PlaceText(const TMessage& Message, int Column) {
  if (Message.Line <= 0) return {};
  if (Column <= 0) return QString::number(Message.Line);
  return QStringLiteral("%1:%2").arg(Message.Line).arg(Column);
}

}  // namespace

TProblemsPanel::TProblemsPanel(QTabWidget& Pages, const QList<TPage>& PageList, QWidget* Parent)
    : TListPanel(QStringLiteral("Problems"), "ProblemsPanel", Parent),
      FPages(Pages),
      FPageList(PageList) {
  CountLabel = AddLabel("ProblemCount");
  NoticeLabel = AddLabel("CheckNotice", true);
  NoticeLabel->hide();
  List = AddTree("ProblemList", {QStringLiteral("Page"), QStringLiteral("Place"),
                                 QStringLiteral("Severity"), QStringLiteral("Message")});
  // By severity, then page and place; a click on a column's header sorts by it, a second
  // click the other way.
  List->header()->setSectionsClickable(true);
  // The indicator is only the arrow in the header; the rows get their order in Refresh. Column 2
  // ascending matches the initial values of FSortColumn and FDescending.
  List->header()->setSortIndicatorShown(true);
  List->header()->setSortIndicator(2, Qt::AscendingOrder);
  connect(List->header(), &QHeaderView::sectionClicked, this, [this](int Column) {
    // Worked out before FSortColumn is overwritten, as it compares with the previous column. From
    // the start (column 2, ascending), a click on column 2 gives descending, another gives
    // ascending again, and a click on column 1 then starts ascending.
    FDescending = Column == FSortColumn && !FDescending;
    FSortColumn = Column;
    List->header()->setSortIndicator(Column,
                                     FDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    Refresh();
  });
  for (const TPage& Page : FPageList) RefreshOn(Page.Diagnostics, &TDiagnostics::Changed);
  RefreshWhenShown();
  TProblemsPanel::Refresh();  // this class's, as the panel is being made
}

void TProblemsPanel::Refresh() {
  // The current row's indices are read before clear() deletes the rows. With no current row they
  // stay -1, which matches no page or item.
  int CurrentPage = -1, CurrentItem = -1;
  if (const QTreeWidgetItem* Current = List->currentItem()) {
    CurrentPage = Current->data(0, PageRole).toInt();
    CurrentItem = Current->data(0, ItemRole).toInt();
  }
  List->clear();
  TProblemCount Count;
  QStringList Notices;
  QList<QTreeWidgetItem*> Rows;
  QTreeWidgetItem* Restore = nullptr;
  for (int P = 0; P < FPageList.size(); ++P) {
    const TDiagnostics& Diagnostics = *FPageList[P].Diagnostics;
    Count += Diagnostics.Count();
    if (!Diagnostics.Notice().isEmpty())
      Notices << FPageList[P].Name + QStringLiteral(": ") + Diagnostics.Notice();
    const std::vector<TDiagnostic>& Items = Diagnostics.Items();
    const std::vector<int> Columns = Diagnostics.CharacterColumns();
    for (size_t I = 0; I < Items.size(); ++I) {
      const TMessage& Message = Items[I].Message;
      // Made without a parent, so the rows can be sorted as a plain list first; the tree takes
      // ownership in addTopLevelItems.
      auto* Row = new QTreeWidgetItem(
          {FPageList[P].Name, PlaceText(Message, Columns[I]),
           QString::fromLatin1(SeverityName(Message.Severity).data(),
                               static_cast<qsizetype>(SeverityName(Message.Severity).size())),
           QString::fromStdString(Message.Text)});
      Row->setData(0, PageRole, P);
      Row->setData(0, ItemRole, static_cast<int>(I));
      Row->setData(0, SeverityRole, static_cast<int>(Message.Severity));
      // Messages without a place lead their severity's rows.
      Row->setData(0, LineRole, Message.Line);
      Row->setData(0, ColumnRole, Message.Column);
      if (P == CurrentPage && static_cast<int>(I) == CurrentItem) Restore = Row;
      Rows.append(Row);
    }
  }
  std::stable_sort(Rows.begin(), Rows.end(), [this](const auto* A, const auto* B) {
    // Descending swaps the arguments instead of negating the result: a negated comparison would
    // call two equal rows each before the other, which std::stable_sort does not allow. The swap
    // turns the order of ties round as well.
    return FDescending ? RowBefore(B, A, FSortColumn) : RowBefore(A, B, FSortColumn);
  });
  List->addTopLevelItems(Rows);
  if (Restore) List->setCurrentItem(Restore);
  CountLabel->setText(QString::fromStdString(ProblemCountText(Count)));
  NoticeLabel->setText(Notices.join(QLatin1Char('\n')));
  NoticeLabel->setVisible(!Notices.isEmpty());
}

void TProblemsPanel::Choose(const QTreeWidgetItem* Row) {
  if (!Row) return;
  const int Page = Row->data(0, PageRole).toInt();
  // Guards the index into FPageList; a row without page data would read as page 0.
  if (Page < 0 || Page >= FPageList.size()) return;
  // The page is brought to the front before the caret moves, so the place is seen when GoTo
  // reaches it.
  FPages.setCurrentWidget(FPageList[Page].Slot->Page);
  FPageList[Page].Diagnostics->GoTo(Row->data(0, ItemRole).toInt());
}
