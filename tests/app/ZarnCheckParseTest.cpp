// zarn-check --parse with the real generators and fpc: the tree as text and as JSON parsed
// back, the syntax error's line, the exit statuses.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Each test copies sample grammars and scanners into a new temporary folder, adds short input
// texts, and runs zarn-check there as a child process. The results are checked as exact text, as
// JSON parsed back into objects, and as a table of exit statuses with parts of messages.
// ZARN_SOURCE_DIR must name the source tree the samples come from, and ZARN_TEST_BIN the folder of
// the built program. Line and rule numbers in the expectations belong to the copied grammars, so
// an edit there changes them here.
struct TRun {
  int Status = -1;
  QByteArray Out, Err;
};

class ZarnCheckParse : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Work.isValid());
    const QString Data = qEnvironmentVariable("ZARN_SOURCE_DIR") + "/tests/mainwindow/data/";
    // The calculator includes its scanner's unit as calclex.pas: the pair is found by that name.
    ASSERT_TRUE(QFile::copy(Data + "calc.y", Work.filePath("calc.y")));
    ASSERT_TRUE(QFile::copy(Data + "calc.l", Work.filePath("calclex.l")));
    const QString Parse = qEnvironmentVariable("ZARN_SOURCE_DIR") + "/tests/platform/data/parse/";
    for (const char* Name : {"dangling.y", "recover.y", "chars.l"})
      ASSERT_TRUE(QFile::copy(Parse + Name, Work.filePath(Name)));
    Write("ok.txt", "2+3*4\n");
    // The operator that breaks the syntax starts the second line, so the error has to be reported
    // at 2:1 and not where the first line ends.
    Write("bad.txt", "2+\n*4\n");
    Write("else.txt", "ictictoeo");
    Write("lines.txt", "x+\nx\n");
  }
  void Write(const QString& Name, const QByteArray& Text) {
    QFile F(Work.filePath(Name));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The file is flushed and closed when F goes out of scope, before a test can start the
    // program.
    F.write(Text);
  }
  TRun Check(const QStringList& Arguments) {
    QProcess Process;
    Process.setWorkingDirectory(Work.path());
    Process.start(QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath("zarn-check"), Arguments);
    TRun Run;
    // A run that does not start or takes over four minutes keeps status -1 and empty output, and
    // so fails the caller's status check.
    if (!Process.waitForFinished(240000)) return Run;
    Run.Status = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Process.readAllStandardOutput();
    Run.Err = Process.readAllStandardError();
    return Run;
  }
  QStringList Entries() const {
    // Hidden entries count too, so a leftover whose name starts with a dot would be noticed. The
    // list is sorted by name, which makes two of them comparable.
    return QDir(Work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QTemporaryDir Work;
};

TEST_F(ZarnCheckParse, TreeAsTextWithThePairedScannerAndNothingWrittenBeside) {
  const QStringList Before = Entries();
  const TRun Run = Check({"--parse=ok.txt", "calc.y"});
  EXPECT_EQ(Run.Status, 0) << Run.Err.toStdString();
  // The product lies below the sum, so 2+3*4 was grouped as 2+(3*4). The line after a rule number
  // refers to calc.y, while the pair after a token is its place in the input: the 4 is the fifth
  // character, hence 1:5.
  EXPECT_EQ(Run.Out.toStdString(),
            "input : expr  (rule 1, line 18)\n"
            "  expr : expr '+' expr  (rule 2, line 21)\n"
            "    expr : NUM  (rule 8, line 27)\n"
            "      NUM \"2\"  1:1\n"
            "    '+' \"+\"  1:2\n"
            "    expr : expr '*' expr  (rule 4, line 23)\n"
            "      expr : NUM  (rule 8, line 27)\n"
            "        NUM \"3\"  1:3\n"
            "      '*' \"*\"  1:4\n"
            "      expr : NUM  (rule 8, line 27)\n"
            "        NUM \"4\"  1:5\n");
  EXPECT_EQ(Run.Err.toStdString(), "");
  EXPECT_EQ(Entries(), Before);
}

TEST_F(ZarnCheckParse, JsonParsedBack) {
  const TRun Run = Check({"--format=json", "--parse", "bad.txt", "calc.y"});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Run.Err.toStdString(), "bad.txt:2:1: error: syntax error at '*' \"*\"\n");
  QJsonParseError Error;
  const QJsonDocument Doc = QJsonDocument::fromJson(Run.Out, &Error);
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Run.Out.toStdString();
  const QJsonObject Whole = Doc.object();
  EXPECT_FALSE(Whole["accepted"].toBool());
  const QJsonArray Partial = Whole["tree"].toArray();
  // Without an accepted parse the tree is an array of the pieces built so far: here the expr made
  // from 2, and one more for the + already read. An accepted parse gives a single object instead.
  ASSERT_EQ(Partial.size(), 2);
  const QJsonObject Expr = Partial[0].toObject();
  EXPECT_EQ(Expr["symbol"].toString(), "expr");
  EXPECT_EQ(Expr["rule"].toInt(), 8);
  EXPECT_EQ(Expr["line"].toInt(), 27);
  const QJsonObject Num = Expr["children"].toArray()[0].toObject();
  // QJsonObject returns its keys sorted. The exact list also shows that a leaf without a conflict
  // has no conflict key.
  EXPECT_EQ(Num.keys(), (QStringList{"input_column", "input_line", "symbol", "text"}));
  EXPECT_EQ(Num["text"].toString(), "2");
  EXPECT_EQ(Num["input_line"].toInt(), 1);
  EXPECT_EQ(Num["input_column"].toInt(), 1);
  const QJsonObject At = Whole["error"].toObject();
  EXPECT_EQ(At["symbol"].toString(), "'*'");
  EXPECT_EQ(At["input_line"].toInt(), 2);
  EXPECT_EQ(At["input_column"].toInt(), 1);

  // A conflict step's node names the conflict; a hand-written scanner's leaf has no text.
  const TRun Else = Check({"--format=json", "--parse=else.txt", "dangling.y"});
  EXPECT_EQ(Else.Status, 0) << Else.Err.toStdString();
  const QJsonObject Root = QJsonDocument::fromJson(Else.Out).object()["tree"].toObject();
  // The ELSE_ is shifted at the conflict and so belongs to the inner statement, which is the
  // fourth child of the root and holds the ELSE_ as its own fifth child.
  const QJsonObject Inner = Root["children"].toArray()[3].toObject();
  EXPECT_EQ(Inner["rule"].toInt(), 2);
  const QJsonObject ElseLeaf = Inner["children"].toArray()[4].toObject();
  EXPECT_EQ(ElseLeaf["symbol"].toString(), "ELSE_");
  // True only for a key that is present with a null value; a missing key would read as undefined
  // and fail here.
  EXPECT_TRUE(ElseLeaf["text"].isNull());
  const QJsonObject Conflict = ElseLeaf["conflict"].toObject();
  EXPECT_EQ(Conflict["kind"].toString(), "shift/reduce");
  EXPECT_EQ(Conflict["token"].toString(), "ELSE_");
  EXPECT_EQ(Conflict["state"].toInt(), 6);
}

