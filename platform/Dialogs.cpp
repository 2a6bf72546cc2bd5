/*
 * Puts message boxes, file dialogs, input boxes and modal forms on screen through Qt, behind a
 * replaceable interface. Callers ask Dialogs() for the object in force, which is an installed
 * replacement or else one shared Qt-backed instance. Each call turns a request into a Qt dialog on
 * the stack, runs it modally and translates the outcome back to the program's own result codes or
 * strings. The pointer to the replacement is plain shared state without locking, so overrides must
 * nest and belong to one thread.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "QtFileDialog.h"

namespace {

TDialogs* CurrentDialogs = nullptr;

TQtDialogs& RealDialogs() {
  static TQtDialogs Instance;
  return Instance;
}

QMessageBox::Icon IconOf(TMsgDlgType Type) {
  switch (Type) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
      return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

struct TButtonDef {
  TMsgDlgBtn Button;
  QMessageBox::StandardButton Standard;
  int Result;
};

// This table is read in both directions: request bit to Qt button when the box is built, and Qt
// button to result code after it closes. A button missing here would not be shown at all.
constexpr TButtonDef ButtonDefs[] = {
    {mbYes, QMessageBox::Yes, mrYes},      {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},         {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAll, QMessageBox::YesToAll, mrAll},
};

}  // namespace

int CaptionWidth(const QString& Caption) {
  // Window managers draw titles in a bold face of about the application's size, between the
  // window's icon and its three buttons.
  QFont Title = QApplication::font();
  Title.setBold(true);
  // The extra quarter allows for a wider title font, and 120 pixels cover the icon and buttons: a
  // caption measuring 200 gives 200 * 5 / 4 + 120 = 370.
  return QFontMetrics(Title).horizontalAdvance(Caption) * 5 / 4 + 120;
}

TDialogs& Dialogs() {
  if (CurrentDialogs) return *CurrentDialogs;
  return RealDialogs();
}

// Keeps a pointer to Replacement, which must therefore outlive this object. The earlier pointer is
// saved so that nested overrides unwind correctly when destroyed in reverse order.
TDialogsOverride::TDialogsOverride(TDialogs& Replacement) : FPrevious(CurrentDialogs) {
  CurrentDialogs = &Replacement;
}

TDialogsOverride::~TDialogsOverride() { CurrentDialogs = FPrevious; }

int TQtDialogs::MessageDlg(const TMessageRequest& Request) {
  QMessageBox Box(IconOf(Request.Type), Request.Caption, Request.Text, QMessageBox::NoButton,
                  Request.CentreOnScreen ? nullptr : QApplication::activeWindow());
  QAbstractButton* EscapeButton = nullptr;
  for (const TButtonDef& Def : ButtonDefs) {
    if (!(Request.Buttons & Def.Button)) continue;
    QPushButton* Button = Box.addButton(Def.Standard);
    // Qt's own caption for YesToAll is replaced first, so that an entry in ButtonTexts for mbAll
    // still wins.
    if (Def.Button == mbAll) Button->setText(QMessageBox::tr("&All"));
    for (const auto& [Which, Text] : Request.ButtonTexts)
      if (Which == Def.Button) Button->setText(Text);
    if (Def.Result == Request.DefaultResult) Box.setDefaultButton(Button);
    if (Def.Result == Request.EscapeResult) EscapeButton = Button;
  }
  if (EscapeButton) Box.setEscapeButton(EscapeButton);
  Box.exec();
  QAbstractButton* Clicked = Box.clickedButton();
  if (!Clicked) return Request.EscapeResult;
  // The answer is found by button identity, so changed captions do not affect it.
  const QMessageBox::StandardButton Standard = Box.standardButton(Clicked);
  for (const TButtonDef& Def : ButtonDefs)
    if (Def.Standard == Standard) return Def.Result;
  return Request.EscapeResult;
}

// Turns "Sources|*.c;*.h" into "Sources (*.c *.h)", since Qt takes the patterns from the
// parentheses, separated by spaces. A description that already contains the converted pattern
// stays as it is.
QString QtFileFilter(const QString& Filter) {
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Entries;
  // Parts are taken in pairs; a last description without a pattern is dropped, and an empty filter
  // yields an empty string.
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
    QString Description = Parts[I];
    const QString Pattern = QString(Parts[I + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    if (!Description.contains(Pattern)) Description += QStringLiteral(" (%1)").arg(Pattern);
    Entries << Description;
  }
  return Entries.join(QStringLiteral(";;"));
}

bool TQtDialogs::ExecuteFileDialog(TFileRequest& Request) {
  TQtFileDialog Dialog(QApplication::activeWindow());
  Dialog.setObjectName(Request.Name);
  Dialog.setOption(QFileDialog::ReadOnly, false);
  Dialog.setNameFilter(QtFileFilter(Request.Filter));
  if (Request.Kind == TFileRequest::fkSave) {
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite, !Request.OverwritePrompt);
  } else {
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen file need not exist; reading it reports the failure.
    Dialog.setFileMode(QFileDialog::AnyFile);
  }
  if (!Request.InitialDir.isEmpty()) Dialog.setDirectory(Request.InitialDir);
  if (!Request.FileName.isEmpty()) {
    const QFileInfo Info(Request.FileName);
    if (Info.isAbsolute() && Request.InitialDir.isEmpty()) Dialog.setDirectory(Info.absolutePath());
    Dialog.selectFile(Info.isAbsolute() ? Info.absoluteFilePath() : Request.FileName);
  }
  if (Dialog.exec() != QDialog::Accepted) return false;
  const QString Chosen = Dialog.ChosenFile();
  if (Chosen.isEmpty()) return false;
  // Written only after acceptance with a non-empty choice, so a cancelled dialog leaves the
  // request as it was.
  Request.FileName = Chosen;
  return true;
}

bool TQtDialogs::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
  QInputDialog Dialog(QApplication::activeWindow());
  Dialog.setWindowTitle(Caption);
  Dialog.setLabelText(Prompt);
  Dialog.setTextValue(Value);
  // The dialog's layout sizes it to its contents: the field is made as wide as the caption needs.
  if (auto* Field = Dialog.findChild<QLineEdit*>()) {
    const QMargins Margins = Dialog.layout() ? Dialog.layout()->contentsMargins() : QMargins();
    // The margins are subtracted because the layout adds them again: for a width of 370 and
    // margins of 10 on each side, the field gets 350.
    Field->setMinimumWidth(CaptionWidth(Caption) - Margins.left() - Margins.right());
  }
  if (Dialog.exec() != QDialog::Accepted) return false;
  Value = Dialog.textValue();
  return true;
}

int TQtDialogs::ExecModal(QDialog& Dialog) { return Dialog.exec(); }
