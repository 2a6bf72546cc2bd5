// From a message to its place: the diagnostics of both pages, Next and Previous Message, the
// message pane's lines, the Problems panel, and the new menus beside the designed ones.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>

#include "CompileFixture.h"
#include "ConflictsPanel.h"
#include "Diagnostics.h"
#include "FeatureAccess.h"
#include "LMDIniCtrl.h"
#include "LiveCheck.h"
#include "MemoKeyMap.h"
#include "MemoMarkers.h"
#include "ProblemsPanel.h"
#include "SourceFile.h"

namespace {

using SB = QsciScintillaBase;

TEST(EditorColumn, CountsTheFilesBytesThroughTheDocumentsEncoding) {
  struct TCase {
    const char* Line;  // as the editor holds it (UTF-8)
    int ToolColumn;    // 0-based byte of the file
    TTextEncoding Encoding;
    int Editor;
  };
  const TCase Cases[] = {
      {"x := 'caf\xc3\xa9'; %", 13, TTextEncoding::teUtf8, 13},
      {"x := 'caf\xc3\xa9'; %", 12, TTextEncoding::teLatin1, 13},  // é is one byte on disk
      {"\xc3\xa9\xc3\xa9x", 2, TTextEncoding::teLatin1, 4},
      {"\xc3\xa9x", 1, TTextEncoding::teUtf8, 0},  // inside a character: its start
      {"ab", 9, TTextEncoding::teUtf8, 2},         // past the end: the end
      {"ab", 9, TTextEncoding::teLatin1, 2},
      {"ab", 0, TTextEncoding::teUtf8, 0},
      {"ab", -1, TTextEncoding::teLatin1, 0},  // no column
      {"", 3, TTextEncoding::teUtf8, 0},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(EditorColumn(QByteArray(C.Line), C.ToolColumn, C.Encoding), C.Editor)
        << C.Line << " @" << C.ToolColumn;
}

TMessage Placed(int Line, int Column, const char* Text, TSeverity Severity = TSeverity::svError) {
  TMessage M;
  M.Line = Line;
  M.Column = Column;
  M.Severity = Severity;
  M.Text = Text;
  return M;
}

class Diagnostics : public CompileFixture {
 protected:
  void ShowForm(TGenerators Generators = gFake) {
    MakeForm(Generators);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  static std::pair<int, int> Caret(const TDCMemo* Memo) {
    int Line = 0, Index = 0;
    Memo->getCursorPosition(&Line, &Index);
    return {Line, Index};
  }
  static void SetCaret(TDCMemo* Memo, int Line, int Index) { Memo->setCursorPosition(Line, Index); }
  // Messages for the generator source, counted as errors.
  static void SetMessages(TDocumentSlot& Slot, const TMessageList& Messages) {
    TProblemCount Count;
    Count.Errors = static_cast<int>(Messages.size());
    DiagnosticsOf(Slot).Set(TDiagnosticSource::dsGenerator, Messages, Count);
  }
  void Press(QWidget* Target, QKeyCombination Key) {
    QTest::keyClick(Target, Key.key(), Key.keyboardModifiers());
  }
};

TEST_F(Diagnostics, TheNewMenusFollowTheDesignedOnesAndTheirKeysAreFree) {
  MakeForm();
  QStringList Titles;
  for (QAction* Menu : Form->MainMenu1->actions()) Titles << Menu->text();
  EXPECT_EQ(Titles, (QStringList{"&File", "&Lex", "&Yacc", "&View", "&Go", "&Run", "&Help"}));
  EXPECT_EQ(MenuOf(*Form, TFeatureMenu::fmView)->objectName(), "ViewMenu");
  EXPECT_EQ(MenuOf(*Form, TFeatureMenu::fmGo)->objectName(), "GoMenu");
  QStringList View;
  for (QAction* Item : MenuOf(*Form, TFeatureMenu::fmView)->actions())
    View << (Item->isSeparator() ? "-" : Item->text());
  EXPECT_EQ(View, (QStringList{"&Problems",
                               "&Conflicts",
                               "&Outline",
                               "&References",
                               "S&yntax Diagram",
                               "&States",
                               "Parse T&ree",
                               "-",
                               "Check while &typing",
                               "-",
                               "Fold at C&aret",
                               "U&nfold at Caret",
                               "&Fold All",
                               "&Unfold All",
                               "-",
                               "Save Syntax &Diagrams...",
                               "-",
                               "Zoom &In",
                               "Zoom &Out",
                               "&Reset Zoom",
                               "-",
                               "Ne&xt Pane",
                               "Pre&vious Pane"}));
  for (QAction* Item :
       {Feature<TMessagesFeature>(*Form).Problems1, Feature<TConflictsFeature>(*Form).Conflicts1}) {
    EXPECT_TRUE(Item->isCheckable());
    EXPECT_FALSE(Item->isChecked());
  }
  EXPECT_TRUE(Feature<TMessagesFeature>(*Form).CheckWhileTyping1->isChecked());
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).NextMessage1->text(), "&Next Message");
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).PreviousMessage1->text(), "&Previous Message");
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).NextMessage1->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).PreviousMessage1->shortcut(),
            QKeySequence(Qt::SHIFT | Qt::Key_F8));
  EXPECT_TRUE(Feature<TMessagesFeature>(*Form).ProblemsPanel->isHidden());
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->objectName(), "ProblemsPanel");
  EXPECT_TRUE(Feature<TConflictsFeature>(*Form).ConflictsPanel->isHidden());
  EXPECT_EQ(Feature<TConflictsFeature>(*Form).ConflictsPanel->objectName(), "ConflictsPanel");

  EXPECT_EQ(Feature<TPanelKeysFeature>(*Form).NextPane1->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_EQ(Feature<TPanelKeysFeature>(*Form).PreviousPane1->shortcut(),
            QKeySequence(Qt::SHIFT | Qt::Key_F6));

  // No other item of the window has these keys, and the editor's key map leaves them free.
  const QList<QAction*> Owners{Feature<TMessagesFeature>(*Form).NextMessage1,
                               Feature<TMessagesFeature>(*Form).PreviousMessage1,
                               Feature<TPanelKeysFeature>(*Form).NextPane1,
                               Feature<TPanelKeysFeature>(*Form).PreviousPane1};
  for (QAction* Item : Form->findChildren<QAction*>()) {
    if (Owners.contains(Item)) continue;
    for (const QKeySequence& Key : Item->shortcuts())
      for (const QAction* Owner : Owners)
        EXPECT_NE(Key, Owner->shortcut()) << Item->objectName().toStdString();
  }
  TMemoKeyMap Map;
  for (Qt::Key Key : {Qt::Key_F8, Qt::Key_F6})
    for (Qt::KeyboardModifiers Mods : {Qt::NoModifier, Qt::ShiftModifier}) {
      const QKeyEvent Press(QEvent::KeyPress, Key, Mods);
      EXPECT_EQ(Map.Peek(Press).Kind, TMemoKeyMap::TAction::akUnbound);
    }

  // The dock brings no menu of the window's docks: a right click on the menu bar opens nothing.
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  QContextMenuEvent RightClick(QContextMenuEvent::Mouse, QPoint(300, 5),
                               Form->MainMenu1->mapToGlobal(QPoint(300, 5)));
  QApplication::sendEvent(Form->MainMenu1, &RightClick);
  QWidget* Popup = QApplication::activePopupWidget();
  EXPECT_EQ(Popup, nullptr);
  if (Popup) Popup->close();
}

