/*
 * Edits pass through Changed, which calls OnChange at once or, while an update is open, leaves a
 * single pending call to the outermost EndUpdate.
 */
#include "WordList.h"

void TWordList::Add(std::string_view Word) {
  Items.emplace_back(Word);
  Changed();
}

void TWordList::Clear() {
  Items.clear();
  Changed();
}

void TWordList::Assign(std::span<const std::string_view> Words) {
  BeginUpdate();
  Clear();
  for (std::string_view Word : Words) Add(Word);
  EndUpdate();
}

void TWordList::EndUpdate() {
  if (UpdateCount > 0 && --UpdateCount == 0 && ChangePending) Changed();
}

void TWordList::Changed() {
  if (UpdateCount > 0) {
    ChangePending = true;
    return;
  }
  ChangePending = false;
  if (OnChange) OnChange();
}