TEST_F(ZarnCheckParse, ExitStatuses) {
  Write("broken.y", "%%\ns : s + ;\n");
  // The explicit size carries the data past the embedded NUL, where a plain C string would end
  // after 2+. It counts the five bytes written and the literal's closing NUL.
  Write("binary.txt", QByteArray("2+\0\x01\xff", 6));
  // Status 0 means the input was accepted without an error, 1 that it had a syntax error even if
  // the parser recovered, and 2 that no parse could be made from these arguments.
  const struct {
    QStringList Arguments;
    int Status;
    const char* Err;  // a part of standard error; "" for none
  } Cases[] = {
      {{"--parse=ok.txt", "calc.y"}, 0, ""},
      // Recovered through the error token: accepted, but the input had an error.
      {{"--parse=lines.txt", "--scanner=chars.l", "recover.y"},
       1,
       "lines.txt:1:3: error: syntax error at '\\n'"},
      // The NUL the scanner returns is the end of input to the parser.
      {{"--parse=binary.txt", "calc.y"}, 1, "binary.txt:1:4: error: syntax error at $end"},
      {{"--parse=missing.txt", "calc.y"}, 2, "zarn-check: missing.txt: No such file"},
      {{"--parse=ok.txt", "broken.y"},
       2,
       "the parser cannot be built: the grammar's generator failed"},
      {{"--parse=ok.txt", "calc.y", "recover.y"}, 2, "option '--parse' takes one yacc grammar"},
      {{"--scanner=chars.l", "calc.y"}, 2, "option '--scanner' goes with '--parse'"},
      {{"--parse=.", "calc.y"}, 2, "zarn-check: .: is a folder"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Arguments.join(' ').toStdString());
    const TRun Run = Check(C.Arguments);
    EXPECT_EQ(Run.Status, C.Status) << Run.Err.toStdString();
    // A message may stand on either stream, but a row without one requires standard error to be
    // empty.
    if (*C.Err) {
      EXPECT_TRUE(Run.Err.contains(C.Err) || Run.Out.contains(C.Err))
          << Run.Err.toStdString() << Run.Out.toStdString();
    } else {
      EXPECT_TRUE(Run.Err.isEmpty()) << Run.Err.toStdString();
    }
  }
}

}  // namespace