TEST_F(Diagnostics, NextAndPreviousMessageGoInTextOrderAndWrap) {
  ShowForm();
  TDocumentSlot& Slot = Form->LexSlot;
  Slot.Memo->SetLines({"line one", "two: bad here", "three", "four x y"});
  SetMessages(Slot,
              {Placed(4, 8, "d"), Placed(2, 6, "b"), Placed(4, 6, "c"), Placed(0, 0, "whole")});
  const QString Status = Form->StatusText->text();
  Slot.MessagePane->SetLines({"compiled"});
  SetCaret(Slot.Memo, 0, 3);
  Slot.MessagePane->setFocus();

  // F8 from anywhere on the page: the places in text order, then round again.
  using TPlace = std::pair<int, int>;
  std::vector<TPlace> Forward;
  for (int I = 0; I < 4; ++I) {
    Press(Slot.MessagePane, Qt::Key_F8);
    Forward.push_back(Caret(Slot.Memo));
    EXPECT_TRUE(Slot.Memo->hasFocus());
  }
  EXPECT_EQ(Forward, (std::vector<TPlace>{{1, 5}, {3, 5}, {3, 7}, {1, 5}}));
  EXPECT_EQ(QToolTip::text(), "b");  // the message at the caret

  // Shift+F8 from between two places, and from the first one round to the last.
  SetCaret(Slot.Memo, 3, 6);
  Press(Slot.Memo, Qt::SHIFT | Qt::Key_F8);
  EXPECT_EQ(Caret(Slot.Memo), TPlace(3, 5));
  Press(Slot.Memo, Qt::SHIFT | Qt::Key_F8);
  EXPECT_EQ(Caret(Slot.Memo), TPlace(1, 5));
  Press(Slot.Memo, Qt::SHIFT | Qt::Key_F8);
  EXPECT_EQ(Caret(Slot.Memo), TPlace(3, 7));

  // The other page has none: a tooltip says so, nothing else is written, no box is shown.
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Form->MemoYacc->SetLines({"%%"});
  SetCaret(Form->MemoYacc, 0, 1);
  Press(Form->MemoYacc, Qt::Key_F8);
  EXPECT_EQ(QToolTip::text(), "No messages");
  EXPECT_EQ(Caret(Form->MemoYacc), TPlace(0, 1));
  EXPECT_EQ(Form->StatusText->text(), Status);
  EXPECT_TRUE(Form->MemoYaccMsg->Lines().isEmpty());
  EXPECT_EQ(Slot.MessagePane->Lines(), QStringList{"compiled"});
  EXPECT_TRUE(Script.Shown().empty());
}

