// The built bench programs answer --help, a wrong argument and a file they cannot read the same
// way: a usage line, or one line that says what is wrong and status 2, never an abort.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct TBench {
  const char* Program;
  QStringList BeforeFile;  // the arguments that come before a file, or none for no file
  bool TakesFile = true;
};

struct TRun {
  int Status = -1;
  QString Out;
  QString Err;
};

TRun RunBench(const char* Program, const QStringList& Arguments) {
  QProcess Process;
  Process.start(QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath(QLatin1String(Program)),
                Arguments);
  TRun Result;
  if (!Process.waitForFinished(60000)) {
    Process.kill();
    Process.waitForFinished();
    return Result;
  }
  if (Process.exitStatus() == QProcess::NormalExit) Result.Status = Process.exitCode();
  Result.Out = QString::fromLocal8Bit(Process.readAllStandardOutput());
  // Qt's own notices on a machine without a runtime folder are no part of the answer.
  for (const QString& Line : QString::fromLocal8Bit(Process.readAllStandardError()).split('\n'))
    if (!Line.isEmpty() && !Line.startsWith(QLatin1String("QStandardPaths:")))
      Result.Err += Line + QLatin1Char('\n');
  return Result;
}

class BenchCommandLine : public testing::TestWithParam<TBench> {};

TEST_P(BenchCommandLine, AnswersHelpAWrongArgumentAndABadFile) {
  const TBench& Bench = GetParam();
  const QString Name = QLatin1String(Bench.Program);

  const TRun Help = RunBench(Bench.Program, Bench.BeforeFile + QStringList{"--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_TRUE(Help.Out.startsWith("usage: " + Name + ' ')) << Help.Out.toStdString();
  EXPECT_EQ(Help.Err, QString());

  const TRun Wrong = RunBench(Bench.Program, Bench.BeforeFile + QStringList{"--no-such-option"});
  EXPECT_EQ(Wrong.Status, 2);
  EXPECT_TRUE(Wrong.Err.startsWith(Name + ": ")) << Wrong.Err.toStdString();
  EXPECT_TRUE(Wrong.Err.contains("\nusage: " + Name + ' ')) << Wrong.Err.toStdString();
  EXPECT_EQ(Wrong.Out, QString());

  if (!Bench.TakesFile) return;
  QTemporaryDir Folder;
  for (const QString& File : {Folder.filePath("missing.y"), Folder.path()}) {
    const TRun Bad = RunBench(Bench.Program, Bench.BeforeFile + QStringList{File});
    EXPECT_EQ(Bad.Status, 2) << File.toStdString();
    // One line, naming the file.
    EXPECT_TRUE(Bad.Err.startsWith(Name + ": ")) << Bad.Err.toStdString();
    EXPECT_TRUE(Bad.Err.contains(File)) << Bad.Err.toStdString();
    EXPECT_EQ(Bad.Err.count('\n'), 1) << Bad.Err.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, BenchCommandLine,
    testing::Values(TBench{"zarn-bench", {"colour"}}, TBench{"zarn-bench", {"kinds"}},
                    TBench{"zarn-check-bench", {}}, TBench{"zarn-editor-bench", {}, false},
                    TBench{"zarn-grammar-bench", {"dump"}},
                    TBench{"zarn-grammar-bench", {"model", "--lines", "100"}},
                    TBench{"zarn-listing-bench", {}}, TBench{"zarn-livecheck-bench", {}},
                    TBench{"zarn-navigate-bench", {}}, TBench{"zarn-run-bench", {}, false},
                    TBench{"zarn-flood-bench", {}, false}, TBench{"zarn-lsp-bench", {}}),
    [](const auto& Info) {
      std::string Name =
          std::string(Info.param.Program) + '_' + Info.param.BeforeFile.join('_').toStdString();
      for (char& C : Name)
        if (!isalnum(static_cast<unsigned char>(C))) C = '_';
      return Name;
    });

}  // namespace
