// Rename, completion and hover in the window, on untitled pages linked as a pair: the dialogs
// scripted, the texts compared whole, one undo step per page.
#include <Qsci/qsciscintillabase.h>
#include <QTest>

#include "DCMemo.h"
#include "FeatureAccess.h"
#include "GrammarModels.h"
#include "MemoKeyMap.h"
#include "SymbolHelpFeature.h"
#include "WindowFixture.h"

namespace {

using SB = QsciScintillaBase;

const char* const Grammar =
    "%token <Real> NUM\n"
    "%token PLUS\n"
    "%%\n"
    "expr : expr PLUS NUM { if yychar = num then ; }\n"
    "     | NUM\n"
    "     ;\n"
    "more : N ;\n"
    "%%\n"
    "begin if yylex = Num then ; end.\n";
const char* const Scanner =
    "%%\n"
    "[0-9]+  return(NUM);\n"
    "\"+\"     return(PLUS);\n";

// Each test starts from a fresh window with the same two texts. The link lets a command on one
// page reach the other: a rename in the grammar changes the scanner's return, and completion in
// the scanner offers the grammar's tokens.
class SymbolHelp : public TWindowFixture {
 protected:
  void SetUp() override {
    TWindowFixture::SetUp();
    Feature<TMessagesFeature>(*Form).SetLiveChecking(false);
    Models().SetLinked(true);
    Form->LexSlot.Memo->setText(QString::fromUtf8(Scanner));
    Form->YaccSlot.Memo->setText(QString::fromUtf8(Grammar));
  }
  TGrammarModels& Models() const { return *Feature<TGrammarFeature>(*Form).GrammarModels; }
  TSymbolHelpFeature& Help() const { return Feature<TSymbolHelpFeature>(*Form); }
  // Gives a byte offset, as Scintilla counts positions, of the first match plus Skip: "PLUS NUM"
  // with 5 is the N of NUM. A missing needle fails the test but does not stop it, since a function
  // that returns a value cannot use ASSERT.
  static long PositionOf(TDocumentSlot& Slot, const char* Needle, int Skip = 0) {
    const qsizetype At = Slot.Memo->TextBytes().indexOf(Needle);
    EXPECT_GE(At, 0) << Needle;
    return static_cast<long>(At) + Skip;
  }
  static void CaretAt(TDocumentSlot& Slot, const char* Needle, int Skip = 0) {
    Slot.Memo->SendScintilla(SB::SCI_GOTOPOS,
                             static_cast<unsigned long>(PositionOf(Slot, Needle, Skip)));
  }
  // The pairs apply one after another, each to all matches in the text the earlier ones left. A
  // From therefore needs enough text around the name to hit one place, such as "| NUM" instead of
  // "NUM".
  static QString Replaced(QString Text, const QList<std::pair<QString, QString>>& Pairs) {
    for (const auto& [From, To] : Pairs) Text.replace(From, To);
    return Text;
  }
};

TEST_F(SymbolHelp, RenameShowsTheChangesThenMakesThemOneUndoStepPerPage) {
  Form->PageControl1->setCurrentWidget(Form->YaccSlot.Page);
  CaretAt(Form->YaccSlot, "PLUS NUM", 5);
  // The answers are queued first because trigger() returns only when both the name and the preview
  // dialog are done.
  Script.AnswerInput(QStringLiteral("Number")).AnswerMessage(mrOk);
  Help().RenameSymbol1->trigger();
  ASSERT_EQ(Script.Shown().size(), 2u);
  EXPECT_EQ(Script.Shown()[0].Prompt, "New name for NUM:");
  EXPECT_EQ(Script.Shown()[0].Value, "NUM");
  EXPECT_EQ(Script.Shown()[1].Message.Text,
            "Rename NUM to Number: 6 changes\n"
            "\nYacc 1: %token <Real> NUM\n    -> %token <Real> Number"
            "\nYacc 4: expr : expr PLUS NUM { if yychar = num then ; }\n"
            "    -> expr : expr PLUS Number { if yychar = Number then ; }"
            "\nYacc 5: | NUM\n    -> | Number"
            "\nYacc 9: begin if yylex = Num then ; end.\n    -> begin if yylex = Number then ; end."
            "\nLex 2: [0-9]+  return(NUM);\n    -> [0-9]+  return(Number);");
  const QString Yacc = QString::fromUtf8(Grammar);
  EXPECT_EQ(Form->YaccSlot.Memo->text(), Replaced(Yacc, {{"<Real> NUM", "<Real> Number"},
                                                         {"PLUS NUM", "PLUS Number"},
                                                         {"| NUM", "| Number"},
                                                         {"yychar = num", "yychar = Number"},
                                                         {"yylex = Num", "yylex = Number"}}));
  EXPECT_EQ(Form->LexSlot.Memo->text(),
            Replaced(QString::fromUtf8(Scanner), {{"return(NUM)", "return(Number)"}}));
  // One undo step on each page brings it back whole.
  Form->YaccSlot.Memo->undo();
  Form->LexSlot.Memo->undo();
  EXPECT_EQ(Form->YaccSlot.Memo->text(), Yacc);
  EXPECT_EQ(Form->LexSlot.Memo->text(), QString::fromUtf8(Scanner));
}

// A refused name, a cancelled preview and a page changed behind the preview leave both pages.
TEST_F(SymbolHelp, RenameIsWholeOrNothing) {
  CaretAt(Form->YaccSlot, "PLUS NUM", 5);
  // The one message that follows is the refusal, so mrOk merely closes it and no preview comes up.
  Script.AnswerInput(QStringLiteral("then")).AnswerMessage(mrOk);
  Help().Rename(Form->YaccSlot);
  EXPECT_EQ(Script.MessageTexts(),
            QStringList({"NUM cannot be renamed: 'then' is a reserved word of Pascal."}));
  Script.Clear();
  Script.AnswerInput(QStringLiteral("PLUS")).AnswerMessage(mrOk);
  Help().Rename(Form->YaccSlot);
  EXPECT_EQ(Script.MessageTexts(),
            QStringList({"NUM cannot be renamed: Untitled already has a token called PLUS."}));
  Script.Clear();
  Script.AnswerInput(QStringLiteral("X")).AnswerMessage(mrCancel);
  Help().Rename(Form->YaccSlot);
  EXPECT_EQ(Form->YaccSlot.Memo->text(), QString::fromUtf8(Grammar));
  Script.Clear();

  // The scanner edited while the preview shows: nothing is renamed on either page.
  struct TEditing : TDialogs {
    TDCMemo* Other = nullptr;
    QStringList Texts;
    int MessageDlg(const TMessageRequest& Request) override {
      Texts << Request.Text;
      // The first message is the preview, and the scanner changes while it is open. The second
      // only reports the outcome, so the count keeps the page from being edited again.
      if (Texts.size() == 1) Other->append(QStringLiteral("x  ;\n"));
      return mrOk;
    }
    bool ExecuteFileDialog(TFileRequest&) override { return false; }
    bool InputQuery(const QString&, const QString&, QString& Value) override {
      Value = QStringLiteral("X");
      return true;
    }
    int ExecModal(QDialog&) override { return mrCancel; }
  } Editing;
  Editing.Other = Form->LexSlot.Memo;
  {
    // Editing answers the dialogs only inside this block; after it Script is back in charge, which
    // the last check of the test relies on.
    TDialogsOverride Override(Editing);
    Help().Rename(Form->YaccSlot);
  }
  ASSERT_EQ(Editing.Texts.size(), 2);
  EXPECT_EQ(Editing.Texts[1],
            "NUM was not renamed: the Lex page changed since the changes were shown.");
  // Only the scanner was touched, yet the grammar stays as it was too: one stale page stops the
  // whole rename.
  EXPECT_EQ(Form->YaccSlot.Memo->text(), QString::fromUtf8(Grammar));
  // No symbol at the caret: no dialog.
  CaretAt(Form->YaccSlot, "%%");
  Help().Rename(Form->YaccSlot);
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(SymbolHelp, CompletionInsertsOnlyTheChoice) {
  Form->PageControl1->setCurrentWidget(Form->YaccSlot.Page);
  Form->show();
  TDCMemo& Memo = *Form->YaccSlot.Memo;
  // Position 8 lies just behind the N, so the word typed so far is "N" and NUM is the one token
  // that begins with it.
  CaretAt(Form->YaccSlot, "more : N", 8);
  Help().Complete1->trigger();
  EXPECT_EQ(Help().CompletionLabels(), QStringList({"NUM"}));
  EXPECT_TRUE(Memo.isListActive());
  // An open list must not have changed the text yet.
  EXPECT_EQ(Memo.text(), QString::fromUtf8(Grammar));
  // The list's choice (Enter in it) replaces the word typed so far.
  Memo.SendScintilla(SB::SCI_AUTOCCOMPLETE);
  EXPECT_EQ(Memo.text(), Replaced(QString::fromUtf8(Grammar), {{"more : N ;", "more : NUM ;"}}));
  // The caret ends behind the inserted word, 10 bytes from the start of "more : NUM".
  EXPECT_EQ(Memo.SendScintilla(SB::SCI_GETCURRENTPOS),
            PositionOf(Form->YaccSlot, "more : NUM", 10));
  // In the scanner's action: the grammar's tokens.
  Form->PageControl1->setCurrentWidget(Form->LexSlot.Page);
  // Position 8 is behind the P of PLUS, which leaves NUM out of the list.
  CaretAt(Form->LexSlot, "return(PLUS)", 8);
  Help().Complete(Form->LexSlot);
  EXPECT_EQ(Help().CompletionLabels(), QStringList({"PLUS"}));
}

TEST_F(SymbolHelp, HoverDescribesTheSymbol) {
  EXPECT_EQ(Help().HoverText(Form->YaccSlot, PositionOf(Form->YaccSlot, "| NUM", 3)),
            "token NUM\n"
            "3 occurrences in Untitled, defined on line 1, type <Real>\n"
            "%token <Real> NUM\n"
            "used 2 times in the rules of 1 nonterminal\n"
            "returned in Untitled: 1 occurrence\n"
            "2: [0-9]+");
  EXPECT_EQ(Help().HoverText(Form->YaccSlot, PositionOf(Form->YaccSlot, "%%")), QString());
}

// The fixes of the model's message on the caret's line: one button each, one undo step.
TEST_F(SymbolHelp, QuickFixOffersTheFixesOfTheLine) {
  Models().BuildNow();
  // The build goes on after BuildNow returns, and the fixes come from its messages, so asking
  // earlier could find none.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Models().Busy(); }, 10000));
  CaretAt(Form->YaccSlot, "more : N", 7);
  // mrYes picks the first button, the declaration, and mrNo below the second, the rule.
  Script.AnswerMessage(mrYes);
  Help().QuickFix(Form->YaccSlot);
  ASSERT_EQ(Script.Shown().size(), 1u);
  const TMessageRequest& Asked = Script.Shown()[0].Message;
  EXPECT_TRUE(Asked.Text.startsWith("Declare N as a token:\nYacc 2: %token PLUS\n"))
      << Asked.Text.toStdString();
  EXPECT_TRUE(Asked.Text.contains("\n\nAdd a rule for N:\nYacc 7: more : N ;"))
      << Asked.Text.toStdString();
  ASSERT_EQ(Asked.ButtonTexts.size(), 2);
  EXPECT_EQ(Asked.ButtonTexts[1].second, "Add a rule for N");
  const QString Before = QString::fromUtf8(Grammar);
  // The new declaration goes behind the last %token line, not to the caret.
  EXPECT_EQ(Form->YaccSlot.Memo->text(),
            Replaced(Before, {{"%token PLUS\n", "%token PLUS\n%token N\n"}}));
  Form->YaccSlot.Memo->undo();
  EXPECT_EQ(Form->YaccSlot.Memo->text(), Before);
  // The second button: a rule after the last one.
  Script.Clear();
  // The undo changed the text, so the model is built again before its fixes are asked for a second
  // time.
  Models().BuildNow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Models().Busy(); }, 10000));
  CaretAt(Form->YaccSlot, "more : N", 7);
  Script.AnswerMessage(mrNo);
  Form->PageControl1->setCurrentWidget(Form->YaccSlot.Page);
  Help().QuickFix1->trigger();
  // The added rule has just an empty alternative and stands before the %% that ends the rules.
  EXPECT_EQ(Form->YaccSlot.Memo->text(),
            Replaced(Before, {{"more : N ;\n", "more : N ;\n\nN : /* empty */\n  ;\n"}}));
  // No message on the line: no dialog.
  Script.Clear();
  CaretAt(Form->YaccSlot, "%token PLUS");
  Help().QuickFix(Form->YaccSlot);
  EXPECT_TRUE(Script.Shown().empty());
}

