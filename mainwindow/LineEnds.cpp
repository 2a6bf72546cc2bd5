/*
 * Hands one switch to the KeepLineEnds field of each given slot, and loads or stores it in the
 * settings; loading or storing leaves the slots as they are.
 */
#include "LineEnds.h"

#include "DocumentSlot.h"
#include "LMDIniCtrl.h"

namespace {

const QString Section = QStringLiteral("Workbench");
const QString KeepLineEndsValue = QStringLiteral("KeepLineEnds");

}  // namespace

void SetKeepLineEnds(std::initializer_list<TDocumentSlot*> Slots, bool On) {
  for (TDocumentSlot* Slot : Slots) Slot->KeepLineEnds = On;
}

bool ReadKeepLineEnds(const TLMDIniCtrl& Store) {
  return Store.ReadBool(Section, KeepLineEndsValue, false);
}

void WriteKeepLineEnds(TLMDIniCtrl& Store, bool On) {
  Store.WriteBool(Section, KeepLineEndsValue, On);
}
