#pragma once

#include <map>

#include "Feature.h"

class QAction;
class TDiagnostics;
class TDocumentSlot;
class TLiveCheck;
class TProblemsPanel;

// The messages about each page's document and its checking while the user types: each slot's
// diagnostics (the editor's marks, the order of F8) and live check, the Problems panel, and the
// items that reach them: "&View", "&Problems" and "Check while &typing" (kept per user);
// "&Go", "&Next Message" (F8) and "&Previous Message" (Shift+F8). A compile's output and a
// chosen line of a message pane go to the page's diagnostics.
class TMessagesFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TMessagesFeature(TFeatureHost& Host);
  ~TMessagesFeature() override;
  void LoadSettings(const TLMDIniCtrl& Store) override;
  void SaveSettings(TLMDIniCtrl& Store) const override;

  // The slot's messages, and its check while typing.
  TDiagnostics& Of(const TDocumentSlot& Slot) const;
  TLiveCheck& LiveCheckOf(const TDocumentSlot& Slot) const;
  // "Check while typing" for both pages.
  void SetLiveChecking(bool On);

  QAction* Problems1;
  QAction* N7;
  QAction* CheckWhileTyping1;
  QAction* NextMessage1;
  QAction* PreviousMessage1;
  TProblemsPanel* ProblemsPanel;

 private:
  struct TPerSlot {
    TDiagnostics* Diagnostics = nullptr;
    TLiveCheck* LiveCheck = nullptr;
  };
  std::map<const TDocumentSlot*, TPerSlot> FSlots;
};
