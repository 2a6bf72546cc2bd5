// The compile pipeline of the window against the fake generator (tests/platform/fakegen): the
// names, the files, the message pane, and the failures a real generator cannot show.
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "AppDir.h"
#include "CompileFixture.h"
#include "CompilePipeline.h"
#include "LMDStarter.h"

namespace {

// Drives whole compiles through the window's own buttons and menus and checks what they leave
// behind. A typical test sets ZARN_FAKEGEN to pick the fake tool's behaviour, builds the window,
// puts a document in a slot and clicks Compile; the click returns only when the compile is over,
// so the checks can follow at once. They compare the command line, the results beside the source,
// the files left in the program directory and the lines of the message pane. Answers for message
// boxes and modal forms must be queued in Script before the click, because they are used up while
// it runs. The tests at the end need no window and check the path helpers that the compile relies
// on.
class CompilePipeline : public CompileFixture {
 protected:
  // The command line of the last run. It stays empty until a run has been started, which tells a
  // compile that stopped early from one that reached the tool.
  QString Parameters() const { return Form->CommandExec->Parameters; }
};

// What the fake tool prints in its "unit" mode. Source is the temporary name with its dollar sign,
// such as $calc.l; in the pane an empty line, the listing's heading and the listing follow.
QStringList FakeOutput(const char* Source) {
  return {QStringLiteral("fakegen: compiling ") + QLatin1String(Source),
          QStringLiteral("fakegen: done")};
}

// Follows one verbose, optimized compile from the editor text to the copied results, then checks
// that the document itself was left alone.
TEST_F(CompilePipeline, ALexDocumentCompilesThroughItsTemporarySourceInTheProgramDirectory) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  const QString File = InSource(QStringLiteral("calc.l"));
  // The file on disk differs from the editor text on purpose: only so can the checks below tell
  // which of the two the tool was given.
  WriteBytes(File, "saved text");
  SetDocument(Form->LexSlot, File, {QStringLiteral("%%"), QStringLiteral("[0-9]+ ;")});
  // Adds -V, which makes the fake tool write a listing. In a compile without it the pane ends with
  // the bare heading "$calc.lst:".
  Form->LexVerbose->click();
  Form->LexOptimize->click();

  Form->CompileLexButton->click();

  // The single quotes matter: the command goes through a shell, which would otherwise take $calc
  // for a variable and pass on the wrong name.
  EXPECT_EQ(Parameters(), QStringLiteral("/C lex '$calc.l' -V -O > output.txt"));
  // The unit holds what the tool read: the editor text, written as Save writes it.
  EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.pas"))), QByteArray("%%\r\n[0-9]+ ;"));
  // The copy drops the dollar from the file name, $calc.lst to calc.lst, but its content is passed
  // on unchanged and so still names $calc.l.
  EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.lst"))),
            QByteArray("listing of $calc.l\nend\n"));
  EXPECT_EQ(Form->MemoLexMsg->Lines(),
            (FakeOutput("$calc.l") + QStringList{QString(), QStringLiteral("$calc.lst:"),
                                                 QStringLiteral("listing of $calc.l"),
                                                 QStringLiteral("end")}));
  // ProgramFiles lists files, hidden ones included, but no folders, so "generators" does not
  // appear. The temporary source, unit and listing must be gone; only the captured output stays.
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
  // The compile makes the program directory current, which is why the command can use bare file
  // names. Canonical paths are compared because the temporary folder may be reached through a
  // link. TearDown restores the old current folder.
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
            QFileInfo(ProgramDir).canonicalFilePath());
  // The document is neither saved nor marked saved, and its text is untouched.
  EXPECT_EQ(ReadBytes(File), QByteArray("saved text"));
  EXPECT_TRUE(Form->LexSlot.Modified());
  EXPECT_TRUE(Form->Save1->isEnabled());
  EXPECT_EQ(Form->MemoLex->Lines(),
            (QStringList{QStringLiteral("%%"), QStringLiteral("[0-9]+ ;")}));
  EXPECT_TRUE(Form->MemoYaccMsg->Lines().isEmpty());
  EXPECT_TRUE(Script.Shown().empty());
}

