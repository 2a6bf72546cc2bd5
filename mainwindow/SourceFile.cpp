#include "SourceFile.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "Errors.h"
#include "FileLayer.h"
#include "TextColumns.h"

namespace {

QString CannotOpen(const QString& Path) { return QStringLiteral("Cannot open file %1").arg(Path); }

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

QList<QByteArray> SplitSourceLines(const QByteArray& Bytes) {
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
  if (Start < End) Lines.append(Bytes.mid(Start, End - Start));
  return Lines;
}

QByteArray EncodeEditorText(const QByteArray& Text, TTextEncoding Encoding, const QString& Path) {
  const auto Slow = [&] {
    // Bytes that are no UTF-8, or a character Latin-1 cannot hold: the lines as the editor
    // gives them, and EncodeSource's own answer.
    return EncodeSource(Text.isEmpty() ? QStringList() : QString::fromUtf8(Text).split('\n'),
                        Encoding, Path);
  };
  const auto* Byte = reinterpret_cast<const unsigned char*>(Text.constData());
  const qsizetype Size = Text.size();
  // Written through a pointer: appending byte by byte would cost more than the rest.
  const bool Bom = Encoding == TTextEncoding::teUtf8Bom;
  QByteArray Bytes(Size + Text.count('\n') + (Bom ? 3 : 0), Qt::Uninitialized);
  char* Out = Bytes.data();
  if (Bom) Out = std::copy_n(ByteOrderMark, 3, Out);
  for (qsizetype At = 0; At < Size;) {
    const unsigned char First = Byte[At];
    if (First < 0x80) {
      if (First == '\n') *Out++ = '\r';
      *Out++ = static_cast<char>(First);
      ++At;
      continue;
    }
    // One multi-byte character: its length, its smallest code point, and the code point.
    const int Length = First >= 0xF0 ? 4 : First >= 0xE0 ? 3 : First >= 0xC0 ? 2 : 0;
    if (Length == 0 || First > 0xF4 || At + Length > Size) return Slow();
    char32_t Code = First & (0x7F >> Length);
    for (int I = 1; I < Length; ++I) {
      if ((Byte[At + I] & 0xC0) != 0x80) return Slow();
      Code = (Code << 6) | (Byte[At + I] & 0x3F);
    }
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
  Bytes.truncate(Out - Bytes.constData());
  return Bytes;
}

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

TTextEncoding GeneratorEncoding(const QByteArray& Text, TTextEncoding Encoding) {
  if (Encoding != TTextEncoding::teLatin1) return TTextEncoding::teUtf8;
  // In UTF-8 a character above U+00FF starts with a byte from 0xC4 up.
  for (const char Byte : Text)
    if (static_cast<unsigned char>(Byte) >= 0xC4) return TTextEncoding::teUtf8;
  return TTextEncoding::teLatin1;
}

namespace {

qsizetype TextEnd(const QByteArray& Bytes) {
  const qsizetype Nul = Bytes.indexOf('\0');
  return Nul < 0 ? Bytes.size() : Nul;
}

}  // namespace

TTextEncoding DecideEncoding(const QByteArray& Bytes) {
  const qsizetype End = TextEnd(Bytes);
  if (!IsValidUtf8(std::string_view(Bytes.constData(), static_cast<size_t>(End))))
    return TTextEncoding::teLatin1;
  return QByteArrayView(Bytes.constData(), End).startsWith(ByteOrderMark) ? TTextEncoding::teUtf8Bom
                                                                          : TTextEncoding::teUtf8;
}

TSourceText DecodeSource(const QByteArray& Bytes) {
  TSourceText Result;
  Result.Encoding = DecideEncoding(Bytes);
  const bool Latin1 = Result.Encoding == TTextEncoding::teLatin1;
  const QList<QByteArray> Raw =
      SplitSourceLines(Result.Encoding == TTextEncoding::teUtf8Bom ? Bytes.mid(3) : Bytes);
  Result.Lines.reserve(Raw.size());
  for (const QByteArray& Line : Raw)
    Result.Lines.append(Latin1 ? QString::fromLatin1(Line) : QString::fromUtf8(Line));
  return Result;
}

TTextPlace FirstUnstorable(const QStringList& Lines, TTextEncoding Encoding) {
  for (qsizetype Row = 0; Row < Lines.size(); ++Row) {
    const QString& Line = Lines[Row];
    for (qsizetype Col = 0; Col < Line.size(); ++Col) {
      const QChar C = Line[Col];
      if (Encoding == TTextEncoding::teLatin1) {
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

QByteArray EncodeSource(const QStringList& Lines, TTextEncoding Encoding, const QString& Path) {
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
  for (qsizetype Row = 0; Row < Lines.size(); ++Row) {
    if (Row > 0) Bytes.append("\r\n", 2);
    Bytes.append(Encoding == TTextEncoding::teLatin1 ? Lines[Row].toLatin1() : Lines[Row].toUtf8());
  }
  return Bytes;
}

TSourceText ReadSourceFile(const QString& Path) {
  const QByteArray Bytes = ReadFileContents(Path);
  try {
    return DecodeSource(Bytes);
  } catch (const std::bad_alloc&) {
    throw EFOpenError(CannotOpen(Path) + QStringLiteral(": ") + SystemReason(ENOMEM));
  }
}

QStringList ReadTextLines(const QString& Path) { return ReadSourceFile(Path).Lines; }

void WriteSourceFile(const QString& Path, const QStringList& Lines, TTextEncoding Encoding) {
  WriteFileContents(Path, EncodeSource(Lines, Encoding, Path));
}
