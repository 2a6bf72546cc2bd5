// The private parse build with the real generators and fpc: the workbench's steps over the
// recorded tokens agree with the generated parser's own Debug trace, line for line, over a table
// of grammars and inputs; the trees as text; programs that crash, loop or flood.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <thread>

#include "ParseRun.h"
#include "ParseTrace.h"
#include "ParseTreeText.h"

namespace {

QString DataDir() { return QStringLiteral(ZARN_PARSE_DATA); }
QString MainData() { return QStringLiteral(ZARN_MAIN_DATA); }

QByteArray Read(const QString& File) {
  QFile F(File);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// A grammar (and scanner) as a built parser, built once for all the tests.
struct TBuilt {
  TParserBuild Build;
  std::unique_ptr<TParserModel> Model;
};

class ParseRun : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Work = new QTemporaryDir;
    // The calculator includes its scanner's unit as calclex.pas.
    QDir().mkpath(Work->filePath("calc"));
    QFile::copy(MainData() + "/calc.y", Work->filePath("calc/calc.y"));
    QFile::copy(MainData() + "/calc.l", Work->filePath("calc/calclex.l"));
  }
  static TBuilt& Calc() {
    return Built(Work->filePath("calc/calc.y"), Work->filePath("calc/calclex.l"));
  }
  static void TearDownTestSuite() {
    Builds.clear();
    delete Work;
  }

  // Grammar and Scanner: files; a scanner named as the grammar's include expects it (Lex).
  static TBuilt& Built(const QString& Grammar, const QString& Scanner = {},
                       const QByteArray& GrammarText = {}) {
    const QString Key = Grammar + QLatin1Char('|') + Scanner + QString::fromLatin1(GrammarText);
    auto It = Builds.find(Key);
    if (It != Builds.end()) return It->second;
    TParseSources Sources;
    Sources.GeneratorDir =
        QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath(QStringLiteral("generators"));
    Sources.GrammarFile = Grammar;
    Sources.Grammar = GrammarText.isEmpty() ? Read(Grammar) : GrammarText;
    if (!Scanner.isEmpty()) {
      Sources.ScannerFile = Scanner;
      Sources.Scanner = Read(Scanner);
    }
    TBuilt& B = Builds[Key];
    B.Build = BuildParser(Sources, Work->filePath(QString::number(Builds.size())));
    if (B.Build.Ok())
      B.Model = std::make_unique<TParserModel>(B.Build.Listing, B.Build.Unit, B.Build.Grammar);
    return B;
  }

  static inline QTemporaryDir* Work = nullptr;
  static inline std::map<QString, TBuilt> Builds;
};

struct TParseCase {
  const char* Name;
  const char* Grammar;  // in tests/platform/data/parse, or "calc" for the Run tests' calculator
  const char* Input;
  bool Accepted;
  int Errors;
};

// Each input: the steps the workbench takes over the recorded tokens are the steps the
// generated parser printed with its Debug switch.
TEST_F(ParseRun, StepsAreTheGeneratedParsersOwn) {
  const TParseCase Cases[] = {
      {"calc precedence", "calc", "2+3*4\n", true, 0},
      {"calc parentheses and minus", "calc", "-(1-2)/3 * -4\n", true, 0},
      {"calc two lines", "calc", "1+\n2\n", true, 0},
      {"calc error", "calc", "2+*4\n", false, 1},
      {"calc empty input", "calc", "", false, 1},
      {"calc trailing junk", "calc", "2 3\n", false, 1},
      {"dangling else", "dangling", "ictictoeo", true, 0},
      {"dangling two elses", "dangling", "ictictoeoeo", true, 0},
      {"dangling error", "dangling", "icte", false, 1},
      {"dangling unknown character", "dangling", "ic?", false, 1},
      {"recovery skips a line", "recover", "x+\nx\n", true, 1},
      {"recovery twice", "recover", "++\nx\n(x\n", true, 2},
      {"recovery discards tokens", "recover", "x x x x\nx\n", true, 1},
      // The lexer library ends the last line with a line end whether the input has one or not.
      {"recovery at the end", "recover", "(x", true, 1},
      {"recovery nothing", "recover", "", true, 0},
      {"mid-rule and empty", "midrule", "abdcab", false, 1},
      {"mid-rule accepted", "midrule", "abdcabd\n", false, 1},
      {"empty rules only", "midrule", "", true, 0},
  };
  for (const TParseCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Name = QString::fromLatin1(C.Grammar);
    TBuilt& B = Name == QLatin1String("calc")
                    ? Calc()
                    : Built(DataDir() + "/" + Name + ".y",
                            Name == QLatin1String("dangling") ? QString() : DataDir() + "/chars.l");
    ASSERT_TRUE(B.Build.Ok()) << B.Build.Problem.toStdString() << B.Build.Messages.toStdString();
    ASSERT_TRUE(B.Model->Error().empty()) << B.Model->Error();
    const TParserRun Run = RunParser(B.Build, C.Input, 20000);
    ASSERT_EQ(Run.Status, TParserRun::prExited) << Run.StatusText().toStdString();
    const TParseRecord Record = ReadParseRecord(Run.Record.toStdString());
    ASSERT_EQ(Record.Parses, 1);
    ASSERT_TRUE(Record.Returned);
    const TParserModel::TOutcome Out = B.Model->Read(Record);
    EXPECT_EQ(Out.Parted, -1) << "program: " << Out.ProgramLine << ", tables: " << Out.TablesLine;
    ASSERT_FALSE(Record.Trace.empty());
    EXPECT_EQ(Out.Result.Trace, Record.Trace);
    EXPECT_EQ(Out.Result.Accepted, C.Accepted);
    EXPECT_EQ(Record.Accepted, C.Accepted);
    EXPECT_EQ(Out.Result.Errors, C.Errors);
  }
}

