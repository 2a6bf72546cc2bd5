#include "RunSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "Errors.h"
#include "GeneratorOutput.h"
#include "MessagePane.h"
#include "RunPanel.h"
#include "SourceFile.h"
#include "UnitView.h"
#include "ZarnMain.h"

namespace {

constexpr qint64 InputFileLimit = 16 * 1024 * 1024;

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

// Whether Text holds Word (case-insensitively) with no letter, digit or "_" on either side.
bool MentionsWord(const QByteArray& Text, const QString& Word) {
  const QByteArray Lower = Text.toLower();
  const QByteArray Needle = Word.toLower().toLocal8Bit();
  if (Needle.isEmpty()) return false;
  const auto IsIdent = [](char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
  };
  for (qsizetype At = Lower.indexOf(Needle); At >= 0; At = Lower.indexOf(Needle, At + 1)) {
    const qsizetype End = At + Needle.size();
    if ((At == 0 || !IsIdent(Lower[At - 1])) && (End == Lower.size() || !IsIdent(Lower[End])))
      return true;
  }
  return false;
}

// Whether the generator's output in the page's message pane (the lines before the listing's
// heading) reports an error.
bool GeneratorFailed(const TDocumentSlot& Slot, const QString& Base) {
  QStringList Lines = Slot.MessagePane->Lines();
  const qsizetype Heading = Lines.lastIndexOf(QLatin1Char('$') + Base + QStringLiteral(".lst:"));
  if (Heading >= 0) Lines = Lines.mid(0, Heading);
  const std::string Output = Lines.join(QLatin1Char('\n')).toStdString();
  const TGeneratorReport Report = ParseGeneratorOutput(Output);
  if (Report.ErrorsFound > 0) return true;
  for (const TMessage& M : Report.Messages)
    if (M.Severity == TSeverity::svError) return true;
  return false;
}

QString InputFileOf(const QString& Key) {
  return TRunSession::InputFolder() +
         QString::fromLatin1(
             QCryptographicHash::hash(Key.toUtf8(), QCryptographicHash::Sha1).toHex()) +
         QStringLiteral(".txt");
}

bool IsUtf8(const QByteArray& Bytes) {
  QStringDecoder Decoder(QStringDecoder::Utf8);
  const QString Text = Decoder(Bytes);
  return !Decoder.hasError();
}

}  // namespace

TMessageList TBuildMessages::ForSlot(const TDocumentSlot* Slot) const {
  for (const TPage& Page : Pages)
    if (Page.Slot == Slot) return Page.Messages;
  return {};
}

TRunSession::TRunSession(std::vector<TRunPage> Pages, TRunPanel& Panel,
                         std::function<void(TDocumentSlot&)> ShowPage, QWidget* Window)
    : FPages(std::move(Pages)), FPanel(Panel), FShowPage(std::move(ShowPage)), FWindow(Window) {
  connect(&FFpc, &TProgramRun::Output, this,
          [this](TProgramRun::TStream, const QByteArray& Bytes) { FFpcOutput += Bytes; });
  connect(&FFpc, &TProgramRun::Finished, this, &TRunSession::FpcFinished);
  connect(&FProgram, &TProgramRun::Output, &FPanel, &TRunPanel::AppendProgramOutput);
  connect(&FProgram, &TProgramRun::Finished, this, &TRunSession::ProgramFinished);
  DocumentsChanged();
}

TRunSession::~TRunSession() {
  try {
    KeepInput();
  } catch (...) {
    // The window is going; an input that cannot be kept is not worth a report now.
  }
}

QString TRunSession::InputFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/zarn/run-input/");
}

QString TRunSession::InputKey() const {
  for (const TRunPage& Page : FPages)
    if (!Page.Slot->FileName().isEmpty()) return Page.Slot->FileName();
  return {};
}

QByteArray TRunSession::InputBytes() const {
  const QString Text = FPanel.InputEdit->toPlainText();
  return FInputLatin1 ? Text.toLatin1() : Text.toUtf8();
}

void TRunSession::SetInputBytes(const QByteArray& Bytes) {
  FInputLatin1 = !IsUtf8(Bytes);
  FPanel.InputEdit->setPlainText(FInputLatin1 ? QString::fromLatin1(Bytes)
                                              : QString::fromUtf8(Bytes));
}

void TRunSession::KeepInput() {
  if (FInputKey.isEmpty()) return;
  const QByteArray Bytes = InputBytes();
  if (FKeptKey == FInputKey && FKeptInput == Bytes) return;  // on disk already
  QSaveFile File(InputFileOf(FInputKey));
  const bool Kept = QDir().mkpath(InputFolder()) && File.open(QIODevice::WriteOnly) &&
                    File.write(Bytes) == Bytes.size() && File.flush() && File.commit();
  if (Kept) {
    FKeptKey = FInputKey;
    FKeptInput = Bytes;
  } else
    Note(QStringLiteral("The input could not be kept in %1: %2")
             .arg(File.fileName(), File.errorString()));
}

