/*
 * Splits a line into coloured tokens and looks words up in a reserved-word index. ParseLine copies
 * the line and calls NextToken repeatedly, which picks a handler from the table of the current
 * State by the next byte. The handler advances Position and returns a kind, and ParseLine writes
 * that kind over the token's bytes. State is handed back so that a comment can continue on the
 * next line. The word index is rebuilt whenever the word list reports a change, and identifiers
 * are searched in it.
 */
#include "SimpleParser.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace {

// Folds ASCII letters only; bytes from 128 up stay as they are.
constexpr uint8_t FoldCase(uint8_t C) { return (C >= 'A' && C <= 'Z') ? C | 0x20 : C; }

std::string FoldedKey(std::string_view Word) {
  std::string Key(Word);
  for (char& C : Key) C = static_cast<char>(FoldCase(static_cast<uint8_t>(C)));
  return Key;
}

// Packs the first 16 bytes of Bytes (zero-padded) into two numbers that compare like them.
template <class TByte>
[[gnu::always_inline]] inline void PackKey(const TByte* Bytes, size_t Size, uint64_t& High,
                                           uint64_t& Low) {
  uint8_t Padded[16] = {};
  const size_t Count = Size < 16 ? Size : 16;
  for (size_t I = 0; I < Count; ++I) Padded[I] = FoldCase(static_cast<uint8_t>(Bytes[I]));
  std::memcpy(&High, Padded, 8);
  std::memcpy(&Low, Padded + 8, 8);
  // The first byte must be the most significant one for a numeric comparison to follow byte order:
  // "if" becomes High 0x6966000000000000. On little-endian machines this takes a swap.
  if constexpr (std::endian::native == std::endian::little) {
    High = __builtin_bswap64(High);
    Low = __builtin_bswap64(Low);
  }
}

std::string_view TrimBlanks(std::string_view Word) {
  while (!Word.empty() && static_cast<uint8_t>(Word.front()) <= ' ') Word.remove_prefix(1);
  while (!Word.empty() && static_cast<uint8_t>(Word.back()) <= ' ') Word.remove_suffix(1);
  return Word;
}

// Compares Word, folded, with Key beyond their first 16 bytes (which are known to agree).
int CompareTail(std::string_view Word, std::string_view Key) {
  // When both words have at most 16 bytes the loop does not run and the lengths decide.
  const size_t Common = std::min(Word.size(), Key.size());
  for (size_t I = 16; I < Common; ++I) {
    const uint8_t A = FoldCase(static_cast<uint8_t>(Word[I]));
    const uint8_t B = static_cast<uint8_t>(Key[I]);
    if (A != B) return A < B ? -1 : 1;
  }
  return Word.size() < Key.size() ? -1 : Word.size() > Key.size() ? 1 : 0;
}

// Sets Count (at least 1) bytes to Kind; tokens are mostly short, so the short ones are done
// with two overlapping stores instead of a call.
inline void FillKind(uint8_t* Out, size_t Count, uint8_t Kind) {
  if (Count > 16) {
    std::memset(Out, Kind, Count);
  } else if (Count >= 8) {
    // The multiplication copies Kind into each byte of the word. For Count 11 the two stores cover
    // bytes 0-7 and 3-10.
    const uint64_t Word = Kind * uint64_t{0x0101010101010101};
    std::memcpy(Out, &Word, 8);
    std::memcpy(Out + Count - 8, &Word, 8);
  } else if (Count >= 4) {
    const uint32_t Word = Kind * uint32_t{0x01010101};
    std::memcpy(Out, &Word, 4);
    std::memcpy(Out + Count - 4, &Word, 4);
  } else {
    // Covers 1 to 3 bytes without a branch: Count 3 writes 0, 2 and 1, while Count 1 writes byte 0
    // three times.
    Out[0] = Kind;
    Out[Count - 1] = Kind;
    Out[Count / 2] = Kind;
  }
}

}  // namespace

// ---- TSimpleParser ----

TSimpleParser::~TSimpleParser() = default;

