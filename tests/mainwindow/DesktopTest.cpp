// The window as a desktop program: files from outside (command line, drops), the tabs'
// tooltips, the recent files and the placement kept across runs.
#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "AppDir.h"
#include "DCMemo.h"
#include "FeatureAccess.h"
#include "MessagePane.h"
#include "OpenFiles.h"
#include "RecentFiles.h"
#include "ScriptedDialogs.h"
#include "Splitter.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "WindowPlacement.h"
#include "ZarnMain.h"

namespace {

// Builds the save prompt the tests expect word for word. Both values go into one arg() call, so a
// percent sign followed by a digit in a file name is not taken for another placeholder.
QString Prompt(const char* Kind, const QString& Name) {
  return QStringLiteral("Save changes to %1 file \"%2\" before closing?")
      .arg(QLatin1String(Kind), Name);
}

// Returns the raw texts in menu order, ampersands included, so a comparison also checks the
// shortcut letters and that no extra item is there.
QStringList Captions(const QMenu* Menu) {
  QStringList Texts;
  for (const QAction* Item : Menu->actions()) Texts.append(Item->text());
  return Texts;
}

// Gives each test a window of its own with one small source per page. Answers to message boxes are
// queued in Script before the action that raises them, and the texts shown are compared
// afterwards.
class DesktopTest : public testing::Test {
 protected:
  // The store is emptied and the program directory set before the window is built, so nothing kept
  // by an earlier test can reach it. The sources have CRLF line ends and no line end after the
  // last line; the tests expect two plain lines from each.
  void SetUp() override {
    RemoveStore();
    SetAppDir(ProgramDir.path());
    WriteBytes(Path("calc.l"), "%%\r\n[0-9]+ ;");
    WriteBytes(Path("calc.y"), "%token NUM\r\n%%");
    Form = std::make_unique<TZarnMainForm>();
  }
  // The window goes first, while the program directory it was built with is still in force.
  void TearDown() override {
    Form.reset();
    SetAppDir(QString());
  }
  QString Path(const QString& Name) const { return QDir(Work.path()).filePath(Name); }
  // A new start of the program: the old window closes, a new one loads what was kept.
  void Restart() {
    // A failed ASSERT here leaves Restart alone; the calling test carries on with the old window
    // still in Form.
    Form->show();
    ASSERT_TRUE(Form->close());
    // The new window is constructed before the assignment destroys the old one, so for a moment
    // both exist. What has to be kept must therefore be stored by close(), not by the old window's
    // destructor.
    Form = std::make_unique<TZarnMainForm>();
    // The tests load the workbench settings as a step separate from construction, so a window
    // without this call does not show what was kept.
    Form->Features->LoadWorkbenchSettings();
  }

  // Members are destroyed in reverse order, so both directories and the script outlive the window
  // even if TearDown did not reset it.
  QTemporaryDir ProgramDir;
  QTemporaryDir Work;
  TScriptedDialogs Script;
  std::unique_ptr<TZarnMainForm> Form;
};

// Command line and desktop

TEST_F(DesktopTest, FilesOpenOnTheirPagesRelativeToTheWorkingDirectory) {
  const QString Before = QDir::currentPath();
  // The working directory belongs to the whole process. It is put back right after the call,
  // before any check, so that later tests do not inherit a temporary directory.
  ASSERT_TRUE(QDir::setCurrent(Work.path()));
  Feature<TDesktopFeature>(*Form).OpenFiles({"calc.y", "./calc.l"});
  QDir::setCurrent(Before);
  EXPECT_TRUE(Script.Shown().empty());
  EXPECT_EQ(Form->LexSlot.FileName(), Path("calc.l"));
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList({"%%", "[0-9]+ ;"}));
  EXPECT_EQ(Form->YaccSlot.FileName(), Path("calc.y"));
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList({"%token NUM", "%%"}));
  EXPECT_FALSE(Form->LexSlot.Modified());
  EXPECT_FALSE(Form->YaccSlot.Modified());
  EXPECT_FALSE(Form->Save1->isEnabled());
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);  // the first file's page
  // Opened like any other document: both go on their page's recent list.
  EXPECT_EQ(Captions(Feature<TRecentFilesFeature>(*Form).LexReopen),
            QStringList{"&1 " + Path("calc.l")});
  EXPECT_EQ(Captions(Feature<TRecentFilesFeature>(*Form).YaccReopen),
            QStringList{"&1 " + Path("calc.y")});
}

