// The panels' layout: on the right and at the bottom, tabbed, opening at a size that shows
// their content, and kept with the window's placement for the next start.
#include <gtest/gtest.h>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "AppDir.h"
#include "FeatureAccess.h"
#include "PanelLayout.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "ZarnMain.h"

namespace {

// Checks where the dock panels stand, how large they open and what survives a restart, by driving
// a real main window. Each test gets an emptied store and a temporary program directory before its
// window is built, so nothing kept by another test reaches it. Tests find a panel by its object
// name, open it through its feature's action, and wait on the event loop before judging sizes,
// since docks are laid out there. A restart closes the window and builds a second one, which must
// read its settings before it is shown.
class PanelLayout : public testing::Test {
 protected:
  void SetUp() override {
    RemoveStore();
    SetAppDir(ProgramDir.path());
    Form = std::make_unique<TZarnMainForm>();
  }
  // The window goes first, so that its destructor still runs with the temporary directory in
  // force.
  void TearDown() override {
    Form.reset();
    SetAppDir(QString());
  }
  // Gives null when the window has no such dock. A floating dock is still found, because floating
  // leaves the window as its parent.
  QDockWidget* Dock(const char* Name) const {
    return Form->findChild<QDockWidget*>(QLatin1String(Name), Qt::FindDirectChildrenOnly);
  }
  void Show() {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  // The new window is built before the assignment destroys the old one. Dock pointers taken
  // earlier dangle afterwards and must be looked up again.
  void Restart() {
    ASSERT_TRUE(Form->close());
    Form = std::make_unique<TZarnMainForm>();
    Form->Features->LoadWorkbenchSettings();
    Show();
  }
  // Allows 4 pixels either way: for 250, widths from 246 to 254 pass.
  static bool Near(int A, int B) { return std::abs(A - B) <= 4; }

  QTemporaryDir ProgramDir;
  TScriptedDialogs Script;
  std::unique_ptr<TZarnMainForm> Form;
};

TEST_F(PanelLayout, PanelsStandRightAndAtTheBottomTabbedAndHiddenAtTheFirstStart) {
  const QSize FirstStart = Form->size();
  Form->Features->LoadWorkbenchSettings();  // nothing kept: nothing changes
  Show();
  EXPECT_EQ(Form->size(), FirstStart);
  const struct {
    const QStringList* Names;
    Qt::DockWidgetArea Area;
  } Areas[] = {{&TPanelLayoutFeature::RightPanels(), Qt::RightDockWidgetArea},
               {&TPanelLayoutFeature::BottomPanels(), Qt::BottomDockWidgetArea}};
  int Found = 0;
  for (const auto& Row : Areas) {
    for (const QString& Name : *Row.Names) {
      QDockWidget* Panel = Dock(Name.toLatin1().constData());
      // A listed name without a dock is skipped here; the count after the loops keeps the test
      // from passing with nothing found.
      if (!Panel) continue;
      ++Found;
      SCOPED_TRACE(Name.toStdString());
      EXPECT_FALSE(Panel->isVisible());
      EXPECT_EQ(Form->dockWidgetArea(Panel), Row.Area);
    }
  }
  EXPECT_GE(Found, 5);  // Outline, Conflicts, References, Problems, Run
  // Opened, each area's panels are tabs of one group.
  for (const auto& Row : Areas) {
    QList<QDockWidget*> Panels;
    for (const QString& Name : *Row.Names)
      if (QDockWidget* Panel = Dock(Name.toLatin1().constData())) Panels << Panel;
    for (QDockWidget* Panel : Panels) Panel->show();
    for (QDockWidget* Panel : Panels.mid(1))
      EXPECT_TRUE(Form->tabifiedDockWidgets(Panels[0]).contains(Panel))
          << Panel->objectName().toStdString();
  }
}

// A panel's first opening: a third of the window or what its content asks, at most half.
TEST_F(PanelLayout, APanelOpensAtASizeThatShowsItsContent) {
  Show();
  // Measured before a panel opens, as the bounds below are shares of the whole window. For a width
  // of 1200, the Outline must end between 396 and 604.
  const int Width = Form->width(), Height = Form->height();
  QDockWidget* Outline = Dock("OutlinePanel");
  QDockWidget* Problems = Dock("ProblemsPanel");
  Feature<TGrammarFeature>(*Form).Outline1->trigger();
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Outline->width() >= Width / 3 - 4; }))
      << Outline->width();
  EXPECT_LE(Outline->width(), Width / 2 + 4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Problems->height() >= Height / 3 - 4; }))
      << Problems->height();
  EXPECT_LE(Problems->height(), Height / 2 + 4);
  // Opened with the Outline, the Conflicts panel is a tab beside it.
  Feature<TConflictsFeature>(*Form).Conflicts1->trigger();
  EXPECT_TRUE(Form->tabifiedDockWidgets(Outline).contains(Dock("ConflictsPanel")));
}

// Which panels are open, their sizes and a floating one come back with the window's placement.
TEST_F(PanelLayout, TheLayoutComesBackAtTheNextStart) {
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Leaves 10 pixels free at the left and top and 30 at the right and bottom.
  const QRect Placed(Screen.left() + 10, Screen.top() + 10, Screen.width() - 40,
                     Screen.height() - 40);
  Form->setGeometry(Placed);
  Show();
  QDockWidget* Outline = Dock("OutlinePanel");
  QDockWidget* Problems = Dock("ProblemsPanel");
  QDockWidget* Run = Dock("RunPanel");
  Feature<TGrammarFeature>(*Form).Outline1->trigger();
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  Feature<TRunFeature>(*Form).RunShowPanel->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Outline->isVisible() && Run->isVisible(); }));
  Form->resizeDocks({Outline}, {250}, Qt::Horizontal);
  Form->resizeDocks({Problems}, {130}, Qt::Vertical);
  // Floated only after the docked sizes were requested; the wait below then checks that those
  // sizes hold without it.
  Run->setFloating(true);
  Run->setGeometry(Screen.left() + 100, Screen.top() + 120, 380, 240);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return Near(Outline->width(), 250) && Near(Problems->height(), 130);
  })) << Outline->width()
      << " " << Problems->height();
  // Read back rather than taken from the request, since the window system may adjust a floating
  // window's geometry.
  const QRect Floating = Run->geometry();

  Restart();
  EXPECT_EQ(Form->geometry(), Placed);
  Outline = Dock("OutlinePanel");
  Problems = Dock("ProblemsPanel");
  Run = Dock("RunPanel");
  ASSERT_TRUE(Outline->isVisible());
  ASSERT_TRUE(Problems->isVisible());
  ASSERT_TRUE(Run->isVisible());
  EXPECT_FALSE(Dock("ConflictsPanel")->isVisible());
  EXPECT_FALSE(Dock("ReferencesPanel")->isVisible());
  EXPECT_TRUE(Feature<TGrammarFeature>(*Form).Outline1->isChecked());
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return Near(Outline->width(), 250) && Near(Problems->height(), 130);
  })) << Outline->width()
      << " " << Problems->height();
  EXPECT_TRUE(Run->isFloating());
  // Only the size is compared, not the position.
  EXPECT_TRUE(Near(Run->width(), Floating.width()) && Near(Run->height(), Floating.height()))
      << Run->width() << "x" << Run->height();
}

}  // namespace
