#include "ProgramRun.h"

#include <sys/types.h>
#include <unistd.h>
#include <QProcess>
#include <csignal>
#include <cstring>

TProgramRun::TProgramRun(QObject* Parent) : QObject(Parent) {}

TProgramRun::~TProgramRun() {
  if (!FProcess) return;
  FProcess->disconnect(this);
  EndGroup();
  FProcess->waitForFinished(5000);  // the group was killed: this ends at once
  delete FProcess;
}

bool TProgramRun::Start(const QString& Program, const QStringList& Arguments,
                        const QString& WorkingDir, const QByteArray& Input) {
  if (FProcess) return false;
  FResult = TRunResult{};
  FStopping = false;
  FGroup = 0;
  FInput = Input;

  FProcess = new QProcess(this);
  FProcess->setProgram(Program);
  FProcess->setArguments(Arguments);
  if (!WorkingDir.isEmpty()) FProcess->setWorkingDirectory(WorkingDir);
  // A process group of its own, so that Stop reaches everything the program starts.
  FProcess->setChildProcessModifier([] { ::setpgid(0, 0); });

  connect(FProcess, &QProcess::readyReadStandardOutput, this, [this] { Read(stOutput); });
  connect(FProcess, &QProcess::readyReadStandardError, this, [this] { Read(stError); });
  connect(FProcess, &QProcess::started, this, [this] {
    FGroup = FProcess->processId();
    // The sample, then the end of input: a program that reads to the end of its input ends.
    FProcess->write(FInput);
    FProcess->closeWriteChannel();
    FInput.clear();
  });
  connect(FProcess, &QProcess::finished, this, [this](int ExitCode, QProcess::ExitStatus Status) {
    Done(ExitCode, Status == QProcess::CrashExit);
  });
  connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError Error) {
    if (Error != QProcess::FailedToStart || !FProcess) return;
    FResult.Status = TRunResult::rsNotStarted;
    FResult.Problem = QStringLiteral("%1 could not be started: %2")
                          .arg(FProcess->program(), FProcess->errorString());
    FProcess->deleteLater();
    FProcess = nullptr;
    // Reported from the event loop, never from inside Start.
    QMetaObject::invokeMethod(
        this, [this, Result = FResult] { Q_EMIT Finished(Result); }, Qt::QueuedConnection);
  });

  FClock.start();
  FProcess->start(QIODevice::ReadWrite);
  return true;
}

void TProgramRun::Stop() {
  if (!FProcess) return;
  FStopping = true;
  EndGroup();
}

void TProgramRun::EndGroup() {
  if (FGroup > 0) ::kill(-static_cast<pid_t>(FGroup), SIGKILL);
}

void TProgramRun::Read(TStream Stream) {
  if (!FProcess) return;
  const QByteArray Bytes =
      Stream == stOutput ? FProcess->readAllStandardOutput() : FProcess->readAllStandardError();
  if (Bytes.isEmpty()) return;
  const qint64 Room = qMax<qint64>(0, ShownLimit - FResult.BytesShown);
  const qint64 Shown = qMin<qint64>(Room, Bytes.size());
  const bool Reached = FResult.BytesLeftOut == 0 && Shown < Bytes.size();
  FResult.BytesShown += Shown;
  FResult.BytesLeftOut += Bytes.size() - Shown;
  if (Shown > 0) Q_EMIT Output(Stream, Shown == Bytes.size() ? Bytes : Bytes.left(Shown));
  if (Reached) Q_EMIT LimitReached();
}

void TProgramRun::Done(int ExitCode, bool Crashed) {
  if (!FProcess) return;
  Read(stOutput);
  Read(stError);
  // What the program left running in its group ends with it.
  EndGroup();
  FResult.WallMs = FClock.elapsed();
  if (FStopping) {
    FResult.Status = TRunResult::rsStopped;
  } else if (Crashed) {
    FResult.Status = TRunResult::rsSignalled;
    FResult.Signal = ExitCode;
  } else {
    FResult.Status = TRunResult::rsExited;
    FResult.ExitCode = ExitCode;
  }
  FProcess->deleteLater();
  FProcess = nullptr;
  FGroup = 0;
  Q_EMIT Finished(FResult);
}

QString TProgramRun::StatusText(const TRunResult& Result) {
  switch (Result.Status) {
    case TRunResult::rsExited:
      return QStringLiteral("exit status %1").arg(Result.ExitCode);
    case TRunResult::rsSignalled:
      return QStringLiteral("ended by signal %1 (%2)")
          .arg(Result.Signal)
          .arg(QString::fromLocal8Bit(::strsignal(Result.Signal)));
    case TRunResult::rsStopped:
      return QStringLiteral("stopped");
    case TRunResult::rsNotStarted:
      break;
  }
  return Result.Problem;
}
