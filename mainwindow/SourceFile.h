#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The format of lex and yacc sources on disk: lines joined by CR LF with no break after the
// last line. Reading splits at CR LF, lone CR and lone LF; a break at the very end adds no
// empty line; a NUL byte ends the text.
//
// Characters: the encoding is decided over the whole text (up to a NUL byte): when all its
// bytes form valid UTF-8 it is read as UTF-8, otherwise every byte is one character (Latin-1).
// A UTF-8 file may start with a byte order mark; it is not part of the text and is written back
// on save. Writing uses the encoding the text was read in, so a file opened and saved unchanged
// keeps its bytes (apart from the line-break rule).
enum class TTextEncoding { teUtf8, teUtf8Bom, teLatin1 };

struct TSourceText {
  QStringList Lines;
  TTextEncoding Encoding = TTextEncoding::teUtf8;
};

// A place in a text: 0-based line and column (in UTF-16 units); Line -1 when there is none.
struct TTextPlace {
  qsizetype Line = -1;
  qsizetype Column = -1;
  bool Found() const { return Line >= 0; }
};

// The pure halves of the format, on bytes.
QList<QByteArray> SplitSourceLines(const QByteArray& Bytes);
// The encoding of the text in Bytes (the bytes before the first NUL).
TTextEncoding DecideEncoding(const QByteArray& Bytes);
TSourceText DecodeSource(const QByteArray& Bytes);
// The first character of Lines that Encoding cannot store: beyond U+00FF for Latin-1, a lone
// surrogate for UTF-8.
TTextPlace FirstUnstorable(const QStringList& Lines, TTextEncoding Encoding);
// Throws EFCreateError naming the line and column of the first character that Encoding
// cannot hold; Path is only used in that message.
QByteArray EncodeSource(const QStringList& Lines, TTextEncoding Encoding, const QString& Path);

// The same bytes as EncodeSource over the lines of an editor's text given as the editor holds
// it (UTF-8, lines joined by LF), in one pass over the bytes: for texts too long to split into
// lines on every check. Throws as EncodeSource does.
QByteArray EncodeEditorText(const QByteArray& Text, TTextEncoding Encoding, const QString& Path);
// The bytes a generator reads of an editor's text (as EncodeEditorText takes it): as Save writes
// them, but without a byte order mark (no part of the text), and in UTF-8 when the document's
// Latin-1 cannot hold the text. Throws only for text that UTF-8 cannot store either.
QByteArray GeneratorText(const QByteArray& Text, TTextEncoding Encoding, const QString& Path);
// The encoding of the bytes GeneratorText makes of the editor's Text: a Latin-1 document whose
// text Latin-1 cannot hold reaches the generator as UTF-8, so the tool's columns count UTF-8.
TTextEncoding GeneratorEncoding(const QByteArray& Text, TTextEncoding Encoding);

// Reads a whole regular file. Throws EFOpenError "Cannot open file %s: <reason>" when it cannot
// be read.
TSourceText ReadSourceFile(const QString& Path);
// Reads a text file into lines the same way, for tool output and listings.
QStringList ReadTextLines(const QString& Path);

// Writes the lines through the file layer (FileLayer.h): the old file stays whole when the
// write fails. Throws EFCreateError "Cannot create file %s: <reason>".
void WriteSourceFile(const QString& Path, const QStringList& Lines, TTextEncoding Encoding);