// An error after two warnings is the first press away: errors in text order, then warnings,
// then notes, and Shift+F8 the same way back; a caret moved by hand starts among the errors.
TEST_F(Diagnostics, NextMessageVisitsErrorsThenWarningsThenNotes) {
  ShowForm();
  TDocumentSlot& Slot = Form->LexSlot;
  Slot.Memo->SetLines({"one", "two", "three", "four", "five"});
  const TSeverity W = TSeverity::svWarning, N = TSeverity::svNote;
  SetMessages(Slot, {Placed(1, 1, "w1", W), Placed(2, 1, "w2", W), Placed(3, 1, "e3"),
                     Placed(4, 1, "n4", N), Placed(5, 1, "e5")});
  using TPlace = std::pair<int, int>;
  SetCaret(Slot.Memo, 0, 2);
  std::vector<TPlace> Forward;
  for (int I = 0; I < 6; ++I) {
    Press(Slot.Memo, Qt::Key_F8);
    Forward.push_back(Caret(Slot.Memo));
  }
  EXPECT_EQ(Forward, (std::vector<TPlace>{{2, 0}, {4, 0}, {0, 0}, {1, 0}, {3, 0}, {2, 0}}));
  std::vector<TPlace> Backward;
  for (int I = 0; I < 6; ++I) {
    Press(Slot.Memo, Qt::SHIFT | Qt::Key_F8);
    Backward.push_back(Caret(Slot.Memo));
  }
  EXPECT_EQ(Backward, (std::vector<TPlace>{{3, 0}, {1, 0}, {0, 0}, {4, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(QToolTip::text(), "n4");

  // The caret set after the last error: F8 goes on to the first warning.
  SetCaret(Slot.Memo, 4, 2);
  Press(Slot.Memo, Qt::Key_F8);
  EXPECT_EQ(Caret(Slot.Memo), TPlace(0, 0));
}

TEST_F(Diagnostics, TheNoteAtTheCaretGoesWithTheCaretTheTextAndTheMarks) {
  ShowForm();
  TDocumentSlot& Slot = Form->LexSlot;
  const std::pair<const char*, std::function<void()>> Steps[] = {
      {"the caret moves", [&] { Press(Slot.Memo, Qt::Key_Home); }},
      {"the text changes", [&] { Slot.Memo->insert("x"); }},
      {"the marks are replaced", [&] { SetMessages(Slot, {Placed(1, 1, "other")}); }},
  };
  for (const auto& [Step, Do] : Steps) {
    Slot.Memo->SetLines({"line one", "two: bad here"});
    SetMessages(Slot, {Placed(2, 6, "error in rule")});
    SetCaret(Slot.Memo, 0, 3);
    Press(Slot.Memo, Qt::Key_F8);
    ASSERT_TRUE(QToolTip::isVisible()) << Step;
    EXPECT_EQ(QToolTip::text(), "error in rule");
    // Painting the moved caret is no reason to go.
    Slot.Memo->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QToolTip::isVisible()) << Step;
    Do();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); })) << Step;
  }
}

