#include "SourceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "Errors.h"

namespace {

QString CannotOpen(const QString& Path) { return QStringLiteral("Cannot open file %1").arg(Path); }

QString CannotCreate(const QString& Path) {
  return QStringLiteral("Cannot create file %1").arg(Path);
}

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

TSourceText DecodeSource(const QByteArray& Bytes) {
  const QList<QByteArray> Raw = SplitSourceLines(Bytes);
  TSourceText Result;
  QStringDecoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  Result.Lines.reserve(Raw.size());
  for (const QByteArray& Line : Raw) Result.Lines.append(Utf8.decode(Line));
  if (Utf8.hasError()) {
    Result.Encoding = TTextEncoding::teLatin1;
    Result.Lines.clear();
    for (const QByteArray& Line : Raw) Result.Lines.append(QString::fromLatin1(Line));
  }
  return Result;
}

QByteArray EncodeSource(const QStringList& Lines, TTextEncoding Encoding, const QString& Path) {
  QByteArray Bytes;
  for (qsizetype Row = 0; Row < Lines.size(); ++Row) {
    if (Row > 0) Bytes.append("\r\n", 2);
    const QString& Line = Lines[Row];
    if (Encoding == TTextEncoding::teLatin1) {
      for (qsizetype Col = 0; Col < Line.size(); ++Col)
        if (Line[Col].unicode() > 0xFF)
          throw EFCreateError(
              QStringLiteral("Cannot create file %1: line %2, column %3 holds a character that "
                             "the file's Latin-1 encoding cannot store")
                  .arg(Path)
                  .arg(Row + 1)
                  .arg(Col + 1));
      Bytes.append(Line.toLatin1());
    } else {
      QStringEncoder Utf8(QStringConverter::Utf8);
      QByteArray Encoded = Utf8.encode(Line);
      if (Utf8.hasError()) {
        qsizetype Col = 0;
        while (Col < Line.size() && !(Line[Col].isSurrogate() &&
                                      !(Line[Col].isHighSurrogate() && Col + 1 < Line.size() &&
                                        Line[Col + 1].isLowSurrogate())))
          Col += Line[Col].isHighSurrogate() ? 2 : 1;
        throw EFCreateError(QStringLiteral("Cannot create file %1: line %2, column %3 holds a "
                                           "character that UTF-8 cannot store")
                                .arg(Path)
                                .arg(Row + 1)
                                .arg(Col + 1));
      }
      Bytes.append(Encoded);
    }
  }
  return Bytes;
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
  QByteArray Bytes(Size + Text.count('\n'), Qt::Uninitialized);
  char* Out = Bytes.data();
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

namespace {

QByteArray ReadAllBytes(const QString& Path) {
  QFile File(Path);
  if (QFileInfo(Path).isDir() || !File.open(QIODevice::ReadOnly))
    throw EFOpenError(CannotOpen(Path));
  QByteArray Bytes = File.readAll();
  if (File.error() != QFileDevice::NoError) throw EFOpenError(CannotOpen(Path));
  return Bytes;
}

}  // namespace

TSourceText ReadSourceFile(const QString& Path) { return DecodeSource(ReadAllBytes(Path)); }

QStringList ReadTextLines(const QString& Path) { return ReadSourceFile(Path).Lines; }

void WriteSourceFile(const QString& Path, const QStringList& Lines, TTextEncoding Encoding) {
  const QByteArray Bytes = EncodeSource(Lines, Encoding, Path);
  QSaveFile File(Path);
  File.setDirectWriteFallback(true);
  if (QFileInfo(Path).isDir() || !File.open(QIODevice::WriteOnly))
    throw EFCreateError(CannotCreate(Path));
  if (File.write(Bytes) != Bytes.size() || !File.commit()) throw EFCreateError(CannotCreate(Path));
}
