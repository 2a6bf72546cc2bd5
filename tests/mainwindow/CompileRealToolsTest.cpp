// The calculator of tests/mainwindow/data compiled through the window with the real plex and
// pyacc, and the two generated files built by fpc into a program that calculates.
#include <QProcess>
#include <QStandardPaths>

#include "CompileFixture.h"
#include "SourceFile.h"

namespace {

QStringList DataLines(const char* Name) {
  return ReadTextLines(qEnvironmentVariable("ZARN_SOURCE_DIR") +
                       QStringLiteral("/tests/mainwindow/data/") + QLatin1String(Name));
}

class CompileRealTools : public CompileFixture {};

TEST_F(CompileRealTools, TheCalculatorCompilesAndItsUnitsBuildAWorkingProgram) {
  MakeForm(gReal);
  // The scanner is saved as calclex.l, so that its unit does not take the parser's name.
  const QString LexFile = InSource(QStringLiteral("calclex.l"));
  const QString YaccFile = InSource(QStringLiteral("calc.y"));
  SetDocument(Form->LexSlot, LexFile, DataLines("calc.l"));
  SetDocument(Form->YaccSlot, YaccFile, DataLines("calc.y"));

  // Lex, with Verbose: Ctrl+F9 on the Lex page.
  Form->LexVerbose->click();
  Form->Compile1->trigger();
  const QStringList LexPane = Form->MemoLexMsg->Lines();
  ASSERT_FALSE(LexPane.isEmpty());
  EXPECT_TRUE(LexPane.first().startsWith(QStringLiteral("TP Lex")))
      << LexPane.first().toStdString();
  const QStringList LexListing = ReadTextLines(InSource(QStringLiteral("calclex.lst")));
  ASSERT_FALSE(LexListing.isEmpty());
  const QStringList LexOutput = ReadTextLines(InProgram(QStringLiteral("output.txt")));
  EXPECT_EQ(LexPane,
            (LexOutput + QStringList{QString(), QStringLiteral("$calclex.lst:")} + LexListing));
  EXPECT_TRUE(ReadBytes(InSource(QStringLiteral("calclex.pas"))).contains("function yylex"));

  // Yacc, without switches: its menu's Compile while the Lex page is still shown.
  Form->YaccCompile->trigger();
  const QStringList YaccPane = Form->MemoYaccMsg->Lines();
  ASSERT_GE(YaccPane.size(), 3);
  EXPECT_TRUE(YaccPane.first().startsWith(QStringLiteral("TP Yacc")))
      << YaccPane.first().toStdString();
  EXPECT_EQ(YaccPane.mid(YaccPane.size() - 2),
            (QStringList{QString(), QStringLiteral("$calc.lst:")}));
  EXPECT_FALSE(QFile::exists(InSource(QStringLiteral("calc.lst"))));
  EXPECT_TRUE(ReadBytes(InSource(QStringLiteral("calc.pas"))).contains("function yyparse"));

  // Only the tool output stays in the program directory; the documents were not saved.
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
  EXPECT_FALSE(QFile::exists(LexFile));
  EXPECT_FALSE(QFile::exists(YaccFile));
  EXPECT_TRUE(Form->LexSlot.Modified());
  EXPECT_TRUE(Form->YaccSlot.Modified());
  EXPECT_TRUE(Script.Shown().empty());

  // fpc builds the parser, which includes the scanner, into a program.
  const QString Fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
  ASSERT_FALSE(Fpc.isEmpty()) << "fpc (Debian package fp-compiler) is needed";
  QProcess Build;
  Build.setWorkingDirectory(SourceDir);
  Build.start(Fpc, {QStringLiteral("-v0"), QStringLiteral("calc.pas")});
  ASSERT_TRUE(Build.waitForFinished(120000));
  ASSERT_EQ(Build.exitCode(), 0) << Build.readAll().toStdString();

  QProcess Calc;
  Calc.start(InSource(QStringLiteral("calc")), {});
  ASSERT_TRUE(Calc.waitForStarted());
  Calc.write("2+3*4\n");
  Calc.closeWriteChannel();
  ASSERT_TRUE(Calc.waitForFinished(30000));
  EXPECT_EQ(Calc.exitCode(), 0);
  EXPECT_EQ(Calc.readAllStandardOutput().trimmed(), QByteArray("14"));
}

}  // namespace
