// The program run over real small programs (the POSIX shell and its tools): the input and its
// end, the two output streams, the status, the bound on what is shown, and Stop reaching
// everything the program started.
#include <gtest/gtest.h>
#include <signal.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramRun.h"

namespace {

struct TCapture {
  QByteArray Output;
  QByteArray Error;
  TRunResult Result;
  bool Finished = false;
};

class ProgramRun : public testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&Run, &TProgramRun::Output, [this](TProgramRun::TStream S, QByteArray B) {
      (S == TProgramRun::stOutput ? Got.Output : Got.Error) += B;
    });
    QObject::connect(&Run, &TProgramRun::Finished, [this](const TRunResult& R) {
      Got.Result = R;
      Got.Finished = true;
    });
  }
  bool Shell(const char* Script, const QByteArray& Input = {}) {
    return Run.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QLatin1String(Script)},
                     QString(), Input);
  }
  bool WaitFinished() {
    for (int I = 0; I < 600 && !Got.Finished; ++I) QTest::qWait(50);
    return Got.Finished;
  }
  // A process that is gone, or a zombie nobody has reaped yet.
  static bool Ended(qint64 Pid) {
    if (::kill(static_cast<pid_t>(Pid), 0) != 0) return true;
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray Text = Stat.readAll();
    const qsizetype Close = Text.lastIndexOf(')');
    return Close > 0 && Text.mid(Close + 2, 1) == "Z";
  }

  TProgramRun Run;
  TCapture Got;
};

TEST_F(ProgramRun, TheInputAndItsEndGoInBothStreamsComeOutAndTheStatusFollows) {
  // cat ends only because the end of input follows the sample.
  ASSERT_TRUE(Shell("cat; echo oops >&2; exit 3", "2+3*4\nline two"));
  EXPECT_TRUE(Run.Running());
  EXPECT_FALSE(Shell("true")) << "a second run while one is going";
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Got.Output, QByteArray("2+3*4\nline two"));
  EXPECT_EQ(Got.Error, QByteArray("oops\n"));
  EXPECT_EQ(Got.Result.Status, TRunResult::rsExited);
  EXPECT_EQ(Got.Result.ExitCode, 3);
  EXPECT_EQ(TProgramRun::StatusText(Got.Result), QStringLiteral("exit status 3"));
  EXPECT_EQ(Got.Result.BytesShown, 19);
  EXPECT_EQ(Got.Result.BytesLeftOut, 0);
  EXPECT_FALSE(Run.Running());
}

TEST_F(ProgramRun, ACrashShowsItsSignal) {
  ASSERT_TRUE(Shell("echo before; kill -SEGV $$"));
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Got.Output, QByteArray("before\n"));
  EXPECT_EQ(Got.Result.Status, TRunResult::rsSignalled);
  EXPECT_EQ(Got.Result.Signal, SIGSEGV);
  EXPECT_TRUE(
      TProgramRun::StatusText(Got.Result).startsWith(QStringLiteral("ended by signal 11 (")))
      << TProgramRun::StatusText(Got.Result).toStdString();
}

TEST_F(ProgramRun, OutputPastTheLimitIsCountedNotShown) {
  Run.ShownLimit = 4096;
  QSignalSpy Reached(&Run, &TProgramRun::LimitReached);
  ASSERT_TRUE(Shell("head -c 6000 /dev/zero; head -c 4000 /dev/zero >&2"));
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Got.Output.size() + Got.Error.size(), 4096);
  EXPECT_EQ(Got.Result.BytesShown, 4096);
  EXPECT_EQ(Got.Result.BytesLeftOut, 10000 - 4096);
  EXPECT_EQ(Reached.size(), 1);

  // The limit is told while the program still writes, not at its end.
  Got = {};
  Reached.clear();
  ASSERT_TRUE(Shell("while :; do echo flood; done"));
  EXPECT_TRUE(Reached.wait(30000));
  EXPECT_TRUE(Run.Running());
  EXPECT_EQ(Got.Output.size(), 4096);
  Run.Stop();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Reached.size(), 1);
  EXPECT_GT(Got.Result.BytesLeftOut, 0);
}

