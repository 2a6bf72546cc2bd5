// The Help menu: the language reference in a panel of its own, and the example calculator put
// on the pages through their New, which builds and runs with the real plex, pyacc and fpc.
#include <QDockWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>

#include "CompileFixture.h"
#include "Diagnostics.h"
#include "FeatureAccess.h"
#include "HelpFeature.h"
#include "RunPanel.h"
#include "RunSession.h"

namespace {

class Help : public CompileFixture {
 protected:
  THelpFeature& Feature() const { return ::Feature<THelpFeature>(*Form); }
  TRunPanel& Panel() const { return *::Feature<TRunFeature>(*Form).RunPanel; }
};

TEST_F(Help, TheMenuComesAfterRunWithTheReferenceInAPanelHiddenAtStart) {
  MakeForm(gNone);
  QStringList Menus;
  for (QAction* Item : Form->MainMenu1->actions()) Menus << Item->text();
  ASSERT_GE(Menus.size(), 2);
  EXPECT_EQ(Menus.mid(Menus.size() - 2), (QStringList{"&Run", "&Help"}));
  QStringList Items;
  for (QAction* Item : MenuOf(*Form, TFeatureMenu::fmHelp)->actions()) Items << Item->text();
  EXPECT_EQ(Items, (QStringList{"&Language Reference", "&Example: a Calculator"}));
  EXPECT_TRUE(Feature().ReferencePanel->isHidden());

  Form->show();
  Feature().LanguageReference1->trigger();
  EXPECT_TRUE(Feature().ReferencePanel->isVisible());
  EXPECT_TRUE(Feature().ReferenceText->isReadOnly());
  const QString Text = Feature().ReferenceText->toPlainText();
  for (const char* Part : {"%token NUM ID", "return(TOKEN)", "%left", "$$", "{$I calclex.pas}"})
    EXPECT_TRUE(Text.contains(QLatin1String(Part))) << Part;
}

// The save prompt of each page comes first: a cancel leaves that page and the next as they
// were; "No" replaces them with the example, untitled and modified, the grammar shown.
TEST_F(Help, TheExampleGoesThroughTheSavePromptsThenBuildsAndRuns) {
  MakeForm(gReal);
  Form->show();
  Form->LexSlot.Memo->SetLines({"keep"});
  Form->LexSlot.SetModified(true);
  Form->YaccSlot.Memo->SetLines({"mine"});
  Form->YaccSlot.SetModified(true);
  Script.AnswerMessage(mrCancel);
  EXPECT_FALSE(Feature().PutExample());
  EXPECT_EQ(Form->LexSlot.Memo->Lines(), QStringList{"keep"});
  EXPECT_EQ(Form->YaccSlot.Memo->Lines(), QStringList{"mine"});
  Script.AnswerMessage(mrNo).AnswerMessage(mrCancel);
  EXPECT_FALSE(Feature().PutExample());
  EXPECT_EQ(Form->LexSlot.Memo->Lines(), ExampleScannerLines());
  EXPECT_EQ(Form->YaccSlot.Memo->Lines(), QStringList{"mine"});
  EXPECT_EQ(Script.Pending(), 0u);

  // Both pages are modified now: two prompts.
  Script.AnswerMessage(mrNo).AnswerMessage(mrNo);
  Feature().ExampleCalculator1->trigger();
  EXPECT_EQ(Script.MessageTexts().size(), 5);
  EXPECT_EQ(Form->LexSlot.Memo->Lines(), ExampleScannerLines());
  EXPECT_EQ(Form->YaccSlot.Memo->Lines(), ExampleGrammarLines());
  for (TDocumentSlot* Slot : {&Form->LexSlot, &Form->YaccSlot}) {
    EXPECT_TRUE(Slot->FileName().isEmpty());
    EXPECT_TRUE(Slot->Modified());
  }
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);

  // Saved under the names its comments give, it builds and runs.
  Script.ChooseFile(InSource(QStringLiteral("calclex.l")));
  ASSERT_TRUE(Form->LexSlot.SaveAs());
  Script.ChooseFile(InSource(QStringLiteral("calc.y")));
  ASSERT_TRUE(Form->YaccSlot.SaveAs());
  Panel().InputEdit->setPlainText(QStringLiteral("2+3*4\n(1-8)/0\n1+\n-(2*3)\n"));
  ::Feature<TRunFeature>(*Form).RunRun->trigger();
  for (int I = 0; I < 2400 && ::Feature<TRunFeature>(*Form).RunSession->Busy(); ++I)
    QTest::qWait(50);
  ASSERT_FALSE(::Feature<TRunFeature>(*Form).RunSession->Busy());
  const QString Output = Panel().OutputText();
  EXPECT_TRUE(Output.contains(QStringLiteral("14\ndivision by zero\n0\n"))) << Output.toStdString();
  EXPECT_TRUE(Output.contains(QStringLiteral("syntax error\n-6\n"))) << Output.toStdString();
  EXPECT_TRUE(Output.contains(QStringLiteral("calc: exit status 0 after ")))
      << Output.toStdString();
  // The example is clean: the generator and the model say nothing about it.
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Count().Errors, 0);
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Count().Warnings, 0);
  EXPECT_EQ(DiagnosticsOf(Form->LexSlot).Count().Warnings, 0);
}

}  // namespace
