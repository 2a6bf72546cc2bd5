#include "CompilePipeline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QToolButton>
#include <optional>

#include "CommandLine.h"
#include "DCMemo.h"
#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "FileServices.h"
#include "GrammarConflicts.h"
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

}  // namespace

QString CompileDir(const QString& ProgramDir) {
  if (ProgramDir.isEmpty() || CanWriteIn(ProgramDir)) return ProgramDir;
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
                     const TRunStep& Run) {
  SetCurrentDir(CompileDir(ProgramDir));
  Slot.MessagePane->Clear();

  const QString FileName = Slot.FileName();
  const QString Base = StripExtension(FilePart(FileName));
  const QString SourceDir = DirectoryPart(FileName);
  const QString Source = QLatin1Char('$') + Base + Kind.SourceExtension;
  const QString Unit = QLatin1Char('$') + Base + QStringLiteral(".pas");
  const QString Listing = QLatin1Char('$') + Base + QStringLiteral(".lst");

  WriteSourceFile(Source, Slot.Memo->Lines(), Slot.Encoding);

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
  // The pane's lines so far are the tool's output: its messages go to the document's marks.
  if (Slot.Diagnostics) Slot.Diagnostics->TakeCompileOutput(Pane);
  // So does the listing, while it is still here, to the grammar's conflicts.
  if (Slot.Conflicts) Slot.Conflicts->TakeCompile(Pane, ReadListing(Listing));

  CopyFileOver(Unit, SourceDir + Base + QStringLiteral(".pas"));
  DeleteFile(Unit);

  Pane << QString() << Listing + QLatin1Char(':');
  Slot.MessagePane->SetLines(Pane);
  if (FileExists(Listing)) {
    Pane << ReadTextLines(Listing);
    Slot.MessagePane->SetLines(Pane);
    CopyFileOver(Listing, SourceDir + Base + QStringLiteral(".lst"));
    DeleteFile(Listing);
  }
}
