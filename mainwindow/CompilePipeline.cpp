#include "CompilePipeline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QToolButton>
#include <exception>
#include <optional>

#include "AppDir.h"
#include "CommandLine.h"
#include "CompileLock.h"
#include "DCMemo.h"
#include "DocumentSlot.h"
#include "Errors.h"
#include "FileLayer.h"
#include "FileServices.h"
#include "GeneratorCheck.h"
#include "LMDStarter.h"
#include "MessagePane.h"
#include "SourceFile.h"
#include "ZarnMain.h"

const TGeneratorKind LexGenerator{QStringLiteral("lex"), QStringLiteral(".l"), QLatin1Char('O'),
                                  false};
const TGeneratorKind YaccGenerator{QStringLiteral("yacc"), QStringLiteral(".y"), QLatin1Char('D'),
                                   true};

namespace {

const QString OutputFile = QStringLiteral("output.txt");

bool CanWriteIn(const QString& Dir) {
  QTemporaryFile Probe(Dir + QStringLiteral(".zarn-probe-XXXXXX"));
  return Probe.open();  // removed again when Probe goes
}

// Shows the hourglass for its lifetime.
class THourGlass {
 public:
  THourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~THourGlass() { QApplication::restoreOverrideCursor(); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;
};

// The listing's bytes as the tool wrote them; none when it wrote none or it cannot be read.
std::optional<QByteArray> ReadListing(const QString& Name) {
  QFile File(Name);
  if (!FileExists(Name) || !File.open(QIODevice::ReadOnly)) return std::nullopt;
  return File.readAll();
}

// What the pane says about the run after the designed output: what the run wrote to standard
// error, and how it ended when that was not a clean exit.
QStringList RunReport(const TLMDStarter& Starter, const TGeneratorKind& Kind) {
  QStringList Lines;
  if (!Starter.StandardError().isEmpty()) Lines << DecodeSource(Starter.StandardError()).Lines;
  if (Starter.Cancelled())
    Lines << Kind.Tool + QStringLiteral(" was cancelled");
  else if (Starter.Crashed())
    Lines << Kind.Tool + QStringLiteral(" was ended by a signal");
  else if (Starter.ErrorCode() == 0 && Starter.ExitCode() != 0)
    Lines << QStringLiteral("%1 ended with exit status %2").arg(Kind.Tool).arg(Starter.ExitCode());
  return Lines;
}

// How the generator's run ended, as the starter saw it. A run that was cancelled, or did not
// start, has said nothing about the text.
TGeneratorEnd GeneratorEndOf(const TLMDStarter& Starter) {
  if (Starter.Cancelled() || Starter.ErrorCode() != 0) return {TGeneratorEnd::geNotStarted, 0};
  if (Starter.Crashed()) return {TGeneratorEnd::geSignalled, 0};
  return {TGeneratorEnd::geExited, Starter.ExitCode()};
}

void CheckGeneratorScripts(const TLMDStarter& Starter, const TGeneratorKind& Kind,
                           const QString& ProgramDir) {
  // The scripts are put first on the interpreter's PATH: a folder without this one would let
  // the shell find the system's own lex or yacc.
  if (HoldsGeneratorScript(Starter.SearchDir, Kind.Tool)) return;
  const QStringList Folders = GeneratorDirCandidates(ProgramDir);
  throw EInOutError(
      QStringLiteral("Cannot run %1: the folder of the generator scripts is missing (%2)")
          .arg(Kind.Tool, Folders.isEmpty()
                              ? QStringLiteral("the program's folder is not known")
                              : QStringLiteral("neither %1 nor %2 holds the %3 script")
                                    .arg(Folders.value(0), Folders.value(1), Kind.Tool)));
}

}  // namespace

QString CompileDir(const QString& ProgramDir) {
  if (ProgramDir.isEmpty() || (IsWorkFolder(ProgramDir) && CanWriteIn(ProgramDir)))
    return ProgramDir;
  const QString Cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/zarn/");
  QDir().mkpath(Cache);  // a folder that cannot be made fails when it is made current
  return Cache;
}

void RunGenerator(TLMDStarter& Starter, const TGeneratorKind& Kind, const QString& SourceName,
                  bool Verbose, bool SecondSwitch) {
  Starter.Parameters = GeneratorParameters(
      TGeneratorRun{Kind.Tool, SourceName, Verbose, SecondSwitch, Kind.SecondLetter},
      TCommandForm::cfPosixShell);
  const THourGlass HourGlass;
  Starter.Execute();
}

void CompileDocument(TDocumentSlot& Slot, const TGeneratorKind& Kind, const QString& ProgramDir,
                     TLMDStarter& Starter, const TRunStep& Run) {
  CheckGeneratorScripts(Starter, Kind, ProgramDir);
  const QString Dir = CompileDir(ProgramDir);
  SetCurrentDir(Dir);
  TCompileLock Lock;
  if (!Lock.Acquire(Dir.isEmpty() ? QStringLiteral("./") : Dir,
                    Slot.Page ? Slot.Page->window() : nullptr))
    return;
  Slot.MessagePane->Clear();

  const QString FileName = Slot.FileName();
  const QString Base = StripExtension(FilePart(FileName));
  const QString SourceDir = DirectoryPart(FileName);
  const QString Source = QLatin1Char('$') + Base + Kind.SourceExtension;
  const QString Unit = QLatin1Char('$') + Base + QStringLiteral(".pas");
  const QString Listing = QLatin1Char('$') + Base + QStringLiteral(".lst");

  // Created afresh: whatever has the name (a symbolic link, say) is removed, never followed.
  WriteFreshFile(Source, GeneratorText(Slot.Memo->TextBytes(), Slot.Encoding, Source));

  // What an earlier run left behind must never pass for this run's results.
  DeleteFile(OutputFile);
  DeleteFile(Unit);
  DeleteFile(Listing);
  try {
    Run(Source, Slot.Switch1->isChecked(), Slot.Switch2->isChecked());
  } catch (...) {
    // A run that fails to start or to finish is not reported; the output tells what happened.
  }

  // The pane is written whole at each step, so it always shows exactly what the steps so far
  // have put there.
  QStringList Pane;
  if (Kind.DeletesSourceBeforeOutput) {
    DeleteFile(Source);
    Pane = ReadTextLines(OutputFile);
    Slot.MessagePane->SetLines(Pane);
  } else {
    Pane = ReadTextLines(OutputFile);
    Slot.MessagePane->SetLines(Pane);
    DeleteFile(Source);
  }
  // The pane's lines so far are the tool's output, for the document's messages; and the
  // listing, while it is still here, for the grammar's conflicts.
  Q_EMIT Slot.Compiled(Pane, ReadListing(Listing), GeneratorEndOf(Starter));

  // A copy that cannot be written is reported once the compile is through; a tool that wrote
  // no unit or listing leaves nothing to copy, and that is no failure.
  std::exception_ptr CopyFailure;
  const auto CopyBeside = [&CopyFailure](const QString& From, const QString& To) {
    if (!FileExists(From)) return;
    try {
      CopyFileOver(From, To);
    } catch (const EFCreateError&) {
      if (!CopyFailure) CopyFailure = std::current_exception();
    } catch (const EFOpenError&) {
      // It vanished or cannot be read: like a unit that was never written.
    }
  };

  CopyBeside(Unit, SourceDir + Base + QStringLiteral(".pas"));
  DeleteFile(Unit);

  Pane << QString() << Listing + QLatin1Char(':');
  Slot.MessagePane->SetLines(Pane);
  if (FileExists(Listing)) {
    Pane << ReadTextLines(Listing);
    Slot.MessagePane->SetLines(Pane);
    CopyBeside(Listing, SourceDir + Base + QStringLiteral(".lst"));
    DeleteFile(Listing);
  }

  const QStringList Report = RunReport(Starter, Kind);
  if (!Report.isEmpty()) {
    Pane << Report;
    Slot.MessagePane->SetLines(Pane);
  }
  if (CopyFailure) std::rethrow_exception(CopyFailure);
}
