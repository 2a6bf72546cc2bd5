/*
 * Checks the way of source text from file bytes to editor text and back. Tables of byte strings go
 * through DecodeSource, whose lines and encoding then serve as the yardstick for the piecewise
 * TSourceDecoder. The write tests run the other way, with EncodeSource as the yardstick for
 * EncodeEditorText. The disk tests work on real files in temporary folders and compare error
 * messages word for word; the last one writes from child processes, so that folder permissions
 * count even when the tests run as root.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "Errors.h"
#include "SourceFile.h"
#include "TestFiles.h"

// Found by the tests' messages through the type's own namespace.
void PrintTo(const TLineBreaks& Breaks, std::ostream* Out) {
  // Indexed by the number behind LineEnd, so the names must stand in the order of TLineEnd's
  // values; a value beyond the third would read past the array.
  static const char* const Names[] = {"CR LF", "LF", "CR"};
  *Out << Names[static_cast<int>(Breaks.LineEnd)] << (Breaks.FinalBreak ? ", final break" : "");
}

namespace {

struct TReadCase {
  // Becomes the end of the test's name through the lambda under the table, so it must be unique
  // there and hold only letters, digits and underscores, as GoogleTest requires.
  const char* Name;
  // Bytes with a NUL inside need the constructor that takes a length: from a plain literal,
  // QByteArray stops at the first zero byte and the case would lose what it is there to test.
  QByteArray Bytes;
  QStringList Lines;
  TTextEncoding Encoding;
};

class SourceFileRead : public testing::TestWithParam<TReadCase> {};

TEST_P(SourceFileRead, SplitsAndDecodes) {
  const TReadCase& Case = GetParam();
  const TSourceText Text = DecodeSource(Case.Bytes);
  EXPECT_EQ(Text.Lines, Case.Lines);
  EXPECT_EQ(Text.Encoding, Case.Encoding);
}

// U+00E9 is the two bytes C3 A9 in UTF-8 and the single byte E9 in Latin-1, so the cases of both
// encodings expect the same string.
const QString EAcute = QString(QChar(0xE9));

// CR LF is one break, and a CR or LF outside such a pair is a break of its own. In Mixed,
// "a\r\r\nb\n\rc" therefore has four: CR, CR LF, LF, CR, which makes five lines with the second
// and fourth empty. A break at the very end closes its line and opens no new one, so "a\n\n" gives
// "a" and one empty line.
INSTANTIATE_TEST_SUITE_P(
    Table, SourceFileRead,
    testing::Values(
        TReadCase{"Empty", QByteArray(), {}, TTextEncoding::teUtf8},
        TReadCase{"CrLf", QByteArray("a\r\nb"), {"a", "b"}, TTextEncoding::teUtf8},
        TReadCase{"LoneLf", QByteArray("a\nb\n"), {"a", "b"}, TTextEncoding::teUtf8},
        TReadCase{"LoneCr", QByteArray("a\rb\r"), {"a", "b"}, TTextEncoding::teUtf8},
        TReadCase{
            "Mixed", QByteArray("a\r\r\nb\n\rc"), {"a", "", "b", "", "c"}, TTextEncoding::teUtf8},
        TReadCase{"FinalBreakAddsNoLine", QByteArray("a\r\n"), {"a"}, TTextEncoding::teUtf8},
        TReadCase{"OnlyABreak", QByteArray("\r\n"), {""}, TTextEncoding::teUtf8},
        TReadCase{"TwoFinalBreaks", QByteArray("a\n\n"), {"a", ""}, TTextEncoding::teUtf8},
        TReadCase{
            "NulEndsText", QByteArray("ab\ncd\0ef\ngh", 11), {"ab", "cd"}, TTextEncoding::teUtf8},
        TReadCase{"NulFirst", QByteArray("\0abc", 4), {}, TTextEncoding::teUtf8},
        TReadCase{"TabsStay", QByteArray("\ta\tb"), {"\ta\tb"}, TTextEncoding::teUtf8},
        TReadCase{"ValidUtf8",
                  QByteArray("caf\xC3\xA9"),
                  {QStringLiteral("caf") + EAcute},
                  TTextEncoding::teUtf8},
        TReadCase{"HighBytesAreLatin1",
                  QByteArray("caf\xE9\n\x80\xFF"),
                  {QStringLiteral("caf") + EAcute, QString(QChar(0x80)) + QChar(0xFF)},
                  TTextEncoding::teLatin1},
        // Only a mark at the file's start is no part of the text (found by fuzzing).
        TReadCase{"MarkOnALaterLineStays",
                  QByteArray("\xEF\xBB\xBF"
                             "a\n\xEF\xBB\xBF"),
                  {"a", QString(QChar(0xFEFF))},
                  TTextEncoding::teUtf8Bom}),
    [](const testing::TestParamInfo<TReadCase>& Info) { return std::string(Info.param.Name); });

// The one-pass decoder gives the editor exactly the text of the designed read, however the
// bytes arrive: whole, or in pieces cut at every place (a CR LF, a UTF-8 character, the byte
// order mark cut in two), and tells the line end the file uses most.
struct TDecodeCase {
  const char* Name;
  QByteArray Bytes;
  // What is expected of the text before the first NUL only. NulAfterABreak has a CR LF and a CR
  // behind its NUL; were they counted, the three-way tie would go to CR LF instead of LF.
  TLineBreaks Breaks;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages; without
// it, the struct would be printed as raw bytes.
void PrintTo(const TDecodeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SourceDecoder : public testing::TestWithParam<TDecodeCase> {};

// Brings the decoder's text to UTF-8 whatever the file's encoding was: Latin-1 text is converted,
// the rest is taken as it stands. The result can then be compared with text that came from a
// QString, and handed to EncodeEditorText.
QByteArray EditorText(const TSourceDecoder& Decoder) {
  QByteArray Text;
  if (Decoder.Encoding() == TTextEncoding::teLatin1)
    Latin1ToUtf8(Decoder.Text(), Text);
  else
    Text = Decoder.Text().toByteArray();
  return Text;
}

TEST_P(SourceDecoder, GivesTheDesignedReadInOnePass) {
  const TDecodeCase& Case = GetParam();
  const TSourceText Designed = DecodeSource(Case.Bytes);
  // Joining leaves out the final break: "a\nb\n" decodes to the lines a and b and is expected as
  // "a\nb". An empty file and one that is a single break both give an empty text here, so only
  // Breaks tells them apart.
  const QByteArray Expected = Designed.Lines.join(QLatin1Char('\n')).toUtf8();
  // Cut after every byte from 1 to Size - 1, then in pieces of one byte.
  std::vector<std::vector<qsizetype>> Cuts = {{}};
  // For the four bytes of "a\r\nb" this makes the cuts 1, 2 and 3, where 2 parts the CR from its
  // LF. With the whole read before and the single bytes after, the case runs five times.
  for (qsizetype At = 1; At < Case.Bytes.size(); ++At) Cuts.push_back({At});
  std::vector<qsizetype> Every;
  for (qsizetype At = 1; At < Case.Bytes.size(); ++At) Every.push_back(At);
  Cuts.push_back(Every);
  for (const std::vector<qsizetype>& Cut : Cuts) {
    SCOPED_TRACE(testing::PrintToString(Cut));
    QByteArray Buffer;
    // The decoder gets Buffer while it is still empty and works on what is appended later, so
    // Buffer is declared first and must outlive it.
    TSourceDecoder Decoder(Buffer);
    qsizetype From = 0;
    for (qsizetype At : Cut) {
      Buffer.append(Case.Bytes.mid(From, At - From));
      From = At;
      // False says that more bytes may follow, so a CR or a half character at the end of the
      // buffer cannot be settled yet.
      Decoder.Decode(false);
    }
    Buffer.append(Case.Bytes.mid(From));
    // The closing call is made even when nothing was cut or the file is empty. Only here can a CR
    // at the very end count as a break of its own rather than as the first half of a CR LF.
    Decoder.Decode(true);
    EXPECT_EQ(EditorText(Decoder), Expected);
    EXPECT_EQ(Decoder.Encoding(), Designed.Encoding);
    EXPECT_EQ(Decoder.Breaks(), Case.Breaks);
    // The size is that of the text once it is UTF-8, not of the buffer: for the Latin1 case,
    // "caf\xE9\r\n\x80\xFF" is 8 bytes in the file but 10 in the editor, as three characters grow
    // to two bytes and the CR LF shrinks to one.
    EXPECT_EQ(Decoder.Utf8Size(), Expected.size());
  }
}

// Lf is also what a text without any break is expected to report, as in Empty, OneLine, NulFirst
// and OnlyABom.
constexpr TLineBreaks Lf{TLineEnd::leLf, false}, LfEnd{TLineEnd::leLf, true},
    CrLf{TLineEnd::leCrLf, false}, CrLfEnd{TLineEnd::leCrLf, true}, Cr{TLineEnd::leCr, false},
    CrEnd{TLineEnd::leCr, true};

// MixedTie holds each kind of break twice and so reports CR LF, while MixedMostlyCr has three CRs
// against one CR LF. Some literals are split, such as "Stra\xDF" before "e": a hex escape takes in
// every hex digit that follows, so unsplit it would swallow the e.
INSTANTIATE_TEST_SUITE_P(
    Table, SourceDecoder,
    testing::Values(TDecodeCase{"Empty", "", Lf}, TDecodeCase{"OneLine", "abc", Lf},
                    TDecodeCase{"Lf", "a\nbb\nccc", Lf}, TDecodeCase{"LfFinal", "a\nb\n", LfEnd},
                    TDecodeCase{"CrLf", "a\r\nb", CrLf},
                    TDecodeCase{"CrLfFinal", "a\r\nb\r\n", CrLfEnd},
                    TDecodeCase{"Cr", "a\rb\rc", Cr}, TDecodeCase{"CrFinal", "a\rb\r", CrEnd},
                    TDecodeCase{"OnlyABreak", "\r\n", CrLfEnd},
                    TDecodeCase{"TwoFinalBreaks", "a\n\n", LfEnd},
                    // Mixed: the most common end; a tie goes to CR LF, then LF.
                    TDecodeCase{"MixedMostlyLf", "a\r\nb\nc\nd\re", Lf},
                    TDecodeCase{"MixedMostlyCr", "a\r\r\nb\r\rc", Cr},
                    TDecodeCase{"MixedTie", "a\r\r\nb\n\rc\n\r\nd", CrLf},
                    TDecodeCase{"MixedTieLfCr", "a\nb\rc", Lf},
                    TDecodeCase{"NulEndsText", QByteArray("ab\r\ncd\0ef\ngh\xE9", 13), CrLf},
                    TDecodeCase{"NulAfterABreak", QByteArray("ab\n\0\r\n\r\n", 7), LfEnd},
                    TDecodeCase{"NulFirst", QByteArray("\0abc", 4), Lf},
                    TDecodeCase{"Bom", "\xEF\xBB\xBF%%\r\ncaf\xC3\xA9\r\n", CrLfEnd},
                    TDecodeCase{"OnlyABom", "\xEF\xBB\xBF", Lf},
                    TDecodeCase{"BomBeforeLatin1", "\xEF\xBB\xBFx\xE9\n", LfEnd},
                    TDecodeCase{"Utf8", "\tcaf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nx", CrLf},
                    TDecodeCase{"Latin1", "caf\xE9\r\n\x80\xFF", CrLf},
                    // Valid UTF-8 for a long way, then a byte that is not: all of it is Latin-1.
                    TDecodeCase{"Latin1Late",
                                "caf\xC3\xA9\r\nna\xC3\xAFve\r\nStra\xDF"
                                "e",
                                CrLf},
                    TDecodeCase{"CutSequenceAtTheEnd", "x\r\ny\xE2\x82", CrLf},
                    TDecodeCase{"SequenceCutByABreak", "x\xC3\r\n\xA9y", CrLf}),
    [](const testing::TestParamInfo<TDecodeCase>& Info) { return std::string(Info.param.Name); });

// With the line breaks a file was read with, the editor's text is written back byte for byte.
TEST(SourceFileWrite, TheBreaksAsReadRoundTrip) {
  // Each sample keeps to one kind of break. TLineBreaks remembers a single kind, so a mixed file
  // could not come back byte for byte.
  for (const QByteArray& Bytes :
       {QByteArray("a\nb"), QByteArray("a\nb\n"), QByteArray("a\r\nb"), QByteArray("a\r\nb\r\n"),
        QByteArray("a\rb"), QByteArray("a\rb\r"), QByteArray("\n"), QByteArray("x\n\n"),
        QByteArray("caf\xE9\rx\r"), QByteArray("\xEF\xBB\xBF\xC3\xA9\n")}) {
    QByteArray Buffer = Bytes;
    TSourceDecoder Decoder(Buffer);
    // The whole file is in the buffer, so one closing call is enough.
    Decoder.Decode(true);
    EXPECT_EQ(EncodeEditorText(EditorText(Decoder), Decoder.Encoding(), {}, Decoder.Breaks()),
              Bytes)
        << Bytes.toHex().toStdString();
  }
}

TEST(SourceFileWrite, JoinsWithCrLfAndNoFinalBreak) {
  EXPECT_EQ(EncodeSource({}, TTextEncoding::teUtf8, {}), QByteArray());
  EXPECT_EQ(EncodeSource({"a", "b"}, TTextEncoding::teUtf8, {}), QByteArray("a\r\nb"));
  // An empty last line is what makes the output end in a break when no breaks are passed.
  EXPECT_EQ(EncodeSource({"a", ""}, TTextEncoding::teUtf8, {}), QByteArray("a\r\n"));
  EXPECT_EQ(EncodeSource({"\tx"}, TTextEncoding::teUtf8, {}), QByteArray("\tx"));
}

TEST(SourceFileWrite, RoundTripsBytesInTheEncodingTheyWereReadIn) {
  // Breaks are CR LF and none stands at the end, because that is what EncodeSource writes by
  // default; other files need their TLineBreaks to come back unchanged.
  for (const QByteArray& Bytes :
       {QByteArray("caf\xE9\r\n\x80\xFF\x01"), QByteArray("\xEF\xBB\xBFna\xC3\xAFve\r\nx"),
        QByteArray("plain\r\n\ttab")}) {
    const TSourceText Text = DecodeSource(Bytes);
    EXPECT_EQ(EncodeSource(Text.Lines, Text.Encoding, {}), Bytes) << Bytes.toHex().toStdString();
  }
}

TEST(SourceFileWrite, LoneLineEndsComeBackAsCrLf) {
  const TSourceText Text = DecodeSource("one\ntwo\rthree\n");
  // The lines carry no trace of how they ended: LF and CR both turn into CR LF, and the break
  // after "three" is gone.
  EXPECT_EQ(EncodeSource(Text.Lines, Text.Encoding, {}), QByteArray("one\r\ntwo\r\nthree"));
}

TEST(SourceFileWrite, CharacterOutsideLatin1NamesLineAndColumn) {
  try {
    EncodeSource({"ok", QStringLiteral("ab") + QChar(0x20AC)}, TTextEncoding::teLatin1, "/t/x.l");
    // Without this, a call that throws nothing would let the test pass.
    FAIL() << "no error";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message().toStdString(),
              "Cannot create file /t/x.l: line 2, column 3 holds a character that the file's "
              "Latin-1 encoding cannot store");
  }
}

// The one-pass encoder of an editor's text gives what EncodeSource gives over its lines,
// errors included.
TEST(SourceFileWrite, EditorTextEncodesAsItsLinesDo) {
  // The ill-formed samples matter because QString::fromUtf8 puts U+FFFD in place of bad bytes.
  // EncodeEditorText reads the bytes itself and has to arrive at the same replacements, and in
  // Latin-1, which has no U+FFFD, at the same error.
  const QByteArray Texts[] = {
      "",
      "a\nb",
      "a\n",
      "\n\n",
      "\tx := 'caf\xC3\xA9' \xC3\xBF\n\xE2\x82\xAC",  // é, ÿ, and € (not in Latin-1)
      "\xF0\x9F\x98\x80 four bytes",
      "bad \xC3 byte",      // a lead byte without its continuation
      "overlong \xC0\xAF",  // no UTF-8
      "surrogate \xED\xA0\x80",
      "cr\rinside",
  };
  for (const QByteArray& Text : Texts)
    for (TTextEncoding Encoding : {TTextEncoding::teUtf8, TTextEncoding::teLatin1})
      for (TLineBreaks Breaks :
           {TLineBreaks{}, TLineBreaks{TLineEnd::leLf, true}, TLineBreaks{TLineEnd::leCr, false}}) {
        // Splitting an empty string would give one empty line, not none.
        const QStringList Lines =
            Text.isEmpty() ? QStringList() : QString::fromUtf8(Text).split(QLatin1Char('\n'));
        // Each side ends as one string, either the output in hex or the error's message, so a
        // result on one side and an error on the other also shows up as a difference.
        QString Expected, Got;
        try {
          Expected = QString::fromLatin1(EncodeSource(Lines, Encoding, "x.y", Breaks).toHex());
        } catch (const EFCreateError& E) {
          Expected = E.Message();
        }
        try {
          Got = QString::fromLatin1(EncodeEditorText(Text, Encoding, "x.y", Breaks).toHex());
        } catch (const EFCreateError& E) {
          Got = E.Message();
        }
        EXPECT_EQ(Got, Expected) << Text.toHex().toStdString() << " latin1 "
                                 << (Encoding == TTextEncoding::teLatin1) << " end "
                                 << int(Breaks.LineEnd) << Breaks.FinalBreak;
      }
}

TEST(SourceFileDisk, WritesReadsAndReportsFailures) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath("calc.l");
  WriteSourceFile(Path, {"%%", "[0-9]+ return(NUM);"}, TTextEncoding::teUtf8);
  EXPECT_EQ(ReadBytes(Path), QByteArray("%%\r\n[0-9]+ return(NUM);"));
  EXPECT_EQ(ReadSourceFile(Path).Lines, QStringList({"%%", "[0-9]+ return(NUM);"}));

  const QString Missing = Dir.filePath("missing.l");
  try {
    ReadSourceFile(Missing);
    FAIL() << "no error";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(E.Message().toStdString(),
              ("Cannot open file " + Missing + ": No such file or directory").toStdString());
  }
  // A folder under the file's name makes opening fail for every user, root included, which
  // permissions would not.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("taken.l"));
  const QString Taken = Dir.filePath("taken.l");
  EXPECT_THROW(ReadSourceFile(Taken), EFOpenError);
  try {
    WriteSourceFile(Taken, {"x"}, TTextEncoding::teUtf8);
    FAIL() << "no error";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message().toStdString(),
              ("Cannot create file " + Taken + ": Is a directory").toStdString());
  }
  EXPECT_THROW(WriteSourceFile(Dir.filePath("no/such/dir.l"), {"x"}, TTextEncoding::teUtf8),
               EFCreateError);
}

TEST(SourceFileDisk, ReplacingKeepsModeAndFollowsLinks) {
  QTemporaryDir Dir;
  const QString Target = Dir.filePath("real.y");
  WriteBytes(Target, "old");
  // The execute bit is not one a newly created file would normally get, so finding it afterwards
  // shows that the mode was carried over.
  QFile::setPermissions(Target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString Link = Dir.filePath("link.y");
  ASSERT_TRUE(QFile::link(Target, Link));
  WriteSourceFile(Link, {"new"}, TTextEncoding::teUtf8);
  // A write that replaced the link itself would leave a plain file here and "old" in the target.
  EXPECT_TRUE(QFileInfo(Link).isSymLink());
  EXPECT_EQ(ReadBytes(Target), QByteArray("new"));
  EXPECT_TRUE(QFile::permissions(Target) & QFile::ExeOwner);
}

TEST(SourceFileDisk, FailedEncodingWritesNothing) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath("keep.l");
  WriteBytes(Path, "caf\xE9");
  EXPECT_THROW(WriteSourceFile(Path, {QString(QChar(0x4E2D))}, TTextEncoding::teLatin1),
               EFCreateError);
  // The encoding has to fail before the file is opened for writing; otherwise the old bytes would
  // already be cut off.
  EXPECT_EQ(ReadBytes(Path), QByteArray("caf\xE9"));
}

}  // namespace

namespace {

// Runs Body in a child process as a user without privileges when the tests run as root (root
// ignores folder permissions), with a cache folder of that user's own; the child's exit code
// says whether the write went through.
void WriteAsUser(const QString& Path, const QStringList& Lines, bool ExpectSuccess,
                 const QString& Cache, const QString& Reason = "Permission denied") {
  // In the child, the group is given up before the user, since after setuid it would no longer
  // have the right to change its group.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
        qputenv("XDG_CACHE_HOME", Cache.toLocal8Bit());
        try {
          WriteSourceFile(Path, Lines, TTextEncoding::teUtf8);
          std::_Exit(0);
        } catch (const EFCreateError& E) {
          // 1 stands for the expected message and 2 for any other, so a write that fails for the
          // wrong reason fails the test too; 3 above means that the privileges could not be
          // dropped.
          std::_Exit(E.Message() == "Cannot create file " + Path + ": " + Reason ? 1 : 2);
        }
      },
      testing::ExitedWithCode(ExpectSuccess ? 0 : 1), "");
}

TEST(SourceFileDisk, ReadOnlyFolderWritesInPlaceOrFailsLeavingTheOldFile) {
  // The fast style forks at the statement itself, so the child works in the folder prepared below.
  // The threadsafe style would run the test again from its start, in a temporary folder of its
  // own.
  GTEST_FLAG_SET(death_test_style, "fast");
  QTemporaryDir Dir;
  const QString Folder = Dir.filePath("ro");
  ASSERT_TRUE(QDir().mkpath(Folder));
  const QString Writable = Folder + "/open.l";
  const QString Locked = Folder + "/locked.l";
  WriteBytes(Writable, "old text");
  WriteBytes(Locked, "old text");
  const auto All = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  QFile::setPermissions(Writable, All | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
  QFile::setPermissions(Locked, All);
  // Without write permission no file can be created or renamed in the folder; the execute bits
  // still let the child reach the files inside.
  QFile::setPermissions(Folder, All | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
  // QTemporaryDir creates its folder for the owner alone, so a child running as another user could
  // not even pass through it.
  QFile::setPermissions(
      Dir.path(), All | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);

  const QString Cache = Dir.filePath("cache");
  ASSERT_TRUE(QDir().mkpath(Cache));
  QFile::setPermissions(Cache, QFileDevice::Permissions(0x7777));

  // The folder takes no temporary file, but the file itself is writable: written in place.
  WriteAsUser(Writable, {"new", "text"}, true, Cache);
  EXPECT_EQ(ReadBytes(Writable), QByteArray("new\r\ntext"));
  // Neither the folder nor the file can be written: the old file stays whole.
  WriteAsUser(Locked, {"new"}, false, Cache, "the file is read-only");
  EXPECT_EQ(ReadBytes(Locked), QByteArray("old text"));
  // Removing files needs write permission on their folder, so it is given back before Dir cleans
  // up.
  QFile::setPermissions(Folder, All | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
