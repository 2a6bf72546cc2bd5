/*
 * Converts source files between bytes and text, keeping track of encoding and line ends.
 * DecodeSource and EncodeSource work on lists of lines, while TSourceDecoder and EncodeEditorText
 * make one pass over a buffer of text joined by LF. EncodeEditorText hands whatever it cannot
 * write itself to EncodeSource, so both report a character that does not fit in the same words.
 * The decoder keeps a read and a write offset into the caller's buffer between calls of Decode,
 * and its answers hold only after the final one.
 */
#include "SourceFile.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "Errors.h"
#include "FileLayer.h"

namespace {

QString CannotOpen(const QString& Path) { return QStringLiteral("Cannot open file %1").arg(Path); }

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

QList<QByteArray> SplitSourceLines(const QByteArray& Bytes) {
  // Only the bytes before the first NUL count, so a CR just before it stands alone.
  qsizetype End = Bytes.indexOf('\0');
  if (End < 0) End = Bytes.size();
  QList<QByteArray> Lines;
  qsizetype Start = 0;
  qsizetype I = 0;
  while (I < End) {
    const char C = Bytes[I];
    if (C == '\r' || C == '\n') {
      Lines.append(Bytes.mid(Start, I - Start));
      I += (C == '\r' && I + 1 < End && Bytes[I + 1] == '\n') ? 2 : 1;
      Start = I;
    } else {
      ++I;
    }
  }
  // A break at the very end leaves Start equal to End and adds nothing: "a\n" gives one line,
  // while "a\n\nb" gives "a", "" and "b".
  if (Start < End) Lines.append(Bytes.mid(Start, End - Start));
  return Lines;
}

// The views point at string literals, so they stay valid for the whole run. CR LF is returned
// after the switch, which gives every path a result.
QByteArrayView LineEndBytes(TLineEnd LineEnd) {
  switch (LineEnd) {
    case TLineEnd::leLf:
      return "\n";
    case TLineEnd::leCr:
      return "\r";
    case TLineEnd::leCrLf:
      break;
  }
  return "\r\n";
}

QByteArray EncodeEditorText(QByteArrayView Text, TTextEncoding Encoding, const QString& Path,
                            TLineBreaks Breaks) {
  const auto Slow = [&] {
    // Bytes that are no UTF-8, or a character Latin-1 cannot hold: the lines as the editor
    // gives them, and EncodeSource's own answer.
    return EncodeSource(Text.isEmpty() ? QStringList() : QString::fromUtf8(Text).split('\n'),
                        Encoding, Path, Breaks);
  };
  const auto* Byte = reinterpret_cast<const unsigned char*>(Text.data());
  const qsizetype Size = Text.size();
  const QByteArrayView End = LineEndBytes(Breaks.LineEnd);
  // Written through a pointer: appending byte by byte would cost more than the rest.
  const bool Bom = Encoding == TTextEncoding::teUtf8Bom;
  // An upper bound, so the loop needs no room checks: each LF grows by the extra length of the
  // line end, and nothing else grows. "a\nb" with CR LF and a final break takes 3 + 1 + 0 + 2 = 6
  // bytes. Latin-1 output can be shorter, as two bytes become one, so the end is cut off below.
  QByteArray Bytes(Size + Text.count('\n') * (End.size() - 1) + (Bom ? 3 : 0) +
                       (Breaks.FinalBreak ? End.size() : 0),
                   Qt::Uninitialized);
  char* Out = Bytes.data();
  if (Bom) Out = std::copy_n(ByteOrderMark, 3, Out);
  for (qsizetype At = 0; At < Size;) {
    const unsigned char First = Byte[At];
    if (First < 0x80) {
      if (First == '\n')
        Out = std::copy(End.begin(), End.end(), Out);
      else
        *Out++ = static_cast<char>(First);
      ++At;
      continue;
    }
    // One multi-byte character: its length, its smallest code point, and the code point.
    const int Length = First >= 0xF0 ? 4 : First >= 0xE0 ? 3 : First >= 0xC0 ? 2 : 0;
    // Length 0 is a continuation byte with no lead before it. The size test has to come before the
    // loop below, which reads the Length - 1 bytes that follow.
    if (Length == 0 || First > 0xF4 || At + Length > Size) return Slow();
    // The mask keeps the lead byte's payload bits. For C3 A9 the length is 2 and the mask 0x1F,
    // leaving 3; then 3 << 6 | 0x29 gives 0xE9.
    char32_t Code = First & (0x7F >> Length);
    for (int I = 1; I < Length; ++I) {
      if ((Byte[At + I] & 0xC0) != 0x80) return Slow();
      Code = (Code << 6) | (Byte[At + I] & 0x3F);
    }
    // Refuses characters written longer than needed: C0 AF would decode to 0x2F, which is below
    // the 0x80 that two bytes must reach.
    const char32_t Least = Length == 2 ? 0x80 : Length == 3 ? 0x800 : 0x10000;
    if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return Slow();
    if (Encoding == TTextEncoding::teLatin1) {
      if (Code > 0xFF) return Slow();
      *Out++ = static_cast<char>(Code);
    } else {
      for (int I = 0; I < Length; ++I) *Out++ = static_cast<char>(Byte[At + I]);
    }
    At += Length;
  }
  if (Breaks.FinalBreak) Out = std::copy(End.begin(), End.end(), Out);
  Bytes.truncate(Out - Bytes.constData());
  return Bytes;
}

// Leaves Breaks at its default, so the generator gets CR LF between lines and none at the end,
// whatever the document uses. A Latin-1 failure is swallowed and retried as UTF-8; an error from
// that second attempt reaches the caller.
QByteArray GeneratorText(const QByteArray& Text, TTextEncoding Encoding, const QString& Path) {
  if (Encoding == TTextEncoding::teLatin1) {
    try {
      return EncodeEditorText(Text, Encoding, Path);
    } catch (const EFCreateError&) {
      // A character Latin-1 cannot hold: the generator reads UTF-8.
    }
  }
  return EncodeEditorText(Text, TTextEncoding::teUtf8, Path);
}

// Has to give the same answer as GeneratorText without encoding anything. U+00FF is C3 BF and
// U+0100 is C4 80, so one look at each byte is enough.
TTextEncoding GeneratorEncoding(const QByteArray& Text, TTextEncoding Encoding) {
  if (Encoding != TTextEncoding::teLatin1) return TTextEncoding::teUtf8;
  // In UTF-8 a character above U+00FF starts with a byte from 0xC4 up.
  for (const char Byte : Text)
    if (static_cast<unsigned char>(Byte) >= 0xC4) return TTextEncoding::teUtf8;
  return TTextEncoding::teLatin1;
}

namespace {

// The length of the UTF-8 sequence that starts at Data (Utf8Sequence).
int SequenceLength(const unsigned char* Data, qsizetype Size) {
  // Decode goes by the sign: positive is the character's length, negative means the bytes end
  // inside a character that may still be completed, and 0 means no UTF-8.
  return Utf8Sequence(Data, static_cast<std::size_t>(Size));
}

// A 1 and a high bit for each of the eight bytes. Subtracting 1 from a zero byte sets its high
// bit, and masking with ~Word drops bytes that had theirs set before. A borrow can mark a
// neighbour wrongly only above a true zero, so the yes or no stays right.
constexpr uint64_t Ones = 0x0101010101010101ULL;
constexpr uint64_t Highs = 0x8080808080808080ULL;

// Whether any of the eight bytes of Word is 0.
constexpr bool HasZeroByte(uint64_t Word) { return ((Word - Ones) & ~Word & Highs) != 0; }

// Whether eight bytes are all plain: none above 0x7F, no NUL, no CR, no LF.
constexpr bool PlainWord(uint64_t Word) {
  // XOR with a value repeated in all eight bytes turns equal bytes into 0, so the same zero test
  // finds CR and LF.
  return (Word & Highs) == 0 && !HasZeroByte(Word) && !HasZeroByte(Word ^ (Ones * '\r')) &&
         !HasZeroByte(Word ^ (Ones * '\n'));
}

}  // namespace

TTextEncoding DecideEncoding(const QByteArray& Bytes) {
  return DecideTextEncoding(std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size())));
}

