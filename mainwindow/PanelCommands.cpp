// The window's handlers for the keyboard among its panes, each a call into the panel keys, and
// the items of "&View" they act through.
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

#include "ConflictsPanel.h"
#include "DCMemo.h"
#include "ErrorReport.h"
#include "OutlinePanel.h"
#include "PanelKeys.h"
#include "ProblemsPanel.h"
#include "ReferencesPanel.h"
#include "RunPanel.h"
#include "ZarnMain.h"

void TZarnMainForm::NextPane1Click(QObject*) { PanelKeys->Cycle(false); }
void TZarnMainForm::PreviousPane1Click(QObject*) { PanelKeys->Cycle(true); }

void TZarnMainForm::CreatePanelKeys() {
  PanelKeys = new TPanelKeys(*PageControl1, {&LexSlot, &YaccSlot}, this);
  PanelKeys->Add(*ProblemsPanel, *ProblemsPanel->List, *Problems1);
  PanelKeys->Add(*ConflictsPanel, *ConflictsPanel->List, *Conflicts1);
  PanelKeys->Add(*OutlinePanel, *OutlinePanel->List, *Outline1);
  PanelKeys->Add(*ReferencesPanel, *ReferencesPanel->List, *References1);
  PanelKeys->Add(*RunPanel, *RunPanel->OutputView, *RunShowPanel);

  // F6 and Shift+F6 are free in the window's menus and in the editors' keyboard map.
  N12 = ViewMenu->addSeparator();
  N12->setObjectName(QStringLiteral("N12"));
  NextPane1 = ViewMenu->addAction(QStringLiteral("Ne&xt Pane"));
  NextPane1->setObjectName(QStringLiteral("NextPane1"));
  NextPane1->setShortcut(QKeySequence(Qt::Key_F6));
  PreviousPane1 = ViewMenu->addAction(QStringLiteral("Pre&vious Pane"));
  PreviousPane1->setObjectName(QStringLiteral("PreviousPane1"));
  PreviousPane1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
  const auto On = [this](QAction* Action, void (TZarnMainForm::*Handler)(QObject*)) {
    connect(Action, &QAction::triggered, this,
            [this, Action, Handler] { Guard([&] { (this->*Handler)(Action); }); });
  };
  On(NextPane1, &TZarnMainForm::NextPane1Click);
  On(PreviousPane1, &TZarnMainForm::PreviousPane1Click);
}
