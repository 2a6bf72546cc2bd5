#include "ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>
#include <QProcess>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

// One output stream's pseudo-terminal: the program writes to its slave side, the run reads
// its master side.
struct TProgramRun::TTerminal {
  int Master = -1;
  int Slave = -1;
  std::unique_ptr<QSocketNotifier> Ready;

  ~TTerminal() {
    Ready.reset();
    CloseSlave();
    if (Master >= 0) ::close(Master);
  }
  // A raw terminal (bytes pass as they are), its slave above the standard descriptors; null
  // where the system has none to give.
  static std::unique_ptr<TTerminal> Open() {
    auto T = std::make_unique<TTerminal>();
    T->Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (T->Master < 0) return nullptr;
    char Name[256];
    if (::grantpt(T->Master) != 0 || ::unlockpt(T->Master) != 0 ||
        ::ptsname_r(T->Master, Name, sizeof Name) != 0)
      return nullptr;
    const int Slave = ::open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Slave < 0) return nullptr;
    // Above 0, 1 and 2, which the child's own streams take before the slave is put there.
    T->Slave = ::fcntl(Slave, F_DUPFD_CLOEXEC, 3);
    ::close(Slave);
    if (T->Slave < 0) return nullptr;
    termios Mode{};
    if (::tcgetattr(T->Slave, &Mode) != 0) return nullptr;
    ::cfmakeraw(&Mode);
    if (::tcsetattr(T->Slave, TCSANOW, &Mode) != 0) return nullptr;
    const int Flags = ::fcntl(T->Master, F_GETFL);
    if (Flags < 0 || ::fcntl(T->Master, F_SETFL, Flags | O_NONBLOCK) != 0) return nullptr;
    return T;
  }
  void CloseSlave() {
    if (Slave >= 0) ::close(Slave);
    Slave = -1;
  }
  // Appends what is there now, at most Most bytes. False at the end: no writer is left (the
  // terminal says so with EIO).
  bool ReadAvailable(QByteArray& Out, qint64 Most) {
    char Buffer[65536];
    while (Most > 0) {
      const ssize_t Got =
          ::read(Master, Buffer, static_cast<size_t>(qMin<qint64>(Most, sizeof Buffer)));
      if (Got > 0) {
        Out.append(Buffer, Got);
        Most -= Got;
      } else if (Got < 0 && errno == EINTR) {
        continue;
      } else {
        return Got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      }
    }
    return true;
  }
};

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
  FGuard = std::make_unique<TProcessGuard>();
  FInput = Input;

  FProcess = new QProcess(this);
  FProcess->setProgram(Program);
  FProcess->setArguments(Arguments);
  if (!WorkingDir.isEmpty()) FProcess->setWorkingDirectory(WorkingDir);
  for (const TStream Stream : {stOutput, stError}) FTerminals[Stream] = TTerminal::Open();
  const int OutputSlave = FTerminals[stOutput] ? FTerminals[stOutput]->Slave : -1;
  const int ErrorSlave = FTerminals[stError] ? FTerminals[stError]->Slave : -1;
  if (OutputSlave >= 0) FProcess->setStandardOutputFile(QProcess::nullDevice());
  if (ErrorSlave >= 0) FProcess->setStandardErrorFile(QProcess::nullDevice());
  // A process group of its own, so that Stop reaches everything the program starts; the
  // terminals in place of the streams.
  FGuard->Prepare(*FProcess);
  FProcess->setChildProcessModifier([OutputSlave, ErrorSlave, Parent = TProcessGuard::Parent()] {
    TProcessGuard::InChild(Parent);
    if (OutputSlave >= 0) ::dup2(OutputSlave, STDOUT_FILENO);
    if (ErrorSlave >= 0) ::dup2(ErrorSlave, STDERR_FILENO);
  });
  for (const TStream Stream : {stOutput, stError}) {
    TTerminal* Terminal = FTerminals[Stream].get();
    if (!Terminal) continue;
    Terminal->Ready = std::make_unique<QSocketNotifier>(Terminal->Master, QSocketNotifier::Read);
    // A slice at a time, so that a flood never holds the window and the two streams take
    // turns about as the program wrote them.
    connect(Terminal->Ready.get(), &QSocketNotifier::activated, this,
            [this, Stream] { ReadTerminal(Stream, SliceBytes); });
  }

  connect(FProcess, &QProcess::readyReadStandardOutput, this, [this] { Read(stOutput); });
  connect(FProcess, &QProcess::readyReadStandardError, this, [this] { Read(stError); });
  connect(FProcess, &QProcess::started, this, [this] {
    FGuard->Started(FProcess->processId());
    // The sample, then the end of input: a program that reads to the end of its input ends.
    FProcess->write(FInput);
    FProcess->closeWriteChannel();
    FInput.clear();
    Q_EMIT Started();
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
    CloseTerminals();
    // Reported from the event loop, never from inside Start.
    QMetaObject::invokeMethod(
        this, [this, Result = FResult] { Q_EMIT Finished(Result); }, Qt::QueuedConnection);
  });

  FClock.start();
  FProcess->start(QIODevice::ReadWrite);
  // The program has its own copies now: the terminals end when the last of its group closes
  // them.
  for (const auto& Terminal : FTerminals)
    if (Terminal) Terminal->CloseSlave();
  return true;
}

void TProgramRun::Stop() {
  if (!FProcess) return;
  FStopping = true;
  EndGroup();
}

void TProgramRun::EndGroup() {
  if (FGuard) FGuard->End();
}

void TProgramRun::Read(TStream Stream) {
  if (!FProcess || FTerminals[Stream]) return;
  Deliver(Stream, Stream == stOutput ? FProcess->readAllStandardOutput()
                                     : FProcess->readAllStandardError());
}

qint64 TProgramRun::ReadTerminal(TStream Stream, qint64 Most) {
  TTerminal* Terminal = FTerminals[Stream].get();
  if (!Terminal || !Terminal->Ready || !Terminal->Ready->isEnabled()) return 0;
  QByteArray Bytes;
  const bool More = Terminal->ReadAvailable(Bytes, Most);
  if (!More) Terminal->Ready->setEnabled(false);
  Deliver(Stream, Bytes);
  return Bytes.size();
}

void TProgramRun::CloseTerminals() {
  for (auto& Terminal : FTerminals) Terminal.reset();
}

void TProgramRun::Deliver(TStream Stream, const QByteArray& Bytes) {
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
  // What the program left running in its group ends with it; what the group wrote before is
  // still in the terminals (bounded, should a writer outlive the kill for a moment).
  EndGroup();
  // A terminal passes its bytes on a moment after they were written, and says its end (EIO)
  // only after the last of them: read to that end, within bounds (this runs on the caller's
  // thread) for a writer that left the group. The two streams cannot tell which of their last
  // bytes came first: they take turns in slices, so that neither's tail comes wholly after the
  // other's.
  QElapsedTimer Waited;
  Waited.start();
  for (qint64 Left = 64 * 1024 * 1024; Left > 0 && Waited.elapsed() < EndWaitMs;) {
    std::vector<pollfd> Open;
    for (const auto& Terminal : FTerminals)
      if (Terminal && Terminal->Ready && Terminal->Ready->isEnabled())
        Open.push_back({Terminal->Master, POLLIN, 0});
    if (Open.empty()) break;
    const qint64 Got = ReadTerminal(stError, SliceBytes) + ReadTerminal(stOutput, SliceBytes);
    Left -= Got;
    if (Got == 0) ::poll(Open.data(), Open.size(), 50);
  }
  CloseTerminals();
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
  FGuard.reset();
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
