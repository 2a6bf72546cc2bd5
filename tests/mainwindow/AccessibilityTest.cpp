// What a screen reader finds: the window's controls through Qt's accessibility interfaces, as
// the platform's accessibility bridge hands them on.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAccessible>
#include <QDockWidget>
#include <QTabBar>
#include <QToolButton>

#include "DCMemo.h"
#include "MessagePane.h"
#include "TestFiles.h"
#include "WindowFixture.h"

namespace {

QString Name(QObject* Object) {
  QAccessibleInterface* Face = QAccessible::queryAccessibleInterface(Object);
  return Face ? Face->text(QAccessible::Name) : QStringLiteral("<none>");
}
QString Description(QObject* Object) {
  QAccessibleInterface* Face = QAccessible::queryAccessibleInterface(Object);
  return Face ? Face->text(QAccessible::Description) : QStringLiteral("<none>");
}

// The tab of the page called Page, as the tab bar's interface lists it.
QAccessibleInterface* Tab(QTabWidget& Pages, const QString& Page) {
  // The null test sits in the loop condition, so a tab bar without an interface falls through to
  // the same nullptr as a page that isn't found. The match is on the exact accessible name, and
  // the first one wins.
  QAccessibleInterface* Bar = QAccessible::queryAccessibleInterface(Pages.tabBar());
  for (int I = 0; Bar && I < Bar->childCount(); ++I)
    if (Bar->child(I)->text(QAccessible::Name) == Page) return Bar->child(I);
  return nullptr;
}

class Accessibility : public TWindowFixture {};

TEST_F(Accessibility, ButtonsEditorsAndPanesAreNamedByHintPageAndRole) {
  const struct {
    QToolButton* Button;
    const char* Name;
    const char* Page;
  } Buttons[] = {
      {Form->NewLexButton, "New", "Lex"},     {Form->OpenLexButton, "Open", "Lex"},
      {Form->SaveLexButton, "Save", "Lex"},   {Form->LexVerbose, "Verbose", "Lex"},
      {Form->LexOptimize, "Optimize", "Lex"}, {Form->CompileLexButton, "Compile", "Lex"},
      {Form->NewYaccButton, "New", "Yacc"},   {Form->OpenYaccButton, "Open", "Yacc"},
      {Form->SaveYaccButton, "Save", "Yacc"}, {Form->Verbose, "Verbose", "Yacc"},
      {Form->Debug, "Debug", "Yacc"},         {Form->CompileYaccButton, "Compile", "Yacc"},
  };
  for (const auto& Row : Buttons) {
    SCOPED_TRACE(Row.Button->objectName().toStdString());
    EXPECT_EQ(Name(Row.Button), Row.Name);
    // The page name is lowered for the last part of the sentence: the row "New", "Lex" must read
    // "New (the Lex page's lex source)".
    const QString Kind = QString::fromLatin1(Row.Page).toLower();
    EXPECT_EQ(Description(Row.Button),
              QStringLiteral("%1 (the %2 page's %3 source)").arg(Row.Name, Row.Page, Kind));
    // A tooltip may be absent, but one that is present must equal the accessible name, so the two
    // can't drift apart.
    EXPECT_TRUE(Row.Button->toolTip().isEmpty() || Row.Button->toolTip() == Row.Name);  // hinted
  }
  // The hints themselves stay as designed: the New buttons have none.
  EXPECT_TRUE(Form->NewLexButton->toolTip().isEmpty());

  EXPECT_EQ(Name(Form->MemoLex), "Lex source");
  EXPECT_EQ(Description(Form->MemoLex), "The editor of the Lex page's lex source");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Form->MemoLex)->role(),
            QAccessible::EditableText);
  EXPECT_EQ(Name(Form->MemoYacc), "Yacc source");
  EXPECT_EQ(Name(Form->MemoLexMsg), "Lex messages");
  EXPECT_EQ(Name(Form->MemoYaccMsg), "Yacc messages");
  EXPECT_EQ(Description(Form->MemoYaccMsg),
            "What the last compile of the Yacc page's yacc source said");

  // Each panel's list after its panel.
  int Lists = 0;
  // Only docks directly under the form are visited, while the search inside each dock goes down
  // through all its levels.
  for (QDockWidget* Dock : Form->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    for (QAbstractItemView* List : Dock->findChildren<QAbstractItemView*>()) {
      // A header view is itself a QAbstractItemView, so the recursive search returns it along with
      // its list. Without this skip it would be held to the list's name and counted as a list.
      if (qobject_cast<QAbstractItemView*>(List->parentWidget())) continue;  // a list's header
      SCOPED_TRACE(Dock->objectName().toStdString());
      EXPECT_EQ(Name(List), Dock->windowTitle() + " list");
      ++Lists;
    }
  // The loop passes trivially if it finds no lists, so the count proves that the names were really
  // checked.
  EXPECT_GE(Lists, 4);  // Problems, Conflicts, Outline, References
}

// The tab's description names its document as it is now, with no tooltip shown in between.
TEST_F(Accessibility, EachTabIsDescribedByItsDocumentAsItChanges) {
  const QString File = QDir(Work.path()).filePath("calc.l");
  WriteBytes(File, "%%\n[0-9]+ ;");
  // The tab is looked up again on each call, so every check reads the description as it stands
  // then and holds no interface pointer across document changes.
  const auto Described = [&](const char* Page) {
    QAccessibleInterface* Face = Tab(*Form->PageControl1, QLatin1String(Page));
    return Face ? Face->text(QAccessible::Description) : QStringLiteral("<no tab>");
  };
  EXPECT_EQ(Described("Lex"), "Untitled");
  EXPECT_EQ(Described("Yacc"), "Untitled");
  ASSERT_TRUE(Form->LexSlot.OpenFile(File));
  EXPECT_EQ(Described("Lex"), File);
  // The edit leaves the path alone and adds only the suffix; the save below must take it off
  // again.
  Form->MemoLex->insert(QStringLiteral("x"));
  EXPECT_EQ(Described("Lex"), File + " (modified)");
  ASSERT_TRUE(Form->LexSlot.Save());
  EXPECT_EQ(Described("Lex"), File);
  Form->LexSlot.New();
  EXPECT_EQ(Described("Lex"), "Untitled");
  // The Yacc tab is checked again at the end to show that opening, editing, saving and clearing
  // the Lex document left it alone.
  EXPECT_EQ(Described("Yacc"), "Untitled");
}

}  // namespace
