/*
 * Carries out the file commands of one document and keeps its name, modified flag, encoding, line
 * breaks and disk stamps in step. Open and OpenFile settle unsaved edits through QuerySave, then
 * meet in ReadChosenFile; Save passes two overwrite questions and the encoding before it writes.
 * State changes only after a read or write has succeeded: the flag is cleared, Synced records the
 * file, and then the signals go out. Save As is the exception, since it takes its new name first.
 */
#include "DocumentSlot.h"

#include <QAction>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentLoad.h"
#include "Errors.h"
#include "FileDialogs.h"
#include "FileLayer.h"
#include "SaveRecovery.h"

// With no "/" lastIndexOf gives -1, so the cut falls at 0 and the whole string is the file part.
// For "/a/b.l" the index is 2 and mid(3) gives "b.l".
QString FilePart(const QString& Path) { return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1); }

QString DirectoryPart(const QString& Path) {
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

const QString& TDocumentSlot::FileName() const { return OpenDialog->FileName(); }

bool TDocumentSlot::Modified() const { return SaveButton->isEnabled(); }

void TDocumentSlot::SetModified(bool Value) {
  // Compared before the button is touched, as the button itself holds the flag. Save1 is set even
  // when nothing changed, because it is shared by both slots and may show the other document's
  // state.
  const bool Changed = Value != SaveButton->isEnabled();
  SaveButton->setEnabled(Value);
  Save1->setEnabled(Value);
  if (Changed) Q_EMIT ModifiedChanged(Value);
}

bool TDocumentSlot::Shown() const {
  // A missing page, or one whose parent is no QStackedWidget, leaves Pages null and so counts as
  // shown.
  const auto* Pages = qobject_cast<const QStackedWidget*>(Page ? Page->parentWidget() : nullptr);
  return !Pages || Pages->currentWidget() == Page;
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
  // Anything but Yes or No counts as Cancel, so a caller goes on only after a clear answer.
  if (Answer != mrYes) return Answer == mrNo ? mrNo : mrCancel;
  // A save that was declined or cancelled becomes mrCancel, which keeps the caller from discarding
  // the unsaved text.
  const bool Saved = FileName().isEmpty() ? SaveAs() : Save();
  return Saved ? mrYes : mrCancel;
}

void TDocumentSlot::New() {
  if (QuerySave() == mrCancel) return;
  // Kept before the name is cleared, so that NameChanged is told only if the document had a name.
  const QString Before = FileName();
  Memo->ClearLines();
  OpenDialog->SetFileName(QString());
  Encoding = TTextEncoding::teUtf8;
  Breaks = {TLineEnd::leLf, false};
  SetModified(false);
  Synced(QString(), {});
  Q_EMIT TextReplaced();
  TellNameChanged(Before, TNameChange::ncOtherDocument);
}

void TDocumentSlot::Open() {
  if (QuerySave() == mrCancel) return;
  // Taken before the dialog runs, because the dialog's file name is also the document's name and a
  // choice replaces it.
  const QString Previous = OpenDialog->FileName();
  if (!OpenDialog->Execute()) return;
  if (ForgetsOpenDirectory) OpenDialog->SetInitialDir(QString());
  ReadChosenFile(Previous);
}

bool TDocumentSlot::OpenFile(const QString& Path) {
  if (QuerySave() == mrCancel) return false;
  const QString Previous = OpenDialog->FileName();
  OpenDialog->SetFileName(Path);
  return ReadChosenFile(Previous);
}

bool TDocumentSlot::ReadChosenFile(const QString& Previous) {
  // The document takes the chosen name only once its text is in the editor: until then a Save
  // writes the old text under the old name.
  const QString Chosen = OpenDialog->FileName();
  OpenDialog->SetFileName(Previous);
  // A save of this file that a stopped workbench left unfinished is offered first, so that
  // what is read is what the user chose to keep; stale temporaries beside it go.
  OfferInterruptedSaves(Chosen);
  RemoveStaleTemporaries(Chosen);
  // A cancelled load returns here and a failed one raises; either way Previous is already back as
  // the name and the encoding, flag and stamps are untouched.
  const std::optional<TLoadedSource> Loaded = LoadSourceFile(*Memo, Chosen);
  if (!Loaded) return false;
  Encoding = Loaded->Encoding;
  Breaks = Loaded->Breaks;
  OpenDialog->SetFileName(Chosen);
  SetModified(false);
  Synced(Chosen, Loaded->Stamp);
  // Must follow Synced, which resets NulLine to 0.
  Disk.NulLine = Loaded->NulLine;
  Q_EMIT TextReplaced();
  TellNameChanged(Previous, TNameChange::ncOtherDocument);
  Q_EMIT FileNamed(FileName());
  // Told last, so that the document is complete before the message dialog opens.
  if (Disk.NulLine > 0) TellNulCut(Chosen, Disk.NulLine);
  return true;
}

bool TDocumentSlot::Reload() {
  int Line = 0, Index = 0;
  Memo->getCursorPosition(&Line, &Index);
  const int Top = Memo->firstVisibleLine();
  const QString Path = FileName();
  // One step of the undo history: Undo brings the text before the reload back.
  const std::optional<TLoadedSource> Loaded = ReloadSourceFile(*Memo, Path);
  if (!Loaded) return false;
  Encoding = Loaded->Encoding;
  Breaks = Loaded->Breaks;
  Line = std::min(Line, Memo->lines() - 1);
  const long Length = Memo->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, Line) -
                      Memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, Line);
  Memo->setCursorPosition(Line, static_cast<int>(std::min<long>(Index, Length)));
  // Comes after the caret is placed, since placing it can scroll the view.
  Memo->setFirstVisibleLine(Top);
  SetModified(false);
  Synced(Path, Loaded->Stamp);
  Disk.NulLine = Loaded->NulLine;
  Q_EMIT TextReplaced();
  return true;
}

