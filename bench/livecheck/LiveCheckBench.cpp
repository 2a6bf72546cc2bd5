// Live-check bench, in the real main window (offscreen unless a platform is chosen):
//  1. typing into a 200,000-line grammar on the Yacc page with "Check while typing" on and
//     off, alternating blocks of keystrokes in the same run; before each block the typing
//     pauses long enough for a check to start, so the "on" blocks include ending it;
//  2. pause-to-markers: from the end of the pause (what the timer runs) to the markers set, on
//     corpus grammars, beside the generator's own run on the same text with the same switches
//     (the generator script started on a file, waited for); the markers include the
//     conflicts read from the listing.
//
//  3. keys 380-560 ms apart on thinksql-Sql.y grown to the same size, alternately with
//     checking on and off: each key lands while the check of the last pause runs; the median
//     and the worst keystroke, and the window's thread's CPU time between two keys (the work a
//     pause starts, on that thread).
//
//   zarn-livecheck-bench [--lines N] [--blocks N] [--keys N] [--spaced N] [--rounds N]
//                        [GRAMMAR...]
//
// Without grammars: tply-pas.y and thinksql-Sql.y of ZARN_CORPUS (default /work/shared/corpus).
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "AppDir.h"
#include "BenchMain.h"
#include "BenchQt.h"
#include "DCMemo.h"
#include "Diagnostics.h"
#include "Feature.h"
#include "LMDStarter.h"
#include "LiveCheck.h"
#include "MemoMarkers.h"
#include "MessagesFeature.h"
#include "SourceFile.h"
#include "ZarnMain.h"

