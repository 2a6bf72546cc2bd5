// zarn-check --railroad and --states, the built program with the real generator.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <fstream>

namespace {

// Each test starts in a new temporary folder holding three small grammars and a scanner, runs
// zarn-check there as a child process, and compares its exit status, its two output streams and
// the files it leaves. Written diagrams are read back through an XML reader that collects element
// ids, so the tests check which rules and tokens are present, not how they are drawn. The
// ZARN_TEST_BIN environment variable must name the folder of the built program. A status of -1
// stands for a run that did not end normally.
struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

class CheckerPictures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Work.isValid());
    // Ambiguous on purpose: after IF X THEN stmt, an ELSE can be shifted or the shorter rule
    // reduced. The states test needs this conflict, and its state and rule numbers depend on the
    // order of these rules.
    Write("dangle.y",
          "%token IF THEN ELSE X\n%%\nstmt : IF X THEN stmt\n     | IF X THEN stmt ELSE stmt\n"
          "     | X\n     ;\n");
    // The tokens '<' and '&' are markup characters, so the written diagrams read back as XML only
    // when they come out escaped.
    Write("list.y", "%token NUM\n%%\nlist : list ',' item | item ;\nitem : NUM | '<' '&' ;\n");
    Write("broken.y", "%token NUM\n%%\ngood : NUM ;\nbad : NUM { never closed ;\n");
    Write("calc.l", "%%\n[0-9]+ return(1);\n");
  }
  void Write(const std::string& Name, const std::string& Text) {
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before a child process reads it.
    std::ofstream(Path(Name).toStdString(), std::ios::binary) << Text;
  }
  QString Path(const std::string& Name) const {
    return Work.path() + "/" + QString::fromStdString(Name);
  }
  TRun Check(const QStringList& Arguments) const {
    QProcess Process;
    Process.setWorkingDirectory(Work.path());
    Process.start(QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath("zarn-check"), Arguments);
    TRun Run;
    // A program that cannot be started, or that runs longer than two minutes, returns the default
    // record: status -1 and no output, which fails the status checks of the callers.
    if (!Process.waitForFinished(120000)) return Run;
    Run.Status = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Process.readAllStandardOutput().toStdString();
    Run.Err = Process.readAllStandardError().toStdString();
    return Run;
  }
  // The ids of a written file read as XML; empty with a failure when it is not XML.
  QStringList Ids(const std::string& Name) const {
    QFile File(Path(Name));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
    QXmlStreamReader Reader(&File);
    QStringList Found;
    // The reader also reports its end after a parse error, so the loop stops on malformed XML;
    // only the check after it tells that case from a complete document.
    while (!Reader.atEnd())
      if (Reader.readNext() == QXmlStreamReader::StartElement &&
          Reader.attributes().hasAttribute("id"))
        Found << Reader.attributes().value("id").toString();
    EXPECT_FALSE(Reader.hasError()) << Name << ": " << Reader.errorString().toStdString();
    return Found;
  }

  QTemporaryDir Work;
};

TEST_F(CheckerPictures, RailroadWritesSvgOrHtmlByTheExtension) {
  // The upper-case HTML shows that the extension is matched without regard to case.
  for (const char* Out : {"list.svg", "list.HTML", "list.htm"}) {
    const TRun Run = Check({QStringLiteral("--railroad=") + Out, "list.y"});
    EXPECT_EQ(Run.Status, 0) << Out << Run.Err;
    EXPECT_EQ(Run.Out, "");
    const QStringList Found = Ids(Out);
    EXPECT_TRUE(Found.contains("rule-list") && Found.contains("rule-item")) << Out;
    // The page lists the tokens; the SVG has nowhere to send them.
    EXPECT_EQ(Found.contains("token-_27_3c_27"), std::string(Out) != "list.svg") << Out;
  }
}

