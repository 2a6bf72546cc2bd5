// The window's message handlers: each is a call into the diagnostics, the live checks or the
// Problems panel it acts on.
#include "CompilePipeline.h"
#include "Diagnostics.h"
#include "LMDIniCtrl.h"
#include "LMDStarter.h"
#include "LiveCheck.h"
#include "PanelKeys.h"
#include "ProblemsPanel.h"
#include "ZarnMain.h"

void TZarnMainForm::CreateDiagnostics() {
  for (auto [Slot, Kind] :
       {std::pair{&LexSlot, &LexGenerator}, std::pair{&YaccSlot, &YaccGenerator}}) {
    Slot->Diagnostics = new TDiagnostics(*Slot, this);
    Slot->LiveCheck = new TLiveCheck(*Slot, *Kind, CommandExec->SearchDir, this);
  }
  ProblemsPanel = new TProblemsPanel(
      *PageControl1, {{QStringLiteral("Lex"), &LexSlot}, {QStringLiteral("Yacc"), &YaccSlot}},
      this);
  addDockWidget(Qt::BottomDockWidgetArea, ProblemsPanel);
  // The window offers no menu of its docks: a right click on the menu bar does nothing, as before.
  setContextMenuPolicy(Qt::NoContextMenu);
  ProblemsPanel->hide();
}

void TZarnMainForm::Problems1Click(QObject*) {
  PanelKeys->Show(*ProblemsPanel, Problems1->isChecked());
}

void TZarnMainForm::CheckWhileTyping1Click(QObject*) {
  SetLiveChecking({&LexSlot, &YaccSlot}, CheckWhileTyping1->isChecked());
}

void TZarnMainForm::NextMessage1Click(QObject*) { ActiveSlot().Diagnostics->GoNext(false); }
void TZarnMainForm::PreviousMessage1Click(QObject*) { ActiveSlot().Diagnostics->GoNext(true); }

void TZarnMainForm::MemoLexMsgLineChosen(QObject*, int Line) {
  LexSlot.Diagnostics->FollowPaneLine(Line);
}
void TZarnMainForm::MemoYaccMsgLineChosen(QObject*, int Line) {
  YaccSlot.Diagnostics->FollowPaneLine(Line);
}

void TZarnMainForm::LoadCheckSettings() {
  CheckWhileTyping1->setChecked(ReadCheckWhileTyping(*LMDIniCtrl));
  CheckWhileTyping1Click(this);
}

void TZarnMainForm::SaveCheckSettings() {
  WriteCheckWhileTyping(*LMDIniCtrl, CheckWhileTyping1->isChecked());
}