// Where the caret of Memo stands: its line from 0 and the characters before it on that line.
std::pair<long, long> CaretPlace(TDCMemo& Memo) {
  using SB = QsciScintillaBase;
  // Scintilla positions count bytes, so the distance from the line start would count a two-byte
  // character twice. SCI_COUNTCHARACTERS turns the byte range into characters, which is what the
  // table below expects.
  const long Caret = Memo.SendScintilla(SB::SCI_GETCURRENTPOS);
  const long Line = Memo.SendScintilla(SB::SCI_LINEFROMPOSITION, Caret);
  const long Start = Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, Line);
  return {Line, Memo.SendScintilla(SB::SCI_COUNTCHARACTERS, Start, Caret)};
}

// A place from outside counts characters as zarn-check prints them: a tab one, a UTF-8
// character one; a line past the end is the last line, a column past its line the line's end.
TEST_F(DesktopTest, FilesNamedWithAPlaceOpenWithTheCaretThereInView) {
  // Two lines, then 200 rules, then the last line without a line end: 203 lines, far more than a
  // window 600 pixels high can show, so reaching the late lines takes scrolling.
  QByteArray Grammar = "%token NUM\n%%\n";
  for (int I = 0; I < 200; ++I) Grammar += "e : NUM ;\n";
  // Seven characters stand before the tab, so NUM starts at column 9 with 8 characters before it.
  // Column 15 is the closing quote, 14 characters in but 15 bytes. The line has 19 characters, so
  // column 20 is its end and 500 is cut back to it.
  Grammar += "last : \tNUM '\xc3\xa9' x ;";  // line 203, "é" in UTF-8
  WriteBytes(Path("calc.y"), Grammar);
  struct TRow {
    const char* Case;
    int Line, Column;
    long CaretLine, Characters;
  } Rows[] = {
      {"a line alone", 150, 0, 149, 0},
      {"after a tab", 203, 9, 202, 8},
      {"after a two-byte character", 203, 15, 202, 14},
      {"the line's end", 203, 20, 202, 19},
      {"past the line's end", 203, 500, 202, 19},
      {"past the last line", 900, 3, 202, 2},
      {"the first place", 1, 1, 0, 0},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Case);
    // Each row gets a fresh window, so neither the caret nor the scroll position of the row before
    // can make a check pass.
    Form = std::make_unique<TZarnMainForm>();
    Form->resize(800, 600);
    // Shown with a fixed size before the files open, so the editor has a real height when it
    // scrolls to the caret.
    Form->show();
    Feature<TDesktopFeature>(*Form).OpenPlaces(
        QList<TFilePlace>{{Path("calc.l"), 2, 3}, {Path("calc.y"), Row.Line, Row.Column}});
    ASSERT_EQ(Form->YaccSlot.FileName(), Path("calc.y"));
    EXPECT_EQ(CaretPlace(*Form->MemoYacc), std::make_pair(Row.CaretLine, Row.Characters));
    const long Top = Form->MemoYacc->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long Rows = Form->MemoYacc->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    // The visible lines run from Top up to but not including Top + Rows. This Rows is the number
    // of lines on screen and hides the table of the same name for the rest of the loop body.
    EXPECT_TRUE(Row.CaretLine >= Top && Row.CaretLine < Top + Rows) << Top << " " << Rows;
    // Each file its own place.
    EXPECT_EQ(CaretPlace(*Form->MemoLex), std::make_pair(1L, 2L));
  }
  EXPECT_TRUE(Script.Shown().empty());
}

