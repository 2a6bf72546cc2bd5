/*
 * Shows a parser's states, read from a generator's listing, as a list, a tree of the current
 * state's parts and a picture of its neighbours. SetListing parses the bytes and picks a state; a
 * list row, a number in the filter, a click in the picture or a state in the tree then changes
 * FCurrent and refills the tree. List and picture are built only while the panel is visible, and
 * FListStale and FPictureStale hold the work over until it is. A state's number serves as its
 * index in the listing and as its row in the list.
 */
#include "StatesPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <new>

#include "LiveCheck.h"  // OutOfMemoryText

namespace {

QString Text(const std::string& Value) {
  return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

}  // namespace

TStateGraphView::TStateGraphView(QWidget* Parent) : QWidget(Parent) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void TStateGraphView::SetPicture(TStatePicture Picture) {
  // Has to come first, since sizeHint reads the new picture. The fixed size gives the scroll area
  // its range, and update repaints even when the size stays the same.
  FPainter.SetPicture(std::move(Picture));
  setFixedSize(sizeHint());
  update();
}

QSize TStateGraphView::sizeHint() const {
  // Adding 0.5 before the cast rounds to the nearest pixel: 120.6 becomes 121.
  return QSize(static_cast<int>(Picture().Width + 0.5), static_cast<int>(Picture().Height + 0.5));
}

void TStateGraphView::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  FPainter.Paint(Painter);
}

void TStateGraphView::mousePressEvent(QMouseEvent* Event) {
  const int State = StateAt(Picture(), Event->position().x(), Event->position().y());
  // 0 is a state like any other, so only a negative number means that the click hit none.
  if (Event->button() == Qt::LeftButton && State >= 0) Q_EMIT StateClicked(State);
  QWidget::mousePressEvent(Event);
}

// Gives either States or a Problem text, never both. Parsing and building the states share one try
// block, so memory running out in either ends as a message.
TStatesRead ReadStates(const QByteArray& Listing) {
  TStatesRead Result;
  if (Listing.isEmpty()) {
    Result.Problem = QStringLiteral("The generator wrote no listing.");
    return Result;
  }
  TListingResult Read;
  try {
    Read = ParseListing(std::string_view(Listing.constData(), static_cast<size_t>(Listing.size())));
    // Only the listing is moved out, and only on success; Error and ErrorLine are still read below
    // when parsing failed.
    if (Read.Ok()) Result.States = std::make_shared<const TParserStates>(std::move(Read.Listing));
  } catch (const std::bad_alloc&) {
    // Memory that runs out ends this reading, never the editing.
    Result.States.reset();
    Result.Problem = OutOfMemoryText(QStringLiteral("reading of the states"));
    return Result;
  }
  if (!Read.Ok()) {
    Result.Problem = QStringLiteral("The listing cannot be read: ");
    // The line is named only when it is known, that is above 0.
    if (Read.ErrorLine > 0) Result.Problem += QStringLiteral("line %1: ").arg(Read.ErrorLine);
    Result.Problem += Text(Read.Error);
    return Result;
  }
  return Result;
}