// The base name is the file name without its last extension, and the page, not the file, decides
// between .l and .y: scan.lex on the Lex page becomes $scan.l. Results land beside the document,
// or in the program directory when it is untitled.
TEST_F(CompilePipeline, NamesComeFromTheFilePartAndTheExtensionFromThePage) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  struct TCase {
    bool Lex;
    QString File;  // relative to the source folder; empty: untitled
    QString Parameters;
    QString Unit;  // where the unit lands
    QString Heading;
  };
  // A dot in the folder's name and none in the file's: a search for the last dot of the whole path
  // would cut dir.v1/nodot down to "dir".
  const QString Dotted = QStringLiteral("dir.v1/");
  ASSERT_TRUE(QDir().mkpath(InSource(Dotted)));
  // Two results are easy to get wrong. ".l" has an empty base, so its files are $.l, .pas and
  // $.lst, just as for an untitled document. In "my calc's.l" the apostrophe closes the shell's
  // quotes, is added escaped and opens them again: 'my calc'\''s.l'.
  const TCase Cases[] = {
      {true, QStringLiteral("scan.lex"), QStringLiteral("/C lex '$scan.l' > output.txt"),
       InSource(QStringLiteral("scan.pas")), QStringLiteral("$scan.lst:")},
      {false, QStringLiteral("grammar.v2.y"),
       QStringLiteral("/C yacc '$grammar.v2.y' > output.txt"),
       InSource(QStringLiteral("grammar.v2.pas")), QStringLiteral("$grammar.v2.lst:")},
      {false, Dotted + QStringLiteral("nodot"), QStringLiteral("/C yacc '$nodot.y' > output.txt"),
       InSource(Dotted + QStringLiteral("nodot.pas")), QStringLiteral("$nodot.lst:")},
      {true, QStringLiteral(".l"), QStringLiteral("/C lex '$.l' > output.txt"),
       InSource(QStringLiteral(".pas")), QStringLiteral("$.lst:")},
      {true, QString(), QStringLiteral("/C lex '$.l' > output.txt"),
       InProgram(QStringLiteral(".pas")), QStringLiteral("$.lst:")},
      {false, QString(), QStringLiteral("/C yacc '$.y' > output.txt"),
       InProgram(QStringLiteral(".pas")), QStringLiteral("$.lst:")},
      {true, QStringLiteral("my calc's.l"),
       QStringLiteral("/C lex '$my calc'\\''s.l' > output.txt"),
       InSource(QStringLiteral("my calc's.pas")), QStringLiteral("$my calc's.lst:")},
  };
  for (const TCase& Case : Cases) {
    TDocumentSlot& Slot = Case.Lex ? Form->LexSlot : Form->YaccSlot;
    // The text carries the case's file name, so the unit's content shows which document was
    // compiled.
    SetDocument(Slot, Case.File.isEmpty() ? QString() : InSource(Case.File),
                {Case.File + QStringLiteral(" text")});
    // Both untitled cases write the same .pas with the same text. Without this removal the second
    // would pass on the unit of the first.
    QFile::remove(Case.Unit);
    (Case.Lex ? Form->CompileLexButton : Form->CompileYaccButton)->click();
    EXPECT_EQ(Parameters(), Case.Parameters);
    EXPECT_EQ(ReadBytes(Case.Unit), (Case.File + QStringLiteral(" text")).toUtf8())
        << Case.File.toStdString();
    // No case asks for a listing, so the heading is the last line of the pane.
    EXPECT_EQ(Slot.MessagePane->Lines().last(), Case.Heading);
  }
}

