// The Parse Tree panel with the real generators and fpc: typing an input shows its tree, the
// tree follows later edits without a rebuild and a source change with one, choosing a node
// selects its alternative and its input, the caret selects the leaf, an error is marked.
#include <Qsci/qsciscintilla.h>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "CompileFixture.h"
#include "FeatureAccess.h"
#include "ParseTreeFeature.h"
#include "RunPanel.h"
#include "ScriptedDialogs.h"

namespace {

QStringList DataLines(const QString& Name) {
  return ReadTextLines(qEnvironmentVariable("ZARN_SOURCE_DIR") +
                       QStringLiteral("/tests/mainwindow/data/") + Name);
}

class ParseTree : public CompileFixture {
 protected:
  TParseTreeFeature& Tree() const { return Feature<TParseTreeFeature>(*Form); }
  TRunPanel& Run() const { return *Feature<TRunFeature>(*Form).RunPanel; }
  QString Status() const { return Tree().Panel->StatusLabel->text(); }
  const TParseSnapshot* Shown() const { return Tree().Panel->Model->Snapshot(); }
  // Waits for the next tree shown.
  bool NextTree() const {
    QSignalSpy Spy(&Tree(), &TParseTreeFeature::TreeShown);
    return Spy.wait(120000);
  }
  QString TopLine() const {
    const QAbstractItemModel& M = *Tree().Panel->Model;
    return M.data(M.index(0, 0), Qt::DisplayRole).toString();
  }
};

TEST_F(ParseTree, TypedInputShowsTheTreeAndChoosingANodeSelectsItsRule) {
  MakeForm(gReal);
  Form->show();
  EXPECT_FALSE(Tree().Panel->isVisible());
  SetDocument(Form->LexSlot, InSource("calclex.l"), DataLines("calc.l"));
  SetDocument(Form->YaccSlot, InSource("calc.y"), DataLines("calc.y"));
  Run().InputEdit->setPlainText("2+3*4");
  Tree().RunParseTree->trigger();
  ASSERT_TRUE(Tree().Panel->isVisible());
  ASSERT_TRUE(NextTree());
  ASSERT_TRUE(Status().startsWith("Accepted: 6 tokens")) << Status().toStdString();
  EXPECT_EQ(TopLine(), "input : expr  (rule 1, line 18)");
  const auto* First = Shown();

  // Typing: the tree follows after the pause, from the same build.
  Run().InputEdit->moveCursor(QTextCursor::End);
  QTest::keyClicks(Run().InputEdit, "+1");
  ASSERT_TRUE(NextTree());
  EXPECT_TRUE(Status().startsWith("Accepted: 8 tokens")) << Status().toStdString();
  EXPECT_NE(Shown(), First);

  // Choosing the node of "3*4" selects its alternative and its input.
  TParseTreeModel& M = *Tree().Panel->Model;
  const TParseSnapshot& S = *Shown();
  int Times = -1;
  for (size_t N = 0; N < S.Outcome.Result.Nodes.size(); ++N)
    if (S.Outcome.Result.Nodes[N].Rule == 4) Times = static_cast<int>(N);
  ASSERT_GE(Times, 0);
  Tree().Panel->TreeView->setCurrentIndex(M.IndexOfNode(Times));
  EXPECT_EQ(Form->MemoYacc->selectedText(), "expr '*' expr   { $$ := $1 * $3; }");
  EXPECT_EQ(Run().InputEdit->textCursor().selectedText(), "3*4");

  // The caret in the input selects the leaf there.
  QTextCursor Caret(Run().InputEdit->document());
  Caret.setPosition(0);
  Run().InputEdit->setTextCursor(Caret);
  EXPECT_EQ(M.data(Tree().Panel->TreeView->currentIndex(), Qt::DisplayRole).toString(),
            "NUM \"2\"  1:1");

  // A syntax error: the partial trees, the place in the Run panel and a mark in the input.
  Run().InputEdit->setPlainText("2+*4");
  ASSERT_TRUE(NextTree());
  EXPECT_TRUE(Status().contains("input:1:3: syntax error at '*'")) << Status().toStdString();
  EXPECT_TRUE(Run().OutputText().contains("input:1:3: syntax error at '*'"));
  EXPECT_EQ(Run().InputEdit->extraSelections().size(), 1);

  // A source change rebuilds: the grammar without its last alternative cannot read a number.
  Form->MemoYacc->setText(
      Form->MemoYacc->text().replace("      | NUM             { $$ := $1; }\n", ""));
  Run().InputEdit->setPlainText("2");
  ASSERT_TRUE(NextTree());
  EXPECT_TRUE(Status().startsWith("Not accepted")) << Status().toStdString();

  // Steps: choosing one shows the stack after it (the third: NUM reduced to expr).
  Run().InputEdit->setPlainText("(2)");
  Form->MemoYacc->setText(DataLines("calc.y").join('\n'));
  ASSERT_TRUE(NextTree());
  Tree().Panel->StepsView->setCurrentIndex(Tree().Panel->StepsView->model()->index(2, 0));
  EXPECT_EQ(Tree().Panel->StackLabel->text(), "Stack: 0 '(' 3 expr 10");
  EXPECT_FALSE(Tree().Panel->OtherView->isVisible());
}

// At a conflict step the panel shows the other reading beside the generator's.
TEST_F(ParseTree, TheOtherReadingAtTheDanglingElse) {
  MakeForm(gReal);
  Form->show();
  SetDocument(Form->YaccSlot, InSource("dangling.y"),
              ReadTextLines(qEnvironmentVariable("ZARN_SOURCE_DIR") +
                            "/tests/platform/data/parse/dangling.y"));
  Run().InputEdit->setPlainText("ictictoeo");
  Tree().RunParseTree->trigger();
  ASSERT_TRUE(NextTree());
  ASSERT_TRUE(Status().startsWith("Accepted")) << Status().toStdString();
  const auto& Steps = Shown()->Outcome.Result.Steps;
  int Conflict = -1;
  for (size_t I = 0; I < Steps.size() && Conflict < 0; ++I)
    if (Steps[I].Conflict >= 0) Conflict = static_cast<int>(I);
  ASSERT_GE(Conflict, 0);
  Tree().Panel->StepsView->setCurrentIndex(Tree().Panel->StepsView->model()->index(Conflict, 0));
  EXPECT_TRUE(Tree().Panel->OtherView->isVisible());
  EXPECT_EQ(Tree().Panel->OtherLabel->text(),
            "the shift/reduce conflict in state 6 on ELSE_: the generator shifted. The other "
            "action reads: accepted, as below");
  const QAbstractItemModel& Other = *Tree().Panel->OtherModel;
  EXPECT_EQ(Other.data(Other.index(0, 0), Qt::DisplayRole).toString(),
            "stmt : IF_ COND THEN_ stmt ELSE_ stmt  (rule 2, line 13)");
  // The generator's tree has the inner IF take the ELSE.
  EXPECT_EQ(TopLine(), "stmt : IF_ COND THEN_ stmt  (rule 1, line 12)");

  // Save Tree: indented text, an SVG and a PNG by the name's ending; a folder that is not there
  // says so.
  TScriptedDialogs Script;
  const QString Text = InSource("tree.txt"), Svg = InSource("tree.svg"), Png = InSource("tree.png");
  Script.ChooseFile(Text)
      .ChooseFile(Svg)
      .ChooseFile(Png)
      .ChooseFile(InSource("none/tree.txt"))
      .AnswerMessage(mrOk);
  for (int I = 0; I < 4; ++I) Tree().RunSaveTree->trigger();
  EXPECT_EQ(Script.Pending(), 0u);
  QFile Saved(Text);
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(Saved.readAll().startsWith("stmt : IF_ COND THEN_ stmt  (rule 1, line 12)\n  IF_\n"));
  QFile Picture(Svg);
  ASSERT_TRUE(Picture.open(QIODevice::ReadOnly));
  const QByteArray Drawn = Picture.readAll();
  EXPECT_TRUE(Drawn.contains("<svg") && Drawn.contains("ELSE_")) << Drawn.left(300).toStdString();
  EXPECT_FALSE(QImage(Png).isNull());
  ASSERT_EQ(Script.MessageTexts().size(), 1);
  EXPECT_TRUE(Script.MessageTexts()[0].contains("cannot be written"))
      << Script.MessageTexts()[0].toStdString();
}

}  // namespace
