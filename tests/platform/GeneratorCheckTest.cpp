// The generator check: real generators through the built scripts in a private folder, and the
// fake one for a tool that hangs.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>

#include "Errors.h"
#include "GeneratorCheck.h"
#include "GeneratorFixture.h"
#include "GeneratorOutput.h"
#include "ProcessGuard.h"
#include "TestFiles.h"

namespace {

const QByteArray BrokenGrammar = "%token NUM\n%%\nexpr : expr + NUM\n     | NUM ;\n";
const QByteArray CleanGrammar = "%token NUM\n%%\nexpr : expr '+' NUM\n     | NUM ;\n";
const QByteArray BrokenScanner = "%%\n[0-9+   return(1);\n";

// Every test runs with its own temporary folder (where the private folders go) and its own
// current folder, so that whatever a check leaves behind shows.
class GeneratorCheck : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Work.isValid());
    for (const char* Name : {"tmp", "cwd", "src", "fake", "leaving"})
      ASSERT_TRUE(QDir().mkpath(Path(QString::fromLatin1(Name))));
    FOldCurrent = QDir::currentPath();
    QDir::setCurrent(Path(QStringLiteral("cwd")));
    // The fake generator, started in the background by a script that waits for it: a tool
    // with a child, whose id lands in "pid" outside the private folder.
    const QString Script = Path(QStringLiteral("fake/yacc"));
    // In the shell $! is the id of the tool, not of the script, and "$@" hands the arguments on
    // unsplit. The closing wait keeps the script alive as long as the tool runs.
    WriteBytes(Script, "#!/bin/sh\n'" + FakeGenPath().toUtf8() + "' \"$@\" &\necho $! > '" +
                           Path(QStringLiteral("pid")).toUtf8() + "'\nwait\n");
    // Adds the owner's execute bit to the permissions the file already has; without it the script
    // could not be started.
    QFile::setPermissions(Script, QFile::permissions(Script) | QFileDevice::ExeOwner);
    // The same, but the script ends at once and leaves the tool running.
    const QString Leaving = Path(QStringLiteral("leaving/yacc"));
    WriteBytes(Leaving, "#!/bin/sh\n'" + FakeGenPath().toUtf8() + "' \"$@\" &\necho $! > '" +
                            Path(QStringLiteral("pid")).toUtf8() + "'\n");
    QFile::setPermissions(Leaving, QFile::permissions(Leaving) | QFileDevice::ExeOwner);
  }
  void TearDown() override {
    QDir::setCurrent(FOldCurrent);
    // Ends a tool that a failed test left running. The check for an empty id matters: it would
    // convert to 0, and kill with 0 signals the whole process group of the tests.
    const QByteArray Pid = ReadPid();
    if (!Pid.isEmpty() && !ProcessGone(Pid)) ::kill(Pid.toInt(), SIGKILL);
  }

  QString Path(const QString& Name) const { return QDir(Work.path()).filePath(Name); }
  QStringList Entries(const QString& Dir) const {
    return QDir(Dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // Empty both while the file is missing and while the shell has created it but not yet written
  // the id, so callers can take an empty answer as "not started yet".
  QByteArray ReadPid() const {
    QFile File(Path(QStringLiteral("pid")));
    return File.open(QIODevice::ReadOnly) ? File.readAll().trimmed() : QByteArray();
  }
  // Waits until the hanging tool has started.
  QByteArray WaitForPid() const {
    // qWaitFor runs the event loop while it polls, for five seconds at most by default, so a check
    // in the background can make progress meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ReadPid().isEmpty(); }));
    return ReadPid();
  }

  static TCheckRequest Request(const QString& Tool, const QString& Name, const QByteArray& Text,
                               const QStringList& Switches = {}) {
    TCheckRequest R;
    R.Tool = Tool;
    R.GeneratorDir = BuiltGeneratorDir();
    R.SourceName = Name;
    R.Text = Text;
    R.Switches = Switches;
    return R;
  }
  // Builds a request for the real scripts, then points it at the folder with the fake one. The
  // default of 60 seconds is far beyond the ten seconds the tests wait at most, so a check that
  // ends earlier under it did not end by its timeout.
  TCheckRequest Hanging(int TimeoutMs = 60000) const {
    TCheckRequest R = Request(QStringLiteral("yacc"), QStringLiteral("calc.y"), CleanGrammar);
    R.GeneratorDir = Path(QStringLiteral("fake"));
    R.TimeoutMs = TimeoutMs;
    return R;
  }

  // Must stay declared before Temp, whose initializer calls Path and so reads Work. Members are
  // destroyed in reverse, so TMPDIR also stops pointing here before the folder is removed.
  QTemporaryDir Work;
  TEnvVar Temp{"TMPDIR", Path(QStringLiteral("tmp")).toUtf8()};
  // Set in the environment of the test process and meant to reach the fake generator by
  // inheritance; no request mentions it.
  TEnvVar Mode{"ZARN_FAKEGEN", QByteArray("hang")};

 private:
  QString FOldCurrent;
};

TEST_F(GeneratorCheck, RunsTheRealGeneratorInAPrivateFolderAndLeavesNothingBehind) {
  const QString ProgramDir = QCoreApplication::applicationDirPath();
  // Both folders are listed before the first run and compared after the last, so that a file
  // dropped beside the program or the scripts shows.
  const QStringList ProgramBefore = Entries(ProgramDir);
  const QStringList GeneratorsBefore = Entries(BuiltGeneratorDir());
  WriteBytes(Path(QStringLiteral("src/calc.y")), BrokenGrammar);

  const struct {
    TCheckRequest Request;
    int ExitCode;
    int Line;  // of the first message; 0 for none
    QByteArray InListing;
  } Cases[] = {
      {Request("yacc", "calc.y", ReadBytes(Path(QStringLiteral("src/calc.y")))), 1, 3, "111"},
      {Request("yacc", "calc.y", CleanGrammar, {"-v"}), 0, 0, "state 0:"},
      {Request("lex", "scan.l", BrokenScanner), 1, 2, ""},
      // Names the shell would read: they reach the tool as they are, and run nothing.
      {Request("yacc", "a b;$(touch pwned)'`x`\".y", BrokenGrammar), 1, 3, "111"},
      // A path or an option for a name: the check runs under a plain name of its own.
      {Request("yacc", "../../calc.y", BrokenGrammar), 1, 3, "111"},
      {Request("yacc", "-v.y", BrokenGrammar), 1, 3, "111"},
      // Binary bytes and NULs: the tool reports what it reports.
      {Request("yacc", "bin.y", QByteArray("\0\x01\xff%%\0\n\x89PNG\r\n", 13)), 2, 1, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Request.SourceName.toStdString());
    const TCheckResult Result = RunCheck(Case.Request);
    // A tool that reports errors has still finished: the broken grammar gives csFinished with exit
    // code 1. Other statuses are for runs that did not come to an end by themselves or had no
    // generator.
    EXPECT_EQ(Result.Status, TCheckResult::csFinished) << Result.Problem.toStdString();
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Result.Output.toStdString();
    const TMessageList Messages = ParseGeneratorOutput(Result.Output.toStdString()).Messages;
    if (Case.Line > 0) {
      // The assertion stops the test before front() is called on an empty list, which would be
      // undefined.
      ASSERT_FALSE(Messages.empty()) << Result.Output.toStdString();
      EXPECT_EQ(Messages.front().Line, Case.Line);
    } else {
      EXPECT_TRUE(Messages.empty()) << Result.Output.toStdString();
    }
    EXPECT_TRUE(Result.Listing.contains(Case.InListing)) << Result.Listing.toStdString();
    // The private folder went with the check.
    EXPECT_EQ(Entries(Path(QStringLiteral("tmp"))), QStringList());
  }
  EXPECT_EQ(Entries(Path(QStringLiteral("cwd"))), QStringList());
  // The check gets the text as bytes, so the folder of the source must hold nothing but the source
  // afterwards.
  EXPECT_EQ(Entries(Path(QStringLiteral("src"))), QStringList{QStringLiteral("calc.y")});
  EXPECT_EQ(Entries(ProgramDir), ProgramBefore);
  EXPECT_EQ(Entries(BuiltGeneratorDir()), GeneratorsBefore);
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("pwned"))));
}