// CALC.L comes before other.l and takes the Lex page; the three refused names share one message,
// in the order they were given.
TEST_F(DesktopTest, OtherFilesAndASecondFileForAPageAreNamedInOneMessage) {
  WriteBytes(Path("other.l"), "other");
  WriteBytes(Path("notes.txt"), "notes");
  WriteBytes(Path("CALC.L"), "upper");  // the extension in any letter case
  Script.AnswerMessage(mrOk);
  // The directory name is passed with a trailing slash, and the message is expected to show it
  // without one.
  Feature<TDesktopFeature>(*Form).OpenFiles(
      {Path("notes.txt"), Path("CALC.L"), Path("other.l"), Path("dir/")});
  // The expected list has a single entry: the three notes are joined by line breaks, so one
  // scripted answer is enough.
  ASSERT_EQ(Script.MessageTexts(),
            QStringList{"\"" + Path("notes.txt") +
                        "\" was not opened: only lex sources (*.l) and yacc sources (*.y) can be "
                        "opened.\n\"" +
                        Path("other.l") +
                        "\" was not opened: the Lex page holds one document at a time, and \"" +
                        Path("CALC.L") + "\" came first.\n\"" + Path("dir") +
                        "\" was not opened: only lex sources (*.l) and yacc sources (*.y) can be "
                        "opened."});
  EXPECT_EQ(Script.Shown()[0].Message.Type, TMsgDlgType::mtWarning);
  EXPECT_EQ(Script.Shown()[0].Message.Caption, "Zarn");
  EXPECT_EQ(Form->LexSlot.FileName(), Path("CALC.L"));
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"upper"});
}

TEST_F(DesktopTest, AFileThatCannotOpenLeavesItsPageToTheNextFileForIt) {
  WriteBytes(Path("other.y"), "other");
  // Two answers for two separate messages: the error for the missing file, then the note about the
  // file that came too late.
  Script.AnswerMessage(mrOk);
  Script.AnswerMessage(mrOk);
  // missing.y fails and so does not count as the page's first file. calc.y takes the page, and
  // other.y is the one refused.
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("missing.y"), Path("calc.y"), Path("other.y")});
  // The missing file is reported; the note names the file that really took the page.
  EXPECT_EQ(Script.MessageTexts(),
            (QStringList{"Cannot open file " + Path("missing.y") + ": No such file or directory.",
                         "\"" + Path("other.y") +
                             "\" was not opened: the Yacc page holds one document at a time, "
                             "and \"" +
                             Path("calc.y") + "\" came first."}));
  EXPECT_EQ(Form->YaccSlot.FileName(), Path("calc.y"));
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);

  // A cancelled save prompt keeps the document, and the page's next file is not offered.
  Script.Clear();
  // Makes the open document modified, so replacing it has to ask first.
  Form->MemoYacc->insert("edit");
  Script.AnswerMessage(mrCancel);
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("other.y"), Path("calc.y")});
  // Exactly one prompt is expected. Had the second file been tried after the cancel, another
  // prompt would be in the list.
  EXPECT_EQ(Script.MessageTexts(), QStringList{Prompt("yacc", "calc.y")});
  EXPECT_EQ(Form->YaccSlot.FileName(), Path("calc.y"));
  EXPECT_TRUE(Form->YaccSlot.Modified());
}

TEST_F(DesktopTest, AMissingFileIsReportedAndTheOthersStillOpen) {
  Script.AnswerMessage(mrOk);
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("missing.l"), Path("calc.y")});
  EXPECT_EQ(Script.MessageTexts(),
            QStringList{"Cannot open file " + Path("missing.l") + ": No such file or directory."});
  EXPECT_EQ(Script.Shown()[0].Message.Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Form->LexSlot.FileName().isEmpty());
  // A file that could not be opened must not get onto the recent list.
  EXPECT_TRUE(Feature<TRecentFilesFeature>(*Form).LexRecent->Files().isEmpty());
  EXPECT_EQ(Form->YaccSlot.FileName(), Path("calc.y"));
  // The page shown is that of the first file that opened, not of the first one named: missing.l
  // would have left the Lex page in front.
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);
}

TEST_F(DesktopTest, AModifiedDocumentIsAskedAboutOnItsOwnPageFirst) {
  // The Lex page is in front at the start, so the edit is made on a hidden page. That lets the
  // test see that the prompt brings the Yacc page forward before the user has to decide.
  Form->MemoYacc->insert("edit");
  Script.AnswerMessage(mrCancel);
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("calc.y")});
  EXPECT_EQ(Script.MessageTexts(), QStringList{Prompt("yacc", "Untitled")});
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList{"edit"});
  EXPECT_TRUE(Form->YaccSlot.Modified());

  Script.Clear();
  // Answering No discards the typed text, and the file then replaces it.
  Script.AnswerMessage(mrNo);
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("calc.y")});
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList({"%token NUM", "%%"}));
  EXPECT_FALSE(Form->YaccSlot.Modified());
}