// F2, Ctrl+Space and Ctrl+.: on no other item of the window, unbound in the editor's key map.
TEST_F(SymbolHelp, TheKeysAreFree) {
  const QList<QAction*> Ours{Help().RenameSymbol1, Help().Complete1, Help().QuickFix1};
  const QList<QKeySequence> Keys{QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_Space),
                                 QKeySequence(Qt::CTRL | Qt::Key_Period)};
  // Ours and Keys run in parallel, and comparing whole lists also rules out a second shortcut on
  // an action.
  for (int I = 0; I < Ours.size(); ++I) EXPECT_EQ(Ours[I]->shortcuts(), QList{Keys[I]});
  for (QAction* Item : Form->findChildren<QAction*>()) {
    if (Ours.contains(Item)) continue;
    for (const QKeySequence& Key : Item->shortcuts())
      EXPECT_FALSE(Keys.contains(Key)) << Item->objectName().toStdString();
  }
  TMemoKeyMap Map;
  for (const QKeySequence& Key : Keys) {
    // Every sequence here is a single key press, so its first element is all of it.
    const QKeyEvent Event(QEvent::KeyPress, Key[0].key(), Key[0].keyboardModifiers());
    EXPECT_EQ(Map.Peek(Event).Kind, TMemoKeyMap::TAction::akUnbound)
        << Key.toString().toStdString();
  }
}

}  // namespace
