/*
 * Takes a typed name with a double quote past Qt's name parsing by keeping its path in FTyped,
 * which ChosenFile prefers to Qt's own selection.
 */
#include "QtFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "Dialogs.h"

TQtFileDialog::TQtFileDialog(QWidget* Parent) : QFileDialog(Parent) {
  // Qt's own widgets are needed: accept looks up the name field among them.
  setOption(QFileDialog::DontUseNativeDialog, true);
}

QString TQtFileDialog::ChosenFile() const {
  if (!FTyped.isEmpty()) return FTyped;
  const QStringList Selected = selectedFiles();
  return Selected.isEmpty() ? QString() : Selected.first();
}

void TQtFileDialog::accept() {
  FTyped.clear();
  // Without this field Typed is empty, so Edit is non-null past the quote check.
  auto* Edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString Typed = Edit ? Edit->text() : QString();
  if (!Typed.contains(QLatin1Char('"'))) {
    QFileDialog::accept();
    return;
  }
  // In /src, a"b.l becomes /src/a"b.l; an absolute name keeps its own folder.
  const QString Path = QDir::cleanPath(directory().absoluteFilePath(Typed));
  const QFileInfo Info(Path);
  if (Info.isDir()) {
    setDirectory(Path);
    Edit->clear();
    return;
  }
  if (acceptMode() == QFileDialog::AcceptSave && Info.exists() &&
      !testOption(QFileDialog::DontConfirmOverwrite)) {
    TMessageRequest Request;
    Request.Caption = windowTitle();
    Request.Text =
        QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(Info.fileName());
    Request.Type = TMsgDlgType::mtWarning;
    Request.Buttons = mbYes | mbNo;
    Request.DefaultResult = mrNo;
    Request.EscapeResult = mrNo;
    if (Dialogs().MessageDlg(Request) != mrYes) return;
  }
  FTyped = Path;
  QDialog::accept();
}