// Drops

std::unique_ptr<QMimeData> FilesData(const QStringList& Paths) {
  // The caller owns the data and must keep it alive through DropOn, because the drag events hold
  // just a pointer to it.
  auto Data = std::make_unique<QMimeData>();
  QList<QUrl> Urls;
  for (const QString& Path : Paths) Urls.append(QUrl::fromLocalFile(Path));
  Data->setUrls(Urls);
  return Data;
}

// Drags Data onto Target as a file manager does; returns whether the drop was accepted.
bool DropOn(QWidget* Target, const QMimeData* Data) {
  const QPointF At(Target->width() / 2, Target->height() / 2);
  QDragEnterEvent Enter(At.toPoint(), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Target, &Enter);
  // A refused enter ends the exchange as in a real drag: no drop follows, and the caller gets
  // false.
  if (!Enter.isAccepted()) return false;
  QDropEvent Drop(At, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Target, &Drop);
  return Drop.isAccepted();
}

TEST_F(DesktopTest, DroppedFilesOpenAfterTheDropWithTheSavePromptFirst) {
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->MemoLex->insert("typed");
  const auto Data = FilesData({Path("calc.l"), Path("calc.y"), Path("notes.txt")});
  // No answers the save prompt for the typed Lex text; OK answers the note that notes.txt cannot
  // be opened.
  Script.AnswerMessage(mrNo).AnswerMessage(mrOk);
  // The drop lands on the Yacc editor although one of the files belongs to the Lex page: the
  // extension picks the page, not the place of the drop.
  ASSERT_TRUE(DropOn(Form->MemoYacc->viewport(), Data.get()));
  EXPECT_TRUE(Script.Shown().empty());  // nothing is asked inside the drag-and-drop exchange
  // The opening is put off until after the drop, so the event loop has to run. Pending reaches
  // zero once both answers have been used.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Script.Pending() == 0; }));
  ASSERT_EQ(Script.MessageTexts().size(), 2);
  EXPECT_EQ(Script.MessageTexts()[0], Prompt("lex", "Untitled"));
  EXPECT_EQ(Form->LexSlot.FileName(), Path("calc.l"));
  EXPECT_EQ(Form->YaccSlot.FileName(), Path("calc.y"));

  // Anywhere on the window, the message panes and the toolbars included.
  Script.Clear();
  WriteBytes(Path("two.l"), "two");
  const auto Two = FilesData({Path("two.l")});
  ASSERT_TRUE(DropOn(Form->MemoYaccMsg->viewport(), Two.get()));
  // No message is expected here, so the wait watches the file name instead of the script.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->LexSlot.FileName() == Path("two.l"); }));
  WriteBytes(Path("three.l"), "three");
  const auto Three = FilesData({Path("three.l")});
  ASSERT_TRUE(DropOn(Form.get(), Three.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->LexSlot.FileName() == Path("three.l"); }));
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(DesktopTest, DraggedTextStillGoesIntoTheEditor) {
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  QMimeData Text;
  Text.setText("dropped");
  ASSERT_TRUE(DropOn(Form->MemoLex->viewport(), &Text));
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"dropped"});
  QMimeData Web;
  Web.setUrls({QUrl("https://example.org/calc.l")});
  // The address ends in .l but is not a local file, so the window must refuse it.
  EXPECT_FALSE(DropOn(Form.get(), &Web));
  // Opening happens later than the drop, so waiting events are handled first. Otherwise the last
  // check could pass merely because a wrong opening had not run yet.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Form->LexSlot.FileName().isEmpty());
}

// Tab tooltips