// Builds the widgets, then connects them, then sets the empty state. Giving Steps its value before
// the connections keeps that from asking for a picture, and ending with SetProblem starts the
// panel in the same state that a bad listing leaves.
TStatesPanel::TStatesPanel(QWidget* Parent) : QDockWidget(QStringLiteral("States"), Parent) {
  setObjectName(QStringLiteral("StatesPanel"));
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(2, 2, 2, 2);
  Summary = new QLabel(Body);
  Summary->setTextFormat(Qt::PlainText);
  Summary->setWordWrap(true);
  Layout->addWidget(Summary);
  auto* Bar = new QHBoxLayout;
  Filter = new QLineEdit(Body);
  Filter->setObjectName(QStringLiteral("StatesFilter"));
  Filter->setPlaceholderText(QStringLiteral("State number or text of an item"));
  Filter->setClearButtonEnabled(true);
  Bar->addWidget(Filter, 1);
  auto* StepsLabel = new QLabel(QStringLiteral("Steps:"), Body);
  Bar->addWidget(StepsLabel);
  Steps = new QSpinBox(Body);
  Steps->setObjectName(QStringLiteral("StatesSteps"));
  Steps->setRange(0, 4);
  Steps->setValue(1);
  Steps->setToolTip(QStringLiteral("How many steps away the picture shows the neighbours"));
  StepsLabel->setBuddy(Steps);
  Bar->addWidget(Steps);
  Layout->addLayout(Bar);

  auto* Split = new QSplitter(Qt::Vertical, Body);
  auto* Top = new QSplitter(Qt::Horizontal, Split);
  List = new QListWidget(Top);
  List->setObjectName(QStringLiteral("StatesList"));
  List->setUniformItemSizes(true);
  Details = new QTreeWidget(Top);
  Details->setObjectName(QStringLiteral("StateDetails"));
  Details->setHeaderHidden(true);
  Details->setColumnCount(1);
  auto* Lower = new QWidget(Split);
  auto* LowerLayout = new QVBoxLayout(Lower);
  LowerLayout->setContentsMargins(0, 0, 0, 0);
  GraphNote = new QLabel(Lower);
  GraphNote->setTextFormat(Qt::PlainText);
  LowerLayout->addWidget(GraphNote);
  GraphScroll = new QScrollArea(Lower);
  Graph = new TStateGraphView(GraphScroll);
  GraphScroll->setWidget(Graph);
  LowerLayout->addWidget(GraphScroll, 1);
  Layout->addWidget(Split, 1);
  setWidget(Body);

  connect(List, &QListWidget::currentRowChanged, this, [this](int Row) {
    // Clearing the list can report row -1, which must not be looked up.
    if (Row < 0 || !FStates) return;
    const int State = List->item(Row)->data(ValueRole).toInt();
    if (State == FCurrent) return;
    FCurrent = State;
    // The way belongs to the conflict that was shown before and must not be drawn around another
    // state.
    FWay.clear();
    FillDetails();
  });
  connect(Filter, &QLineEdit::textChanged, this, &TStatesPanel::ApplyFilter);
  // textChanged has already gone to the number once; Enter goes there again after the user has
  // moved to another state with the same text still in the filter.
  connect(Filter, &QLineEdit::returnPressed, this, [this] {
    bool Number = false;
    const int State = Filter->text().trimmed().toInt(&Number);
    if (Number) ShowState(State);
  });
  connect(Details, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* Row) { ChooseDetail(Row); });
  connect(Steps, &QSpinBox::valueChanged, this, [this] {
    // Only the picture depends on the steps, so the tree is left as it is.
    FPictureStale = true;
    RefreshPicture();
  });
  connect(Graph, &TStateGraphView::StateClicked, this, [this](int State) { ShowState(State); });
  // Catches up on what was put off while the panel was hidden; RefreshPicture returns at once if
  // the picture is still current.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool Visible) {
    if (!Visible) return;
    if (FListStale) FillList();
    RefreshPicture();
  });
  SetProblem(
      QStringLiteral("No listing yet: the states come from the grammar's check or compile."));
}

void TStatesPanel::SetListing(const QByteArray& Listing) {
  // The same listing again keeps the chosen state, the way and the picture. After a problem
  // FStates is empty, so even equal bytes are read anew.
  if (FStates && Listing == FListing) return;
  FListing = Listing;
  const TStatesRead Read = ReadStates(Listing);
  if (!Read.States) {
    SetProblem(Read.Problem);
    return;
  }
  // Kept so that a new listing stays at the same state number where it can.
  const int Was = FCurrent;
  FStates = Read.States;
  // The explanations were worked out from the old listing and are indexed by its conflicts.
  FExplained.reset();
  const TListing& Parsed = FStates->Listing();
  const size_t Conflicts = Parsed.Conflicts.size();
  Summary->setText(
      QStringLiteral("%1 states, %2 %3")
          .arg(FStates->Count())
          .arg(Conflicts)
          .arg(Conflicts == 1 ? QStringLiteral("conflict") : QStringLiteral("conflicts")));
  // Makes ShowState below see a change of state even for the same number, which clears FWay: its
  // states belong to the old listing.
  FCurrent = -1;
  // 1,000 states make a list worth making only when it is seen.
  FListStale = true;
  List->clear();
  if (isVisible()) FillList();
  // With state 40 shown and a new listing of 38 states, the panel goes back to state 0.
  ShowState(FStates->Valid(Was) ? Was : 0);
}

void TStatesPanel::SetProblem(const QString& Problem) {
  FListing.clear();
  FStates.reset();
  FExplained.reset();
  FCurrent = -1;
  FWay.clear();
  Summary->setText(Problem);
  List->clear();
  Details->clear();
  Graph->SetPicture({});
  GraphNote->hide();
}

void TStatesPanel::FillList() {
  // Cleared before the rows are made, because ApplyFilter and SelectRow return early while it is
  // set.
  FListStale = false;
  // Without this, rows coming and going could change the list's current row and, through the
  // connection, FCurrent.
  const QSignalBlocker Blocker(List);
  List->clear();
  if (!FStates) return;
  for (const TListingState& State : FStates->Listing().States) {
    QString Line = QStringLiteral("state %1").arg(State.Number);
    if (!FStates->ConflictsOf(State.Number).empty()) Line += QStringLiteral("  ⚠ conflicts");
    if (!State.Items.empty()) Line += QStringLiteral("   ") + Text(ItemText(State.Items.front()));
    auto* Row = new QListWidgetItem(Line, List);
    Row->setData(ValueRole, State.Number);
    if (!FStates->ConflictsOf(State.Number).empty()) Row->setForeground(QColor(0xc0, 0x26, 0x1b));
  }
  // Filter first, then selection: SelectRow unhides the current state's row even if the filter has
  // just hidden it.
  ApplyFilter();
  SelectRow();
}

