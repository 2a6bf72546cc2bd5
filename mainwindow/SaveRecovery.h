#pragma once

#include <QString>
#include <functional>

class QWidget;

#include "Feature.h"
#include "FileLayer.h"

// Saves that a stopped workbench did not finish: an in-place write cut off (a kill, a crash, a
// power cut) leaves the file half new, half old, and its old bytes whole in a backup (see
// FileLayer.h). At start, and before a file is opened, each such write of a process no longer
// running is offered in one question: restore the old contents (Yes, "Restore"), keep the file
// as it is (No, "Keep"), or show the backup's folder (All, "Show Folder"; also Esc), which
// leaves the backup for the next start to offer again. Writes whose file is whole again are
// cleaned away without a word.

// Offers the interrupted saves of every file, or only those of OnlyFile (any of its names).
// A restore that fails is reported and offered again later.
void OfferInterruptedSaves(const QString& OnlyFile = QString());

// At start: offers every interrupted save once Window has first been shown (so that the
// questions have it behind them), a moment after.
void OfferInterruptedSavesOnceShown(QWidget& Window);

// How the backup's folder is shown: the desktop's file manager unless replaced (tests do).
using TFolderShower = std::function<void(const QString& Folder)>;
void SetFolderShower(TFolderShower Shower);

// The question, naming the file, when its save began and where the old contents are.
QString InterruptedSaveQuestion(const TInterruptedSave& Save);

// The start's offer as a feature of the window: once the window is first shown.
class TSaveRecoveryFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TSaveRecoveryFeature(TFeatureHost& Host);
};
