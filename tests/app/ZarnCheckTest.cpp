// The built zarn-check on real sources with the real generators.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <regex>

namespace {

struct TRun {
  int Status = -1;
  QByteArray Out;
  QByteArray Err;
};

class ZarnCheck : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Work.isValid());
    Write("broken.y", "%token NUM\n%%\nexpr : expr + NUM\n     | NUM ;\n");
    Write("clean.y", "%token NUM\n%%\nexpr : expr '+' NUM\n     | NUM ;\n");
    Write("conflicts.y", "%token NUM\n%%\ne : e '+' e | NUM ;\n");
    Write("broken.l", "%%\n[0-9+   return(1);\n");
    Write("clean.l", "%%\n[0-9]+   return(1);\n");
    Write("notes.txt", "not a grammar\n");
  }

  // Writes a file whose name is taken byte for byte.
  void Write(const std::string& Name, const std::string& Text) {
    std::ofstream(Work.path().toStdString() + "/" + Name, std::ios::binary) << Text;
  }
  // A name that is not UTF-8, which the folder's own clean-up cannot remove.
  const std::string Latin = "latin\xe9.y";
  void TearDown() override { std::remove((Work.path().toStdString() + "/" + Latin).c_str()); }

  QStringList Entries() const {
    return QDir(Work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // Runs zarn-check in the work folder with Arguments as shell words (so that names of any
  // bytes can be given), with the extra Environment.
  TRun Check(const QByteArray& Arguments, const QStringList& Environment = {}) const {
    QProcess Process;
    Process.setWorkingDirectory(Work.path());
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (const QString& Pair : Environment)
      Env.insert(Pair.section(QLatin1Char('='), 0, 0), Pair.section(QLatin1Char('='), 1));
    Process.setProcessEnvironment(Env);
    const QString Program = QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath("zarn-check");
    Process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec '%1' ").arg(Program) + QString::fromLatin1(Arguments)});
    TRun Run;
    if (!Process.waitForFinished(120000)) return Run;
    Run.Status = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Process.readAllStandardOutput();
    Run.Err = Process.readAllStandardError();
    return Run;
  }

  QTemporaryDir Work;
};

TEST_F(ZarnCheck, PrintsOneGnuLinePerMessageAndWritesNothingBesideTheSources) {
  const QStringList Before = Entries();
  const TRun Run = Check("broken.y clean.y conflicts.y broken.l clean.l");
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(
      Run.Out.toStdString(),
      "broken.y:3:13: error: error in rule\n"
      "conflicts.y: warning: 1 shift/reduce conflicts\n"
      "broken.l:2:19: error: syntax error\n"
      // The cause the model sees, where the pattern's class opens.
      "broken.l:2:1: note: this pattern cannot be read: the character class [ is not closed\n");
  EXPECT_EQ(Run.Err.toStdString(), "");
  EXPECT_EQ(Entries(), Before);
}

TEST_F(ZarnCheck, ExitStatusesAndUsage) {
  const struct {
    QByteArray Arguments;
    int Status;
    const char* Out;  // a part of standard output; "" for an empty one
    const char* Err;  // the same for standard error
  } Cases[] = {
      {"clean.y clean.l", 0, "", ""},
      {"conflicts.y", 0, "conflicts.y: warning:", ""},
      {"broken.l clean.y", 1, "broken.l:2:19: error: syntax error", ""},
      {"missing.y clean.y", 2, "", "zarn-check: missing.y: No such file or directory\n"},
      {"broken.y missing.l", 2, "broken.y:3:13:", "zarn-check: missing.l:"},
      {"notes.txt", 2, "", "zarn-check: notes.txt: not a lex (.l) or yacc (.y) source"},
      {".", 2, "", "zarn-check: .: not a lex"},
      {"", 2, "", "zarn-check: no file to check\nUsage: zarn-check [OPTION]... FILE..."},
      {"--format=xml clean.y", 2, "", "unknown format 'xml'"},
      {"--help", 0, "Usage: zarn-check [OPTION]... FILE...", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments.toStdString());
    const TRun Run = Check(Case.Arguments);
    EXPECT_EQ(Run.Status, Case.Status);
    if (*Case.Out)
      EXPECT_TRUE(Run.Out.contains(Case.Out)) << Run.Out.toStdString();
    else
      EXPECT_TRUE(Run.Out.isEmpty()) << Run.Out.toStdString();
    if (*Case.Err)
      EXPECT_TRUE(Run.Err.contains(Case.Err)) << Run.Err.toStdString();
    else
      EXPECT_TRUE(Run.Err.isEmpty()) << Run.Err.toStdString();
  }
}

TEST_F(ZarnCheck, JsonIsOneWellFormedArrayWhateverTheNames) {
  Write("q\"uo\\te.y", "%token NUM\n%%\nexpr : expr + NUM ;\n");
  Write(Latin, "%token NUM\n%%\nexpr : NUM + ;\n");
  const TRun Run = Check("--format=json conflicts.y 'q\"uo\\te.y' latin*.y clean.l");
  EXPECT_EQ(Run.Status, 1);
  QJsonParseError Error;
  const QJsonDocument Document = QJsonDocument::fromJson(Run.Out, &Error);
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Run.Out.toStdString();
  ASSERT_TRUE(Document.isArray());
  const QJsonArray Messages = Document.array();
  ASSERT_EQ(Messages.size(), 3) << Run.Out.toStdString();

  const QJsonObject Conflicts = Messages[0].toObject();
  EXPECT_EQ(Conflicts.keys(), (QStringList{"code", "column", "file", "line", "severity", "text"}));
  EXPECT_EQ(Conflicts["file"].toString(), "conflicts.y");
  EXPECT_TRUE(Conflicts["line"].isNull());
  EXPECT_TRUE(Conflicts["column"].isNull());
  EXPECT_EQ(Conflicts["severity"].toString(), "warning");
  EXPECT_EQ(Conflicts["code"].toString(), "conflict");
  EXPECT_EQ(Conflicts["text"].toString(), "1 shift/reduce conflicts");

  const QJsonObject Quoted = Messages[1].toObject();
  EXPECT_EQ(Quoted["file"].toString(), "q\"uo\\te.y");
  EXPECT_EQ(Quoted["line"].toInt(), 3);
  EXPECT_EQ(Quoted["column"].toInt(), 13);
  EXPECT_EQ(Quoted["severity"].toString(), "error");
  EXPECT_EQ(Quoted["code"].toString(), "111");
  EXPECT_EQ(Quoted["text"].toString(), "error in rule");

  // The byte 0xE9 comes back as the character of that number, and the name's bytes beside it.
  EXPECT_EQ(Messages[2].toObject()["file"].toString(), QStringLiteral("latin\u00e9.y"));
  EXPECT_EQ(Messages[2].toObject()["file_bytes"].toString(), "6c6174696ee92e79");
  EXPECT_FALSE(Quoted.contains("file_bytes"));

  const TRun Clean = Check("--format=json clean.y clean.l");
  EXPECT_EQ(Clean.Status, 0);
  EXPECT_EQ(Clean.Out, "[]\n");
}

// A FIFO would block a reader, a device would never end: neither is read, also not as the pair
// of a checked source.
TEST_F(ZarnCheck, OnlyRegularFilesAreRead) {
  const std::string Folder = Work.path().toStdString() + "/";
  ASSERT_EQ(::mkfifo((Folder + "fifo.y").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((Folder + "fifolex.l").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (Folder + "zero.l").c_str()), 0);
  Write("pair.y", "%token NUM\n%%\ne : NUM ;\n%%\n{$I fifolex.pas}\n");
  const TRun Run = Check("fifo.y zero.l clean.y pair.y clean.l");
  EXPECT_EQ(Run.Status, 2);
  EXPECT_EQ(Run.Err.toStdString(),
            "zarn-check: fifo.y: not a regular file\n"
            "zarn-check: zero.l: not a regular file\n");
  EXPECT_EQ(Run.Out.toStdString(), "");
}

// Columns count from 1 in the unit asked for: display columns by default (a tab to the next
// multiple of 8), characters, or the bytes of the line as the file holds them. A UTF-8 file's
// characters are UTF-8, any other file's bytes one by one, and a NUL byte ends the text as in
// the window. The generator's messages, the conflicts, the grammar model's warnings and the
// outline all count so.
TEST_F(ZarnCheck, ColumnsCountInTheUnitAskedFor) {
  Write("utf8.y", "%token A\n%%\ns : A '\xc3\xa9\xc3\xa9\xc3\xa9' ) ;\n");
  Write("latin1.y", "%token A\n%%\ns : A '\xe9\xe9\xe9' ) ;\n");
  Write("tab.y", "%token A\n%%\ns :\tA '\xc3\xa9\xc3\xa9\xc3\xa9' ) ;\n");
  // The byte order mark is no part of the text, as in the window.
  Write("bom.y", "\xef\xbb\xbf%token A ) \n%%\ns : A ;\n");
  // Valid UTF-8 up to a NUL, then a byte that is not: the text ends at the NUL, and is UTF-8.
  Write("nul.y", std::string("%token A\n%%\ns : A '\xc3\xa9\xc3\xa9' ) ;\n\0\xff\n", 29));
  Write("model.y",
        "%token NUM\n%%\n/* \xc3\xa9 */ e : e '+' e | NUM ;\n/*\t\xe2\x82\xac */ x : NUM ;\n");
  Write("model1.y", "%token NUM\n%%\n/* \xe9 */ e : e '+' e | NUM ;\n/*\t\xa4 */ x : NUM ;\n");
  const struct {
    QByteArray Arguments;
    std::string Out;
  } Cases[] = {
      {"utf8.y latin1.y tab.y bom.y nul.y",
       "utf8.y:3:13: error: error in rule\n"
       "latin1.y:3:13: error: error in rule\n"
       "tab.y:3:17: error: error in rule\n"
       "bom.y:1:10: error: identifier expected\n"
       "nul.y:3:12: error: error in rule\n"},
      {"--column-unit=char utf8.y latin1.y tab.y nul.y",
       "utf8.y:3:13: error: error in rule\n"
       "latin1.y:3:13: error: error in rule\n"
       "tab.y:3:13: error: error in rule\n"
       "nul.y:3:12: error: error in rule\n"},
      {"--column-unit=byte utf8.y latin1.y tab.y nul.y",
       "utf8.y:3:16: error: error in rule\n"
       "latin1.y:3:13: error: error in rule\n"
       "tab.y:3:16: error: error in rule\n"
       "nul.y:3:14: error: error in rule\n"},
      {"--conflicts model.y model1.y",
       "model.y:3:13: warning: shift/reduce conflict in state 4 on '+'\n"
       "model.y:3:13: note: e : e '+' e\n"
       "model.y:4:18: warning: rule 3 never reduced: x : NUM\n"
       "model.y:4:14: warning: x cannot be reached from the start symbol e\n"
       "model1.y:3:13: warning: shift/reduce conflict in state 4 on '+'\n"
       "model1.y:3:13: note: e : e '+' e\n"
       "model1.y:4:18: warning: rule 3 never reduced: x : NUM\n"
       "model1.y:4:14: warning: x cannot be reached from the start symbol e\n"},
      {"--conflicts --column-unit char model.y model1.y",
       "model.y:3:13: warning: shift/reduce conflict in state 4 on '+'\n"
       "model.y:3:13: note: e : e '+' e\n"
       "model.y:4:13: warning: rule 3 never reduced: x : NUM\n"
       "model.y:4:9: warning: x cannot be reached from the start symbol e\n"
       "model1.y:3:13: warning: shift/reduce conflict in state 4 on '+'\n"
       "model1.y:3:13: note: e : e '+' e\n"
       "model1.y:4:13: warning: rule 3 never reduced: x : NUM\n"
       "model1.y:4:9: warning: x cannot be reached from the start symbol e\n"},
      {"--outline model.y",
       "1:1 section declarations\n  1:8 token NUM\n2:1 section rules\n  3:9 rule e\n"
       "  4:14 rule x\n"},
      {"--outline --column-unit=byte model.y",
       "1:1 section declarations\n  1:8 token NUM\n2:1 section rules\n  3:10 rule e\n"
       "  4:11 rule x\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments.toStdString());
    const TRun Run = Check(Case.Arguments);
    EXPECT_EQ(Run.Err.toStdString(), "");
    // Only the lines with a place: the summaries and a conflict's details have none.
    std::string Placed;
    const std::regex WithPlace(R"(^ {0,2}([^ :]+:)?[0-9]+:[0-9]+.*)");
    for (const QByteArray& Line : Run.Out.split('\n'))
      if (std::regex_match(Line.toStdString(), WithPlace)) Placed += Line.toStdString() + "\n";
    EXPECT_EQ(Placed, Case.Out);
  }
  const QJsonArray Json = QJsonDocument::fromJson(Check("--format=json tab.y").Out).array();
  ASSERT_EQ(Json.size(), 1);
  EXPECT_EQ(Json[0].toObject()["column"].toInt(), 17);
  EXPECT_EQ(Check("--column-unit=bytes tab.y").Status, 2);
}

TEST_F(ZarnCheck, AMissingGeneratorIsNamedOnceAndTheOtherToolStillRuns) {
  const TRun Run =
      Check("broken.y clean.y broken.l", {QStringLiteral("ZARN_YACC=zarn-no-such-generator")});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_EQ(Run.Err.toStdString(),
            "yacc: the generator zarn-no-such-generator named by ZARN_YACC was not found\n");
  EXPECT_EQ(
      Run.Out.toStdString(),
      "broken.l:2:19: error: syntax error\n"
      "broken.l:2:1: note: this pattern cannot be read: the character class [ is not closed\n");
}

}  // namespace

namespace {

TEST_F(ZarnCheck, ConflictsAreWarningsOnTheirRulesWithTheExampleUnder) {
  Write("never.y", "%token NUM\n%%\ns : NUM ;\nx : NUM ;\n");
  const QStringList Before = Entries();
  const TRun Run = Check("--conflicts conflicts.y clean.l broken.y never.y");
  // The warnings change no status: the error in broken.y makes it 1.
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Run.Err.toStdString(), "");
  const QList<QByteArray> Lines = Run.Out.split('\n');
  ASSERT_GE(Lines.size(), 6) << Run.Out.toStdString();
  // Each conflict listed: the generator's summary of them is left out, as the window counts.
  EXPECT_EQ(Lines[0], "conflicts.y:3:5: warning: shift/reduce conflict in state 4 on '+'");
  EXPECT_TRUE(Lines[1].startsWith("    competes with shifting '+' in rule 1 (line 3)"))
      << Lines[1].toStdString();
  EXPECT_FALSE(Run.Out.contains("shift/reduce conflicts")) << Run.Out.toStdString();
  EXPECT_TRUE(Run.Out.contains("    example: e '+' e \xe2\x80\xa2 '+'\n")) << Run.Out.toStdString();
  // A grammar with errors has no automaton: its error only.
  EXPECT_TRUE(Run.Out.contains("broken.y:3:13: error: error in rule\nnever.y"))
      << Run.Out.toStdString();
  EXPECT_TRUE(Run.Out.contains("never.y:4:5: warning: rule 2 never reduced: x : NUM\n"))
      << Run.Out.toStdString();
  EXPECT_EQ(Entries(), Before);

  // Without the option the same grammar gives only the generator's summary.
  EXPECT_EQ(Check("conflicts.y").Out.toStdString(),
            "conflicts.y: warning: 1 shift/reduce conflicts\n");
}

TEST_F(ZarnCheck, JsonCarriesAConflictsDetails) {
  const TRun Run = Check("--conflicts --format=json conflicts.y");
  EXPECT_EQ(Run.Status, 0);
  const QJsonArray Messages = QJsonDocument::fromJson(Run.Out).array();
  ASSERT_EQ(Messages.size(), 1) << Run.Out.toStdString();
  const QJsonObject Conflict = Messages[0].toObject();
  EXPECT_EQ(Conflict["line"].toInt(), 3);
  EXPECT_EQ(Conflict["code"].toString(), "conflict");
  const QJsonArray Details = Conflict["details"].toArray();
  ASSERT_GE(Details.size(), 2);
  EXPECT_TRUE(Details[1].toString().startsWith("example: ")) << Run.Out.toStdString();
  // The competing rule is a related place, from its first symbol to its last.
  const QJsonArray Related = Conflict["related"].toArray();
  ASSERT_EQ(Related.size(), 1) << Run.Out.toStdString();
  EXPECT_EQ(Related[0].toObject()["line"].toInt(), 3);
  EXPECT_EQ(Related[0].toObject()["column"].toInt(), 5);
  EXPECT_EQ(Related[0].toObject()["end_column"].toInt(), 10);
  EXPECT_EQ(Related[0].toObject()["text"].toString(), "e : e '+' e");
}

// The places that say why: a line "FILE:LINE:COLUMN: note: TEXT" after each message, as gcc
// prints them, and "related" in JSON with the file of each.
TEST_F(ZarnCheck, RelatedPlacesAreNotesAfterTheirMessageAndInJson) {
  Write("bad-scanner.l", "D [0-9\nL [a-z]+\n%%\n{D}+ return(1);\n{L} return(2);\n");
  Write("open.y", "%token NUM\n%%\ninput : line ;\nline : NUM { writeln(1);\n     | NUM ;\n%%\n");
  const TRun Run = Check("bad-scanner.l open.y");
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Run.Out.toStdString(),
            "bad-scanner.l:4:16: error: syntax error\n"
            "bad-scanner.l:1:3: note: the definition D on line 1 is not closed: the character "
            "class [ is not closed\n"
            "bad-scanner.l:1:3: error: the definition D cannot be a pattern: the character class "
            "[ is not closed\n"
            "open.y:6:3: error: } expected\n"
            "open.y:4:12: note: this action is not closed\n");
  const QJsonArray Json = QJsonDocument::fromJson(Check("--format=json open.y").Out).array();
  ASSERT_EQ(Json.size(), 1);
  const QJsonArray Related = Json[0].toObject()["related"].toArray();
  ASSERT_EQ(Related.size(), 1);
  EXPECT_EQ(Related[0].toObject()["file"].toString(), "open.y");
  EXPECT_EQ(Related[0].toObject()["line"].toInt(), 4);
  EXPECT_EQ(Related[0].toObject()["column"].toInt(), 12);
  EXPECT_EQ(Related[0].toObject()["text"].toString(), "this action is not closed");
}

// The grammar model's warnings follow the generator's messages and change no status; a grammar
// is checked with the scanner it includes beside it, and the scanner with that grammar.
TEST_F(ZarnCheck, TheGrammarModelsWarningsCheckAPairFoundOnDisk) {
  Write("calc.y",
        "%token NUM\n%token BAR\n%%\ne : e '+' NUM | BAR | NUM ;\n%%\n{$I calclex.pas}\n");
  Write("calclex.l",
        "%%\n[0-9]+   return(NUM);\n\"+\"      returnc('+');\nx        return(FOO);\n");
  const TRun Run = Check("calclex.l calc.y");
  EXPECT_EQ(Run.Status, 0);
  EXPECT_EQ(Run.Err.toStdString(), "");
  EXPECT_EQ(Run.Out.toStdString(),
            "calclex.l:4:17: warning: the grammar declares no token FOO\n"
            "calc.y:2:8: warning: the scanner never returns token BAR\n");
  const QJsonArray Json = QJsonDocument::fromJson(Check("--format=json calc.y").Out).array();
  ASSERT_EQ(Json.size(), 1);
  EXPECT_EQ(Json[0].toObject()["code"].toString(), "unreturned-token");

  // Named by a path, the pair is found in that folder; without its scanner the grammar is
  // checked alone, and BAR is a token its rules use.
  ASSERT_TRUE(QDir(Work.path()).mkdir("sub"));
  ASSERT_TRUE(QFile::copy(Work.path() + "/calc.y", Work.path() + "/sub/calc.y"));
  EXPECT_EQ(Check("sub/calc.y").Out.toStdString(), "");
  ASSERT_TRUE(QFile::copy(Work.path() + "/calclex.l", Work.path() + "/sub/calclex.l"));
  EXPECT_EQ(Check("sub/calclex.l").Out.toStdString(),
            "sub/calclex.l:4:17: warning: the grammar declares no token FOO\n");
  // The generator's "range error" says what the model's "$3 is past the end" would.
  Write("dollar.y", "%token A B\n%%\ns : A B { $$ := $3; } ;\n");
  EXPECT_EQ(Check("dollar.y").Out.toStdString(), "dollar.y:3:18: error: range error\n");
  // A grammar on its own, after the generator's summary: a rule the start symbol never reaches.
  Write("never.y", "%token NUM\n%%\ns : NUM ;\nx : NUM ;\n");
  EXPECT_EQ(Check("never.y").Out.toStdString(),
            "never.y: warning: 1 rules never reduced\n"
            "never.y:4:1: warning: x cannot be reached from the start symbol s\n");
}

// As the compiler finds an included file: its name as written, in lower case, in upper case.
TEST_F(ZarnCheck, ThePairIsFoundUnderTheNamesTheCompilerTries) {
  const std::string Scanner = "%%\n[0-9]+   return(NUM);\nkw       return(KW);\n";
  ASSERT_TRUE(QDir(Work.path()).mkpath("lower") && QDir(Work.path()).mkpath("mixed"));
  Write("lower/calc.y", "%token NUM KW\n%%\ne : NUM ;\n%%\n{$INCLUDE CalcLex}\n");
  Write("lower/calclex.l", Scanner);
  EXPECT_EQ(Check("lower/calc.y lower/calclex.l").Out.toStdString(),
            "lower/calc.y:1:12: warning: the scanner returns KW but no rule uses it\n");
  Write("mixed/calc.y", "%token NUM KW\n%%\ne : NUM ;\n%%\n{$INCLUDE calclex}\n");
  Write("mixed/CalcLex.l", Scanner);
  EXPECT_EQ(Check("mixed/calc.y mixed/CalcLex.l").Out.toStdString(),
            "mixed/calc.y:1:12: warning: token KW is declared but never used\n");
}

TEST_F(ZarnCheck, OutlinePrintsEachSourcesOutlineWithoutCheckingIt) {
  const QString Golden = qEnvironmentVariable("ZARN_SOURCE_DIR") + "/tests/analysis/golden/";
  ASSERT_TRUE(QFile::copy(Golden + "calc.y", Work.path() + "/calc.y"));
  ASSERT_TRUE(QFile::copy(Golden + "calclex.l", Work.path() + "/calclex.l"));
  // The outline part of the grammar model's golden file.
  const auto Expected = [&Golden](const QString& Name) {
    QFile File(Golden + Name + ".model");
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Model = File.readAll();
    const qsizetype Begin = Model.indexOf("== outline\n") + 11;
    return Model.mid(Begin, Model.indexOf("== symbols") - Begin);
  };
  const TRun One = Check("--outline calc.y");
  EXPECT_EQ(One.Status, 0);
  EXPECT_EQ(One.Out, Expected("calc.y"));
  const QString Corpus = qEnvironmentVariable("ZARN_CORPUS", "/work/shared/corpus");
  if (QFile::exists(Corpus + "/yacc/tply-pas.y")) {
    EXPECT_EQ(Check("--outline '" + Corpus.toUtf8() + "/yacc/tply-pas.y'").Out,
              Expected("corpus/tply-pas.y"));
  }
  const TRun Two = Check("--outline calclex.l broken.y missing.y");
  EXPECT_EQ(Two.Status, 2);
  EXPECT_TRUE(Two.Out.startsWith("calclex.l:\n" + Expected("calclex.l") + "broken.y:\n1:1 section"))
      << Two.Out.toStdString();
  EXPECT_EQ(Two.Err.toStdString(), "zarn-check: missing.y: No such file or directory\n");
}

}  // namespace

