#include "SimpleParser.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::string FoldedKey(std::string_view Word) {
  std::string Key(Word);
  for (char& C : Key) C = static_cast<char>(FoldCase(static_cast<uint8_t>(C)));
  return Key;
}

// The length of the run of IdentChars at Chars, which is followed by a NUL and then by at least
// 16 more readable bytes.
inline size_t IdentRun(const uint8_t* Chars) {
#if defined(__SSE2__)
  const __m128i LowerBit = _mm_set1_epi8(0x20);
  const __m128i ToLetters = _mm_set1_epi8(static_cast<char>(128 - 'a'));
  const __m128i Letters = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i ToDigits = _mm_set1_epi8(static_cast<char>(128 - '0'));
  const __m128i Digits = _mm_set1_epi8(static_cast<char>(-128 + 10));
  const __m128i Underscore = _mm_set1_epi8('_');
  size_t Length = 0;
  for (;;) {
    // Unsigned range tests as signed ones, moved by 128.
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Chars + Length));
    const __m128i Lower = _mm_or_si128(Bytes, LowerBit);
    const __m128i Letter = _mm_cmplt_epi8(_mm_add_epi8(Lower, ToLetters), Letters);
    const __m128i Digit = _mm_cmplt_epi8(_mm_add_epi8(Bytes, ToDigits), Digits);
    const __m128i Ident =
        _mm_or_si128(_mm_or_si128(Letter, Digit), _mm_cmpeq_epi8(Bytes, Underscore));
    const unsigned Others = ~static_cast<unsigned>(_mm_movemask_epi8(Ident)) & 0xFFFF;
    if (Others) return Length + static_cast<size_t>(__builtin_ctz(Others));
    Length += 16;
  }
#else
  size_t Length = 0;
  while (IdentChars.Contains(Chars[Length])) ++Length;
  return Length;
#endif
}

std::string_view TrimBlanks(std::string_view Word) {
  while (!Word.empty() && static_cast<uint8_t>(Word.front()) <= ' ') Word.remove_prefix(1);
  while (!Word.empty() && static_cast<uint8_t>(Word.back()) <= ' ') Word.remove_suffix(1);
  return Word;
}

// Copies Size (at least 1) bytes from Line to Out and puts 17 NULs behind them; a short line
// with a few overlapping stores instead of calls. Reads nothing outside the line.
inline void CopyLine(uint8_t* Out, const uint8_t* Line, size_t Size) {
  const uint64_t Zero = 0;
  std::memcpy(Out + Size, &Zero, 8);
  std::memcpy(Out + Size + 8, &Zero, 8);
  Out[Size + 16] = 0;
  if (Size > 32) {
    std::memcpy(Out, Line, Size);
  } else if (Size >= 16) {
    uint8_t Head[16], Tail[16];
    std::memcpy(Head, Line, 16);
    std::memcpy(Tail, Line + Size - 16, 16);
    std::memcpy(Out, Head, 16);
    std::memcpy(Out + Size - 16, Tail, 16);
  } else if (Size >= 8) {
    uint64_t Head, Tail;
    std::memcpy(&Head, Line, 8);
    std::memcpy(&Tail, Line + Size - 8, 8);
    std::memcpy(Out, &Head, 8);
    std::memcpy(Out + Size - 8, &Tail, 8);
  } else if (Size >= 4) {
    uint32_t Head, Tail;
    std::memcpy(&Head, Line, 4);
    std::memcpy(&Tail, Line + Size - 4, 4);
    std::memcpy(Out, &Head, 4);
    std::memcpy(Out + Size - 4, &Tail, 4);
  } else {
    Out[0] = Line[0];
    Out[Size - 1] = Line[Size - 1];
    Out[Size / 2] = Line[Size / 2];
  }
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

// FillKind for a token at Start of Count bytes in colours of Size bytes, which the tokens fill
// from left to right: a token of at most 16 bytes with 16 bytes of room is written with one
// store, its kind and then zeros over the bytes after it (which are zero, and which the tokens
// after it write again).
inline void FillToken(uint8_t* Colours, size_t Size, size_t Start, size_t Count, uint8_t Kind) {
#if defined(__SSE2__)
  if (Count <= 16 && Start + 16 <= Size) {
    const __m128i Index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i Inside = _mm_cmplt_epi8(Index, _mm_set1_epi8(static_cast<char>(Count)));
    const __m128i Kinds = _mm_and_si128(Inside, _mm_set1_epi8(static_cast<char>(Kind)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Colours + Start), Kinds);
    return;
  }
#else
  (void)Size;
#endif
  FillKind(Colours + Start, Count, Kind);
}

}  // namespace

// ---- TSimpleParser ----

TSimpleParser::~TSimpleParser() = default;

void TSimpleParser::SetLineIndex(int32_t Index) { LineIndex = Index; }

const void* TSimpleParser::StyleOverride(int) const { return nullptr; }

// ---- TCustomDCParser ----

const TCustomDCParser::THandlerTable TCustomDCParser::EmptyTable{};
const TCustomDCParser::TDispatchTable TCustomDCParser::EmptyDispatch = [] {
  TDispatchTable Table{};  // dsSkip
  Table[0] = dsEnd;
  return Table;
}();

