// The four compiler switches: toolbar buttons and menu check marks in step, and what reaches
// the command lines.
#include <functional>

#include "CompileFixture.h"

namespace {

class CompileSwitches : public CompileFixture {
 protected:
  void SetUp() override {
    CompileFixture::SetUp();
    MakeForm();
  }

  // The four switches as (button, item) in the order lex verbose, lex optimize, yacc verbose,
  // yacc debug.
  std::vector<std::pair<QToolButton*, QAction*>> Pairs() const {
    return {{Form->LexVerbose, Form->Verbose1},
            {Form->LexOptimize, Form->Optimize1},
            {Form->Verbose, Form->Verbose2},
            {Form->Debug, Form->Debug1}};
  }
  // The pressed states, and checks that every item agrees with its button.
  std::vector<bool> State() const {
    std::vector<bool> Result;
    for (const auto& [Button, Item] : Pairs()) {
      EXPECT_EQ(Item->isChecked(), Button->isChecked()) << Button->objectName().toStdString();
      Result.push_back(Button->isChecked());
    }
    return Result;
  }
};

TEST_F(CompileSwitches, AllStartOff) { EXPECT_EQ(State(), std::vector<bool>(4, false)); }

TEST_F(CompileSwitches, ButtonsAndItemsStayInStepThroughAnyClickSequence) {
  // Each step clicks a button (B) or chooses an item (I) of switch 0..3; the model flips it.
  struct TStep {
    char Side;
    int Index;
  };
  const std::vector<std::vector<TStep>> Sequences = {
      {{'B', 0}},            // pressing LexVerbose: only Lex Verbose
      {{'I', 3}},            // Debug from the Yacc menu
      {{'B', 1}, {'B', 1}},  // two clicks restore
      {{'I', 2}, {'I', 2}},  //
      {{'B', 2}, {'I', 2}},  // an item releases its button
      {{'I', 0}, {'B', 0}},  // a button unchecks its item
      {{'B', 0}, {'I', 1}, {'B', 2}, {'I', 3}, {'B', 1}, {'I', 0}},
  };
  for (const auto& Sequence : Sequences) {
    std::vector<bool> Model = State();
    for (const TStep& Step : Sequence) {
      const auto [Button, Item] = Pairs()[Step.Index];
      if (Step.Side == 'B')
        Button->click();
      else
        Item->trigger();
      Model[Step.Index] = !Model[Step.Index];
      EXPECT_EQ(State(), Model);
    }
  }
}

TEST_F(CompileSwitches, TheButtonsReachTheCommandLinesOfTheirOwnPage) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("l")});
  SetDocument(Form->YaccSlot, InSource(QStringLiteral("calc.y")), {QStringLiteral("y")});
  const auto LexLine = [&] {
    Form->LexCompile->trigger();
    return Form->CommandExec->Parameters;
  };
  const auto YaccLine = [&] {
    Form->YaccCompile->trigger();
    return Form->CommandExec->Parameters;
  };

  // Debug from the Yacc menu while the Lex page is shown: the next Yacc compile carries -D.
  ASSERT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);
  Form->Debug1->trigger();
  EXPECT_TRUE(Form->Debug->isChecked());
  EXPECT_EQ(YaccLine(), QStringLiteral("/C yacc '$calc.y' -D > output.txt"));
  EXPECT_EQ(LexLine(), QStringLiteral("/C lex '$calc.l' > output.txt"));

  Form->LexOptimize->click();
  EXPECT_EQ(LexLine(), QStringLiteral("/C lex '$calc.l' -O > output.txt"));
  Form->Verbose1->trigger();
  EXPECT_EQ(LexLine(), QStringLiteral("/C lex '$calc.l' -V -O > output.txt"));
  // The two verbose switches are separate.
  EXPECT_EQ(YaccLine(), QStringLiteral("/C yacc '$calc.y' -D > output.txt"));
  Form->Verbose->click();
  EXPECT_EQ(YaccLine(), QStringLiteral("/C yacc '$calc.y' -V -D > output.txt"));
  Form->Debug->click();
  EXPECT_EQ(YaccLine(), QStringLiteral("/C yacc '$calc.y' -V > output.txt"));
  // A compile changes no switch.
  EXPECT_EQ(State(), (std::vector<bool>{true, true, true, false}));
}

TEST_F(CompileSwitches, ANewWindowStartsWithAllOff) {
  Form->LexVerbose->click();
  Form->Debug1->trigger();
  Form.reset();
  Form = std::make_unique<TZarnMainForm>();
  EXPECT_EQ(State(), std::vector<bool>(4, false));
}

}  // namespace