TEST_F(DesktopTest, EachTabsTooltipTellsItsDocumentWhenShown) {
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  QTabBar* Tabs = Form->PageControl1->tabBar();
  // Sends the tooltip event by hand and then reads the text. The order matters, since the text is
  // expected to be brought up to date when the tooltip is asked for, not at each edit.
  const auto Hover = [&](int Index) {
    const QPoint At = Tabs->tabRect(Index).center();
    QHelpEvent Help(QEvent::ToolTip, At, Tabs->mapToGlobal(At));
    QApplication::sendEvent(Tabs, &Help);
    return Tabs->tabToolTip(Index);
  };
  EXPECT_EQ(Hover(0), "Untitled");
  Form->MemoYacc->insert("x");
  EXPECT_EQ(Hover(1), "Untitled (modified)");
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("calc.l")});
  EXPECT_EQ(Hover(0), Path("calc.l"));
  Form->MemoLex->insert("y");
  EXPECT_EQ(Hover(0), Path("calc.l") + " (modified)");
  // The designed caption and tab texts stay as they are.
  EXPECT_EQ(Form->windowTitle(), "ZARN 2.0 - GUI for Lexx and Yacc with Delphi");
  EXPECT_EQ(Form->PageControl1->tabText(0), "Lex");
}

// Recent files

TEST_F(DesktopTest, ReopenFollowsTheDesignedItemsOfEachPagesMenu) {
  // Compares the actions themselves with the whole list, so a moved, missing or extra item fails,
  // not just a changed text.
  EXPECT_EQ(Form->Options1->actions(),
            QList<QAction*>({Form->LexCompile, Form->N3, Form->Verbose1, Form->Optimize1,
                             Feature<TRecentFilesFeature>(*Form).LexReopenSeparator,
                             Feature<TRecentFilesFeature>(*Form).LexReopen->menuAction()}));
  EXPECT_EQ(Form->YaccOptions1->actions(),
            QList<QAction*>({Form->YaccCompile, Form->N4, Form->Verbose2, Form->Debug1,
                             Feature<TRecentFilesFeature>(*Form).YaccReopenSeparator,
                             Feature<TRecentFilesFeature>(*Form).YaccReopen->menuAction()}));
  EXPECT_TRUE(Feature<TRecentFilesFeature>(*Form).LexReopenSeparator->isSeparator());
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).LexReopen->title(), "&Reopen");
  EXPECT_FALSE(
      Feature<TRecentFilesFeature>(*Form).LexReopen->menuAction()->isEnabled());  // nothing to
                                                                                  // reopen yet
}

TEST_F(DesktopTest, RecentFilesAreKeptAcrossARestartNewestFirst) {
  // A comma, quotes and an ampersand are characters that a settings format or a menu may treat
  // specially, so this name tests both storing and display.
  const QString Odd = "a, \"b\" & c.l";
  WriteBytes(Path(Odd), "odd");
  // Two separate calls, because within one call the Lex page would take the first file and refuse
  // the second.
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("calc.l")});
  Feature<TDesktopFeature>(*Form).OpenFiles({Path(Odd)});
  // Save As works on the page in front, so the Yacc page is selected first.
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Script.ChooseFile(Path("saved.y"));
  Form->SaveAs1->trigger();  // a name given by Save As counts as well
  Restart();
  // The menu doubles the ampersand, since a single one would mark a shortcut letter. The list of
  // files itself keeps the real name, as the last check of this test shows.
  EXPECT_EQ(Captions(Feature<TRecentFilesFeature>(*Form).LexReopen),
            QStringList({"&1 " + Path("a, \"b\" && c.l"), "&2 " + Path("calc.l")}));
  EXPECT_EQ(Captions(Feature<TRecentFilesFeature>(*Form).YaccReopen),
            QStringList{"&1 " + Path("saved.y")});
  EXPECT_TRUE(Feature<TRecentFilesFeature>(*Form).LexReopen->menuAction()->isEnabled());

  // An item opens its file through the Open steps, and its file moves to the front.
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  // Item 1 is calc.l, the older of the two. The Yacc page was brought forward just before, so the
  // switch to the Lex page can be seen.
  Feature<TRecentFilesFeature>(*Form).LexReopen->actions()[1]->trigger();
  EXPECT_EQ(Form->LexSlot.FileName(), Path("calc.l"));
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).LexRecent->Files(),
            QStringList({Path("calc.l"), Path(Odd)}));
}

