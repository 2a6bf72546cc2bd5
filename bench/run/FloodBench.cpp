// Flood bench: the Run panel while a program prints one line of many megabytes (100 MB by
// default), beside the same panel while a program prints nothing. Keystrokes are posted to the
// panel's input every 20 ms; the time from each post to its handling is its latency. After a
// while Stop is pressed; the time until the run has ended is the Stop latency. Both are
// reported for the two programs and as ratios (flood / quiet).
//
//   zarn-flood-bench [--megabytes N] [--seconds S]      (defaults 100 and 3)
//
// Runs headless (offscreen unless a platform is chosen), with the panel shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchMain.h"
#include "ProgramRun.h"
#include "RunPanel.h"

namespace {

struct TFigures {
  double KeyMedianMs = 0;
  double KeyWorstMs = 0;
  double StopMs = 0;
  qint64 Bytes = 0;  // that reached the panel's output
  qint64 ShownChars = 0;
};

// Counts the keystrokes' latencies as the input edit handles them.
class TKeyClock : public QObject {
 public:
  QElapsedTimer Clock;
  std::vector<qint64> Posted;  // nanoseconds, by keystroke
  std::vector<double> LatencyMs;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress && LatencyMs.size() < Posted.size())
      LatencyMs.push_back(static_cast<double>(Clock.nsecsElapsed() - Posted[LatencyMs.size()]) /
                          1e6);
    return false;
  }
};

TFigures Measure(const QString& Script, int Seconds) {
  TRunPanel Panel;
  Panel.resize(900, 500);
  Panel.show();
  TProgramRun Run;
  QObject::connect(&Run, &TProgramRun::Output, &Panel, &TRunPanel::AppendProgramOutput);
  TKeyClock Keys;
  Keys.Clock.start();
  Panel.InputEdit->installEventFilter(&Keys);
  QTimer Typing;
  QObject::connect(&Typing, &QTimer::timeout, [&] {
    Keys.Posted.push_back(Keys.Clock.nsecsElapsed());
    QCoreApplication::postEvent(
        Panel.InputEdit,
        new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
  });
  QEventLoop Loop;
  QElapsedTimer Stopped;
  TFigures Figures;
  QObject::connect(&Run, &TProgramRun::Finished, [&](const TRunResult& Result) {
    Figures.StopMs = static_cast<double>(Stopped.nsecsElapsed()) / 1e6;
    Figures.Bytes = Result.BytesShown;
    Loop.quit();
  });
  Run.Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Script}, QString(), {});
  Typing.start(20);
  QTimer::singleShot(Seconds * 1000, [&] {
    Typing.stop();
    Stopped.start();
    Run.Stop();
  });
  Loop.exec();
  std::vector<double> L = Keys.LatencyMs;
  if (!L.empty()) {
    Figures.KeyMedianMs = Median(L);
    Figures.KeyWorstMs = *std::max_element(L.begin(), L.end());
  }
  Figures.ShownChars = Panel.ShownText().size();
  return Figures;
}

int Bench(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int Megabytes = 100;
  int Seconds = 3;
  for (int I = 1; I < Argc; ++I) {
    if (QByteArray(Argv[I]) == "--megabytes" && I + 1 < Argc)
      Megabytes = std::max(1, atoi(Argv[++I]));
    else if (QByteArray(Argv[I]) == "--seconds" && I + 1 < Argc)
      Seconds = std::max(1, atoi(Argv[++I]));
    else
      throw EBenchUsage(std::string("no such argument, or no value after it: ") + Argv[I]);
  }
  QApplication App(Argc, Argv);
  // The program prints its line and then waits, so that Stop always finds it running.
  const QString Flood =
      QStringLiteral("head -c %1 /dev/zero | tr '\\0' x; sleep 1000").arg(qint64(Megabytes) << 20);
  const TFigures Quiet = Measure(QStringLiteral("sleep 1000"), Seconds);
  const TFigures Flooded = Measure(Flood, Seconds);
  std::printf("the Run panel while a program prints %d MB as one line, %d s of typing\n", Megabytes,
              Seconds);
  std::printf("                       keystroke median  worst     Stop\n");
  std::printf("  quiet program        %8.2f ms %8.2f ms %8.2f ms\n", Quiet.KeyMedianMs,
              Quiet.KeyWorstMs, Quiet.StopMs);
  std::printf("  one endless line     %8.2f ms %8.2f ms %8.2f ms   (target: at most 100 ms)\n",
              Flooded.KeyMedianMs, Flooded.KeyWorstMs, Flooded.StopMs);
  std::printf("  flood / quiet        %8.2f    %8.2f    %8.2f\n",
              Flooded.KeyMedianMs / std::max(0.001, Quiet.KeyMedianMs),
              Flooded.KeyWorstMs / std::max(0.001, Quiet.KeyWorstMs),
              Flooded.StopMs / std::max(0.001, Quiet.StopMs));
  std::printf("  output kept %lld bytes, view %lld characters\n",
              static_cast<long long>(Flooded.Bytes), static_cast<long long>(Flooded.ShownChars));
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-flood-bench", "zarn-flood-bench [--megabytes N] [--seconds S]", Argc, Argv,
                   [&] { return Bench(Argc, Argv); });
}
