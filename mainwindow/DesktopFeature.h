#pragma once

#include <QStringList>

#include "Feature.h"

struct TFilePlace;

// Files from outside the window: named on the command line or by the desktop (OpenFiles), or
// dropped on the window, its editors or its message panes; and the end of the desktop session,
// which asks the close prompt's questions.
class TDesktopFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TDesktopFeature(TFeatureHost& Host);

  // Opens the files on their pages (OpenSourceFiles), each with the caret on its place.
  void OpenFiles(const QStringList& Paths);
  void OpenPlaces(const QList<TFilePlace>& Places);
  // The desktop session is ending: the close prompt, and the settings when it allows the end.
  // Returns whether the session may end. A session that allows no interaction ends without a
  // question; the settings are written all the same (a failure goes to the log).
  bool QueryEndSession(bool MayInteract = true);
};
