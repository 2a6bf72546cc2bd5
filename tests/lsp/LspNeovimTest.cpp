// Neovim's built-in LSP client, headless, against the built zarn-lsp: the places of the
// diagnostics, a definition across the pair and a rename across both buffers.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Plays one editing session in a real Neovim and compares what the editor saw with places worked
// out from the same texts. The test writes an altered grammar and scanner to a temporary folder,
// starts Neovim with a Lua script, and passes the paths through environment variables. The script
// leaves its findings in a JSON file, which is read once the process has ended. The expected
// positions come from searching the altered texts, so they follow changes in the golden files.
QString Read(const QString& Path) {
  QFile File(Path);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
  return QString::fromUtf8(File.readAll());
}

// The line (0-based) and column of Needle's first occurrence, plus Shift.
std::pair<int, int> Place(const QString& Text, const QString& Needle, int Shift = 0) {
  const qsizetype At = Text.indexOf(Needle);
  EXPECT_GE(At, 0) << Needle.toStdString();
  return {static_cast<int>(Text.left(At).count(QLatin1Char('\n'))),
          static_cast<int>(At - Text.lastIndexOf(QLatin1Char('\n'), At) - 1) + Shift};
}

TEST(LspNeovim, DiagnosticsDefinitionAndRenameAcrossThePair) {
  const QString Nvim = QStandardPaths::findExecutable(QStringLiteral("nvim"));
  if (Nvim.isEmpty()) GTEST_SKIP() << "Neovim (Debian package neovim) is not installed";
  QTemporaryDir Work;
  ASSERT_TRUE(Work.isValid());
  const QString Golden =
      qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/tests/analysis/golden/");
  // A grammar with an error in a rule, and a scanner returning a token the grammar lacks.
  QString Grammar = Read(Golden + QStringLiteral("calc.y"));
  // Both strings have 15 characters, so the rest of the line keeps its columns.
  Grammar.replace(QStringLiteral("| PRINT expr   "), QStringLiteral("| PRINT expr + "));
  QString Scanner = Read(Golden + QStringLiteral("calclex.l"));
  Scanner.replace(QStringLiteral("return(LETTER);"), QStringLiteral("return(LETTERS);"));
  for (const auto& [Name, Text] : {std::pair{QStringLiteral("calc.y"), Grammar},
                                   std::pair{QStringLiteral("calclex.l"), Scanner}}) {
    // The file object ends with each pass, which closes the file and flushes it before Neovim
    // starts.
    QFile File(Work.filePath(Name));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text.toUtf8());
  }

  QProcess Process;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(
      QStringLiteral("ZARN_LSP"),
      QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath(QStringLiteral("zarn-lsp")));
  Environment.insert(QStringLiteral("ZARN_WORK"), Work.path());
  Environment.insert(QStringLiteral("ZARN_OUT"), Work.filePath(QStringLiteral("result.json")));
  // Neovim's state and data go to the temporary folder, so the run leaves the user's own
  // untouched.
  Environment.insert(QStringLiteral("XDG_STATE_HOME"), Work.filePath(QStringLiteral("state")));
  Environment.insert(QStringLiteral("XDG_DATA_HOME"), Work.filePath(QStringLiteral("data")));
  Process.setProcessEnvironment(Environment);
  // No user configuration, no shada file and no swap files: the outcome does not depend on the
  // machine's setup.
  Process.start(Nvim, {QStringLiteral("--headless"), QStringLiteral("-u"), QStringLiteral("NONE"),
                       QStringLiteral("-i"), QStringLiteral("NONE"), QStringLiteral("-n"),
                       QStringLiteral("-c"),
                       QStringLiteral("luafile ") + QStringLiteral(ZARN_NEOVIM_CLIENT)});
  ASSERT_TRUE(Process.waitForFinished(150000)) << Process.readAllStandardError().toStdString();
  // Read before the exit code is checked, so that a failure can print what the script recorded.
  const QJsonObject Result =
      QJsonDocument::fromJson(Read(Work.filePath(QStringLiteral("result.json"))).toUtf8()).object();
  ASSERT_EQ(Process.exitCode(), 0) << QJsonDocument(Result).toJson().toStdString()
                                   << Process.readAllStandardError().toStdString();

  // The grammar's error on the stray "+", the scanner's warning on LETTERS.
  const auto Has = [](const QJsonArray& List, std::pair<int, int> At, int Severity,
                      const QString& Text) {
    // One matching entry is enough; further diagnostics in the list do not fail the test.
    for (const QJsonValue& D : List)
      if (D[QStringLiteral("line")].toInt() == At.first &&
          D[QStringLiteral("col")].toInt() == At.second &&
          D[QStringLiteral("severity")].toInt() == Severity &&
          D[QStringLiteral("message")].toString().contains(Text))
        return true;
    return false;
  };
  const QJsonArray GrammarDiagnostics = Result[QStringLiteral("grammar_diagnostics")].toArray();
  const QJsonArray ScannerDiagnostics = Result[QStringLiteral("scanner_diagnostics")].toArray();
  // The "+" is 13 characters into the needle. Severity 1 is an error in the protocol, 2 a warning.
  EXPECT_TRUE(Has(GrammarDiagnostics, Place(Grammar, QStringLiteral("| PRINT expr +"), 13), 1,
                  QStringLiteral("error in rule")))
      << QJsonDocument(GrammarDiagnostics).toJson().toStdString();
  EXPECT_TRUE(Has(ScannerDiagnostics, Place(Scanner, QStringLiteral("LETTERS")), 2,
                  QStringLiteral("LETTERS")))
      << QJsonDocument(ScannerDiagnostics).toJson().toStdString();

  // Neovim's cursor lines count from 1.
  const auto [DeclLine, DeclColumn] = Place(Grammar, QStringLiteral("%token <Real> NUM"), 14);
  // Only the line is shifted by one; the column counts from 0 on both sides. NUM begins 14
  // characters into the needle.
  EXPECT_EQ(Result[QStringLiteral("definition")].toObject(),
            (QJsonObject{{"file", "calc.y"}, {"line", DeclLine + 1}, {"col", DeclColumn}}));

  QString ExpectedGrammar = Grammar;
  // The word boundaries keep longer names that contain NUM as they are.
  ExpectedGrammar.replace(QRegularExpression(QStringLiteral("\\bNUM\\b")),
                          QStringLiteral("NUMBER"));
  QString ExpectedScanner = Scanner;
  // In the scanner only the returned token is expected to change, not other text with the same
  // letters.
  ExpectedScanner.replace(QStringLiteral("return(NUM)"), QStringLiteral("return(NUMBER)"));
  const auto Lines = [](const QJsonValue& Value) {
    QStringList List;
    for (const QJsonValue& Line : Value.toArray()) List << Line.toString();
    // The buffer arrives as lines without their breaks: "a" and "b" become "a\nb\n", matching a
    // file that ends with a line break.
    return List.join(QLatin1Char('\n')) + QLatin1Char('\n');
  };
  // Whole texts are compared, so a missed occurrence fails the test and so does an edit in the
  // wrong place.
  EXPECT_EQ(Lines(Result[QStringLiteral("grammar_text")]).toStdString(),
            ExpectedGrammar.toStdString());
  EXPECT_EQ(Lines(Result[QStringLiteral("scanner_text")]).toStdString(),
            ExpectedScanner.toStdString());
}

}  // namespace
