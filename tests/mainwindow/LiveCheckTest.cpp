// Checking while typing: the real generator after the pause, and stand-in generators for what
// the real one cannot show (a slow one, one that never ends, one that is missing).
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <csignal>

#include "CompileFixture.h"
#include "Diagnostics.h"
#include "FaultAlloc.h"
#include "FeatureAccess.h"
#include "GrammarModels.h"
#include "LiveCheck.h"
#include "MemoMarkers.h"
#include "MessagesFeature.h"
#include "ProblemsPanel.h"
#include "SourceFile.h"

namespace {

using SB = QsciScintillaBase;

constexpr int CheckWaitMs = 20000;

const QStringList CleanGrammar{"%token NUM", "%%", "expr : expr '+' NUM", "     | NUM ;"};

class LiveCheck : public CompileFixture {
 protected:
  void TearDown() override {
    CompileFixture::TearDown();
    for (const QByteArray& Pid : LoggedPids())
      if (!ProcessGone(Pid)) ::kill(Pid.toInt(), SIGKILL);
  }
  TDCMemo* Memo() const { return Form->MemoYacc; }
  const TMemoMarkers& Marks() const { return Memo()->Markers(); }
  bool WaitFor(const std::function<bool()>& Condition) {
    return QTest::qWaitFor(Condition, CheckWaitMs);
  }
  long Pos(int Line, int Column) const {
    return Memo()->SendScintilla(SB::SCI_POSITIONFROMLINE, Line) + Column;
  }

  // A stand-in "yacc" in the program's generator folder: a shell script with the body given.
  // Each run logs "start PID" and, when it gets to its end, "done PID" to the log.
  void MakeScriptedForm(const QByteArray& Body) {
    const QString Dir = ProgramDir + QStringLiteral("generators");
    ASSERT_TRUE(QDir().mkpath(Dir));
    const QString Script = Dir + QStringLiteral("/yacc");
    WriteBytes(Script, "#!/bin/sh\necho \"start $$\" >> '" + Log().toUtf8() + "'\n" + Body +
                           "\necho \"done $$\" >> '" + Log().toUtf8() + "'\n");
    QFile::setPermissions(Script, QFile::permissions(Script) | QFileDevice::ExeOwner);
    MakeForm(gNone);
  }
  QString Log() const { return Tmp.path() + QStringLiteral("/runs.log"); }
  QList<QByteArray> LogLines() const {
    QFile File(Log());
    if (!File.open(QIODevice::ReadOnly)) return {};
    return File.readAll().split('\n');
  }
  QList<QByteArray> LoggedPids() const {
    QList<QByteArray> Pids;
    for (const QByteArray& Line : LogLines())
      if (Line.startsWith("start ")) Pids << Line.mid(6);
    return Pids;
  }
};

// The real pyacc: an error typed into a saved grammar is marked after the pause, and goes
// when it is fixed. Nothing the user sees moves, and no file appears anywhere of the user's.
TEST_F(LiveCheck, TheRealGeneratorMarksATypedErrorAndClearsItWhenFixed) {
  MakeForm(gReal);
  const QString File = InSource(QStringLiteral("calc.y"));
  WriteSourceFile(File, CleanGrammar, TTextEncoding::teUtf8);
  Script.ChooseFile(File);
  Form->OpenYaccButtonClick(Form.get());
  QSignalSpy Checked(&LiveCheckOf(Form->YaccSlot), &TLiveCheck::Checked);
  ASSERT_TRUE(WaitFor([&] { return Checked.count() == 1; }));  // the opened text is checked
  EXPECT_EQ(Marks().Count(), 0);

  // " %" typed at the end of the third line, then Save before the check ends.
  Memo()->setCursorPosition(2, 19);
  QTest::keyClicks(Memo(), QStringLiteral(" %"));
  EXPECT_TRUE(LiveCheckOf(Form->YaccSlot).Pending());
  Form->SaveYaccButtonClick(Form.get());
  Memo()->SendScintilla(SB::SCI_SETSEL, Pos(0, 1), Pos(1, 1));
  const long Anchor = Memo()->SendScintilla(SB::SCI_GETANCHOR);
  const long Current = Memo()->SendScintilla(SB::SCI_GETCURRENTPOS);

  ASSERT_TRUE(WaitFor([&] { return Marks().Count() == 1; }));
  EXPECT_EQ(Marks().Mark(0).Line, 2);
  EXPECT_EQ(Marks().Mark(0).Column, 20);
  EXPECT_EQ(Marks().Mark(0).Text, "error in rule");
  EXPECT_EQ(Memo()->SendScintilla(SB::SCI_GETANCHOR), Anchor);
  EXPECT_EQ(Memo()->SendScintilla(SB::SCI_GETCURRENTPOS), Current);
  EXPECT_FALSE(Form->YaccSlot.Modified());
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Count().Errors, 1);
  EXPECT_TRUE(Form->MemoYaccMsg->Lines().isEmpty());