TCustomDCParser::TDispatch TCustomDCParser::DispatchOf(TTokenHandler Handler) {
  if (!Handler) return dsSkip;
  if (Handler == &TCustomDCParser::ScanDelimiter) return dsDelimiter;
  if (Handler == &TCustomDCParser::ScanIdentifier) return dsIdentifier;
  return dsCall;
}

TCustomDCParser::TCustomDCParser() = default;
TCustomDCParser::~TCustomDCParser() = default;

void TCustomDCParser::AddTokenHandler(std::initializer_list<int32_t> States, TTokenHandler Handler,
                                      const TCharSet& Chars) {
  for (int32_t S : States) {
    if (S < 0) continue;
    if (static_cast<size_t>(S) >= Tables.size()) {
      Tables.resize(S + 1, EmptyTable);
      Dispatch.resize(S + 1, EmptyDispatch);
    }
    THandlerTable& Table = Tables[S];
    TDispatchTable& Codes = Dispatch[S];
    // The NUL ends the line whatever is registered for it.
    for (unsigned C = 1; C < 256; ++C)
      if (Chars.Contains(static_cast<uint8_t>(C))) {
        Table[C] = Handler;
        Codes[C] = DispatchOf(Handler);
      }
    if (Chars.Contains(0)) Table[0] = Handler;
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

int32_t TCustomDCParser::ParseLine(std::string_view Line, int32_t StartState, uint8_t* ColorData) {
  if (Line.empty()) return StartState;
  // The handlers read up to a terminating NUL; the editor's line need not have one. The loop
  // below reads up to 16 bytes past it.
  if (Line.size() + 17 > BufferSize) {
    BufferSize = std::max(Line.size() + 17, 2 * BufferSize);
    Buffer = std::make_unique_for_overwrite<uint8_t[]>(BufferSize);
  }
  uint8_t* const Chars = Buffer.get();
  CopyLine(Chars, reinterpret_cast<const uint8_t*>(Line.data()), Line.size());
  Text = Chars;
  State = StartState;
  Position = TokenStart = LineStart = 0;
  // NextToken's loop with the tokens of the two commonest handlers made here; the members the
  // handlers see are set before each call and after the line.
  int Last = tkNone;
  const TDispatchTable* Codes = &DispatchTableOf(State);
  // Taken again after each handler call, which might change the words.
  TWordHash::TProbe Words;
  if (WordHash) Words = WordHash->Probe();
  size_t Next = 0;
  for (;;) {
    const uint8_t C = Chars[Next];
    switch ((*Codes)[C]) {
      case dsSkip:
        while ((*Codes)[Chars[++Next]] == dsSkip) {
        }
        continue;
      case dsDelimiter:  // ScanDelimiter
        do ColorData[Next++] = tkDelimiter;
        while ((*Codes)[Chars[Next]] == dsDelimiter);
        Last = tkDelimiter;
        // The blanks that mostly follow a token are passed over here, not after a dispatch.
        while ((*Codes)[Chars[Next]] == dsSkip) ++Next;
        continue;
      case dsIdentifier: {  // ScanIdentifier
        const size_t Start = Next;
        Next += 1 + IdentRun(Chars + Next + 1);
        const std::string_view Word(reinterpret_cast<const char*>(Chars) + Start, Next - Start);
        bool Reserved;
        if (WordHash) {
          Reserved = Words.Contains(Word);
        } else {
          TokenStart = Start;
          Position = Next;
          LastTokenKind = Last;
          Reserved = IsReservedWord(Word);
        }
        Last = Reserved ? tkReservedWord : tkIdentifier;
        FillToken(ColorData, Line.size(), Start, Next - Start, static_cast<uint8_t>(Last));
        while ((*Codes)[Chars[Next]] == dsSkip) ++Next;
        continue;
      }
      case dsCall: {
        TokenStart = Position = Next;
        LastTokenKind = Last;
        const int Kind = (this->*TableOf(State)[C])();
        if (Kind != tkNone) {
          assert(Position > TokenStart && Position <= Line.size());
          FillToken(ColorData, Line.size(), TokenStart, Position - TokenStart,
                    static_cast<uint8_t>(Kind));
          Last = Kind;
        }
        Next = Position;
        Codes = &DispatchTableOf(State);
        if (WordHash) Words = WordHash->Probe();
        continue;
      }
      default:  // dsEnd
        break;
    }
    break;
  }
  TokenStart = Position = Next;
  LastTokenKind = Last;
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
  WordHash = &Hash;
  ReservedWords.OnChange = [this] { ReservedWordsChanged(); };
  ReservedWordsChanged();
}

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

  std::vector<std::string> Keys;
  Sorted.clear();
  for (TEntry& Entry : Entries) {
    Keys.push_back(std::move(Entry.Key));
    Sorted.push_back(std::move(Entry.Word));
  }
  Hash.Assign(std::move(Keys), Sorted);
  if (OnChange) OnChange();
}

bool TStringsParser::IsReservedWord(std::string_view Word) const { return Hash.Contains(Word); }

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
