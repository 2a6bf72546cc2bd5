// Build and run of the grammar through the window, with the real plex, pyacc and fpc: the
// calculator on sample input, fpc's messages placed back on the grammar and the scanner,
// programs that misbehave, and the cases a build must refuse with one clear line.
#include <Qsci/qsciscintilla.h>
#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <optional>

#include "BuildPlan.h"
#include "CompileFixture.h"
#include "CompileLock.h"
#include "Diagnostics.h"
#include "EnvVar.h"
#include "FeatureAccess.h"
#include "FpcBuild.h"
#include "RunPanel.h"
#include "RunSession.h"
#include "SourceFile.h"
#include "UnitView.h"

namespace {

QStringList DataLines(const QString& Name) {
  return ReadTextLines(qEnvironmentVariable("ZARN_SOURCE_DIR") +
                       QStringLiteral("/tests/mainwindow/data/") + Name);
}

class Run : public CompileFixture {
 protected:
  TRunPanel& Panel() const { return *Feature<TRunFeature>(*Form).RunPanel; }
  QString Output() const { return Panel().OutputText(); }
  void SetInput(const QString& Text) const { Panel().InputEdit->setPlainText(Text); }

  // Runs Action (a Run menu item) and waits until the build and the run have ended.
  bool Do(QAction* Action) const {
    Action->trigger();
    for (int I = 0; I < 2400 && Feature<TRunFeature>(*Form).RunSession->Busy(); ++I)
      QTest::qWait(50);
    return !Feature<TRunFeature>(*Form).RunSession->Busy();
  }
  bool WaitFor(const QString& Text) const {
    for (int I = 0; I < 600 && !Output().contains(Text); ++I) QTest::qWait(50);
    return Output().contains(Text);
  }

