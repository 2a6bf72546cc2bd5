/*
 * Decides whether a file is UTF-8 and turns byte columns into character columns by counting the
 * bytes that start a character. FileTextOf settles the encoding first; TCharacterColumns then
 * relies on that flag and keeps its last count as the starting point for the next column. The text
 * is held as a view, so the file's bytes must outlive both.
 */
#include "TextColumns.h"

#include <algorithm>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuation(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8SequenceLength(std::string_view Bytes, std::size_t At) {
  const auto Byte = [Bytes](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
  const unsigned char Lead = Byte(At);
  if (Lead < 0x80) return 1;
  std::size_t Length = 0;
  // The range of the first continuation byte, which rules out overlong forms, surrogates and
  // codes beyond U+10FFFF.
  unsigned char Low = 0x80, High = 0xBF;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads past the lead, which would otherwise run over the end.
  if (Bytes.size() - At < Length) return 0;
  if (Byte(At + 1) < Low || Byte(At + 1) > High) return 0;
  for (std::size_t K = 2; K < Length; ++K)
    if (!IsContinuation(Bytes[At + K])) return 0;
  return Length;
}

bool IsValidUtf8(std::string_view Bytes) {
  for (std::size_t I = 0; I < Bytes.size();) {
    // Runs of ASCII, the common case, without the call.
    if (static_cast<unsigned char>(Bytes[I]) < 0x80) {
      ++I;
      continue;
    }
    const std::size_t Length = Utf8SequenceLength(Bytes, I);
    if (Length == 0) return false;
    I += Length;
  }
  return true;
}

TFileText FileTextOf(std::string_view Bytes) {
  TFileText Result{Bytes, IsValidUtf8(Bytes)};
  if (Result.Utf8 && Bytes.starts_with(ByteOrderMark)) Result.Text.remove_prefix(3);
  return Result;
}

TCharacterColumns::TCharacterColumns(const TFileText& Text)
    : FText(Text), FLines(Text.Utf8 ? Text.Text : std::string_view()) {}

int TCharacterColumns::Column(int Line, int ByteColumn) {
  if (!FText.Utf8 || ByteColumn <= 0 || Line <= 0 || Line > FLines.LineCount()) return ByteColumn;
  const std::size_t Start = FLines.LineStart(Line);
  const std::size_t End = FLines.LineEndOf(Start);
  const std::size_t Offset = static_cast<std::size_t>(ByteColumn - 1);
  // Counting stops at the line's end; the bytes beyond are added back in the result.
  const std::size_t Inside = std::min(Offset, End - Start);
  std::size_t From = 0;
  int Characters = 0;
  // A column further left, or on another line, is counted afresh from the line's start.
  if (Line == FLastLine && Inside >= FLastInside) {
    From = FLastInside;
    Characters = FLastCharacters;
  }
  for (std::size_t I = Start + From; I < Start + Inside; ++I)
    if (!IsContinuation(FText.Text[I])) ++Characters;
  // Saved before the step back below, so the count still matches the bytes passed and a later
  // column can go on from it.
  FLastLine = Line;
  FLastInside = Inside;
  FLastCharacters = Characters;
  // Inside a character: the bytes before it hold its lead, which names it.
  if (Characters > 0 && Inside < End - Start && IsContinuation(FText.Text[Start + Inside]))
    --Characters;
  // For "é=" (3 bytes), byte columns 1 and 2 give 1, 3 gives 2, and 5 gives 2 + 1 + 1 = 4.
  return Characters + static_cast<int>(Offset - Inside) + 1;
}

void ToCharacterColumns(TMessageList& Messages, const TFileText& Text) {
  if (!Text.Utf8 || Messages.empty()) return;
  TCharacterColumns Columns(Text);
  for (TMessage& Message : Messages) Message.Column = Columns.Column(Message.Line, Message.Column);
}