// Each menu command is used while the other document's page is in front, so a command that
// followed the active page instead of its own document would fill the wrong pane.
TEST_F(CompilePipeline, TheMenusCompileTheirOwnDocumentAndCtrlF9TheActivePage) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  SetDocument(Form->LexSlot, InSource(QStringLiteral("scan.l")), {QStringLiteral("lex")});
  SetDocument(Form->YaccSlot, InSource(QStringLiteral("parse.y")), {QStringLiteral("yacc")});

  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Form->LexCompile->trigger();
  EXPECT_EQ(Form->MemoLexMsg->Lines().first(), QStringLiteral("fakegen: compiling $scan.l"));
  EXPECT_TRUE(Form->MemoYaccMsg->Lines().isEmpty());

  Form->Compile1->trigger();
  EXPECT_EQ(Form->MemoYaccMsg->Lines().first(), QStringLiteral("fakegen: compiling $parse.y"));

  // The next compile reports the same first line as the last one, so the pane must be emptied for
  // the check to prove that a new compile ran.
  Form->MemoYaccMsg->Clear();
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  Form->YaccCompile->trigger();
  EXPECT_EQ(Form->MemoYaccMsg->Lines().first(), QStringLiteral("fakegen: compiling $parse.y"));
  Form->MemoLexMsg->Clear();
  Form->Compile1->trigger();
  EXPECT_EQ(Form->MemoLexMsg->Lines().first(), QStringLiteral("fakegen: compiling $scan.l"));
}

// The old files are longer than the new ones: if they were written over without being cut to
// length, the tail of the old text would show after "new". No question is asked before they are
// replaced.
TEST_F(CompilePipeline, ExistingResultsBesideTheSourceAreOverwritten) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  WriteBytes(InSource(QStringLiteral("calc.pas")), "an older and much longer unit");
  WriteBytes(InSource(QStringLiteral("calc.lst")), "an older and much longer listing");
  SetDocument(Form->YaccSlot, InSource(QStringLiteral("calc.y")), {QStringLiteral("new")});
  Form->Verbose->click();
  Form->CompileYaccButton->click();
  EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.pas"))), QByteArray("new"));
  EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.lst"))),
            QByteArray("listing of $calc.y\nend\n"));
  EXPECT_TRUE(Script.Shown().empty());
}

// What an earlier run left in the program directory, as if it had never been cleaned up.
void LeaveEarlierRun(const QString& ProgramDir) {
  // These names serve calc.l and calc.y alike, since the unit and the listing carry only the base
  // name.
  WriteBytes(ProgramDir + QStringLiteral("output.txt"), "earlier output");
  WriteBytes(ProgramDir + QStringLiteral("$calc.pas"), "earlier unit");
  WriteBytes(ProgramDir + QStringLiteral("$calc.lst"), "earlier listing");
}

// Results of an earlier run must be deleted before the tool starts. If $calc.pas were still there
// afterwards, it would be taken for this run's unit and copied over the good one beside the
// source.
TEST_F(CompilePipeline, AToolThatWritesNoUnitLeavesTheEarlierCopyAlone) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("nounit"));
  MakeForm();
  LeaveEarlierRun(ProgramDir);
  // The text differs from the "earlier unit" in the program directory, so a wrong copy would be
  // noticed.
  WriteBytes(InSource(QStringLiteral("calc.pas")), "unit of an earlier compile");
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("text")});
  Form->CompileLexButton->click();
  EXPECT_EQ(
      Form->MemoLexMsg->Lines(),
      (QStringList{QStringLiteral("fakegen: compiling $calc.l"),
                   QStringLiteral("fakegen: no unit written"), QString(),
                   QStringLiteral("$calc.lst:"), QStringLiteral("lex ended with exit status 1")}));
  EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.pas"))),
            QByteArray("unit of an earlier compile"));
  // The tool wrote no listing, and the leftover $calc.lst must not be passed off as one.
  EXPECT_FALSE(QFile::exists(InSource(QStringLiteral("calc.lst"))));
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
  EXPECT_TRUE(Script.Shown().empty());
}