TEST_F(CheckerPictures, RailroadRefusesWhatItCannotDo) {
  struct TCase {
    QStringList Arguments;
    int Status;
    std::string Err;
  };
  const TCase Cases[] = {
      {{"--railroad=out.png", "list.y"},
       2,
       "zarn-check: out.png: the diagrams are written as .svg or .html\n"},
      {{"--railroad=out.svg", "list.y", "dangle.y"},
       2,
       "zarn-check: --railroad takes one yacc grammar (.y)\n"},
      {{"--railroad=out.svg", "calc.l"}, 2, "zarn-check: --railroad takes one yacc grammar (.y)\n"},
      {{"--railroad=out.svg", "missing.y"},
       2,
       "zarn-check: missing.y: No such file or directory\n"},
      {{"--railroad=out.svg", "--states", "list.y"},
       2,
       "zarn-check: --railroad and --states are asked for one at a time\n"},
  };
  for (const TCase& Case : Cases) {
    const TRun Run = Check(Case.Arguments);
    EXPECT_EQ(Run.Status, Case.Status) << Case.Arguments.join(' ').toStdString();
    EXPECT_EQ(Run.Err, Case.Err);
  }
  // Looked at after all the refusals, so none of them may have created its output file, not even
  // an empty one.
  EXPECT_FALSE(QFile::exists(Path("out.svg")));
  EXPECT_FALSE(QFile::exists(Path("out.png")));
  // A folder that takes no file: said, and nothing is left behind.
  const TRun Run = Check({"--railroad=nowhere/out.html", "list.y"});
  EXPECT_EQ(Run.Status, 2);
  // A position of 0 means the message starts with this text. The reason that follows comes from
  // the system and is left open.
  EXPECT_EQ(Run.Err.rfind("zarn-check: nowhere/out.html: cannot be written: ", 0), 0u) << Run.Err;
}

TEST_F(CheckerPictures, RailroadOfAGrammarWithErrorsDrawsTheRulesRead) {
  const TRun Run = Check({"--railroad=broken.html", "broken.y"});
  // Status 1 tells of errors in the grammar, where a refused request gives 2; the page is still
  // written.
  EXPECT_EQ(Run.Status, 1);
  EXPECT_NE(Run.Err.find("broken.y:4:"), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find("zarn-check: broken.y: the grammar has errors: the diagrams show the "
                         "rules read before them\n"),
            std::string::npos);
  EXPECT_TRUE(Ids("broken.html").contains("rule-good"));
}

TEST_F(CheckerPictures, StatesAsTextAndAsJson) {
  TRun Run = Check({"--states", "dangle.y"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  // State 6 is reached once IF X THEN stmt has been read: ELSE can be shifted, going to state 7,
  // or rule 1 reduced.
  EXPECT_NE(Run.Out.find("state 6\n"
                         "  conflict shift/reduce on ELSE: shift 7, reduce 1\n"
                         "  item stmt : IF X THEN stmt •  (rule 1)\n"),
            std::string::npos)
      << Run.Out;

  Run = Check({"--states", "--format=json", "dangle.y", "list.y"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  QJsonParseError Error;
  const QJsonDocument Document =
      QJsonDocument::fromJson(QByteArray::fromStdString(Run.Out), &Error);
  ASSERT_EQ(Error.error, QJsonParseError::NoError) << Error.errorString().toStdString();
  const QJsonArray Files = Document.array();
  // One entry for each grammar, in the order of the arguments. The size is asserted because the
  // lines below index into the array.
  ASSERT_EQ(Files.size(), 2);
  EXPECT_EQ(Files[0]["file"].toString(), "dangle.y");
  const QJsonArray States = Files[0]["states"].toArray();
  ASSERT_GT(States.size(), 6);
  const QJsonObject Six = States[6].toObject();
  EXPECT_EQ(Six["number"].toInt(), 6);
  EXPECT_EQ(
      Six["conflicts"].toArray()[0].toObject(),
      (QJsonObject{{"kind", "shift/reduce"}, {"token", "ELSE"}, {"shift", 7}, {"reduce", 1}}));
  // The second item is the longer rule with four of its six symbols read, so the dot stands just
  // before ELSE.
  const QJsonObject Item = Six["items"].toArray()[1].toObject();
  EXPECT_EQ(Item["rule"].toInt(), 2);
  EXPECT_EQ(Item["dot"].toInt(), 4);
  EXPECT_EQ(Item["rhs"].toArray().size(), 6);
  EXPECT_EQ(Six["actions"].toArray()[0].toObject(),
            (QJsonObject{{"symbol", "ELSE"}, {"action", "shift"}, {"target", 7}}));
  EXPECT_EQ(Six["predecessors"].toArray(), (QJsonArray{5}));
  EXPECT_EQ(States[0]["gotos"].toArray()[0].toObject(),
            (QJsonObject{{"symbol", "stmt"}, {"target", 1}}));
}

TEST_F(CheckerPictures, StatesOfWhatHasNone) {
  TRun Run = Check({"--states", "broken.y"});
  // A grammar with errors gives 1, but a file of the wrong kind, such as the scanner below, gives
  // 2.
  EXPECT_EQ(Run.Status, 1);
  EXPECT_EQ(Run.Err,
            "zarn-check: broken.y: the grammar has errors, so the generator made no states "
            "(zarn-check FILE shows them)\n");
  Run = Check({"--states", "calc.l"});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_EQ(Run.Err, "zarn-check: calc.l: --states takes yacc grammars (.y)\n");
}

}  // namespace