namespace {

using SB = QsciScintillaBase;

double Mean(const std::vector<double>& Values) {
  return Values.empty() ? 0
                        : std::accumulate(Values.begin(), Values.end(), 0.0) /
                              static_cast<double>(Values.size());
}

QStringList GrammarText(int Lines) {
  QStringList Source;
  QDirIterator It(QDir(Corpus()).filePath(QStringLiteral("yacc")), {QStringLiteral("*.y")},
                  QDir::Files);
  QStringList Files;
  while (It.hasNext()) Files << It.next();
  Files.sort();
  for (const QString& File : Files) Source += ReadSourceFile(File).Lines;
  if (Source.isEmpty())
    for (int I = 0; I < 50; ++I) Source << QStringLiteral("rule%1 : item%1 ';' ;").arg(I);
  QStringList Result;
  Result.reserve(Lines);
  while (Result.size() < Lines) Result += Source.mid(0, Lines - Result.size());
  return Result;
}

// Lets the event loop run for a while (the typist's pause).
void Pause(int Ms) {
  QElapsedTimer Timer;
  Timer.start();
  while (Timer.elapsed() < Ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The window's thread's CPU time so far, in ms.
double ThreadCpuMs() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) * 1e3 + static_cast<double>(Now.tv_nsec) / 1e6;
}

// Waits in the event loop without spinning, so the thread's CPU time is what the window did.
void Idle(int Ms) {
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// thinksql-Sql.y repeated to Lines lines (the corpus' other grammars when it is missing).
QStringList GrownGrammar(int Lines) {
  const QString File = QDir(Corpus()).filePath(QStringLiteral("yacc/thinksql-Sql.y"));
  if (!QFileInfo::exists(File)) return GrammarText(Lines);
  const QStringList Source = ReadSourceFile(File).Lines;
  QStringList Result;
  Result.reserve(Lines);
  while (Result.size() < Lines) Result += Source.mid(0, Lines - Result.size());
  return Result;
}

struct TSpaced {
  std::vector<double> On, Off;        // each keystroke with the work it left for the event loop
  std::vector<double> CpuOn, CpuOff;  // the window thread's CPU between one key and the next
};

// Keystrokes 380-560 ms apart (each lands while the check of the last pause runs), one at a
// time alternately with checking on and off; between two keys the window's thread only waits.
TSpaced SpacedTyping(TZarnMainForm& Form, int Keys) {
  TDCMemo& Memo = *Form.MemoYacc;
  TMessagesFeature& Messages = Form.Features->Get<TMessagesFeature>();
  TSpaced Result;
  Memo.SendScintilla(SB::SCI_GOTOPOS, 0);
  unsigned Seed = 12345;
  for (int Key = 0; Key < 2 * Keys; ++Key) {
    const bool On = (Key / 2) % 2 == 0;  // pairs, so each side follows each side
    if (Messages.CheckWhileTyping1->isChecked() != On) {
      Messages.CheckWhileTyping1->setChecked(On);
      Messages.SetLiveChecking(On);
      Idle(1200);  // the switch's own check ends first
    }
    QElapsedTimer Timer;
    Timer.start();
    QTest::keyClick(&Memo, Qt::Key_X);
    Memo.viewport()->repaint();
    QCoreApplication::processEvents();
    (On ? Result.On : Result.Off).push_back(Ms(Timer));
    const double Cpu = ThreadCpuMs();
    Seed = Seed * 1103515245u + 12345u;
    Idle(380 + static_cast<int>((Seed >> 16) % 181));
    (On ? Result.CpuOn : Result.CpuOff).push_back(ThreadCpuMs() - Cpu);
  }
  return Result;
}

struct TTyping {
  std::vector<double> On, Off;            // to the paint that shows the character
  std::vector<double> OnAfter, OffAfter;  // with the work the keystroke left for the event loop
};

// Blocks of keystrokes in the middle of the text, alternately with checking on and off.
TTyping Typing(TZarnMainForm& Form, int Blocks, int Keys) {
  TDCMemo& Memo = *Form.MemoYacc;
  TTyping Result;
  const long Middle = Memo.lines() / 2;
  for (int Block = 0; Block < Blocks; ++Block) {
    const bool On = Block % 2 == 0;
    Form.Features->Get<TMessagesFeature>().CheckWhileTyping1->setChecked(On);
    Form.Features->Get<TMessagesFeature>().SetLiveChecking(On);
    Memo.SendScintilla(SB::SCI_GOTOPOS, Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, Middle));
    Memo.viewport()->repaint();
    Pause(TLiveCheck::DefaultPauseMs + 150);  // with checking on, a check is running now
    for (int Key = 0; Key < Keys; ++Key) {
      QElapsedTimer Timer;
      Timer.start();
      QTest::keyClick(&Memo, Qt::Key_X);
      Memo.viewport()->repaint();
      (On ? Result.On : Result.Off).push_back(Ms(Timer));
      QCoreApplication::processEvents();
      (On ? Result.OnAfter : Result.OffAfter).push_back(Ms(Timer));
    }
  }
  return Result;
}

struct TLatency {
  std::vector<double> Check, Generator;
  std::vector<double> Stall;  // the part spent on the window's thread before the tool runs
  std::vector<double> Cpu;    // the window thread's CPU from the end of the pause to the markers
  int Marks = 0;
};

// Pause-to-markers beside the generator's own run on the same bytes, alternately.
TLatency Latency(TZarnMainForm& Form, const QString& Grammar, int Rounds) {
  TLatency Result;
  TDocumentSlot& Slot = Form.YaccSlot;
  const TMessagesFeature& Messages = Form.Features->Get<TMessagesFeature>();
  const TSourceText Source = ReadSourceFile(Grammar);
  Slot.Memo->SetLines(Source.Lines);
  Slot.Encoding = Source.Encoding;
  QSignalSpy Checked(&Messages.LiveCheckOf(Slot), &TLiveCheck::Checked);
  QTemporaryDir Own;
  const QString File = QDir(Own.path()).filePath(QStringLiteral("grammar.y"));
  {
    QFile Out(File);
    if (!Out.open(QIODevice::WriteOnly)) return Result;
    Out.write(EncodeSource(Source.Lines, Source.Encoding, File));
  }
  const QString Script = QDir(Form.CommandExec->SearchDir).filePath(QStringLiteral("yacc"));
  for (int Round = 0; Round <= Rounds; ++Round) {  // round 0 warms both up
    QElapsedTimer Timer;
    Timer.start();
    const double CpuBefore = ThreadCpuMs();
    Messages.LiveCheckOf(Slot).CheckNow();
    const double Stall = Ms(Timer);
    if (!Checked.wait(30000)) return Result;
    QCoreApplication::processEvents();
    const double Check = Ms(Timer);
    const double Cpu = ThreadCpuMs() - CpuBefore;
    Checked.clear();

    QProcess Tool;
    Tool.setWorkingDirectory(Own.path());
    Tool.setProcessChannelMode(QProcess::MergedChannels);
    Timer.restart();
    // With the switches the check gives it (the Yacc page's asks for the listing).
    Tool.start(Script,
               QStringList{QStringLiteral("grammar.y")} + Messages.LiveCheckOf(Slot).Switches());
    Tool.waitForFinished(30000);
    (void)Tool.readAll();
    const double Generator = Ms(Timer);
    if (Round == 0) continue;
    Result.Check.push_back(Check);
    Result.Stall.push_back(Stall);
    Result.Cpu.push_back(Cpu);
    Result.Generator.push_back(Generator);
  }
  Result.Marks = Slot.Memo->Markers().Count();
  return Result;
}

int Bench(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window reads the settings store: a private one, so the user's stays untouched.
  QTemporaryDir Home;
  qputenv("XDG_CONFIG_HOME", QDir(Home.path()).filePath(QStringLiteral("config")).toUtf8());
  QApplication App(Argc, Argv);
  int Lines = 200000, Blocks = 16, Keys = 20, Rounds = 9, Spaced = 24;
  QStringList Grammars;
  const QStringList Args = App.arguments().mid(1);
  for (int I = 0; I < Args.size(); ++I) {
    const auto Next = [&] { return I + 1 < Args.size() ? Args[++I].toInt() : 0; };
    if (Args[I] == QLatin1String("--lines"))
      Lines = Next();
    else if (Args[I] == QLatin1String("--blocks"))
      Blocks = std::max(2, Next());
    else if (Args[I] == QLatin1String("--keys"))
      Keys = std::max(1, Next());
    else if (Args[I] == QLatin1String("--spaced"))
      Spaced = std::max(2, Next());
    else if (Args[I] == QLatin1String("--rounds"))
      Rounds = std::max(1, Next());
    else if (IsOption(Args[I].toStdString()))
      throw EBenchUsage("no such option: " + Args[I].toStdString());
    else
      Grammars << Args[I];
  }
  const bool Given = !Grammars.isEmpty();
  if (!Given)
    for (const char* Name : {"tply-pas.y", "thinksql-Sql.y"})
      Grammars << QDir(Corpus()).filePath(QStringLiteral("yacc/") + QLatin1String(Name));
  // And thinksql-Sql.y grown to the typing's size, written as Save would.
  QTemporaryDir GrownDir;
  if (!Given) {
    const QString Grown =
        QDir(GrownDir.path()).filePath(QStringLiteral("thinksql-%1.y").arg(Lines));
    QFile Out(Grown);
    if (Out.open(QIODevice::WriteOnly) &&
        Out.write(EncodeSource(GrownGrammar(Lines), TTextEncoding::teUtf8, Grown)) > 0) {
      Out.close();
      Grammars << Grown;
    }
  }
  // A grammar that cannot be read says so now, not after the typing part.
  for (const QString& Grammar : Grammars) (void)ReadSourceFile(Grammar);

  SetAppDir(QCoreApplication::applicationDirPath());
  TZarnMainForm Form;
  if (Form.CommandExec->SearchDir.isEmpty()) {
    std::fprintf(stderr, "no generator scripts beside %s\n", qPrintable(AppDir));
    return 1;
  }
  Form.resize(900, 700);
  Form.show();
  (void)QTest::qWaitForWindowExposed(&Form);
  Form.PageControl1->setCurrentWidget(Form.SheetYacc);

  Form.MemoYacc->SetLines(GrammarText(Lines));
  Form.MemoYacc->setFocus();
  const TTyping Typed = Typing(Form, Blocks, Keys);

  std::printf("live-check bench: platform %s\n", qPrintable(QGuiApplication::platformName()));
  std::printf("typing, %d lines, %d blocks of %d keystrokes (alternately on and off):\n", Lines,
              Blocks, Keys);
  const auto Row = [](const char* Name, const std::vector<double>& On,
                      const std::vector<double>& Off, double (*Of)(const std::vector<double>&)) {
    std::printf("  %-30s on %7.2f ms   off %7.2f ms   ratio on/off %5.2f\n", Name, Of(On), Of(Off),
                Of(On) / Of(Off));
  };
  const auto MedianOf = [](const std::vector<double>& V) { return Median(V); };
  Row("to the paint, median", Typed.On, Typed.Off, MedianOf);
  Row("to the paint, mean", Typed.On, Typed.Off, Mean);
  Row("with the work after it, median", Typed.OnAfter, Typed.OffAfter, MedianOf);
  Row("with the work after it, mean", Typed.OnAfter, Typed.OffAfter, Mean);
  std::printf("  %-30s on %7.2f ms   off %7.2f ms   ratio on/off %5.2f\n", "to the paint, worst",
              *std::max_element(Typed.On.begin(), Typed.On.end()),
              *std::max_element(Typed.Off.begin(), Typed.Off.end()),
              *std::max_element(Typed.On.begin(), Typed.On.end()) /
                  *std::max_element(Typed.Off.begin(), Typed.Off.end()));
  std::printf("  (target: on/off <= 1.1)\n");

  // Keys far apart on thinksql-Sql.y grown to the same size: each lands during a check.
  Form.MemoYacc->SetLines(GrownGrammar(Lines));
  Idle(1500);
  const TSpaced Far = SpacedTyping(Form, Spaced);
  const auto Worst = [](const std::vector<double>& V) {
    return V.empty() ? 0.0 : *std::max_element(V.begin(), V.end());
  };
  std::printf("keys 380-560 ms apart on thinksql-Sql.y grown to %d lines, %d each on and off:\n",
              Lines, Spaced);
  std::printf("  %-30s on %7.2f ms   off %7.2f ms   ratio on/off %5.2f (target <= 1.1)\n",
              "keystroke, median", Median(Far.On), Median(Far.Off),
              Median(Far.On) / Median(Far.Off));
  std::printf("  %-30s on %7.2f ms   off %7.2f ms   (target: on <= 16 ms)\n", "keystroke, worst",
              Worst(Far.On), Worst(Far.Off));
  std::printf("  %-30s on %7.2f ms   off %7.2f ms   ratio on/off %5.2f (target: on <= 10 ms)\n",
              "window CPU per pause, median", Median(Far.CpuOn), Median(Far.CpuOff),
              Median(Far.CpuOn) / Median(Far.CpuOff));
  std::printf("  %-30s on %7.2f ms   off %7.2f ms\n", "window CPU per pause, worst",
              Worst(Far.CpuOn), Worst(Far.CpuOff));

  Form.Features->Get<TMessagesFeature>().CheckWhileTyping1->setChecked(true);
  Form.Features->Get<TMessagesFeature>().SetLiveChecking(true);
  std::printf("pause to markers, median of %d rounds (a warm-up round first):\n", Rounds);
  for (const QString& Grammar : Grammars) {
    const TLatency L = Latency(Form, Grammar, Rounds);
    if (L.Check.empty()) {
      std::printf("  %-16s no result\n", qPrintable(QFileInfo(Grammar).fileName()));
      continue;
    }
    std::printf(
        "  %-16s check %7.2f ms  generator %7.2f ms  ratio %5.2f (target <= 1.5)  window's "
        "share before the run %5.2f ms, its CPU to the markers %5.2f ms, %d marks\n",
        qPrintable(QFileInfo(Grammar).fileName()), Median(L.Check), Median(L.Generator),
        Median(L.Check) / Median(L.Generator), Median(L.Stall), Median(L.Cpu), L.Marks);
  }
  // The window's share of a check on the big text: the work done on its thread when the
  // pause ends (reading and encoding the text, starting the check).
  Form.MemoYacc->SetLines(GrammarText(Lines));
  TLiveCheck& YaccCheck = Form.Features->Get<TMessagesFeature>().LiveCheckOf(Form.YaccSlot);
  YaccCheck.SetEnabled(true);
  std::vector<double> Stalls;
  for (int Round = 0; Round < 5; ++Round) {
    QElapsedTimer Timer;
    Timer.start();
    YaccCheck.CheckNow();
    Stalls.push_back(Ms(Timer));
    Pause(20);
  }
  std::printf("end of the pause on %d lines (window's thread): %.2f ms, keystroke off %.2f ms\n",
              Lines, Median(Stalls), Median(Typed.Off));
  YaccCheck.SetEnabled(false);
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain(
      "zarn-livecheck-bench",
      "zarn-livecheck-bench [--lines N] [--blocks N] [--keys N] [--spaced N] [--rounds N] "
      "[GRAMMAR...]",
      Argc, Argv, [&] { return Bench(Argc, Argv); });
}
