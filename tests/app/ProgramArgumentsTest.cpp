// The program's command line: what it opens, and --help / --version from the real program.
#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <limits>

#include "ProgramArguments.h"

namespace {

// Tables of argument lists go straight into ParseProgramArguments, and the action, files, places
// and error text it returns are compared with each row. The table of places also passes a
// predicate that answers for the disk, so the rules for names with colons are tested without real
// files. The remaining tests run the built zarn as a child process and check what reaches the user
// through its streams and exit status; for them ZARN_TEST_BIN must name the program's folder.
struct TArgumentsRow {
  const char* Case;
  QStringList Arguments;
  TProgramArguments::TAction Action;
  QStringList Files;
  const char* Error;
};

TEST(ProgramArguments, ParsesFilesOptionsAndTheEndOfOptions) {
  using A = TProgramArguments;
  // Parsing goes on past an unknown option, so later files are still collected. Help outranks both
  // the version and an error, though the error text stays filled in. The first unknown option is
  // the one reported: -x before --frob gives '-x'.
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
    EXPECT_EQ(Parsed.Error, QString::fromLatin1(Row.Error));
  }
}

struct TPlaceRow {
  const char* Case;
  QStringList Arguments;
  // A column of 0 means that none was given. One typed as 0 is stored as 1, so the two cases stay
  // apart.
  QList<TFilePlace> Places;
  const char* Error;
};

// Places as compilers, grep and terminals hand them on, against a folder that holds calc.y,
// a file really called "calc.y:18" and one called "x.y:2:3".
TEST(ProgramArguments, PlacesAfterANameOrBeforeItAndNamesThatHoldColons) {
  const QSet<QString> OnDisk{"calc.y", "calc.y:18", "x.y:2:3", "dir/calc.l"};
  const auto Exists = [&](const QString& Name) { return OnDisk.contains(Name); };
  // A line number that does not fit an int becomes this value instead of wrapping round.
  const int Most = std::numeric_limits<int>::max();
  const TPlaceRow Rows[] = {
      {"a name alone", {"calc.y"}, {{"calc.y"}}, ""},
      {"a line", {"calc.y:7"}, {{"calc.y", 7, 0}}, ""},
      {"a line and a column", {"dir/calc.l:7:3"}, {{"dir/calc.l", 7, 3}}, ""},
      {"grep's colon after it", {"calc.y:7:"}, {{"calc.y", 7, 0}}, ""},
      {"a compiler's colon after it", {"calc.y:7:3:"}, {{"calc.y", 7, 3}}, ""},
      {"an existing name with a colon", {"calc.y:18"}, {{"calc.y:18"}}, ""},
      {"an existing name with two", {"x.y:2:3"}, {{"x.y:2:3"}}, ""},
      {"a place after a name with a colon", {"x.y:2:3:9"}, {{"x.y:2:3", 9, 0}}, ""},
      {"both readings exist: the plain name's place", {"calc.y:18:4"}, {{"calc.y", 18, 4}}, ""},
      {"only the colon name exists", {"x.y:2:3:4:5"}, {{"x.y:2:3", 4, 5}}, ""},
      {"a missing file keeps its place", {"missing.y:5:2"}, {{"missing.y", 5, 2}}, ""},
      {"no number: a name",
       {"calc.y:abc", "calc.y:", ":5"},
       {{"calc.y:abc"}, {"calc.y:"}, {":5"}},
       ""},
      {"line 0 and column 0 count as 1", {"calc.y:0:0"}, {{"calc.y", 1, 1}}, ""},
      {"too large: the largest", {"calc.y:99999999999999999999:3"}, {{"calc.y", Most, 3}}, ""},
      {"a place before the name", {"+18", "calc.y"}, {{"calc.y", 18, 0}}, ""},
      {"with its column, the name as it is", {"+5:2", "calc.y:18"}, {{"calc.y:18", 5, 2}}, ""},
      {"only the next file",
       {"+5", "calc.y", "dir/calc.l"},
       {{"calc.y", 5, 0}, {"dir/calc.l"}},
       ""},
      {"the later place", {"+5", "+6:1", "calc.y"}, {{"calc.y", 6, 1}}, ""},
      {"not a number: a name", {"+x", "+5:", "+"}, {{"+x"}, {"+5:"}, {"+"}}, ""},
      {"after --, names as they are",
       {"+5", "--", "+6", "calc.y:3"},
       {{"+6", 5, 0}, {"calc.y:3"}},
       ""},
      {"no file after the place", {"calc.y", "+5"}, {{"calc.y"}}, "no file after the place '+5'"},
  };
  for (const TPlaceRow& Row : Rows) {
    SCOPED_TRACE(Row.Case);
    const TProgramArguments Parsed = ParseProgramArguments(Row.Arguments, Exists);
    EXPECT_EQ(Parsed.Places, Row.Places);
    // The plain file list must hold the same names in the same order as the places, so it is built
    // from them and not written out again in each row.
    QStringList Names;
    for (const TFilePlace& Place : Row.Places) Names.append(Place.Path);
    EXPECT_EQ(Parsed.Files, Names);
    EXPECT_EQ(Parsed.Error, QString::fromLatin1(Row.Error));
    // An empty error text starts with the terminating NUL, so such a row expects a normal start.
    EXPECT_EQ(Parsed.Action, *Row.Error ? TProgramArguments::paError : TProgramArguments::paStart);
  }
}

