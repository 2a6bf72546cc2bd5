/*
 * Holds a text with a table of its line starts, FStarts, and converts between protocol positions,
 * byte offsets and the 1-based lines and byte columns of the model. Assign builds the table and
 * Replace patches it around an edit. The lookups find a line by binary search in the table, then
 * let TLineColumns convert within that line's text. The table stays sorted and begins with 0, so
 * even an empty text has one line and a search for an offset never lands before the first entry.
 */
#include "LspText.h"

#include <algorithm>

#include "Positions.h"
#include "SourceBytes.h"

namespace {

// The unit of the engine's columns that a client's position counts: UTF-16 code units, or the
// bytes of the text as UTF-8 (a Latin-1 file's characters are two bytes each beyond ASCII).
TColumnUnit UnitOf(TPositionEncoding Encoding) {
  return Encoding == TPositionEncoding::peUtf8 ? TColumnUnit::cuEditor : TColumnUnit::cuUtf16;
}

TTextEncoding EncodingOf(bool Utf8) {
  return Utf8 ? TTextEncoding::teUtf8 : TTextEncoding::teLatin1;
}

}  // namespace

TLspText::TLspText(std::string Text, bool Utf8) : FUtf8(Utf8) { Assign(std::move(Text)); }

void TLspText::Assign(std::string Text) {
  FText = std::move(Text);
  FStarts.clear();
  FStarts.push_back(0);
  Index(1, FStarts);
}

// Appends the line starts at or after From (From >= 1) to Starts.
void TLspText::Index(std::size_t From, std::vector<std::size_t>& Starts) const {
  const std::size_t Size = FText.size();
  for (std::size_t I = From - 1; I < Size; ++I) {
    const char C = FText[I];
    if (C == '\n' || (C == '\r' && (I + 1 >= Size || FText[I + 1] != '\n')))
      Starts.push_back(I + 1);
  }
}

void TLspText::Replace(std::size_t Begin, std::size_t End, std::string_view New) {
  // End is clamped against the clamped Begin, so a reversed range becomes an insertion at Begin
  // and End - Begin cannot wrap.
  Begin = std::min(Begin, FText.size());
  End = std::clamp(End, Begin, FText.size());
  FText.replace(Begin, End - Begin, New);
  const std::size_t NewEnd = Begin + New.size();
  const long Delta = static_cast<long>(New.size()) - static_cast<long>(End - Begin);
  // A start s depends on the bytes at s - 1 and s: those before Begin stay, those after End
  // move by Delta, and the ones between are found again.
  std::vector<std::size_t> Starts;
  Starts.reserve(FStarts.size() + 16);
  // A start equal to Begin is dropped as well: if New opens with LF, it joins a CR just before
  // Begin into a single break.
  auto Kept = std::lower_bound(FStarts.begin(), FStarts.end(), Begin);
  Starts.assign(FStarts.begin(), Kept);
  if (Starts.empty()) Starts.push_back(0);
  const std::size_t Size = FText.size();
  // The scan runs one start past NewEnd and the copy below takes only old starts beyond End + 1,
  // so none is lost or entered twice. Removing byte 1 of "a\nb\nc" (starts 0, 2, 4) keeps 0, finds
  // nothing at 1 and 2, and moves 4 to 3.
  for (std::size_t S = std::max<std::size_t>(Begin, 1); S <= std::min(NewEnd + 1, Size); ++S) {
    const char Before = FText[S - 1];
    if (Before == '\n' || (Before == '\r' && (S >= Size || FText[S] != '\n'))) Starts.push_back(S);
  }
  for (auto It = std::upper_bound(FStarts.begin(), FStarts.end(), End + 1); It != FStarts.end();
       ++It)
    Starts.push_back(static_cast<std::size_t>(static_cast<long>(*It) + Delta));
  FStarts = std::move(Starts);
}

std::size_t TLspText::LineStart(int Line) const {
  if (Line < 0) return 0;
  if (Line >= LineCount()) return FText.size();
  return FStarts[static_cast<std::size_t>(Line)];
}

