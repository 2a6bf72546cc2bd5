/*
 * Takes the pages' documents through generator, compiler and program, and reports each step in the
 * panel. StartBuild plans the build and starts fpc, FpcFinished sorts its output into messages and
 * records the result, and StartProgram runs it at once if that was asked for. The processes report
 * back through signals, so what a build needs later waits in the FPending members. A stamp over
 * texts and settings decides whether Run can use the last executable again, and the build lock is
 * held from before the first page compile until nothing needs the build folder.
 */
#include "RunSession.h"

#include "Positions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "BuildPlan.h"
#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "Errors.h"
#include "FileLayer.h"
#include "GeneratorOutput.h"
#include "GrammarChecks.h"
#include "MemoJump.h"
#include "MessagePane.h"
#include "RunPanel.h"
#include "SourceFile.h"
#include "UnitView.h"
#include "ZarnMain.h"

namespace {

constexpr qint64 InputFileLimit = 16 * 1024 * 1024;  // an input read from a file

// A file that is missing or cannot be queried gives no time, so a unit made for the first time
// also counts as changed.
std::optional<std::filesystem::file_time_type> ModificationTime(const QString& Path) {
  std::error_code Error;
  const auto Time = std::filesystem::last_write_time(
      std::filesystem::path(QFile::encodeName(Path).toStdString()), Error);
  if (Error) return std::nullopt;
  return Time;
}

QByteArray ReadAll(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Whether the generator's output in the page's message pane (the lines before the listing's
// heading) reports an error.
bool GeneratorFailed(const TDocumentSlot& Slot, const QString& Base) {
  QStringList Lines = Slot.MessagePane->Lines();
  const qsizetype Heading = Lines.lastIndexOf(QLatin1Char('$') + Base + QStringLiteral(".lst:"));
  if (Heading >= 0) Lines = Lines.mid(0, Heading);
  const std::string Output = Lines.join(QLatin1Char('\n')).toStdString();
  const TGeneratorReport Report = ParseGeneratorOutput(Output);
  // Either sign is enough: a total that counts errors, or a single message of error severity.
  if (Report.ErrorsFound > 0) return true;
  for (const TMessage& M : Report.Messages)
    if (M.Severity == TSeverity::svError) return true;
  return false;
}

}  // namespace

TMessageList TBuildMessages::ForSlot(const TDocumentSlot* Slot) const {
  for (const TPage& Page : Pages)
    if (Page.Slot == Slot) return Page.Messages;
  return {};
}

TRunSession::TRunSession(std::vector<TRunPage> Pages, TRunPanel& Panel,
                         std::function<void(TDocumentSlot&)> ShowPage, QWidget* Window)
    : FPages(std::move(Pages)),
      FPanel(Panel),
      FShowPage(std::move(ShowPage)),
      FWindow(Window),
      FInputs(*Panel.InputEdit, [this](const QString& Text) { Note(Text); }) {
  // Output of both streams is gathered in one buffer and read in FpcFinished, so a message split
  // between two chunks is whole by then.
  connect(&FFpc, &TProgramRun::Output, this,
          [this](TProgramRun::TStream, const QByteArray& Bytes) { FFpcOutput += Bytes; });
  connect(&FFpc, &TProgramRun::Finished, this, &TRunSession::FpcFinished);
  connect(&FProgram, &TProgramRun::Output, &FPanel, &TRunPanel::AppendProgramOutput);
  connect(&FProgram, &TProgramRun::Finished, this, &TRunSession::ProgramFinished);
  // The program that a build runs has its own copy of the executable now.
  connect(&FProgram, &TProgramRun::Started, this, [this] { FBuildLock.Release(); });
  connect(&FProgram, &TProgramRun::LimitReached, this, [this] {
    Note(QStringLiteral("The output has passed %1 MB: what follows is counted, not shown (the "
                        "count comes when the program ends).")
             .arg(FProgram.ShownLimit / (1024 * 1024)));
  });
  // Loads the input kept for a document that is already open when the session is made.
  DocumentsChanged();
}

TRunSession::~TRunSession() {
  try {
    // A failed Keep calls Note, which writes to FPanel, so the panel must still exist when the
    // session is destroyed.
    FInputs.Keep();
  } catch (...) {
    // The window is going; an input that cannot be kept is not worth a report now.
  }
}

QString TRunSession::InputFolder() { return TRunInputs::InputFolder(); }

// The first page with a file name decides, in the order of FPages. The same key names the build
// lock. It is empty while no page has a name.
QString TRunSession::InputKey() const {
  for (const TRunPage& Page : FPages)
    if (!Page.Slot->FileName().isEmpty()) return Page.Slot->FileName();
  return {};
}

void TRunSession::DocumentNamed(TNameChange Change) {
  DocumentsChanged(Change == TNameChange::ncSavedAs);
}

void TRunSession::DocumentsChanged(bool SameDocument) {
  FInputs.DocumentIs(InputKey(), SameDocument);
}

void TRunSession::Note(const QString& Text) { FPanel.AppendLine(Text, TRunPanel::okNote); }

// Hashes the text in the editors, not the files, so an unsaved edit also makes the last build out
// of date.
QByteArray TRunSession::Stamp() const {
  QCryptographicHash Hash(QCryptographicHash::Sha1);
  for (const TRunPage& Page : FPages) {
    Hash.addData(Page.Slot->FileName().toUtf8());
    // The zero byte parts name from text: without it, name "ab" with text "c" would hash like name
    // "a" with text "bc".
    Hash.addData(QByteArrayView("\0", 1));
    Hash.addData(Page.Slot->Memo->Lines().join(QLatin1Char('\n')).toUtf8());
    const char Flags[] = {static_cast<char>(Page.Slot->Encoding),
                          static_cast<char>(Page.Slot->Switch1->isChecked()),
                          static_cast<char>(Page.Slot->Switch2->isChecked()), '\0'};
    Hash.addData(QByteArrayView(Flags, sizeof Flags));
  }
  // Another compiler path calls for a new build too.
  Hash.addData(FindFpc().toUtf8());
  return Hash.result();
}

bool TRunSession::UpToDate() const {
  if (FBuilt.Stamp.isEmpty() || FBuilt.Stamp != Stamp()) return false;
  // An equal stamp is not enough: the executable may have been deleted or replaced since, so its
  // size and time must also be those noted after the build.
  const QFileInfo Program(FBuilt.Executable);
  return Program.isFile() && Program.size() == FBuilt.Size &&
         Program.lastModified() == FBuilt.Modified;
}

void TRunSession::Build() {
  if (!Busy()) StartBuild(false);
}

void TRunSession::Run() {
  if (Busy()) return;
  if (!UpToDate()) {
    // The program is not started here. FpcFinished does that if the build works.
    StartBuild(true);
    return;
  }
  FPanel.show();
  FPanel.raise();
  FPanel.ClearOutput();
  DocumentsChanged();
  FInputs.Keep();
  StartProgram();
}

void TRunSession::Stop() {
  FFpc.Stop();
  FProgram.Stop();
}

void TRunSession::StartBuild(bool ThenRun) {
  FPanel.show();
  FPanel.raise();
  FPanel.ClearOutput();
  DocumentsChanged();
  FInputs.Keep();
  // The old result is dropped before anything can fail, so a build that stops halfway leaves
  // UpToDate false and no old messages with the listeners.
  FBuilt = TBuilt{};
  FUnits.clear();
  FMessages = TBuildMessages{};
  Q_EMIT BuildMessagesChanged(FMessages);
  // Taken before the compiles start. A text edited while fpc runs then differs from this stamp,
  // and the next Run builds again.
  const QByteArray BuildStamp = Stamp();

  std::vector<TPlanPage> Plan;
  for (const TRunPage& Page : FPages) {
    const TDocumentSlot& Slot = *Page.Slot;
    Plan.push_back(
        {Page.Slot, Page.Kind, Page.Name, Slot.FileName(), Slot.Memo->Lines(), Slot.Encoding});
  }
  // One build of this grammar at a time, whatever window or instance starts it.
  const QString Grammar = InputKey();
  // Documents without a name have no key to lock on, so they go on without the lock.
  if (!Grammar.isEmpty()) {
    try {
      if (!FBuildLock.Acquire(Grammar, FWindow, QStringLiteral("Building..."),
                              QStringLiteral("Waiting for another build of %1 to finish...")
                                  .arg(FilePart(Grammar)))) {
        Note(QStringLiteral("The build was cancelled: another build of %1 goes on.")
                 .arg(FilePart(Grammar)));
        return;
      }
    } catch (const Exception& Error) {
      Note(Error.Message());
      return;
    }
  }
  // Every way out of the build below that starts nothing lets the next one in.
  struct TUnlock {
    TRunSession* Session;
    ~TUnlock() {
      // Once fpc has been started the session is busy and the lock stays; FpcFinished takes over
      // its release.
      if (!Session->Busy()) Session->FBuildLock.Release();
    }
  } Unlock{this};

  // The designed compile of a page, and the unit it made beside its source.
  const auto Compile = [this, &Plan](size_t P) -> std::optional<QByteArray> {
    const QString UnitPath = UnitBeside(Plan[P].Source);
    // The page's compile returns no result, so success is read from its traces: the unit file must
    // exist with a new modification time, and the generator must have reported no error. An
    // untouched unit from an earlier compile is thereby not taken for a new one.
    const auto Before = ModificationTime(UnitPath);
    FPages[P].Compile();
    const auto After = ModificationTime(UnitPath);
    if (!After || After == Before ||
        GeneratorFailed(*Plan[P].Slot, StripExtension(FilePart(Plan[P].Source))))
      return std::nullopt;
    return ReadAll(UnitPath);
  };
  std::optional<TBuildPlan> Planned =
      PlanBuild(Plan, Compile, [this](const QString& Text) { Note(Text); });
  // PlanBuild got Note as its way to report, so nothing is added here.
  if (!Planned) return;
  FUnits = std::move(Planned->Units);
  const int Main = Planned->Main;
  const QString Fpc = FindFpc();
  if (Fpc.isEmpty()) {
    Note(FpcMissingText());
    return;
  }

  const TBuiltUnit& MainUnit = FUnits[static_cast<size_t>(Main)];
  FBuildDir = BuildFolder(MainUnit.Slot->FileName());
  QStringList Folders{DirectoryPart(MainUnit.UnitPath)};
  for (const TBuiltUnit& Unit : FUnits) Folders << DirectoryPart(Unit.UnitPath);
  const TFpcCall Call = FpcCall(FBuildDir, MainUnit.UnitPath, Folders);
  if (!MakeSourceLinks(FBuildDir, Call)) {
    Note(QStringLiteral("The build folder %1 cannot be made.").arg(FBuildDir));
    return;
  }
  // FpcFinished also relies on this: an executable found there was made by this build.
  QFile::remove(Call.Executable);  // a build that fails leaves no program to run
  FLinks = Call.Links;
  FPendingExecutable = Call.Executable;
  FPendingRunDir = DirectoryPart(MainUnit.UnitPath);
  // These values move into FBuilt only when fpc has succeeded.
  FPendingStamp = BuildStamp;
  FRunAfterBuild = ThenRun;
  FFpcOutput.clear();
  Note(QStringLiteral("Building %1 from %2").arg(Call.Executable, MainUnit.UnitPath));
  FFpc.Start(Fpc, Call.Arguments, FBuildDir, {});
  Q_EMIT BusyChanged(true);
}

void TRunSession::FpcFinished(const TRunResult& Result) {
  // Whatever follows, the lock goes when the program has started or nothing runs.
  struct TUnlock {
    TRunSession* Session;
    ~TUnlock() {
      // If the program is running here, the lock is left to the Started handler, as the executable
      // in the build folder is still needed until then.
      if (!Session->FProgram.Running()) Session->FBuildLock.Release();
    }
  } Unlock{this};
  for (const TFpcLine& Line : ReadFpcLines(FFpcOutput, FUnits, FBuildDir, FLinks)) {
    if (!Line.IsMessage) {
      FPanel.AppendLine(Line.Text, TRunPanel::okProgram);
      continue;
    }
    if (Line.Slot) {
      // Each slot gets one entry, added with its first message; later messages of that slot join
      // it.
      auto Page = std::find_if(FMessages.Pages.begin(), FMessages.Pages.end(),
                               [&](const TBuildMessages::TPage& P) { return P.Slot == Line.Slot; });
      if (Page == FMessages.Pages.end())
        Page = FMessages.Pages.insert(FMessages.Pages.end(), TBuildMessages::TPage{Line.Slot, {}});
      Page->Messages.push_back(Line.Message);
    } else {
      FMessages.Unmapped.push_back(Line.Message);
    }
    const bool Followable = Line.Slot || (!Line.Message.File.empty() && Line.Message.Line > 0);
    // Line is captured by value because the action runs long after this loop has ended.
    FPanel.AppendLine(Line.Text, TRunPanel::okMessage,
                      Followable ? std::function<void()>([this, Line] { Follow(Line); })
                                 : std::function<void()>());
  }
  Q_EMIT BuildMessagesChanged(FMessages);

  // Exit code 0 alone is not taken as success; the executable must be there too. Its size and time
  // are noted for UpToDate.
  if (Result.Status == TRunResult::rsExited && Result.ExitCode == 0 &&
      QFileInfo(FPendingExecutable).isFile()) {
    const QFileInfo Program(FPendingExecutable);
    FBuilt = TBuilt{FPendingStamp, FPendingExecutable, FPendingRunDir, Program.size(),
                    Program.lastModified()};
    Note(QStringLiteral("Built %1").arg(FPendingExecutable));
    if (FRunAfterBuild) {
      StartProgram();
      // The session stays busy, so the signals for the end are left to ProgramFinished and
      // Finished is not emitted between build and run.
      return;
    }
  } else if (Result.Status == TRunResult::rsNotStarted) {
    Note(Result.Problem);
  } else {
    Note(QStringLiteral("The build failed: fpc %1.").arg(TProgramRun::StatusText(Result)));
  }
  Q_EMIT BusyChanged(false);
  Q_EMIT Finished();
}

void TRunSession::StartProgram() {
  Note(QStringLiteral("Running %1").arg(FBuilt.Executable));
  // The input is read from the panel at this moment, so text typed while fpc ran is included. The
  // program runs in the main unit's folder, not in the build folder.
  FProgram.Start(FBuilt.Executable, {}, FBuilt.RunDir, FInputs.Bytes());
  Q_EMIT BusyChanged(true);
}

void TRunSession::ProgramFinished(const TRunResult& Result) {
  FBuildLock.Release();  // a program that could not start
  if (Result.BytesLeftOut > 0)
    Note(QStringLiteral("%L1 bytes of output past the first %2 MB left out")
             .arg(Result.BytesLeftOut)
             .arg(FProgram.ShownLimit / (1024 * 1024)));
  // The time is given in seconds with two decimals: 1234 ms shows as 1.23 s.
  if (Result.Status == TRunResult::rsNotStarted)
    Note(Result.Problem);
  else
    Note(QStringLiteral("%1: %2 after %3 s")
             .arg(FilePart(FBuilt.Executable), TProgramRun::StatusText(Result))
             .arg(static_cast<double>(Result.WallMs) / 1000.0, 0, 'f', 2));
  Q_EMIT BusyChanged(false);
  Q_EMIT Finished();
}

void TRunSession::Follow(const TFpcLine& Line) {
  Guard([&] {
    // A message that belongs to no page is shown in the unit view, in the file the compiler named.
    if (!Line.Slot) {
      ShowUnit(QString::fromLocal8Bit(Line.Message.File.data(),
                                      static_cast<qsizetype>(Line.Message.File.size())),
               Line.Message.Line, Line.Message.Column);
      return;
    }
    TDocumentSlot& Slot = *Line.Slot;
    FShowPage(Slot);
    // Compiler lines count from 1 and editor rows from 0; a message without a line goes to the
    // first row.
    const int Row = qMax(0, Line.Message.Line - 1);
    // The column counts bytes of the source as saved; the editor counts UTF-16 units here.
    QString Text = Slot.Memo->text(Row);
    while (Text.endsWith(QLatin1Char('\n')) || Text.endsWith(QLatin1Char('\r'))) Text.chop(1);
    // The row is encoded again as the source is saved, so that byte columns fit. For "é x" in
    // UTF-8, column 4 is byte index 3, because é takes two bytes, and becomes index 2 in the
    // editor; in Latin-1 the same x is column 3.
    const QByteArray Bytes =
        Slot.Encoding == TTextEncoding::teLatin1 ? Text.toLatin1() : Text.toUtf8();
    TLineColumns Columns(std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size())),
                         Slot.Encoding);
    // The cap keeps a column past the end of the row, as after an edit since the build, at the end
    // of the text.
    const qsizetype Index = qMin<qsizetype>(
        Columns.Convert<TUtf16Column>(TByteColumn::FromOneBased(Line.Message.Column)).Value,
        Text.size());
    Slot.Memo->setFocus();
    ShowPlace(*Slot.Memo, Slot.Memo->positionFromLineIndex(Row, static_cast<int>(Index)));
  });
}

