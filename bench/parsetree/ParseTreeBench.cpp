// Parse tree bench, on the calculator with its scanner:
//  1. an input of about 10,000 tokens, changed each round: the time from the change to the tree
//     in the panel (no rebuild: the sources stay), beside the time the program built from the
//     same sources by the generators and fpc takes to read the same input by itself; medians
//     and their ratio (target at most 1.5);
//  2. an input whose tree has about 200,000 nodes: the longest stall of the window's thread
//     (a timer every 2 ms records the gaps) while the tree is read, shown and scrolled through
//     to its end (target at most 50 ms).
//
//   zarn-parsetree-bench [--rounds N]      (default 15)
//
// Runs headless (offscreen unless a platform is chosen), with private XDG folders.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "AppDir.h"
#include "BenchMain.h"
#include "DCMemo.h"
#include "DocumentSlot.h"
#include "Feature.h"
#include "FileDialogs.h"
#include "ParseTreeFeature.h"
#include "RunFeature.h"
#include "RunPanel.h"
#include "SourceFile.h"
#include "ZarnMain.h"

namespace {

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

// Numbers and operators, a dozen a line (the lexer library reads at most 255 characters of a
// line); Tokens of them, the number Variant changed so that each round's input differs.
QString Input(int Tokens, int Variant) {
  QString Text;
  for (int I = 0; I < Tokens / 2; ++I) {
    Text += QString::number((I * 7 + Variant) % 90 + 1);
    Text += (I + 1 == Tokens / 2) ? QStringLiteral("\n")
                                  : (I % 3 ? QStringLiteral("+") : QStringLiteral("*"));
    if (I % 12 == 11) Text += QLatin1Char('\n');
  }
  return Text;
}

bool WaitTree(TParseTreeFeature& Tree) {
  QEventLoop Loop;
  bool Shown = false;
  const auto Done = QObject::connect(&Tree, &TParseTreeFeature::TreeShown, &Loop, [&] {
    Shown = true;
    Loop.quit();
  });
  QTimer::singleShot(300000, &Loop, &QEventLoop::quit);
  Loop.exec();
  QObject::disconnect(Done);
  return Shown;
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
  QTemporaryDir Home;
  qputenv("XDG_CACHE_HOME", (Home.path() + "/cache").toUtf8());
  qputenv("XDG_DATA_HOME", (Home.path() + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (Home.path() + "/config").toUtf8());
  QApplication App(Argc, Argv);
  const QString Src = Home.path() + "/src/";
  QDir().mkpath(Src);
  QFile::copy(ZARN_CALC_DIR "/calc.y", Src + "calc.y");
  QFile::copy(ZARN_CALC_DIR "/calc.l", Src + "calclex.l");
  SetAppDir(QCoreApplication::applicationDirPath() + "/");

  // The program as the generators and fpc make it, without the workbench.
  const QString Plain = Home.path() + "/plain/";
  QDir().mkpath(Plain);
  QFile::copy(Src + "calc.y", Plain + "calc.y");
  QFile::copy(Src + "calclex.l", Plain + "calclex.l");
  const QString Gen = QCoreApplication::applicationDirPath() + "/generators/";
  QProcess Make;
  Make.setWorkingDirectory(Plain);
  Make.start("/bin/sh", {"-c", "'" + Gen + "lex' calclex.l && '" + Gen +
                                   "yacc' calc.y && fpc -ocalc calc.pas"});
  Make.waitForFinished(-1);
  if (!QFile::exists(Plain + "calc"))
    throw std::runtime_error("the plain calculator did not build");

  TZarnMainForm Form;
  Form.show();
  Form.YaccSlot.OpenFile(Src + "calc.y");
  Form.LexSlot.OpenFile(Src + "calclex.l");
  TParseTreeFeature& Tree = Form.Features->Get<TParseTreeFeature>();
  TRunPanel& Run = *Form.Features->Get<TRunFeature>().RunPanel;
  Run.show();
  Tree.Panel->show();
  Run.InputEdit->setPlainText(Input(10000, 0));
  Tree.Refresh();
  if (!WaitTree(Tree) || !Tree.Panel->Model->Snapshot())
    throw std::runtime_error("no tree: " + Tree.Panel->StatusLabel->text().toStdString());

  std::vector<double> Panel, Program;
  for (int R = 1; R <= Rounds; ++R) {
    const QString Text = Input(10000, R);
    QElapsedTimer Clock;
    Clock.start();
    Run.InputEdit->setPlainText(Text);
    Tree.Refresh();
    if (!WaitTree(Tree)) throw std::runtime_error("the tree did not come");
    Panel.push_back(static_cast<double>(Clock.nsecsElapsed()) / 1e6);
    if (!Tree.Panel->StatusLabel->text().startsWith("Accepted"))
      throw std::runtime_error(Tree.Panel->StatusLabel->text().toStdString());

    QFile In(Plain + "input.txt");
    In.open(QIODevice::WriteOnly);
    In.write(Text.toUtf8());
    In.close();
    QProcess P;
    P.setStandardInputFile(Plain + "input.txt");
    P.setStandardOutputFile(QProcess::nullDevice());
    Clock.restart();
    P.start(Plain + "calc", {});
    P.waitForFinished(-1);
    Program.push_back(static_cast<double>(Clock.nsecsElapsed()) / 1e6);
  }
  const auto* Shown = Tree.Panel->Model->Snapshot();
  std::printf("input of %zu tokens, %d rounds\n", Shown->Outcome.Tokens.size(), Rounds);
  std::printf("  change to tree in the panel: median %.1f ms\n", Median(Panel));
  std::printf("  the program's own run:       median %.1f ms\n", Median(Program));
  std::printf("  ratio: %.2f (target at most 1.5)\n", Median(Panel) / Median(Program));

  // The longest stall with a large tree.
  QElapsedTimer Gaps;
  double Longest = 0;
  qint64 Last = 0;
  QTimer Tick;
  Tick.setInterval(2);
  QObject::connect(&Tick, &QTimer::timeout, [&] {
    const qint64 Now = Gaps.nsecsElapsed();
    Longest = std::max(Longest, static_cast<double>(Now - Last) / 1e6);
    Last = Now;
  });
  Run.InputEdit->setPlainText(Input(100000, 3));
  Gaps.start();
  Tick.start();
  Tree.Refresh();
  if (!WaitTree(Tree)) throw std::runtime_error("the large tree did not come");
  QTreeView& View = *Tree.Panel->TreeView;
  View.expandToDepth(3);
  for (int Page = 0; Page < 50; ++Page) {
    View.verticalScrollBar()->setValue(View.verticalScrollBar()->maximum() * Page / 49);
    QCoreApplication::processEvents();
  }
  Tick.stop();
  std::printf(
      "tree of %zu nodes: longest stall of the window's thread %.1f ms (target at most 50)\n",
      Tree.Panel->Model->Snapshot()->Outcome.Result.Nodes.size(), Longest);
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-parsetree-bench", "zarn-parsetree-bench [--rounds N]", Argc, Argv,
                   [&] { return Bench(Argc, Argv); });
}