// Runs the built program; the environment has no display and asks for the toolkit's default
// platform, so a run that started the toolkit would fail.
struct TRun {
  int Status;
  QString Out;
  QString Err;
};

TRun RunZarn(const QStringList& Arguments) {
  QProcess Zarn;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM has to go as well: an inherited value such as offscreen would let the toolkit
  // start without a display and hide the mistake.
  for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    Environment.remove(QLatin1String(Name));
  Zarn.setProcessEnvironment(Environment);
  Zarn.start(QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath("zarn"), Arguments);
  EXPECT_TRUE(Zarn.waitForFinished(60000));
  // A crash gives -1, which no expected status here matches.
  return {Zarn.exitStatus() == QProcess::NormalExit ? Zarn.exitCode() : -1,
          QString::fromLocal8Bit(Zarn.readAllStandardOutput()),
          QString::fromLocal8Bit(Zarn.readAllStandardError())};
}

TEST(ProgramArguments, HelpAndVersionPrintAndExitWithoutADisplay) {
  const TRun Help = RunZarn({"calc.l", "--help"});
  EXPECT_EQ(Help.Status, 0);
  EXPECT_EQ(Help.Out, HelpText());
  // The comparison above would hold for whatever text HelpText returns, so the first line is also
  // checked word for word.
  EXPECT_TRUE(Help.Out.startsWith("Usage: zarn [OPTION]... [FILE]...\n"));
  EXPECT_TRUE(Help.Err.isEmpty()) << Help.Err.toStdString();

  const TRun Version = RunZarn({"--version"});
  EXPECT_EQ(Version.Status, 0);
  EXPECT_EQ(Version.Out, "zarn 2.0\n");
}

TEST(ProgramArguments, AnUnknownOptionIsRefusedAfterTheToolkitTookItsOwn) {
  // RunZarn removes the display settings, so the toolkit needs a platform named here to start.
  // Since the first unknown option is the one reported, an error about --frob shows that -platform
  // had already been taken out.
  const TRun Run = RunZarn({"-platform", "offscreen", "--frob", "calc.l"});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_TRUE(Run.Out.isEmpty());
  // Only the end is compared, because the toolkit may print messages of its own before it.
  EXPECT_TRUE(
      Run.Err.endsWith("zarn: unknown option '--frob'\nTry 'zarn --help' for more information.\n"))
      << Run.Err.toStdString();
}

}  // namespace