void TSimpleParser::SetLineIndex(int32_t Index) { LineIndex = Index; }

const void* TSimpleParser::StyleOverride(int) const { return nullptr; }

// ---- TCustomDCParser ----

const TCustomDCParser::THandlerTable TCustomDCParser::EmptyTable{};

TCustomDCParser::TCustomDCParser() = default;
TCustomDCParser::~TCustomDCParser() = default;

// Registers Handler for the given characters in each listed state, replacing what was there.
// Negative states are ignored, and tables created on the way to a higher state start without
// handlers.
void TCustomDCParser::AddTokenHandler(std::initializer_list<int32_t> States, TTokenHandler Handler,
                                      const TCharSet& Chars) {
  for (int32_t S : States) {
    if (S < 0) continue;
    if (static_cast<size_t>(S) >= Tables.size()) Tables.resize(S + 1, EmptyTable);
    THandlerTable& Table = Tables[S];
    for (unsigned C = 0; C < 256; ++C)
      if (Chars.Contains(static_cast<uint8_t>(C))) Table[C] = Handler;
  }
}

void TCustomDCParser::AddDefaultHandlers() {
  AddTokenHandler({0}, &TCustomDCParser::ScanDelimiter, NonBlankChars);
  AddLineBreakHandlers(0);
}

void TCustomDCParser::AddLineBreakHandlers(int32_t S) {
  AddTokenHandler({S}, &TCustomDCParser::ScanLineBreakWith<'\n'>, TCharSet{'\r'});
  AddTokenHandler({S}, &TCustomDCParser::ScanLineBreakWith<'\r'>, TCharSet{'\n'});
}

// Returns the state to pass in with the next line; an empty line leaves it unchanged. ColorData
// needs room for Line.size() bytes. Bytes without a handler, such as spaces in state 0, are not
// written, so the caller must have set them beforehand.
int32_t TCustomDCParser::ParseLine(std::string_view Line, int32_t StartState, uint8_t* ColorData) {
  if (Line.empty()) return StartState;
  // The handlers read up to a terminating NUL; the editor's line need not have one.
  Buffer.assign(Line);
  Text = reinterpret_cast<const uint8_t*>(Buffer.data());
  State = StartState;
  Position = TokenStart = LineStart = 0;
  LastTokenKind = tkNone;
  while (const int Kind = NextToken()) {
    // A handler that returns a kind must have consumed at least one byte. Otherwise the loop would
    // not advance and FillKind would write in front of the token.
    assert(Position > TokenStart && Position <= Line.size());
    FillKind(ColorData + TokenStart, Position - TokenStart, static_cast<uint8_t>(Kind));
  }
  Text = nullptr;
  return State;
}

int TCustomDCParser::NextToken() {
  // The table changes only when a handler changes State; characters without a handler are
  // passed over here without touching the members.
  const THandlerTable* Table = &TableOf(State);
  size_t Next = Position;
  for (;;) {
    const uint8_t C = Text[Next];
    // The NUL is tested before the table lookup, so a handler registered for all characters is not
    // called at the end of the text. A NUL inside the line ends the colouring there too.
    if (C == 0) {
      TokenStart = Position = Next;
      return tkWhitespace;
    }
    const TTokenHandler Handler = (*Table)[C];
    if (!Handler) {
      ++Next;
      continue;
    }
    TokenStart = Position = Next;
    const int Kind = (this->*Handler)();
    if (Kind != tkNone) {
      LastTokenKind = Kind;
      return Kind;
    }
    // tkNone means that the handler consumed something without making a token, as a line break
    // does. Scanning resumes behind it, with the table fetched again in case State changed.
    Next = Position;
    Table = &TableOf(State);
  }
}

// Starts at Position itself and stops on C without consuming it. On false, Position is at a
// control character other than TAB or at the closing NUL.
bool TCustomDCParser::ScanTo(uint8_t C) {
  uint8_t Next;
  while ((Next = Text[Position]) != C && IsPrintable(Next)) ++Position;
  return Next == C;
}

