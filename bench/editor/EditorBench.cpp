// Editor bench: opens a 200,000-line text in TDCMemo and in plain QScintilla, in the same run,
// and reports load plus first paint, memory, and one keystroke at the top and at the bottom;
// then the coloured cases with the Lex and Yacc scanners: load plus first paint, a keystroke at
// the top that opens a comment, the jump to the end after it, and a keystroke at the bottom.
//
//   zarn-editor-bench [--lines N] [--rounds N] [--repeat N] [FILE...]
//
// --rounds: keystrokes per median (15); --repeat: runs of each case, medians reported (3).
//   zarn-editor-bench --case plain|memo|yacc|lex ...   (one case; what the first form runs)
//
// Without files the text is made of the grammars in ZARN_CORPUS (default
// /work/shared/corpus), lex sources for the Lex case and yacc sources for the others,
// repeated up to the line count. Runs headless (offscreen unless a platform is chosen).
#include <Qsci/qsciscintilla.h>

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "DCMemo.h"
#include "LexColorParse.h"
#include "MemoColourer.h"
#include "YaccColorParse.h"

namespace {

using SB = QsciScintillaBase;

long ResidentBytes() {
  QFile Statm(QStringLiteral("/proc/self/statm"));
  if (!Statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> Fields = Statm.readAll().split(' ');
  return Fields.size() > 1 ? Fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

QStringList ReadLines(const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return {};
  QString Text = QString::fromLatin1(File.readAll());
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Text.split(QLatin1Char('\n'));
}

QStringList MakeText(const QStringList& Files, int Lines) {
  QStringList Source;
  for (const QString& F : Files) Source += ReadLines(F);
  if (Source.isEmpty())
    for (int I = 0; I < 50; ++I)
      Source << QStringLiteral("rule%1 : item%1 ';' { $$ = %1; }").arg(I);
  QStringList Result;
  Result.reserve(Lines);
  while (Result.size() < Lines) Result += Source.mid(0, Lines - Result.size());
  return Result;
}

QStringList CorpusFiles(const QString& Kind) {
  QString Root = qEnvironmentVariable("ZARN_CORPUS", QStringLiteral("/work/shared/corpus"));
  QStringList Result;
  QDirIterator It(QDir(Root).filePath(Kind), QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) Result << It.next();
  Result.sort();
  return Result;
}

double Ms(QElapsedTimer& Timer) { return static_cast<double>(Timer.nsecsElapsed()) / 1e6; }

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

struct TResult {
  double LoadMs = 0;
  double MemoryMb = 0;
  double TopKeyMs = 0;
  double BottomKeyMs = 0;
  double OpenerKeyMs = 0;  // coloured: the keystroke at the top that opens a comment
  double JumpMs = 0;       // coloured: Ctrl+End right after it
  long Scanned = 0;        // coloured: lines scanned in all
};

class TBench {
 public:
  TBench(const QStringList& Text, int Rounds) : FText(Text), FRounds(Rounds) {}

  // Editor: a fresh editor in a window; Configure attaches a scanner if any.
  TResult Run(const std::function<QsciScintilla*(QWidget*)>& Make, const char* Opener) {
    TResult R;
    QMainWindow Window;
    Window.resize(800, 600);
    Window.show();
    (void)QTest::qWaitForWindowExposed(&Window);
    const long MemoryBefore = ResidentBytes();
    QElapsedTimer Timer;
    Timer.start();
    QsciScintilla* Editor = Make(&Window);
    Window.setCentralWidget(Editor);
    if (auto* Memo = qobject_cast<TDCMemo*>(Editor))
      Memo->SetLines(FText);
    else
      Editor->setText(FText.join(QLatin1Char('\n')));
    Editor->setFocus();
    QApplication::processEvents();
    Editor->viewport()->repaint();
    R.LoadMs = Ms(Timer);
    R.MemoryMb = static_cast<double>(ResidentBytes() - MemoryBefore) / (1 << 20);

    if (Opener) {
      // The keystroke that completes a comment opener at the top (the opener is taken out
      // again between rounds), then the jump to the end with the last opener in place.
      std::vector<double> Times;
      for (int I = 0; I < FRounds; ++I) {
        if (I > 0) {
          QTest::keyClick(Editor, Qt::Key_Backspace);
          QTest::keyClick(Editor, Qt::Key_Backspace);
          Editor->viewport()->repaint();
        }
        GoTo(*Editor, 0);
        QTest::keyClick(Editor, Opener[0]);
        Editor->viewport()->repaint();
        Timer.restart();
        QTest::keyClick(Editor, Opener[1]);
        Editor->viewport()->repaint();
        Times.push_back(Ms(Timer));
      }
      R.OpenerKeyMs = Median(Times);
      Timer.restart();
      QTest::keyClick(Editor, Qt::Key_End, Qt::ControlModifier);
      Editor->viewport()->repaint();
      R.JumpMs = Ms(Timer);
    }
    R.TopKeyMs = Keystrokes(*Editor, 2);
    R.BottomKeyMs = Keystrokes(*Editor, static_cast<long>(FText.size()) - 5);
    if (auto* Memo = qobject_cast<TDCMemo*>(Editor)) {
      R.Scanned = Memo->Colourer()->ScannedLines();
      Memo->SetSyntaxParser(nullptr);
    }
    return R;
  }

 private:
  static void GoTo(QsciScintilla& Editor, long Line) {
    Editor.SendScintilla(SB::SCI_GOTOPOS, Editor.SendScintilla(SB::SCI_POSITIONFROMLINE, Line));
    Editor.viewport()->repaint();
  }
  // The median time of one typed character, with the paint that shows it.
  double Keystrokes(QsciScintilla& Editor, long Line) {
    GoTo(Editor, Line);
    std::vector<double> Times;
    QElapsedTimer Timer;
    for (int I = 0; I < FRounds; ++I) {
      Timer.restart();
      QTest::keyClick(&Editor, Qt::Key_X);
      Editor.viewport()->repaint();
      Times.push_back(Ms(Timer));
    }
    return Median(Times);
  }

  QStringList FText;
  int FRounds;
};

QFont MemoFont() {
  QFont Font(QStringLiteral("Courier New"));
  Font.setStyleHint(QFont::TypeWriter);
  Font.setPixelSize(13);
  return Font;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(Argc, Argv);
  int Lines = 200000, Rounds = 15, Repeat = 3;
  QStringList Files;
  QString Case;
  QStringList Args = App.arguments().mid(1);
  for (int I = 0; I < Args.size(); ++I) {
    if (Args[I] == QLatin1String("--case") && I + 1 < Args.size())
      Case = Args[++I];
    else if (Args[I] == QLatin1String("--lines") && I + 1 < Args.size())
      Lines = Args[++I].toInt();
    else if (Args[I] == QLatin1String("--repeat") && I + 1 < Args.size())
      Repeat = std::max(1, Args[++I].toInt());
    else if (Args[I] == QLatin1String("--rounds") && I + 1 < Args.size())
      Rounds = Args[++I].toInt();
    else
      Files << Args[I];
  }
  const QStringList YaccText =
      MakeText(Files.isEmpty() ? CorpusFiles(QStringLiteral("yacc")) : Files, Lines);
  const QStringList LexText =
      MakeText(Files.isEmpty() ? CorpusFiles(QStringLiteral("lex")) : Files, Lines);

  // Each case runs in a process of its own, so that memory and first-use costs (fonts, caches)
  // are measured alike for every case.
  if (!Case.isEmpty()) {
    TBench Yacc(YaccText, Rounds), Lex(LexText, Rounds);
    TResult R;
    TYaccParser YaccParser;
    TLexParser LexParser;
    if (Case == QLatin1String("plain"))
      R = Yacc.Run(
          [](QWidget* P) {
            auto* E = new QsciScintilla(P);
            E->setUtf8(true);
            E->setFont(MemoFont());
            return E;
          },
          nullptr);
    else if (Case == QLatin1String("memo"))
      R = Yacc.Run([](QWidget* P) { return new TDCMemo(P); }, nullptr);
    else if (Case == QLatin1String("memo-lex"))
      R = Lex.Run([](QWidget* P) { return new TDCMemo(P); }, nullptr);
    else if (Case == QLatin1String("yacc"))
      R = Yacc.Run(
          [&YaccParser](QWidget* P) {
            auto* M = new TDCMemo(P);
            M->UseYaccTextStyles();
            M->SetSyntaxParser(&YaccParser);
            return M;
          },
          "/*");
    else if (Case == QLatin1String("lex"))
      R = Lex.Run(
          [&LexParser](QWidget* P) {
            auto* M = new TDCMemo(P);
            M->SetSyntaxParser(&LexParser);
            return M;
          },
          "(*");
    std::printf("RESULT %f %f %f %f %f %f %ld\n", R.LoadMs, R.MemoryMb, R.TopKeyMs, R.BottomKeyMs,
                R.OpenerKeyMs, R.JumpMs, R.Scanned);
    return 0;
  }
  const auto RunOnce = [&](const char* Name) {
    QProcess Child;
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--case"), QString::fromLatin1(Name)} + Args);
    Child.waitForFinished(-1);
    TResult R;
    for (const QByteArray& Line : Child.readAllStandardOutput().split('\n'))
      if (Line.startsWith("RESULT "))
        std::sscanf(Line.constData(), "RESULT %lf %lf %lf %lf %lf %lf %ld", &R.LoadMs, &R.MemoryMb,
                    &R.TopKeyMs, &R.BottomKeyMs, &R.OpenerKeyMs, &R.JumpMs, &R.Scanned);
    return R;
  };
  // The median of every figure over the repeated runs of a case.
  const auto RunCase = [&](const char* Name) {
    std::vector<TResult> Runs;
    for (int I = 0; I < Repeat; ++I) Runs.push_back(RunOnce(Name));
    const auto Mid = [&Runs](double TResult::*Field) {
      std::vector<double> V;
      for (const TResult& R : Runs) V.push_back(R.*Field);
      return Median(V);
    };
    TResult R;
    R.LoadMs = Mid(&TResult::LoadMs);
    R.MemoryMb = Mid(&TResult::MemoryMb);
    R.TopKeyMs = Mid(&TResult::TopKeyMs);
    R.BottomKeyMs = Mid(&TResult::BottomKeyMs);
    R.OpenerKeyMs = Mid(&TResult::OpenerKeyMs);
    R.JumpMs = Mid(&TResult::JumpMs);
    R.Scanned = Runs.empty() ? 0 : Runs.front().Scanned;
    return R;
  };
  const TResult Plain = RunCase("plain");
  const TResult Memo = RunCase("memo");
  const TResult MemoLex = RunCase("memo-lex");
  const TResult YaccColoured = RunCase("yacc");
  const TResult LexColoured = RunCase("lex");

  std::printf("editor bench: %d lines, %d keystrokes per median, median of %d runs, platform %s\n",
              Lines, Rounds, Repeat, qPrintable(QGuiApplication::platformName()));
  std::printf("%-22s %10s %9s %10s %10s %10s %10s %9s\n", "case", "load+paint", "memory", "key top",
              "key bottom", "opener", "jump end", "scanned");
  const auto Row = [](const char* Name, const TResult& R) {
    std::printf("%-22s %8.1fms %7.1fMB %8.2fms %8.2fms %8.2fms %8.1fms %9ld\n", Name, R.LoadMs,
                R.MemoryMb, R.TopKeyMs, R.BottomKeyMs, R.OpenerKeyMs, R.JumpMs, R.Scanned);
  };
  Row("plain QScintilla", Plain);
  Row("TDCMemo (yacc text)", Memo);
  Row("TDCMemo (lex text)", MemoLex);
  Row("TDCMemo + TYaccParser", YaccColoured);
  Row("TDCMemo + TLexParser", LexColoured);
  std::printf("\nratios (same run):\n");
  std::printf("  TDCMemo load / plain load                 %6.2f  (target <= 1.5)\n",
              Memo.LoadMs / Plain.LoadMs);
  std::printf("  TDCMemo key bottom / key top              %6.2f  (target <= 2)\n",
              Memo.BottomKeyMs / Memo.TopKeyMs);
  std::printf("  plain key bottom / key top                %6.2f\n",
              Plain.BottomKeyMs / Plain.TopKeyMs);
  std::printf("  plain key bottom / TDCMemo key bottom     %6.2f\n",
              Plain.BottomKeyMs / Memo.BottomKeyMs);
  // Each coloured case against the uncoloured editor holding the same text.
  for (const auto& [Name, R, Base] :
       {std::tuple{"yacc", YaccColoured, Memo}, std::tuple{"lex", LexColoured, MemoLex}}) {
    std::printf("  %-4s coloured load / uncoloured load      %6.2f  (same text)\n", Name,
                R.LoadMs / Base.LoadMs);
    std::printf("  %-4s opener key / uncoloured key top      %6.2f  (target <= 2)\n", Name,
                R.OpenerKeyMs / Base.TopKeyMs);
    std::printf("  %-4s coloured key top / uncoloured        %6.2f  (target <= 2)\n", Name,
                R.TopKeyMs / Base.TopKeyMs);
    std::printf("  %-4s coloured key bottom / uncoloured     %6.2f  (target <= 2)\n", Name,
                R.BottomKeyMs / Base.BottomKeyMs);
    std::printf("  %-4s jump to end after opener / load      %6.2f\n", Name, R.JumpMs / R.LoadMs);
  }
  return 0;
}
