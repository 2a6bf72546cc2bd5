// Editor bench: the source editor on its real paths, each figure beside a baseline measured in
// the same run.
//
//   zarn-editor-bench [--repeat N] [--rounds N] [--only CASE]...
//
// --repeat: runs of each case, each in a process of its own, medians reported (3); --rounds:
// keystrokes per run, median taken (15); --only: open, longline, keys, jump, replace or
// unindent (all of them when not given). Runs headless (offscreen unless a platform is chosen).
//
// The cases:
// - open: a file of 200,000 and of 1,000,000 lines (LF, and CR LF as the workbench writes them)
//   opened through the document's Open into the coloured Yacc editor, shown and painted,
//   against a plain QScintilla program that reads the same file and shows it in the same font
//   size in points; time and memory growth.
// - longline: typing and Backspace in the middle of one line of 20 KB, 200 KB and 2 MB,
//   coloured, against plain QScintilla with its own C++ lexer on the same line.
// - keys: a keystroke at the end against one at the top of 200,000 coloured lines; the idle
//   colouring after the first paint (all of it and its longest slice); a comment opened at the
//   top.
// - jump: Ctrl+End in 1,000,000 coloured lines right after the first paint, against plain
//   QScintilla with its C++ lexer, and after the idle colouring.
// - replace: Replace All of 20,000 matches in 1,000,000 coloured lines (and the paint after it)
//   against one search of the whole text.
// - unindent: Backspace that unindents with every line above indented, 1,000,000 lines against
//   20,000.
//
// The texts are made of the grammars in ZARN_CORPUS (default /work/shared/corpus).
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchMain.h"
#include "BenchQt.h"
#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "FileDialogs.h"
#include "MemoColourer.h"
#include "MemoFont.h"
#include "MemoSearch.h"
#include "SearchDialogs.h"
#include "YaccColorParse.h"

