/*
 * Turns a grammar, and its scanner if there is one, into a compiled parser that records its own
 * steps, then runs that parser on an input. BuildParser writes the sources into the build folder,
 * runs the generators, changes the generated unit and compiles it; the TParserBuild it returns is
 * what RunParser needs. Each outside program goes through RunTool, which applies the time limit
 * and the cancel flag and ends whatever the program started. Builds and runs meet in the folder
 * under fixed names such as "parser" and "record.txt", so two of them must not use one folder at
 * the same time.
 */
#include "ParseRun.h"

#include <sys/types.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <cstring>

#include "ParseTrace.h"
#include "ProcessGuard.h"

namespace {

// Tested before each append, not after it, so the kept output can pass this bound but stays under
// twice its size.
constexpr qsizetype MessagesLimit = 1024 * 1024;

QString BaseName(const QString& File) {
  const QString Name = QFileInfo(File).fileName();
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  // Only the last dot counts: "calc.y" gives "calc" and "a.b.y" gives "a.b". A name without a dot,
  // or with its only dot in front like ".y", stays whole, so a name that isn't empty never becomes
  // empty.
  return Dot <= 0 ? Name : Name.left(Dot);
}

// A name fpc and the generators take as it is: letters, digits and "_"; anything else "_".
QString SafeName(const QString& Name, const QString& Otherwise) {
  QString Safe;
  // isLetterOrNumber also accepts letters of other scripts, hence the test against 128. "my-calc"
  // becomes "my_calc".
  for (const QChar C : Name)
    Safe +=
        (C.isLetterOrNumber() && C.unicode() < 128) || C == QLatin1Char('_') ? C : QLatin1Char('_');
  // A Pascal identifier cannot begin with a digit, so "2pass" is given up for Otherwise instead of
  // being mended.
  return Safe.isEmpty() || Safe.front().isDigit() ? Otherwise : Safe;
}

// How one run ended. More than one flag can be set, since a run ended from here by a signal counts
// as Crashed too; whoever reads it must look at Stopped, TimedOut and Flooded before Crashed. When
// Started is false, Output holds the reason given by QProcess, not the tool's own words.
struct TToolRun {
  bool Started = false;
  bool Crashed = false;
  bool TimedOut = false;
  bool Stopped = false;
  bool Flooded = false;
  int ExitCode = 0;
  int Signal = 0;
  QByteArray Output;
  qint64 WallMs = 0;
};

// Runs Program in a process group of its own, waiting in short slices so that Cancel, the time
// limit and a growing record (Watched, when set) are seen; the group ends with the run.
TToolRun RunTool(const QString& Program, const QStringList& Arguments, const QString& WorkDir,
                 const QString& InputFile, bool KeepOutput, int TimeoutMs,
                 const std::atomic<bool>* Cancel, const QString& Watched = {}) {
  TToolRun Run;
  QProcess Process;
  Process.setWorkingDirectory(WorkDir);
  Process.setProcessChannelMode(QProcess::MergedChannels);
  if (InputFile.isEmpty())
    Process.setStandardInputFile(QProcess::nullDevice());
  else
    Process.setStandardInputFile(InputFile);
  if (!KeepOutput) Process.setStandardOutputFile(QProcess::nullDevice());
  // Everything the tool starts ends with the run, wherever it went.
  TProcessGuard Guard;
  // Prepare puts the guard's mark into the environment the tool will inherit, so it has to come
  // before the start; End later finds the tool's descendants by that mark. The parent's process id
  // is likewise taken here, before the fork, so that the child can notice if its parent has died
  // since.
  Guard.Prepare(Process);
  Process.setChildProcessModifier(
      [Parent = TProcessGuard::Parent()] { TProcessGuard::InChild(Parent); });
  QElapsedTimer Clock;
  Clock.start();
  Process.start(Program, Arguments);
  if (!Process.waitForStarted(10000)) {
    Run.Output = Process.errorString().toLocal8Bit();
    return Run;
  }
  Run.Started = true;
  Guard.Started(Process.processId());
  while (!Process.waitForFinished(20)) {
    if (KeepOutput) {
      // Read even when the limit is reached and the bytes are dropped: otherwise the unread output
      // of a talkative tool would pile up in memory.
      const QByteArray More = Process.readAll();
      if (Run.Output.size() < MessagesLimit) Run.Output += More.left(MessagesLimit);
    }
    // waitForFinished also returns false for a process that is no longer running. Without this
    // test, a run with no time limit and no Cancel could loop forever.
    if (Process.state() == QProcess::NotRunning) break;
    if (Cancel && Cancel->load()) Run.Stopped = true;
    if (TimeoutMs > 0 && Clock.elapsed() > TimeoutMs) Run.TimedOut = true;
    // A new QFileInfo in each round asks the file system again instead of reusing a remembered
    // size. A record not yet made counts as 0 bytes.
    if (!Watched.isEmpty() && QFileInfo(Watched).size() > kParseRecordLimit) Run.Flooded = true;
    if (Run.Stopped || Run.TimedOut || Run.Flooded) {
      Guard.End();
      // Collects the ended process, so that its exit status and last output can be read below; the
      // wait is bounded.
      Process.waitForFinished(5000);
      break;
    }
  }
  // Whatever it left running goes with it.
  Guard.End();
  Run.WallMs = Clock.elapsed();
  // Takes what came after the last slice. A tool that ends within the first 20 ms never enters the
  // loop, and all its output is read here.
  if (KeepOutput && Run.Output.size() < MessagesLimit)
    Run.Output += Process.readAll().left(MessagesLimit);
  Run.Crashed = Process.exitStatus() == QProcess::CrashExit;
  Run.ExitCode = Process.exitCode();
  // On Unix, QProcess gives the signal's number as the exit code of a crashed process, 11 for a
  // segmentation fault.
  if (Run.Crashed) Run.Signal = Process.exitCode();
  return Run;
}

// A file that cannot be opened gives the same empty result as an empty one; callers treat both as
// nothing written.
QByteArray ReadAll(const QString& File, qint64 Limit) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return F.read(Limit);
}

