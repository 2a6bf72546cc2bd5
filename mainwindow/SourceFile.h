#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "SourceBytes.h"

// The format of lex and yacc sources on disk: lines joined by CR LF with no break after the
// last line. Reading splits at CR LF, lone CR and lone LF; a break at the very end adds no
// empty line; a NUL byte ends the text.
//
// Characters: the encoding is decided over the whole text (up to a NUL byte): when all its
// bytes form valid UTF-8 it is read as UTF-8, otherwise every byte is one character (Latin-1).
// A UTF-8 file may start with a byte order mark; it is not part of the text and is written back
// on save. Writing uses the encoding the text was read in, so a file opened and saved unchanged
// keeps its bytes (apart from the line-break rule). The decision is the one of SourceBytes.h,
// which zarn-check makes too.

// The line breaks a text is written with. The default is the designed format: CR LF between the
// lines and none after the last one.
enum class TLineEnd { leCrLf, leLf, leCr };
struct TLineBreaks {
  TLineEnd LineEnd = TLineEnd::leCrLf;
  bool FinalBreak = false;  // a break after the last line too
  bool operator==(const TLineBreaks&) const = default;
};
// The bytes of one line end.
QByteArrayView LineEndBytes(TLineEnd LineEnd);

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
QByteArray EncodeSource(const QStringList& Lines, TTextEncoding Encoding, const QString& Path,
                        TLineBreaks Breaks = {});

// The same bytes as EncodeSource over the lines of an editor's text given as the editor holds
// it (UTF-8, lines joined by LF), in one pass over the bytes: for texts too long to split into
// lines on every check. Throws as EncodeSource does.
QByteArray EncodeEditorText(QByteArrayView Text, TTextEncoding Encoding, const QString& Path,
                            TLineBreaks Breaks = {});
// The bytes a generator reads of an editor's text (as EncodeEditorText takes it): as Save writes
// them, but without a byte order mark (no part of the text), and in UTF-8 when the document's
// Latin-1 cannot hold the text. Throws only for text that UTF-8 cannot store either.
QByteArray GeneratorText(const QByteArray& Text, TTextEncoding Encoding, const QString& Path);
// The encoding of the bytes GeneratorText makes of the editor's Text: a Latin-1 document whose
// text Latin-1 cannot hold reaches the generator as UTF-8, so the tool's columns count UTF-8.
TTextEncoding GeneratorEncoding(const QByteArray& Text, TTextEncoding Encoding);

// Turns a source file's bytes into the text an editor holds (UTF-8, lines joined by LF, no
// break after the last line) with the designed reading rules, in one pass over the bytes and in
// the buffer they were read into: the encoding decision, the line breaks (CR LF, lone CR and
// lone LF become LF), the NUL that ends the text, and the kind of line end the file uses most.
// The bytes may arrive in pieces: Decode takes what the buffer holds beyond what it has seen.
class TSourceDecoder {
 public:
  // Bytes is the buffer the file is read into; it is decoded in place and must outlive the
  // decoder. Bytes are only ever appended to it between the calls of Decode.
  explicit TSourceDecoder(QByteArray& Bytes) : FBytes(Bytes) {}

  // Decodes the bytes that have arrived; Final once the buffer holds the whole file.
  void Decode(bool Final);
  // Whether a NUL byte has ended the text: the rest of the file need not be read.
  bool Ended() const { return FEnded; }

  // After the final Decode:
  TTextEncoding Encoding() const;
  // The line end the file holds most (on a tie CR LF, then LF; LF when it has none), and
  // whether a line break ends the file's text.
  TLineBreaks Breaks() const;
  // The text in the file's encoding, its breaks as LF, without byte order mark and final break.
  // A UTF-8 file's text is what the editor holds; a Latin-1 file's is converted by Latin1ToUtf8.
  QByteArrayView Text() const;
  // The size of the text in UTF-8.
  qsizetype Utf8Size() const;

 private:
  QByteArray& FBytes;
  qsizetype FIn = 0;   // the next byte to read
  qsizetype FOut = 0;  // where the next byte of the text goes (never after FIn)
  qsizetype FCrLf = 0, FCr = 0, FLf = 0;
  qsizetype FHigh = 0;  // bytes above 0x7F
  bool FValid = true;   // every byte so far forms valid UTF-8
  bool FEnded = false;
};

// Appends the UTF-8 form of Latin-1 bytes to Out.
void Latin1ToUtf8(QByteArrayView Latin1, QByteArray& Out);

// Reads a whole regular file. Throws EFOpenError "Cannot open file %s: <reason>" when it cannot
// be read.
TSourceText ReadSourceFile(const QString& Path);
// Reads a text file into lines the same way, for tool output and listings.
QStringList ReadTextLines(const QString& Path);

// Writes the lines through the file layer (FileLayer.h): the old file stays whole when the
// write fails. Throws EFCreateError "Cannot create file %s: <reason>".
void WriteSourceFile(const QString& Path, const QStringList& Lines, TTextEncoding Encoding);