TEST_F(GeneratorCheck, TheTimeoutEndsTheToolAndAllItStarted) {
  // Long enough for the script to start the tool even on a loaded machine.
  const TCheckResult Result = RunCheck(Hanging(1000));
  EXPECT_EQ(Result.Status, TCheckResult::csTimedOut);
  const QByteArray Pid = ReadPid();
  ASSERT_FALSE(Pid.isEmpty());
  // The tool is a child of the script, so ending the script alone would leave this id alive. The
  // wait allows for the moment between the signal and the end of the process.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessGone(Pid); })) << "the tool still runs";
  EXPECT_EQ(Entries(Path(QStringLiteral("tmp"))), QStringList());

  // The id of the first run must go before the second starts. Otherwise the reads below would find
  // a process that is already gone and pass even if the second tool had not started.
  QFile::remove(Path(QStringLiteral("pid")));
  TGeneratorCheck Check;
  QSignalSpy Finished(&Check, &TGeneratorCheck::Finished);
  TCheckRequest Request = Hanging(1000);
  // The tag comes back in the result, which ties a result delivered later to the request that
  // asked for it.
  Request.Tag = 7;
  Check.Start(Request);
  // Ten seconds leave ample room for the timeout of one second and for the clean-up after it.
  ASSERT_TRUE(Finished.wait(10000));
  const auto Late = Finished.at(0).at(0).value<TCheckResult>();
  EXPECT_EQ(Late.Status, TCheckResult::csTimedOut);
  EXPECT_EQ(Late.Tag, 7u);
  EXPECT_FALSE(Check.Running());
  ASSERT_FALSE(ReadPid().isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessGone(ReadPid()); }));
  EXPECT_EQ(Entries(Path(QStringLiteral("tmp"))), QStringList());
}

