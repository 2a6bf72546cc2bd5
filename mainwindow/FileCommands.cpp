// The window's document handlers: each one is a call into the document slot it acts on.
#include "Dialogs.h"
#include "LMDIniCtrl.h"
#include "LineEnds.h"
#include "ZarnMain.h"

// Any current page other than SheetLex counts as the Yacc page, so the menu commands have a slot
// to act on whatever the page control reports.
TDocumentSlot& TZarnMainForm::ActiveSlot() {
  return PageControl1->currentWidget() == SheetLex ? LexSlot : YaccSlot;
}

// One Save item serves both documents, so it has to take its state again from the page that came
// to the front; otherwise it would keep showing the other document's flag.
void TZarnMainForm::PageControl1Change(QObject*) { Save1->setEnabled(ActiveSlot().Modified()); }

void TZarnMainForm::New1Click(QObject*) { ActiveSlot().New(); }
void TZarnMainForm::Open1Click(QObject*) { ActiveSlot().Open(); }
void TZarnMainForm::Save1Click(QObject*) { ActiveSlot().Save(); }
void TZarnMainForm::SaveAs1Click(QObject*) { ActiveSlot().SaveAs(); }

void TZarnMainForm::NewLexButtonClick(QObject*) { LexSlot.New(); }
void TZarnMainForm::OpenLexButtonClick(QObject*) { LexSlot.Open(); }
void TZarnMainForm::SaveLexButtonClick(QObject*) { LexSlot.Save(); }
void TZarnMainForm::NewYaccButtonClick(QObject*) { YaccSlot.New(); }
void TZarnMainForm::OpenYaccButtonClick(QObject*) { YaccSlot.Open(); }
void TZarnMainForm::SaveYaccButtonClick(QObject*) { YaccSlot.Save(); }

void TZarnMainForm::MemoLexChange(QObject*) { LexSlot.TextChanged(); }
void TZarnMainForm::MemoYaccChange(QObject*) { YaccSlot.TextChanged(); }

int TZarnMainForm::QuerySaveLex() { return LexSlot.QuerySave(); }
int TZarnMainForm::QuerySaveYacc() { return YaccSlot.QuerySave(); }
bool TZarnMainForm::SaveLexAs() { return LexSlot.SaveAs(); }
bool TZarnMainForm::SaveYaccAs() { return YaccSlot.SaveAs(); }

void TZarnMainForm::FormCloseQuery(QObject*, bool& CanClose) {
  CanClose = true;
  // Cancel at the first prompt keeps the window open and skips the Yacc prompt. Answering No is
  // not a refusal to close: only mrCancel clears CanClose.
  if (QuerySaveLex() == mrCancel) {
    CanClose = false;
    return;
  }
  if (QuerySaveYacc() == mrCancel) CanClose = false;
}

void TZarnMainForm::KeepLineEnds1Click(QObject*) {
  SetKeepLineEnds({&LexSlot, &YaccSlot}, KeepLineEnds1->isChecked());
}

void TZarnMainForm::LoadFileSettings() {
  KeepLineEnds1->setChecked(ReadKeepLineEnds(*LMDIniCtrl));
  // Calling the handler here carries the stored choice to both slots even when setChecked finds
  // the item already in that state and has no change to signal.
  KeepLineEnds1Click(this);
}

void TZarnMainForm::SaveFileSettings() {
  WriteKeepLineEnds(*LMDIniCtrl, KeepLineEnds1->isChecked());
}
