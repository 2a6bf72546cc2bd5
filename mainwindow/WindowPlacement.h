#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

#include "Feature.h"

class QMainWindow;
class QTabWidget;
class QWidget;
class TLMDIniCtrl;
class TSplitter;

// Where a stored window rectangle goes on the screens there are now (their available areas):
// inside the screen it overlaps most, moved and if need be shrunk to fit. Nothing when it
// overlaps none (the screen it was on has gone) or is empty: the restore is dropped.
std::optional<QRect> PlaceOnScreens(const QRect& Stored, const QList<QRect>& Screens);

// One page of the window as its placement is kept: its name in the store ("Lex", "Yacc"), the
// page and the splitter between its editor and its message pane.
struct TPlacedPage {
  QString Name;
  QWidget* Page;
  TSplitter* Splitter;
};

// The window's size and position (of its normal state), whether it is maximized, the page
// shown and each page's splitter, kept per user in the settings store's group "Workbench".
void SaveWindowPlacement(TLMDIniCtrl& Store, const QMainWindow& Window, const QTabWidget& Pages,
                         const QList<TPlacedPage>& PlacedPages);
// Applies what was kept before the window is shown; whatever was never kept (the first start)
// stays as the window has it.
void RestoreWindowPlacement(const TLMDIniCtrl& Store, QMainWindow& Window, QTabWidget& Pages,
                            const QList<TPlacedPage>& PlacedPages);

// The window's placement, its page shown and its splitters, kept per user.
class TPlacementFeature : public TFeature {
  Q_OBJECT
 public:
  using TFeature::TFeature;
  void LoadWorkbench(const TLMDIniCtrl& Store) override;
  void SaveWorkbench(TLMDIniCtrl& Store) const override;

 private:
  QList<TPlacedPage> PlacedPages() const;
};
