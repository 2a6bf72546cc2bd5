#include "GeneratorCheck.h"

#include <sys/types.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>

#include "Errors.h"
#include "ProcessGuard.h"

namespace {

// A tool that prints without end is not kept in memory: the output and the listing keep at
// most this much; the rest is read and dropped.
constexpr qsizetype OutputLimit = 16 * 1024 * 1024;

// The script's status when it cannot find the generator it runs (the shell's "not found").
constexpr int GeneratorNotFound = 127;

constexpr const char* CheckFolderPrefix = "/zarn-check-";

// A name the tool can take as it is: one plain file name that does not look like an option.
// Any other name (a path, "..", a leading "-", a NUL) becomes "source" with its extension.
QString PrivateName(const QString& SourceName) {
  const bool Plain = !SourceName.isEmpty() && SourceName != QStringLiteral(".") &&
                     SourceName != QStringLiteral("..") && !SourceName.contains(QLatin1Char('/')) &&
                     !SourceName.contains(QChar()) && !SourceName.startsWith(QLatin1Char('-')) &&
                     SourceName.toUtf8().size() <= 200;
  if (Plain) return SourceName;
  const QString Suffix = QFileInfo(SourceName).suffix();
  return Suffix.isEmpty() || Suffix.contains(QChar()) ? QStringLiteral("source")
                                                      : QStringLiteral("source.") + Suffix;
}

QString BaseName(const QString& Name) {
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return Dot <= 0 ? Name : Name.left(Dot);
}

QString LastLine(const QByteArray& Output) {
  const QList<QByteArray> Lines = Output.trimmed().split('\n');
  return Lines.isEmpty() ? QString() : QString::fromLocal8Bit(Lines.last().trimmed());
}

}  // namespace