TEST_F(Diagnostics, MarksFollowTheSourcesAndGoWithTheText) {
  MakeForm();
  TDocumentSlot& Slot = Form->YaccSlot;
  Slot.Memo->SetLines({"%token NUM", "%%", "expr : NUM % ;"});
  QSignalSpy Changed(&DiagnosticsOf(Slot), &TDiagnostics::Changed);
  SetMessages(Slot, {Placed(3, 12, "error in rule"), Placed(99, 1, "past the end"),
                     Placed(0, 0, "3 rules never reduced", TSeverity::svWarning)});
  EXPECT_EQ(Changed.count(), 1);
  const TMemoMarkers& Marks = Slot.Memo->Markers();
  ASSERT_EQ(Marks.Count(), 2);  // the message without a place has no mark
  EXPECT_EQ(Marks.Mark(0).Line, 2);
  EXPECT_EQ(Marks.Mark(0).Column, 11);
  EXPECT_EQ(Marks.Mark(0).EndColumn, 12);
  EXPECT_EQ(Marks.Mark(1).Line, 2);  // clamped into the text
  const std::vector<TDiagnostic>& Items = DiagnosticsOf(Slot).Items();
  ASSERT_EQ(Items.size(), 3u);
  EXPECT_EQ(Items[0].Message.Text, "3 rules never reduced");  // the whole text's first
  EXPECT_EQ(Items[0].Mark, -1);
  EXPECT_EQ(Items[1].Message.Text, "error in rule");
  EXPECT_EQ(DiagnosticsOf(Slot).Count().Errors, 3);

  // A new set replaces the source's messages; a text opened in place of the old drops them.
  SetMessages(Slot, {Placed(1, 1, "only")});
  ASSERT_EQ(Marks.Count(), 1);
  EXPECT_EQ(Marks.Mark(0).Text, "only");
  Slot.Memo->SetLines({"%%"});
  EXPECT_EQ(Marks.Count(), 0);
  EXPECT_TRUE(DiagnosticsOf(Slot).Items().empty());
  EXPECT_EQ(DiagnosticsOf(Slot).Count().Errors, 0);
}

