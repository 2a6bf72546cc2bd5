/*
 * Keeps the main window's geometry, maximized state, shown page and splitter heights in the
 * settings store, and applies them again at a later start. Saving and restoring must use the same
 * key names, and both take their pages from PlacedPages. Stored numbers pass through Read, which
 * turns unusable ones into Missing, and the rectangle then goes through PlaceOnScreens, so that
 * the window comes up on a screen that exists.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>
#include <climits>

#include "LMDIniCtrl.h"
#include "Splitter.h"
#include "ZarnMain.h"

namespace {

const QString Section = QStringLiteral("Workbench");
// Lies outside the range Read accepts, so it cannot be mistaken for a stored number; -1 would not
// do, as a screen left of the primary one has negative coordinates.
constexpr int Missing = INT_MIN;

// The empty test comes first because a rectangle with negative width and height would give a
// positive product. The product is 64 bits wide, since two sides near Read's limit of 2^20
// multiply to about 2^40.
qint64 Area(const QRect& Rect) { return Rect.isEmpty() ? 0 : qint64(Rect.width()) * Rect.height(); }

// A stored number, or Missing when there is none or it is beyond any screen's reach (a value
// edited by hand must not overflow the arithmetic of rectangles).
int Read(const TLMDIniCtrl& Store, const QString& Name) {
  constexpr int Reach = 1 << 20;
  const int Value = Store.ReadInteger(Section, Name, Missing);
  return Value >= -Reach && Value <= Reach ? Value : Missing;
}

}  // namespace

std::optional<QRect> PlaceOnScreens(const QRect& Stored, const QList<QRect>& Screens) {
  if (Stored.isEmpty()) return std::nullopt;
  const QRect* Best = nullptr;
  qint64 BestArea = 0;
  for (const QRect& Screen : Screens) {
    const qint64 Overlap = Area(Stored.intersected(Screen));
    // Strictly greater: a screen without overlap is never chosen, and of two with equal overlap
    // the first in the list wins.
    if (Overlap > BestArea) {
      BestArea = Overlap;
      Best = &Screen;
    }
  }
  if (!Best) return std::nullopt;
  // The size is cut to the screen before the position is clamped; otherwise the upper bound could
  // fall below the lower one, which std::clamp does not allow.
  const int Width = std::min(Stored.width(), Best->width());
  const int Height = std::min(Stored.height(), Best->height());
  // On a screen from 0 with width 1920, a window 800 wide stored at left 1800 moves to 1120. The
  // edge is left plus width, because QRect::right() is one less.
  const int Left = std::clamp(Stored.left(), Best->left(), Best->left() + Best->width() - Width);
  const int Top = std::clamp(Stored.top(), Best->top(), Best->top() + Best->height() - Height);
  return QRect(Left, Top, Width, Height);
}

void SaveWindowPlacement(TLMDIniCtrl& Store, const QMainWindow& Window, const QTabWidget& Pages,
                         const QList<TPlacedPage>& PlacedPages) {
  // A maximized, minimized or full-screen window reports the geometry of that state, so the
  // rectangle it would return to is kept instead.
  const QRect Normal = Window.isMaximized() || Window.isMinimized() || Window.isFullScreen()
                           ? Window.normalGeometry()
                           : Window.geometry();
  if (!Normal.isEmpty()) {
    Store.WriteInteger(Section, QStringLiteral("WindowLeft"), Normal.left());
    Store.WriteInteger(Section, QStringLiteral("WindowTop"), Normal.top());
    Store.WriteInteger(Section, QStringLiteral("WindowWidth"), Normal.width());
    Store.WriteInteger(Section, QStringLiteral("WindowHeight"), Normal.height());
  }
  Store.WriteBool(Section, QStringLiteral("WindowMaximized"), Window.isMaximized());
  for (const TPlacedPage& Page : PlacedPages) {
    if (Pages.currentWidget() == Page.Page)
      Store.WriteString(Section, QStringLiteral("ShownPage"), Page.Name);
    // A page never shown in this run has no sizes of its own yet: what was kept stays.
    if (!Page.Splitter->HasBeenShown()) continue;
    const QList<int> Sizes = Page.Splitter->sizes();
    // The two keys below stand for the editor and the message pane, in the splitter's order, so
    // any other number of panes is not stored.
    if (Sizes.size() != 2) continue;
    Store.WriteInteger(Section, Page.Name + QStringLiteral("EditorHeight"), Sizes[0]);
    Store.WriteInteger(Section, Page.Name + QStringLiteral("MessagesHeight"), Sizes[1]);
  }
}

void RestoreWindowPlacement(const TLMDIniCtrl& Store, QMainWindow& Window, QTabWidget& Pages,
                            const QList<TPlacedPage>& PlacedPages) {
  const int Left = Read(Store, QStringLiteral("WindowLeft"));
  const int Top = Read(Store, QStringLiteral("WindowTop"));
  const int Width = Read(Store, QStringLiteral("WindowWidth"));
  const int Height = Read(Store, QStringLiteral("WindowHeight"));
  // Left and top may rightly be negative and need the test against Missing; for width and height
  // the test above 0 rules out Missing too.
  if (Left != Missing && Top != Missing && Width > 0 && Height > 0) {
    QList<QRect> Screens;
    for (const QScreen* Screen : QGuiApplication::screens())
      Screens.append(Screen->availableGeometry());
    if (const std::optional<QRect> Placed =
            PlaceOnScreens(QRect(Left, Top, Width, Height), Screens))
      Window.setGeometry(*Placed);
  }
  // Set after the geometry, so that the placed rectangle is the one the window goes back to when
  // it is no longer maximized.
  if (Store.ReadBool(Section, QStringLiteral("WindowMaximized"), false))
    Window.setWindowState(Window.windowState() | Qt::WindowMaximized);

  const QString Shown = Store.ReadString(Section, QStringLiteral("ShownPage"), QString());
  for (const TPlacedPage& Page : PlacedPages) {
    if (Page.Name == Shown) Pages.setCurrentWidget(Page.Page);
    const int Editor = Read(Store, Page.Name + QStringLiteral("EditorHeight"));
    const int Messages = Read(Store, Page.Name + QStringLiteral("MessagesHeight"));
    // One pane may have height 0, but not both. Missing is negative and fails the first tests, so
    // the sum is at most 2^21 and cannot overflow.
    if (Editor >= 0 && Messages >= 0 && Editor + Messages > 0)
      Page.Splitter->setSizes({Editor, Messages});
  }
}

QList<TPlacedPage> TPlacementFeature::PlacedPages() const {
  // The names are prefixes of the stored keys, as in "LexEditorHeight", and the values of
  // "ShownPage"; renaming one loses what users have stored under it.
  return {{QStringLiteral("Lex"), Form.SheetLex, Form.Splitter1},
          {QStringLiteral("Yacc"), Form.SheetYacc, Form.Splitter2}};
}

void TPlacementFeature::LoadWorkbench(const TLMDIniCtrl& Store) {
  RestoreWindowPlacement(Store, Form, *Form.PageControl1, PlacedPages());
}

void TPlacementFeature::SaveWorkbench(TLMDIniCtrl& Store) const {
  SaveWindowPlacement(Store, Form, *Form.PageControl1, PlacedPages());
}
