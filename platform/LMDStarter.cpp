#include "LMDStarter.h"

#include <sys/types.h>
#include <unistd.h>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <csignal>

#include "BusyDialog.h"
#include "Dialogs.h"
#include "ProcessGuard.h"

namespace {

constexpr int FileNotFound = 2;
constexpr int AccessDenied = 5;

QStringList InterpreterArguments(const QString& Parameters) {
  if (Parameters.compare(QStringLiteral("/C"), Qt::CaseInsensitive) == 0)
    return {QStringLiteral("-c"), QString()};
  if (Parameters.startsWith(QStringLiteral("/C "), Qt::CaseInsensitive))
    return {QStringLiteral("-c"), Parameters.mid(3)};
  return QProcess::splitCommand(Parameters);
}

// What a run may write to standard error before the rest is dropped.
constexpr qsizetype StandardErrorLimit = 1 << 20;

}  // namespace

TLMDStarter::TLMDStarter(QWidget* Owner) : Owner(Owner) {}

TLMDStarter::~TLMDStarter() = default;

void TLMDStarter::Execute() {
  FErrorCode = 0;
  FCancelled = false;
  FCrashed = false;
  FExitCode = 0;
  FStandardError.clear();

  if (Command.isEmpty()) {
    FErrorCode = FileNotFound;
    return;
  }

  QProcess Process;
  Process.setProgram(Command);
  Process.setArguments(InterpreterArguments(Parameters));
  if (!DefaultDir.isEmpty()) Process.setWorkingDirectory(DefaultDir);
  if (!SearchDir.isEmpty()) {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    const QString Path = Environment.value(QStringLiteral("PATH"));
    Environment.insert(QStringLiteral("PATH"),
                       Path.isEmpty() ? SearchDir : SearchDir + QLatin1Char(':') + Path);
    Process.setProcessEnvironment(Environment);
  }
  // The started program has no console: nothing to read from, and what it writes to standard
  // output outside its own redirections goes nowhere. Its standard error is kept (up to a
  // limit) for whoever shows the run's result.
  Process.setStandardInputFile(QProcess::nullDevice());
  Process.setStandardOutputFile(QProcess::nullDevice());
  Process.setReadChannel(QProcess::StandardError);
  const auto TakeStandardError = [this, &Process] {
    const QByteArray More = Process.readAllStandardError();
    FStandardError += More.left(std::max<qsizetype>(0, StandardErrorLimit - FStandardError.size()));
  };
  QObject::connect(&Process, &QProcess::readyReadStandardError, &Process, TakeStandardError);
  // Cancel, and the end of the run, end the interpreter and all it started, wherever it went;
  // the interpreter ends with the workbench.
  // A start that is not waited for is the user's to end.
  TProcessGuard Guard;
  if (Wait) {
    Guard.Prepare(Process);
    Process.setChildProcessModifier(
        [Parent = TProcessGuard::Parent()] { TProcessGuard::InChild(Parent); });
  }

  const auto FailedStart = [this] {
    FErrorCode = QFileInfo::exists(Command) ? AccessDenied : FileNotFound;
  };

  if (!Wait) {
    if (!Process.startDetached()) FailedStart();
    return;
  }

  Process.start();
  if (!Process.waitForStarted(-1)) {
    FailedStart();
    return;
  }
  Guard.Started(Process.processId());

  // A short run ends here: the window paints, user input waits until the run is over.
  if (!Process.waitForFinished(0)) {
    QEventLoop Loop;
    QObject::connect(&Process, &QProcess::finished, &Loop, &QEventLoop::quit);
    QTimer::singleShot(ShowDelayMs, &Loop, &QEventLoop::quit);
    if (Process.state() != QProcess::NotRunning) Loop.exec(QEventLoop::ExcludeUserInputEvents);
  }

  if (Process.state() != QProcess::NotRunning && !Process.waitForFinished(0)) {
    TBusyDialog Busy(Owner, BusyText, BusyText);
    QObject::connect(&Process, &QProcess::finished, &Busy, &QDialog::accept);
    Dialogs().ExecModal(Busy);
    if (Process.state() != QProcess::NotRunning && !Process.waitForFinished(0)) {
      FCancelled = true;
      Guard.End();
      Process.waitForFinished(-1);
    }
  }
  // What the interpreter left running (a generator it put in the background) ends with it.
  Guard.End();

  TakeStandardError();
  if (FCancelled) return;
  if (Process.exitStatus() == QProcess::NormalExit)
    FExitCode = Process.exitCode();
  else
    FCrashed = true;
}