// A source that replaces its own messages leaves the other sources' marks where the edits
// since have moved them: an error marked by a compile stays with its text when the grammar's
// checks come back after a line was typed above it, and Next Message goes there.
TEST_F(Diagnostics, ASourceReplacedLeavesTheOtherSourcesMarksWithTheirText) {
  MakeForm();
  TDocumentSlot& Slot = Form->YaccSlot;
  Slot.Memo->SetLines({"%token NUM", "%%", "expr : NUM % ;", "     | NUM ;"});
  SetMessages(Slot, {Placed(3, 12, "error in rule")});
  TMessage Warning = Placed(4, 8, "a warning", TSeverity::svWarning);
  DiagnosticsOf(Slot).Set(TDiagnosticSource::dsBuild, {Warning}, {});
  Slot.Memo->insertAt(QStringLiteral("%token FOO\n"), 1, 0);
  // The checks of the new text: the same warning, now on the moved line.
  Warning.Line = 5;
  DiagnosticsOf(Slot).Set(TDiagnosticSource::dsBuild, {Warning}, {});
  const TMemoMarkers& Marks = Slot.Memo->Markers();
  ASSERT_EQ(Marks.Count(), 2);
  EXPECT_EQ(Marks.Mark(0).Line, 3);  // "expr : NUM % ;" is the fourth line now
  EXPECT_EQ(Marks.Mark(0).Column, 11);
  EXPECT_EQ(Marks.Mark(1).Line, 4);
  EXPECT_EQ(DiagnosticsOf(Slot).Items()[0].Message.Line, 4);
  // Once more, with a source removed.
  Slot.Memo->insertAt(QStringLiteral("\n"), 0, 0);
  DiagnosticsOf(Slot).Remove(TDiagnosticSource::dsBuild);
  ASSERT_EQ(Marks.Count(), 1);
  EXPECT_EQ(Marks.Mark(0).Line, 4);
  SetCaret(Slot.Memo, 0, 0);
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  DiagnosticsOf(Slot).GoNext(false);
  EXPECT_EQ(Caret(Slot.Memo), std::make_pair(4, 11));
}

TEST_F(Diagnostics, TheProblemsPanelListsBothPagesAndGoesToTheChosenOne) {
  ShowForm();
  Form->LexSlot.Memo->SetLines({"%%", "[0-9]+ ;"});
  Form->YaccSlot.Memo->SetLines({"%token NUM", "%%", "expr : NUM % ;"});
  SetMessages(Form->LexSlot, {Placed(2, 3, "syntax error")});
  TProblemCount Count;
  Count.Errors = 1;
  Count.ShiftReduceConflicts = 6;
  TMessage Summary = Placed(0, 0, "6 shift/reduce conflicts", TSeverity::svWarning);
  DiagnosticsOf(Form->YaccSlot)
      .Set(TDiagnosticSource::dsGenerator, {Placed(3, 12, "error in rule"), Summary}, Count);
  DiagnosticsOf(Form->YaccSlot).SetNotice("The check was ended after 5 seconds");

  Feature<TMessagesFeature>(*Form).Problems1->trigger();
  ASSERT_TRUE(Feature<TMessagesFeature>(*Form).ProblemsPanel->isVisible());
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->CountLabel->text(),
            "2 errors, 6 shift/reduce conflicts");
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->NoticeLabel->text(),
            "Yacc: The check was ended after 5 seconds");
  QTreeWidget* List = Feature<TMessagesFeature>(*Form).ProblemsPanel->List;
  ASSERT_EQ(List->topLevelItemCount(), 3);
  const auto Row = [List](int I) {
    QStringList Cells;
    for (int C = 0; C < 4; ++C) Cells << List->topLevelItem(I)->text(C);
    return Cells;
  };
  // Errors first, then by page and place.
  EXPECT_EQ(Row(0), (QStringList{"Lex", "2:3", "error", "syntax error"}));
  EXPECT_EQ(Row(1), (QStringList{"Yacc", "3:12", "error", "error in rule"}));
  EXPECT_EQ(Row(2), (QStringList{"Yacc", "", "warning", "6 shift/reduce conflicts"}));
  // A click on a column's header sorts by it, a second one the other way.
  const auto Texts = [List, &Row] {
    QStringList Out;
    for (int I = 0; I < List->topLevelItemCount(); ++I) Out << Row(I)[3];
    return Out;
  };
  const auto ClickHeader = [List](int Column) {
    QHeaderView* Header = List->header();
    QTest::mouseClick(Header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Header->sectionViewportPosition(Column) + 4, Header->height() / 2));
  };
  ClickHeader(3);
  EXPECT_EQ(Texts(), (QStringList{"6 shift/reduce conflicts", "error in rule", "syntax error"}));
  ClickHeader(3);
  EXPECT_EQ(Texts(), (QStringList{"syntax error", "error in rule", "6 shift/reduce conflicts"}));
  ClickHeader(0);  // the page, then the place: a message without one first
  EXPECT_EQ(Texts(), (QStringList{"syntax error", "6 shift/reduce conflicts", "error in rule"}));
  ClickHeader(2);
  EXPECT_EQ(Texts(), (QStringList{"syntax error", "error in rule", "6 shift/reduce conflicts"}));

  // A click on the Yacc error while the Lex page is shown.
  const QRect Cell = List->visualItemRect(List->topLevelItem(1));
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);
  EXPECT_EQ(Caret(Form->MemoYacc), std::make_pair(2, 11));
  EXPECT_TRUE(Form->MemoYacc->hasFocus());
  // Enter on the Lex one.
  List->setFocus();
  List->setCurrentItem(List->topLevelItem(0));
  Press(List, Qt::Key_Return);
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);
  EXPECT_EQ(Caret(Form->MemoLex), std::make_pair(1, 2));

  // The panel follows: fixed messages leave the count.
  SetMessages(Form->LexSlot, {});
  DiagnosticsOf(Form->YaccSlot).Set(TDiagnosticSource::dsGenerator, {}, {});
  DiagnosticsOf(Form->YaccSlot).SetNotice(QString());
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).ProblemsPanel->CountLabel->text(), "No problems");
  EXPECT_EQ(List->topLevelItemCount(), 0);
  EXPECT_FALSE(Feature<TMessagesFeature>(*Form).ProblemsPanel->NoticeLabel->isVisible());
  // Its own close button hides it and clears the menu's check mark.
  Feature<TMessagesFeature>(*Form).ProblemsPanel->close();
  EXPECT_FALSE(Feature<TMessagesFeature>(*Form).Problems1->isChecked());
}