// The calculator's tree, its tokens' texts and places from the real scanner; the calculator's
// missing "*" operand an error at its place with the partial trees left.
TEST_F(ParseRun, TreesAsText) {
  TBuilt& B = Calc();
  ASSERT_TRUE(B.Build.Ok()) << B.Build.Problem.toStdString();
  EXPECT_TRUE(B.Build.WithText);
  struct TCase {
    const char* Input;
    const char* Tree;
  };
  const TCase Cases[] = {
      {"2 + 3*4\n",
       "input : expr  (rule 1, line 18)\n"
       "  expr : expr '+' expr  (rule 2, line 21)\n"
       "    expr : NUM  (rule 8, line 27)\n"
       "      NUM \"2\"  1:1\n"
       "    '+' \"+\"  1:3\n"
       "    expr : expr '*' expr  (rule 4, line 23)\n"
       "      expr : NUM  (rule 8, line 27)\n"
       "        NUM \"3\"  1:5\n"
       "      '*' \"*\"  1:6\n"
       "      expr : NUM  (rule 8, line 27)\n"
       "        NUM \"4\"  1:7\n"},
      {"\n  12 *\n\t/ 7\n",
       "expr : NUM  (rule 8, line 27)\n"
       "  NUM \"12\"  2:3\n"
       "'*' \"*\"  2:6\n"
       "not accepted: error recovery found no state that shifts error\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Input);
    const TParserRun Run = RunParser(B.Build, C.Input, 20000);
    const TParserModel::TOutcome Out = B.Model->Read(ReadParseRecord(Run.Record.toStdString()));
    EXPECT_EQ(TreeText(B.Model->Tables(), Out.Tokens, B.Model->Rules(), Out.Result), C.Tree);
  }
  const TParserRun Run = RunParser(B.Build, "\n  12 *\n\t/ 7\n", 20000);
  const TParserModel::TOutcome Out = B.Model->Read(ReadParseRecord(Run.Record.toStdString()));
  ASSERT_GE(Out.Result.FirstError, 0);
  const TParseToken& At = Out.Tokens[static_cast<size_t>(Out.Result.FirstError)];
  EXPECT_EQ(At.Symbol, "'/'");
  EXPECT_EQ(At.Place.Line, 3);
  EXPECT_EQ(InputColumn(At), 2);  // the tab is one byte
}

// The grammar's own yylex: the tokens carry no text and no place, the names are the grammar's.
TEST_F(ParseRun, HandWrittenScannerGivesNamesOnly) {
  TBuilt& B = Built(DataDir() + "/dangling.y");
  ASSERT_TRUE(B.Build.Ok()) << B.Build.Problem.toStdString();
  EXPECT_FALSE(B.Build.WithText);
  const TParserRun Run = RunParser(B.Build, "ictoeo", 20000);
  const TParserModel::TOutcome Out = B.Model->Read(ReadParseRecord(Run.Record.toStdString()));
  ASSERT_TRUE(Out.Result.Accepted);
  std::vector<std::string> Names;
  for (const TParseToken& T : Out.Tokens) {
    Names.push_back(T.Symbol);
    EXPECT_FALSE(T.HasText);
  }
  EXPECT_EQ(Names,
            (std::vector<std::string>{"IF_", "COND", "THEN_", "OTHER", "ELSE_", "OTHER", "$end"}));
}

// Programs that misbehave: each run ends, and the record holds what came before.
TEST_F(ParseRun, ProgramsThatCrashLoopOrFlood) {
  const QByteArray Base = Read(DataDir() + "/recover.y");
  struct TCase {
    const char* Name;
    const char* From;
    const char* To;
    TParserRun::TStatus Status;
    int Code;  // the exit status or the signal
    bool Returned;
  };
  const char* Term = "term  : 'x'\n";
  const TCase Cases[] = {
      // The run-time library turns the fault into its run-time error 216.
      {"crash", Term, "term  : 'x' { PInteger(nil)^ := 1; }\n", TParserRun::prExited, 216, false},
      {"killed", Term, "term  : 'x' { FpKill(FpGetpid, 9); }\n", TParserRun::prSignalled, 9, false},
      {"endless loop", Term, "term  : 'x' { while True do ; }\n", TParserRun::prTimedOut, 0, false},
      // Its own output goes nowhere: only the time limit ends it.
      {"flood of output", Term, "term  : 'x' { while True do WriteLn('flood'); }\n",
       TParserRun::prTimedOut, 0, false},
      // A scanner whose tokens never end, each one discarded by the error recovery: the
      // record passes its bound.
      {"flood of the record", "{$I chars.pas}",
       "function yylex : Integer; begin yylex := Ord('x'); end;", TParserRun::prFlooded, 0, false},
      {"halts after the parse", "  yyparse;\n", "  yyparse; Halt(4);\n", TParserRun::prExited, 4,
       true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    QByteArray Text = Base;
    Text.replace("uses LexLib, YaccLib;", "uses BaseUnix, LexLib, YaccLib;");
    Text.replace(C.From, C.To);
    ASSERT_NE(Text, Base);
    TBuilt& B = Built(DataDir() + "/recover.y", DataDir() + "/chars.l", Text);
    ASSERT_TRUE(B.Build.Ok()) << B.Build.Problem.toStdString() << B.Build.Messages.toStdString();
    const TParserRun Run =
        RunParser(B.Build, "(x\n", C.Status == TParserRun::prFlooded ? 60000 : 1000);
    EXPECT_EQ(Run.Status, C.Status) << Run.StatusText().toStdString();
    EXPECT_EQ(Run.Status == TParserRun::prSignalled ? Run.Signal : Run.ExitCode, C.Code);
    const TParseRecord Record = ReadParseRecord(Run.Record.toStdString());
    EXPECT_EQ(Record.Returned, C.Returned);
    EXPECT_GE(Record.Tokens.size(), 2u);
    const TParserModel::TOutcome Out = B.Model->Read(Record);
    EXPECT_EQ(Out.Parted, -1) << Out.ProgramLine << " / " << Out.TablesLine;
    if (!C.Returned) {
      EXPECT_FALSE(Out.Result.Partial.empty());
    }
  }
}

// A stop from another thread ends the run at once.
TEST_F(ParseRun, StopFromAnotherThread) {
  QByteArray Text = Read(DataDir() + "/recover.y");
  Text.replace("term  : 'x'\n", "term  : 'x' { while True do ; }\n");
  TBuilt& B = Built(DataDir() + "/recover.y", DataDir() + "/chars.l", Text);
  ASSERT_TRUE(B.Build.Ok());
  std::atomic<bool> Stop = false;
  std::thread Stopper([&Stop] {
    std::this_thread::yield();
    Stop = true;
  });
  const TParserRun Run = RunParser(B.Build, "x\n", 0, &Stop);
  Stopper.join();
  EXPECT_EQ(Run.Status, TParserRun::prStopped);
}

TEST_F(ParseRun, BuildsThatCannotBeMade) {
  struct TCase {
    const char* Name;
    QByteArray Grammar;
    const char* Problem;
  };
  const TCase Cases[] = {
      {"grammar error", "%%\nexpr : expr + ;\n", "the grammar's generator failed"},
      {"pascal error", "%{\nprogram p;\n%}\n%%\ns : ;\n%%\nbegin nonsense end.\n", "fpc failed"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBuilt& B = Built(DataDir() + "/bad.y", {}, C.Grammar);
    EXPECT_TRUE(B.Build.Problem.startsWith(QLatin1String(C.Problem)))
        << B.Build.Problem.toStdString();
  }
  TParserBuild NoBuild;
  NoBuild.Problem = QStringLiteral("not built");
  EXPECT_EQ(RunParser(NoBuild, "x", 1000).Status, TParserRun::prNotStarted);
  TBuilt& Calculator = Calc();
  const TParserRun Over = RunParser(Calculator.Build, QByteArray(kParseInputLimit + 1, '1'), 1000);
  EXPECT_EQ(Over.Status, TParserRun::prNotStarted);
  EXPECT_EQ(Over.Problem.toStdString(), "the input is over 16 MiB");
}

}  // namespace