bool TDocumentSlot::FileVanished() const {
  // Synced sets both stamps alike, so this turns true only once Noticed alone has been updated to
  // a missing file. A document without a file, or one just renamed, never counts.
  return !Disk.Path.isEmpty() && Disk.Path == FileName() && Disk.Synced.Exists &&
         !Disk.Noticed.Exists;
}

void TDocumentSlot::Synced(const QString& Path, const TFileStamp& Stamp) {
  Disk.Path = Path;
  Disk.Synced = Disk.Noticed = Stamp;
  Disk.ModifiedByVanish = false;
  Disk.NulLine = 0;
  Q_EMIT DiskSynced();
}

void TDocumentSlot::TellNameChanged(const QString& Before, TNameChange Change) {
  if (FileName() != Before) Q_EMIT NameChanged(Change);
}

bool TDocumentSlot::Save() {
  if (FileName().isEmpty()) return SaveAs();
  const QString Path = FileName();
  if (!MayOverwrite() || !MayDropPastNul()) return false;
  QByteArray Bytes;
  if (!Encode(Bytes)) return false;
  // Taken just before the write, so that the handler below can tell whether the file was still the
  // one the document knew.
  const TFileStamp Before = RegularFileStampOf(Path);
  TFileStamp Restored;
  TFileStamp Written;
  try {
    Written = WriteFileContents(Path, Bytes, &Restored);
  } catch (const EFCreateError&) {
    // The write failed after the file had changed, and its old bytes were put back: that is
    // the workbench's own write, no change on disk to ask about.
    if (Restored.Exists && Disk.Path == Path) {
      // If the file had already been changed by someone else, Synced keeps the old stamp and the
      // next Save still asks before overwriting. Noticed moves on in both cases.
      if (Before == Disk.Synced) Disk.Synced = Restored;
      Disk.Noticed = Restored;
    }
    throw;
  }
  SetModified(false);
  Synced(Path, Written);
  Q_EMIT Saved();
  return true;
}

bool TDocumentSlot::Encode(QByteArray& Bytes) {
  const TLineBreaks Written = KeepLineEnds ? Breaks : TLineBreaks{};
  if (Encoding == TTextEncoding::teLatin1) {
    try {
      Bytes = EncodeEditorText(Memo->TextView(), Encoding, FileName(), Written);
      return true;
    } catch (const EFCreateError&) {
      // A character Latin-1 cannot hold: the user decides.
      if (!MayStore(Memo->Lines())) return false;
    }
  }
  // Reached after a Yes in MayStore, Encoding is now UTF-8. If MayStore found no unstorable
  // character, it is still Latin-1 and a repeated error goes to the caller.
  Bytes = EncodeEditorText(Memo->TextView(), Encoding, FileName(), Written);
  return true;
}

