// The grammar's conflicts in the window: marks on their rules, the Problems panel's count, the
// Conflicts panel, and choosing a conflict; with the real pyacc after a compile and while typing,
// and stand-in generators for listings that cannot be used.
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "CompileFixture.h"
#include "ConflictsPanel.h"
#include "Diagnostics.h"
#include "FeatureAccess.h"
#include "GrammarConflicts.h"
#include "LiveCheck.h"
#include "MemoMarkers.h"
#include "MemoRanges.h"
#include "ProblemsPanel.h"
#include "SourceFile.h"

namespace {

using SB = QsciScintillaBase;

constexpr int WaitMs = 20000;

// The dangling else: after "IF X THEN stmt", an ELSE can be shifted or the shorter rule reduced.
const QStringList DanglingElse{
    "%token IF THEN ELSE X",           "%%",       "stmt : IF X THEN stmt",
    "     | IF X THEN stmt ELSE stmt", "     | X", "     ;"};
const char* const DanglingConflict = "shift/reduce conflict in state 6 on ELSE";

class Conflicts : public CompileFixture {
 protected:
  void ShowForm(TGenerators Generators) {
    MakeForm(Generators);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  TDCMemo* Memo() const { return Form->MemoYacc; }
  const TGrammarConflicts& Found() const { return ConflictsOf(Form->YaccSlot); }
  bool WaitFor(const std::function<bool()>& Condition) {
    return QTest::qWaitFor(Condition, WaitMs);
  }
  void OpenGrammar(const QString& Name, const QStringList& Lines) {
    const QString File = InSource(Name);
    WriteSourceFile(File, Lines, TTextEncoding::teUtf8);
    Script.ChooseFile(File);
    Form->OpenYaccButtonClick(Form.get());
  }
  // The marks as "line:column text" (0-based, the first line of the text).
  QStringList MarkList() const {
    QStringList Marks;
    const TMemoMarkers& M = Memo()->Markers();
    for (int I = 0; I < M.Count(); ++I)
      Marks << QStringLiteral("%1:%2 %3")
                   .arg(M.Place(I).Line)
                   .arg(M.Place(I).Column)
                   .arg(M.Mark(I).Text.section(QLatin1Char('\n'), 0, 0));
    return Marks;
  }
  QString TextOf(const TMemoRange& Range) const {
    return Memo()->text().toUtf8().mid(Range.From, Range.To - Range.From);
  }
  static QStringList Row(const QTreeWidgetItem* Item) {
    QStringList Cells;
    for (int C = 0; C < Item->columnCount(); ++C) Cells << Item->text(C);
    return Cells;
  }
};

// A compile with the user's Verbose switch off: the listing is made privately in the background,
// the conflict is marked on its rule and listed once, and choosing it selects the rule reduced
// and highlights the rule that shifts, also after an edit above them. With Verbose on the
// compile's own listing is read.
TEST_F(Conflicts, ACompileMarksTheConflictAndChoosingItSelectsBothRules) {
  ShowForm(gReal);
  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();  // off: only the compile speaks
  OpenGrammar(QStringLiteral("dangle.y"), DanglingElse);
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Form->Compile1->trigger();
  const QStringList Pane = Form->MemoYaccMsg->Lines();
  ASSERT_FALSE(Pane.isEmpty());
  EXPECT_EQ(Pane.last(), "$dangle.lst:");  // no listing in the pane
  ASSERT_TRUE(WaitFor([&] { return Found().State() == TConflictState::stFound; }));

  EXPECT_EQ(MarkList(), QStringList{QStringLiteral("2:7 ") + DanglingConflict});
  EXPECT_EQ(Memo()->Markers().Mark(0).Severity, TMarkSeverity::msWarning);
  // Counted once: the listing's conflict stands for the generator's summary line.
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->CountLabel->text(),
            "1 shift/reduce conflict");
  ASSERT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->List->topLevelItemCount(), 1);
  EXPECT_EQ(Row(Feature<TMessagesFeature>(*Form).ProblemsPanel->List->topLevelItem(0)),
            (QStringList{"Yacc", "3:8", "warning", DanglingConflict}));
  EXPECT_FALSE(Feature<TMessagesFeature>(*Form).ProblemsPanel->NoticeLabel->isVisible());
  // F8 goes to it.
  Memo()->setCursorPosition(0, 0);
  QTest::keyClick(Memo(), Qt::Key_F8);
  int Line = 0, Index = 0;
  Memo()->getCursorPosition(&Line, &Index);
  EXPECT_EQ(std::make_pair(Line, Index), std::make_pair(2, 7));

