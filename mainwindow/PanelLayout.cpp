/*
 * Gives the dock panels their areas, tabs and first sizes, and keeps the whole arrangement in the
 * settings store. Attached finds the docks by object name and listens for each one becoming
 * visible; Shown then sizes a panel once, unless LoadWorkbench has restored a kept layout.
 */
#include "PanelLayout.h"

#include <QDockWidget>
#include <QMainWindow>
#include <algorithm>

#include "LMDIniCtrl.h"
#include "ZarnMain.h"

namespace {

const QString Group = QStringLiteral("Workbench");
const QString Key = QStringLiteral("PanelLayout");
// The layout's version inside QMainWindow's state: a layout of another version is not applied.
constexpr int LayoutVersion = 1;

}  // namespace

const QStringList& TPanelLayoutFeature::RightPanels() {
  static const QStringList Names{"OutlinePanel", "ConflictsPanel", "ReferencesPanel",
                                 "SyntaxDiagramPanel", "StatesPanel"};
  return Names;
}

const QStringList& TPanelLayoutFeature::BottomPanels() {
  static const QStringList Names{"ProblemsPanel", "RunPanel", "ParseTreePanel"};
  return Names;
}

void TPanelLayoutFeature::Attached() {
  const std::pair<const QStringList*, Qt::DockWidgetArea> Areas[] = {
      {&RightPanels(), Qt::RightDockWidgetArea}, {&BottomPanels(), Qt::BottomDockWidgetArea}};
  for (const auto& [Names, Area] : Areas) {
    QDockWidget* First = nullptr;
    for (const QString& Name : *Names) {
      auto* Dock = Form.findChild<QDockWidget*>(Name, Qt::FindDirectChildrenOnly);
      // A name without a dock in the window is skipped, and the first dock found becomes the one
      // the others are tabbed with.
      if (!Dock) continue;
      const bool Visible = Dock->isVisible();
      Form.addDockWidget(Area, Dock);
      if (First)
        Form.tabifyDockWidget(First, Dock);
      else
        First = Dock;
      // The visibility read before the move is put back, so placing a hidden panel does not open
      // it.
      Dock->setVisible(Visible);
      const Qt::DockWidgetArea Own = Area;
      connect(Dock, &QDockWidget::visibilityChanged, this, [this, Dock, Own](bool Now) {
        if (Now) Shown(*Dock, Own);
      });
    }
  }
}

void TPanelLayoutFeature::Shown(QDockWidget& Dock, Qt::DockWidgetArea Area) {
  // A floating panel is not marked as sized, so it can still get its size when it is later shown
  // docked.
  if (FRestored || FSized.contains(&Dock) || Dock.isFloating()) return;
  FSized.insert(&Dock);
  const bool Across = Area == Qt::RightDockWidgetArea;
  const int Window = Across ? Form.width() : Form.height();
  const QSize Wanted = Dock.widget() ? Dock.widget()->sizeHint() : QSize();
  // In a window 1200 wide, content asking for 300 gets 400 (a third) and content asking for 900
  // gets 600 (half). The upper bound is itself at least 80, since std::clamp needs its bounds in
  // order.
  const int Size = std::clamp(std::max(Across ? Wanted.width() : Wanted.height(), Window / 3), 80,
                              std::max(Window / 2, 80));
  Form.resizeDocks({&Dock}, {Size}, Across ? Qt::Horizontal : Qt::Vertical);
}

void TPanelLayoutFeature::LoadWorkbench(const TLMDIniCtrl& Store) {
  const QByteArray State =
      QByteArray::fromBase64(Store.ReadString(Group, Key, QString()).toLatin1());
  if (State.isEmpty()) return;
  // A state that Qt refuses leaves the flag false, so panels still get their first sizes.
  FRestored = Form.restoreState(State, LayoutVersion);
}

void TPanelLayoutFeature::SaveWorkbench(TLMDIniCtrl& Store) const {
  Store.WriteString(Group, Key, QString::fromLatin1(Form.saveState(LayoutVersion).toBase64()));
}