void TStatesPanel::SelectRow() {
  // The state may be known while the list is not yet filled; FillList calls this again when it is.
  if (FListStale || !FStates || !FStates->Valid(FCurrent) || FCurrent >= List->count()) return;
  const QSignalBlocker Blocker(List);
  List->item(FCurrent)->setHidden(false);
  List->setCurrentRow(FCurrent);
  List->scrollToItem(List->item(FCurrent));
}

// Text that is a whole number means a state, so "12" goes to state 12 and does not search the
// items for it. This works with an unfilled list too, as ShowState needs no rows. Other text keeps
// the states with an item that contains it, whatever the case; empty text keeps all.
void TStatesPanel::ApplyFilter() {
  if (!FStates) return;
  const QString Wanted = Filter->text().trimmed();
  bool Number = false;
  const int State = Wanted.toInt(&Number);
  if (Number) {
    // A number goes to its state; every state stays listed.
    for (int Row = 0; Row < List->count(); ++Row) List->item(Row)->setHidden(false);
    ShowState(State);
    return;
  }
  if (FListStale) return;
  const std::string Needle = Wanted.toLower().toStdString();
  for (int Row = 0; Row < List->count(); ++Row) {
    bool Keep = Needle.empty();
    // The row serves as the index of the state, so FillList must add the rows in the listing's
    // order, with none left out.
    for (const TListingItem& Item : FStates->Listing().States[static_cast<size_t>(Row)].Items) {
      if (Keep) break;
      Keep = QString::fromStdString(ItemText(Item)).toLower().contains(Wanted.toLower());
    }
    List->item(Row)->setHidden(!Keep);
  }
}

bool TStatesPanel::ShowState(int State) {
  // A number that is not valid changes nothing, so a mistyped one leaves the current state in
  // view.
  if (!FStates || !FStates->Valid(State)) return false;
  // Showing the same state again keeps the way to its conflict.
  if (State != FCurrent) FWay.clear();
  FCurrent = State;
  SelectRow();
  FillDetails();
  return true;
}

bool TStatesPanel::ShowConflict(int Index) {
  if (!FStates || Index < 0 || Index >= static_cast<int>(FStates->Listing().Conflicts.size()))
    return false;
  const int State = FStates->Listing().Conflicts[static_cast<size_t>(Index)].State;
  if (!ShowState(State)) return false;
  // Set after ShowState, which clears the way when the state changes. ShowState may have drawn the
  // picture already, without the way, so it is marked stale and drawn again.
  FWay = ConflictWay(Index);
  FPictureStale = true;
  RefreshPicture();
  return true;
}

// The first conflict of the state on Token wins; with no match the state is shown without a
// conflict's way.
bool TStatesPanel::ShowConflictAt(int State, const std::string& Token) {
  if (!FStates) return false;
  for (int Index : FStates->ConflictsOf(State))
    if (FStates->Listing().Conflicts[static_cast<size_t>(Index)].Token == Token)
      return ShowConflict(Index);
  return ShowState(State);
}

std::vector<int> TStatesPanel::ConflictWay(int Index) {
  // Worked out for all conflicts at the first request and kept until the listing changes. Callers
  // must have checked that FStates is set.
  if (!FExplained) FExplained = ExplainConflicts(FStates->Listing());
  if (Index >= static_cast<int>(FExplained->size())) return {};
  const TConflictExplanation& Explained = (*FExplained)[static_cast<size_t>(Index)];
  if (!Explained.Reached) return {};
  std::vector<int> Way = FStates->PathOf(Explained.Path);
  // A path that does not end in the conflict's own state is dropped, and the picture is then drawn
  // without a way.
  return !Way.empty() && Way.back() == Explained.Conflict.State ? Way : std::vector<int>();
}

