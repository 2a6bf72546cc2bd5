// The window's dock panels with the keyboard (opening one, choosing a row, going back to the
// editor, going round the panes), and the editor's caret kept in view when a panel opens.
#include <QDockWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "CompileFixture.h"
#include "ConflictsPanel.h"
#include "Diagnostics.h"
#include "FeatureAccess.h"
#include "OutlinePanel.h"
#include "ProblemsPanel.h"
#include "ReferencesPanel.h"
#include "RunPanel.h"

namespace {

using SB = QsciScintillaBase;

// Drives the dock panels as a keyboard user would and checks which widget has the focus, where the
// caret is and what the editor shows. The fixture builds the window with live checking off, shows
// it and waits until it is active, because Qt reports no focus widget for an inactive application.
// Tests then open panels through their actions and send keys to whatever holds the focus, so a
// wrong focus also misdirects the next key. Problems rows come from two messages set by hand,
// without running a generator.
class Panels : public CompileFixture {
 protected:
  void SetUp() override {
    CompileFixture::SetUp();
    MakeForm();
    Feature<TMessagesFeature>(*Form).CheckWhileTyping1->setChecked(false);
    // QAction::setChecked emits toggled but not triggered, so the feature is also told directly.
    Feature<TMessagesFeature>(*Form).SetLiveChecking(false);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // One row of the table the opening test walks. The pointers are borrowed from the window and
  // last only as long as it does.
  struct TPanel {
    const char* Name;
    QAction* Item;
    QDockWidget* Dock;
    // The widget that must receive the keyboard when the panel opens; for Run it is the output
    // view.
    QWidget* List;
  };
  QList<TPanel> AllPanels() const {
    return {{"Problems", Feature<TMessagesFeature>(*Form).Problems1,
             Feature<TMessagesFeature>(*Form).ProblemsPanel,
             Feature<TMessagesFeature>(*Form).ProblemsPanel->List},
            {"Conflicts", Feature<TConflictsFeature>(*Form).Conflicts1,
             Feature<TConflictsFeature>(*Form).ConflictsPanel,
             Feature<TConflictsFeature>(*Form).ConflictsPanel->List},
            {"Outline", Feature<TGrammarFeature>(*Form).Outline1,
             Feature<TGrammarFeature>(*Form).OutlinePanel,
             Feature<TGrammarFeature>(*Form).OutlinePanel->List},
            {"References", Feature<TGrammarFeature>(*Form).References1,
             Feature<TGrammarFeature>(*Form).ReferencesPanel,
             Feature<TGrammarFeature>(*Form).ReferencesPanel->List},
            {"Run", Feature<TRunFeature>(*Form).RunShowPanel, Feature<TRunFeature>(*Form).RunPanel,
             Feature<TRunFeature>(*Form).RunPanel->OutputView}};
  }
  // Two errors on the Lex page's text.
  void TwoMessages() {
    Form->MemoLex->SetLines({"%%", "first bad", "second bad", "[a-z]+ ;"});
    TMessage A, B;
    A.Line = 2;
    A.Column = 7;
    A.Text = "first";
    B.Line = 3;
    B.Column = 8;
    B.Text = "second";
    TProblemCount Count;
    // Kept in step by hand with the two messages passed below.
    Count.Errors = 2;
    DiagnosticsOf(Form->LexSlot).Set(TDiagnosticSource::dsGenerator, {A, B}, Count);
  }
  // Sends the key to the focused widget instead of a chosen one, so the focus itself is under
  // test. The assertion leaves only this helper, not the calling test.
  static void Press(QKeyCombination Key) {
    QWidget* Target = QApplication::focusWidget();
    ASSERT_NE(Target, nullptr);
    QTest::keyClick(Target, Key.key(), Key.keyboardModifiers());
  }
  // Line and index count from 0, one less than the places in messages.
  static std::pair<int, int> Caret(const TDCMemo* Memo) {
    int Line = 0, Index = 0;
    Memo->getCursorPosition(&Line, &Index);
    return {Line, Index};
  }
  // Whether the caret's line is wholly in the editor's view.
  static bool CaretRowShown(const TDCMemo* Memo) {
    const long Line = Caret(Memo).first;
    const long First = Memo->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
    return Line >= First && Line < First + Memo->SendScintilla(SB::SCI_LINESONSCREEN);
  }
};

TEST_F(Panels, EachOpensFromItsItemWithTheKeyboardOnItsListAndEscGoesBack) {
  TwoMessages();
  for (const TPanel& P : AllPanels()) {
    SCOPED_TRACE(P.Name);
    // Gives Esc and the later closing a known editor to return to on every pass.
    Form->MemoLex->setFocus();
    P.Item->trigger();
    ASSERT_TRUE(P.Dock->isVisible());
    EXPECT_TRUE(P.Item->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == P.List; }));
    // The first row is current when none was.
    if (auto* View = qobject_cast<QAbstractItemView*>(P.List)) {
      // An empty list has no row to be current, so only filled ones are checked.
      if (View->model()->rowCount() > 0) {
        EXPECT_EQ(View->currentIndex().row(), 0);
      }
    }
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), Form->MemoLex);
    EXPECT_TRUE(P.Dock->isVisible());  // Esc only leaves it
    // Closed from its item while it has the keyboard: the editor takes it back.
    P.List->setFocus();
    // The same action closes the panel, which leaves the next pass without this one open.
    P.Item->trigger();
    EXPECT_FALSE(P.Dock->isVisible());
    EXPECT_FALSE(P.Item->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), Form->MemoLex);
  }
  // No key went into the text.
  EXPECT_EQ(Form->MemoLex->Lines(), (QStringList{"%%", "first bad", "second bad", "[a-z]+ ;"}));
}