// A failed copy does not cut the compile short: the pane is filled and the temporary files are
// removed as usual, and one message names the unit that could not be created.
TEST_F(CompilePipeline, ACopyThatFailsIsReportedOnceTheCompileIsThrough) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  Form->LexVerbose->click();  // so that there is a listing to copy
  // The source folder has vanished since the document was opened; then targets that cannot
  // be written (folders in place of the unit and the listing).
  ASSERT_TRUE(QDir().mkpath(InSource(QStringLiteral("calc.pas"))));
  // With this folder the listing cannot be copied either, yet only the failure of the unit is
  // expected to be reported.
  ASSERT_TRUE(QDir().mkpath(InSource(QStringLiteral("calc.lst"))));
  const struct {
    QString File;
    QString Report;
  } Cases[] = {
      {InSource(QStringLiteral("gone/calc.l")), "Cannot create file " +
                                                    InSource(QStringLiteral("gone/calc.pas")) +
                                                    ": No such file or directory."},
      {InSource(QStringLiteral("calc.l")),
       "Cannot create file " + InSource(QStringLiteral("calc.pas")) + ": Is a directory."},
  };
  for (const auto& Case : Cases) {
    SetDocument(Form->LexSlot, Case.File, {QStringLiteral("text")});
    Script.Clear();
    Script.AnswerMessage(mrOk);
    Form->CompileLexButton->click();
    // The texts are joined so that a second message would show up as "first|second" and fail the
    // comparison.
    EXPECT_EQ(Script.MessageTexts().join("|").toStdString(), Case.Report.toStdString());
    EXPECT_EQ(Form->MemoLexMsg->Lines(),
              (FakeOutput("$calc.l") + QStringList{QString(), QStringLiteral("$calc.lst:"),
                                                   QStringLiteral("listing of $calc.l"),
                                                   QStringLiteral("end")}));
    // The temporary unit and listing are deleted although their copies failed, so they cannot leak
    // into the next compile.
    EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")}) << Case.File.toStdString();
  }
  EXPECT_TRUE(QFileInfo(InSource(QStringLiteral("calc.pas"))).isDir());
  EXPECT_TRUE(QFileInfo(InSource(QStringLiteral("calc.lst"))).isDir());
}

// Here the tool prints nothing and writes no file. The pane must then hold only the empty line,
// the heading and the exit status, with no trace of the leftovers planted below.
TEST_F(CompilePipeline, AToolThatWritesNothingShowsNothingOfAnEarlierRun) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("silent"));
  MakeForm();
  LeaveEarlierRun(ProgramDir);
  SetDocument(Form->YaccSlot, InSource(QStringLiteral("calc.y")), {QStringLiteral("text")});
  Form->CompileYaccButton->click();
  EXPECT_EQ(Form->MemoYaccMsg->Lines(),
            (QStringList{QString(), QStringLiteral("$calc.lst:"),
                         QStringLiteral("yacc ended with exit status 1")}));
  EXPECT_FALSE(QFile::exists(InSource(QStringLiteral("calc.pas"))));
  EXPECT_FALSE(QFile::exists(InSource(QStringLiteral("calc.lst"))));
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
  // The shell's redirection creates the file even when nothing is printed, so "earlier output" has
  // given way to an empty file.
  EXPECT_EQ(ReadBytes(InProgram(QStringLiteral("output.txt"))), QByteArray());
}

// When the tool cannot be started, the error appears at the next step, as the missing output.txt.
// That works only because the old output.txt is deleted first; otherwise "earlier output" would be
// shown as the result of this compile.
TEST_F(CompilePipeline, AFailedStartEndsInTheMissingOutput) {
  {
    // No shell on the PATH when the window is created: Command stays empty.
    const QString Empty = Tmp.path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(Empty));
    // The shell is looked up while the window is being built, so the PATH needs to be empty only
    // in this block; the window keeps its empty Command afterwards.
    TEnvVar Path("PATH", Empty.toLocal8Bit());
    MakeForm();
  }
  // The rest of the test means nothing if a shell was found after all, hence an assertion that
  // ends it.
  ASSERT_TRUE(Form->CommandExec->Command.isEmpty());
  for (bool Lex : {true, false}) {
    LeaveEarlierRun(ProgramDir);
    TDocumentSlot& Slot = Lex ? Form->LexSlot : Form->YaccSlot;
    Slot.MessagePane->SetLines({QStringLiteral("report of the last compile")});
    SetDocument(Slot, InSource(Lex ? QStringLiteral("calc.l") : QStringLiteral("calc.y")),
                {QStringLiteral("text")});
    Script.AnswerMessage(mrOk);
    (Lex ? Form->CompileLexButton : Form->CompileYaccButton)->click();
    EXPECT_EQ(
        Script.MessageTexts(),
        QStringList{QStringLiteral("Cannot open file output.txt: No such file or directory.")});
    // Shown messages pile up in Script, so the second round would otherwise see the message of the
    // first as well.
    Script.Clear();
    EXPECT_TRUE(Slot.MessagePane->Lines().isEmpty());
    // Lex leaves its temporary source behind, Yacc has deleted it already; nothing is copied.
    EXPECT_EQ(ProgramFiles(), Lex ? QStringList{QStringLiteral("$calc.l")} : QStringList{});
    EXPECT_FALSE(QFile::exists(InSource(QStringLiteral("calc.pas"))));
    // Clears away what the Lex round left, because the Yacc round expects an empty program
    // directory.
    QFile::remove(InProgram(QStringLiteral("$calc.l")));
  }
  // The wait cursor must be taken off on the failing path too, or it would stay over the whole
  // program.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Cancelling ends the tool but not the compile: the output is still read, the pane is filled and
