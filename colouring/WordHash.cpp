/*
 * Builds the open-addressed table that look-ups probe, and settles by comparing whole words
 * whether an equal signature really means an equal word.
 */
#include "WordHash.h"

TWordHash::TWordHash(const bool& CaseSensitive) : CaseSensitive(CaseSensitive) { Assign({}, {}); }

void TWordHash::Assign(std::vector<std::string> NewKeys, std::vector<std::string> NewWords) {
  Keys = std::move(NewKeys);
  Words = std::move(NewWords);
  // Free slots must remain, since they end a probe: 9 keys ask for 72 slots and get 128, a shift
  // of 25.
  unsigned Bits = 6;
  while ((size_t{1} << Bits) < 8 * Keys.size()) ++Bits;
  SlotShift = 32 - Bits;
  Slots.assign(size_t{1} << Bits, TSlot{});
  const size_t Mask = Slots.size() - 1;
  for (size_t Index = 0; Index < Keys.size(); ++Index) {
    const std::string& Key = Keys[Index];
    const uint32_t Signature = SignatureOf(static_cast<uint8_t>(Key.front()),
                                           static_cast<uint8_t>(Key.back()), Key.size());
    size_t Slot = SlotOf(Signature);
    while (Slots[Slot].Signature != 0) Slot = (Slot + 1) & Mask;
    Slots[Slot] = {Signature, static_cast<uint32_t>(Index)};
  }
}

bool TWordHash::IsKey(std::string_view Word, uint32_t Index) const {
  const std::string& Key = Keys[Index];
  if (Key.size() != Word.size()) return false;
  for (size_t I = 0; I < Key.size(); ++I)
    if (FoldCase(static_cast<uint8_t>(Word[I])) != static_cast<uint8_t>(Key[I])) return false;
  // The key has lost its case, so the spelling as added decides: "BEGIN" then fails against
  // "Begin".
  return !CaseSensitive || Words[Index] == Word;
}
