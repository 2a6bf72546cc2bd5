/*
 * A base for dock panels that stack labels, trees and other widgets in one vertical layout. Rows
 * chosen in any tree added here arrive at ChooseRow, and a panel can ask to be refreshed when it
 * becomes visible.
 */
#include "ListPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TListPanel::TListPanel(const QString& Title, const char* Name, QWidget* Parent)
    : QDockWidget(Title, Parent), FBody(new QWidget(this)), FLayout(new QVBoxLayout(FBody)) {
  setObjectName(QLatin1String(Name));
  FLayout->setContentsMargins(4, 2, 4, 4);
  FLayout->setSpacing(2);
  setWidget(FBody);
}

QLabel* TListPanel::AddLabel(const char* Name, bool Wrap) {
  auto* Label = new QLabel(FBody);
  Label->setObjectName(QLatin1String(Name));
  Label->setWordWrap(Wrap);
  FLayout->addWidget(Label);
  return Label;
}

QTreeWidget* TListPanel::AddTree(const char* Name, const QStringList& Headers, bool RootDecorated) {
  auto* Tree = new QTreeWidget(FBody);
  Tree->setObjectName(QLatin1String(Name));
  Tree->setColumnCount(static_cast<int>(Headers.size()));
  Tree->setHeaderLabels(Headers);
  Tree->setRootIsDecorated(RootDecorated);
  Tree->setUniformRowHeights(true);
  Tree->setAllColumnsShowFocus(true);
  Tree->header()->setStretchLastSection(true);
  FLayout->addWidget(Tree, 1);
  // One gesture can send both signals, as a double click does, so ChooseRow may run more than once
  // for the same row and must bear repetition.
  connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Row) { ChooseRow(Row); });
  connect(Tree, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* Row) { ChooseRow(Row); });
  return Tree;
}

void TListPanel::AddWidget(QWidget* Widget, int Stretch) { FLayout->addWidget(Widget, Stretch); }

void TListPanel::ChooseRow(const QTreeWidgetItem*) {}

// Has to be called once only: each further call adds a connection and so another Refresh per
// showing.
void TListPanel::RefreshWhenShown() {
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool Visible) {
    if (Visible) Refresh();
  });
}