  Feature<TConflictsFeature>(*Form).Conflicts1->trigger();
  ASSERT_TRUE(Feature<TConflictsFeature>(*Form).ConflictsPanel->isVisible());
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->SummaryLabel->text(),
            "1 shift/reduce conflict");
  QTreeWidget* List = Feature<TConflictsFeature>(*Form).ConflictsPanel->List;
  ASSERT_EQ(List->topLevelItemCount(), 1);
  QTreeWidgetItem* Entry = List->topLevelItem(0);
  EXPECT_EQ(Row(Entry), (QStringList{"3", "stmt : IF X THEN stmt", DanglingConflict}));
  QStringList Details;
  for (int I = 0; I < Entry->childCount(); ++I) Details << Entry->child(I)->text(0);
  ASSERT_GE(Details.size(), 5);
  EXPECT_EQ(Details.mid(0, 5),
            (QStringList{"rule 1 (line 3): stmt : IF X THEN stmt",
                         "competes with shifting ELSE in rule 2 (line 4): stmt : IF X THEN stmt "
                         "ELSE stmt",
                         "example: IF X THEN IF X THEN stmt \u2022 ELSE",
                         "reduced first: IF X THEN (IF X THEN stmt) ELSE \u2026",
                         "shifted first, as the generator does: IF X THEN (IF X THEN stmt ELSE "
                         "\u2026)"}));

  // A line typed above the rules, then a click on the example while the Lex page is shown.
  Memo()->setCursorPosition(1, 0);
  QTest::keyClick(Memo(), Qt::Key_Return);
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  QTreeWidgetItem* Example = Entry->child(2);
  List->scrollToItem(Example);
  // On its text's start: the row is wider than the narrow panel.
  QTest::mouseClick(
      List->viewport(), Qt::LeftButton, Qt::NoModifier,
      QPoint(List->visualItemRect(Example).x() + 8, List->visualItemRect(Example).center().y()));
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);
  EXPECT_EQ(Memo()->selectedText(), "IF X THEN stmt");
  int FromLine = 0, FromIndex = 0, ToLine = 0, ToIndex = 0;
  Memo()->getSelection(&FromLine, &FromIndex, &ToLine, &ToIndex);
  EXPECT_EQ(FromLine, 3);
  const std::vector<TMemoRange> Highlighted = Found().Ranges().Highlighted();
  ASSERT_EQ(Highlighted.size(), 1u);
  EXPECT_EQ(TextOf(Highlighted[0]), "IF X THEN stmt ELSE stmt");
  EXPECT_TRUE(Memo()->hasFocus());

  // Enter on the entry itself does the same.
  Memo()->setCursorPosition(0, 0);
  List->setFocus();
  List->setCurrentItem(Entry);
  QTest::keyClick(List, Qt::Key_Return);
  EXPECT_EQ(Memo()->selectedText(), "IF X THEN stmt");

  // Only the designed unit beside the source; nothing of a listing anywhere of the user's.
  EXPECT_EQ(QDir(SourceDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"dangle.pas", "dangle.y"}));
  EXPECT_EQ(ProgramFiles(), QStringList{"output.txt"});

  // With Verbose the compile's own listing is read at once, and placed as designed.
  Form->Verbose->click();
  Form->Compile1->trigger();
  EXPECT_FALSE(Found().Searching());
  EXPECT_EQ(Found().State(), TConflictState::stFound);
  EXPECT_EQ(MarkList(), QStringList{QStringLiteral("3:7 ") + DanglingConflict});
  EXPECT_TRUE(QFile::exists(InSource(QStringLiteral("dangle.lst"))));
  EXPECT_TRUE(Script.MessageTexts().isEmpty());

  // A text deleted to the last character has no conflicts left.
  Memo()->SendScintilla(SB::SCI_SELECTALL);
  Memo()->removeSelectedText();
  ASSERT_TRUE(WaitFor([&] { return Found().State() == TConflictState::stNotChecked; }));
  EXPECT_EQ(Memo()->Markers().Count(), 0);
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->List->topLevelItemCount(), 0);
}

