// The decoder of source files, fed as a file arrives (in two pieces, split where the first byte
// says), against the whole-file reading rules; and the text it gives written back and read again
// unchanged.
#include <QByteArray>

#include "Errors.h"
#include "FuzzSupport.h"
#include "SourceFile.h"

namespace {

struct TDecoded {
  QByteArray Utf8;  // the text as the editor holds it
  TTextEncoding Encoding;
  TLineBreaks Breaks;
};

TDecoded Decode(QByteArray Bytes, qsizetype Split) {
  QByteArray Buffer;
  TSourceDecoder Decoder(Buffer);
  Buffer.append(Bytes.left(Split));
  Decoder.Decode(false);
  Buffer.append(Bytes.mid(Split));
  Decoder.Decode(true);
  TDecoded Result{{}, Decoder.Encoding(), Decoder.Breaks()};
  if (Result.Encoding == TTextEncoding::teLatin1)
    Latin1ToUtf8(Decoder.Text(), Result.Utf8);
  else
    Result.Utf8 = Decoder.Text().toByteArray();
  FUZZ_CHECK(Decoder.Utf8Size() == Result.Utf8.size());
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const QByteArray Bytes(reinterpret_cast<const char*>(Data) + 1, static_cast<qsizetype>(Size - 1));
  const TDecoded Decoded = Decode(Bytes, Data[0] % (Bytes.size() + 1));

  // The whole-file rules read the same text in the same encoding.
  const TSourceText Whole = DecodeSource(Bytes);
  FUZZ_CHECK(Whole.Encoding == Decoded.Encoding);
  FUZZ_CHECK(Whole.Lines.join(QLatin1Char('\n')).toUtf8() == Decoded.Utf8);

  // Written back as Save writes it, the file reads as the same text again.
  try {
    const QByteArray Written =
        EncodeEditorText(Decoded.Utf8, Decoded.Encoding, QStringLiteral("fuzz"), Decoded.Breaks);
    const TDecoded Again = Decode(Written, Written.size() / 2);
    FUZZ_CHECK(Again.Utf8 == Decoded.Utf8);
    FUZZ_CHECK(Again.Breaks == Decoded.Breaks || Decoded.Utf8.isEmpty());
  } catch (const EFCreateError&) {
    FUZZ_CHECK(!"a decoded text the encoder refuses");
  }
  return 0;
}