int RemoveLeftCheckFolders(const QString& TempDir) {
  int Removed = 0;
  const QFileInfoList Found =
      QDir(TempDir).entryInfoList({QLatin1String(CheckFolderPrefix).mid(1) + QLatin1Char('*')},
                                  QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
  for (const QFileInfo& Folder : Found) {
    // "zarn-check-<pid>.<start time>-XXXXXX": the process that made it, which must be gone.
    const QString Name = Folder.fileName().mid(QLatin1String(CheckFolderPrefix).size() - 1);
    const qsizetype Dash = Name.lastIndexOf(QLatin1Char('-'));
    if (Dash <= 0 || !Name.left(Dash).contains(QLatin1Char('.'))) continue;  // not named so
    if (Folder.ownerId() != ::getuid()) continue;
    if (TProcessGuard::StampAlive(Name.left(Dash).toLatin1())) continue;
    if (QDir(Folder.absoluteFilePath()).removeRecursively()) ++Removed;
  }
  return Removed;
}

namespace {

// Once a process, at its first check.
void RemoveLeftFolders() {
  static std::once_flag Once;
  std::call_once(Once, [] { RemoveLeftCheckFolders(QDir::tempPath()); });
}

}  // namespace

// One check: its private folder, the tool's process and what it printed.
class TGeneratorCheck::TRun : public QObject {
 public:
  explicit TRun(const TCheckRequest& Request, QObject* Parent = nullptr)
      : QObject(Parent), FRequest(Request) {
    FResult.Tag = Request.Tag;
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.setStandardInputFile(QProcess::nullDevice());
    // Ending the check ends the script, the tool and all they started, wherever they went;
    // they end with the workbench too.
    FGuard.Prepare(FProcess);
    FProcess.setChildProcessModifier(
        [Parent = TProcessGuard::Parent()] { TProcessGuard::InChild(Parent); });
  }
  ~TRun() override { Kill(); }

  // Makes the private folder, writes the source into it and starts the tool. False when
  // nothing could be started; Result() then says why.
  bool Begin() {
    const QString Tool = FRequest.Tool;
    const QString Script =
        FRequest.GeneratorDir.isEmpty() ? QString() : QDir(FRequest.GeneratorDir).filePath(Tool);
    if (Tool.isEmpty() || Tool.contains(QLatin1Char('/')) || Script.isEmpty() ||
        !QFileInfo(Script).isExecutable() || QFileInfo(Script).isDir()) {
      FResult.Status = TCheckResult::csGeneratorMissing;
      FResult.Problem = QStringLiteral(
                            "%1: the workbench's generator script was not found%2; reinstall the "
                            "workbench")
                            .arg(Tool, FRequest.GeneratorDir.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" in ") + FRequest.GeneratorDir);
      return false;
    }
    if (FRequest.MakeText) {
      try {
        FRequest.Text = FRequest.MakeText();
      } catch (const Exception& Error) {
        FResult.Status = TCheckResult::csNotStarted;
        FResult.Problem = Error.Message();
        return false;
      }
      FRequest.MakeText = nullptr;  // what it held goes now
    }

    RemoveLeftFolders();
    FFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String(CheckFolderPrefix) +
                                              QString::fromLatin1(TProcessGuard::ProcessStamp()) +
                                              QStringLiteral("-XXXXXX"));
    FName = PrivateName(FRequest.SourceName);
    if (!FFolder->isValid()) return NotStarted(FFolder->errorString());
    QFile Source(FFolder->filePath(FName));
    if (!Source.open(QIODevice::WriteOnly) || Source.write(FRequest.Text) != FRequest.Text.size() ||
        !Source.flush())
      return NotStarted(Source.errorString());
    Source.close();

    FProcess.setWorkingDirectory(FFolder->path());
    FProcess.setProgram(Script);
    FProcess.setArguments(QStringList{FName} + FRequest.Switches);
    FProcess.start();
    if (!FProcess.waitForStarted(-1)) return NotStarted(FProcess.errorString());
    FGuard.Started(FProcess.processId());
    return true;
  }

  // Waits for the tool, at most the request's time.
  void Wait() {
    const QDeadlineTimer Deadline = Limit();
    while (FProcess.state() != QProcess::NotRunning && !Deadline.hasExpired()) {
      const int Left = static_cast<int>(Deadline.remainingTime());
      if (FProcess.waitForReadyRead(Left))
        Collect();
      else if (FProcess.state() != QProcess::NotRunning)
        FProcess.waitForFinished(Left);  // the tool closed its output and goes on
    }
    if (FProcess.state() != QProcess::NotRunning)
      TimedOut();
    else
      End();
  }

  // Runs in the background: Done gets the result, unless the run is abandoned first.
  void StartWatching(std::function<void(const TCheckResult&)> Done) {
    FDone = std::move(Done);
    connect(&FProcess, &QProcess::readyReadStandardOutput, this, &TRun::Collect);
    connect(&FProcess, &QProcess::finished, this, [this] { Deliver(&TRun::End); });
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { Deliver(&TRun::TimedOut); });
    if (FRequest.TimeoutMs > 0) FTimer.start(FRequest.TimeoutMs);
  }

  // Ends the run without a result.
  void Abandon() {
    FAbandoned = true;
    Kill();
  }

  const TCheckResult& Result() const { return FResult; }

 private:
  QDeadlineTimer Limit() const {
    return FRequest.TimeoutMs > 0 ? QDeadlineTimer(FRequest.TimeoutMs)
                                  : QDeadlineTimer(QDeadlineTimer::Forever);
  }

  bool NotStarted(const QString& Why) {
    FResult.Status = TCheckResult::csNotStarted;
    FResult.Problem =
        QStringLiteral("%1: the check could not be started: %2").arg(FRequest.Tool, Why);
    return false;
  }

  void Collect() {
    const QByteArray Chunk = FProcess.readAll();
    if (FResult.Output.size() < OutputLimit)
      FResult.Output += Chunk.left(OutputLimit - FResult.Output.size());
  }

  // Ends the run once (ending it by the timeout makes the process finish as well).
  void Deliver(void (TRun::*Ending)()) {
    if (FAbandoned || FEnded) return;
    FEnded = true;
    (this->*Ending)();
    FDone(FResult);
  }

  // Ends the tool and everything it started, if it still runs.
  void Kill() {
    if (FProcess.state() == QProcess::NotRunning) return;
    FGuard.End();
    FProcess.waitForFinished(-1);
  }

  void TimedOut() {
    Kill();
    Collect();
    FTimer.stop();
    FResult.Status = TCheckResult::csTimedOut;
    FFolder.reset();
  }

  // The tool has ended by itself: its status, its output and its listing.
  void End() {
    FTimer.stop();
    Collect();
    // Whatever the tool left running goes with it, before its folder does.
    FGuard.End();
    if (FProcess.exitStatus() == QProcess::CrashExit) {
      FResult.Status = TCheckResult::csCrashed;
    } else {
      FResult.Status = TCheckResult::csFinished;
      FResult.ExitCode = FProcess.exitCode();
      if (FResult.ExitCode == GeneratorNotFound) {
        FResult.Status = TCheckResult::csGeneratorMissing;
        FResult.Problem = LastLine(FResult.Output);
        if (FResult.Problem.isEmpty())
          FResult.Problem = QStringLiteral(
                                "%1: the generator was not found; install the Debian "
                                "package fp-utils")
                                .arg(FRequest.Tool);
      }
    }
    QFile Listing(FFolder->filePath(BaseName(FName) + QStringLiteral(".lst")));
    if (Listing.open(QIODevice::ReadOnly)) FResult.Listing = Listing.read(OutputLimit);
    FFolder.reset();
  }

  TCheckRequest FRequest;
  TCheckResult FResult;
  std::unique_ptr<QTemporaryDir> FFolder;
  QString FName;
  QProcess FProcess;
  TProcessGuard FGuard;
  QTimer FTimer;
  std::function<void(const TCheckResult&)> FDone;
  bool FAbandoned = false;
  bool FEnded = false;
};