TEST_F(GeneratorCheck, WhatTheToolLeftRunningEndsWithTheCheck) {
  // Keeps the long timeout, so csFinished with exit code 0 comes from the script ending at once.
  // The tool it left behind must neither delay that result nor outlive the check.
  TCheckRequest Request = Hanging();
  Request.GeneratorDir = Path(QStringLiteral("leaving"));
  const TCheckResult Result = RunCheck(Request);
  EXPECT_EQ(Result.Status, TCheckResult::csFinished);
  EXPECT_EQ(Result.ExitCode, 0);
  const QByteArray Pid = ReadPid();
  ASSERT_FALSE(Pid.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessGone(Pid); })) << "the tool still runs";
  EXPECT_EQ(Entries(Path(QStringLiteral("tmp"))), QStringList());
}

TEST_F(GeneratorCheck, ANewStartEndsTheRunningCheckWhoseResultIsNeverDelivered) {
  TGeneratorCheck Check;
  QSignalSpy Finished(&Check, &TGeneratorCheck::Finished);
  TCheckRequest Old = Hanging();
  Old.Tag = 1;
  Check.Start(Old);
  EXPECT_TRUE(Check.Running());
  // The second start has to meet a tool that really runs, or there would be nothing for it to end.
  const QByteArray Pid = WaitForPid();

  // This one uses the real generator, which ends by itself; the exit code 1 of the broken grammar
  // sets its result apart from anything the hanging tool could give.
  TCheckRequest New = Request(QStringLiteral("yacc"), QStringLiteral("calc.y"), BrokenGrammar);
  New.Tag = 2;
  Check.Start(New);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessGone(Pid); })) << "the old tool still runs";
  // The new check may have finished while the wait above ran the event loop.
  ASSERT_TRUE(Finished.count() > 0 || Finished.wait(10000));
  // Gives a stray result of the first check the chance to arrive before the signals are counted;
  // exactly one, with tag 2, may be there.
  QCoreApplication::processEvents();
  ASSERT_EQ(Finished.count(), 1);
  const auto Result = Finished.at(0).at(0).value<TCheckResult>();
  EXPECT_EQ(Result.Tag, 2u);
  EXPECT_EQ(Result.Status, TCheckResult::csFinished);
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Entries(Path(QStringLiteral("tmp"))), QStringList());
}

