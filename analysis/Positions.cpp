#include "Positions.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int Index(TColumnUnit Unit) { return static_cast<int>(Unit); }

struct TRange {
  char32_t First, Last;
};

// The East Asian Wide and Fullwidth characters, as ranges: the scripts and symbols a terminal
// shows two columns wide.
constexpr TRange WideRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks, which show on the character before them.
constexpr TRange CombiningRanges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

template <std::size_t N>
bool InRanges(const TRange (&Ranges)[N], char32_t Code) {
  const auto It = std::upper_bound(std::begin(Ranges), std::end(Ranges), Code,
                                   [](char32_t C, const TRange& R) { return C < R.First; });
  return It != std::begin(Ranges) && Code <= std::prev(It)->Last;
}

}  // namespace

std::string_view ColumnUnitName(TColumnUnit Unit) {
  switch (Unit) {
    case TColumnUnit::cuByte:
      return "byte";
    case TColumnUnit::cuEditor:
      return "editor";
    case TColumnUnit::cuChar:
      return "char";
    case TColumnUnit::cuDisplay:
      return "display";
    case TColumnUnit::cuUtf16:
      return "utf16";
  }
  return "byte";
}

int DisplayWidth(char32_t Code) {
  if (Code < 0x300) return 1;
  if (InRanges(CombiningRanges, Code)) return 0;
  return InRanges(WideRanges, Code) ? 2 : 1;
}

TLineColumns::TLineColumns(std::string_view Line, TTextEncoding Encoding)
    : FLine(Line), FLatin1(Encoding == TTextEncoding::teLatin1) {}

bool TLineColumns::Step(TCursor& Cursor, int (&Width)[ColumnUnitCount]) const {
  if (Cursor.Byte >= FLine.size()) return false;
  const auto* Data = reinterpret_cast<const unsigned char*>(FLine.data()) + Cursor.Byte;
  char32_t Code = Data[0];
  int Bytes = 1;
  if (!FLatin1 && Code >= 0x80) {
    const int Length = Utf8Sequence(Data, FLine.size() - Cursor.Byte);
    if (Length > 1) {
      Bytes = Length;
      Code = Data[0] & (0x7F >> Length);
      for (int K = 1; K < Length; ++K) Code = (Code << 6) | (Data[K] & 0x3F);
    } else {
      Code = 0xFFFD;  // a byte that is no UTF-8 shows as one replacement character
    }
  }
  Width[Index(TColumnUnit::cuByte)] = Bytes;
  // A Latin-1 byte above 0x7F is two bytes in UTF-8; a byte that is no UTF-8 in a UTF-8 line
  // stays one byte in the editor's text.
  Width[Index(TColumnUnit::cuEditor)] = FLatin1 && Code >= 0x80 ? 2 : Bytes;
  Width[Index(TColumnUnit::cuChar)] = 1;
  Width[Index(TColumnUnit::cuDisplay)] =
      Code == '\t' ? 8 - Cursor.At[Index(TColumnUnit::cuDisplay)] % 8 : DisplayWidth(Code);
  Width[Index(TColumnUnit::cuUtf16)] = Code >= 0x10000 ? 2 : 1;
  return true;
}

int TLineColumns::ToUnit(TColumnUnit From, int Column, TColumnUnit To) {
  const int F = Index(From), T = Index(To);
  if (Column < 0) Column = 0;
  if (From == To) return Column;
  // Counted on from the last character that started before the column: every earlier place is
  // before it in each unit too.
  if (FLast.At[F] >= Column) FLast = TCursor();
  TCursor Cursor = FLast;
  int Width[ColumnUnitCount] = {};
  for (;;) {
    if (Cursor.At[F] >= Column) break;
    FLast = Cursor;
    TCursor Next = Cursor;
    if (!Step(Next, Width)) break;
    // A column inside this character names it.
    if (Cursor.At[F] + Width[F] > Column) break;
    Next.Byte += static_cast<std::size_t>(Width[Index(TColumnUnit::cuByte)]);
    for (int U = 0; U < ColumnUnitCount; ++U) Next.At[U] += Width[U];
    Cursor = Next;
  }
  // Past the line's end, one unit for one.
  const bool AtEnd = Cursor.Byte >= FLine.size();
  return Cursor.At[T] + (AtEnd ? Column - Cursor.At[F] : 0);
}

int TLineColumns::Length(TColumnUnit Unit) {
  // Every unit's length is at least the byte count's; asking past it ends at the line's end.
  const int Far = static_cast<int>(FLine.size());
  const int Beyond = ToUnit(TColumnUnit::cuByte, Far, Unit);
  return Beyond;
}

TTextColumns::TTextColumns(std::string_view Text, TTextEncoding Encoding)
    : FText(Text), FEncoding(Encoding) {
  FStarts.push_back(0);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    if (Text[I] == '\n' || Text[I] == '\r') FStarts.push_back(I + 1);
  }
}

std::string_view TTextColumns::Line(int Number) const {
  if (Number < 1 || Number > LineCount()) return {};
  const std::size_t Start = FStarts[static_cast<std::size_t>(Number - 1)];
  std::size_t End = Number < LineCount() ? FStarts[static_cast<std::size_t>(Number)] : FText.size();
  if (End > Start && FText[End - 1] == '\n') --End;
  if (End > Start && FText[End - 1] == '\r') --End;
  return FText.substr(Start, End - Start);
}

int TTextColumns::ToUnit(int Line, TColumnUnit From, int Column, TColumnUnit To) {
  if (Line < 1 || Line > LineCount()) return Column;
  if (Line != FLineNumber) {
    FLine.clear();
    FLine.emplace_back(this->Line(Line), FEncoding);
    FLineNumber = Line;
  }
  return FLine.front().ToUnit(From, Column, To);
}