// the temporary source is deleted.
TEST_F(CompilePipeline, CancelEndsAHangingToolAndTheCompileGoesOn) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("hang"));
  MakeForm();
  Form->CommandExec->ShowDelayMs = 20;
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("text")});
  bool HourGlass = false;
  Script.AnswerModal([&](QDialog&) {
    // The fake tool's pid file shows that it is really running. Cancelling before that would test
    // a start that never happened instead of a hanging tool.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(InProgram(QStringLiteral("fakegen.pid"))); }));
    // The cursor is looked at here because it is set only while the tool runs; the check after the
    // click finds it gone again.
    HourGlass =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    return int(mrCancel);  // the indicator's Cancel
  });
  Form->CompileLexButton->click();
  EXPECT_TRUE(HourGlass);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Form->CommandExec->Cancelled());
  // A cancelled run is reported in words in place of an exit status.
  EXPECT_EQ(Form->MemoLexMsg->Lines(), (QStringList{QString(), QStringLiteral("$calc.lst:"),
                                                    QStringLiteral("lex was cancelled")}));
  // fakegen.pid comes from the fake tool, not from the compile, so the compile's clean-up does not
  // know it.
  EXPECT_EQ(ProgramFiles(),
            (QStringList{QStringLiteral("fakegen.pid"), QStringLiteral("output.txt")}));
}

TEST_F(CompilePipeline, WhileTheIndicatorShowsTheWindowTakesNoCommand) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("text")});
  // Without a run going on, Ctrl+F9 compiles.
  QTest::keyClick(Form->windowHandle(), Qt::Key_F9, Qt::ControlModifier);
  // Shows that the shortcut works when nothing is running. Without this, its having no effect
  // later would prove nothing.
  ASSERT_EQ(Form->MemoLexMsg->Lines().first(), QStringLiteral("fakegen: compiling $calc.l"));
  // And so does a click on the Compile button.
  Form->MemoLexMsg->Clear();
  // Input is sent to the window's handle, not to the button, so that it takes the route on which
  // Qt holds back input for a window blocked by a modal dialog. The point is therefore in the
  // window's coordinates.
  const QPoint Centre =
      Form->CompileLexButton->mapTo(Form.get(), Form->CompileLexButton->rect().center());
  QTest::mouseClick(Form->windowHandle(), Qt::LeftButton, Qt::NoModifier, Centre);
  ASSERT_FALSE(Form->MemoLexMsg->Lines().isEmpty());

  // The tool is started anew for each compile and sees the environment of that moment, so the same
  // window can now be given a tool that hangs.
  qputenv("ZARN_FAKEGEN", "hang");
  Form->CommandExec->ShowDelayMs = 20;
  // Counts that the block below really ran; if the timer never fired, the later checks would pass
  // without any input having been sent.
  int Shortcuts = 0;
  Script.AnswerModal([&](QDialog& Dialog) {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(InProgram(QStringLiteral("fakegen.pid"))); }));
    // The zero timer fires only once Dialog.exec() below runs its event loop, so the input arrives
    // while the dialog is up and blocking the window.
    QTimer::singleShot(0, &Dialog, [&] {
      // A second compile from the keyboard, a click on Compile, a file command: all blocked.
      QTest::keyClick(Form->windowHandle(), Qt::Key_F9, Qt::ControlModifier);
      QTest::keyClick(Form->windowHandle(), Qt::Key_N, Qt::ControlModifier);
      QTest::mouseClick(Form->windowHandle(), Qt::LeftButton, Qt::NoModifier, Centre);
      ++Shortcuts;
      Dialog.reject();
    });
    return Dialog.exec();
  });
  Form->CompileLexButton->click();
  EXPECT_EQ(Shortcuts, 1);
  EXPECT_EQ(Script.Shown().size(), 1u);  // one indicator, no second compile, no New prompt
  EXPECT_TRUE(Form->CommandExec->Cancelled());
  // Ctrl+N did not get through either, since the document still has its text.
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{QStringLiteral("text")});
}

