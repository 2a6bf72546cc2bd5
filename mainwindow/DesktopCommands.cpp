// The window's desktop handlers: files from outside, the recent files and the kept placement.
// Each is a call into the unit that owns the work.
#include <QTabWidget>

#include "LMDIniCtrl.h"
#include "OpenFiles.h"
#include "RecentFiles.h"
#include "Splitter.h"
#include "WindowPlacement.h"
#include "ZarnMain.h"

namespace {

QList<TPlacedPage> PlacedPages(TZarnMainForm& Form) {
  return {{QStringLiteral("Lex"), Form.SheetLex, Form.Splitter1},
          {QStringLiteral("Yacc"), Form.SheetYacc, Form.Splitter2}};
}

}  // namespace

void TZarnMainForm::OpenFiles(const QStringList& Paths) {
  OpenSourceFiles(*PageControl1, LexSlot, YaccSlot, Paths);
}

void TZarnMainForm::ReopenLexClick(QObject* Sender) { LexRecent->Reopen(Sender); }
void TZarnMainForm::ReopenYaccClick(QObject* Sender) { YaccRecent->Reopen(Sender); }

void TZarnMainForm::LoadWorkbenchSettings() {
  RestoreWindowPlacement(*LMDIniCtrl, *this, *PageControl1, PlacedPages(*this));
  LexRecent->Load(*LMDIniCtrl);
  YaccRecent->Load(*LMDIniCtrl);
}

void TZarnMainForm::SaveWorkbenchSettings() {
  // Some thirty values: written to the store at once, so the close stays prompt.
  TLMDIniCtrl::TBatch Batch(*LMDIniCtrl);
  SaveWindowPlacement(*LMDIniCtrl, *this, *PageControl1, PlacedPages(*this));
  LexRecent->Save(*LMDIniCtrl);
  YaccRecent->Save(*LMDIniCtrl);
  Batch.Commit();
}
