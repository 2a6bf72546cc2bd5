// The language server's readers of what a client sends: the byte stream cut into messages, each
// message's JSON, and a document's text with its line table and position conversions. A stream
// fed in two pieces gives the same messages as fed whole; an edited text keeps the line table a
// fresh reading gives; a position turned into an offset and back names the same place.
#include <QJsonDocument>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "LspText.h"
#include "LspTransport.h"

namespace {

constexpr std::size_t MaxBody = 1 << 20;

std::vector<TFrameReader::TFrame> Frames(std::string_view Stream, std::size_t Split) {
  TFrameReader Reader(MaxBody);
  std::vector<TFrameReader::TFrame> Out;
  Reader.Feed(Stream.data(), Split, Out);
  Reader.Feed(Stream.data() + Split, Stream.size() - Split, Out);
  return Out;
}

void CheckText(std::string_view Input, bool Utf8) {
  TLspText Text{std::string(Input), Utf8};
  const std::size_t Size = Input.size();
  // A replacement chosen by the input's first bytes, against the same text read afresh.
  const std::size_t Begin = Size ? static_cast<unsigned char>(Input[0]) % (Size + 1) : 0;
  const std::size_t End =
      Size ? Begin + static_cast<unsigned char>(Input[Size - 1]) % (Size - Begin + 1) : 0;
  const std::string_view New = Input.substr(0, Size / 3);
  std::string Expected(Input);
  Expected.replace(Begin, End - Begin, New);
  Text.Replace(Begin, End, New);
  const TLspText Fresh{Expected, Utf8};
  FUZZ_CHECK(Text.Text() == Expected);
  FUZZ_CHECK(Text.LineCount() == Fresh.LineCount());
  for (int Line = 0; Line < Fresh.LineCount(); ++Line)
    FUZZ_CHECK(Text.LineStart(Line) == Fresh.LineStart(Line));
  for (const TPositionEncoding Encoding : {TPositionEncoding::peUtf16, TPositionEncoding::peUtf8}) {
    for (std::size_t Offset = 0; Offset <= Expected.size(); Offset += 1 + Offset / 7) {
      const TLspPosition Position = Fresh.Position(Offset, Encoding);
      const std::size_t Back = Fresh.Offset(Position, Encoding);
      FUZZ_CHECK(Back <= Offset);
      FUZZ_CHECK(Fresh.Position(Back, Encoding) == Position);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Input = InputText(Data, Size);
  const std::vector<TFrameReader::TFrame> Whole = Frames(Input, Input.size());
  const std::vector<TFrameReader::TFrame> Split = Frames(Input, Size ? Data[0] % (Size + 1) : 0);
  FUZZ_CHECK(Whole.size() == Split.size());
  for (std::size_t I = 0; I < Whole.size(); ++I) {
    FUZZ_CHECK(Whole[I].Body == Split[I].Body);
    FUZZ_CHECK(Whole[I].Error == Split[I].Error);
    FUZZ_CHECK(static_cast<std::size_t>(Whole[I].Body.size()) <= MaxBody);
    if (Whole[I].Error.empty()) (void)QJsonDocument::fromJson(Whole[I].Body);
  }
  if (Size <= 4096) {
    CheckText(Input, true);
    CheckText(Input, false);
  }
  return 0;
}