bool TCustomDCParser::IsReservedWord(std::string_view) const { return false; }

int TCustomDCParser::ScanDelimiter() {
  ++Position;
  return tkDelimiter;
}

int TCustomDCParser::ScanLineBreak(uint8_t Partner) {
  ++Position;
  // Takes a two-character break as one: "\r\n" counts one line, "\n\n" two.
  if (Text[Position] == Partner) ++Position;
  ++LineIndex;
  LineStart = Position;
  return tkNone;
}

int TCustomDCParser::ScanIdentifier() {
  ++Position;
  while (IdentChars.Contains(Text[Position])) ++Position;
  const std::string_view Word(reinterpret_cast<const char*>(Text) + TokenStart,
                              Position - TokenStart);
  return IsReservedWord(Word) ? tkReservedWord : tkIdentifier;
}

int TCustomDCParser::ScanNumber() {
  auto ScanDigits = [this] {
    while (IsDigit(Text[Position])) ++Position;
  };
  auto ScanExponent = [&] {  // at "E" or "e"
    ++Position;
    if (Text[Position] == '+' || Text[Position] == '-') ++Position;
    ScanDigits();
  };
  ++Position;
  ScanDigits();
  // Needs a digit behind the point, so "1..5" yields the integer 1 and leaves the points to other
  // handlers. Reading one byte ahead stays within the buffer because the current byte is not the
  // NUL.
  if (Text[Position] == '.' && IsDigit(Text[Position + 1])) {
    ++Position;
    ScanDigits();
    if (Text[Position] == 'E' || Text[Position] == 'e') ScanExponent();
    return tkFloat;
  }
  // The exponent's digits are not required: "2e" is already a float.
  if (Text[Position] == 'E' || Text[Position] == 'e') {
    ScanExponent();
    return tkFloat;
  }
  return tkInteger;
}

int TCustomDCParser::ScanParenComment() {
  ++Position;
  if (Text[Position] != '*') return tkDelimiter;
  // The star is consumed before the body scan, so in "(*)" it cannot also serve as the start of
  // the closing pair.
  ++Position;
  return ContinueParenComment();
}

int TCustomDCParser::ScanSlashComment() {
  ++Position;
  if (Text[Position] == '*') {
    ++Position;
    return ContinueSlashComment();
  }
  if (Text[Position] == '/') {
    while (IsPrintable(Text[Position])) ++Position;
    return tkComment;
  }
  return tkDelimiter;
}

int TCustomDCParser::ContinueParenComment() { return ScanCommentBody(')'); }

int TCustomDCParser::ContinueSlashComment() { return ScanCommentBody('/'); }

// Leaves State at 2 if the comment is still open where the scan stops, and at 0 once it is closed.
// State 2 does not record which closing character is expected; the handler registered for that
// state decides it.
int TCustomDCParser::ScanCommentBody(uint8_t Closing) {
  for (;;) {
    if (!ScanTo('*')) {
      State = 2;
      return tkComment;
    }
    // Only the star is passed. In "**)" the second star is therefore examined again and closes the
    // comment.
    ++Position;
    if (Text[Position] == Closing) {
      ++Position;
      State = 0;
      return tkComment;
    }
  }
}

// ---- TStringsParser ----

TStringsParser::TStringsParser() {
  ReservedWords.OnChange = [this] { ReservedWordsChanged(); };
  // Builds the index at once, so that lookups have valid tables before the list first changes.
  ReservedWordsChanged();
}