void TRunSession::ShowUnit(const QString& Path, int Line, int Column) {
  // The view is made on first use. FUnitView is a QPointer and turns null when the view is
  // deleted, so a new one is made then.
  if (!FUnitView) FUnitView = new TUnitView(FWindow);
  FUnitView->ShowFile(Path, Line, Column);
}

QString TRunSession::DialogDir() const {
  if (!FDialogDir.isEmpty()) return FDialogDir;
  // Never the program's folder, where the compile writes its output file.
  for (const TRunPage& Page : FPages)
    if (!Page.Slot->FileName().isEmpty()) return QFileInfo(Page.Slot->FileName()).absolutePath();
  return QDir::homePath();
}

void TRunSession::DialogChose(const QString& Chosen) {
  FDialogDir = QFileInfo(Chosen).absolutePath();
}

void TRunSession::InputFromFile() {
  TFileRequest Request;
  Request.Kind = TFileRequest::fkOpen;
  Request.Name = QStringLiteral("RunInputDialog");
  Request.Filter = QStringLiteral("All Files (*)|*");
  Request.InitialDir = DialogDir();
  // A cancelled dialog leaves both the input and the remembered folder as they were.
  if (!Dialogs().ExecuteFileDialog(Request)) return;
  DialogChose(Request.FileName);
  // Only a regular file, and only up to the bound: a FIFO or a device is refused unread.
  const QByteArray Bytes = ReadFileContents(Request.FileName, InputFileLimit);
  // Checked before SetBytes, so a refused file leaves the shown input in place. Plain English text
  // saved as UTF-16 is refused here too, since half its bytes are zero.
  if (Bytes.contains('\0'))
    throw EFOpenError(
        QStringLiteral("%1 holds NUL bytes: the input takes text only").arg(Request.FileName));
  FPanel.show();
  // This changes only what is shown; the next Keep writes it under the document's name.
  FInputs.SetBytes(Bytes);
}

void TRunSession::SaveOutput() {
  TFileRequest Request;
  Request.Kind = TFileRequest::fkSave;
  Request.Name = QStringLiteral("RunOutputDialog");
  Request.Filter = QStringLiteral("Text Files (*.txt)|*.txt");
  Request.OverwritePrompt = true;
  Request.InitialDir = DialogDir();
  if (!Dialogs().ExecuteFileDialog(Request)) return;
  DialogChose(Request.FileName);
  // Takes the full text rather than the view's, so long lines are whole and the notes about hidden
  // characters are not in the file.
  WriteFileContents(Request.FileName, FPanel.OutputText().toUtf8());
}
