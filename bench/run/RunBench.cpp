// Run bench: the calculator built and run on "2+3*4" through the window's Run (F9, out of date
// each time, so both generators, fpc and the program run), beside a shell that does the same
// work directly: the generator scripts, fpc and the program, on copies of the same sources.
// Rounds alternate between the two; medians and their ratio are reported.
//
//   zarn-run-bench [--rounds N]      (default 15)
//
// Runs headless (offscreen unless a platform is chosen), with private XDG folders.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "AppDir.h"
#include "BenchMain.h"
#include "DCMemo.h"
#include "DocumentSlot.h"
#include "Feature.h"
#include "FileDialogs.h"
#include "RunFeature.h"
#include "RunPanel.h"
#include "RunSession.h"
#include "SourceFile.h"
#include "ZarnMain.h"

namespace {

QString Quoted(const QString& Text) {
  QString Q = Text;
  Q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + Q + QLatin1Char('\'');
}

// One F9 on the window; the time until the run has ended, or -1 when it did not print 14.
double WindowRound(TZarnMainForm& Form) {
  // Out of date: the whole build again.
  if (!Form.Features->Get<TRunFeature>().RunSession->Executable().isEmpty())
    QFile::remove(Form.Features->Get<TRunFeature>().RunSession->Executable());
  QElapsedTimer Clock;
  Clock.start();
  Form.Features->Get<TRunFeature>().RunRun->trigger();
  while (Form.Features->Get<TRunFeature>().RunSession->Busy()) {
    QEventLoop Loop;
    QObject::connect(Form.Features->Get<TRunFeature>().RunSession.get(), &TRunSession::Finished,
                     &Loop, &QEventLoop::quit);
    QTimer::singleShot(50, &Loop, &QEventLoop::quit);
    Loop.exec();
  }
  const double Ms = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
  return Form.Features->Get<TRunFeature>().RunPanel->OutputText().contains(QStringLiteral("\n14\n"))
             ? Ms
             : -1;
}

double ShellRound(const QString& Script) {
  QElapsedTimer Clock;
  Clock.start();
  QProcess Shell;
  Shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Script});
  Shell.waitForFinished(-1);
  const double Ms = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
  return Shell.readAllStandardOutput().trimmed() == "14" ? Ms : -1;
}

int Bench(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int Rounds = 15;
  for (int I = 1; I < Argc; ++I) {
    if (QByteArray(Argv[I]) == "--rounds" && I + 1 < Argc)
      Rounds = std::max(1, atoi(Argv[++I]));
    else
      throw EBenchUsage(std::string("no such argument, or no value after it: ") + Argv[I]);
  }
  QTemporaryDir Tmp;
  const QString Root = Tmp.path() + QLatin1Char('/');
  for (const char* Xdg : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    qputenv(Xdg, (Root + QLatin1String(Xdg)).toUtf8());
  QApplication App(Argc, Argv);

  const QString Generators = QCoreApplication::applicationDirPath() + QStringLiteral("/generators");
  const QString ProgramDir = Root + QStringLiteral("bin/");
  const QString Window = Root + QStringLiteral("window/");
  const QString Shell = Root + QStringLiteral("shell/");
  for (const QString& Dir : {ProgramDir, Window, Shell, Shell + QStringLiteral("out")})
    QDir().mkpath(Dir);
  QFile::link(Generators, ProgramDir + QStringLiteral("generators"));
  const QStringList Lex = ReadTextLines(QStringLiteral(ZARN_CALC_DIR "/calc.l"));
  const QStringList Yacc = ReadTextLines(QStringLiteral(ZARN_CALC_DIR "/calc.y"));
  WriteSourceFile(Shell + QStringLiteral("calclex.l"), Lex, TTextEncoding::teUtf8);
  WriteSourceFile(Shell + QStringLiteral("calc.y"), Yacc, TTextEncoding::teUtf8);

  SetAppDir(ProgramDir);
  TZarnMainForm Form;
  Form.LexSlot.OpenDialog->SetFileName(Window + QStringLiteral("calclex.l"));
  Form.LexSlot.Memo->SetLines(Lex);
  Form.YaccSlot.OpenDialog->SetFileName(Window + QStringLiteral("calc.y"));
  Form.YaccSlot.Memo->SetLines(Yacc);
  Form.Features->Get<TRunFeature>().RunPanel->InputEdit->setPlainText(QStringLiteral("2+3*4"));

  const QString G = Quoted(Generators);
  const QString Script =
      QStringLiteral(
          "cd %1 && rm -f out/calc && %2/lex calclex.l >/dev/null && "
          "%2/yacc calc.y >/dev/null && fpc -FUout -FEout calc.pas >/dev/null && "
          "printf '2+3*4' | out/calc")
          .arg(Quoted(Shell), G);

  // One round of each first: the compiler's and the tools' files are then in the cache.
  if (WindowRound(Form) < 0 || ShellRound(Script) < 0) {
    std::fprintf(
        stderr, "zarn-run-bench: the calculator did not print 14\n%s\n",
        Form.Features->Get<TRunFeature>().RunPanel->OutputText().toLocal8Bit().constData());
    return 1;
  }
  std::vector<double> WindowMs;
  std::vector<double> ShellMs;
  for (int I = 0; I < Rounds; ++I) {
    WindowMs.push_back(WindowRound(Form));
    ShellMs.push_back(ShellRound(Script));
    if (WindowMs.back() < 0 || ShellMs.back() < 0) {
      std::fprintf(stderr, "zarn-run-bench: a round did not print 14\n");
      return 1;
    }
  }
  // Each round's pair ran back to back: the median of their ratios is the least disturbed by
  // the machine's load changing between rounds.
  std::vector<double> Ratios;
  for (size_t I = 0; I < WindowMs.size(); ++I) Ratios.push_back(WindowMs[I] / ShellMs[I]);
  std::printf("build and run of the calculator, %d rounds\n", Rounds);
  std::printf("                                        median    fastest\n");
  std::printf("  workbench (F9, out of date)          %7.1f ms %7.1f ms\n", Median(WindowMs),
              *std::min_element(WindowMs.begin(), WindowMs.end()));
  std::printf("  shell (lex, yacc, fpc, the program)  %7.1f ms %7.1f ms\n", Median(ShellMs),
              *std::min_element(ShellMs.begin(), ShellMs.end()));
  std::printf("  workbench / shell, median of rounds  %7.2f      (target: at most 1.2)\n",
              Median(Ratios));
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-run-bench", "zarn-run-bench [--rounds N]", Argc, Argv,
                   [&] { return Bench(Argc, Argv); });
}
