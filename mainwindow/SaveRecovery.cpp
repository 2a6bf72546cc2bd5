/*
 * Asks about writes that were cut off and carries out the answer. The feature's constructor hangs
 * an event filter on the window; its first show queues one run of the offer on the event loop,
 * which puts one question per interrupted save and then restores it, discards it or shows the
 * backup's folder. The replaceable way to show a folder is kept in one function-local static.
 */
#include "SaveRecovery.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "Dialogs.h"
#include "ErrorReport.h"
#include "ZarnMain.h"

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

// Waits for the window's first show, then offers the saves once and goes.
class TFirstShow : public QObject {
 public:
  explicit TFirstShow(QWidget& Window) : QObject(&Window), FWindow(Window) {
    Window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == &FWindow && Event->type() == QEvent::Show) {
      // Removed at once, since deleteLater acts only later and a second show before that would
      // queue the questions twice. The timer runs them after this event is handled; with the
      // window as its context, they are dropped if the window dies first.
      FWindow.removeEventFilter(this);
      QTimer::singleShot(0, &FWindow, [] { Guard([] { OfferInterruptedSaves(); }); });
      deleteLater();
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  QWidget& FWindow;
};

}  // namespace

void OfferInterruptedSavesOnceShown(QWidget& Window) { new TFirstShow(Window); }

void SetFolderShower(TFolderShower NewShower) { Shower() = std::move(NewShower); }

QString InterruptedSaveQuestion(const TInterruptedSave& Save) {
  const QString When = Save.SavedAt.isValid()
                           ? Save.SavedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                           : QStringLiteral("at an unknown time");
  // The three-argument arg replaces all markers in one pass, so a file named "a%2.y" keeps its
  // "%2".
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
      // Takes mrAll, hence Esc, and any other result: an unforeseen answer changes neither file
      // nor backup.
      default:
        ShowFolder(QFileInfo(Save.Backup).absolutePath());
        break;
    }
  }
}

TSaveRecoveryFeature::TSaveRecoveryFeature(TFeatureHost& Owner) : TFeature(Owner) {
  OfferInterruptedSavesOnceShown(Form);
}