// Checking while typing finds the same conflict on its own; declaring the precedences that
// settle it clears the marks and both panels.
TEST_F(Conflicts, LiveCheckingMarksTheSameConflictAndAFixClearsIt) {
  ShowForm(gReal);
  Feature<TConflictsFeature>(*Form).Conflicts1->trigger();
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->SummaryLabel->text(),
            "Not checked yet: compile the grammar, or type with checking on");
  OpenGrammar(QStringLiteral("dangle.y"), DanglingElse);
  ASSERT_TRUE(WaitFor([&] { return Found().State() == TConflictState::stFound; }));
  EXPECT_EQ(MarkList(), QStringList{QStringLiteral("2:7 ") + DanglingConflict});
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Count().ShiftReduceConflicts, 1);
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->List->topLevelItemCount(), 1);

  Memo()->setCursorPosition(1, 0);
  Memo()->insert(QStringLiteral("%nonassoc THEN\n%nonassoc ELSE\n"));
  ASSERT_TRUE(WaitFor([&] {
    return Memo()->Markers().Count() == 0 && Found().State() == TConflictState::stFound &&
           !LiveCheckOf(Form->YaccSlot).Pending() && !LiveCheckOf(Form->YaccSlot).Running();
  }));
  EXPECT_TRUE(Found().Findings().empty());
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->SummaryLabel->text(), "No conflicts");
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->List->topLevelItemCount(), 0);
  EXPECT_EQ(ProblemCountText(DiagnosticsOf(Form->YaccSlot).Count()), "No problems");
  EXPECT_EQ(QDir(SourceDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"dangle.y"});
}

// The panel lists by rule line with the rule's text beside the conflict, and advises on a
// reduce/reduce conflict too; a conflict through a symbol without rules says so, fix first.
TEST_F(Conflicts, ThePanelListsByRuleLineWithTheRulesTextAndAdvice) {
  ShowForm(gReal);
  Feature<TConflictsFeature>(*Form).Conflicts1->trigger();
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Memo()->SetLines({"%token ID NUM", "%left PLUS", "%%", "s : names | ids | e ;", "names : ID ;",
                    "ids : ID ;", "e : e PLUS e | e POW e | NUM ;"});
  ASSERT_TRUE(WaitFor([&] {
    return Found().State() == TConflictState::stFound && Found().Findings().size() == 2 &&
           !LiveCheckOf(Form->YaccSlot).Pending() && !LiveCheckOf(Form->YaccSlot).Running();
  }));
  QTreeWidget* List = Feature<TConflictsFeature>(*Form).ConflictsPanel->List;
  ASSERT_EQ(List->topLevelItemCount(), 2);
  EXPECT_EQ(Row(List->topLevelItem(0)).mid(0, 2), (QStringList{"6", "ids : ID"}));
  EXPECT_EQ(Row(List->topLevelItem(1)).mid(0, 2), (QStringList{"7", "e : e POW e"}));
  EXPECT_TRUE(Row(List->topLevelItem(0))[2].startsWith("reduce/reduce conflict in state"));
  EXPECT_TRUE(
      Row(List->topLevelItem(1))[2].endsWith("this conflict comes from POW, which has no rule"))
      << Row(List->topLevelItem(1))[2].toStdString();
  QStringList Reduce, Pow;
  for (int I = 0; I < List->topLevelItem(0)->childCount(); ++I)
    Reduce << List->topLevelItem(0)->child(I)->text(0);
  for (int I = 0; I < List->topLevelItem(1)->childCount(); ++I)
    Pow << List->topLevelItem(1)->child(I)->text(0);
  EXPECT_TRUE(Reduce.last().startsWith("The generator prefers rule 4, the earlier one, so rule 5"))
      << Reduce.join('\n').toStdString();
  ASSERT_GE(Pow.size(), 2);
  EXPECT_EQ(Pow[1],
            "declare POW with %token POW or give it a rule; the conflict comes from the "
            "generator taking it for a nonterminal without rules");
}