TEST_F(GeneratorCheck, CancelEndsTheToolAndDeliversNothing) {
  auto Check = std::make_unique<TGeneratorCheck>();
  QSignalSpy Finished(Check.get(), &TGeneratorCheck::Finished);
  Check->Start(Hanging());
  const QByteArray Pid = WaitForPid();
  Check->Cancel();
  EXPECT_FALSE(Check->Running());
  // Ending happens on the check's thread: the tool and its folder go soon after.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessGone(Pid); })) << "the tool still runs";
  EXPECT_TRUE(QTest::qWaitFor([&] { return Entries(Path(QStringLiteral("tmp"))).isEmpty(); }));

  // Destroying the check while a tool runs ends it the same way.
  QFile::remove(Path(QStringLiteral("pid")));
  Check->Start(Hanging());
  const QByteArray Second = WaitForPid();
  Check.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessGone(Second); })) << "the tool still runs";
  QCoreApplication::processEvents();
  EXPECT_EQ(Finished.count(), 0);
  EXPECT_EQ(Entries(Path(QStringLiteral("tmp"))), QStringList());
}

// A text made for the check is made on the check's thread, never the caller's; one that cannot
// be made ends the check with its message, and nothing is started.
TEST_F(GeneratorCheck, TheTextIsMadeOffTheCallersThread) {
  TGeneratorCheck Check;
  QSignalSpy Finished(&Check, &TGeneratorCheck::Finished);
  const struct {
    bool Fails;
    TCheckResult::TStatus Status;
  } Cases[] = {{false, TCheckResult::csFinished}, {true, TCheckResult::csNotStarted}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fails);
    Finished.clear();
    std::atomic<bool> OnCaller{false};
    QThread* const Caller = QThread::currentThread();
    TCheckRequest R = Request(QStringLiteral("yacc"), QStringLiteral("calc.y"), {});
    R.MakeText = [&, Fails = Case.Fails] {
      OnCaller = QThread::currentThread() == Caller;
      if (Fails) throw Exception(QStringLiteral("no encoding can store it"));
      return BrokenGrammar;
    };
    Check.Start(R);
    ASSERT_TRUE(Finished.wait(10000));
    const auto Result = Finished.at(0).at(0).value<TCheckResult>();
    EXPECT_FALSE(OnCaller);
    EXPECT_EQ(Result.Status, Case.Status);
    if (Case.Fails)
      EXPECT_EQ(Result.Problem, QStringLiteral("no encoding can store it"));
    else
      EXPECT_EQ(ParseGeneratorOutput(Result.Output.toStdString()).Messages.front().Line, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Entries(Path(QStringLiteral("tmp"))).isEmpty(); }));
  }
}

TEST_F(GeneratorCheck, AMissingGeneratorSaysWhatToInstall) {
  {
    // The scripts are still found through GeneratorDir; what is missing is the generator behind
    // them. This variable hides the fixture's Path method, which can be called again only after
    // the block.
    TEnvVar Path("PATH", QByteArray("/nonexistent"));
    for (const auto& [Tool, Generator] : {std::pair{"yacc", "pyacc"}, std::pair{"lex", "plex"}}) {
      const TCheckResult Result = RunCheck(Request(Tool, "calc", CleanGrammar));
      EXPECT_EQ(Result.Status, TCheckResult::csGeneratorMissing);
      EXPECT_EQ(Result.Problem,
                QStringLiteral("%1: Free Pascal's %2 was not found; install the "
                               "Debian package fp-utils")
                    .arg(QString::fromLatin1(Tool), QString::fromLatin1(Generator)));
    }
  }
  {
    // A generator chosen by the variable gets a message that names the choice and the variable
    // instead of a package to install.
    TEnvVar Chosen("ZARN_YACC", QByteArray("zarn-no-such-generator"));
    const TCheckResult Result = RunCheck(Request("yacc", "calc.y", CleanGrammar));
    EXPECT_EQ(Result.Status, TCheckResult::csGeneratorMissing);
    EXPECT_EQ(Result.Problem.toStdString(),
              "yacc: the generator zarn-no-such-generator named by ZARN_YACC was not found");
  }
  // No scripts at all; in the background the answer still comes from the event loop.
  TCheckRequest NoScripts = Request("yacc", "calc.y", CleanGrammar);
  // The folder exists but holds no scripts, and the cleared name after it stands for no folder at
  // all; both must give the same status.
  NoScripts.GeneratorDir = Path(QStringLiteral("src"));
  EXPECT_EQ(RunCheck(NoScripts).Status, TCheckResult::csGeneratorMissing);
  NoScripts.GeneratorDir.clear();
  TGeneratorCheck Check;
  QSignalSpy Finished(&Check, &TGeneratorCheck::Finished);
  Check.Start(NoScripts);
  // Start must return before the signal is sent, even when the answer is known at once, so that a
  // caller is not called back in the middle of its own call.
  EXPECT_EQ(Finished.count(), 0);
  ASSERT_TRUE(Finished.wait(10000));
  const auto Result = Finished.at(0).at(0).value<TCheckResult>();
  EXPECT_EQ(Result.Status, TCheckResult::csGeneratorMissing);
  EXPECT_TRUE(Result.Problem.startsWith(QStringLiteral("yacc: "))) << Result.Problem.toStdString();
  EXPECT_EQ(Entries(Path(QStringLiteral("tmp"))), QStringList());
}

