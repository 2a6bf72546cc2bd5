#include "SaveRecovery.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "Dialogs.h"
#include "ErrorReport.h"

namespace {

TFolderShower& Shower() {
  static TFolderShower Current;
  return Current;
}

void ShowFolder(const QString& Folder) {
  if (Shower())
    Shower()(Folder);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(Folder));
}

}  // namespace

void SetFolderShower(TFolderShower NewShower) { Shower() = std::move(NewShower); }

QString InterruptedSaveQuestion(const TInterruptedSave& Save) {
  const QString When = Save.SavedAt.isValid()
                           ? Save.SavedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                           : QStringLiteral("at an unknown time");
  return QStringLiteral(
             "The file \"%1\" was being saved (%2) when the workbench stopped, and may be "
             "incomplete. Its old contents are kept in \"%3\". Restore the old contents, keep the "
             "file as it is, or show the backup's folder?")
      .arg(Save.File, When, Save.Backup);
}

void OfferInterruptedSaves(const QString& OnlyFile) {
  for (const TInterruptedSave& Save : InterruptedSaves(OnlyFile)) {
    TMessageRequest Request;
    Request.Caption = QStringLiteral("Confirm");
    Request.Text = InterruptedSaveQuestion(Save);
    Request.Type = TMsgDlgType::mtWarning;
    Request.Buttons = mbYes | mbNo | mbAll;
    Request.ButtonTexts = {{mbYes, QStringLiteral("&Restore")},
                           {mbNo, QStringLiteral("&Keep")},
                           {mbAll, QStringLiteral("Show &Folder")}};
    Request.DefaultResult = mrYes;
    Request.EscapeResult = mrAll;
    switch (Dialogs().MessageDlg(Request)) {
      case mrYes:
        Guard([&] { RestoreInterruptedSave(Save); });
        break;
      case mrNo:
        DiscardInterruptedSave(Save);
        break;
      default:
        ShowFolder(QFileInfo(Save.Backup).absolutePath());
        break;
    }
  }
}
