#pragma once

#include <QList>

#include "Feature.h"

class TDocumentSlot;
class TLMDIniCtrl;

// "Keep line ends as read": when on, Save writes each document with the line breaks its file
// was read with (TDocumentSlot::Breaks); when off, in the designed format.
void SetKeepLineEnds(const QList<TDocumentSlot*>& Slots, bool On);

// The persisted switch: the value "KeepLineEnds" of the settings store's group "Workbench",
// off by default.
bool ReadKeepLineEnds(const TLMDIniCtrl& Store);
void WriteKeepLineEnds(TLMDIniCtrl& Store, bool On);

class QAction;

// The File menu's "Keep line ends as read", after the designed items, kept per user.
class TLineEndsFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TLineEndsFeature(TFeatureHost& Host);
  void LoadSettings(const TLMDIniCtrl& Store) override;
  void SaveSettings(TLMDIniCtrl& Store) const override;

  QAction* KeepLineEndsSeparator;
  QAction* KeepLineEnds1;
};
