// Start-up: the program directory, and the window's shortcuts on the page that is shown.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "AppDir.h"
#include "DCMemo.h"
#include "ScriptedDialogs.h"
#include "ZarnMain.h"

namespace {

TEST(AppDir, IsTheExecutablesDirectoryWhateverTheWorkingDirectory) {
  QTemporaryDir Elsewhere;
  const QString Before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Elsewhere.path()));
  const QString Dir = ExecutableDir("relative/name/ignored");
  QDir::setCurrent(Before);
  EXPECT_EQ(Dir, QCoreApplication::applicationDirPath() + "/");
}

TEST(AppDir, SetAppDirAddsTheTrailingSeparator) {
  SetAppDir("/opt/zarn");
  EXPECT_EQ(AppDir, "/opt/zarn/");
  SetAppDir("/opt/zarn/");
  EXPECT_EQ(AppDir, "/opt/zarn/");
  SetAppDir(QString());
  EXPECT_TRUE(AppDir.isEmpty());
}

class ShortcutTest : public testing::Test {
 protected:
  void SetUp() override {
    SetAppDir(ProgramDir.path());
    Form = std::make_unique<TZarnMainForm>();
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    SetAppDir(QString());
  }
  void Press(QWidget* Target, QKeyCombination Key) {
    Target->setFocus();
    QTest::keyClick(Target, Key.key(), Key.keyboardModifiers());
  }

  QTemporaryDir ProgramDir;
  TScriptedDialogs Script;
  std::unique_ptr<TZarnMainForm> Form;
};

TEST_F(ShortcutTest, FileShortcutsActOnTheShownPageEvenFromInsideTheEditor) {
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Form->MemoYacc->insert("x");
  Script.AnswerMessage(mrCancel);
  Press(Form->MemoYacc, Qt::CTRL | Qt::Key_N);
  EXPECT_EQ(Script.MessageTexts(),
            QStringList{"Save changes to yacc file \"Untitled\" before closing?"});

  Script.Clear();
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  Script.CancelFile();
  Press(Form->MemoLex, Qt::CTRL | Qt::Key_O);
  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].File.Name, "OpenLexDialog");

  Script.Clear();
  Press(Form->MemoLex, Qt::CTRL | Qt::Key_S);  // Save1 is disabled: nothing happens
  EXPECT_TRUE(Script.Shown().empty());
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Script.CancelFile();
  Press(Form->MemoYacc, Qt::CTRL | Qt::Key_S);
  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].File.Name, "SaveYaccDialog");
}

}  // namespace