std::size_t TLspText::LineEnd(int Line) const {
  if (Line < 0) Line = 0;
  if (Line >= LineCount()) return FText.size();
  std::size_t End =
      Line + 1 < LineCount() ? FStarts[static_cast<std::size_t>(Line) + 1] : FText.size();
  // Takes off one break at most, LF and then the CR before it. The comparisons with the line's
  // start keep an empty last line from stepping back into the break of the line above.
  if (End > FStarts[static_cast<std::size_t>(Line)] && FText[End - 1] == '\n') --End;
  if (End > FStarts[static_cast<std::size_t>(Line)] && FText[End - 1] == '\r') --End;
  return End;
}

std::string_view TLspText::LineText(int Line) const {
  const std::size_t Start = LineStart(Line);
  return std::string_view(FText).substr(Start, LineEnd(Line) - Start);
}

std::size_t TLspText::Offset(TLspPosition Position, TPositionEncoding Encoding) const {
  if (Position.Line < 0) return 0;
  if (Position.Line >= LineCount()) return FText.size();
  const std::string_view Line = LineText(Position.Line);
  TLineColumns Columns(Line, EncodingOf(FUtf8));
  const int Byte =
      Columns.ToUnit(UnitOf(Encoding), std::max(Position.Character, 0), TColumnUnit::cuByte);
  return LineStart(Position.Line) +
         std::min(static_cast<std::size_t>(std::max(Byte, 0)), Line.size());
}

TLspPosition TLspText::Position(std::size_t Offset, TPositionEncoding Encoding) const {
  Offset = std::min(Offset, FText.size());
  const auto Next = std::upper_bound(FStarts.begin(), FStarts.end(), Offset);
  const int Line = static_cast<int>(Next - FStarts.begin()) - 1;
  const std::size_t Inside = std::min(Offset, LineEnd(Line)) - LineStart(Line);
  TLineColumns Columns(LineText(Line), EncodingOf(FUtf8));
  return {Line, Columns.ToUnit(TColumnUnit::cuByte, static_cast<int>(Inside), UnitOf(Encoding))};
}

TLspPosition TLspText::FromByteColumn(int Line, int Column, TPositionEncoding Encoding) const {
  const int Index = std::clamp(Line - 1, 0, LineCount() - 1);
  const std::size_t Start = LineStart(Index);
  const std::size_t Inside = Column > 0 ? static_cast<std::size_t>(Column - 1) : 0;
  return Position(std::min(Start + Inside, LineEnd(Index)), Encoding);
}

TLspRange TLspText::ByteRange(int Line, int Column, int Length, TPositionEncoding Encoding) const {
  const TLspPosition Start = FromByteColumn(Line, Column, Encoding);
  const int Index = std::clamp(Line - 1, 0, LineCount() - 1);
  // Length counts from Start turned back into an offset, so a column past the line's end gives an
  // empty range at that end.
  const std::size_t From = Offset(Start, Encoding);
  const std::size_t To =
      std::min(From + static_cast<std::size_t>(std::max(Length, 0)), LineEnd(Index));
  return {Start, Position(To, Encoding)};
}

void TLspText::ToByteColumn(TLspPosition Position, TPositionEncoding Encoding, int& Line,
                            int& Column) const {
  const std::size_t At = Offset(Position, Encoding);
  const auto Next = std::upper_bound(FStarts.begin(), FStarts.end(), At);
  // The line comes from the offset and not from Position.Line, which may lie outside the text.
  const int Index = static_cast<int>(Next - FStarts.begin()) - 1;
  Line = Index + 1;
  Column = static_cast<int>(At - LineStart(Index)) + 1;
}

int TLspText::Units(std::string_view Text, bool Utf8, TPositionEncoding Encoding) {
  return TLineColumns(Text, EncodingOf(Utf8)).Length(UnitOf(Encoding));
}

TLspLineColumns::TLspLineColumns(std::string_view Line, bool Utf8, TPositionEncoding Encoding)
    : FColumns(Line, EncodingOf(Utf8)), FUnit(UnitOf(Encoding)) {}

int TLspLineColumns::Units(std::size_t Offset) {
  return FColumns.ToUnit(TColumnUnit::cuByte, static_cast<int>(Offset), FUnit);
}