bool WriteAll(const QString& File, const QByteArray& Bytes) {
  QFile F(File);
  // QFile buffers its writes, so a full disk may show only at the flush.
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Bytes) == Bytes.size() &&
         F.flush();
}

// The last line of a tool's output that says something, for a one-line problem.
QString Gist(const QByteArray& Output) {
  // Searches from the end, first for a line that names an error, then for any line that isn't
  // blank. "rror" matches both "Error" and "error". From "x: error: bad token" followed by "giving
  // up", the first line is chosen.
  const QList<QByteArray> Lines = Output.split('\n');
  for (auto It = Lines.rbegin(); It != Lines.rend(); ++It) {
    const QByteArray Line = It->trimmed();
    if (Line.contains("rror") || Line.contains("FATAL") || Line.contains("Fatal"))
      return QString::fromLocal8Bit(Line);
  }
  for (auto It = Lines.rbegin(); It != Lines.rend(); ++It)
    if (!It->trimmed().isEmpty()) return QString::fromLocal8Bit(It->trimmed());
  return {};
}

}  // namespace

QByteArray ParseSourcesStamp(const TParseSources& S) {
  QCryptographicHash Hash(QCryptographicHash::Sha1);
  for (const QByteArray& Part : {S.GeneratorDir.toUtf8(), S.GrammarFile.toUtf8(), S.Grammar,
                                 S.ScannerFile.toUtf8(), S.Scanner}) {
    // The length before each part keeps the borders apart: "ab" and "c" hash as "2:ab1:c", "a" and
    // "bc" as "1:a2:bc". Paths count as well as texts, because the sources' folders are searched
    // when compiling.
    Hash.addData(QByteArray::number(Part.size()) + ':');
    Hash.addData(Part);
  }
  return Hash.result().toHex();
}

