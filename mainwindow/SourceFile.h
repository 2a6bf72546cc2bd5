#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The format of lex and yacc sources on disk: lines joined by CR LF with no break after the
// last line. Reading splits at CR LF, lone CR and lone LF; a break at the very end adds no
// empty line; a NUL byte ends the text.
//
// Characters: a file that is valid UTF-8 is read as UTF-8; any other file is read one
// character per byte (Latin-1). Writing uses the encoding the text was read in, so a file
// opened and saved unchanged keeps its bytes (apart from the line-break rule).
enum class TTextEncoding { teUtf8, teLatin1 };

struct TSourceText {
  QStringList Lines;
  TTextEncoding Encoding = TTextEncoding::teUtf8;
};

// The pure halves of the format, on bytes.
QList<QByteArray> SplitSourceLines(const QByteArray& Bytes);
TSourceText DecodeSource(const QByteArray& Bytes);
// Throws EFCreateError naming the line and column of the first character that Encoding
// cannot hold; Path is only used in that message.
QByteArray EncodeSource(const QStringList& Lines, TTextEncoding Encoding, const QString& Path);

// The same bytes as EncodeSource over the lines of an editor's text given as the editor holds
// it (UTF-8, lines joined by LF), in one pass over the bytes: for texts too long to split into
// lines on every check. Throws as EncodeSource does.
QByteArray EncodeEditorText(const QByteArray& Text, TTextEncoding Encoding, const QString& Path);

// Reads a whole file. Throws EFOpenError "Cannot open file %s" when it cannot be read.
TSourceText ReadSourceFile(const QString& Path);
// Reads a text file into lines the same way, for tool output and listings.
QStringList ReadTextLines(const QString& Path);

// Writes the lines, replacing the file atomically: the old file stays whole when the write
// fails. Throws EFCreateError "Cannot create file %s".
void WriteSourceFile(const QString& Path, const QStringList& Lines, TTextEncoding Encoding);
