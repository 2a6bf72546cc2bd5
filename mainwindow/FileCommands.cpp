// The window's document handlers: each one is a call into the document slot it acts on.
#include "Dialogs.h"
#include "ZarnMain.h"

// Any current page other than SheetLex, even none, counts as Yacc.
TDocumentSlot& ActiveSlot(TZarnMainForm& Form) {
  return Form.PageControl1->currentWidget() == Form.SheetLex ? Form.LexSlot : Form.YaccSlot;
}

// Save1 is one item for both pages, so its state has to be set again for the page now shown.
void TZarnMainForm::PageControl1Change(QObject*) {
  Save1->setEnabled(ActiveSlot(*this).Modified());
}

void TZarnMainForm::New1Click(QObject*) { ActiveSlot(*this).New(); }
void TZarnMainForm::Open1Click(QObject*) { ActiveSlot(*this).Open(); }
void TZarnMainForm::Save1Click(QObject*) { ActiveSlot(*this).Save(); }
void TZarnMainForm::SaveAs1Click(QObject*) { ActiveSlot(*this).SaveAs(); }

// The buttons name their slot outright, whichever page is shown, unlike the menu handlers above.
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

// Lex is asked first, and Cancel there returns at once, so the Yacc question never appears. Any
// other answer lets the close go on, which means both slots must answer without mrCancel.
void TZarnMainForm::FormCloseQuery(QObject*, bool& CanClose) {
  CanClose = true;
  if (QuerySaveLex() == mrCancel) {
    CanClose = false;
    return;
  }
  if (QuerySaveYacc() == mrCancel) CanClose = false;
}
