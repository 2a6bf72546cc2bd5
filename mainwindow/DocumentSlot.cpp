#include "DocumentSlot.h"

#include <QAction>
#include <QToolButton>

#include "DCMemo.h"
#include "Dialogs.h"
#include "FileDialogs.h"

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
  if (!FileName().isEmpty())
    Save();
  else if (!SaveAs())
    return mrCancel;
  return mrYes;
}

void TDocumentSlot::New() {
  if (QuerySave() == mrCancel) return;
  Memo->ClearLines();
  OpenDialog->SetFileName(QString());
  Encoding = TTextEncoding::teUtf8;
  SetModified(false);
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
  TSourceText Text;
  try {
    Text = ReadSourceFile(OpenDialog->FileName());
  } catch (...) {
    // The document keeps the file name it had, so a later Save cannot write its old text over
    // the file that failed to open.
    OpenDialog->SetFileName(Previous);
    throw;
  }
  Memo->SetLines(Text.Lines);
  Encoding = Text.Encoding;
  SetModified(false);
  if (OnFileNamed) OnFileNamed(FileName());
}

void TDocumentSlot::Save() {
  if (FileName().isEmpty()) {
    SaveAs();
    return;
  }
  WriteSourceFile(FileName(), Memo->Lines(), Encoding);
  SetModified(false);
}

bool TDocumentSlot::SaveAs() {
  if (!SaveDialog->Execute()) return false;
  OpenDialog->SetFileName(SaveDialog->FileName());
  Save();
  if (OnFileNamed) OnFileNamed(FileName());
  return true;
}

void TDocumentSlot::TextChanged() { SetModified(true); }