// A folder in place of $calc.y makes the write fail. By then the pane has been cleared, but no
// command is set and no output.txt appears, so the tool was not started.
TEST_F(CompilePipeline, ATemporarySourceThatCannotBeWrittenStopsBeforeTheRun) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  ASSERT_TRUE(QDir().mkpath(InProgram(QStringLiteral("$calc.y"))));
  Form->MemoYaccMsg->SetLines({QStringLiteral("report of the last compile")});
  SetDocument(Form->YaccSlot, InSource(QStringLiteral("calc.y")), {QStringLiteral("text")});
  Script.AnswerMessage(mrOk);
  Form->CompileYaccButton->click();
  EXPECT_EQ(Script.MessageTexts(),
            QStringList{QStringLiteral("Cannot create file $calc.y: Is a directory.")});
  EXPECT_TRUE(Form->MemoYaccMsg->Lines().isEmpty());
  EXPECT_TRUE(Parameters().isEmpty());
  EXPECT_FALSE(QFile::exists(InProgram(QStringLiteral("output.txt"))));
}

// When the program directory is of no use, the compile moves to the zarn folder in the user's
// cache, and an untitled document's unit lands there as well.
TEST_F(CompilePipeline, AProgramDirectoryThatCannotBeWrittenCompilesInTheUserCache) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  // The program directory lies below a file: nothing can be written there.
  WriteBytes(Tmp.path() + QStringLiteral("/file"), "");
  // The scripts need a place of their own, since no folder can exist below a plain file. That
  // obstacle stops root too, which permission bits would not.
  const QString Generators = Tmp.path() + QStringLiteral("/generators");
  ASSERT_TRUE(LinkFakeGenerators(Generators));
  SetAppDir(Tmp.path() + QStringLiteral("/file/bin/"));
  Form = std::make_unique<TZarnMainForm>();
  // The window would look for the scripts by its program directory, where there are none, so it is
  // pointed to them by hand.
  Form->CommandExec->SearchDir = Generators;
  const QString Cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/zarn/");

  SetDocument(Form->LexSlot, QString(), {QStringLiteral("untitled")});
  Form->CompileLexButton->click();
  EXPECT_TRUE(Script.Shown().empty());
  EXPECT_EQ(ReadBytes(Cache + QStringLiteral(".pas")), QByteArray("untitled"));
  EXPECT_EQ(Form->MemoLexMsg->Lines(),
            (FakeOutput("$.l") + QStringList{QString(), QStringLiteral("$.lst:")}));
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
            QFileInfo(Cache).canonicalFilePath());
  QDir(Cache).removeRecursively();

  // When neither folder can be made current, the compile stops before it clears the pane.
  TEnvVar NoCache("XDG_CACHE_HOME", (Tmp.path() + QStringLiteral("/file/cache")).toLocal8Bit());
  Script.AnswerMessage(mrOk);
  Form->CompileLexButton->click();
  ASSERT_EQ(Script.MessageTexts().size(), 1);
  EXPECT_TRUE(Script.MessageTexts()[0].contains(QStringLiteral("Not a directory")))
      << Script.MessageTexts()[0].toStdString();
  // The pane still shows the compile before, unlike after a temporary source that cannot be
  // written, where it has been cleared already.
  EXPECT_EQ(Form->MemoLexMsg->Lines(),
            (FakeOutput("$.l") + QStringList{QString(), QStringLiteral("$.lst:")}));
}

