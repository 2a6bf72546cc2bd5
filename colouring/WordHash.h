// The look-up of the reserved words: an open-addressed hash of the words folded to lower case,
// on their length and their first and last bytes. Most words that are none find a free slot
// at the first probe, inline, without a call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TWordHash {
 public:
  // CaseSensitive: read at every look-up; when set, a word matches only with its exact case.
  explicit TWordHash(const bool& CaseSensitive);

  // Keys: distinct and not empty, ASCII letters folded to lower case; Words: each key as it
  // was added.
  void Assign(std::vector<std::string> Keys, std::vector<std::string> Words);

  bool Contains(std::string_view Word) const {
    if (Word.empty()) return false;
    const uint32_t Signature = SignatureOf(Fold(static_cast<uint8_t>(Word.front())),
                                           Fold(static_cast<uint8_t>(Word.back())), Word.size());
    const size_t Mask = Slots.size() - 1;
    for (size_t Slot = SlotOf(Signature);; Slot = (Slot + 1) & Mask) {
      const TSlot& Entry = Slots[Slot];
      if (Entry.Signature == Signature) {
        if (IsKey(Word, Entry.Index)) return true;
      } else if (Entry.Signature == 0) {
        return false;
      }
    }
  }

  static constexpr uint8_t Fold(uint8_t C) { return (C >= 'A' && C <= 'Z') ? C | 0x20 : C; }

 private:
  // What the hash knows of a key of Length bytes whose folded first and last bytes are First
  // and Last (never 0, a free slot's signature), and its first slot.
  static uint32_t SignatureOf(uint8_t First, uint8_t Last, size_t Length) {
    return First | uint32_t{Last} << 8 |
           static_cast<uint32_t>(std::min<size_t>(Length, 0xFFFF)) << 16;
  }
  uint32_t SlotOf(uint32_t Signature) const { return (Signature * 0x9E3779B1u) >> SlotShift; }
  // Whether Word is the key at Index (the signatures agree).
  bool IsKey(std::string_view Word, uint32_t Index) const;

  struct TSlot {
    uint32_t Signature = 0;
    uint32_t Index = 0;  // in Keys
  };
  const bool& CaseSensitive;
  std::vector<std::string> Keys;
  std::vector<std::string> Words;
  std::vector<TSlot> Slots;  // at most an eighth of them taken
  unsigned SlotShift = 32;   // a signature's first slot: the top bits of its hash
};