// Choosing a conflict keeps the selected rule (the caret) in view, whichever side the competing
// rule is on and however far; the competing rule comes into view too where both fit. A check
// that ends just after the choice keeps the competing rule's highlight; a change of the conflicts
// clears it.
TEST_F(Conflicts, ChoosingAConflictKeepsItsRuleInViewAndItsHighlightThroughAnEqualCheck) {
  // The rules on lines Before + 2 and Before + Gap + 3 (0-based).
  const auto Grammar = [](int Before, const char* First, int Gap, const char* Second) {
    return QStringList{"%token IF THEN ELSE X", "%%"} + QStringList(Before, QString()) +
           QStringList{QStringLiteral("stmt : ") + First} + QStringList(Gap, QString()) +
           QStringList{QStringLiteral("     | ") + Second, "     | X", "     ;"};
  };
  const char* const Short = "IF X THEN stmt";
  const char* const Long = "IF X THEN stmt ELSE stmt";
  const struct {
    const char* Name;
    QStringList Lines;
    int RuleLine;       // the rule reduced, which the choice selects
    int CompetingLine;  // -1: too far to show with it
  } Cases[] = {
      {"below", Grammar(0, Short, 150, Long), 2, -1},
      {"above", Grammar(0, Long, 150, Short), 153, -1},
      {"near", Grammar(100, Short, 6, Long), 102, 109},
  };
  ShowForm(gReal);
  Form->resize(900, 800);
  Feature<TConflictsFeature>(*Form).Conflicts1->trigger();
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  ASSERT_TRUE(WaitFor([&] { return Memo()->SendScintilla(SB::SCI_LINESONSCREEN) >= 10; }));
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Memo()->SetLines(Case.Lines);
    ASSERT_TRUE(WaitFor([&] {
      return Found().State() == TConflictState::stFound && Found().Findings().size() == 1 &&
             !LiveCheckOf(Form->YaccSlot).Pending() && !LiveCheckOf(Form->YaccSlot).Running();
    }));
    const long OnScreen = Memo()->SendScintilla(SB::SCI_LINESONSCREEN);
    ASSERT_LT(OnScreen, 150);
    QTreeWidget* List = Feature<TConflictsFeature>(*Form).ConflictsPanel->List;
    ASSERT_EQ(List->topLevelItemCount(), 1);

    // A space typed at the end starts a check; the choice, from the top of the text, comes
    // before it ends.
    QSignalSpy Checked(&LiveCheckOf(Form->YaccSlot), &TLiveCheck::Checked);
    Memo()->SendScintilla(SB::SCI_APPENDTEXT, 1, " ");
    Memo()->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, 0);
    Feature<TConflictsFeature>(*Form).ConflictsPanel->Choose(List->topLevelItem(0));
    int FromLine = 0, FromIndex = 0, ToLine = 0, ToIndex = 0;
    Memo()->getSelection(&FromLine, &FromIndex, &ToLine, &ToIndex);
    EXPECT_EQ(FromLine, Case.RuleLine);
    const long First = Memo()->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
    EXPECT_LE(First, Case.RuleLine);
    EXPECT_LT(Case.RuleLine, First + OnScreen);
    if (Case.CompetingLine >= 0) {
      EXPECT_LE(First, Case.CompetingLine);
      EXPECT_LT(Case.CompetingLine, First + OnScreen);
    }
    ASSERT_EQ(Found().Ranges().Highlighted().size(), 1u);
    ASSERT_TRUE(Checked.wait(WaitMs));
    ASSERT_EQ(Found().Findings().size(), 1u);
    const std::vector<TMemoRange> Kept = Found().Ranges().Highlighted();
    ASSERT_EQ(Kept.size(), 1u);
    EXPECT_EQ(TextOf(Kept[0]), Long);

    // Precedences settle the conflict: nothing is left to highlight.
    Memo()->setCursorPosition(1, 0);
    Memo()->insert(QStringLiteral("%nonassoc THEN\n%nonassoc ELSE\n"));
    ASSERT_TRUE(WaitFor(
        [&] { return Found().State() == TConflictState::stFound && Found().Findings().empty(); }));
    EXPECT_TRUE(Found().Ranges().Highlighted().empty());
  }
}