// Rebuilds the index from the list: trimmed, folded, sorted and without duplicates. Sorted,
// SortedKeys and PackedKeys share one index per word, so they must be filled together.
void TStringsParser::ReservedWordsChanged() {
  struct TEntry {
    std::string Key;
    std::string Word;
  };
  std::vector<TEntry> Entries;
  Entries.reserve(ReservedWords.Count());
  for (const std::string& Item : ReservedWords.Strings()) {
    const std::string_view Word = TrimBlanks(Item);
    if (!Word.empty()) Entries.push_back({FoldedKey(Word), std::string(Word)});
  }
  // Stable, so that of several spellings of one word the first one added stays.
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TEntry& A, const TEntry& B) { return A.Key < B.Key; });
  Entries.erase(std::unique(Entries.begin(), Entries.end(),
                            [](const TEntry& A, const TEntry& B) { return A.Key == B.Key; }),
                Entries.end());

  Sorted.clear();
  SortedKeys.clear();
  PackedKeys.clear();
  LongestKey = 0;
  for (TEntry& Entry : Entries) {
    LongestKey = std::max(LongestKey, Entry.Key.size());
    TPackedKey& Packed = PackedKeys.emplace_back();
    PackKey(Entry.Key.data(), Entry.Key.size(), Packed.High, Packed.Low);
    SortedKeys.push_back(std::move(Entry.Key));
    Sorted.push_back(std::move(Entry.Word));
  }
  // Keys starting with byte B occupy KeyStart[B] up to, but not including, KeyStart[B + 1]. With
  // "and", "array" and "begin", 'a' has 0 to 2 and 'b' 2 to 3. Blank words were dropped above, so
  // each key has a first byte.
  size_t Index = 0;
  for (unsigned B = 0; B < 256; ++B) {
    KeyStart[B] = static_cast<uint32_t>(Index);
    while (Index < SortedKeys.size() && static_cast<uint8_t>(SortedKeys[Index][0]) == B) ++Index;
  }
  KeyStart[256] = static_cast<uint32_t>(Index);

  // Called last, so that a listener already finds the new index.
  if (OnChange) OnChange();
}

bool TStringsParser::IsReservedWord(std::string_view Word) const {
  if (Word.empty() || Word.size() > LongestKey) return false;
  // Binary search among the keys that share the (folded) first byte.
  const uint8_t First = FoldCase(static_cast<uint8_t>(Word[0]));
  size_t Low = KeyStart[First], High = KeyStart[First + 1];
  if (Low == High) return false;
  TPackedKey Key;
  PackKey(Word.data(), Word.size(), Key.High, Key.Low);
  while (Low < High) {
    const size_t Middle = (Low + High) / 2;
    const TPackedKey& Other = PackedKeys[Middle];
    int Order;
    if (Key.High != Other.High)
      Order = Key.High < Other.High ? -1 : 1;
    else if (Key.Low != Other.Low)
      Order = Key.Low < Other.Low ? -1 : 1;
    else
      Order = CompareTail(Word, SortedKeys[Middle]);
    // The search ignores case; with CaseSensitive set, the word must also equal the spelling that
    // was kept.
    if (Order == 0) return !CaseSensitive || Sorted[Middle] == Word;
    if (Order < 0)
      High = Middle;
    else
      Low = Middle + 1;
  }
  return false;
}

int TCustomDCParser::ScanPercentRun() {
  ++Position;
  while (Text[Position] != ' ' && IsPrintable(Text[Position])) ++Position;
  return tkAssembler;
}

int TCustomDCParser::ScanEscapePair() {
  ++Position;
  // At the end of the line the pair is just its first character.
  if (IsPrintable(Text[Position])) ++Position;
  return tkDefine;
}

// Starts on the opening quote, which the first step passes. In "a\"b" with its quotes, the escaped
// quote is skipped as part of a pair and the last one closes. An unclosed string ends at the NUL
// or a control character, even right after a final backslash, and does not carry over to the next
// line.
int TCustomDCParser::ScanQuotedString(uint8_t Quote, bool CaretEscapes) {
  for (;;) {
    ++Position;
    if (Text[Position] == '\\' || (CaretEscapes && Text[Position] == '^')) ScanEscapePair();
    // After an escape the next character is only looked at here: a backslash right behind an
    // escape pair is passed over by the step above, and a quote right behind it closes.
    const uint8_t C = Text[Position];
    if (C == Quote || !IsPrintable(C)) break;
  }
  if (Text[Position] == Quote) ++Position;
  return tkString;
}
