#include "DocumentSlot.h"

#include <QAction>
#include <QToolButton>
#include <cerrno>
#include <new>

#include "DCMemo.h"
#include "Dialogs.h"
#include "Errors.h"
#include "FileDialogs.h"
#include "FileLayer.h"

QString FilePart(const QString& Path) { return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1); }

QString DirectoryPart(const QString& Path) {
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

const QString& TDocumentSlot::FileName() const { return OpenDialog->FileName(); }

bool TDocumentSlot::Modified() const { return SaveButton->isEnabled(); }

void TDocumentSlot::SetModified(bool Value) {
  SaveButton->setEnabled(Value);
  Save1->setEnabled(Value);
}

int TDocumentSlot::QuerySave() {
  if (!Modified()) return mrYes;
  QString Name = FilePart(FileName());
  if (Name.isEmpty()) Name = QStringLiteral("Untitled");
  TMessageRequest Request;
  Request.Caption = QStringLiteral("Confirm");
  Request.Text =
      QStringLiteral("Save changes to %1 file \"%2\" before closing?").arg(KindWord, Name);
  Request.Type = TMsgDlgType::mtConfirmation;
  Request.Buttons = mbYes | mbNo | mbCancel;
  Request.DefaultResult = mrYes;
  Request.EscapeResult = mrCancel;
  Request.CentreOnScreen = true;
  const int Answer = Dialogs().MessageDlg(Request);
  if (Answer != mrYes) return Answer == mrNo ? mrNo : mrCancel;
  const bool Saved = FileName().isEmpty() ? SaveAs() : Save();
  return Saved ? mrYes : mrCancel;
}

void TDocumentSlot::New() {
  if (QuerySave() == mrCancel) return;
  const QString Before = FileName();
  Memo->ClearLines();
  OpenDialog->SetFileName(QString());
  Encoding = TTextEncoding::teUtf8;
  SetModified(false);
  NameChanged(Before, TNameChange::ncOtherDocument);
}

void TDocumentSlot::Open() {
  if (QuerySave() == mrCancel) return;
  const QString Previous = OpenDialog->FileName();
  if (!OpenDialog->Execute()) return;
  if (ForgetsOpenDirectory) OpenDialog->SetInitialDir(QString());
  ReadChosenFile(Previous);
}

bool TDocumentSlot::OpenFile(const QString& Path) {
  if (QuerySave() == mrCancel) return false;
  const QString Previous = OpenDialog->FileName();
  OpenDialog->SetFileName(Path);
  ReadChosenFile(Previous);
  return true;
}

void TDocumentSlot::ReadChosenFile(const QString& Previous) {
  // The document takes the chosen name only once its text is in the editor: until then a Save
  // writes the old text under the old name.
  const QString Chosen = OpenDialog->FileName();
  OpenDialog->SetFileName(Previous);
  const bool WasModified = Modified();
  try {
    const TSourceText Text = ReadSourceFile(Chosen);
    Memo->SetLines(Text.Lines);
    Encoding = Text.Encoding;
  } catch (const std::bad_alloc&) {
    // The editor kept its text; loading it raised the change notification all the same.
    SetModified(WasModified);
    throw EFOpenError(QStringLiteral("Cannot open file %1: %2").arg(Chosen, SystemReason(ENOMEM)));
  }
  OpenDialog->SetFileName(Chosen);
  SetModified(false);
  NameChanged(Previous, TNameChange::ncOtherDocument);
  if (OnFileNamed) OnFileNamed(FileName());
}

void TDocumentSlot::NameChanged(const QString& Before, TNameChange Change) {
  if (FileName() != Before && OnNameChanged) OnNameChanged(Change);
}

bool TDocumentSlot::Save() {
  if (FileName().isEmpty()) return SaveAs();
  const QStringList Lines = Memo->Lines();
  if (!MayStore(Lines)) return false;
  WriteSourceFile(FileName(), Lines, Encoding);
  SetModified(false);
  return true;
}

bool TDocumentSlot::MayStore(const QStringList& Lines) {
  if (Encoding != TTextEncoding::teLatin1) return true;
  const TTextPlace Place = FirstUnstorable(Lines, Encoding);
  if (!Place.Found()) return true;
  TMessageRequest Request;
  Request.Caption = QStringLiteral("Confirm");
  Request.Text = EncodingQuestion(FilePart(FileName()), Lines[Place.Line], Place);
  Request.Type = TMsgDlgType::mtConfirmation;
  Request.Buttons = mbYes | mbNo;
  Request.DefaultResult = mrYes;
  Request.EscapeResult = mrNo;
  if (Dialogs().MessageDlg(Request) != mrYes) return false;
  Encoding = TTextEncoding::teUtf8;
  return true;
}

bool TDocumentSlot::SaveAs() {
  if (!SaveDialog->Execute()) return false;
  const QString Before = FileName();
  OpenDialog->SetFileName(SaveDialog->FileName());
  // The document has the new name whether or not the save below succeeds.
  NameChanged(Before, TNameChange::ncSavedAs);
  const bool Saved = Save();
  if (Saved && OnFileNamed) OnFileNamed(FileName());
  return Saved;
}

QString EncodingQuestion(const QString& Name, const QString& Line, const TTextPlace& Place) {
  QString Character = Line.mid(Place.Column, 1);
  if (Line[Place.Column].isHighSurrogate()) Character = Line.mid(Place.Column, 2);
  return QStringLiteral(
             "The file \"%1\" was read as Latin-1, which cannot store the character \"%2\" in "
             "line %3, column %4. Store the file as UTF-8?")
      .arg(Name, Character)
      .arg(Place.Line + 1)
      .arg(Place.Column + 1);
}

void TDocumentSlot::TextChanged() { SetModified(true); }
