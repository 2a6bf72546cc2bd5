#pragma once

#include <QSet>

#include "Feature.h"

class QDockWidget;

// The panels laid out as an IDE lays them out: the Outline, Conflicts and References (and the
// panels that show a grammar's structure) on the right, tabbed; Problems and Run (and what shows
// a run's parse) at the bottom, tabbed. A panel opened for the first time opens at a width or
// height that shows its content (a third of the window, at least what its content asks for,
// at most half). Which panels are open, their sizes, their areas, tabs and floating places are
// kept per user with the window's placement and come back at the next start; at the first
// start the window is as designed, every panel hidden.
class TPanelLayoutFeature : public TFeature {
  Q_OBJECT
 public:
  using TFeature::TFeature;
  void Attached() override;
  void LoadWorkbench(const TLMDIniCtrl& Store) override;
  void SaveWorkbench(TLMDIniCtrl& Store) const override;

  // The panels of each area, by object name, in the order of their tabs.
  static const QStringList& RightPanels();
  static const QStringList& BottomPanels();

 private:
  // A panel is shown: the first time, when no kept layout placed it, it gets its size.
  void Shown(QDockWidget& Dock, Qt::DockWidgetArea Area);

  bool FRestored = false;
  QSet<QDockWidget*> FSized;
};