void TStatesPanel::FillDetails() {
  Details->clear();
  // Set before the validity test, so the picture counts as out of date even when there is nothing
  // to fill in.
  FPictureStale = true;
  if (!FStates || !FStates->Valid(FCurrent)) return;
  const TListing& Listing = FStates->Listing();
  const TListingState& State = Listing.States[static_cast<size_t>(FCurrent)];
  const auto Group = [this](const QString& Name) {
    auto* Row = new QTreeWidgetItem(Details, {Name});
    // Headings are rkNone, so activating one does nothing in ChooseDetail.
    Row->setData(0, KindRole, rkNone);
    QFont Bold = Row->font(0);
    Bold.setBold(true);
    Row->setFont(0, Bold);
    Row->setExpanded(true);
    return Row;
  };
  const auto Entry = [](QTreeWidgetItem* Parent, const QString& Line, TRowKind Kind, int Value) {
    auto* Row = new QTreeWidgetItem(Parent, {Line});
    Row->setData(0, KindRole, Kind);
    Row->setData(0, ValueRole, Value);
    return Row;
  };
  const std::vector<int>& Conflicts = FStates->ConflictsOf(FCurrent);
  if (!Conflicts.empty()) {
    QTreeWidgetItem* Top = Group(QStringLiteral("Conflicts"));
    for (int Index : Conflicts) {
      QTreeWidgetItem* Row = Entry(
          Top, Text(ConflictText(Listing.Conflicts[static_cast<size_t>(Index)])), rkNone, Index);
      Row->setForeground(0, QColor(0xc0, 0x26, 0x1b));
    }
  }
  QTreeWidgetItem* Items = Group(QStringLiteral("Items"));
  for (const TListingItem& Item : State.Items) {
    QString Line = Text(ItemText(Item));
    if (Item.Rule >= 0) Line += QStringLiteral("   (rule %1)").arg(Item.Rule);
    // Rule 0 is shown as "(rule 0)" but cannot be chosen; a negative rule gets no number at all.
    Entry(Items, Line, Item.Rule > 0 ? rkItem : rkNone, Item.Rule);
  }
  QTreeWidgetItem* Actions = nullptr;
  QTreeWidgetItem* Gotos = nullptr;
  for (const TListingAction& Action : State.Actions) {
    const bool Goto = Action.Kind == TActionKind::akGoto;
    // A reference to the pointer, so that the group made for the first row is kept for the next
    // ones. A state without gotos gets no empty heading.
    QTreeWidgetItem*& Top = Goto ? Gotos : Actions;
    if (!Top) Top = Group(Goto ? QStringLiteral("Gotos") : QStringLiteral("Actions"));
    // Only for shifts and gotos is Target followed as a state; other actions are shown but lead
    // nowhere.
    const bool Leads = Goto || Action.Kind == TActionKind::akShift;
    Entry(Top, Text(ActionText(Action)), Leads ? rkState : rkNone, Action.Target);
  }
  const std::vector<int>& From = FStates->Predecessors(FCurrent);
  if (!From.empty()) {
    QTreeWidgetItem* Top = Group(QStringLiteral("From"));
    for (int Number : From) {
      // The symbol that leads here from it.
      QString Line = QStringLiteral("state %1").arg(Number);
      // Each matching edge adds its symbol, so two of them give "state 3 on A on B".
      for (const TStateEdge& Edge : FStates->Successors(Number))
        if (Edge.To == FCurrent) Line += QStringLiteral(" on ") + Text(ShownSymbol(Edge.Symbol));
      Entry(Top, Line, rkState, Number);
    }
  }
  Details->expandAll();
  RefreshPicture();
}

void TStatesPanel::ChooseDetail(const QTreeWidgetItem* Row) {
  if (!Row) return;
  // Copied out before acting, because ShowState refills the tree and thereby deletes Row.
  const int Value = Row->data(0, ValueRole).toInt();
  switch (Row->data(0, KindRole).toInt()) {
    case rkItem:
      Q_EMIT RuleChosen(Value);
      break;
    case rkState:
      ShowState(Value);
      break;
    default:
      break;
  }
}

void TStatesPanel::RefreshPicture() {
  // Returning while hidden leaves FPictureStale set, so the next show draws the picture. Several
  // changes made meanwhile cost one layout.
  if (!FPictureStale || !isVisible() || !FStates || !FStates->Valid(FCurrent)) return;
  FPictureStale = false;
  TStatePicture Picture =
      LayOutStateGraph(*FStates, FStates->Neighbourhood(FCurrent, Steps->value(), 60, FWay));
  QString Note;
  // An error takes the place of the counts; with neither, the empty note hides its label.
  if (!Picture.Error.empty()) {
    Note = Text(Picture.Error);
  } else if (Picture.Left > 0 || Picture.EdgesLeft > 0) {
    Note =
        QStringLiteral("Not drawn: %1 more states within %2 steps, %3 more moves among those shown")
            .arg(Picture.Left)
            .arg(Steps->value())
            .arg(Picture.EdgesLeft);
  }
  GraphNote->setText(Note);
  GraphNote->setVisible(!Note.isEmpty());
  // Moved last, after the note has been made from its fields.
  Graph->SetPicture(std::move(Picture));
}