bool TDocumentSlot::MayOverwrite() {
  if (Disk.Path != FileName()) return true;  // a new name: the Save As dialog asked
  // Anything but a regular file in its place is no file to overwrite: the write says what it is.
  const TFileStamp Now = RegularFileStampOf(FileName());
  // A missing file has nothing to lose, and an equal stamp means the file is still as last read or
  // written.
  if (!Now.Exists || Now == Disk.Synced) return true;
  TMessageRequest Request;
  Request.Caption = QStringLiteral("Confirm");
  Request.Text = OverwriteQuestion(FilePart(FileName()), KindWord);
  Request.Type = TMsgDlgType::mtConfirmation;
  Request.Buttons = mbYes | mbNo;
  Request.DefaultResult = mrNo;
  Request.EscapeResult = mrNo;
  return Dialogs().MessageDlg(Request) == mrYes;
}

bool TDocumentSlot::MayDropPastNul() {
  if (Disk.NulLine <= 0 || Disk.Path != FileName()) return true;
  TMessageRequest Request;
  Request.Caption = QStringLiteral("Confirm");
  Request.Text = NulQuestion(FilePart(FileName()), Disk.NulLine);
  Request.Type = TMsgDlgType::mtWarning;
  Request.Buttons = mbYes | mbNo;
  Request.DefaultResult = mrNo;
  Request.EscapeResult = mrNo;
  return Dialogs().MessageDlg(Request) == mrYes;
}

void TDocumentSlot::TellNulCut(const QString& Path, int Line) {
  TMessageRequest Request;
  Request.Caption = QStringLiteral("Warning");
  Request.Text = NulNotice(FilePart(Path), Line);
  Request.Type = TMsgDlgType::mtWarning;
  Request.Buttons = mbOK;
  Request.DefaultResult = mrOk;
  Request.EscapeResult = mrOk;
  Dialogs().MessageDlg(Request);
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
  // Stays in force even if the write that follows fails.
  Encoding = TTextEncoding::teUtf8;
  return true;
}

bool TDocumentSlot::SaveAs() {
  if (!SaveDialog->Execute()) return false;
  const QString Before = FileName();
  // Disk.Path still holds the old path, so for a different name Save skips both the overwrite and
  // the NUL question.
  OpenDialog->SetFileName(SaveDialog->FileName());
  // The document has the new name whether or not the save below succeeds.
  TellNameChanged(Before, TNameChange::ncSavedAs);
  const bool Written = Save();
  if (Written) Q_EMIT FileNamed(FileName());
  return Written;
}

QString OverwriteQuestion(const QString& Name, const QString& Kind) {
  return QStringLiteral(
             "The file \"%1\" has changed on disk since the %2 document was opened or saved. "
             "Overwrite it with the document?")
      .arg(Name, Kind);
}

QString NulNotice(const QString& Name, int Line) {
  return QStringLiteral(
             "The file \"%1\" holds a NUL byte in line %2. Only the text before it is shown; "
             "saving the document over the file would drop the rest.")
      .arg(Name)
      .arg(Line);
}

QString NulQuestion(const QString& Name, int Line) {
  return QStringLiteral(
             "The file \"%1\" was cut at a NUL byte in line %2 when it was read. Saving writes "
             "only the text shown and drops the rest of the file. Save it anyway?")
      .arg(Name)
      .arg(Line);
}

QString EncodingQuestion(const QString& Name, const QString& Line, const TTextPlace& Place) {
  QString Character = Line.mid(Place.Column, 1);
  // A character beyond U+FFFF takes two UTF-16 units; one alone would show as a broken character.
  if (Line[Place.Column].isHighSurrogate()) Character = Line.mid(Place.Column, 2);
  return QStringLiteral(
             "The file \"%1\" was read as Latin-1, which cannot store the character \"%2\" in "
             "line %3, column %4. Store the file as UTF-8?")
      .arg(Name, Character)
      .arg(Place.Line + 1)
      .arg(Place.Column + 1);
}

void TDocumentSlot::TextChanged() {
  SetModified(true);
  // After a real edit the modified flag no longer stands only for the vanished file.
  Disk.ModifiedByVanish = false;
}
