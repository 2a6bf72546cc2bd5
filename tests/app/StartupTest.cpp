// Start-up: the program directory, and the window's shortcuts on the page that is shown.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>

#include "AppDir.h"
#include "DCMemo.h"
#include "ScriptedDialogs.h"
#include "Splitter.h"
#include "ZarnMain.h"

namespace {

// Covers the program directory, the file and go-to-line shortcuts, and the bar between editor and
// pane. The two fixtures build a real main form over a temporary program directory and drive it
// with synthetic key and mouse events. Dialogs are answered by TScriptedDialogs: a test queues the
// answers before the key press that needs them, then reads back what was shown. AppDir is shared
// by the whole process, so each fixture sets it before creating the form and empties it
// afterwards.
TEST(AppDir, IsTheExecutablesDirectoryWhateverTheWorkingDirectory) {
  QTemporaryDir Elsewhere;
  const QString Before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Elsewhere.path()));
  const QString Dir = ExecutableDir("relative/name/ignored");
  // The working directory belongs to the whole process, so it is put back before the comparison
  // and before the temporary directory is deleted.
  QDir::setCurrent(Before);
  EXPECT_EQ(Dir, QCoreApplication::applicationDirPath() + "/");
}

TEST(AppDir, SetAppDirAddsTheTrailingSeparator) {
  SetAppDir("/opt/zarn");
  EXPECT_EQ(AppDir, "/opt/zarn/");
  SetAppDir("/opt/zarn/");
  EXPECT_EQ(AppDir, "/opt/zarn/");
  // An empty name stays empty; a separator added here would turn it into the root directory.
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
    // Shortcuts and keyboard focus need an active window, so the keys must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  void TearDown() override {
    // The form goes first, so AppDir still names the temporary directory while it is being
    // destroyed.
    Form.reset();
    SetAppDir(QString());
  }
  void Press(QWidget* Target, QKeyCombination Key) {
    // The editor gets the focus first, so the key arrives where a user would be typing and the
    // editor has the chance to swallow it.
    Target->setFocus();
    QTest::keyClick(Target, Key.key(), Key.keyboardModifiers());
  }

  QTemporaryDir ProgramDir;
  TScriptedDialogs Script;
  // Declared after Script and ProgramDir, so both outlive the form.
  std::unique_ptr<TZarnMainForm> Form;
};

TEST_F(ShortcutTest, FileShortcutsActOnTheShownPageEvenFromInsideTheEditor) {
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  // The inserted text gives Ctrl+N something to ask about.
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

TEST_F(ShortcutTest, AnErrorInsideAKeyPressIsReportedAndTheEditorGoesOn) {
  Form->MemoLex->SetLines({"one", "two"});
  // One key press uses both answers: "abc" goes to the input box and mrOk closes the error that
  // follows. Shown() therefore holds the input first and the message second.
  Script.AnswerInput("abc").AnswerMessage(mrOk);
  Press(Form->MemoLex, Qt::CTRL | Qt::Key_G);
  ASSERT_EQ(Script.MessageTexts(), QStringList{"'abc' is not a valid integer value."});
  EXPECT_EQ(Script.Shown()[0].Caption, "Go to line Number");
  EXPECT_EQ(Script.Shown()[1].Message.Type, TMsgDlgType::mtError);
  Script.AnswerInput("2");
  Press(Form->MemoLex, Qt::CTRL | Qt::Key_G);
  int Line = 0, Index = 0;
  Form->MemoLex->getCursorPosition(&Line, &Index);
  EXPECT_EQ(Line, 1);
}

}  // namespace

namespace {

class SplitterTest : public testing::Test {
 protected:
  void SetUp() override {
    SetAppDir(ProgramDir.path());
    Form = std::make_unique<TZarnMainForm>();
    Form->resize(600, 500);
    Form->show();
    // Being exposed is enough, because the mouse events are sent straight to the bar and need no
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    SetAppDir(QString());
  }
  // Drags the bar between editor and pane with the mouse, by Delta pixels.
  void Drag(TSplitter* Splitter, int Delta) {
    // Handle 1 lies between widgets 0 and 1; QSplitter keeps handle 0 hidden.
    QSplitterHandle* Bar = Splitter->handle(1);
    const QPoint Grip(Bar->width() / 2, 2);
    QMouseEvent Press(QEvent::MouseButtonPress, Grip, Bar->mapToGlobal(Grip), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Bar, &Press);
    // A positive Delta moves the bar down and shrinks the lower pane.
    const QPoint To = Grip + QPoint(0, Delta);
    QMouseEvent Move(QEvent::MouseMove, To, Bar->mapToGlobal(To), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Bar, &Move);
    QMouseEvent Release(QEvent::MouseButtonRelease, To, Bar->mapToGlobal(To), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Without opaque resizing the sizes change only at the release, so a drag that stopped after
    // the move would leave them as they were.
    QApplication::sendEvent(Bar, &Release);
  }

  QTemporaryDir ProgramDir;
  TScriptedDialogs Script;
  std::unique_ptr<TZarnMainForm> Form;
};

TEST_F(SplitterTest, APaneDraggedBelowThirtyPixelsSnapsClosed) {
  TSplitter* Splitter = Form->Splitter1;
  EXPECT_EQ(Splitter->handleWidth(), 4);
  EXPECT_FALSE(Splitter->opaqueResize());
  const int Pane = Splitter->sizes()[1];
  const QList<int> OtherPage = Form->Splitter2->sizes();
  // Keeps the first drag a real downward one: Pane - 40 is then more than 20.
  ASSERT_GT(Pane, 60);

  // Each drag starts from the sizes the last one left. With a pane of 100, moving down by 60
  // leaves 40, another 15 would leave 25 and closes it, and moving up by 100 from 0 gives 100.
  Drag(Splitter, Pane - 40);  // leaves the pane 40 high: it stays
  EXPECT_EQ(Splitter->sizes()[1], 40);
  Drag(Splitter, 15);  // 25 high would be below the minimum: it closes
  EXPECT_EQ(Splitter->sizes()[1], 0);
  Drag(Splitter, -100);  // dragged open again
  EXPECT_EQ(Splitter->sizes()[1], 100);

  const int Editor = Splitter->sizes()[0];
  // Leaves the editor 20 high, below the limit of thirty: an editor of 300 is dragged by -280.
  Drag(Splitter, -(Editor - 20));  // the editor, too, snaps closed
  EXPECT_EQ(Splitter->sizes()[0], 0);
  EXPECT_EQ(Form->Splitter2->sizes(), OtherPage);  // the other page is untouched
}

}  // namespace