// Splitting before decoding is sound in UTF-8 too, because the CR and LF byte values never occur
// inside a multi-byte character. The mark is cut first, or it would become part of line one.
TSourceText DecodeSource(const QByteArray& Bytes) {
  TSourceText Result;
  Result.Encoding = DecideEncoding(Bytes);
  const bool Latin1 = Result.Encoding == TTextEncoding::teLatin1;
  const QList<QByteArray> Raw =
      SplitSourceLines(Result.Encoding == TTextEncoding::teUtf8Bom ? Bytes.mid(3) : Bytes);
  Result.Lines.reserve(Raw.size());
  // A U+FEFF that starts a later line is a character of the text: QString::fromUtf8 would drop it.
  QStringDecoder Utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  for (const QByteArray& Line : Raw)
    Result.Lines.append(Latin1 ? QString::fromLatin1(Line) : QString(Utf8(Line)));
  return Result;
}

// Compacts the text towards the front of the buffer: CR LF shrinks to one byte and nothing grows,
// so the write offset never passes the read offset. Before the final call it stops at a cut-off
// character or a trailing CR and leaves FIn there. With "a\r" and then "\nb", the second call sees
// CR LF whole and counts one break instead of two.
void TSourceDecoder::Decode(bool Final) {
  if (FEnded) return;
  // Fetched anew on each call, since appending to the buffer may have moved it.
  char* const Bytes = FBytes.data();
  const auto* const Unsigned = reinterpret_cast<const unsigned char*>(Bytes);
  const qsizetype Size = FBytes.size();
  qsizetype In = FIn, Out = FOut;
  while (In < Size) {
    // Runs of plain bytes go eight at a time; until the first CR LF they stay where they are.
    while (In + 8 <= Size) {
      uint64_t Word;
      // memcpy because the place need not be aligned for a 64-bit read. Word then holds its own
      // copy, so writing it back is right even where source and target overlap.
      std::memcpy(&Word, Bytes + In, 8);
      if (!PlainWord(Word)) break;
      if (Out != In) std::memcpy(Bytes + Out, &Word, 8);
      In += 8;
      Out += 8;
    }
    if (In >= Size) break;
    const unsigned char Byte = Unsigned[In];
    if (Byte >= 0x80) {
      if (FValid) {
        const int Length = SequenceLength(Unsigned + In, Size - In);
        if (Length < 0 && !Final) break;  // the rest of the character is still to come
        if (Length > 0) {
          // memmove, because the ranges can overlap: after a single CR LF, Out is just one behind
          // In.
          if (Out != In) std::memmove(Bytes + Out, Bytes + In, static_cast<size_t>(Length));
          FHigh += Length;
          In += Length;
          Out += Length;
          continue;
        }
        // Nothing decoded so far has to be redone: valid characters were copied byte for byte and
        // all their bytes counted in FHigh, which is just what Latin-1 needs. C3 A9 followed by FF
        // makes FHigh 3.
        FValid = false;  // from here on every byte is one character
      }
      ++FHigh;
      Bytes[Out++] = static_cast<char>(Byte);
      ++In;
    } else if (Byte == '\n') {
      ++FLf;
      Bytes[Out++] = '\n';
      ++In;
    } else if (Byte == '\r') {
      if (In + 1 == Size && !Final) break;  // an LF may follow
      if (In + 1 < Size && Bytes[In + 1] == '\n') {
        ++FCrLf;
        In += 2;
      } else {
        ++FCr;
        ++In;
      }
      Bytes[Out++] = '\n';
    } else if (Byte == 0) {
      FEnded = true;
      break;
    } else {
      Bytes[Out++] = static_cast<char>(Byte);
      ++In;
    }
  }
  FIn = In;
  FOut = Out;
}