void TRunSession::DocumentsChanged() {
  const QString Key = InputKey();
  if (Key == FInputKey) return;
  KeepInput();
  const bool WasNamed = !FInputKey.isEmpty();
  FInputKey = Key;
  const QString Stored = Key.isEmpty() ? QString() : InputFileOf(Key);
  if (!Stored.isEmpty() && QFileInfo::exists(Stored)) {
    SetInputBytes(ReadAll(Stored));
    FKeptKey = Key;
    FKeptInput = InputBytes();
  } else if (WasNamed)
    SetInputBytes({});  // another document, with nothing kept yet
  // An untitled document's input goes with it when it gets a name.
}

void TRunSession::Note(const QString& Text) { FPanel.AppendLine(Text, TRunPanel::okNote); }

QByteArray TRunSession::Stamp() const {
  QCryptographicHash Hash(QCryptographicHash::Sha1);
  for (const TRunPage& Page : FPages) {
    Hash.addData(Page.Slot->FileName().toUtf8());
    Hash.addData(QByteArrayView("\0", 1));
    Hash.addData(Page.Slot->Memo->Lines().join(QLatin1Char('\n')).toUtf8());
    const char Flags[] = {static_cast<char>(Page.Slot->Encoding),
                          static_cast<char>(Page.Slot->Switch1->isChecked()),
                          static_cast<char>(Page.Slot->Switch2->isChecked()), '\0'};
    Hash.addData(QByteArrayView(Flags, sizeof Flags));
  }
  Hash.addData(FindFpc().toUtf8());
  return Hash.result();
}

bool TRunSession::UpToDate() const {
  if (FBuilt.Stamp.isEmpty() || FBuilt.Stamp != Stamp()) return false;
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
    StartBuild(true);
    return;
  }
  FPanel.show();
  FPanel.raise();
  FPanel.ClearOutput();
  DocumentsChanged();
  KeepInput();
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
  KeepInput();
  FBuilt = TBuilt{};
  FUnits.clear();
  FMessages = TBuildMessages{};
  Q_EMIT BuildMessagesChanged(FMessages);
  const QByteArray BuildStamp = Stamp();

  // The designed compile of each page whose unit the program needs.
  std::vector<QByteArray> UnitTexts;
  int Main = -1;
  bool AnyDocument = false;
  for (TRunPage& Page : FPages) {
    TDocumentSlot& Slot = *Page.Slot;
    const QString Source = Slot.FileName();
    if (Source.isEmpty()) {
      if (!Slot.Memo->Lines().isEmpty())
        Note(QStringLiteral("The %1 page's document has no name yet, so it is not built: save it "
                            "to build it with the rest.")
                 .arg(Page.Name));
      continue;
    }
    AnyDocument = true;
    const QString Base = StripExtension(FilePart(Source));
    if (Main >= 0 && !MentionsWord(UnitTexts[static_cast<size_t>(Main)], Base)) continue;
    const QString UnitPath = DirectoryPart(Source) + Base + QStringLiteral(".pas");
    const QByteArray SourceText = EncodeSource(Slot.Memo->Lines(), Slot.Encoding, Source);
    const auto Before = ModificationTime(UnitPath);
    Page.Compile();
    const auto After = ModificationTime(UnitPath);
    if (!After || After == Before || GeneratorFailed(Slot, Base)) {
      Note(QStringLiteral("The %1 page's compile made no %2: see the messages on the %1 page.")
               .arg(Page.Name, FilePart(UnitPath)));
      return;
    }
    const QByteArray UnitText = ReadAll(UnitPath);
    const std::string_view SourceView(SourceText.constData(),
                                      static_cast<size_t>(SourceText.size()));
    const std::string_view UnitView(UnitText.constData(), static_cast<size_t>(UnitText.size()));
    FUnits.push_back(
        TBuiltUnit{&Slot, UnitPath, FilePart(Source), TUnitMap(Page.Kind, SourceView, UnitView)});
    UnitTexts.push_back(UnitText);
    if (Main < 0 && IsPascalProgram(UnitView)) Main = static_cast<int>(FUnits.size()) - 1;
  }
  if (!AnyDocument) {
    Note(
        QStringLiteral("Nothing to build: open or save the grammar on the Yacc page (or a "
                       "scanner with its main program on the Lex page) first."));
    return;
  }
  if (Main < 0) {
    Note(
        QStringLiteral("Neither generated unit is a main program: the grammar on the Yacc page "
                       "(or else the scanner on the Lex page) must hold one, with a main block "
                       "ending in \"end.\" after its second %%."));
    return;
  }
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
  QFile::remove(Call.Executable);  // a build that fails leaves no program to run
  FLinks = Call.Links;
  FPendingExecutable = Call.Executable;
  FPendingRunDir = DirectoryPart(MainUnit.UnitPath);
  FPendingStamp = BuildStamp;
  FRunAfterBuild = ThenRun;
  FFpcOutput.clear();
  Note(QStringLiteral("Building %1 from %2").arg(Call.Executable, MainUnit.UnitPath));
  FFpc.Start(Fpc, Call.Arguments, FBuildDir, {});
  Q_EMIT BusyChanged(true);
}