  // Fixed: the mark goes after the next pause.
  Memo()->setCursorPosition(2, 21);
  QTest::keyClick(Memo(), Qt::Key_Backspace);
  QTest::keyClick(Memo(), Qt::Key_Backspace);
  ASSERT_TRUE(WaitFor([&] {
    return Marks().Count() == 0 && !LiveCheckOf(Form->YaccSlot).Pending() &&
           !LiveCheckOf(Form->YaccSlot).Running();
  }));
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Count().Errors, 0);

  EXPECT_EQ(QDir(SourceDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"calc.y"});
  EXPECT_TRUE(ProgramFiles().isEmpty());
  EXPECT_EQ(ReadTextLines(File).value(2), "expr : expr '+' NUM %");  // as saved
}

// The grammar model's "$3 is past the end" and the generator's "range error" on the same $3
// are one fault: the model's warning shows until the generator has said it in its own words.
TEST_F(LiveCheck, TheModelsDollarWarningGivesWayToTheGeneratorsRangeError) {
  MakeForm(gReal);
  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();  // off: only the model speaks
  Memo()->SetLines({"%token A B", "%%", "s : A B { $$ := $3; } ;"});
  TDiagnostics& Diagnostics = DiagnosticsOf(Form->YaccSlot);
  ASSERT_TRUE(WaitFor([&] { return Diagnostics.Count().Warnings == 1; }));
  ASSERT_EQ(Marks().Count(), 1);
  EXPECT_EQ(Marks().Mark(0).Column, 17);  // on the number, as the generator places it

  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();  // on: the text is checked
  ASSERT_TRUE(WaitFor([&] { return Diagnostics.Count().Errors == 1; }));
  ASSERT_EQ(Diagnostics.Items().size(), 1u);
  EXPECT_EQ(Diagnostics.Items()[0].Message.Text, "range error");
  EXPECT_EQ(Diagnostics.Count().Warnings, 0);
  ASSERT_EQ(Marks().Count(), 1);
  EXPECT_EQ(Marks().Mark(0).Severity, TMarkSeverity::msError);
}

// The window's messages say why, as zarn-check's do: a scanner whose definition cannot be a
// pattern gets the model's error on the definition and, on the generator's error where it
// stopped, the definition as its related place; the start symbol that derives no sentence is
// an error the generator never gives.
TEST_F(LiveCheck, TheGeneratorsErrorsCarryTheCausesTheModelSees) {
  MakeForm(gReal);
  TDocumentSlot& Lex = Form->LexSlot;
  Lex.Memo->SetLines({"D [0-9", "L [a-z]+", "%%", "{D}+ return(1);", "{L} return(2);"});
  TDiagnostics& Diagnostics = DiagnosticsOf(Lex);
  ASSERT_TRUE(WaitFor([&] { return Diagnostics.Count().Errors == 2; }));
  std::vector<std::string> Seen;
  for (const TDiagnostic& Item : Diagnostics.Items()) {
    Seen.push_back(std::to_string(Item.Message.Line) + ":" + std::to_string(Item.Message.Column) +
                   " " + Item.Message.Text);
    for (const TRelatedPlace& R : Item.Message.Related)
      Seen.push_back("  " + std::to_string(R.Line) + ":" + std::to_string(R.Column) + " " + R.Text);
  }
  EXPECT_EQ(Seen,
            (std::vector<std::string>{
                "1:3 the definition D cannot be a pattern: the character class [ is not closed",
                "4:16 syntax error",
                "  1:3 the definition D on line 1 is not closed: the character class [ is "
                "not closed"}));
  // The mark's text names the cause under the message.
  QStringList Texts;
  for (int I = 0; I < Lex.Memo->Markers().Count(); ++I) Texts << Lex.Memo->Markers().Mark(I).Text;
  EXPECT_TRUE(
      Texts.contains("syntax error\n    line 1: the definition D on line 1 is not closed: "
                     "the character class [ is not closed"))
      << Texts.join('|').toStdString();

  Memo()->SetLines({"%token NUM", "%%", "input : input line ;", "line : NUM ;"});
  TDiagnostics& Grammar = DiagnosticsOf(Form->YaccSlot);
  ASSERT_TRUE(WaitFor([&] { return Grammar.Count().Errors == 1; }));
  ASSERT_EQ(Grammar.Items().size(), 1u);
  EXPECT_EQ(Grammar.Items()[0].Message.Code, "no-sentence");
  EXPECT_EQ(Grammar.Items()[0].Message.Line, 3);
}