namespace {

bool StartsWithMark(const char* Text, qsizetype Size) {
  return Size >= 3 && std::memcmp(Text, ByteOrderMark, 3) == 0;
}

}  // namespace

TTextEncoding TSourceDecoder::Encoding() const {
  // Comes before the test for a mark: in a file that is not valid UTF-8, those three bytes are
  // ordinary Latin-1 characters and stay in the text.
  if (!FValid) return TTextEncoding::teLatin1;
  return StartsWithMark(FBytes.constData(), FOut) ? TTextEncoding::teUtf8Bom
                                                  : TTextEncoding::teUtf8;
}

TLineBreaks TSourceDecoder::Breaks() const {
  TLineBreaks Result;
  // The test for more than 0 sends a file without breaks to LF, as 0 >= 0 would otherwise choose
  // CR LF.
  if (FCrLf > 0 && FCrLf >= FLf && FCrLf >= FCr)
    Result.LineEnd = TLineEnd::leCrLf;
  else
    Result.LineEnd = FLf >= FCr ? TLineEnd::leLf : TLineEnd::leCr;
  const qsizetype Start = Encoding() == TTextEncoding::teUtf8Bom ? 3 : 0;
  // Every kind of break is LF in the buffer by now. FOut > Start keeps an empty text from being
  // read at index -1.
  Result.FinalBreak = FOut > Start && FBytes.constData()[FOut - 1] == '\n';
  return Result;
}