TEST_F(ProgramRun, StopAndTheProgramsEndEndEverythingItStarted) {
  for (const bool Stop : {true, false}) {
    Got = {};
    // A child that would outlive the program; the program itself waits for it only when
    // stopped by hand.
    ASSERT_TRUE(Shell(Stop ? "sleep 300 & echo $!; wait" : "sleep 300 & echo $!"));
    for (int I = 0; I < 600 && !Got.Output.endsWith('\n'); ++I) QTest::qWait(20);
    const qint64 Child = Got.Output.trimmed().toLongLong();
    ASSERT_GT(Child, 0) << Got.Output.toStdString();
    if (Stop) Run.Stop();
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Got.Result.Status, Stop ? TRunResult::rsStopped : TRunResult::rsExited);
    for (int I = 0; I < 200 && !Ended(Child); ++I) QTest::qWait(20);
    EXPECT_TRUE(Ended(Child)) << "the child " << Child << " is still running";
  }
}

TEST_F(ProgramRun, AProgramThatCannotStartIsReportedFromTheEventLoop) {
  ASSERT_TRUE(Run.Start(QStringLiteral("/nonexistent/program"), {}, QString(), "x"));
  EXPECT_FALSE(Got.Finished);
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Got.Result.Status, TRunResult::rsNotStarted);
  EXPECT_TRUE(TProgramRun::StatusText(Got.Result).contains(QStringLiteral("/nonexistent/program")));
  EXPECT_FALSE(Run.Running());
  // The run is free again.
  Got = {};
  ASSERT_TRUE(Shell("exit 0"));
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Got.Result.Status, TRunResult::rsExited);
}

}  // namespace

namespace {

// Programs that leave the run's process group: a child in a session of its own (setsid), and
// an orphan whose parent ended (a subshell that started it and left). Each of Stop, the
// program's own end and the end of the run object ends them all.
TEST_F(ProgramRun, WhatLeftTheGroupOrWasOrphanedEndsWithTheRun) {
  enum TEnding { Stop, ProgramEnds, RunGoes };
  for (const TEnding Ending : {Stop, ProgramEnds, RunGoes}) {
    SCOPED_TRACE(static_cast<int>(Ending));
    Got = {};
    auto Own = std::make_unique<TProgramRun>();
    QObject::connect(Own.get(), &TProgramRun::Output,
                     [this](TProgramRun::TStream, QByteArray B) { Got.Output += B; });
    QObject::connect(Own.get(), &TProgramRun::Finished, [this](const TRunResult& R) {
      Got.Result = R;
      Got.Finished = true;
    });
    // Each writes its process id on a line of its own; the program then waits for the run to
    // end it, or ends by itself a moment later.
    const QString Script = QStringLiteral(
                               "setsid sh -c 'echo $$; exec sleep 1000' </dev/null & "
                               "(sh -c 'echo $$; exec sleep 1000' </dev/null &) ; %1")
                               .arg(Ending == ProgramEnds ? QStringLiteral("sleep 0.2")
                                                          : QStringLiteral("sleep 1000"));
    ASSERT_TRUE(
        Own->Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Script}, QString(), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Got.Output.count('\n') >= 2; }, 30000))
        << Got.Output.toStdString();
    QList<qint64> Pids;
    for (const QByteArray& Line : Got.Output.trimmed().split('\n'))
      Pids << Line.trimmed().toLongLong();
    ASSERT_EQ(Pids.size(), 2);
    for (const qint64 Pid : Pids) ASSERT_FALSE(Ended(Pid)) << Pid;
    if (Ending == Stop) Own->Stop();
    if (Ending == RunGoes) {
      Own.reset();
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return Got.Finished; }, 30000));
    }
    for (const qint64 Pid : Pids)
      EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(Pid); }, 5000))
          << "the process " << Pid << " outlived the run";
  }
}

}  // namespace