// A check still running when the text changes is ended, and its result never shows: the
// stand-in takes a second and prints the source as its output, so each text says which
// messages it gets.
TEST_F(LiveCheck, AChangeEndsTheRunningCheckAndItsResultIsDropped) {
  MakeScriptedForm("sleep 1\ncat \"$1\"");
  std::vector<QStringList> Shown;  // the mark texts after every change of the diagnostics
  QObject::connect(&DiagnosticsOf(Form->YaccSlot), &TDiagnostics::Changed, [&] {
    QStringList Texts;
    for (int I = 0; I < Marks().Count(); ++I) Texts << Marks().Mark(I).Text;
    Shown.push_back(Texts);
  });
  Memo()->insert(QStringLiteral("1: one\n   ^\n\t111: stale"));
  ASSERT_TRUE(WaitFor([&] { return LoggedPids().size() == 1; }));
  ASSERT_TRUE(LiveCheckOf(Form->YaccSlot).Running());

  Memo()->SendScintilla(SB::SCI_SETSEL, Pos(2, 6), Pos(2, 11));
  Memo()->replaceSelectedText(QStringLiteral("fresh"));
  EXPECT_TRUE(WaitFor([&] { return !LiveCheckOf(Form->YaccSlot).Running(); }));  // ended at once
  EXPECT_TRUE(LiveCheckOf(Form->YaccSlot).Pending());  // and the pause runs for the new text
  ASSERT_TRUE(WaitFor([&] { return Marks().Count() == 1; }));
  EXPECT_EQ(Marks().Mark(0).Text, "fresh");

  const QList<QByteArray> Pids = LoggedPids();
  ASSERT_EQ(Pids.size(), 2);
  EXPECT_FALSE(LogLines().contains("done " + Pids[0]));  // the first never got to its end
  EXPECT_TRUE(LogLines().contains("done " + Pids[1]));
  EXPECT_TRUE(ProcessGone(Pids[0]));
  for (const QStringList& Texts : Shown) EXPECT_FALSE(Texts.contains("stale"));
}

TEST_F(LiveCheck, ACheckPastItsTimeIsEndedAndThePanelSaysSo) {
  MakeScriptedForm("sleep 60");
  LiveCheckOf(Form->YaccSlot).SetTimeoutMs(1000);
  Form->show();
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  Memo()->insert(QStringLiteral("%%"));
  ASSERT_TRUE(WaitFor([&] { return !DiagnosticsOf(Form->YaccSlot).Notice().isEmpty(); }));
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Notice(), "The check was ended after 1 second");
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->NoticeLabel->text(),
            "Yacc: The check was ended after 1 second");
  EXPECT_FALSE(LiveCheckOf(Form->YaccSlot).Running());
  ASSERT_EQ(LoggedPids().size(), 1);
  EXPECT_TRUE(ProcessGone(LoggedPids()[0]));
}

// A generator that is not installed is named once; typing on starts no further checks, and no
// dialog is shown. Turning checking off and on again tries once more.
TEST_F(LiveCheck, AMissingGeneratorIsSaidOnceWithoutADialog) {
  TEnvVar Missing("ZARN_YACC", QByteArray("zarn-no-such-generator"));
  MakeForm(gReal);
  QSignalSpy Checked(&LiveCheckOf(Form->YaccSlot), &TLiveCheck::Checked);
  Memo()->insert(QStringLiteral("%%"));
  ASSERT_TRUE(WaitFor([&] { return Checked.count() == 1; }));
  const QString Notice = DiagnosticsOf(Form->YaccSlot).Notice();
  EXPECT_TRUE(Notice.contains("zarn-no-such-generator")) << Notice.toStdString();
  Memo()->insert(QStringLiteral(" "));
  EXPECT_FALSE(LiveCheckOf(Form->YaccSlot).Pending());
  EXPECT_TRUE(Script.Shown().empty());

  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();
  EXPECT_TRUE(DiagnosticsOf(Form->YaccSlot).Notice().isEmpty());
  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();
  ASSERT_TRUE(WaitFor([&] { return Checked.count() == 2; }));
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Notice(), Notice);
}