namespace {

using SB = QsciScintillaBase;
using TFigures = QMap<QString, double>;

// ---------------------------------------------------------------------------------------------
// Measuring

double ResidentMb() {
  QFile Statm(QStringLiteral("/proc/self/statm"));
  if (!Statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> Fields = Statm.readAll().split(' ');
  return Fields.size() > 1 ? Fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1 << 20) : 0;
}

// The peak resident size since the last ResetPeak.
double PeakMb() {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& Line : Status.readAll().split('\n'))
    if (Line.startsWith("VmHWM:"))
      return Line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

void ResetPeak() {
  QFile Refs(QStringLiteral("/proc/self/clear_refs"));
  if (Refs.open(QIODevice::WriteOnly)) Refs.write("5");
}

void Paint(QsciScintilla& Editor) { Editor.viewport()->repaint(); }

void GoTo(QsciScintilla& Editor, long Position) {
  Editor.SendScintilla(SB::SCI_GOTOPOS, Position);
  Paint(Editor);
}

long LineStart(QsciScintilla& Editor, long Line) {
  return Editor.SendScintilla(SB::SCI_POSITIONFROMLINE, Line);
}

// The median time of a key with the paint that shows it; Between runs (untimed) after each.
double KeyMs(QsciScintilla& Editor, int Rounds, int Key,
             const std::function<void()>& Between = {}) {
  std::vector<double> Times;
  QElapsedTimer Timer;
  for (int I = 0; I < Rounds; ++I) {
    Timer.start();
    QTest::keyClick(&Editor, Qt::Key(Key));
    Paint(Editor);
    Times.push_back(Ms(Timer));
    if (Between) Between();
  }
  return Median(Times);
}

// ---------------------------------------------------------------------------------------------
// Texts

QStringList CorpusFiles(const QString& Kind) {
  const QString Root = qEnvironmentVariable("ZARN_CORPUS", QStringLiteral("/work/shared/corpus"));
  QStringList Result;
  QDirIterator It(QDir(Root).filePath(Kind), QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) Result << It.next();
  Result.sort();
  return Result;
}

// The yacc corpus as lines of bytes, line breaks taken out.
const QList<QByteArray>& CorpusLines() {
  static const QList<QByteArray> Lines = [] {
    QList<QByteArray> Result;
    for (const QString& Path : CorpusFiles(QStringLiteral("yacc"))) {
      QFile File(Path);
      if (!File.open(QIODevice::ReadOnly)) continue;
      for (QByteArray Line : File.readAll().split('\n')) {
        if (Line.endsWith('\r')) Line.chop(1);
        Result << Line;
      }
    }
    if (Result.isEmpty())
      for (int I = 0; I < 50; ++I)
        Result << QStringLiteral("rule%1 : item%1 ';' { $$ = %1; } /* note */").arg(I).toUtf8();
    return Result;
  }();
  return Lines;
}

// Count lines of the corpus, repeated; Line(I, Text) may change each line.
QByteArray MakeText(long Count, const std::function<void(long, QByteArray&)>& Edit = {}) {
  const QList<QByteArray>& Source = CorpusLines();
  QByteArray Text;
  Text.reserve(Count * 40);
  for (long I = 0; I < Count; ++I) {
    QByteArray Line = Source[I % Source.size()];
    if (Edit) Edit(I, Line);
    if (I > 0) Text += '\n';
    Text += Line;
  }
  return Text;
}

QStringList AsLines(const QByteArray& Text) {
  QStringList Lines;
  for (const QByteArray& Line : Text.split('\n')) Lines << QString::fromUtf8(Line);
  return Lines;
}

// One line of grammar text, Length bytes long.
QByteArray LongLine(long Length) {
  const QByteArray Piece = "expr : expr '+' term { $$ = $1 + $3; } /* sum */ | term 12 ; ";
  QByteArray Line;
  while (Line.size() < Length) Line += Piece;
  Line.truncate(Length);
  return Line;
}

// ---------------------------------------------------------------------------------------------
// Editors

// A shown window for the editor under test.
struct TWindow {
  QMainWindow Main;
  TWindow() {
    Main.resize(800, 600);
    Main.show();
    (void)QTest::qWaitForWindowExposed(&Main);
  }
  void Hold(QsciScintilla* Editor) {
    Main.setCentralWidget(Editor);
    Editor->setFocus();
    QApplication::processEvents();
  }
};

// The Yacc editor as the main window sets it up.
struct TYaccEditor {
  TYaccParser Parser;
  TDCMemo* Memo;
  explicit TYaccEditor(TWindow& Window) : Memo(new TDCMemo) {
    Memo->UseYaccTextStyles();
    Memo->SetSyntaxParser(&Parser);
    Window.Hold(Memo);
  }
  ~TYaccEditor() { Memo->SetSyntaxParser(nullptr); }
};

// The editor's font in the points it is drawn in, for the plain editors.
QFont PlainFont(const QWidget& Editor) {
  QFont Font = FixedPitch(CourierNew13());
  Font.setFamily(QFontInfo(Font).family());
  Font.setPointSizeF(Font.pixelSize() * 72.0 / std::max(Editor.logicalDpiY(), 1));
  return Font;
}

QsciScintilla* PlainEditor(TWindow& Window) {
  auto* Editor = new QsciScintilla;
  Editor->setUtf8(true);
  Editor->setFont(PlainFont(*Editor));
  Window.Hold(Editor);
  return Editor;
}

// Lets idle work run until the whole text is coloured; the time it took and its longest slice.
void IdleColouring(QsciScintilla& Editor, TFigures& Out, const QString& Prefix) {
  QElapsedTimer All, Slice;
  All.start();
  double Longest = 0;
  while (Editor.SendScintilla(SB::SCI_GETENDSTYLED) < Editor.SendScintilla(SB::SCI_GETLENGTH) &&
         All.elapsed() < 60000) {
    Slice.start();
    QCoreApplication::processEvents();
    Longest = std::max(Longest, Ms(Slice));
  }
  Out[Prefix + QStringLiteral("idle")] = Ms(All);
  Out[Prefix + QStringLiteral("slice")] = Longest;
}

// Answers the file dialog with a path and the replace dialog with Replace All.
class TBenchDialogs : public TDialogs {
 public:
  QString Path;
  TSearchOptions Replace;
  int MessageDlg(const TMessageRequest& Request) override {
    std::fprintf(stderr, "unexpected message: %s\n", qPrintable(Request.Text));
    return mrCancel;
  }
  bool ExecuteFileDialog(TFileRequest& Request) override {
    Request.FileName = Path;
    return true;
  }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  int ExecModal(QDialog& Dialog) override {
    if (auto* Search = qobject_cast<TSrchDialog*>(&Dialog)) Search->SetOptions(Replace);
    return mrAll;
  }
};

// ---------------------------------------------------------------------------------------------
// The cases, each run in a process of its own

// The designed open: the document slot's Open, its dialog answered with the file.
void OpenThroughReadPath(TDCMemo& Memo, const QString& Path) {
  TBenchDialogs Answers;
  Answers.Path = Path;
  TDialogsOverride Override(Answers);
  TOpenDialog OpenDialog(QStringLiteral("OpenYaccDialog"),
                         QStringLiteral("Yacc Source Files (*.y)|*.y"));
  TSaveDialog SaveDialog(QStringLiteral("SaveYaccDialog"),
                         QStringLiteral("Yacc Source Files (*.y)|*.y"));
  QToolButton SaveButton;
  QAction Save1;
  SaveButton.setEnabled(false);
  TDocumentSlot Slot;
  Slot.Memo = &Memo;
  Slot.OpenDialog = &OpenDialog;
  Slot.SaveDialog = &SaveDialog;
  Slot.SaveButton = &SaveButton;
  Slot.Save1 = &Save1;
  Slot.KindWord = QStringLiteral("yacc");
  Slot.Open();
}

// A plain QScintilla program's open: read the file, hand its text over.
void OpenPlain(QsciScintilla& Editor, const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return;
  Editor.setText(QString::fromUtf8(File.readAll()));
}

TFigures OpenCase(bool Plain, const QString& Path) {
  TWindow Window;
  TFigures Out;
  std::unique_ptr<TYaccEditor> Yacc;
  QsciScintilla* Editor = nullptr;
  if (Plain)
    Editor = PlainEditor(Window);
  else
    Editor = (Yacc = std::make_unique<TYaccEditor>(Window))->Memo;
  Paint(*Editor);
  const double Before = ResidentMb();
  ResetPeak();
  QElapsedTimer Timer;
  Timer.start();
  if (Plain)
    OpenPlain(*Editor, Path);
  else
    OpenThroughReadPath(*Yacc->Memo, Path);
  Paint(*Editor);
  Out[QStringLiteral("ms")] = Ms(Timer);
  Out[QStringLiteral("mb")] = ResidentMb() - Before;
  Out[QStringLiteral("peak")] = PeakMb() - Before;
  return Out;
}

TFigures LongLineCase(bool Plain, long Length, int Rounds) {
  TWindow Window;
  TFigures Out;
  const QByteArray Line = LongLine(Length);
  std::unique_ptr<TYaccEditor> Yacc;
  std::unique_ptr<QsciLexerCPP> Lexer;
  QsciScintilla* Editor = nullptr;
  if (Plain) {
    Editor = PlainEditor(Window);
    Lexer = std::make_unique<QsciLexerCPP>();
    Lexer->setDefaultFont(PlainFont(*Editor));
    Lexer->setFont(PlainFont(*Editor), -1);
    Editor->setLexer(Lexer.get());
    Editor->setText(QString::fromUtf8(Line));
  } else {
    Editor = (Yacc = std::make_unique<TYaccEditor>(Window))->Memo;
    Yacc->Memo->SetLines({QString::fromUtf8(Line)});
  }
  GoTo(*Editor, Length / 2);
  Out[QStringLiteral("key")] = KeyMs(*Editor, Rounds, Qt::Key_X);
  Out[QStringLiteral("back")] = KeyMs(*Editor, Rounds, Qt::Key_Backspace);
  if (Plain) Editor->setLexer(nullptr);
  return Out;
}

TFigures KeysCase(int Rounds) {
  TWindow Window;
  TFigures Out;
  TYaccEditor Yacc(Window);
  TDCMemo& Memo = *Yacc.Memo;
  const long Lines = 200000;
  Memo.SetLines(AsLines(MakeText(Lines)));
  Paint(Memo);
  IdleColouring(Memo, Out, QString());
  GoTo(Memo, LineStart(Memo, 2));
  Out[QStringLiteral("top")] = KeyMs(Memo, Rounds, Qt::Key_X);
  GoTo(Memo, LineStart(Memo, Lines - 5));
  Out[QStringLiteral("end")] = KeyMs(Memo, Rounds, Qt::Key_X);
  // A comment opened at the top: the lines below change, and are coloured again in idle time.
  GoTo(Memo, 0);
  QTest::keyClick(&Memo, '/');
  QElapsedTimer Timer;
  Timer.start();
  QTest::keyClick(&Memo, '*');
  Paint(Memo);
  Out[QStringLiteral("opener")] = Ms(Timer);
  IdleColouring(Memo, Out, QStringLiteral("re"));
  return Out;
}

// Ctrl+End in 1,000,000 coloured lines: right after the first paint (everything above the end
// is coloured at once), against plain QScintilla with its C++ lexer; and after the idle
// colouring (ours only).
TFigures JumpCase(bool Plain, bool AfterIdle) {
  TWindow Window;
  TFigures Out;
  std::unique_ptr<TYaccEditor> Yacc;
  std::unique_ptr<QsciLexerCPP> Lexer;
  QsciScintilla* Editor = nullptr;
  const QByteArray Text = MakeText(1000000);
  if (Plain) {
    Editor = PlainEditor(Window);
    Lexer = std::make_unique<QsciLexerCPP>();
    Lexer->setFont(PlainFont(*Editor), -1);
    Editor->setLexer(Lexer.get());
    Editor->setText(QString::fromUtf8(Text));
  } else {
    Editor = (Yacc = std::make_unique<TYaccEditor>(Window))->Memo;
    Yacc->Memo->SetLines(AsLines(Text));
  }
  Paint(*Editor);
  if (AfterIdle) IdleColouring(*Editor, Out, QString());
  QElapsedTimer Timer;
  Timer.start();
  QTest::keyClick(Editor, Qt::Key_End, Qt::ControlModifier);
  Paint(*Editor);
  Out[QStringLiteral("jump")] = Ms(Timer);
  if (Plain) Editor->setLexer(nullptr);
  return Out;
}

TFigures ReplaceCase() {
  TWindow Window;
  TFigures Out;
  TYaccEditor Yacc(Window);
  TDCMemo& Memo = *Yacc.Memo;
  // One match on every 50th line: 20,000 in all.
  Memo.SetLines(AsLines(MakeText(1000000, [](long I, QByteArray& Line) {
    if (I % 50 == 7) Line += " qzv";
  })));
  Paint(Memo);
  TFigures Idle;
  IdleColouring(Memo, Idle, QString());
  const QByteArray Absent = "qzvqzv";
  QElapsedTimer Timer;
  Timer.start();
  Memo.SendScintilla(SB::SCI_SETSEARCHFLAGS, 0UL);
  Memo.SendScintilla(SB::SCI_SETTARGETRANGE, 0UL, Memo.SendScintilla(SB::SCI_GETLENGTH));
  const long Found = Memo.SendScintilla(SB::SCI_SEARCHINTARGET,
                                        static_cast<unsigned long>(Absent.size()), Absent.data());
  Out[QStringLiteral("search")] = Ms(Timer);
  if (Found >= 0) std::fprintf(stderr, "the absent text was found\n");

  TBenchDialogs Answers;
  Answers.Replace.FindText = QStringLiteral("qzv");
  Answers.Replace.ReplaceText = QStringLiteral("qxwqxw");
  Answers.Replace.EntireScope = true;
  Answers.Replace.PromptOnReplace = false;
  TDialogsOverride Override(Answers);
  GoTo(Memo, 0);
  Timer.start();
  Memo.Search().Replace(false);
  Paint(Memo);
  Out[QStringLiteral("replace")] = Ms(Timer);
  const qsizetype Replaced = Memo.text().count(QStringLiteral("qxwqxw"));
  if (Replaced != 20000)
    std::fprintf(stderr, "replace all replaced %lld matches, not 20000\n",
                 static_cast<long long>(Replaced));
  return Out;
}

TFigures UnindentCase(long Lines, int Rounds) {
  TWindow Window;
  TFigures Out;
  TYaccEditor Yacc(Window);
  TDCMemo& Memo = *Yacc.Memo;
  Memo.SetLines(
      AsLines(MakeText(Lines, [](long, QByteArray& Line) { Line = "\t\tx " + Line.trimmed(); })));
  const long Last = Lines - 1;
  GoTo(Memo, LineStart(Memo, Last) + 2);
  Out[QStringLiteral("key")] = KeyMs(Memo, Rounds, Qt::Key_Backspace, [&] {
    QTest::keyClick(&Memo, Qt::Key_Z, Qt::ControlModifier);
    GoTo(Memo, LineStart(Memo, Last) + 2);
  });
  return Out;
}

TFigures RunCase(const QStringList& Args, int Rounds) {
  const QString Name = Args.value(0);
  const QString Variant = Args.value(1);
  const bool Plain = Variant == QLatin1String("plain");
  if (Name == QLatin1String("open")) return OpenCase(Plain, Args.value(2));
  if (Name == QLatin1String("longline")) return LongLineCase(Plain, Args.value(2).toLong(), Rounds);
  if (Name == QLatin1String("keys")) return KeysCase(Rounds);
  if (Name == QLatin1String("jump"))
    return JumpCase(Plain, Args.value(2) == QLatin1String("after-idle"));
  if (Name == QLatin1String("replace")) return ReplaceCase();
  if (Name == QLatin1String("unindent")) return UnindentCase(Args.value(2).toLong(), Rounds);
  return {};
}

// ---------------------------------------------------------------------------------------------
// The parent: runs the cases in child processes and prints the table

class TRunner {
 public:
  TRunner(int Repeat, int Rounds) : FRepeat(Repeat), FRounds(Rounds) {}

