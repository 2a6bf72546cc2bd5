#include "DiskWatch.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "FileLayer.h"
#include "MemoMarkers.h"
#include "ZarnMain.h"

TDiskWatch::TDiskWatch(QWidget& Window, QList<TDocumentSlot*> Slots)
    : QObject(&Window), FWindow(Window), FSlots(std::move(Slots)) {
  FDelay.setSingleShot(true);
  FDelay.setInterval(DelayMs);
  connect(&FDelay, &QTimer::timeout, this, [this] { CheckNow(); });
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { Schedule(); });
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { Schedule(); });
  for (TDocumentSlot* Slot : FSlots)
    connect(Slot, &TDocumentSlot::DiskSynced, this, &TDiskWatch::Rearm);
  FWindow.installEventFilter(this);
  Rearm();
}

bool TDiskWatch::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == &FWindow && Event->type() == QEvent::WindowActivate) Schedule();
  return QObject::eventFilter(Watched, Event);
}

void TDiskWatch::Schedule() { FDelay.start(); }

void TDiskWatch::Rearm() {
  // Watching a path again finds the file that has it now (a rename puts a new one there).
  const QStringList Old = FWatcher.files() + FWatcher.directories();
  if (!Old.isEmpty()) FWatcher.removePaths(Old);
  QStringList Paths;
  for (const TDocumentSlot* Slot : FSlots) {
    if (Slot->Disk.Path.isEmpty()) continue;
    const QFileInfo Info(Slot->Disk.Path);
    // The folder is watched even while the file is missing, so the file's return is still seen.
    // Two documents in one folder add it once.
    for (const QString& Path : {Info.absoluteFilePath(), Info.absolutePath()})
      if (!Paths.contains(Path) && QFileInfo::exists(Path)) Paths << Path;
  }
  if (!Paths.isEmpty()) FWatcher.addPaths(Paths);
}

void TDiskWatch::CheckNow() {
  // A question of its own or of another command is on the screen: later.
  if (FBusy || QApplication::activeModalWidget()) {
    Schedule();
    return;
  }
  FBusy = true;
  for (TDocumentSlot* Slot : FSlots) {
    // What the disk does to a page that is not shown leaves the File menu's Save item to the
    // document that is.
    const bool Save1 = Slot->Save1->isEnabled();
    Guard([&] { Check(*Slot); });
    if (!Slot->Shown()) Slot->Save1->setEnabled(Save1);
  }
  FBusy = false;
  Rearm();
}

void TDiskWatch::Check(TDocumentSlot& Slot) {
  TDocumentSlot::TDiskState& Disk = Slot.Disk;
  if (Disk.Path.isEmpty() || Disk.Path != Slot.FileName()) return;
  // A folder, a FIFO or a device put where the file was is no file: the file vanished, and
  // nothing is read from what is there now.
  const TFileStamp Now = RegularFileStampOf(Disk.Path);
  if (Now == Disk.Noticed) return;
  Disk.Noticed = Now;
  if (!Now.Exists) {
    if (!Slot.Modified()) {
      Slot.SetModified(true);
      Disk.ModifiedByVanish = true;
    }
    // Said once, where the user is looking, without a box; the page's tab tells it after.
    if (Slot.Memo->isVisible()) Slot.Memo->Markers().ShowAtCaret(VanishedNote(FilePart(Disk.Path)));
    return;
  }
  if (Now == Disk.Synced && Disk.ModifiedByVanish) {
    // Back as it was.
    Slot.SetModified(false);
    Disk.ModifiedByVanish = false;
    return;
  }
  if (Slot.Modified() && !Disk.ModifiedByVanish) {
    TMessageRequest Request;
    Request.Caption = QStringLiteral("Confirm");
    Request.Text = ReloadQuestion(FilePart(Disk.Path), Slot.KindWord);
    Request.Type = TMsgDlgType::mtConfirmation;
    Request.Buttons = mbYes | mbNo;
    Request.DefaultResult = mrNo;
    Request.EscapeResult = mrNo;
    if (Dialogs().MessageDlg(Request) != mrYes) return;
  }
  Slot.Reload();
}

QString VanishedNote(const QString& Name) {
  return QStringLiteral(
             "The file \"%1\" is no longer on disk: it was deleted or moved. Save writes it again.")
      .arg(Name);
}

QString ReloadQuestion(const QString& Name, const QString& Kind) {
  return QStringLiteral(
             "The file \"%1\" has changed on disk, and the %2 document holds changes that are "
             "not saved. Read the file again and lose those changes? (No keeps them.)")
      .arg(Name, Kind);
}

TDiskWatchFeature::TDiskWatchFeature(TFeatureHost& Owner) : TFeature(Owner) {
  DiskWatch = Own(new TDiskWatch(Form, Host.Slots()));
}