// What the panels say when there is nothing to list, with a stand-in "yacc" whose listing (or
// output) cannot be explained. None of it marks anything.
struct TUnusableCase {
  const char* Name;
  const char* Script;  // the stand-in's body; $1 is the source
  int TimeoutMs;       // of the check while typing
  const char* Summary;
  const char* Notice;  // the Problems panel's notice line
  int Counted;         // shift/reduce conflicts: the generator's summary counts when nothing else
};

class ConflictsUnusable : public Conflicts, public testing::WithParamInterface<TUnusableCase> {};

TEST_P(ConflictsUnusable, ThePanelsSaySoAndNothingIsMarked) {
  const TUnusableCase& Case = GetParam();
  const QString Dir = ProgramDir + QStringLiteral("generators");
  ASSERT_TRUE(QDir().mkpath(Dir));
  const QString Stand = Dir + QStringLiteral("/yacc");
  WriteBytes(Stand, QByteArray("#!/bin/sh\n") + Case.Script + "\n");
  QFile::setPermissions(Stand, QFile::permissions(Stand) | QFileDevice::ExeOwner);
  MakeForm(gNone);
  LiveCheckOf(Form->YaccSlot).SetTimeoutMs(Case.TimeoutMs);
  Form->show();
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  Feature<TConflictsFeature>(*Form).Conflicts1->trigger();
  QSignalSpy Checked(&LiveCheckOf(Form->YaccSlot), &TLiveCheck::Checked);
  Memo()->SetLines(DanglingElse);
  ASSERT_TRUE(WaitFor([&] { return Checked.count() == 1; }));
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->SummaryLabel->text().toStdString(),
            Case.Summary);
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->List->topLevelItemCount(), 0);
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->NoticeLabel->text().toStdString(),
            Case.Notice);
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Count().ShiftReduceConflicts, Case.Counted);
  for (int I = 0; I < Memo()->Markers().Count(); ++I)
    EXPECT_EQ(Memo()->Markers().Mark(I).Severity, TMarkSeverity::msError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConflictsUnusable,
    testing::Values(
        TUnusableCase{"NoListing", "echo '1 shift/reduce conflicts.'", 5000,
                      "The conflicts could not be found: the generator wrote no listing",
                      "Yacc: The conflicts could not be found: the generator wrote no listing", 1},
        TUnusableCase{"GarbageListing",
                      "printf 'state 0:\\n\\tshift 99999\\n' > \"${1%.y}.lst\"; "
                      "echo '1 shift/reduce conflicts.'",
                      5000,
                      "The conflicts could not be found: the listing cannot be read: line 2: a "
                      "conflict outside a state's conflicts: \" shift 99999\"",
                      "Yacc: The conflicts could not be found: the listing cannot be read: line 2: "
                      "a conflict outside a state's conflicts: \" shift 99999\"",
                      1},
        TUnusableCase{"GrammarErrors",
                      "printf '3: stmt\\n   ^\\n\\t111: error in rule\\n' | tee \"${1%.y}.lst\"",
                      5000, "The grammar has errors: its conflicts are shown once it has none", "",
                      0},
        TUnusableCase{"CheckTimedOut", "sleep 60", 1000,
                      "The last check failed: The check was ended after 1 second",
                      "Yacc: The check was ended after 1 second", 0}),
    [](const testing::TestParamInfo<TUnusableCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