TEST_F(DesktopTest, TheListKeepsTheLastTenAndDropsAMissingFileWithAMessage) {
  // Twelve files go through a list of ten: s1 and s2 fall off, leaving s12 down to s3.
  for (int N = 1; N <= 12; ++N) {
    const QString Name = QStringLiteral("s%1.y").arg(N);
    WriteBytes(Path(Name), "%%");
    Feature<TDesktopFeature>(*Form).OpenFiles({Path(Name)});
  }
  // s5 is still listed, so it moves instead of being added: s5, s12, s11 and so on to s6, then s4
  // and s3. That is still ten, with s3 last.
  Feature<TDesktopFeature>(*Form).OpenFiles({Path("s5.y")});  // once only, at the front
  ASSERT_EQ(Feature<TRecentFilesFeature>(*Form).YaccReopen->actions().size(), 10);
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).YaccReopen->actions()[0]->text(),
            "&1 " + Path("s5.y"));
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).YaccReopen->actions()[1]->text(),
            "&2 " + Path("s12.y"));
  // The tenth item has its ampersand before the 0, so its shortcut key is 0 and does not clash
  // with the 1 of the first item.
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).YaccReopen->actions()[9]->text(),
            "1&0 " + Path("s3.y"));

  // s12.y is second in the list but is not the open document, so the failed reopening must leave
  // s5.y in the editor.
  ASSERT_TRUE(QFile::remove(Path("s12.y")));
  Script.AnswerMessage(mrOk);
  Feature<TRecentFilesFeature>(*Form).YaccReopen->actions()[1]->trigger();
  EXPECT_EQ(
      Script.MessageTexts(),
      QStringList{"\"" + Path("s12.y") + "\" no longer exists; it was taken off the Reopen list."});
  EXPECT_EQ(Form->YaccSlot.FileName(), Path("s5.y"));
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).YaccRecent->Files().size(), 9);
  EXPECT_FALSE(Feature<TRecentFilesFeature>(*Form).YaccRecent->Files().contains(Path("s12.y")));
  Restart();
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).YaccRecent->Files().size(),
            9);  // a shorter list leaves no old entries
}

// Placement

TEST(PlaceOnScreens, FitsTheWindowInsideTheScreenItOverlapsMostOrDropsIt) {
  // The screens are plain rectangles handed to the function, so these cases do not depend on the
  // displays of the machine running the test.
  const QRect Main(0, 0, 1280, 1024);
  const QRect Left(-1920, 0, 1920, 1080);  // a second screen left of the main one
  // An empty Placed means the stored placement is dropped. A window past the right edge keeps its
  // size and moves: 1280 - 600 gives a left edge of 680. The one at -700 has 700 of its 800
  // columns on the left screen, whose right edge is at 0, so it moves to -800. Left edge 1280 is
  // the first column outside the main screen, so nothing overlaps.
  struct TRow {
    const char* Case;
    QRect Stored;
    QList<QRect> Screens;
    std::optional<QRect> Placed;
  };
  const TRow Rows[] = {
      {"inside stays", QRect(100, 80, 600, 500), {Main}, QRect(100, 80, 600, 500)},
      {"past the right edge moves in", QRect(1000, 80, 600, 500), {Main}, QRect(680, 80, 600, 500)},
      {"above the top moves down", QRect(100, -300, 600, 500), {Main}, QRect(100, 0, 600, 500)},
      {"larger than the screen shrinks", QRect(-50, -50, 2000, 1500), {Main}, Main},
      {"inside the screen it overlaps most",
       QRect(-700, 100, 800, 600),
       {Main, Left},
       QRect(-800, 100, 800, 600)},
      {"from a screen that has gone", QRect(-1500, 100, 800, 600), {Main}, std::nullopt},
      {"far away", QRect(5000, 5000, 800, 600), {Main, Left}, std::nullopt},
      {"touching the edge only", QRect(1280, 0, 400, 400), {Main}, std::nullopt},
      {"empty", QRect(100, 100, 0, 400), {Main}, std::nullopt},
      {"no screens", QRect(100, 100, 400, 400), {}, std::nullopt},
  };
  for (const TRow& Row : Rows)
    EXPECT_EQ(PlaceOnScreens(Row.Stored, Row.Screens), Row.Placed) << Row.Case;
}