TEST_F(LiveCheck, TurnedOffNoCheckRuns) {
  MakeScriptedForm("cat \"$1\"");
  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();  // off, for both pages
  Memo()->insert(QStringLiteral("1: one\n   ^\n\t111: message"));
  Form->LexSlot.Memo->insert(QStringLiteral("%%"));
  EXPECT_FALSE(LiveCheckOf(Form->YaccSlot).Pending());
  EXPECT_FALSE(LiveCheckOf(Form->LexSlot).Pending());
  // On again: the text is checked without another change.
  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();
  ASSERT_TRUE(WaitFor([&] { return Marks().Count() == 1; }));
  EXPECT_EQ(LoggedPids().size(), 1u);
}

// Output no generator should print: binary garbage, then most of a megabyte of messages on
// lines far past the end of a two-line text. The marks stay inside the text; of the thirty
// thousand messages of one kind the first hundred are shown and one counts the rest, while the
// count is all of them.
TEST_F(LiveCheck, OutputPastTheTextOrGarbageMarksNothingOutsideIt) {
  MakeScriptedForm(
      "head -c 200000 /dev/urandom\n"
      "i=0; while [ $i -lt 30000 ]; do printf '%d: x\\n          ^\\n\\t111: far\\n' "
      "$((i + 100)); i=$((i + 1)); done");
  QSignalSpy Checked(&LiveCheckOf(Form->YaccSlot), &TLiveCheck::Checked);
  Memo()->insert(QStringLiteral("%%\nab"));
  ASSERT_TRUE(WaitFor([&] { return Checked.count() == 1; }));
  ASSERT_GE(Marks().Count(), 100);
  ASSERT_LT(Marks().Count(), 200);
  const TDiagnostics& Diagnostics = DiagnosticsOf(Form->YaccSlot);
  // (The garbage before them may swallow the first.)
  EXPECT_GE(Diagnostics.Count().Errors, 29999);
  const auto More = std::find_if(Diagnostics.Items().begin(), Diagnostics.Items().end(),
                                 [](const TDiagnostic& D) { return D.Message.Omitted > 0; });
  ASSERT_NE(More, Diagnostics.Items().end());
  EXPECT_EQ(More->Message.Code, "111");
  EXPECT_EQ(More->Message.Omitted, Diagnostics.Count().Errors - 100);
  EXPECT_EQ(More->Message.Text,
            std::to_string(More->Message.Omitted) + " more errors \"111\" not shown");
  EXPECT_EQ(More->Mark, -1);
  for (const TMarkPlace& Place : Marks().Places()) {
    ASSERT_EQ(Place.Line, 1);
    ASSERT_LE(Place.Column, 2);
  }
  EXPECT_EQ(Memo()->text(), "%%\nab");
}

