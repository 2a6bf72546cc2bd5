/*
 * Decides how a file's bytes become text. Utf8Sequence judges one sequence and the validity check
 * walks the text with it; FileTextOf cuts at the first NUL, picks the encoding and drops the byte
 * order mark. The views it returns point into the caller's bytes, which must outlive them;
 * GeneratorTextOf builds a new string with CR LF breaks.
 */
#include "SourceBytes.h"

int Utf8Sequence(const unsigned char* Data, std::size_t Size) {
  const unsigned char Lead = Data[0];
  if (Lead < 0x80) return 1;
  int Extra = 0;
  unsigned char Low = 0x80, High = 0xBF;  // the range of the first continuation byte
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Extra = 1;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Extra = 2;
    // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 the surrogate U+D800.
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Extra = 3;
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
  } else {
    return 0;
  }
  for (int K = 1; K <= Extra; ++K) {
    // Tested before the read, so Data[K] stays within Size; a bad byte met earlier still gives 0.
    if (static_cast<std::size_t>(K) >= Size) return -1;
    const unsigned char Byte = Data[K];
    if (K == 1 ? (Byte < Low || Byte > High) : (Byte < 0x80 || Byte > 0xBF)) return 0;
  }
  return Extra + 1;
}

std::size_t Utf8SequenceLength(std::string_view Bytes, std::size_t At) {
  // At must be less than Bytes.size(): the lead byte is read without a test.
  const int Length =
      Utf8Sequence(reinterpret_cast<const unsigned char*>(Bytes.data()) + At, Bytes.size() - At);
  return Length < 0 ? 0 : static_cast<std::size_t>(Length);
}

bool IsValidUtf8(std::string_view Bytes) {
  const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.data());
  const std::size_t Size = Bytes.size();
  for (std::size_t I = 0; I < Size;) {
    // Runs of ASCII, the common case, without the call.
    if (Data[I] < 0x80) {
      ++I;
      continue;
    }
    const int Length = Utf8Sequence(Data + I, Size - I);
    if (Length <= 0) return false;
    I += static_cast<std::size_t>(Length);
  }
  return true;
}

std::string_view TextBytesOf(std::string_view FileBytes) {
  const std::size_t Nul = FileBytes.find('\0');
  return Nul == std::string_view::npos ? FileBytes : FileBytes.substr(0, Nul);
}

TTextEncoding DecideTextEncoding(std::string_view FileBytes) {
  const std::string_view Text = TextBytesOf(FileBytes);
  // Validity comes first: a marked file with one bad byte is Latin-1 and keeps its mark as three
  // characters.
  if (!IsValidUtf8(Text)) return TTextEncoding::teLatin1;
  return Text.starts_with(Utf8ByteOrderMark) ? TTextEncoding::teUtf8Bom : TTextEncoding::teUtf8;
}

TFileText FileTextOf(std::string_view FileBytes) {
  TFileText Result;
  Result.Text = TextBytesOf(FileBytes);
  Result.Encoding = DecideTextEncoding(FileBytes);
  if (Result.Encoding == TTextEncoding::teUtf8Bom) Result.Text.remove_prefix(3);
  return Result;
}

std::string GeneratorTextOf(const TFileText& Text) {
  const std::string_view Bytes = Text.Text;
  std::string Out;
  Out.reserve(Bytes.size() + Bytes.size() / 16);
  for (std::size_t I = 0; I < Bytes.size(); ++I) {
    const char C = Bytes[I];
    if (C != '\r' && C != '\n') {
      Out += C;
      continue;
    }
    if (C == '\r' && I + 1 < Bytes.size() && Bytes[I + 1] == '\n') ++I;
    if (I + 1 < Bytes.size()) Out += "\r\n";  // none after the last line
  }
  return Out;
}