TParserBuild BuildParser(const TParseSources& Sources, const QString& WorkDirIn,
                         const std::atomic<bool>* Cancel, int TimeoutMs) {
  // Ok() looks at Problem alone, so each early return below must have set it. What was filled in
  // before a failure, such as Listing and Messages, stays in the result.
  TParserBuild Build;
  Build.Stamp = ParseSourcesStamp(Sources);
  Build.Grammar = Sources.Grammar.toStdString();
  // Absolute, because the tools run with this folder as their working directory and the record's
  // path is handed on to the parser.
  const QString WorkDir = QDir(WorkDirIn).absolutePath() + QLatin1Char('/');
  if (!QDir().mkpath(WorkDir)) {
    Build.Problem = QStringLiteral("the parse's build folder %1 cannot be made").arg(WorkDir);
    return Build;
  }
  const QString Yacc = QDir(Sources.GeneratorDir).filePath(QStringLiteral("yacc"));
  const QString Lex = QDir(Sources.GeneratorDir).filePath(QStringLiteral("lex"));
  // An empty GeneratorDir would make the path above a plain "yacc" in the current directory, so it
  // is refused by itself.
  if (Sources.GeneratorDir.isEmpty() || !QFileInfo(Yacc).isExecutable()) {
    Build.Problem = QStringLiteral("the workbench's generator scripts were not found");
    return Build;
  }
  const QString Fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  if (Fpc.isEmpty()) {
    Build.Problem = QStringLiteral(
        "fpc, the Free Pascal compiler, was not found: install the Debian package fp-compiler");
    return Build;
  }
  const QString Name = SafeName(BaseName(Sources.GrammarFile), QStringLiteral("grammar"));
  // Nothing of an earlier build is taken for this one's.
  for (const QString& Old : {Name + QStringLiteral(".pas"), Name + QStringLiteral(".lst"),
                             QStringLiteral("parser"), QStringLiteral("record.txt")})
    QFile::remove(WorkDir + Old);

  // Sets Problem from the first cause that applies and keeps the tool's output; the caller still
  // has to return. A tool that exits with 0 but leaves no result falls to the last branch.
  auto Fail = [&](const QString& What, const TToolRun& Run) {
    if (Run.Stopped)
      Build.Problem = QStringLiteral("stopped");
    else if (!Run.Started)
      Build.Problem = What + QStringLiteral(" could not be started");
    else if (Run.TimedOut)
      Build.Problem = What + QStringLiteral(" did not finish in %1 s").arg(TimeoutMs / 1000);
    else {
      const QString Line = Gist(Run.Output);
      Build.Problem = What + QStringLiteral(" failed") +
                      (Line.isEmpty() ? QString() : QStringLiteral(": ") + Line);
    }
    Build.Messages += Run.Output;
  };

  if (!WriteAll(WorkDir + Name + QStringLiteral(".y"), Sources.Grammar)) {
    Build.Problem = QStringLiteral("the grammar cannot be written into the parse's build folder");
    return Build;
  }
  TToolRun Run = RunTool(Yacc, {QStringLiteral("-v"), QStringLiteral("-d"), Name + ".y"}, WorkDir,
                         {}, true, TimeoutMs, Cancel);
  const QByteArray Unit = ReadAll(WorkDir + Name + QStringLiteral(".pas"), 256 * 1024 * 1024);
  // Read before the run is judged, so a grammar the generator rejects still brings its listing
  // along, if one was written.
  Build.Listing = ReadAll(WorkDir + Name + QStringLiteral(".lst"), 256 * 1024 * 1024).toStdString();
  if (!Run.Started || Run.Stopped || Run.TimedOut || Run.Crashed || Run.ExitCode != 0 ||
      Unit.isEmpty()) {
    Fail(QStringLiteral("the grammar's generator"), Run);
    return Build;
  }
  Build.Messages += Run.Output;
  Build.Unit = Unit.toStdString();

  if (!Sources.ScannerFile.isEmpty()) {
    const QString LexName = QFileInfo(Sources.ScannerFile).fileName();
    // A name beginning with "-" would reach the generator as a switch instead of a file.
    if (LexName.contains(QLatin1Char('/')) || LexName.startsWith(QLatin1Char('-')) ||
        !WriteAll(WorkDir + LexName, Sources.Scanner)) {
      Build.Problem = QStringLiteral("the scanner cannot be written into the parse's build folder");
      return Build;
    }
    // With calc.l beside calc.y, both generators write calc.pas. The grammar's unit is already
    // held in Build.Unit, so nothing is lost, and a file found after the run is the scanner's.
    QFile::remove(WorkDir + BaseName(LexName) + QStringLiteral(".pas"));
    Run = RunTool(Lex, {LexName}, WorkDir, {}, true, TimeoutMs, Cancel);
    if (!Run.Started || Run.Stopped || Run.TimedOut || Run.Crashed || Run.ExitCode != 0 ||
        !QFileInfo::exists(WorkDir + BaseName(LexName) + QStringLiteral(".pas"))) {
      Fail(QStringLiteral("the scanner's generator"), Run);
      return Build;
    }
    Build.Messages += Run.Output;
  }

  Build.RecordPath = WorkDir + QStringLiteral("record.txt");
  Build.WithText = UsesLexLib(Build.Unit);
  std::string Error;
  const std::string Changed =
      InstrumentParser(Build.Unit, Build.RecordPath.toStdString(), Build.WithText, Error);
  if (Changed.empty()) {
    Build.Problem = QString::fromStdString(Error);
    return Build;
  }
  const QString Main = QStringLiteral("parser.pas");
  if (!WriteAll(WorkDir + Main, QByteArray::fromStdString(Changed))) {
    Build.Problem = QStringLiteral("the parser cannot be written into the parse's build folder");
    return Build;
  }
  // The sources' folders, for the units and includes the grammar names, reached through links
  // whose names fpc reads as they are; the build's own folder comes first.
  QStringList Arguments{QStringLiteral("-FU."), QStringLiteral("-FE."), QStringLiteral("-oparser"),
                        QStringLiteral("-Fi."), QStringLiteral("-Fu.")};
  QStringList Folders;
  for (const QString& File : {Sources.GrammarFile, Sources.ScannerFile}) {
    if (File.isEmpty()) continue;
    const QString Folder = QFileInfo(File).absolutePath();
    if (!Folders.contains(Folder)) Folders << Folder;
  }
  for (qsizetype I = 0; I < Folders.size(); ++I) {
    const QString Link = QStringLiteral("src%1").arg(I + 1);
    // Making a link fails where the name is taken, and an old src1 may lead to another grammar's
    // folder. Removing it leaves the folder it points to alone. If the new link fails, the folder
    // is just not searched.
    QFile::remove(WorkDir + Link);
    if (QFile::link(Folders[I], WorkDir + Link))
      Arguments << QStringLiteral("-Fi") + Link << QStringLiteral("-Fu") + Link;
  }
  Arguments << Main;
  Run = RunTool(Fpc, Arguments, WorkDir, {}, true, TimeoutMs, Cancel);
  Build.Messages += Run.Output;
  if (!Run.Started || Run.Stopped || Run.TimedOut || Run.Crashed || Run.ExitCode != 0 ||
      !QFileInfo(WorkDir + QStringLiteral("parser")).isExecutable()) {
    Fail(QStringLiteral("fpc"), Run);
    return Build;
  }
  Build.Executable = WorkDir + QStringLiteral("parser");
  return Build;
}