// Memory that runs out in a background task (the live check, the grammar model) ends that task
// and the Problems panel says so, without a dialog, until a check succeeds; the editing goes
// on. A text past the size limit is not checked in the background, and the panel says why.
TEST_F(LiveCheck, MemoryThatRunsOutOrATooLargeTextEndsTheTaskNotTheEditing) {
  MakeForm(gReal);
  Form->show();
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  TGrammarModels& Models = *Feature<TGrammarFeature>(*Form).GrammarModels;
  // A long line for the check's copies, many rules for the model's tables: large allocations.
  QStringList Lines{QStringLiteral("%token NUM"), QStringLiteral("%%"),
                    QStringLiteral("input : NUM ; (* ") + QString(300 * 1024, QLatin1Char(' ')) +
                        QStringLiteral(" *)")};
  // (Its warnings are capped at a hundred of a kind: the tables, not the warnings, are large.)
  for (int I = 0; I < 8000; ++I) Lines << QStringLiteral("r%1 : NUM ;").arg(I);
  Memo()->SetLines(Lines);
  ASSERT_TRUE(WaitFor([&] {
    return !LiveCheckOf(Form->YaccSlot).Pending() && !LiveCheckOf(Form->YaccSlot).Running() &&
           !Models.Busy();
  }));
  {
    const TAllocationFault Fault(128 * 1024);
    LiveCheckOf(Form->YaccSlot).CheckNow();
    Models.BuildNow();
    ASSERT_TRUE(WaitFor([&] { return !Models.Busy() && !LiveCheckOf(Form->YaccSlot).Running(); }));
  }
  const QString Check = OutOfMemoryText(QStringLiteral("check"));
  const QString Model = OutOfMemoryText(QStringLiteral("grammar check"));
  const QString Both = DiagnosticsOf(Form->YaccSlot).Notice();
  EXPECT_TRUE(Both.contains(Check) && Both.contains(Model)) << "[" << Both.toStdString() << "]";
  EXPECT_TRUE(WaitFor([&] {
    return Feature<TMessagesFeature>(*Form).ProblemsPanel->NoticeLabel->text().contains(Check);
  }));
  EXPECT_TRUE(Script.Shown().empty()) << "a dialog";
  EXPECT_FALSE(LiveCheckOf(Form->YaccSlot).Running());

  // The editing went on; the next change checks again, and a check that succeeds says nothing.
  Memo()->insert(QStringLiteral("\n"));
  ASSERT_TRUE(WaitFor([&] { return DiagnosticsOf(Form->YaccSlot).Notice().isEmpty(); }))
      << DiagnosticsOf(Form->YaccSlot).Notice().toStdString();

  LiveCheckOf(Form->YaccSlot).SetSizeLimit(1000);
  Models.SetSizeLimit(1000);
  Memo()->insert(QStringLiteral(" "));
  ASSERT_TRUE(WaitFor([&] {
    return !LiveCheckOf(Form->YaccSlot).Pending() && !Models.Busy() &&
           !DiagnosticsOf(Form->YaccSlot).Notice().isEmpty();
  }));
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Notice(),
            TooLargeText(1000) + QStringLiteral("; ") + TooLargeText(1000));
  EXPECT_TRUE(TooLargeText(50 << 20).startsWith(
      QStringLiteral("The document is larger than 50 MB: it is not checked while you type")));
  EXPECT_FALSE(LiveCheckOf(Form->YaccSlot).Running());
}

}  // namespace

namespace {

// A generator that ends without a message of a place has failed, and the window says so as an
// error of that check, with a count and in the Problems panel, as zarn-check does; for the
// check while typing and for Ctrl+F9 alike.
TEST_F(LiveCheck, AGeneratorThatFailsWithoutAMessageIsAnError) {
  const struct {
    QByteArray Body;
    QString Text;
    QString CompileText;  // the compile runs the script through a shell, which ends by itself
  } Cases[] = {
      {"echo 'some words'; exit 1", QStringLiteral("the generator failed with status 1"),
       QStringLiteral("the generator failed with status 1")},
      {"kill -9 $$", QStringLiteral("the generator was ended by a signal"),
       QStringLiteral("the generator failed with status 137")},
      {"true", QStringLiteral("the generator wrote nothing"),
       QStringLiteral("the generator wrote nothing")},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Body.toStdString());
    MakeScriptedForm(Case.Body);
    LiveCheckOf(Form->YaccSlot).SetPauseMs(0);  // no need to wait for the pause
    QSignalSpy Checked(&LiveCheckOf(Form->YaccSlot), &TLiveCheck::Checked);
    Memo()->insert(QStringLiteral("%token A\n%%\ns : A ;"));
    ASSERT_TRUE(WaitFor([&] { return Checked.count() == 1; }));
    const TDiagnostics& Diagnostics = DiagnosticsOf(Form->YaccSlot);
    ASSERT_EQ(Diagnostics.Items().size(), 1u);
    const TMessage& Failure = Diagnostics.Items()[0].Message;
    EXPECT_EQ(Failure.Severity, TSeverity::svError);
    EXPECT_EQ(Failure.Code, "exit");
    EXPECT_EQ(QString::fromStdString(Failure.Text), Case.Text);
    EXPECT_EQ(ProblemCountText(Diagnostics.Count()), "1 error");

    // The compile of the same text says the same.
    Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();  // off: only the compile
    DiagnosticsOf(Form->YaccSlot).Clear();
    Form->PageControl1->setCurrentWidget(Form->SheetYacc);
    Form->Compile1->trigger();
    ASSERT_EQ(Diagnostics.Items().size(), 1u);
    EXPECT_EQ(QString::fromStdString(Diagnostics.Items()[0].Message.Text), Case.CompileText);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Feature<TMessagesFeature>(*Form).Problems1->trigger();
    EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->CountLabel->text(), "1 error");
    Form.reset();
  }
}

}  // namespace
