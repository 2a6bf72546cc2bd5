// The Run panel's output under long lines: the view shows the first part of a line and a note
// of how much more there is, the output keeps every character for Save Output, also for a real
// program that prints megabytes as one line.
#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "ProgramRun.h"
#include "RunPanel.h"

namespace {

constexpr int Limit = TRunPanel::LineShownLimit;

QString Note(qint64 More) {
  return More == 1 ? QStringLiteral(" \u2026 (1 more character)")
                   : QStringLiteral(" \u2026 (%L1 more characters)").arg(More);
}

QString Block(const TRunPanel& Panel, int Number) {
  return Panel.OutputView->document()->findBlockByNumber(Number).text();
}

TEST(RunPanel, ALongLineShowsItsBeginningAndHowMuchMoreAndIsKeptWhole) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<TProgramRun::TStream, QByteArray>> Chunks;
    QString FirstLine;  // as the view shows it
  };
  const QByteArray A(Limit, 'a');
  const std::vector<TCase> Cases{
      {"a line at the limit", {{TProgramRun::stOutput, A + "\nnext\n"}}, QString::fromLatin1(A)},
      {"one character more",
       {{TProgramRun::stOutput, A + "b\nnext\n"}},
       QString::fromLatin1(A) + Note(1)},
      {"in many pieces, both streams",
       {{TProgramRun::stOutput, QByteArray(Limit - 10, 'a')},
        {TProgramRun::stError, QByteArray(30, 'e')},
        {TProgramRun::stOutput, QByteArray(5000, 'c')},
        {TProgramRun::stOutput, "\nnext\n"}},
       QString(Limit - 10, QLatin1Char('a')) + QString(10, QLatin1Char('e')) + Note(5020)},
      {"a line that ends unfinished",
       {{TProgramRun::stOutput, "next\n" + A + A}},
       QStringLiteral("next")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TRunPanel Panel;
    QString All;
    for (const auto& [Stream, Bytes] : Case.Chunks) {
      Panel.AppendProgramOutput(Stream, Bytes);
      All += QString::fromLatin1(Bytes);
    }
    EXPECT_EQ(Panel.OutputText(), All) << "everything is kept for Save Output";
    EXPECT_EQ(Block(Panel, 0), Case.FirstLine);
    if (Case.FirstLine == QStringLiteral("next")) {
      // The unfinished line's note is there at once, and brought up to date.
      EXPECT_TRUE(Block(Panel, 1).startsWith(QString::fromLatin1(A) + QStringLiteral(" \u2026")));
      QTRY_COMPARE(Block(Panel, 1), QString::fromLatin1(A) + Note(Limit));
    } else {
      EXPECT_EQ(Block(Panel, 1), QStringLiteral("next"));
    }
  }
  // Standard error keeps its mark in the part shown.
  TRunPanel Panel;
  Panel.AppendProgramOutput(TProgramRun::stOutput, QByteArray(Limit - 1, 'a'));
  Panel.AppendProgramOutput(TProgramRun::stError, "ee");
  EXPECT_EQ(Panel.KindAt(Limit - 1), TRunPanel::okError);
  Panel.ClearOutput();
  EXPECT_EQ(Panel.OutputText(), QString());
  Panel.AppendLine(QStringLiteral("short"), TRunPanel::okNote);
  EXPECT_EQ(Panel.ShownText(), QStringLiteral("short\n"));
}

// A real program that writes three megabytes as one line: the view holds a bounded part.
TEST(RunPanel, AProgramsEndlessLineKeepsTheViewSmall) {
  TRunPanel Panel;
  TProgramRun Run;
  QObject::connect(&Run, &TProgramRun::Output, &Panel, &TRunPanel::AppendProgramOutput);
  bool Finished = false;
  QObject::connect(&Run, &TProgramRun::Finished, [&](const TRunResult&) { Finished = true; });
  ASSERT_TRUE(Run.Start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("head -c 3000000 /dev/zero | tr '\\0' x; echo; echo end")},
                        QString(), {}));
  QTRY_VERIFY_WITH_TIMEOUT(Finished, 60000);
  EXPECT_EQ(Panel.OutputText().size(), 3000000 + 5);
  EXPECT_EQ(Block(Panel, 0), QString(Limit, QLatin1Char('x')) + Note(3000000 - Limit));
  EXPECT_EQ(Block(Panel, 1), QStringLiteral("end"));
  EXPECT_LT(Panel.ShownText().size(), Limit + 100);
}

}  // namespace