// The program installed for the whole system (root runs it from /usr/bin, which root may write)
// or a program folder of another user's: compiles leave nothing there but work in the per-user
// folder, and the open dialogs start in the current folder. A folder of the user's own (the
// build tree) stays the designed work folder.
TEST_F(CompilePipeline, AProgramFolderOfTheSystemOrOfAnotherUserIsNoWorkFolder) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  const QString Cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/zarn/");
  // Taken before a compile can change the current folder, with the trailing slash that InitialDir
  // returns.
  const QString Current = QDir::currentPath() + QLatin1Char('/');

  // Installed: nothing is written to find out (the probe would leave a file behind on failure).
  for (const char* Installed : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    EXPECT_FALSE(IsWorkFolder(QLatin1String(Installed))) << Installed;
    EXPECT_EQ(CompileDir(QLatin1String(Installed)), Cache) << Installed;
  }
  SetAppDir(QStringLiteral("/usr/bin/"));
  Form = std::make_unique<TZarnMainForm>();
  EXPECT_EQ(Form->OpenLexDialog.InitialDir(), Current);
  EXPECT_EQ(Form->OpenYaccDialog.InitialDir(), Current);

  // Another user's folder, which this user may still write (root may write any).
  MakeForm();
  EXPECT_EQ(Form->OpenLexDialog.InitialDir(), ProgramDir);  // the user's own: as designed
  EXPECT_TRUE(IsWorkFolder(ProgramDir));
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  // Root can still write here, so trying to write would not reveal the difference; the folder is
  // turned down because of its owner.
  ASSERT_EQ(::chown(QFile::encodeName(ProgramDir).constData(), 65534, 65534), 0);
  EXPECT_FALSE(IsWorkFolder(ProgramDir));
  // Built directly, as MakeForm would try to link the generators a second time.
  Form = std::make_unique<TZarnMainForm>();
  EXPECT_EQ(Form->OpenLexDialog.InitialDir(), Current);
  SetDocument(Form->LexSlot, QString(), {QStringLiteral("untitled")});
  Form->CompileLexButton->click();
  EXPECT_TRUE(Script.Shown().empty());
  EXPECT_EQ(ReadBytes(Cache + QStringLiteral(".pas")), QByteArray("untitled"));
  // The compile has run, but not even output.txt was written to the other user's folder.
  EXPECT_EQ(ProgramFiles(), QStringList());
  QDir(Cache).removeRecursively();
}

// Paths are compared by whole folder names after they are tidied up: "/usr/bin/../bin/" and
// "/usr/bin" without its slash both count as inside, while "/usr/binary/" does not although it
// begins with the same letters. A parent such as "/opt/zarn/" is outside.
TEST(ProgramFolders, AFolderIsInsideOneWhenItIsItOrBelowIt) {
  struct TCase {
    const char* Dir;
    bool Inside;
  };
  const QStringList Folders{QStringLiteral("/usr/bin/"), QStringLiteral("/opt/zarn/bin/")};
  for (const TCase& Case :
       {TCase{"/usr/bin/", true}, TCase{"/usr/bin", true}, TCase{"/usr/bin/../bin/", true},
        TCase{"/usr/bin/zarn/", true}, TCase{"/opt/zarn/bin/", true}, TCase{"/usr/binary/", false},
        TCase{"/usr/", false}, TCase{"/home/me/zarn/build/bin/", false},
        TCase{"/opt/zarn/", false}}) {
    EXPECT_EQ(InProgramFolders(QLatin1String(Case.Dir), Folders), Case.Inside) << Case.Dir;
  }
  // The cases above use a list made up for the test; this one ties the rule to the list the
  // program itself uses.
  EXPECT_TRUE(InProgramFolders(QStringLiteral("/usr/bin/"), SystemProgramFolders()));
}

// The cut is made at the last dot wherever it stands, so ".l" leaves an empty base and ".." leaves
// "."; a name without a dot comes back whole. The names of untitled and dot-only documents depend
// on this.
TEST(StripExtension, DropsTheLastExtensionOnly) {
  struct TCase {
    const char* Name;
    const char* Base;
  };
  for (const TCase& Case :
       {TCase{"calc.l", "calc"}, TCase{"grammar.v2.y", "grammar.v2"}, TCase{"noext", "noext"},
        TCase{".l", ""}, TCase{"", ""}, TCase{"trailing.", "trailing"}, TCase{"..", "."}}) {
    EXPECT_EQ(StripExtension(QLatin1String(Case.Name)), QLatin1String(Case.Base)) << Case.Name;
  }
}

}  // namespace
