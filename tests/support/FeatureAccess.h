#pragma once

// How the tests reach the features of a window: through its host, by type, and a slot's
// per-slot state through the feature that keeps it.
#include <QWidget>

#include "ConflictsFeature.h"
#include "DesktopFeature.h"
#include "DiskWatch.h"
#include "DocumentSlot.h"
#include "Feature.h"
#include "GrammarFeature.h"
#include "LineEnds.h"
#include "MessagesFeature.h"
#include "PanelKeys.h"
#include "RecentFiles.h"
#include "RunFeature.h"
#include "ZarnMain.h"

template <class T>
T& Feature(TZarnMainForm& Form) {
  return Form.Features->Get<T>();
}

// The window whose page the slot holds.
inline TZarnMainForm& FormOf(const TDocumentSlot& Slot) {
  return *qobject_cast<TZarnMainForm*>(Slot.Page->window());
}

inline TDiagnostics& DiagnosticsOf(const TDocumentSlot& Slot) {
  return Feature<TMessagesFeature>(FormOf(Slot)).Of(Slot);
}
inline TLiveCheck& LiveCheckOf(const TDocumentSlot& Slot) {
  return Feature<TMessagesFeature>(FormOf(Slot)).LiveCheckOf(Slot);
}
// The Yacc slot's conflicts.
inline TGrammarConflicts& ConflictsOf(const TDocumentSlot& Slot) {
  return *Feature<TConflictsFeature>(FormOf(Slot)).Of(Slot);
}
inline QMenu* MenuOf(TZarnMainForm& Form, TFeatureMenu Which) {
  return &Form.Features->Menu(Which);
}