// A view into the caller's buffer, valid only while that is left alone. Just one final break is
// dropped, so "a\n\n" still ends in an empty line.
QByteArrayView TSourceDecoder::Text() const {
  const qsizetype Start = Encoding() == TTextEncoding::teUtf8Bom ? 3 : 0;
  const qsizetype End = FOut - (Breaks().FinalBreak ? 1 : 0);
  return QByteArrayView(FBytes.constData() + Start, End - Start);
}

qsizetype TSourceDecoder::Utf8Size() const {
  // A Latin-1 file's bytes above 0x7F take two bytes each.
  return Text().size() + (FValid ? 0 : FHigh);
}

void Latin1ToUtf8(QByteArrayView Latin1, QByteArray& Out) {
  const qsizetype Start = Out.size();
  // Room for the worst case of two bytes per character, cut to the real length at the end. 0xE9
  // becomes C3 A9.
  Out.resize(Start + 2 * Latin1.size());
  char* To = Out.data() + Start;
  for (const char Char : Latin1) {
    const auto Byte = static_cast<unsigned char>(Char);
    if (Byte < 0x80) {
      *To++ = Char;
    } else {
      *To++ = static_cast<char>(0xC0 | (Byte >> 6));
      *To++ = static_cast<char>(0x80 | (Byte & 0x3F));
    }
  }
  Out.resize(To - Out.constData());
}

TTextPlace FirstUnstorable(const QStringList& Lines, TTextEncoding Encoding) {
  for (qsizetype Row = 0; Row < Lines.size(); ++Row) {
    const QString& Line = Lines[Row];
    for (qsizetype Col = 0; Col < Line.size(); ++Col) {
      const QChar C = Line[Col];
      if (Encoding == TTextEncoding::teLatin1) {
        // Surrogates lie above 0xFF too, so a character beyond U+FFFF is reported at its first
        // half.
        if (C.unicode() > 0xFF) return {Row, Col};
      } else if (C.isHighSurrogate() && Col + 1 < Line.size() && Line[Col + 1].isLowSurrogate()) {
        ++Col;
      } else if (C.isSurrogate()) {
        return {Row, Col};
      }
    }
  }
  return {};
}

QByteArray EncodeSource(const QStringList& Lines, TTextEncoding Encoding, const QString& Path,
                        TLineBreaks Breaks) {
  // Checked before any byte is made, because toLatin1 and toUtf8 report no error for a character
  // they cannot store.
  const TTextPlace Bad = FirstUnstorable(Lines, Encoding);
  if (Bad.Found())
    throw EFCreateError(
        QStringLiteral("Cannot create file %1: line %2, column %3 holds a character that %4")
            .arg(Path)
            .arg(Bad.Line + 1)
            .arg(Bad.Column + 1)
            .arg(Encoding == TTextEncoding::teLatin1
                     ? QStringLiteral("the file's Latin-1 encoding cannot store")
                     : QStringLiteral("UTF-8 cannot store")));
  QByteArray Bytes;
  if (Encoding == TTextEncoding::teUtf8Bom) Bytes.append(ByteOrderMark);
  const QByteArrayView End = LineEndBytes(Breaks.LineEnd);
  for (qsizetype Row = 0; Row < Lines.size(); ++Row) {
    // Put before every line but the first, so the last one gets a break only through FinalBreak.
    // An empty list and a single empty line give the same bytes.
    if (Row > 0) Bytes.append(End);
    Bytes.append(Encoding == TTextEncoding::teLatin1 ? Lines[Row].toLatin1() : Lines[Row].toUtf8());
  }
  if (Breaks.FinalBreak) Bytes.append(End);
  return Bytes;
}

TSourceText ReadSourceFile(const QString& Path) {
  const QByteArray Bytes = ReadFileContents(Path);
  try {
    return DecodeSource(Bytes);
  } catch (const std::bad_alloc&) {
    // Gives memory that runs out during decoding the same error type as a failed read, so callers
    // have one failure to handle.
    throw EFOpenError(CannotOpen(Path) + QStringLiteral(": ") + SystemReason(ENOMEM));
  }
}

QStringList ReadTextLines(const QString& Path) { return ReadSourceFile(Path).Lines; }

void WriteSourceFile(const QString& Path, const QStringList& Lines, TTextEncoding Encoding) {
  // The encoding is done before WriteFileContents is entered, so a character that does not fit
  // throws while the old file is still untouched.
  WriteFileContents(Path, EncodeSource(Lines, Encoding, Path));
}
