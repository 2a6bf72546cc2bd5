// The window's conflict handlers: each is a call into the Yacc page's conflicts or the
// Conflicts panel it acts on.
#include "CompilePipeline.h"
#include "ConflictsPanel.h"
#include "GrammarConflicts.h"
#include "LMDStarter.h"
#include "LiveCheck.h"
#include "PanelKeys.h"
#include "ZarnMain.h"

void TZarnMainForm::CreateConflicts() {
  YaccSlot.Conflicts = new TGrammarConflicts(YaccSlot, YaccGenerator, CommandExec->SearchDir, this);
  // Every check while typing writes the listing the conflicts are read from.
  YaccSlot.LiveCheck->SetSwitches({QStringLiteral("-v")});
  connect(YaccSlot.LiveCheck, &TLiveCheck::Checked, YaccSlot.Conflicts,
          &TGrammarConflicts::TakeCheck);
  ConflictsPanel = new TConflictsPanel(*PageControl1, YaccSlot, this);
  addDockWidget(Qt::BottomDockWidgetArea, ConflictsPanel);
  ConflictsPanel->hide();
}

void TZarnMainForm::Conflicts1Click(QObject*) {
  PanelKeys->Show(*ConflictsPanel, Conflicts1->isChecked());
}