  // The median of every figure over the repeated runs of each case. The runs of the cases take
  // turns, so that a case and its baseline meet the same load on a shared machine.
  std::vector<TFigures> Run(const std::vector<QStringList>& Cases) {
    std::vector<QMap<QString, std::vector<double>>> All(Cases.size());
    for (int I = 0; I < FRepeat; ++I)
      for (size_t C = 0; C < Cases.size(); ++C) RunOnce(Cases[C], All[C]);
    std::vector<TFigures> Result(Cases.size());
    for (size_t C = 0; C < Cases.size(); ++C)
      for (auto It = All[C].cbegin(); It != All[C].cend(); ++It)
        Result[C][It.key()] = Median(It.value());
    return Result;
  }
  TFigures Run(const QStringList& Case) { return Run(std::vector<QStringList>{Case}).front(); }

 private:
  void RunOnce(const QStringList& Case, QMap<QString, std::vector<double>>& Into) const {
    QProcess Child;
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--rounds"), QString::number(FRounds),
                            QStringLiteral("--case")} +
                    Case);
    Child.waitForFinished(-1);
    for (const QByteArray& Line : Child.readAllStandardOutput().split('\n')) {
      if (!Line.startsWith("RESULT ")) continue;
      for (const QByteArray& Pair : Line.mid(7).split(' ')) {
        const qsizetype Eq = Pair.indexOf('=');
        if (Eq > 0) Into[QString::fromLatin1(Pair.left(Eq))].push_back(Pair.mid(Eq + 1).toDouble());
      }
    }
  }

  int FRepeat;
  int FRounds;
};