TEST_F(DesktopTest, PlacementPageAndSplittersAreRestoredAtTheNextStart) {
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Taken before anything is loaded, as the size to compare with when the store is empty.
  const QSize FirstStart = Form->size();    // as the window has always opened
  Form->Features->LoadWorkbenchSettings();  // nothing kept yet: nothing changes
  EXPECT_EQ(Form->size(), FirstStart);
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);

  // Measured from the usable area of the real screen, so the rectangle needs no moving in when it
  // is restored, provided the screen has room for it.
  const QRect Placed(Screen.left() + 30, Screen.top() + 20, 500, 420);
  Form->setGeometry(Placed);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  // Moves away from the starting sizes, so that a restart which restores nothing cannot pass by
  // chance.
  Form->Splitter1->DragTo(1, Form->Splitter1->sizes()[0] - 60);
  Form->Splitter2->setSizes({0, 300});  // the editor closed
  // The sizes are read back instead of assumed, because QSplitter fits the requested numbers to
  // the space it has: {0, 300} closes the first pane, and the second gets what is there.
  const QList<int> LexSizes = Form->Splitter1->sizes();
  const QList<int> YaccSizes = Form->Splitter2->sizes();
  Restart();
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  EXPECT_EQ(Form->geometry(), Placed);
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);
  EXPECT_FALSE(Form->Save1->isEnabled());
  EXPECT_EQ(Form->Splitter2->sizes(), YaccSizes);
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  // The splitter of a hidden page has not been laid out for display, so its sizes are compared
  // once the page is visible.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Splitter1->isVisible(); }));
  EXPECT_EQ(Form->Splitter1->sizes(), LexSizes);

  // A run that never shows the Lex page keeps what was kept for it.
  Restart();
  // The run before ended on the Lex page, which is therefore the page restored. Switching before
  // show() is what keeps the Lex splitter from being shown in this run.
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  // Closes the run that showed just the Yacc page. If closing stored the sizes of the unseen Lex
  // splitter, the last comparison would fail.
  Restart();
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Splitter1->isVisible(); }));
  EXPECT_EQ(Form->Splitter1->sizes(), LexSizes);
}

TEST_F(DesktopTest, APlacementOffTheScreensIsDroppedAndOnePartlyOffIsMovedIn) {
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize FirstStart = Form->size();
  // The store is written by hand with a left edge 4000 pixels past the screen, a page name that
  // does not exist and a negative height. None of them may change the window from its first start.
  PrepareStore(QStringLiteral("[Workbench]\nWindowLeft=%1\nWindowTop=%2\nWindowWidth=500\n"
                              "WindowHeight=400\nShownPage=Nowhere\nLexEditorHeight=-5\n")
                   .arg(Screen.right() + 4000)
                   .arg(Screen.top())
                   .toUtf8());
  // The window is replaced without close(), unlike in Restart, because closing would store its own
  // placement over the prepared one.
  Form = std::make_unique<TZarnMainForm>();
  Form->Features->LoadWorkbenchSettings();
  EXPECT_EQ(Form->size(), FirstStart);
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);

  // About 100 columns overlap the screen, enough to keep the placement. The top is 50 pixels too
  // high and the height 200 too large, so position and size both need correcting.
  PrepareStore(QStringLiteral("[Workbench]\nWindowLeft=%1\nWindowTop=%2\nWindowWidth=500\n"
                              "WindowHeight=%3\nWindowMaximized=1\n")
                   .arg(Screen.right() - 100)
                   .arg(Screen.top() - 50)
                   .arg(Screen.height() + 200)
                   .toUtf8());
  Form = std::make_unique<TZarnMainForm>();
  Form->Features->LoadWorkbenchSettings();
  // QRect::right() is the last column inside, so right() + 1 - 500 is the left edge of a window
  // 500 wide that ends at the screen's edge. On a screen 1280 wide starting at 0 that is 1279 + 1
  // - 500 = 780.
  EXPECT_EQ(Form->geometry(), QRect(Screen.right() + 1 - 500, Screen.top(), 500, Screen.height()));
  // The window has not been shown, so it can carry the maximized state while geometry() still
  // gives the normal placement checked above.
  EXPECT_TRUE(Form->windowState() & Qt::WindowMaximized);
}

}  // namespace
