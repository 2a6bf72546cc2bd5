/*
 * Keeps one switch in step in three places: the checkable File menu item, the KeepLineEnds flag of
 * each slot, and the settings store. The menu item holds the state that SaveSettings writes; the
 * slots only receive copies.
 */
#include "LineEnds.h"

#include <QAction>

#include "DocumentSlot.h"
#include "LMDIniCtrl.h"
#include "ZarnMain.h"

namespace {

const QString Section = QStringLiteral("Workbench");
const QString KeepLineEndsValue = QStringLiteral("KeepLineEnds");

}  // namespace

void SetKeepLineEnds(const QList<TDocumentSlot*>& Slots, bool On) {
  for (TDocumentSlot* Slot : Slots) Slot->KeepLineEnds = On;
}

bool ReadKeepLineEnds(const TLMDIniCtrl& Store) {
  return Store.ReadBool(Section, KeepLineEndsValue, false);
}

void WriteKeepLineEnds(TLMDIniCtrl& Store, bool On) {
  Store.WriteBool(Section, KeepLineEndsValue, On);
}

TLineEndsFeature::TLineEndsFeature(TFeatureHost& Owner) : TFeature(Owner) {
  KeepLineEndsSeparator = AddMenuSeparator(Form.File1, "KeepLineEndsSeparator");
  KeepLineEnds1 = AddMenuItem(Form.File1, "KeepLineEnds1", "&Keep line ends as read", {}, true);
  On(KeepLineEnds1, [this] { SetKeepLineEnds(Host.Slots(), KeepLineEnds1->isChecked()); });
}

// Sets the slots itself after checking the item, so they match the store without relying on the
// menu handler.
void TLineEndsFeature::LoadSettings(const TLMDIniCtrl& Store) {
  KeepLineEnds1->setChecked(ReadKeepLineEnds(Store));
  SetKeepLineEnds(Host.Slots(), KeepLineEnds1->isChecked());
}

void TLineEndsFeature::SaveSettings(TLMDIniCtrl& Store) const {
  WriteKeepLineEnds(Store, KeepLineEnds1->isChecked());
}
