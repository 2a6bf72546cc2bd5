// The look-up of the reserved words: an open-addressed hash of the words folded to lower case,
// on their length and their first and last bytes. Most words that are none find a free slot
// at the first probe, inline, without a call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ASCII letters to lower case, every other byte as it is.
inline constexpr uint8_t FoldCase(uint8_t C) { return (C >= 'A' && C <= 'Z') ? C | 0x20 : C; }

class TWordHash {
 public:
  // CaseSensitive: read at every look-up; when set, a word matches only with its exact case.
  explicit TWordHash(const bool& CaseSensitive);

  // Keys: distinct and not empty, ASCII letters folded to lower case; Words: each key as it
  // was added.
  void Assign(std::vector<std::string> Keys, std::vector<std::string> Words);

  bool Contains(std::string_view Word) const { return Probe().Contains(Word); }

 private:
  struct TSlot {
    uint32_t Signature = 0;
    uint32_t Index = 0;  // in Keys
  };

 public:
  // The look-up with the table's place and size held in locals: valid until the next Assign.
  class TProbe {
   public:
    bool Contains(std::string_view Word) const {
      if (Word.empty()) return false;
      const uint32_t Signature = SignatureOf(static_cast<uint8_t>(Word.front()),
                                             static_cast<uint8_t>(Word.back()), Word.size());
      for (uint32_t Slot = (Signature * 0x9E3779B1u) >> Shift;; Slot = (Slot + 1) & Mask) {
        const TSlot& Entry = Slots[Slot];
        if (Entry.Signature == Signature) {
          if (Hash->IsKey(Word, Entry.Index)) return true;
        } else if (Entry.Signature == 0) {
          return false;
        }
      }
    }

   private:
    friend class TWordHash;
    const TWordHash* Hash;
    const TSlot* Slots;
    uint32_t Mask;
    unsigned Shift;
  };
  TProbe Probe() const {
    TProbe P;
    P.Hash = this;
    P.Slots = Slots.data();
    P.Mask = static_cast<uint32_t>(Slots.size() - 1);
    P.Shift = SlotShift;
    return P;
  }

 private:
  // What the hash knows of a key of Length bytes with the first and last bytes First and Last:
  // never 0 (a free slot's). The bytes are folded coarsely (each with its 0x20 bit set), which
  // keeps together two words that fold alike.
  static uint32_t SignatureOf(uint8_t First, uint8_t Last, size_t Length) {
    return (First | 0x20u) | (Last | 0x20u) << 8 | static_cast<uint32_t>(Length) << 16;
  }
  uint32_t SlotOf(uint32_t Signature) const { return (Signature * 0x9E3779B1u) >> SlotShift; }
  // Whether Word is the key at Index (the signatures agree).
  bool IsKey(std::string_view Word, uint32_t Index) const;

  const bool& CaseSensitive;
  std::vector<std::string> Keys;
  std::vector<std::string> Words;
  std::vector<TSlot> Slots;  // at most an eighth of them taken
  unsigned SlotShift = 32;   // a signature's first slot: the top bits of its hash
};