TCheckResult RunCheck(const TCheckRequest& Request) {
  TGeneratorCheck::TRun Run(Request);
  if (Run.Begin()) Run.Wait();
  return Run.Result();
}

// A check handed to the check's thread. The window's side only reads and sets Abandoned; Run
// belongs to the check's thread.
struct TGeneratorCheck::TTicket {
  std::atomic<bool> Abandoned{false};
  TRun* Run = nullptr;
};

TGeneratorCheck::TGeneratorCheck(QObject* Parent) : QObject(Parent) {}

TGeneratorCheck::~TGeneratorCheck() {
  Cancel();
  if (!FThread) return;
  // What was handed to the thread runs first (the ended checks are ended and reaped there).
  QMetaObject::invokeMethod(
      FWorker, [] {}, Qt::BlockingQueuedConnection);
  FThread->quit();
  FThread->wait();
  delete FWorker;
  delete FThread;
}

void TGeneratorCheck::Start(const TCheckRequest& Request) {
  Cancel();
  if (!FThread) {
    // One thread for the checks of this object, as long as it lives: a tool asks to be ended
    // when the thread that started it ends.
    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("zarn-check"));
    FWorker = new QObject;
    FWorker->moveToThread(FThread);
    FThread->start();
  }
  const auto Ticket = std::make_shared<TTicket>();
  FTicket = Ticket;
  QMetaObject::invokeMethod(
      FWorker,
      [this, Ticket, Request] {
        if (Ticket->Abandoned) return;
        const auto Done = [this, Ticket](const TCheckResult& Result) {
          if (Ticket->Run) Ticket->Run->deleteLater();
          Ticket->Run = nullptr;
          // The window's side hears of it unless the check was ended or replaced meanwhile.
          QMetaObject::invokeMethod(
              this,
              [this, Ticket, Result] {
                if (FTicket != Ticket) return;
                // Done with before anyone hears of it: a slot of Finished may start the next.
                FTicket.reset();
                Q_EMIT Finished(Result);
              },
              Qt::QueuedConnection);
        };
        try {
          Ticket->Run = new TRun(Request);
          const auto Digested = [Done, Digest = Request.Digest](const TCheckResult& Result) {
            if (!Digest) return Done(Result);
            TCheckResult Full = Result;
            Full.Digested = Digest(Result);
            Done(Full);
          };
          if (Ticket->Run->Begin())
            Ticket->Run->StartWatching(Digested);
          else
            Digested(Ticket->Run->Result());
        } catch (const std::bad_alloc&) {
          delete Ticket->Run;
          Ticket->Run = nullptr;
          TCheckResult Result;
          Result.Tag = Request.Tag;
          Result.Problem =
              QStringLiteral("%1: the check could not be started: out of memory").arg(Request.Tool);
          Done(Result);
        }
      },
      Qt::QueuedConnection);
}

void TGeneratorCheck::Cancel() {
  if (!FTicket) return;
  const std::shared_ptr<TTicket> Ticket = std::move(FTicket);
  FTicket.reset();
  Ticket->Abandoned = true;
  // Ending the tool and reaping it happen on the check's thread: the caller does not wait.
  QMetaObject::invokeMethod(
      FWorker,
      [Ticket] {
        if (!Ticket->Run) return;
        Ticket->Run->Abandon();
        delete Ticket->Run;
        Ticket->Run = nullptr;
      },
      Qt::QueuedConnection);
}

bool TGeneratorCheck::Running() const { return FTicket != nullptr; }

QStringList GeneratorDirCandidates(const QString& ProgramDir) {
  if (ProgramDir.isEmpty()) return {};
  return {ProgramDir + QStringLiteral("generators/"),
          QDir::cleanPath(ProgramDir + QStringLiteral("../libexec/zarn")) + QLatin1Char('/')};
}

bool HoldsGeneratorScript(const QString& Dir, const QString& Tool) {
  if (Dir.isEmpty() || Tool.isEmpty() || Tool.contains(QLatin1Char('/'))) return false;
  const QFileInfo Script(QDir(Dir).filePath(Tool));
  return Script.isFile() && Script.isExecutable();
}

QString FindGeneratorDir(const QString& ProgramDir) {
  for (const QString& Candidate : GeneratorDirCandidates(ProgramDir)) {
    const QFileInfo Info(Candidate);
    // A folder without the scripts is no folder of them: the generators on the PATH are
    // someone else's.
    if (Info.isDir() && (HoldsGeneratorScript(Candidate, QStringLiteral("lex")) ||
                         HoldsGeneratorScript(Candidate, QStringLiteral("yacc"))))
      return QDir::cleanPath(Info.absoluteFilePath());
  }
  return {};
}