  // The calculator: calc.y, and its scanner saved as calclex.l, which calc.y includes.
  void Calculator(const QString& YaccDir, const QString& LexDir) const {
    ASSERT_TRUE(QDir().mkpath(YaccDir) && QDir().mkpath(LexDir));
    SetDocument(Form->LexSlot, LexDir + QStringLiteral("calclex.l"),
                DataLines(QStringLiteral("calc.l")));
    SetDocument(Form->YaccSlot, YaccDir + QStringLiteral("calc.y"),
                DataLines(QStringLiteral("calc.y")));
  }
  void RunData(TDocumentSlot& Slot, const char* Name) const {
    SetDocument(Slot, InSource(QLatin1String(Name)),
                DataLines(QStringLiteral("run/") + QLatin1String(Name)));
  }
  // The program's own output: the lines between "Running ..." and the status line.
  QString ProgramOutput() const {
    const QString All = Output();
    const qsizetype Start = All.indexOf(QLatin1Char('\n'), All.indexOf(QStringLiteral("Running ")));
    const qsizetype End = All.lastIndexOf(QLatin1Char('\n'), All.size() - 2);
    return Start < 0 || End <= Start ? QString() : All.mid(Start + 1, End - Start);
  }
  int BlockWith(const QString& Text) const {
    for (QTextBlock B = Panel().OutputView->document()->begin(); B.isValid(); B = B.next())
      if (B.text().contains(Text)) return B.blockNumber();
    return -1;
  }
  QStringList SourceFiles(const QString& Dir) const {
    QStringList Files;
    for (QDirIterator It(Dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         It.hasNext();)
      Files << QDir(Dir).relativeFilePath(It.next());
    Files.sort();
    return Files;
  }
};

// The plan alone, with the compiles scripted: which pages it compiles in which order, and why it
// stops before fpc, each told in one note.
TEST(BuildPlan, CompilesThePagesTheProgramNeedsAndSaysWhyItStops) {
  const QByteArray Program = "program calc;\nbegin\nend.\n";
  const QByteArray Unit = "unit calc;\ninterface\nimplementation\nend.\n";
  struct TCase {
    const char* Name;
    QString YaccSource, LexSource;
    QStringList LexLines;
    std::optional<QByteArray> YaccUnit, LexUnit;
    std::vector<size_t> Compiled;  // the pages compiled, Yacc 0, Lex 1
    int Main;                      // -1: stops, with Note
    const char* Note;
  };
  const QString Dir = QStringLiteral("/nowhere/");
  const std::vector<TCase> Cases{
      {"the grammar is the program",
       Dir + "calc.y",
       Dir + "scan.l",
       {"%%"},
       Program,
       Program,
       {0},
       0,
       ""},
      {"the scanner is the program",
       Dir + "calc.y",
       Dir + "scan.l",
       {"%%"},
       Unit,
       Program,
       {0, 1},
       1,
       ""},
      {"no document",
       QString(),
       QString(),
       {"%%"},
       Program,
       Program,
       {},
       -1,
       "The Lex page's document has no name yet"},
      {"one unit file for both",
       Dir + "calc.y",
       Dir + "calc.l",
       {},
       Program,
       Program,
       {},
       -1,
       "both generate /nowhere/calc.pas"},
      {"a compile that makes no unit",
       Dir + "calc.y",
       QString(),
       {},
       std::nullopt,
       Program,
       {0},
       -1,
       "compile made no calc.pas"},
      {"no main program",
       Dir + "calc.y",
       Dir + "scan.l",
       {},
       Unit,
       Unit,
       {0, 1},
       -1,
       "Neither generated unit is a main program"},
  };
  for (const TCase& Case : Cases) {
    const std::vector<TPlanPage> Pages{
        {nullptr, TSourceKind::skYacc, "Yacc", Case.YaccSource, {"%%"}, TTextEncoding::teUtf8},
        {nullptr, TSourceKind::skLex, "Lex", Case.LexSource, Case.LexLines, TTextEncoding::teUtf8}};
    std::vector<size_t> Compiled;
    QStringList Notes;
    const std::optional<TBuildPlan> Plan = PlanBuild(
        Pages,
        [&](size_t Page) {
          Compiled.push_back(Page);
          return Page == 0 ? Case.YaccUnit : Case.LexUnit;
        },
        [&](const QString& Text) { Notes << Text; });
    EXPECT_EQ(Compiled, Case.Compiled) << Case.Name;
    if (Case.Main < 0) {
      EXPECT_FALSE(Plan) << Case.Name;
      EXPECT_TRUE(Notes.join('\n').contains(QLatin1String(Case.Note))) << Case.Name;
      continue;
    }
    ASSERT_TRUE(Plan) << Case.Name;
    EXPECT_TRUE(Notes.isEmpty()) << Case.Name;
    EXPECT_EQ(Plan->Main, Case.Main) << Case.Name;
    EXPECT_EQ(Plan->Units.size(), Case.Compiled.size()) << Case.Name;
  }
}

TEST_F(Run, TheCalculatorBuildsRunsAndRebuildsOnlyWhenOutOfDate) {
  MakeForm(gReal);
  EXPECT_FALSE(Panel().isVisible());
  Form->show();
  Calculator(SourceDir, SourceDir);
  SetInput(QStringLiteral("2+3*4"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Panel().isVisible());
  ASSERT_EQ(ProgramOutput(), QStringLiteral("14\n")) << Output().toStdString();
  EXPECT_TRUE(Output().contains(QStringLiteral("calc: exit status 0 after ")));
  // The program lives in the per-user build folder, and its path is shown.
  const QString Program = Feature<TRunFeature>(*Form).RunSession->Executable();
  EXPECT_TRUE(
      Program.startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/zarn/build/")))
      << Program.toStdString();
  EXPECT_TRUE(Output().contains(QStringLiteral("Built ") + Program));
  // Beside the sources: the designed units, nothing else.
  EXPECT_EQ(SourceFiles(SourceDir),
            (QStringList{QStringLiteral("calc.pas"), QStringLiteral("calclex.pas")}));

  // Up to date: no build, only the run.
  SetInput(QStringLiteral("(7-2)*(1+1)"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_EQ(ProgramOutput(), QStringLiteral("10\n"));
  EXPECT_FALSE(Output().contains(QStringLiteral("Building")));

  const struct {
    const char* Change;
    std::function<void()> Make;
    bool Rebuilds;
  } Changes[] = {
      {"nothing", [] {}, false},
      {"a switch", [&] { Form->LexVerbose->click(); }, true},
      {"the grammar's text", [&] { Form->MemoYacc->append(QStringLiteral("\n(* a comment *)")); },
       true},
      {"the program", [&] { QFile::remove(Program); }, true},
  };
  for (const auto& C : Changes) {
    C.Make();
    ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun)) << C.Change;
    EXPECT_EQ(Output().contains(QStringLiteral("Building")), C.Rebuilds) << C.Change;
    EXPECT_EQ(ProgramOutput(), QStringLiteral("10\n")) << C.Change;
  }
  // Verbose asks for the listing: the designed one.
  EXPECT_EQ(SourceFiles(SourceDir),
            (QStringList{QStringLiteral("calc.pas"), QStringLiteral("calclex.lst"),
                         QStringLiteral("calclex.pas")}));
  // Build builds, whether or not it is up to date, and runs nothing.
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunBuild));
  EXPECT_TRUE(Output().contains(QStringLiteral("Building")));
  EXPECT_FALSE(Output().contains(QStringLiteral("Running")));
  EXPECT_TRUE(Script.Shown().empty());
}

// Every name the compile takes also builds and runs: a grammar whose name holds a line break
// and both kinds of quotes (fpc's linker script could not hold it) is built from safe names
// inside the build folder, and its program runs.
TEST_F(Run, AGrammarNamedWithALineBreakAndQuotesIsBuiltAndRun) {
  MakeForm(gReal);
  const QString Dir = InSource(QStringLiteral("odd/"));
  ASSERT_TRUE(QDir().mkpath(Dir));
  SetDocument(Form->LexSlot, Dir + QStringLiteral("calclex.l"),
              DataLines(QStringLiteral("calc.l")));
  const QString Grammar = Dir + QStringLiteral("calc \"one\" 'two'\nthree.y");
  SetDocument(Form->YaccSlot, Grammar, DataLines(QStringLiteral("calc.y")));
  SetInput(QStringLiteral("2+3*4\n"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_EQ(ProgramOutput(), QStringLiteral("14\n")) << Output().toStdString();
  EXPECT_TRUE(QFile::exists(Dir + QStringLiteral("calc \"one\" 'two'\nthree.pas")));
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(Run, FoldersWithBlanksAndShellCharacters) {
  MakeForm(gReal);
  const QString YaccDir = InSource(QStringLiteral("a b;$(x)'q`\"/"));
  const QString LexDir = InSource(QStringLiteral("l & 'x' $HOME; y*/"));
  Calculator(YaccDir, LexDir);
  SetInput(QStringLiteral("(7-2)*(1+1)\n"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_EQ(ProgramOutput(), QStringLiteral("10\n")) << Output().toStdString();
}

TEST_F(Run, FpcsMessagesLandOnTheirGrammarAndScannerLines) {
  MakeForm(gReal);
  Form->show();
  RunData(Form->YaccSlot, "faults.y");
  RunData(Form->LexSlot, "faultslex.l");
  QSignalSpy Routed(Feature<TRunFeature>(*Form).RunSession.get(),
                    &TRunSession::BuildMessagesChanged);
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Output().contains(QStringLiteral("The build failed: fpc exit status 1.")))
      << Output().toStdString();
  EXPECT_FALSE(Output().contains(QStringLiteral("Running")));

  const QStringList Yacc = DataLines(QStringLiteral("run/faults.y"));
  const QStringList Lex = DataLines(QStringLiteral("run/faultslex.l"));
  const auto LineOf = [](const QStringList& Lines, const char* Text) {
    for (qsizetype I = 0; I < Lines.size(); ++I)
      if (Lines[I].contains(QLatin1String(Text))) return static_cast<int>(I) + 1;
    return 0;
  };
  const auto Errors = [](const TMessageList& List, const char* Word) {
    std::vector<int> Lines;
    for (const TMessage& M : List)
      if (M.Severity == TSeverity::svError && M.Text.find(Word) != std::string::npos)
        Lines.push_back(M.Line);
    return Lines;
  };
  const TBuildMessages& Messages = Feature<TRunFeature>(*Form).RunSession->Messages();
  const TMessageList OnYacc = Messages.ForSlot(&Form->YaccSlot);
  // The "%{ %}" block, an action, the tail; and a scanner's action.
  EXPECT_EQ(Errors(OnYacc, "NoSuchType"), std::vector<int>{LineOf(Yacc, "NoSuchType")});
  EXPECT_EQ(Errors(OnYacc, "NoSuchName"), std::vector<int>{LineOf(Yacc, "NoSuchName")});
  EXPECT_EQ(Errors(OnYacc, "NoSuchProcedure"), std::vector<int>{LineOf(Yacc, "NoSuchProcedure")});
  EXPECT_EQ(Errors(Messages.ForSlot(&Form->LexSlot), "NoSuchToken"),
            std::vector<int>{LineOf(Lex, "NoSuchToken")});
  // The declaration the generator made from "%token <NoSuchValue>" is its own code.
  ASSERT_FALSE(Errors(Messages.Unmapped, "NoSuchValue").empty());
  EXPECT_TRUE(Errors(OnYacc, "NoSuchValue").empty());
  ASSERT_GE(Routed.size(), 1);
  EXPECT_EQ(Routed.last().at(0).value<TBuildMessages>().ForSlot(&Form->YaccSlot), OnYacc);
  // They are the page's own diagnostics too: an error mark on the action's grammar line, and
  // the scanner's on its line.
  const auto BuildLines = [](const TDocumentSlot& Slot) {
    std::vector<int> Lines;
    for (const TDiagnostic& Item : DiagnosticsOf(Slot).Items())
      if (Item.Source == TDiagnosticSource::dsBuild && Item.Mark >= 0)
        Lines.push_back(Item.Message.Line);
    return Lines;
  };
  std::vector<int> Marked = BuildLines(Form->YaccSlot);
  EXPECT_NE(std::find(Marked.begin(), Marked.end(), LineOf(Yacc, "NoSuchName")), Marked.end());
  Marked = BuildLines(Form->LexSlot);
  EXPECT_NE(std::find(Marked.begin(), Marked.end(), LineOf(Lex, "NoSuchToken")), Marked.end());
  EXPECT_GE(DiagnosticsOf(Form->YaccSlot).Count().Errors, 3);

  // The panel names the grammar's place; following it shows the page with the caret there.
  const int ActionLine = LineOf(Yacc, "NoSuchName");
  const int Block = BlockWith(QStringLiteral("faults.y(%1,").arg(ActionLine));
  ASSERT_GE(Block, 0) << Output().toStdString();
  EXPECT_EQ(Panel().KindAt(Panel().OutputView->document()->findBlockByNumber(Block).position()),
            TRunPanel::okMessage);
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  ASSERT_TRUE(Panel().FollowLine(Block));
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);
  int Line = 0;
  int Index = 0;
  Form->MemoYacc->getCursorPosition(&Line, &Index);
  EXPECT_EQ(Line + 1, ActionLine);
  EXPECT_EQ(Index, Yacc[ActionLine - 1].indexOf(QStringLiteral("NoSuchName")));
  // Enter on the scanner's message does the same on the Lex page.
  const int LexBlock = BlockWith(QStringLiteral("faultslex.l("));
  ASSERT_GE(LexBlock, 0);
  QTextCursor Cursor(Panel().OutputView->document()->findBlockByNumber(LexBlock));
  Panel().OutputView->setTextCursor(Cursor);
  QTest::keyClick(Panel().OutputView, Qt::Key_Return);
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);
  Form->MemoLex->getCursorPosition(&Line, &Index);
  EXPECT_EQ(Line + 1, LineOf(Lex, "NoSuchToken"));

  // Any other message opens the generated unit, read only, at its line.
  const TMessage& Template = *std::find_if(
      Messages.Unmapped.begin(), Messages.Unmapped.end(),
      [](const TMessage& M) { return M.Text.find("NoSuchValue") != std::string::npos; });
  const int TemplateBlock = BlockWith(QStringLiteral("NoSuchValue"));
  ASSERT_TRUE(Panel().FollowLine(TemplateBlock));
  TUnitView* View = Feature<TRunFeature>(*Form).RunSession->UnitView();
  ASSERT_NE(View, nullptr);
  EXPECT_EQ(QFileInfo(View->FileName()).canonicalFilePath(),
            QFileInfo(InSource(QStringLiteral("faults.pas"))).canonicalFilePath());
  EXPECT_EQ(View->CaretLine(), Template.Line);
  EXPECT_TRUE(View->Text->isReadOnly());
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(Run, ProgramsThatMisbehaveAndNoLexDocument) {
  MakeForm(gReal);
  RunData(Form->YaccSlot, "behave.y");
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunBuild));
  ASSERT_TRUE(Output().contains(QStringLiteral("Built "))) << Output().toStdString();
  ASSERT_TRUE(Form->MemoLex->Lines().isEmpty());

  // Reads to the end of its input: the end follows the sample.
  SetInput(QStringLiteral("read\none\ntwo"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_EQ(ProgramOutput(), QStringLiteral("2 lines read\n"));

  // Standard error only, marked.
  SetInput(QStringLiteral("stderr"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_EQ(ProgramOutput(), QStringLiteral("to standard error\n"));
  EXPECT_EQ(Panel().KindAt(static_cast<int>(Output().indexOf(QStringLiteral("to standard")))),
            TRunPanel::okError);
  EXPECT_TRUE(Output().contains(QStringLiteral("behave: exit status 3 after ")));

  // A division by zero and a signal: their status, and what the program said.
  SetInput(QStringLiteral("divide"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Output().contains(QStringLiteral("Division by zero"))) << Output().toStdString();
  EXPECT_TRUE(Output().contains(QStringLiteral("behave: exit status 217 after ")));
  SetInput(QStringLiteral("abort"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Output().contains(QStringLiteral("behave: ended by signal 6 (")));

  // A flood: 4 MB shown, the rest counted.
  SetInput(QStringLiteral("flood"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  const qint64 LeftOut = 100000 * 60 - TProgramRun::DefaultShownLimit;
  EXPECT_TRUE(Output().contains(
      QStringLiteral("%L1 bytes of output past the first 4 MB left out").arg(LeftOut)));
  EXPECT_LT(Output().size(), TProgramRun::DefaultShownLimit + 1000);

  // A flood without end: as soon as the limit is passed a line says so, while the program
  // still runs; Stop ends it and the count follows.
  SetInput(QStringLiteral("endless flood"));
  Feature<TRunFeature>(*Form).RunRun->trigger();
  const QString Passed = QStringLiteral(
      "The output has passed 4 MB: what follows is counted, not shown (the count comes when the "
      "program ends).");
  ASSERT_TRUE(WaitFor(Passed));
  EXPECT_TRUE(Feature<TRunFeature>(*Form).RunSession->Busy());
  const qsizetype PassedAt = Output().indexOf(Passed);
  EXPECT_EQ(Output().at(PassedAt - 1), QLatin1Char('\n')) << "the line starts a line of its own";
  Feature<TRunFeature>(*Form).RunStop->trigger();
  ASSERT_TRUE(WaitFor(QStringLiteral("behave: stopped after ")));
  EXPECT_EQ(Output().count(Passed), 1);
  EXPECT_GT(Output().indexOf(QStringLiteral(" bytes of output past the first 4 MB left out")),
            PassedAt);

  // An endless loop: what it wrote before shows as it comes (the run-time library keeps a
  // pipe's output until the program ends, a terminal's it writes line by line); Stop ends it,
  // and the window answered meanwhile.
  SetInput(QStringLiteral("loop"));
  Feature<TRunFeature>(*Form).RunRun->trigger();
  ASSERT_TRUE(WaitFor(QStringLiteral("Running ")));
  ASSERT_TRUE(WaitFor(QStringLiteral("looping now\n")));
  ASSERT_TRUE(WaitFor(QStringLiteral("looping on standard error too\n")));
  EXPECT_EQ(Panel().KindAt(static_cast<int>(Output().indexOf(QStringLiteral("looping on")))),
            TRunPanel::okError);
  QTest::qWait(200);
  EXPECT_TRUE(Feature<TRunFeature>(*Form).RunSession->Busy());
  EXPECT_TRUE(Feature<TRunFeature>(*Form).RunStop->isEnabled());
  EXPECT_FALSE(Feature<TRunFeature>(*Form).RunRun->isEnabled());
  Feature<TRunFeature>(*Form).RunStop->trigger();
  ASSERT_TRUE(WaitFor(QStringLiteral("behave: stopped after ")));
  EXPECT_FALSE(Feature<TRunFeature>(*Form).RunSession->Busy());
  EXPECT_TRUE(Feature<TRunFeature>(*Form).RunRun->isEnabled());
  EXPECT_FALSE(Feature<TRunFeature>(*Form).RunStop->isEnabled());
}

TEST_F(Run, ABuildThatCannotBeDoneSaysWhyInOneLine) {
  MakeForm(gReal);
  // No document at all.
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Output().contains(QStringLiteral("Nothing to build: ")));
  // A grammar whose unit is no program.
  RunData(Form->YaccSlot, "notmain.y");
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Output().contains(QStringLiteral("Neither generated unit is a main program")))
      << Output().toStdString();
  // A grammar the generator refuses: its unit from an earlier compile is not built again.
  SetDocument(Form->YaccSlot, InSource(QStringLiteral("notmain.y")),
              {QStringLiteral("%token NUM"), QStringLiteral("%%"), QStringLiteral("input : NUM {"),
               QStringLiteral("%%")});
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Output().contains(QStringLiteral(
      "The Yacc page's compile made no notmain.pas: see the messages on the Yacc page.")))
      << Output().toStdString();
  // No fpc: the generator is found by its full path, the compiler not at all.
  RunData(Form->YaccSlot, "behave.y");
  const QString Pyacc = QStandardPaths::findExecutable(QStringLiteral("pyacc"));
  ASSERT_FALSE(Pyacc.isEmpty());
  TEnvVar Yacc("ZARN_YACC", Pyacc.toLocal8Bit());
  TEnvVar Path("PATH", InProgram(QStringLiteral("nowhere")).toLocal8Bit());
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_TRUE(Output().endsWith(FpcMissingText() + QLatin1Char('\n'))) << Output().toStdString();
  EXPECT_TRUE(Script.Shown().empty());
}

// Two program instances build one grammar at once with a compiler that takes a while: the
// second says that it waits for the first and goes on when it has ended, so neither compiler
// runs while the other works in the build folder.
TEST_F(Run, TwoInstancesBuildingOneGrammarTakeTurns) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  ASSERT_TRUE(LinkFakeGenerators(ProgramDir + QStringLiteral("generators")));
  const QString FpcDir = Tmp.path() + QStringLiteral("/fpc");
  const QString Log = Tmp.path() + QStringLiteral("/fpc.log");
  ASSERT_TRUE(QDir().mkpath(FpcDir));
  WriteBytes(FpcDir + QStringLiteral("/fpc"),
             "#!/bin/sh\n"
             "for a; do case $a in -o*) out=${a#-o};; esac; done\n"
             "echo start >> '" +
                 Log.toUtf8() +
                 "'\n"
                 "[ -e \"$out\" ] && echo 'a program was there' >> '" +
                 Log.toUtf8() +
                 "'\n"
                 "sleep 1\n"
                 "printf '#!/bin/sh\\necho hello\\n' > \"$out\"; chmod +x \"$out\"\n"
                 "echo end >> '" +
                 Log.toUtf8() + "'\n");
  ASSERT_TRUE(QFile::setPermissions(FpcDir + QStringLiteral("/fpc"),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  TEnvVar Path("PATH", (FpcDir + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
  const QString Grammar = InSource(QStringLiteral("prog.y"));
  const QString Text = QStringLiteral("program prog;\nbegin\nend.");
  const auto Logged = [&] {
    QFile File(Log);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  };

  QProcess A, B;
  for (QProcess* P : {&A, &B}) {
    P->setProgram(QStringLiteral(ZARN_COMPILE_HELPER));
    P->setArguments({QStringLiteral("--build"), ProgramDir, Grammar, Text});
  }
  A.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().startsWith("start"); }, 30000))
      << A.readAllStandardError().toStdString() << A.readAllStandardOutput().toStdString();
  B.start();
  for (QProcess* P : {&A, &B}) ASSERT_TRUE(P->waitForFinished(60000));
  const QByteArray Second = B.readAllStandardError();
  EXPECT_EQ(Logged().toStdString(), "start\nend\nstart\nend\n");
  EXPECT_TRUE(Second.contains("modal: Waiting for another build of prog.y to finish..."))
      << Second.toStdString();
  for (QProcess* P : {&A, &B}) {
    const QString Shown = QString::fromUtf8(P->readAllStandardOutput());
    EXPECT_TRUE(Shown.contains(QStringLiteral("\nBuilt "))) << Shown.toStdString();
  }
}

// A build that finds its grammar's lock held can be cancelled: nothing is compiled or built.
TEST_F(Run, ABuildWaitingForAnotherCanBeCancelled) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  const QString Grammar = InSource(QStringLiteral("prog.y"));
  SetDocument(Form->YaccSlot, Grammar,
              {QStringLiteral("program prog;"), QStringLiteral("begin"), QStringLiteral("end.")});
  TCompileLock Other;
  ASSERT_TRUE(Other.Acquire(Grammar, nullptr));
  QString Waiting;
  Script.AnswerModal([&](QDialog& Dialog) {
    const QLabel* Label = Dialog.findChild<QLabel*>(QStringLiteral("BusyLabel"));
    Waiting = Label ? Label->text() : QString();
    return int(mrCancel);
  });
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunBuild));
  EXPECT_EQ(Waiting, QStringLiteral("Waiting for another build of prog.y to finish..."));
  EXPECT_TRUE(Output().endsWith(
      QStringLiteral("The build was cancelled: another build of prog.y goes on.\n")))
      << Output().toStdString();
  EXPECT_FALSE(QFile::exists(InSource(QStringLiteral("prog.pas")))) << "the grammar was compiled";
}

TEST_F(Run, TheScannerIsCompiledOnlyWhenTheGrammarTakesItIn) {
  MakeForm(gReal);
  Form->show();
  // calc.l and calc.y in one folder would both generate calc.pas: refused before anything is
  // compiled, in one line that the panel wraps at its width.
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")),
              DataLines(QStringLiteral("calc.l")));
  SetDocument(Form->YaccSlot, InSource(QStringLiteral("calc.y")),
              DataLines(QStringLiteral("calc.y")));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  const QString Clash = QStringLiteral("The Lex and Yacc pages both generate ") +
                        InSource(QStringLiteral("calc.pas")) +
                        QStringLiteral("; save the scanner under another name, such as calclex.l.");
  EXPECT_TRUE(Output().endsWith(Clash + QLatin1Char('\n'))) << Output().toStdString();
  EXPECT_EQ(SourceFiles(SourceDir), QStringList());
  EXPECT_TRUE(Form->MemoLexMsg->Lines().join(QString()).isEmpty());
  EXPECT_TRUE(Form->MemoYaccMsg->Lines().join(QString()).isEmpty());
  Panel().resize(300, Panel().height());
  QTextBlock Note = Panel().OutputView->document()->findBlockByNumber(BlockWith(Clash));
  const auto Wrapped = [&Note] { return Note.layout() && Note.layout()->lineCount() > 1; };
  for (int I = 0; I < 200 && !Wrapped(); ++I) QTest::qWait(10);
  EXPECT_TRUE(Wrapped()) << "the note is cut at the panel's edge";

  // A grammar that is a program and names "yylex" but neither includes nor uses yylex.l's unit:
  // the Lex page is left alone.
  SetDocument(Form->LexSlot, InSource(QStringLiteral("yylex.l")),
              DataLines(QStringLiteral("calc.l")));
  RunData(Form->YaccSlot, "behave.y");
  SetInput(QStringLiteral("read\none"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  EXPECT_EQ(ProgramOutput(), QStringLiteral("1 lines read\n")) << Output().toStdString();
  EXPECT_EQ(SourceFiles(SourceDir), QStringList{QStringLiteral("behave.pas")});
  EXPECT_TRUE(Form->MemoLexMsg->Lines().join(QString()).isEmpty());
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(Run, TheInputComesFromAFileAndTheOutputIsSaved) {
  MakeForm(gReal);
  Calculator(SourceDir, SourceDir);
  const QString Sample = InSource(QStringLiteral("sample.txt"));
  WriteBytes(Sample, "2+3*4\n");
  Script.ChooseFile(Sample);
  Feature<TRunFeature>(*Form).RunInputFromFile->trigger();
  EXPECT_EQ(Panel().InputEdit->toPlainText(), QStringLiteral("2+3*4\n"));
  ASSERT_TRUE(Do(Feature<TRunFeature>(*Form).RunRun));
  ASSERT_EQ(ProgramOutput(), QStringLiteral("14\n"));

  const QString Saved = InSource(QStringLiteral("output.txt"));
  Script.ChooseFile(Saved);
  Feature<TRunFeature>(*Form).RunSaveOutput->trigger();
  EXPECT_EQ(QString::fromUtf8(ReadBytes(Saved)), Output());
  ASSERT_EQ(Script.Shown().size(), 2u);
  EXPECT_EQ(Script.Shown()[0].File.Name, QStringLiteral("RunInputDialog"));
  EXPECT_EQ(Script.Shown()[1].File.Name, QStringLiteral("RunOutputDialog"));
  EXPECT_TRUE(Script.Shown()[1].File.OverwritePrompt);
  // Both start beside the grammar, never in the program's folder.
  for (int I = 0; I < 2; ++I)
    EXPECT_EQ(QDir(Script.Shown()[I].File.InitialDir).canonicalPath(),
              QDir(SourceDir).canonicalPath());

  // Only a regular text file within the bound is read: a FIFO is not waited on, a device is
  // not read. Each refusal names the file with the system's reason, and the input stays.
  const QString Binary = InSource(QStringLiteral("binary"));
  WriteBytes(Binary, QByteArray("ab\0cd", 5));
  const QString Fifo = InSource(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QString Large = InSource(QStringLiteral("large.txt"));
  QFile LargeFile(Large);
  ASSERT_TRUE(LargeFile.open(QIODevice::WriteOnly) && LargeFile.resize(16 * 1024 * 1024 + 1));
  LargeFile.close();
  const QString Gone = InSource(QStringLiteral("gone.txt"));
  const QString Folder = InSource(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkpath(Folder));
  const struct {
    QString File;
    QString Error;
  } Refused[] = {
      {Binary, Binary + QStringLiteral(" holds NUL bytes: the input takes text only.")},
      {Gone, QStringLiteral("Cannot open file %1: No such file or directory.").arg(Gone)},
      {Fifo, QStringLiteral("Cannot open file %1: it is not a regular file.").arg(Fifo)},
      {QStringLiteral("/dev/zero"),
       QStringLiteral("Cannot open file /dev/zero: it is not a regular file.")},
      {Folder, QStringLiteral("Cannot open file %1: Is a directory.").arg(Folder)},
      {Large, QStringLiteral("Cannot open file %1: it is larger than %L2 bytes.")
                  .arg(Large)
                  .arg(16 * 1024 * 1024)},
  };
  for (const auto& R : Refused) {
    Script.Clear();
    Script.ChooseFile(R.File).AnswerMessage(mrOk);
    Feature<TRunFeature>(*Form).RunInputFromFile->trigger();
    EXPECT_EQ(Script.MessageTexts(), QStringList{R.Error});
    EXPECT_EQ(Panel().InputEdit->toPlainText(), QStringLiteral("2+3*4\n"));
  }
  // The output's file the same way.
  const QString Unwritable = InSource(QStringLiteral("no such folder/output.txt"));
  const struct {
    QString File;
    QString Error;
  } Unsaved[] = {
      {Unwritable,
       QStringLiteral("Cannot create file %1: No such file or directory.").arg(Unwritable)},
      {Folder, QStringLiteral("Cannot create file %1: Is a directory.").arg(Folder)},
  };
  for (const auto& U : Unsaved) {
    Script.Clear();
    Script.ChooseFile(U.File).AnswerMessage(mrOk);
    Feature<TRunFeature>(*Form).RunSaveOutput->trigger();
    EXPECT_EQ(Script.MessageTexts(), QStringList{U.Error});
  }
}

TEST_F(Run, TheInputFollowsTheDocumentAsItsNameChanges) {
  MakeForm(gNone);
  const auto In = [this](const char* Name) { return InSource(QLatin1String(Name)); };
  for (const char* Name : {"a.y", "b.y", "c.y"}) WriteBytes(In(Name), "%%\ns : ;\n");
  const auto Input = [this] { return Panel().InputEdit->toPlainText(); };
  // What is kept for a document, or null when nothing is.
  const auto Kept = [](const QString& Document) {
    const QString File =
        TRunSession::InputFolder() +
        QString::fromLatin1(
            QCryptographicHash::hash(Document.toUtf8(), QCryptographicHash::Sha1).toHex()) +
        QStringLiteral(".txt");
    return QFileInfo::exists(File) ? std::optional<QString>(QString::fromUtf8(ReadBytes(File)))
                                   : std::nullopt;
  };
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);

  // From the command line or a drop, then through Open: the input typed before the change is
  // a.y's, the one typed after it is b.y's.
  Feature<TDesktopFeature>(*Form).OpenFiles({In("a.y")});
  SetInput(QStringLiteral("for a"));
  Script.ChooseFile(In("b.y"));
  Form->Open1->trigger();
  EXPECT_EQ(Input(), QString());
  EXPECT_EQ(Kept(In("a.y")), QStringLiteral("for a"));
  SetInput(QStringLiteral("for b"));
  Feature<TDesktopFeature>(*Form).OpenFiles({In("a.y")});
  EXPECT_EQ(Input(), QStringLiteral("for a"));
  EXPECT_EQ(Kept(In("b.y")), QStringLiteral("for b"));
  // Reopen.
  const QList<QAction*> Recent = Feature<TRecentFilesFeature>(*Form).YaccReopen->actions();
  const auto ReopenB = std::find_if(Recent.begin(), Recent.end(), [&](const QAction* A) {
    return A->text().endsWith(In("b.y"));
  });
  ASSERT_NE(ReopenB, Recent.end());
  (*ReopenB)->trigger();
  EXPECT_EQ(Input(), QStringLiteral("for b"));

  // A document whose input was never typed, or was emptied, leaves no file.
  Feature<TDesktopFeature>(*Form).OpenFiles({In("c.y")});
  EXPECT_EQ(Input(), QString());
  Feature<TDesktopFeature>(*Form).OpenFiles({In("a.y")});
  EXPECT_EQ(Kept(In("c.y")), std::nullopt);
  Feature<TDesktopFeature>(*Form).OpenFiles({In("b.y")});
  SetInput(QString());
  Feature<TDesktopFeature>(*Form).OpenFiles({In("a.y")});
  EXPECT_EQ(Kept(In("b.y")), std::nullopt);

  // Save As: the same document under a new name takes its input along; New starts empty.
  Script.ChooseFile(In("d.y"));
  Form->SaveAs1->trigger();
  EXPECT_EQ(Input(), QStringLiteral("for a"));
  SetInput(QStringLiteral("for d"));
  Form->New1->trigger();
  EXPECT_EQ(Input(), QString());
  EXPECT_EQ(Kept(In("a.y")), QStringLiteral("for a"));
  EXPECT_EQ(Kept(In("d.y")), QStringLiteral("for d"));

  // And across a restart of the window.
  Feature<TDesktopFeature>(*Form).OpenFiles({In("a.y")});
  SetInput(QStringLiteral("for a, again"));
  Form.reset();
  MakeForm(gNone);
  Feature<TDesktopFeature>(*Form).OpenFiles({In("a.y")});
  EXPECT_EQ(Input(), QStringLiteral("for a, again"));
  EXPECT_TRUE(Script.MessageTexts().isEmpty());
}

TEST_F(Run, TheRunKeysCollideWithNothing) {
  MakeForm();
  const QList<QKeySequence> RunKeys{QKeySequence(Qt::Key_F9), QKeySequence(Qt::SHIFT | Qt::Key_F9),
                                    QKeySequence(Qt::CTRL | Qt::Key_F2)};
  for (const QKeySequence& Key : RunKeys) {
    int Uses = 0;
    for (const QAction* Action : Form->findChildren<QAction*>())
      Uses += static_cast<int>(Action->shortcuts().count(Key));
    EXPECT_EQ(Uses, 1) << Key.toString().toStdString();
  }
  const QList<QAction*> Menus = Form->MainMenu1->actions();
  ASSERT_GE(Menus.size(), 2);
  EXPECT_EQ(Menus[Menus.size() - 2], MenuOf(*Form, TFeatureMenu::fmRun)->menuAction());
  EXPECT_EQ(Menus.last(), MenuOf(*Form, TFeatureMenu::fmHelp)->menuAction());
  // The keys reach the window's items while an editor has the keyboard.
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->MemoYacc->setFocus();
  QSignalSpy Build(Feature<TRunFeature>(*Form).RunBuild, &QAction::triggered);
  QSignalSpy Running(Feature<TRunFeature>(*Form).RunRun, &QAction::triggered);
  QTest::keyClick(Form->windowHandle(), Qt::Key_F9, Qt::ShiftModifier);
  QTest::keyClick(Form->windowHandle(), Qt::Key_F9);
  EXPECT_EQ(Build.size(), 1);
  EXPECT_EQ(Running.size(), 1);
}

}  // namespace