// The workbench killed in the middle of a check (kill -9 of a real zarn-check): the generator
// and all it started end with it at once, also a helper in a session of its own and that
// helper's child; the private folder it left is removed by the next start, which also ends a
// process still marked by a workbench that is gone, while the folders of a process that still
// runs, and those not named after a process, stay.
TEST_F(GeneratorCheck, NothingIsLeftByAKilledChecker) {
  const QString Checker =
      QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath(QStringLiteral("zarn-check"));
  ASSERT_TRUE(QFileInfo(Checker).isExecutable()) << Checker.toStdString();
  const QString Grammar = Path(QStringLiteral("src/calc.y"));
  WriteBytes(Grammar, CleanGrammar);
  const QString Temp = Path(QStringLiteral("tmp"));
  const QString Living = Temp + QStringLiteral("/zarn-check-") +
                         QString::fromLatin1(TProcessGuard::ProcessStamp()) +
                         QStringLiteral("-living");
  const QString Unnamed = Temp + QStringLiteral("/zarn-check-AbCdEf");
  ASSERT_TRUE(QDir().mkpath(Living) && QDir().mkpath(Unnamed));

  // The generator first starts a helper in a session of its own (which no process group and no
  // death signal of the generator's reaches), and the helper a child of its own; the helper
  // writes both process ids.
  const QString Generator = Path(QStringLiteral("generator"));
  const QString HelperPids = Path(QStringLiteral("helper.pids"));
  WriteBytes(Generator,
             "#!/bin/sh\nsetsid sh -c 'sleep 1000 & echo $$ $! > \"$0.part\"; mv \"$0.part\" "
             "\"$0\"; wait' '" +
                 HelperPids.toUtf8() + "' </dev/null >/dev/null 2>&1 &\nexec '" +
                 FakeGenPath().toUtf8() + "' \"$@\"\n");
  QFile::setPermissions(Generator, QFile::permissions(Generator) | QFileDevice::ExeOwner);
  const auto Start = [&](const char* Mode) {
    auto Process = std::make_unique<QProcess>();
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("ZARN_YACC"), Generator);
    Environment.insert(QStringLiteral("ZARN_FAKEGEN"), QString::fromLatin1(Mode));
    Process->setProcessEnvironment(Environment);
    Process->start(Checker, {Grammar});
    return Process;
  };
  const auto Folders = [&] {
    QStringList Found = Entries(Temp);
    Found.removeAll(QFileInfo(Living).fileName());
    Found.removeAll(QFileInfo(Unnamed).fileName());
    return Found;
  };

  std::unique_ptr<QProcess> Killed = Start("hang");
  ASSERT_TRUE(Killed->waitForStarted());
  // The hanging generator writes its process id in its private folder.
  QString PidFile;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList Found = Folders();
        if (Found.size() != 1) return false;
        PidFile = Temp + QLatin1Char('/') + Found[0] + QStringLiteral("/fakegen.pid");
        QFile File(PidFile);
        return File.open(QIODevice::ReadOnly) && File.readAll().endsWith('\n');
      },
      30000));
  QFile File(PidFile);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  QList<QByteArray> Below{File.readAll().trimmed()};
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QFile File(HelperPids);
        return File.open(QIODevice::ReadOnly) && File.readAll().endsWith('\n');
      },
      10000));
  QFile Helpers(HelperPids);
  ASSERT_TRUE(Helpers.open(QIODevice::ReadOnly));
  Below += Helpers.readAll().trimmed().split(' ');
  ASSERT_EQ(Below.size(), 3);
  for (const QByteArray& Pid : Below) ASSERT_FALSE(ProcessGone(Pid)) << Pid.toStdString();
  const qint64 KilledPid = Killed->processId();
  ::kill(static_cast<pid_t>(KilledPid), SIGKILL);
  ASSERT_TRUE(Killed->waitForFinished());
  for (const QByteArray& Pid : Below) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessGone(Pid); }, 1000))
        << "the process " << Pid.toStdString() << " outlived the killed checker";
    if (!ProcessGone(Pid)) ::kill(Pid.toInt(), SIGKILL);
  }
  ASSERT_EQ(Folders().size(), 1) << "a crash leaves its folder";

  // A process still marked by the killed checker (as one is that was out of every guard's
  // reach when the checker died).
  QProcess Marked;
  QProcessEnvironment MarkedEnvironment = QProcessEnvironment::systemEnvironment();
  MarkedEnvironment.insert(QLatin1String(TProcessGuard::Variable),
                           QStringLiteral("%1.0.1").arg(KilledPid));
  Marked.setProcessEnvironment(MarkedEnvironment);
  Marked.start(QStringLiteral("/bin/sleep"), {QStringLiteral("1000")});
  ASSERT_TRUE(Marked.waitForStarted());

  std::unique_ptr<QProcess> Next = Start("unit");
  ASSERT_TRUE(Next->waitForFinished(30000));
  EXPECT_EQ(Folders(), QStringList()) << "the next start removes the folder left";
  EXPECT_TRUE(Marked.waitForFinished(5000))
      << "the next start ends what the killed checker left running";
  EXPECT_EQ(Marked.exitStatus(), QProcess::CrashExit);
  EXPECT_TRUE(QFileInfo(Living).isDir());
  EXPECT_TRUE(QFileInfo(Unnamed).isDir());
}

