#include "LMDStarter.h"

#include <sys/types.h>
#include <unistd.h>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>

#include "Dialogs.h"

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

// The modal indicator shown while a long run goes on.
class TBusyDialog : public QDialog {
 public:
  TBusyDialog(QWidget* Owner, const QString& Text) : QDialog(Owner) {
    setObjectName(QStringLiteral("StarterBusyDialog"));
    setWindowTitle(Text);
    setWindowModality(Qt::ApplicationModal);
    auto* Layout = new QVBoxLayout(this);
    auto* Label = new QLabel(Text, this);
    Label->setObjectName(QStringLiteral("BusyLabel"));
    Layout->addWidget(Label);
    auto* Bar = new QProgressBar(this);
    Bar->setRange(0, 0);  // runs without telling how far it is
    Bar->setTextVisible(false);
    Layout->addWidget(Bar);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("BusyButtons"));
    Layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
};

}  // namespace

TLMDStarter::TLMDStarter(QWidget* Owner) : Owner(Owner) {}

TLMDStarter::~TLMDStarter() = default;

void TLMDStarter::Execute() {
  FErrorCode = 0;
  FCancelled = false;
  FExitCode = 0;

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
  // The started program has no console: nothing to read from, and what it writes outside its
  // own redirections goes nowhere.
  Process.setStandardInputFile(QProcess::nullDevice());
  Process.setStandardOutputFile(QProcess::nullDevice());
  Process.setStandardErrorFile(QProcess::nullDevice());
  // Its own process group, so that Cancel can end the interpreter and all it started.
  Process.setChildProcessModifier([] { ::setpgid(0, 0); });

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

  // A short run ends here: the window paints, user input waits until the run is over.
  if (!Process.waitForFinished(0)) {
    QEventLoop Loop;
    QObject::connect(&Process, &QProcess::finished, &Loop, &QEventLoop::quit);
    QTimer::singleShot(ShowDelayMs, &Loop, &QEventLoop::quit);
    if (Process.state() != QProcess::NotRunning) Loop.exec(QEventLoop::ExcludeUserInputEvents);
  }

  if (Process.state() != QProcess::NotRunning && !Process.waitForFinished(0)) {
    TBusyDialog Busy(Owner, BusyText);
    QObject::connect(&Process, &QProcess::finished, &Busy, &QDialog::accept);
    Dialogs().ExecModal(Busy);
    if (Process.state() != QProcess::NotRunning && !Process.waitForFinished(0)) {
      FCancelled = true;
      const qint64 Group = Process.processId();
      if (Group > 0) ::kill(-static_cast<pid_t>(Group), SIGKILL);
      Process.waitForFinished(-1);
    }
  }

  if (!FCancelled && Process.exitStatus() == QProcess::NormalExit) FExitCode = Process.exitCode();
}
