#pragma once

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QTimer>

#include "Feature.h"

class QWidget;
class TDocumentSlot;

// Watches the files of the window's documents while it runs, and takes up what happens to
// them on disk. A file is watched itself and through its folder (a file replaced by a rename
// is a new file, and a file removed and written again comes back only in its folder); every
// sign of a change, and every activation of the window (watchers miss some changes), leads to
// a look at each document's file a moment later. A file that is as the document last read or
// wrote it is left alone, so the workbench's own saves and the compile's copies beside the
// source never count as changes. Otherwise, once per change:
// - a document that is not modified is read again, silently, its caret kept on its line;
// - a modified document asks whether to read the file again (losing the edits) or keep the
//   edits (ReloadQuestion); a kept document's next Save asks before it overwrites the file;
// - a file that vanished leaves the document's text as it is, now modified, so that nothing is
//   lost and closing asks to save it; a note at the caret of the shown page says so once
//   (VanishedNote), and the page's tab tooltip after; a file that comes back is taken up as a
//   change. Something other than a regular file in its place (a folder, a FIFO, a device) is
//   taken for a file that vanished, and never read.
// A question or a read under way, or another modal dialog, puts the look off until it is over.
class TDiskWatch : public QObject {
 public:
  TDiskWatch(QWidget& Window, QList<TDocumentSlot*> Slots);

  // Looks at every document's file now.
  void CheckNow();
  // The files to watch have changed (a document was opened, saved under a new name, renewed).
  void Rearm();
  // How long after a sign of a change the files are looked at.
  static constexpr int DelayMs = 100;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Schedule();
  void Check(TDocumentSlot& Slot);

  QWidget& FWindow;
  QList<TDocumentSlot*> FSlots;
  QFileSystemWatcher FWatcher;
  QTimer FDelay;
  bool FBusy = false;
};

// The question when a modified document's file changed on disk (Kind: "lex" or "yacc").
QString ReloadQuestion(const QString& Name, const QString& Kind);
// The note at the caret when the shown page's file goes from the disk.
QString VanishedNote(const QString& Name);

// The watch on the documents' files while the window runs.
class TDiskWatchFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TDiskWatchFeature(TFeatureHost& Host);
  TDiskWatch* DiskWatch;
};