TEST_F(Panels, EnterOrSpaceOnARowGoesToItsPlace) {
  TwoMessages();
  Form->MemoLex->setCursorPosition(0, 0);
  // Each pass ends with the caret at the start and the panel closed, so Space cannot pass on the
  // place Enter reached.
  for (Qt::Key Choose : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(Choose == Qt::Key_Space ? "Space" : "Enter");
    Feature<TMessagesFeature>(*Form).Problems1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return QApplication::focusWidget() == Feature<TMessagesFeature>(*Form).ProblemsPanel->List;
    }));
    // Starts from the top row, so that Down lands on the second message whatever row was current
    // before.
    Feature<TMessagesFeature>(*Form).ProblemsPanel->List->setCurrentItem(
        Feature<TMessagesFeature>(*Form).ProblemsPanel->List->topLevelItem(0));
    Press(Qt::Key_Down);
    Press(Choose);
    EXPECT_EQ(Caret(Form->MemoLex), std::make_pair(2, 7));
    EXPECT_EQ(QApplication::focusWidget(), Form->MemoLex);
    EXPECT_EQ(Form->MemoLex->Lines(), (QStringList{"%%", "first bad", "second bad", "[a-z]+ ;"}));
    Form->MemoLex->setCursorPosition(0, 0);
    Feature<TMessagesFeature>(*Form).Problems1->trigger();  // closed again
  }
}

TEST_F(Panels, NextAndPreviousPaneGoRoundTheEditorItsPaneAndTheOpenPanels) {
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Form->MemoYacc->SetLines({"%token A", "%%", "s : A ;"});
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  Feature<TGrammarFeature>(*Form).Outline1->trigger();
  Form->MemoYacc->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Form->MemoYacc);
  // The expected stops after leaving the editor. The editor itself comes last, so four presses of
  // F6 close the circle.
  const QList<QWidget*> Round{Form->MemoYaccMsg,
                              Feature<TMessagesFeature>(*Form).ProblemsPanel->List,
                              Feature<TGrammarFeature>(*Form).OutlinePanel->List, Form->MemoYacc};
  for (QWidget* Expected : Round) {
    Press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), Expected) << Expected->objectName().toStdString();
  }
  // Skips the editor, which already has the focus: the stops backwards are the Outline, Problems
  // and the message pane. The press after the loop goes from there to the editor.
  for (auto It = Round.rbegin() + 1; It != Round.rend(); ++It) {
    Press(Qt::SHIFT | Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), *It) << (*It)->objectName().toStdString();
  }
  Press(Qt::SHIFT | Qt::Key_F6);
  EXPECT_EQ(QApplication::focusWidget(), Form->MemoYacc);
  // From the message pane, Esc goes back to the editor too.
  Press(Qt::Key_F6);
  ASSERT_EQ(QApplication::focusWidget(), Form->MemoYaccMsg);
  Press(Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), Form->MemoYacc);
}

TEST_F(Panels, APanelThatOpensKeepsTheCaretInViewButDoesNotScrollToOneOutOfView) {
  QStringList Lines;
  for (int I = 0; I < 400; ++I)
    Lines << QStringLiteral("line %1 ").arg(I) + QString(I == 30 ? 300 : 10, QLatin1Char('x'));
  TDCMemo* Memo = Form->MemoLex;
  Memo->SetLines(Lines);
  Memo->setFocus();
  const long Rows = Memo->SendScintilla(SB::SCI_LINESONSCREEN);
  ASSERT_GT(Rows, 10);
  // The caret on the view's last line, near the right edge of a long line.
  Memo->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(31 - Rows));
  // Scintilla positions count bytes; the text is plain ASCII, so 250 bytes are 250 characters.
  const long Position = Memo->SendScintilla(SB::SCI_POSITIONFROMLINE, 30UL) + 250;
  Memo->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(Position));
  Memo->SendScintilla(SB::SCI_SCROLLCARET);
  ASSERT_TRUE(CaretRowShown(Memo));
  // Asked anew on each call, because the x coordinate changes when the editor scrolls sideways.
  const auto CaretX = [&] {
    return Memo->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, Position);
  };
  ASSERT_LT(CaretX(), Memo->viewport()->width());
  // The size with no panel open, used below to tell that all three have closed again.
  const QSize Full = Memo->viewport()->size();

  for (QAction* Item :
       {Feature<TMessagesFeature>(*Form).Problems1, Feature<TRunFeature>(*Form).RunShowPanel,
        Feature<TGrammarFeature>(*Form).Outline1}) {
    SCOPED_TRACE(Item->objectName().toStdString());
    // Taken on each pass, as the panels stay open and the view shrinks further. A panel may take
    // height or width, so a loss in either ends the wait.
    const QSize Before = Memo->viewport()->size();
    Item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return Memo->viewport()->height() < Before.height() ||
             Memo->viewport()->width() < Before.width();
    }));
    // Checked only after the view has shrunk; before that the caret would be in view anyway.
    EXPECT_TRUE(CaretRowShown(Memo));
    EXPECT_LT(CaretX(), Memo->viewport()->width());
  }

  // A caret the user scrolled away from stays where it is.
  for (QAction* Item :
       {Feature<TMessagesFeature>(*Form).Problems1, Feature<TRunFeature>(*Form).RunShowPanel,
        Feature<TGrammarFeature>(*Form).Outline1})
    Item->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo->viewport()->size() == Full; }));
  Memo->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, 200);
  // Read back, so that the comparison at the end rests on where the editor really scrolled.
  const long First = Memo->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  // Without this wait the last check could pass before the opening panel had any effect.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo->viewport()->height() < Full.height(); }));
  EXPECT_EQ(Memo->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE), First);
}

}  // namespace