QString TParserRun::StatusText() const {
  switch (Status) {
    case prExited:
      return QStringLiteral("exit status %1").arg(ExitCode);
    case prSignalled:
      return QStringLiteral("ended by signal %1 (%2)")
          .arg(Signal)
          .arg(QString::fromLocal8Bit(::strsignal(Signal)));
    case prTimedOut:
      return QStringLiteral("still running after the time limit: ended");
    case prStopped:
      return QStringLiteral("stopped");
    case prFlooded:
      return QStringLiteral("its record passed %1 MiB: ended")
          .arg(kParseRecordLimit / (1024 * 1024));
    case prNotStarted:
      return Problem;
  }
  return {};
}

TParserRun RunParser(const TParserBuild& Build, const QByteArray& Input, int TimeoutMs,
                     const std::atomic<bool>* Cancel) {
  TParserRun Result;
  if (!Build.Ok()) {
    Result.Problem = Build.Problem;
    return Result;
  }
  if (Input.size() > kParseInputLimit) {
    Result.Problem =
        QStringLiteral("the input is over %1 MiB").arg(kParseInputLimit / (1024 * 1024));
    return Result;
  }
  const QString Folder = QFileInfo(Build.Executable).absolutePath() + QLatin1Char('/');
  const QString InputFile = Folder + QStringLiteral("input.txt");
  // Without this, a parser that dies before it writes anything would seem to have made the
  // previous run's record.
  QFile::remove(Build.RecordPath);
  if (!WriteAll(InputFile, Input)) {
    Result.Problem = QStringLiteral("the input cannot be written into the parse's build folder");
    return Result;
  }
  const TToolRun Run =
      RunTool(Build.Executable, {}, Folder, InputFile, false, TimeoutMs, Cancel, Build.RecordPath);
  Result.WallMs = Run.WallMs;
  // Read however the run ended, so the steps before a crash or a stop can still be shown. The
  // limit cuts off what was written between two looks at the file's size.
  Result.Record = ReadAll(Build.RecordPath, kParseRecordLimit);
  if (!Run.Started) {
    Result.Problem =
        QStringLiteral("the parser could not be started: ") + QString::fromLocal8Bit(Run.Output);
  } else if (Run.Stopped) {
    Result.Status = TParserRun::prStopped;
  } else if (Run.TimedOut) {
    Result.Status = TParserRun::prTimedOut;
  } else if (Run.Flooded) {
    Result.Status = TParserRun::prFlooded;
  } else if (Run.Crashed) {
    Result.Status = TParserRun::prSignalled;
    Result.Signal = Run.Signal;
  } else {
    // Any exit status lands here, also one that is not 0: a parser that ends by itself has run,
    // whatever it made of the input.
    Result.Status = TParserRun::prExited;
    Result.ExitCode = Run.ExitCode;
  }
  return Result;
}