namespace {

// A generator that ends without a message of a place (a failure status, a signal, nothing
// written) means the file could not be checked: exit status 2, and the error says so.
TEST_F(ZarnCheck, AGeneratorThatFailsWithoutAMessageMeansNotChecked) {
  const struct {
    const char* Body;
    std::string Out;
  } Cases[] = {
      {"echo some words; exit 1", "clean.y: error: the generator failed with status 1\n"},
      {"kill -9 $$", "clean.y: error: the generator was ended by a signal\n"},
      {"exit 0", "clean.y: error: the generator wrote nothing\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Body);
    Write("fake-yacc", std::string("#!/bin/sh\n") + Case.Body + "\n");
    ASSERT_EQ(::chmod((Work.path() + "/fake-yacc").toLocal8Bit().constData(), 0755), 0);
    const TRun Run = Check("clean.y", {"ZARN_YACC=" + Work.path() + "/fake-yacc"});
    EXPECT_EQ(Run.Status, 2);
    EXPECT_EQ(Run.Out.toStdString(), Case.Out);
    const QJsonArray Json =
        QJsonDocument::fromJson(
            Check("--format=json clean.y", {"ZARN_YACC=" + Work.path() + "/fake-yacc"}).Out)
            .array();
    ASSERT_EQ(Json.size(), 1);
    EXPECT_EQ(Json[0].toObject()["code"].toString(), "exit");
    EXPECT_TRUE(Json[0].toObject()["line"].isNull());
  }
}

// "-" reads standard input: reported as <stdin> and read as a grammar without a name; with
// --stdin-name under that name, its language by the extension and its pair found in its folder.
TEST_F(ZarnCheck, StandardInputWithAndWithoutANameAndAPair) {
  Write("calc.y",
        "%token NUM\n%token BAR\n%%\ne : e '+' NUM | BAR | NUM ;\n%%\n{$I calclex.pas}\n");
  Write("calclex.l", "%%\n[0-9]+   return(NUM);\n");
  const struct {
    QByteArray Arguments;
    int Status;
    std::string Out;
  } Cases[] = {
      {"- < broken.y", 1, "<stdin>:3:13: error: error in rule\n"},
      {"--stdin-name=buffer.y - < broken.y", 1, "buffer.y:3:13: error: error in rule\n"},
      {"--stdin-name sub/x.l - < broken.l", 1,
       "sub/x.l:2:19: error: syntax error\n"
       "sub/x.l:2:1: note: this pattern cannot be read: the character class [ is not closed\n"},
      // The pair beside the name: the grammar is checked with its scanner.
      {"--stdin-name=calc.y - < calc.y", 0,
       "calc.y:2:8: warning: the scanner never returns token BAR\n"},
      // The name's own file is not read: the text comes from standard input.
      {"--stdin-name=clean.y - < broken.y", 1, "clean.y:3:13: error: error in rule\n"},
      {"--stdin-name=notes.txt - < clean.y", 2, ""},
      {"- - < clean.y", 2, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments.toStdString());
    const TRun Run = Check(Case.Arguments);
    EXPECT_EQ(Run.Status, Case.Status) << Run.Err.toStdString();
    EXPECT_EQ(Run.Out.toStdString(), Case.Out);
  }
}

// The JSON outline parses back into the entries of the text outline, sections holding their
// entries, each with the place of its last character.
TEST_F(ZarnCheck, JsonOutlineParsesBack) {
  Write("outline.y", "%token NUM\n%%\ne : e '+' NUM\n  | NUM ;\n\nx\t: NUM ;\n");
  const TRun Run = Check("--outline --format=json outline.y clean.l");
  ASSERT_EQ(Run.Status, 0) << Run.Err.toStdString();
  QJsonParseError Error;
  const QJsonArray Top = QJsonDocument::fromJson(Run.Out, &Error).array();
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Run.Out.toStdString();
  const auto Entry = [](const QJsonValue& V) {
    const QJsonObject O = V.toObject();
    return QStringLiteral("%1 %2 %3:%4-%5:%6 %7")
        .arg(O["kind"].toString(), O["name"].toString())
        .arg(O["line"].toInt())
        .arg(O["column"].toInt())
        .arg(O["end_line"].toInt())
        .arg(O["end_column"].toInt())
        .arg(O["children"].toArray().size());
  };
  ASSERT_EQ(Top.size(), 3) << Run.Out.toStdString();
  EXPECT_EQ(Top[0].toObject()["file"].toString(), "outline.y");
  EXPECT_EQ(Entry(Top[0]), "section declarations 1:1-1:10 1");
  EXPECT_EQ(Entry(Top[0].toObject()["children"].toArray()[0]), "token NUM 1:8-1:10 0");
  EXPECT_EQ(Entry(Top[1]), "section rules 2:1-6:15 2");
  const QJsonArray Rules = Top[1].toObject()["children"].toArray();
  // The rule ends at its last character before the blank line; the tab reaches column 9.
  EXPECT_EQ(Entry(Rules[0]), "rule e 3:1-4:9 0");
  EXPECT_EQ(Entry(Rules[1]), "rule x 6:1-6:15 0");
  EXPECT_EQ(Top[2].toObject()["file"].toString(), "clean.l");
  EXPECT_FALSE(Top[1].toObject().contains("file_bytes"));
}

TEST_F(ZarnCheck, VersionAndHelpNameEveryJsonField) {
  const TRun Version = Check("--version");
  EXPECT_EQ(Version.Status, 0);
  EXPECT_TRUE(Version.Out.startsWith("zarn-check ")) << Version.Out.toStdString();
  const TRun Help = Check("--help");
  for (const char* Field :
       {"file", "file_bytes", "line", "column", "severity", "code", "text", "details", "related",
        "omitted", "kind", "name", "end_line", "end_column", "children"})
    EXPECT_TRUE(std::regex_search(Help.Out.toStdString(),
                                  std::regex(std::string("\\n  (\\w+, )?") + Field + "[ ,]")))
        << Field;
  for (const char* Editor : {"Emacs", "Vim", "VS Code"})
    EXPECT_TRUE(Help.Out.contains(Editor)) << Editor;
}

}  // namespace
