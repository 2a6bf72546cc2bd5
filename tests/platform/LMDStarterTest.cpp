/*
 * Runs shell commands through the starter, with fake generators linked into a temporary folder,
 * and judges each run by the starter's codes, the files left in the run folder and the processes
 * still alive. The ZARN_FAKEGEN variable picks how the fake generator behaves, and ShowDelayMs
 * decides whether a run lasts long enough for the modal indicator. Execute returns only after the
 * run is over, so whatever must happen during a run sits in the AnswerModal handler, which has to
 * be set before Execute.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "FileServices.h"
#include "GeneratorFixture.h"
#include "LMDStarter.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

namespace {

class LMDStarter : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Work.isValid());
    FOldCurrent = QDir::currentPath();
    Generators = Path(QStringLiteral("generators"));
    ASSERT_TRUE(LinkFakeGenerators(Generators));
    Run = Path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(Run));
    // The scripts use bare names such as output.txt, so the run folder must be the current one
    // before anything starts.
    SetCurrentDir(Run);
    Starter.Command = FindCommandInterpreter();
    ASSERT_FALSE(Starter.Command.isEmpty());
    Starter.SearchDir = Generators;
  }
  // Runs before the fixture's members are destroyed, so the process has left the temporary folder
  // by the time Work removes it.
  void TearDown() override { QDir::setCurrent(FOldCurrent); }

  QString Path(const QString& Name) const { return QDir(Work.path()).filePath(Name); }
  QString InRun(const QString& Name) const { return QDir(Run).filePath(Name); }
  void WriteScript(const QString& File, const QByteArray& Body) {
    WriteBytes(File, "#!/bin/sh\n" + Body + "\n");
    // Adds the owner's execute bit to the permissions the file already has; without it the shell
    // could not run the script as a command.
    QFile::setPermissions(File, QFile::permissions(File) | QFileDevice::ExeOwner);
  }

  QTemporaryDir Work;
  QString Generators;
  QString Run;
  TLMDStarter Starter;

 private:
  QString FOldCurrent;
};

TEST_F(LMDStarter, ARunThatEndsQuicklyIsAwaitedWithoutAnIndicator) {
  TScriptedDialogs Script;  // any modal form would fail the test
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  WriteBytes(InRun(QStringLiteral("$calc.l")), "%%\r\n[0-9]+ ;");
  Starter.ShowDelayMs = 60000;
  // The single quotes keep the shell from expanding $calc as a variable, which would leave just
  // ".l" as the name.
  Starter.Parameters = QStringLiteral("/C lex '$calc.l' -V > output.txt");
  Starter.Execute();

  EXPECT_EQ(Starter.ErrorCode(), 0);
  EXPECT_FALSE(Starter.Cancelled());
  EXPECT_EQ(Starter.ExitCode(), 0);
  EXPECT_EQ(ReadBytes(InRun(QStringLiteral("output.txt"))),
            QByteArray("fakegen: compiling $calc.l\nfakegen: done\n"));
  EXPECT_EQ(ReadBytes(InRun(QStringLiteral("$calc.pas"))), QByteArray("%%\r\n[0-9]+ ;"));
  EXPECT_TRUE(QFileInfo::exists(InRun(QStringLiteral("$calc.lst"))));
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(LMDStarter, TheSearchDirComesFirstOnThePath) {
  const QString Other = Path(QStringLiteral("other"));
  const QString Mine = Path(QStringLiteral("mine"));
  ASSERT_TRUE(QDir().mkpath(Other));
  ASSERT_TRUE(QDir().mkpath(Mine));
  WriteScript(Other + QStringLiteral("/tool"), "echo other");
  WriteScript(Mine + QStringLiteral("/tool"), "echo mine");
  // Other goes in front of the inherited path, so "tool" can be found without any SearchDir and
  // Mine has a real rival to beat.
  TEnvVar PathVar("PATH", (Other + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
  Starter.Parameters = QStringLiteral("/C tool > output.txt");

  Starter.SearchDir = Mine;
  Starter.Execute();
  EXPECT_EQ(ReadBytes(InRun(QStringLiteral("output.txt"))), QByteArray("mine\n"));

  // With no SearchDir the same command falls back to the path's own order; ">" empties output.txt
  // first, so "mine" cannot linger from the first run.
  Starter.SearchDir.clear();
  Starter.Execute();
  EXPECT_EQ(ReadBytes(InRun(QStringLiteral("output.txt"))), QByteArray("other\n"));
}

TEST_F(LMDStarter, AStartThatFailsRaisesNothingAndRunsNothing) {
  TScriptedDialogs Script;
  const QString NotExecutable = Path(QStringLiteral("plain-file"));
  WriteBytes(NotExecutable, "echo ran > ran.txt\n");
  struct TCase {
    QString Command;
    int Code;
  };
  // An empty command and a missing file both give 2, while a file that exists without the execute
  // bit gives 5.
  for (const TCase& Case :
       {TCase{QString(), 2}, TCase{Path(QStringLiteral("no/sh")), 2}, TCase{NotExecutable, 5}}) {
    Starter.Command = Case.Command;
    Starter.Parameters = QStringLiteral("/C echo ran > ran.txt");
    EXPECT_NO_THROW(Starter.Execute());
    EXPECT_EQ(Starter.ErrorCode(), Case.Code) << Case.Command.toStdString();
    // Both the plain file's text and the parameters would create ran.txt, so its absence shows
    // that neither was run.
    EXPECT_FALSE(QFileInfo::exists(InRun(QStringLiteral("ran.txt"))));
  }
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(LMDStarter, ALongRunShowsAModalIndicatorThatClosesItselfWhenTheRunEnds) {
  TScriptedDialogs Script;
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("slow"));
  WriteBytes(InRun(QStringLiteral("$calc.l")), "source");
  QWidget Owner;
  Owner.show();
  Starter.Owner = &Owner;
  Starter.ShowDelayMs = 50;
  Starter.Parameters = QStringLiteral("/C lex '$calc.l' > output.txt");

  bool ModalWhileRunning = false;
  bool LoopRan = false;
  Script.AnswerModal([&](QDialog& Dialog) {
    // Queued before exec, the check can fire only once the dialog's event loop turns, which is
    // what LoopRan proves.
    QTimer::singleShot(0, &Dialog, [&] {
      LoopRan = true;
      // The generator's result not being there yet is the sign that the run is still going on
      // behind the dialog.
      ModalWhileRunning = QApplication::activeModalWidget() == &Dialog &&
                          !QFileInfo::exists(InRun(QStringLiteral("$calc.pas")));
    });
    // Nothing here presses a button, so exec returns only if the starter closes the dialog itself.
    return Dialog.exec();
  });
  Starter.Execute();

  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].Kind, TScriptedDialogs::TShown::skModal);
  EXPECT_EQ(Script.Shown()[0].Caption, QStringLiteral("Compiling..."));
  EXPECT_TRUE(LoopRan);
  EXPECT_TRUE(ModalWhileRunning);
  EXPECT_FALSE(Starter.Cancelled());
  EXPECT_EQ(ReadBytes(InRun(QStringLiteral("output.txt"))),
            QByteArray("fakegen: compiling $calc.l\nfakegen: done\n"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LMDStarter, CancelEndsTheInterpreterAndEverythingItStarted) {
  TScriptedDialogs Script;
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("hang"));
  Starter.ShowDelayMs = 50;
  // The interpreter stays the tool's parent: it has more to do after the tool.
  Starter.Parameters = QStringLiteral("/C lex '$calc.l' > output.txt; echo after > after.txt");

  Script.AnswerModal([&](QDialog& Dialog) {
    // Cancelling before the tool has written its pid would leave no process to check afterwards.
    const bool Started =
        QTest::qWaitFor([&] { return QFileInfo::exists(InRun(QStringLiteral("fakegen.pid"))); });
    EXPECT_TRUE(Started);
    auto* Buttons = Dialog.findChild<QDialogButtonBox*>();
    EXPECT_NE(Buttons, nullptr);
    // The cast gives both returns the type int, as the lambda's deduced return type requires.
    if (!Buttons) return int(mrCancel);
    QPushButton* Cancel = Buttons->button(QDialogButtonBox::Cancel);
    // exec blocks, so the click has to be queued before it.
    QTimer::singleShot(0, Cancel, &QPushButton::click);
    return Dialog.exec();
  });
  Starter.Execute();

  EXPECT_TRUE(Starter.Cancelled());
  const QByteArray Pid = ReadBytes(InRun(QStringLiteral("fakegen.pid")));
  ASSERT_FALSE(Pid.trimmed().isEmpty());
  // A killed process may take a moment to disappear, so its end is polled for rather than tested
  // once.
  const bool Gone = QTest::qWaitFor([&] { return ProcessGone(Pid); });
  EXPECT_TRUE(Gone) << "the tool still runs";
  // Keeps a failed test from leaving a hanging process behind.
  if (!Gone) ::kill(Pid.trimmed().toInt(), SIGKILL);
  // Had only the tool been ended, the shell would have gone on to the echo and made this file.
  EXPECT_FALSE(QFileInfo::exists(InRun(QStringLiteral("after.txt"))));
}

// A generator that leaves the interpreter's session (setsid) is ended when the run ends, by
// itself or by Cancel.
TEST_F(LMDStarter, WhatLeftTheSessionEndsWithTheRun) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("hang"));
  for (const bool Cancel : {false, true}) {
    SCOPED_TRACE(Cancel ? "cancelled" : "ended by itself");
    TScriptedDialogs Script;
    // A pid file from the first round would end the script's waiting loop at once and hand the
    // check an old process number.
    QFile::remove(InRun(QStringLiteral("fakegen.pid")));
    Starter.ShowDelayMs = 50;
    // The generator goes to the background in its own session, and the loop holds the shell until
    // the pid file exists. An empty %1 then lets the shell end by itself; "sleep 1000" keeps it
    // running until Cancel.
    Starter.Parameters = QStringLiteral(
                             "/C setsid lex '$calc.l' > output.txt 2>&1 < /dev/null & "
                             "while [ ! -e fakegen.pid ]; do sleep 0.05; done; %1")
                             .arg(Cancel ? QStringLiteral("sleep 1000") : QString());
    if (Cancel)
      Script.AnswerModal([&](QDialog& Dialog) {
        auto* Buttons = Dialog.findChild<QDialogButtonBox*>();
        if (!Buttons) return int(mrCancel);
        QTimer::singleShot(0, Buttons->button(QDialogButtonBox::Cancel), &QPushButton::click);
        return Dialog.exec();
      });
    else
      Script.AnswerModal([](QDialog& Dialog) { return Dialog.exec(); });
    Starter.Execute();
    EXPECT_EQ(Starter.Cancelled(), Cancel);
    const QByteArray Pid = ReadBytes(InRun(QStringLiteral("fakegen.pid")));
    ASSERT_FALSE(Pid.trimmed().isEmpty());
    const bool Gone = QTest::qWaitFor([&] { return ProcessGone(Pid); });
    EXPECT_TRUE(Gone) << "the generator outlived the run";
    if (!Gone) ::kill(Pid.trimmed().toInt(), SIGKILL);
  }
}

}  // namespace
