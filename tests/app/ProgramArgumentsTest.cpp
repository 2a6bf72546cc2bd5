// The program's command line: what it opens, and --help / --version from the real program.
#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>

#include "ProgramArguments.h"

namespace {

// Checks the command line at two levels. A table of TArgumentsRow goes straight through
// ParseProgramArguments, which needs no process. The later tests start the built zarn through
// RunZarn and judge its exit status and both output streams, which shows that the parsed action is
// really carried out.
struct TArgumentsRow {
  const char* Case;
  QStringList Arguments;
  TProgramArguments::TAction Action;
  QStringList Files;
  const char* Error;
};

TEST(ProgramArguments, ParsesFilesOptionsAndTheEndOfOptions) {
  using A = TProgramArguments;
  const TArgumentsRow Rows[] = {
      {"nothing", {}, A::paStart, {}, ""},
      {"files in order",
       {"calc.y", "../calc.l", "notes.txt"},
       A::paStart,
       {"calc.y", "../calc.l", "notes.txt"},
       ""},
      {"help wins",
       {"calc.l", "--frob", "--version", "-h"},
       A::paHelp,
       {"calc.l"},
       "unknown option '--frob'"},
      {"long help", {"--help"}, A::paHelp, {}, ""},
      {"version", {"calc.l", "--version"}, A::paVersion, {"calc.l"}, ""},
      {"unknown option", {"-x", "calc.l", "--frob"}, A::paError, {"calc.l"}, "unknown option '-x'"},
      {"a lone dash is a file", {"-"}, A::paStart, {"-"}, ""},
      {"after -- all are files", {"--", "--help", "-x.l"}, A::paStart, {"--help", "-x.l"}, ""},
  };
  for (const TArgumentsRow& Row : Rows) {
    SCOPED_TRACE(Row.Case);
    const TProgramArguments Parsed = ParseProgramArguments(Row.Arguments);
    EXPECT_EQ(Parsed.Action, Row.Action);
    EXPECT_EQ(Parsed.Files, Row.Files);
    // Only the first unknown option is kept: "-x" before "--frob" reports '-x'. The error is
    // filled in even when help wins, so a caller has to go by Action and not by whether Error is
    // empty.
    EXPECT_EQ(Parsed.Error, QString::fromLatin1(Row.Error));
  }
}

// Runs the built program; the environment has no display and asks for the toolkit's default
// platform, so a run that started the toolkit would fail.
struct TRun {
  // The exit code, or -1 if the program crashed, which matches none of the statuses expected here.
  int Status;
  QString Out;
  QString Err;
};

TRun RunZarn(const QStringList& Arguments) {
  QProcess Zarn;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes too, since a value such as offscreen inherited from the test run would
  // let the toolkit start without a display.
  for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    Environment.remove(QLatin1String(Name));
  Zarn.setProcessEnvironment(Environment);
  Zarn.start(QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath("zarn"), Arguments);
  // The limit is one minute in milliseconds. ASSERT_TRUE cannot be used here, as it returns
  // without a value.
  EXPECT_TRUE(Zarn.waitForFinished(60000));
  return {Zarn.exitStatus() == QProcess::NormalExit ? Zarn.exitCode() : -1,
          QString::fromLocal8Bit(Zarn.readAllStandardOutput()),
          QString::fromLocal8Bit(Zarn.readAllStandardError())};
}

TEST(ProgramArguments, HelpAndVersionPrintAndExitWithoutADisplay) {
  const TRun Help = RunZarn({"calc.l", "--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_EQ(Help.Out, HelpText());
  EXPECT_TRUE(Help.Out.startsWith("Usage: zarn [OPTION]... [FILE]...\n"));
  EXPECT_TRUE(Help.Err.isEmpty()) << Help.Err.toStdString();

  const TRun Version = RunZarn({"--version"});
  EXPECT_EQ(Version.Status, 0);
  EXPECT_EQ(Version.Out, "zarn 2.0\n");
}

TEST(ProgramArguments, AnUnknownOptionIsRefusedAfterTheToolkitTookItsOwn) {
  // Qt takes "-platform offscreen" out of the arguments and can then start without a display, so
  // only "--frob" is left to be refused.
  const TRun Run = RunZarn({"-platform", "offscreen", "--frob", "calc.l"});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_TRUE(Run.Out.isEmpty());
  // Only the end is compared, which leaves room for lines the toolkit may print first.
  EXPECT_TRUE(
      Run.Err.endsWith("zarn: unknown option '--frob'\nTry 'zarn --help' for more information.\n"))
      << Run.Err.toStdString();
}

}  // namespace