// The first of the two folders that holds a script; a folder without one is passed over.
TEST(GeneratorDir, TheFirstOfTheTwoFoldersThatHoldsTheScripts) {
  QTemporaryDir Root;
  ASSERT_TRUE(Root.isValid());
  const QString Bin = Root.path() + QStringLiteral("/bin/");
  const QString Libexec = Root.path() + QStringLiteral("/libexec/zarn");
  ASSERT_TRUE(QDir().mkpath(Bin));
  EXPECT_EQ(FindGeneratorDir(Bin), QString());

  ASSERT_TRUE(QDir().mkpath(Libexec));
  EXPECT_EQ(FindGeneratorDir(Bin), QString()) << "an empty folder";
  ASSERT_TRUE(LinkFakeGenerators(Libexec));
  EXPECT_EQ(FindGeneratorDir(Bin), QDir::cleanPath(Libexec));

  ASSERT_TRUE(QDir().mkpath(Bin + QStringLiteral("generators")));
  EXPECT_EQ(FindGeneratorDir(Bin), QDir::cleanPath(Libexec)) << "an empty first folder";
  WriteBytes(Bin + QStringLiteral("generators/lex"), "#!/bin/sh\n");
  WriteBytes(Bin + QStringLiteral("generators/yacc"), "#!/bin/sh\n");
  EXPECT_EQ(FindGeneratorDir(Bin), QDir::cleanPath(Libexec)) << "scripts that cannot run";
  ASSERT_TRUE(LinkFakeGenerators(Bin + QStringLiteral("generators")));
  ASSERT_TRUE(QFile::remove(Bin + QStringLiteral("generators/lex")));
  EXPECT_EQ(FindGeneratorDir(Bin), QDir::cleanPath(Bin + QStringLiteral("generators")))
      << "one script";
  EXPECT_EQ(FindGeneratorDir(Bin), QDir::cleanPath(Bin + QStringLiteral("generators")));
  EXPECT_EQ(FindGeneratorDir(QString()), QString());
}

}  // namespace