TEST_F(Diagnostics, CheckWhileTypingIsKeptInTheSettingsStore) {
  MakeForm();
  EXPECT_TRUE(Feature<TMessagesFeature>(*Form)
                  .CheckWhileTyping1->isChecked());  // on when nothing is stored
  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();
  EXPECT_FALSE(LiveCheckOf(Form->LexSlot).Enabled());
  EXPECT_FALSE(LiveCheckOf(Form->YaccSlot).Enabled());
  Form->FormClose(Form.get());
  TLMDIniCtrl Store(QStringLiteral("Software\\Zarn"));
  EXPECT_EQ(ReadBytes(Store.FileName()).contains("CheckWhileTyping=0"), true);

  Form = std::make_unique<TZarnMainForm>();
  EXPECT_FALSE(Feature<TMessagesFeature>(*Form).CheckWhileTyping1->isChecked());
  EXPECT_FALSE(LiveCheckOf(Form->YaccSlot).Enabled());
  Feature<TMessagesFeature>(*Form).CheckWhileTyping1->trigger();
  Form->FormClose(Form.get());
  EXPECT_EQ(ReadBytes(Store.FileName()).contains("CheckWhileTyping=1"), true);
  EXPECT_TRUE(LiveCheckOf(Form->LexSlot).Enabled());
}

// A grammar with two errors in rules; the second stands after a character that is two bytes
// in UTF-8 and one in Latin-1.
const QStringList BrokenGrammar{"%token NUM", "%%", "expr : expr '+' NUM % ;",
                                "     | NUM { x := '\u00e9'; } % ;"};

struct TEncodingCase {
  const char* Name;
  TTextEncoding Encoding;
  // A character typed that Latin-1 cannot hold: the generator then reads the text as UTF-8.
  bool TypesEuro = false;
};

class DiagnosticsRealCompile : public Diagnostics,
                               public testing::WithParamInterface<TEncodingCase> {};