void TRunSession::FpcFinished(const TRunResult& Result) {
  for (const TFpcLine& Line : ReadFpcLines(FFpcOutput, FUnits, FBuildDir, FLinks)) {
    if (!Line.IsMessage) {
      FPanel.AppendLine(Line.Text, TRunPanel::okProgram);
      continue;
    }
    if (Line.Slot) {
      auto Page = std::find_if(FMessages.Pages.begin(), FMessages.Pages.end(),
                               [&](const TBuildMessages::TPage& P) { return P.Slot == Line.Slot; });
      if (Page == FMessages.Pages.end())
        Page = FMessages.Pages.insert(FMessages.Pages.end(), TBuildMessages::TPage{Line.Slot, {}});
      Page->Messages.push_back(Line.Message);
    } else {
      FMessages.Unmapped.push_back(Line.Message);
    }
    const bool Followable = Line.Slot || (!Line.Message.File.empty() && Line.Message.Line > 0);
    FPanel.AppendLine(Line.Text, TRunPanel::okMessage,
                      Followable ? std::function<void()>([this, Line] { Follow(Line); })
                                 : std::function<void()>());
  }
  Q_EMIT BuildMessagesChanged(FMessages);

  if (Result.Status == TRunResult::rsExited && Result.ExitCode == 0 &&
      QFileInfo(FPendingExecutable).isFile()) {
    const QFileInfo Program(FPendingExecutable);
    FBuilt = TBuilt{FPendingStamp, FPendingExecutable, FPendingRunDir, Program.size(),
                    Program.lastModified()};
    Note(QStringLiteral("Built %1").arg(FPendingExecutable));
    if (FRunAfterBuild) {
      StartProgram();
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
  FProgram.Start(FBuilt.Executable, {}, FBuilt.RunDir, InputBytes());
  Q_EMIT BusyChanged(true);
}

void TRunSession::ProgramFinished(const TRunResult& Result) {
  if (Result.BytesLeftOut > 0)
    Note(QStringLiteral("%L1 bytes of output past the first %2 MB left out")
             .arg(Result.BytesLeftOut)
             .arg(FProgram.ShownLimit / (1024 * 1024)));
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
    if (!Line.Slot) {
      ShowUnit(QString::fromLocal8Bit(Line.Message.File.data(),
                                      static_cast<qsizetype>(Line.Message.File.size())),
               Line.Message.Line, Line.Message.Column);
      return;
    }
    TDocumentSlot& Slot = *Line.Slot;
    FShowPage(Slot);
    const int Row = qMax(0, Line.Message.Line - 1);
    // The column counts bytes of the source as saved; the editor counts characters.
    QString Text = Slot.Memo->text(Row);
    const QByteArray Bytes =
        Slot.Encoding == TTextEncoding::teUtf8 ? Text.toUtf8() : Text.toLatin1();
    const int Column = qMax(0, Line.Message.Column - 1);
    const qsizetype Index = Slot.Encoding == TTextEncoding::teUtf8
                                ? QString::fromUtf8(Bytes.left(Column)).size()
                                : qMin<qsizetype>(Column, Text.size());
    Slot.Memo->setFocus();
    Slot.Memo->setCursorPosition(Row, static_cast<int>(Index));
    Slot.Memo->ensureLineVisible(Row);
  });
}

void TRunSession::ShowUnit(const QString& Path, int Line, int Column) {
  if (!FUnitView) FUnitView = new TUnitView(FWindow);
  FUnitView->ShowFile(Path, Line, Column);
}

void TRunSession::InputFromFile() {
  TFileRequest Request;
  Request.Kind = TFileRequest::fkOpen;
  Request.Name = QStringLiteral("RunInputDialog");
  Request.Filter = QStringLiteral("All Files (*)|*");
  if (!Dialogs().ExecuteFileDialog(Request)) return;
  QFile File(Request.FileName);
  if (QFileInfo(Request.FileName).isDir() || !File.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file %1").arg(Request.FileName));
  if (File.size() > InputFileLimit)
    throw EFOpenError(QStringLiteral("%1 is too large for the input: %L2 bytes, at most %L3")
                          .arg(Request.FileName)
                          .arg(File.size())
                          .arg(InputFileLimit));
  const QByteArray Bytes = File.readAll();
  if (Bytes.contains('\0'))
    throw EFOpenError(
        QStringLiteral("%1 holds NUL bytes: the input takes text only").arg(Request.FileName));
  FPanel.show();
  SetInputBytes(Bytes);
}

void TRunSession::SaveOutput() {
  TFileRequest Request;
  Request.Kind = TFileRequest::fkSave;
  Request.Name = QStringLiteral("RunOutputDialog");
  Request.Filter = QStringLiteral("Text Files (*.txt)|*.txt");
  Request.OverwritePrompt = true;
  if (!Dialogs().ExecuteFileDialog(Request)) return;
  const QByteArray Bytes = FPanel.OutputText().toUtf8();
  QSaveFile File(Request.FileName);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.flush() ||
      !File.commit())
    throw EFCreateError(QStringLiteral("Cannot create file %1").arg(Request.FileName));
}