void Row(const char* Case, double Ours, const char* Unit, double Base, const char* BaseName,
         const char* Goal) {
  std::printf("| %-48s | %9.2f %-2s | %9.2f %-2s %-30s | %6.2f | %-10s |\n", Case, Ours, Unit, Base,
              Unit, BaseName, Base > 0 ? Ours / Base : 0.0, Goal);
}

void Figure(const char* Case, double Value, const char* Unit) {
  std::printf("| %-48s | %9.2f %-2s | %-43s | %6s | %-10s |\n", Case, Value, Unit, "", "", "");
}

// The offscreen platform's notes on every window are no news.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Text) {
  if (Text.contains(QLatin1String("propagateSizeHints")) ||
      Text.contains(QLatin1String("XDG_RUNTIME_DIR")))
    return;
  std::fprintf(stderr, "%s\n", qPrintable(Text));
  if (Type == QtFatalMsg) std::abort();
}

int Bench(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The search histories the replace case writes go to a folder of the bench's own.
  QTemporaryDir Home;
  if (qEnvironmentVariableIsEmpty("ZARN_BENCH_CHILD"))
    qputenv("XDG_CONFIG_HOME", Home.path().toUtf8());
  qInstallMessageHandler(QuietMessages);
  QApplication App(Argc, Argv);
  int Repeat = 3, Rounds = 15;
  QStringList Only, Case;
  const QStringList Args = App.arguments().mid(1);
  for (int I = 0; I < Args.size(); ++I) {
    if (Args[I] == QLatin1String("--case")) {
      Case = Args.mid(I + 1);
      break;
    }
    if (Args[I] == QLatin1String("--repeat") && I + 1 < Args.size())
      Repeat = std::max(1, Args[++I].toInt());
    else if (Args[I] == QLatin1String("--rounds") && I + 1 < Args.size())
      Rounds = std::max(1, Args[++I].toInt());
    else if (Args[I] == QLatin1String("--only") && I + 1 < Args.size())
      Only << Args[++I];
    else
      throw EBenchUsage("no such argument, or no value after it: " + Args[I].toStdString());
  }
  if (!Case.isEmpty()) {
    const TFigures Figures = RunCase(Case, Rounds);
    std::printf("RESULT");
    for (auto It = Figures.cbegin(); It != Figures.cend(); ++It)
      std::printf(" %s=%f", qPrintable(It.key()), It.value());
    std::printf("\n");
    return 0;
  }
  qputenv("ZARN_BENCH_CHILD", "1");
  const auto Wanted = [&Only](const char* Name) {
    return Only.isEmpty() || Only.contains(QLatin1String(Name));
  };
  TRunner Runner(Repeat, Rounds);
  std::printf("editor bench: medians of %d runs, %d keystrokes per run, platform %s\n\n", Repeat,
              Rounds, qPrintable(QGuiApplication::platformName()));
  std::printf("| %-48s | %12s | %-43s | %6s | %-10s |\n", "case", "ours", "baseline (same run)",
              "ratio", "goal");
  std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(50, '-').data(), QByteArray(14, '-').data(),
              QByteArray(45, '-').data(), QByteArray(8, '-').data(), QByteArray(12, '-').data());
  std::fflush(stdout);

  if (Wanted("open")) {
    QTemporaryDir Files;
    // LF files, and CR LF as the workbench writes them.
    const struct {
      long Lines;
      bool CrLf;
    } Cases[] = {{200000L, false}, {1000000L, false}, {1000000L, true}};
    for (const auto& F : Cases) {
      const long Lines = F.Lines;
      const QString Path =
          Files.filePath(QStringLiteral("open%1%2.y").arg(Lines).arg(F.CrLf ? "crlf" : ""));
      QFile File(Path);
      QByteArray Text = MakeText(Lines);
      if (F.CrLf) Text.replace("\n", "\r\n");
      if (!File.open(QIODevice::WriteOnly) || File.write(Text) < 0) return 1;
      File.close();
      Text.clear();
      const std::vector<TFigures> Both =
          Runner.Run({{"open", "memo", Path}, {"open", "plain", Path}});
      const TFigures &Ours = Both[0], &Plain = Both[1];
      const QByteArray Name = QByteArray::number(Lines / 1000) + "k" + (F.CrLf ? " CR LF" : "");
      Row(("open " + Name + " lines, shown and painted").constData(), Ours["ms"], "ms", Plain["ms"],
          "plain QScintilla", "<= 1.2");
      Row(("open " + Name + " lines, memory growth").constData(), Ours["mb"], "MB", Plain["mb"],
          "plain QScintilla", "<= 1.3");
      Row(("open " + Name + " lines, peak memory growth").constData(), Ours["peak"], "MB",
          Plain["peak"], "plain QScintilla", "");
      std::fflush(stdout);
    }
  }
  if (Wanted("longline")) {
    double First = 0;
    for (long Length : {20000L, 200000L, 2000000L}) {
      const QByteArray Len = Length >= 1000000 ? QByteArray::number(Length / 1000000) + " MB"
                                               : QByteArray::number(Length / 1000) + " KB";
      const std::vector<TFigures> Both =
          Runner.Run({{"longline", "memo", QString::number(Length)},
                      {"longline", "plain", QString::number(Length)}});
      const TFigures &Ours = Both[0], &Plain = Both[1];
      Row(("keystroke on a " + Len + " line").constData(), Ours["key"], "ms", Plain["key"],
          "QScintilla + QsciLexerCPP", Length == 2000000 ? "<= 1.0" : "");
      Row("  Backspace on it", Ours["back"], "ms", Plain["back"], "QScintilla + QsciLexerCPP",
          Length == 2000000 ? "<= 1.0" : "");
      if (Length == 20000)
        First = Ours["key"];
      else
        Row(("  keystroke, 20 KB -> " + Len + " (length x" + QByteArray::number(Length / 20000) +
             ")")
                .constData(),
            Ours["key"], "ms", First, "on the 20 KB line",
            ("<= " + QByteArray::number(Length / 20000)).constData());
      std::fflush(stdout);
    }
  }
  if (Wanted("keys")) {
    const TFigures K = Runner.Run({"keys"});
    Row("keystroke at the end, 200k coloured lines", K["end"], "ms", K["top"],
        "keystroke at the top", "<= 1.5");
    Figure("idle colouring of 200k lines after open", K["idle"], "ms");
    Figure("  its longest slice", K["slice"], "ms");
    Row("comment opened at the top, key and paint", K["opener"], "ms", K["top"],
        "keystroke at the top", "");
    Figure("  idle colouring of the lines below", K["reidle"], "ms");
    std::fflush(stdout);
  }
  if (Wanted("jump")) {
    const std::vector<TFigures> All = Runner.Run({{"jump", "memo", "at-once"},
                                                  {"jump", "plain", "at-once"},
                                                  {"jump", "memo", "after-idle"}});
    const TFigures &Ours = All[0], &Plain = All[1], &Idle = All[2];
    Row("first Ctrl+End, 1M lines, right after open", Ours["jump"], "ms", Plain["jump"],
        "QScintilla + QsciLexerCPP", "");
    Figure("idle colouring of 1M lines after open", Idle["idle"], "ms");
    Figure("  its longest slice", Idle["slice"], "ms");
    Row("first Ctrl+End, 1M lines, after idle colouring", Idle["jump"], "ms", Ours["jump"],
        "right after open", "");
    std::fflush(stdout);
  }
  if (Wanted("replace")) {
    const TFigures R = Runner.Run({"replace"});
    Row("Replace All, 20k matches in 1M lines", R["replace"], "ms", R["search"],
        "one search of the whole text", "<= 3");
    std::fflush(stdout);
  }
  if (Wanted("unindent")) {
    const std::vector<TFigures> Both =
        Runner.Run({{"unindent", "memo", "20000"}, {"unindent", "memo", "1000000"}});
    const TFigures &Small = Both[0], &Large = Both[1];
    Row("back-unindent, 1M indented lines", Large["key"], "ms", Small["key"], "20k indented lines",
        "<= 2");
  }
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-editor-bench",
                   "zarn-editor-bench [--repeat N] [--rounds N] [--only CASE]...", Argc, Argv,
                   [&] { return Bench(Argc, Argv); });
}
