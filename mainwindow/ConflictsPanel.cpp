/*
 * Shows the conflicts as a tree of two levels, a row for each finding and below it a row for each
 * of its details. Every row stores the index of its finding, and that index links the parts:
 * Refresh uses it to find the current row again after rebuilding the whole list, and Choose passes
 * it on to select the finding.
 */
#include "ConflictsPanel.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DocumentSlot.h"
#include "GrammarConflicts.h"

namespace {

// An index into Findings(), not the row's position, since the rows are sorted.
constexpr int FindingRole = Qt::UserRole;
constexpr int DetailRole = Qt::UserRole + 1;  // -1 for a finding's own row

QString Text(const std::string& Text) { return QString::fromStdString(Text); }

// "rule 3 (line 7): names : ID", as the details name the other rules.
QString RuleLine(const TConflictMessage& Finding, size_t Rule) {
  // Rules, Places and RuleTexts run in parallel by index. The last two may be shorter, and then
  // the line or the text is left out. Rule itself must be a valid index into Rules.
  QString Line = QStringLiteral("rule %1").arg(Finding.Rules[Rule]);
  if (Rule < Finding.Places.size() && Finding.Places[Rule].Line > 0)
    Line += QStringLiteral(" (line %1)").arg(Finding.Places[Rule].Line);
  if (Rule < Finding.RuleTexts.size()) Line += QStringLiteral(": ") + Text(Finding.RuleTexts[Rule]);
  return Line;
}

QStringList DetailLines(const TConflictMessage& Finding) {
  QStringList Lines;
  // A rule never reduced names its rule in its own text.
  if (Finding.Kind == TFindingKind::fkNeverReduced) return Lines;
  // The finding's own rule comes first, written like the others so that the details read as one
  // list.
  if (!Finding.Rules.empty()) Lines << RuleLine(Finding, 0);
  for (const std::string& Detail : Finding.Details) Lines << Text(Detail);
  return Lines;
}

}  // namespace

// Only stFound goes on to the count below the switch; every other state returns its own sentence,
// so leftover findings are never counted as current.
QString ConflictSummaryText(const TGrammarConflicts& Conflicts) {
  switch (Conflicts.State()) {
    case TConflictState::stNotChecked:
      return QStringLiteral("Not checked yet: compile the grammar, or type with checking on");
    case TConflictState::stSearching:
      return QStringLiteral("Looking for conflicts\u2026");
    case TConflictState::stFound:
      break;
    case TConflictState::stGrammarErrors:
      return QStringLiteral("The grammar has errors: its conflicts are shown once it has none");
    case TConflictState::stCheckFailed:
      return QStringLiteral("The last check failed: ") + Conflicts.Problem();
    case TConflictState::stListingUnusable:
      return QStringLiteral("The conflicts could not be found: ") + Conflicts.Problem();
  }
  return Conflicts.Findings().empty() ? QStringLiteral("No conflicts")
                                      : Text(ProblemCountText(Conflicts.Count()));
}

TConflictsPanel::TConflictsPanel(QTabWidget& Pages, TDocumentSlot& Slot,
                                 TGrammarConflicts& Conflicts, QWidget* Parent)
    : TListPanel(QStringLiteral("Conflicts"), "ConflictsPanel", Parent),
      FPages(Pages),
      FSlot(Slot),
      FConflicts(Conflicts) {
  SummaryLabel = AddLabel("ConflictSummary", true);
  List =
      AddTree("ConflictList",
              {QStringLiteral("Line"), QStringLiteral("Rule"), QStringLiteral("Conflict")}, true);
  RefreshOn(&FConflicts, &TGrammarConflicts::Changed);
  RefreshWhenShown();
  TConflictsPanel::Refresh();  // this class's, as the panel is being made
}

void TConflictsPanel::Refresh() {
  // Clearing the list deletes its items, so the current row is remembered by its indices. With no
  // current row both stay -1, which matches no finding.
  int CurrentFinding = -1, CurrentDetail = -1;
  if (const QTreeWidgetItem* Current = List->currentItem()) {
    CurrentFinding = Current->data(0, FindingRole).toInt();
    CurrentDetail = Current->data(0, DetailRole).toInt();
  }
  List->clear();
  SummaryLabel->setText(ConflictSummaryText(FConflicts));
  const std::vector<TConflictMessage>& Findings = FConflicts.Findings();
  QList<QTreeWidgetItem*> Rows;
  QTreeWidgetItem* Restore = nullptr;
  // By the line of their rule, those without one last; one rule's in the listing's order.
  std::vector<size_t> Order(Findings.size());
  for (size_t F = 0; F < Order.size(); ++F) Order[F] = F;
  std::stable_sort(Order.begin(), Order.end(), [&Findings](size_t A, size_t B) {
    const int LineA = Findings[A].Message.Line, LineB = Findings[B].Message.Line;
    return (LineA > 0 ? LineA : INT_MAX) < (LineB > 0 ? LineB : INT_MAX);
  });
  for (const size_t F : Order) {
    const TMessage& Message = Findings[F].Message;
    auto* Row = new QTreeWidgetItem(
        {Message.Line > 0 ? QString::number(Message.Line) : QString(),
         Findings[F].RuleTexts.empty() ? QString() : Text(Findings[F].RuleTexts.front()),
         Text(Message.Text)});
    const int Finding = static_cast<int>(F);
    Row->setData(0, FindingRole, Finding);
    Row->setData(0, DetailRole, -1);
    // A negative detail means the finding's own row was current; otherwise the loop below looks
    // for the matching detail. If neither is found, no row is restored.
    if (Finding == CurrentFinding && CurrentDetail < 0) Restore = Row;
    const QStringList Details = DetailLines(Findings[F]);
    for (int D = 0; D < Details.size(); ++D) {
      // A detail line reads across the columns.
      auto* Detail = new QTreeWidgetItem(Row, {Details[D]});
      Detail->setFirstColumnSpanned(true);
      Detail->setData(0, FindingRole, Finding);
      Detail->setData(0, DetailRole, D);
      if (Finding == CurrentFinding && D == CurrentDetail) Restore = Detail;
    }
    Rows.append(Row);
  }
  // Expanding and setting the current item work on rows already in the tree, so both come after
  // this.
  List->addTopLevelItems(Rows);
  List->expandAll();
  if (Restore) List->setCurrentItem(Restore);
}

// A detail row carries its finding's index as well, so choosing it selects the same finding as the
// row above it. The page is brought to the front first.
void TConflictsPanel::Choose(const QTreeWidgetItem* Row) {
  if (!Row) return;
  FPages.setCurrentWidget(FSlot.Page);
  FConflicts.Select(Row->data(0, FindingRole).toInt());
}
