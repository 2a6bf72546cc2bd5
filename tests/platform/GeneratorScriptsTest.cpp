/*
 * Runs the lex and yacc scripts of the build as child processes and checks their exit codes, their
 * output and the files they leave. RunScript gives a run a copy of the test's environment without
 * the variables that choose a generator or its tree, then applies the changes a test asks for and
 * works in a temporary folder. The real generators show that units and listings are written. The
 * fake one, chosen through ZARN_LEX or ZARN_YACC, prints its arguments or its environment, so that
 * what a script hands on can be compared.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "GeneratorFixture.h"
#include "TestFiles.h"

namespace {

struct TResult {
  // Stays -1 when the script could not be run or was ended by a signal. Exit codes on Unix lie
  // between 0 and 255, so the two cannot be confused.
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

class GeneratorScripts : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Work.isValid()); }

  QString InWork(const QString& Name) const { return QDir(Work.path()).filePath(Name); }

  // Runs a script of the build in the work folder with the given changes to the environment
  // (an empty value removes the variable).
  TResult RunScript(const QString& Script, const QStringList& Arguments,
                    const QList<QPair<QString, QString>>& Changes = {}) {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // Settings of the machine the tests run on must not decide the outcome. The removal comes
    // before the changes are applied, so a test can still set these variables itself.
    Environment.remove(QStringLiteral("FPCDIR"));
    Environment.remove(QStringLiteral("ZARN_LEX"));
    Environment.remove(QStringLiteral("ZARN_YACC"));
    for (const auto& [Name, Value] : Changes) {
      if (Value.isEmpty())
        Environment.remove(Name);
      else
        Environment.insert(Name, Value);
    }
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.setWorkingDirectory(Work.path());
    Process.start(QDir(BuiltGeneratorDir()).filePath(Script), Arguments);
    TResult Result;
    // On the early return the destructor of Process kills a script that is still running.
    if (!Process.waitForStarted() || !Process.waitForFinished(60000)) {
      ADD_FAILURE() << "cannot run " << Script.toStdString();
      return Result;
    }
    // The exit code means nothing after a crash, so it is read only after a normal exit.
    Result.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Result.Out = Process.readAllStandardOutput();
    Result.Err = Process.readAllStandardError();
    return Result;
  }

  static QString DataFile(const QString& Name) {
    return qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/tests/mainwindow/data/") +
           Name;
  }

  QTemporaryDir Work;
};

TEST_F(GeneratorScripts, TheRealGeneratorsWriteUnitAndListingWithoutFpcDir) {
  // The copies get names that start with a dollar sign. A script that expanded its arguments a
  // second time would turn $calclex.l into .l and not find the file.
  ASSERT_TRUE(
      QFile::copy(DataFile(QStringLiteral("calc.l")), InWork(QStringLiteral("$calclex.l"))));
  ASSERT_TRUE(QFile::copy(DataFile(QStringLiteral("calc.y")), InWork(QStringLiteral("$calc.y"))));

  const TResult Lex =
      RunScript(QStringLiteral("lex"),
                {QStringLiteral("$calclex.l"), QStringLiteral("-V"), QStringLiteral("-O")});
  EXPECT_EQ(Lex.ExitCode, 0) << Lex.Out.toStdString();
  EXPECT_TRUE(Lex.Out.contains("TP Lex")) << Lex.Out.toStdString();
  EXPECT_TRUE(Lex.Err.isEmpty()) << Lex.Err.toStdString();
  EXPECT_TRUE(ReadBytes(InWork(QStringLiteral("$calclex.pas"))).contains("function yylex"));
  EXPECT_TRUE(QFileInfo::exists(InWork(QStringLiteral("$calclex.lst"))));

  const TResult Yacc = RunScript(QStringLiteral("yacc"), {QStringLiteral("$calc.y")});
  EXPECT_EQ(Yacc.ExitCode, 0) << Yacc.Out.toStdString();
  EXPECT_TRUE(Yacc.Out.contains("TP Yacc")) << Yacc.Out.toStdString();
  EXPECT_TRUE(ReadBytes(InWork(QStringLiteral("$calc.pas"))).contains("function yyparse"));
  // Without -V, no listing.
  EXPECT_FALSE(QFileInfo::exists(InWork(QStringLiteral("$calc.lst"))));
}

TEST_F(GeneratorScripts, AMissingGeneratorSaysWhatToInstallOnStandardOutput) {
  // A PATH holding only the scripts: neither plex nor pyacc can be found.
  const QList<QPair<QString, QString>> OnlyScripts{{QStringLiteral("PATH"), BuiltGeneratorDir()}};
  const TResult Lex = RunScript(QStringLiteral("lex"), {QStringLiteral("$calc.l")}, OnlyScripts);
  EXPECT_NE(Lex.ExitCode, 0);
  // The whole output is compared, with its line end, and standard error must stay empty, so the
  // message appears once and on one stream.
  EXPECT_EQ(
      Lex.Out,
      QByteArray("lex: Free Pascal's plex was not found; install the Debian package fp-utils\n"));
  EXPECT_TRUE(Lex.Err.isEmpty()) << Lex.Err.toStdString();

  const TResult Yacc = RunScript(QStringLiteral("yacc"), {QStringLiteral("$calc.y")}, OnlyScripts);
  EXPECT_NE(Yacc.ExitCode, 0);
  EXPECT_EQ(Yacc.Out, QByteArray("yacc: Free Pascal's pyacc was not found; install the Debian "
                                 "package fp-utils\n"));

  // PATH is left as it is here, so it is the name given in the variable that cannot be found, and
  // the message must say so instead of naming a package.
  const TResult Named = RunScript(QStringLiteral("yacc"), {QStringLiteral("$calc.y")},
                                  {{QStringLiteral("ZARN_YACC"), QStringLiteral("no-such-yacc")}});
  EXPECT_NE(Named.ExitCode, 0);
  EXPECT_EQ(Named.Out, QByteArray("yacc: the generator no-such-yacc named by ZARN_YACC was not "
                                  "found\n"));
}

TEST_F(GeneratorScripts, AnotherGeneratorGetsTheArgumentsUnchanged) {
  for (const char* Script : {"lex", "yacc"}) {
    const QString Variable = QStringLiteral("ZARN_%1").arg(QString::fromLatin1(Script).toUpper());
    const TResult Result = RunScript(
        QString::fromLatin1(Script),
        {QStringLiteral("$my 'odd' \"name\".l"), QStringLiteral("-V"), QStringLiteral("-D")},
        {{Variable, FakeGenPath()}, {QStringLiteral("ZARN_FAKEGEN"), QStringLiteral("args")}});
    EXPECT_EQ(Result.ExitCode, 0);
    // The fake ends each argument with a NUL: 18 bytes of name, 2 and 2 for the options and 3 NULs
    // make 25. The length is given because the literal would otherwise be cut at its first NUL.
    EXPECT_EQ(Result.Out, QByteArray("$my 'odd' \"name\".l\0-V\0-D\0", 25)) << Script;
  }
}

TEST_F(GeneratorScripts, FpcDirPointsAtTheInstalledTreeUnlessSet) {
  struct TCase {
    const char* Script;
    const char* Template;
  };
  for (const TCase& Case : {TCase{"lex", "yylex.cod"}, TCase{"yacc", "yyparse.cod"}}) {
    const QString Script = QString::fromLatin1(Case.Script);
    const QString Variable = QStringLiteral("ZARN_%1").arg(Script.toUpper());
    const QList<QPair<QString, QString>> Fake{
        {Variable, FakeGenPath()}, {QStringLiteral("ZARN_FAKEGEN"), QStringLiteral("env")}};

    // RunScript has removed FPCDIR, so the tree printed here is one the script found by itself. It
    // counts as right when the template lies in it, for lex as lexyacc/yylex.cod below the tree.
    const TResult Found = RunScript(Script, {QStringLiteral("$x")}, Fake);
    const QString Tree = QString::fromLocal8Bit(Found.Out).trimmed();
    EXPECT_TRUE(
        QFileInfo::exists(Tree + QStringLiteral("/lexyacc/") + QString::fromLatin1(Case.Template)))
        << Case.Script << ": " << Tree.toStdString();

    // The same run with FPCDIR set must print that very value, so the script's own search may not
    // replace a choice already made.
    QList<QPair<QString, QString>> Chosen = Fake;
    Chosen.append({QStringLiteral("FPCDIR"), QStringLiteral("/my/own/fpc")});
    EXPECT_EQ(RunScript(Script, {QStringLiteral("$x")}, Chosen).Out, QByteArray("/my/own/fpc\n"));
  }
}

}  // namespace
