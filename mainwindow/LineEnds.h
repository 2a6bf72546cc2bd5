#pragma once

#include <initializer_list>

class TDocumentSlot;
class TLMDIniCtrl;

// "Keep line ends as read": when on, Save writes each document with the line breaks its file
// was read with (TDocumentSlot::Breaks); when off, in the designed format.
void SetKeepLineEnds(std::initializer_list<TDocumentSlot*> Slots, bool On);

// The persisted switch: the value "KeepLineEnds" of the settings store's group "Workbench",
// off by default.
bool ReadKeepLineEnds(const TLMDIniCtrl& Store);
void WriteKeepLineEnds(TLMDIniCtrl& Store, bool On);
