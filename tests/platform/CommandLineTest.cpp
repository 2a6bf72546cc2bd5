/*
 * Checks how a lex or yacc run becomes a command line, first as text and then through a real
 * shell. The table compares the whole line in both command forms, and QuoteArgument is then tried
 * alone on the names where quoting starts or stops. The last test lets TLMDStarter run such lines
 * with a fake generator, whose output shows the arguments that arrived. It needs the current
 * folder, the environment variable and the search folder set before Execute.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "CommandLine.h"
#include "FileServices.h"
#include "GeneratorFixture.h"
#include "LMDStarter.h"
#include "TestFiles.h"

namespace {

// One run and the two lines expected for it. The switches follow the name in a fixed order, -V and
// then the one made from Letter.
struct TLineCase {
  const char* Tool;
  const char* Name;
  bool Verbose;
  // Turns on the switch made from Letter; when it is false, Letter has no effect.
  bool Second;
  char Letter;
  const char* CommandInterpreter;  // the parameter line for "command"
  const char* PosixShell;          // the shell's command text
};

// In the command interpreter's form a quote inside a name is doubled, while % and ! are put
// outside the quotes behind a caret: $50%off!.l becomes "$50"^%"off"^!".l". In the shell's form
// single quotes cover everything but the single quote itself, for which the quoting is closed, \'
// written and the quoting opened again: $it's.l becomes '$it'\''s.l'.
const TLineCase LineCases[] = {
    {"lex", "$calc.l", true, true, 'O', "/C lex $calc.l -V -O > output.txt",
     "lex '$calc.l' -V -O > output.txt"},
    {"lex", "$calc.l", false, false, 'O', "/C lex $calc.l > output.txt",
     "lex '$calc.l' > output.txt"},
    {"lex", "$calc.l", true, false, 'O', "/C lex $calc.l -V > output.txt",
     "lex '$calc.l' -V > output.txt"},
    {"lex", "$calc.l", false, true, 'O', "/C lex $calc.l -O > output.txt",
     "lex '$calc.l' -O > output.txt"},
    {"yacc", "$grammar.v2.y", true, true, 'D', "/C yacc $grammar.v2.y -V -D > output.txt",
     "yacc '$grammar.v2.y' -V -D > output.txt"},
    {"yacc", "$.y", false, true, 'D', "/C yacc $.y -D > output.txt", "yacc '$.y' -D > output.txt"},
    {"yacc", "plain_name-1.y", true, false, 'D', "/C yacc plain_name-1.y -V > output.txt",
     "yacc plain_name-1.y -V > output.txt"},
    {"lex", "$my calc.l", false, false, 'O', "/C lex \"$my calc.l\" > output.txt",
     "lex '$my calc.l' > output.txt"},
    {"lex", "$it's.l", false, false, 'O', "/C lex \"$it's.l\" > output.txt",
     "lex '$it'\\''s.l' > output.txt"},
    {"lex", "$a\"b&c.l", false, false, 'O', "/C lex \"$a\"\"b&c.l\" > output.txt",
     "lex '$a\"b&c.l' > output.txt"},
    {"lex", "$50%off!.l", false, false, 'O', "/C lex \"$50\"^%\"off\"^!\".l\" > output.txt",
     "lex '$50%off!.l' > output.txt"},
};

TEST(CommandLine, BothFormsForEverySwitchCombination) {
  for (const TLineCase& Case : LineCases) {
    TGeneratorRun Run{QString::fromLatin1(Case.Tool), QString::fromLatin1(Case.Name), Case.Verbose,
                      Case.Second, QLatin1Char(Case.Letter)};
    EXPECT_EQ(GeneratorParameters(Run, TCommandForm::cfCommandInterpreter),
              QString::fromLatin1(Case.CommandInterpreter))
        << Case.Name;
    EXPECT_EQ(GeneratorCommandText(Run, TCommandForm::cfPosixShell),
              QString::fromLatin1(Case.PosixShell))
        << Case.Name;
    // The parameter line starts with /C in the shell's form too; only the text behind it differs
    // between the forms.
    EXPECT_EQ(GeneratorParameters(Run, TCommandForm::cfPosixShell),
              QStringLiteral("/C ") + QString::fromLatin1(Case.PosixShell));
  }
}

TEST(CommandLine, OnlyPlainNamesStayUnquoted) {
  EXPECT_EQ(QuoteArgument(QStringLiteral("Az09._-"), TCommandForm::cfPosixShell),
            QStringLiteral("Az09._-"));
  // The dollar sign is plain for the command interpreter, but a POSIX shell would expand it, so
  // there it forces quotes.
  EXPECT_EQ(QuoteArgument(QStringLiteral("Az09._-$"), TCommandForm::cfCommandInterpreter),
            QStringLiteral("Az09._-$"));
  // An empty argument needs its quotes, or the shell would drop it and the next argument would
  // take its place.
  EXPECT_EQ(QuoteArgument(QString(), TCommandForm::cfPosixShell), QStringLiteral("''"));
  // Plain letters are the ASCII ones only; an accented letter is quoted, which does no harm to it.
  EXPECT_EQ(QuoteArgument(QStringLiteral("\u00e9.l"), TCommandForm::cfPosixShell),
            QStringLiteral("'\u00e9.l'"));
  EXPECT_EQ(QuoteArgument(QStringLiteral("a\nb"), TCommandForm::cfPosixShell),
            QStringLiteral("'a\nb'"));
}

// Names that would run something else, expand, split or redirect if the shell saw them bare.
const char* const HostileNames[] = {
    "$calc.l",
    "$HOME.l",
    "$my calc.l",
    "$it's.l",
    "$'; touch pwned; '.l",
    "$a\"b.l",
    "$x; touch pwned.l",
    "$x & touch pwned &.l",
    "$x | touch pwned.l",
    "$`touch pwned`.l",
    "$(touch pwned).l",
    "$x\ntouch pwned\n.l",
    "$x > pwned.l",
    "$*.l",
    "$~x?[ab].l",
    "$back\\slash.l",
    "$\xc3\xa4\xe2\x82\xac\xc3\x9f.l",  // non-ASCII bytes (UTF-8)
    "$'.l",
    "$''.l",
    " $lead and trail .l ",
};

TEST(CommandLine, HostileNamesReachTheToolAsOneArgumentThroughARealShell) {
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  const QString Generators = QDir(Work.path()).filePath(QStringLiteral("generators"));
  ASSERT_TRUE(LinkFakeGenerators(Generators));
  // A folder apart from the generators, so that its listing holds nothing but the source and what
  // the command made.
  const QString Run = QDir(Work.path()).filePath(QStringLiteral("run"));
  ASSERT_TRUE(QDir().mkpath(Run));
  // The command names both the source and output.txt without a folder, so the run folder has to be
  // the current one when the shell starts.
  SetCurrentDir(Run);
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("args"));

  TLMDStarter Starter;
  Starter.Command = FindCommandInterpreter();
  ASSERT_FALSE(Starter.Command.isEmpty());
  Starter.SearchDir = Generators;

  for (const char* Raw : HostileNames) {
    const QString Name = QString::fromUtf8(Raw);
    // The name exists, so that a glob in it would have something to match.
    WriteBytes(QDir(Run).filePath(Name), "x");
    // Both switches are on, so a name that broke up would also push -V and -O out of their places.
    Starter.Parameters = GeneratorParameters(
        TGeneratorRun{QStringLiteral("lex"), Name, true, true, QLatin1Char('O')},
        TCommandForm::cfPosixShell);
    Starter.Execute();
    EXPECT_EQ(Starter.ErrorCode(), 0);
    // Each argument ends in a NUL, a byte no argument can contain. A name split at a blank or line
    // feed would therefore show an extra NUL, and cannot pass for the whole name.
    const QByteArray Expected = QByteArray(Raw) + '\0' + "-V" + '\0' + "-O" + '\0';
    EXPECT_EQ(ReadBytes(QDir(Run).filePath(QStringLiteral("output.txt"))), Expected)
        << "name: " << Raw;
    QDir RunDir(Run);
    // Hidden files are listed too, so that a file made by a piece of the name shows up even if it
    // starts with a dot. Both lists are sorted because only the set of names matters.
    QStringList Left = RunDir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList Want{Name, QStringLiteral("output.txt")};
    Left.sort();
    Want.sort();
    EXPECT_EQ(Left, Want) << "name: " << Raw;
    // Removed so that the next listing holds one source again; output.txt may stay, as the next
    // redirection overwrites it.
    QFile::remove(QDir(Run).filePath(Name));
  }
  // The listings cover the run folder; this looks in the folder above it.
  EXPECT_FALSE(QFile::exists(QDir(Work.path()).filePath(QStringLiteral("pwned"))));
}

}  // namespace
