#pragma once

#include <memory>

#include "Feature.h"

class QAction;
class TRunPanel;
class TRunSession;

// Building and running the grammar: the "&Run" menu (Build Shift+F9, Run F9, Stop Ctrl+F2, the
// input from a file, the output into one, the Run panel) and the Run panel, hidden at start.
// The compiler's messages of a build go to the pages' messages.
class TRunFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TRunFeature(TFeatureHost& Host);
  ~TRunFeature() override;

  QAction* RunBuild;
  QAction* RunRun;
  QAction* RunStop;
  QAction* N8;
  QAction* RunInputFromFile;
  QAction* RunSaveOutput;
  QAction* RunShowPanel;
  TRunPanel* RunPanel;
  std::unique_ptr<TRunSession> RunSession;  // goes before the panel it uses
};