namespace {

// Runs end as they did before the guard stood between: the program sees its terminals, reads
// its input, and its exit status or signal is the run's.
TEST_F(ProgramRun, TheProgramSeesItsTerminalsAndItsEndIsTheRuns) {
  struct TCase {
    const char* Script;
    TRunResult::TStatus Status;
    int ExitCode;
    int Signal;
    const char* Output;
  };
  const TCase Cases[] = {
      {"test -t 1 && test -t 2 && ! test -t 0 && echo terminals", TRunResult::rsExited, 0, 0,
       "terminals\n"},
      {"read Line; echo \"got $Line\"; exit 255", TRunResult::rsExited, 255, 0, "got sample\n"},
      {"echo x; kill -TERM $$", TRunResult::rsSignalled, 0, SIGTERM, "x\n"},
      {"kill -KILL $$", TRunResult::rsSignalled, 0, SIGKILL, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Script);
    Got = {};
    ASSERT_TRUE(Shell(Case.Script, "sample\n"));
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Got.Result.Status, Case.Status);
    EXPECT_EQ(Got.Result.ExitCode, Case.ExitCode);
    EXPECT_EQ(Got.Result.Signal, Case.Signal);
    EXPECT_EQ(Got.Output, QByteArray(Case.Output));
  }
}

// An orphan of the run that ends by itself is reaped as it ends, not left a zombie until the
// run is over.
TEST_F(ProgramRun, AnOrphanThatEndsByItselfIsReapedAtOnce) {
  ASSERT_TRUE(Shell("(sh -c 'sleep 0.1; echo $$' </dev/null &) ; exec sleep 1000"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Got.Output.endsWith('\n'); }, 30000));
  const qint64 Orphan = Got.Output.trimmed().toLongLong();
  ASSERT_GT(Orphan, 0) << Got.Output.toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(Orphan)); }, 5000))
      << "the orphan " << Orphan << " is left a zombie";
  EXPECT_TRUE(Run.Running());
  Run.Stop();
  ASSERT_TRUE(WaitFinished());
}

// The workbench killed (kill -9 of a real process that runs a program as the Run panel does)
// while the program's child sits in a session of its own with a child of its own: the program
// and both of them are gone within a second.
TEST_F(ProgramRun, EverythingTheProgramStartedDiesWithTheWorkbench) {
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  const QString Pids = Work.filePath(QStringLiteral("pids"));
  const QString Script = QStringLiteral(
                             "setsid sh -c 'sleep 1000 & echo $$ $! > \"$0.part\"; "
                             "mv \"$0.part\" \"$0\"; wait' '%1' </dev/null >/dev/null 2>&1 & "
                             "echo $$ > '%1.program'; exec sleep 1000")
                             .arg(Pids);
  QProcess Holder;
  Holder.start(QStringLiteral(ZARN_RUNHOLDER_PATH),
               {QStringLiteral("/bin/sh"), QStringLiteral("-c"), Script});
  ASSERT_TRUE(Holder.waitForStarted());
  const auto Read = [](const QString& Name) {
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Read(Pids).endsWith('\n') && Read(Pids + QStringLiteral(".program")).endsWith('\n');
      },
      30000));
  QList<QByteArray> Below = Read(Pids).trimmed().split(' ');
  Below << Read(Pids + QStringLiteral(".program")).trimmed();
  ASSERT_EQ(Below.size(), 3);
  for (const QByteArray& Pid : Below) ASSERT_FALSE(Ended(Pid.toLongLong())) << Pid.toStdString();
  ::kill(static_cast<pid_t>(Holder.processId()), SIGKILL);
  ASSERT_TRUE(Holder.waitForFinished());
  for (const QByteArray& Pid : Below) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ended(Pid.toLongLong()); }, 1000))
        << "the process " << Pid.toStdString() << " outlived the killed workbench";
    if (!Ended(Pid.toLongLong())) ::kill(Pid.toInt(), SIGKILL);
  }
}

}  // namespace