// Compiled with the real pyacc: the pane shows the tool's output untouched, both errors are
// marked, F8 and a double click on the pane's message go to the place the caret line points at.
TEST_P(DiagnosticsRealCompile, MessagesOfACompileLeadToTheirPlaces) {
  ShowForm(gReal);
  const QString File = InSource(QStringLiteral("broken.y"));
  WriteBytes(File, EncodeSource(BrokenGrammar, GetParam().Encoding, File));
  Script.ChooseFile(File);
  Form->OpenYaccButtonClick(Form.get());
  ASSERT_EQ(Form->YaccSlot.Encoding, GetParam().Encoding);
  if (GetParam().TypesEuro) {
    Form->MemoYacc->setCursorPosition(3, BrokenGrammar[3].indexOf(QLatin1Char('\'')) + 1);
    Form->MemoYacc->insert(QStringLiteral("\u20ac"));
  }
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  SetCaret(Form->MemoYacc, 0, 0);
  Form->Compile1->trigger();

  const QStringList Output = ReadTextLines(InProgram(QStringLiteral("output.txt")));
  const QStringList Pane = Form->MemoYaccMsg->Lines();
  ASSERT_GE(Pane.size(), Output.size() + 2);
  EXPECT_EQ(Pane.mid(0, Output.size()), Output);
  EXPECT_EQ(Pane[Output.size() + 1], "$broken.lst:");

  const TMemoMarkers& Marks = Form->MemoYacc->Markers();
  ASSERT_EQ(Marks.Count(), 2) << Pane.join(QLatin1Char(10)).toStdString();
  EXPECT_EQ(Marks.Mark(0).Line, 2);
  EXPECT_EQ(Marks.Mark(1).Line, 3);
  const auto CharAtCaret = [this] {
    const long Position = Form->MemoYacc->SendScintilla(SB::SCI_GETCURRENTPOS);
    return static_cast<char>(Form->MemoYacc->SendScintilla(SB::SCI_GETCHARAT, Position));
  };

  Press(Form->MemoYacc, Qt::Key_F8);
  EXPECT_EQ(Caret(Form->MemoYacc).first, 2);
  EXPECT_EQ(CharAtCaret(), '%');
  Press(Form->MemoYacc, Qt::Key_F8);
  EXPECT_EQ(Caret(Form->MemoYacc).first, 3);
  EXPECT_EQ(CharAtCaret(), '%');
  EXPECT_EQ(Feature<TMessagesFeature>(*Form).Problems1->isChecked(), false);

  // Each line of the first message in the pane leads to it: the source line, the caret line
  // and the code line.
  const qsizetype Code = Pane.indexOf(QStringLiteral("\t111: error in rule"));
  ASSERT_GE(Code, 2);
  for (qsizetype Line : {Code - 2, Code - 1, Code}) {
    SetCaret(Form->MemoYacc, 0, 0);
    const QTextBlock Block =
        Form->MemoYaccMsg->document()->findBlockByNumber(static_cast<int>(Line));
    const QPoint At = Form->MemoYaccMsg->cursorRect(QTextCursor(Block)).center();
    QTest::mouseDClick(Form->MemoYaccMsg->viewport(), Qt::LeftButton, Qt::NoModifier, At);
    EXPECT_EQ(Caret(Form->MemoYacc).first, 2) << "pane line " << Line;
    EXPECT_EQ(CharAtCaret(), '%');
    EXPECT_TRUE(Form->MemoYacc->hasFocus());
  }
  // Enter with the pane focused, on the heading line: no message there, nothing moves.
  SetCaret(Form->MemoYacc, 1, 0);
  Form->MemoYaccMsg->setFocus();
  QTextCursor Heading(
      Form->MemoYaccMsg->document()->findBlockByNumber(static_cast<int>(Output.size() + 1)));
  Form->MemoYaccMsg->setTextCursor(Heading);
  Press(Form->MemoYaccMsg, Qt::Key_Return);
  EXPECT_EQ(Caret(Form->MemoYacc), std::make_pair(1, 0));
  EXPECT_EQ(Form->MemoYaccMsg->Lines(), Pane);
  EXPECT_TRUE(Script.Pending() == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, DiagnosticsRealCompile,
    testing::Values(TEncodingCase{"Utf8", TTextEncoding::teUtf8},
                    TEncodingCase{"Latin1", TTextEncoding::teLatin1},
                    TEncodingCase{"Latin1WithEuro", TTextEncoding::teLatin1, true}),
    [](const testing::TestParamInfo<TEncodingCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
