// The window's build-and-run handlers, each a call into the run session, and the "&Run" menu
// with the Run panel that they act through.
#include <QMenu>
#include <QToolButton>

#include "DCMemo.h"
#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "PanelKeys.h"
#include "RunPanel.h"
#include "RunSession.h"
#include "ZarnMain.h"

void TZarnMainForm::RunBuildClick(QObject*) { RunSession->Build(); }
void TZarnMainForm::RunRunClick(QObject*) { RunSession->Run(); }
void TZarnMainForm::RunStopClick(QObject*) { RunSession->Stop(); }
void TZarnMainForm::RunInputFromFileClick(QObject*) { RunSession->InputFromFile(); }
void TZarnMainForm::RunSaveOutputClick(QObject*) { RunSession->SaveOutput(); }
// The item is checkable, so Qt has already flipped it when the handler runs: isChecked() is the
// state now wanted, not the one before the click.
void TZarnMainForm::RunShowPanelClick(QObject*) {
  PanelKeys->Show(*RunPanel, RunShowPanel->isChecked());
}

// Builds the menu, then the panel, then the session, because the buttons need the actions and the
// session takes the panel. It must run before CreatePanelKeys, which dereferences RunPanel and
// RunShowPanel.
void TZarnMainForm::CreateRunControls() {
  // After the designed menus; F9, Shift+F9 and Ctrl+F2 are free in the window's menus and in
  // the editors' keyboard map.
  RunMenu = MainMenu1->addMenu(QStringLiteral("&Run"));
  RunMenu->setObjectName(QStringLiteral("RunMenu"));
  // Makes a menu item with an object name; without a Key the shortcut is empty and the item has
  // none.
  const auto Item = [this](const char* Name, const char* Caption, QKeySequence Key = {}) {
    QAction* Action = RunMenu->addAction(QLatin1String(Caption));
    Action->setObjectName(QLatin1String(Name));
    Action->setShortcut(Key);
    return Action;
  };
  RunBuild = Item("RunBuild", "&Build", QKeySequence(Qt::SHIFT | Qt::Key_F9));
  RunRun = Item("RunRun", "&Run", QKeySequence(Qt::Key_F9));
  RunStop = Item("RunStop", "&Stop", QKeySequence(Qt::CTRL | Qt::Key_F2));
  // Nothing runs yet; from here on BusyChanged switches this item.
  RunStop->setEnabled(false);
  N8 = RunMenu->addSeparator();
  N8->setObjectName(QStringLiteral("N8"));
  RunInputFromFile = Item("RunInputFromFile", "&Input from File...");
  RunSaveOutput = Item("RunSaveOutput", "Save &Output...");

  RunPanel = new TRunPanel(this);
  addDockWidget(Qt::BottomDockWidgetArea, RunPanel);
  RunPanel->hide();
  RunShowPanel = Item("RunShowPanel", "Run &Panel");
  RunShowPanel->setCheckable(true);
  // A tool button takes its text, enabled state and click from its default action, so the code
  // below needs to handle the actions only.
  RunPanel->BuildButton->setDefaultAction(RunBuild);
  RunPanel->RunButton->setDefaultAction(RunRun);
  RunPanel->StopButton->setDefaultAction(RunStop);
  RunPanel->InputFromFileButton->setDefaultAction(RunInputFromFile);
  RunPanel->SaveOutputButton->setDefaultAction(RunSaveOutput);

  RunSession = std::make_unique<TRunSession>(
      std::vector<TRunPage>{
          {&YaccSlot, TSourceKind::skYacc, QStringLiteral("Yacc"),
           [this] { CompileYaccButtonClick(this); }},
          {&LexSlot, TSourceKind::skLex, QStringLiteral("Lex"),
           [this] { CompileLexButtonClick(this); }},
      },
      *RunPanel, [this](TDocumentSlot& Slot) { PageControl1->setCurrentWidget(Slot.Page); }, this);

  const auto On = [this](QAction* Action, void (TZarnMainForm::*Handler)(QObject*)) {
    // Connected to triggered, not toggled: when the panel is closed by its own button and its item
    // is unchecked in turn, RunShowPanelClick does not run. Each handler is called inside Guard
    // and gets its action as the sender.
    connect(Action, &QAction::triggered, this,
            [this, Action, Handler] { Guard([&] { (this->*Handler)(Action); }); });
  };
  On(RunBuild, &TZarnMainForm::RunBuildClick);
  On(RunRun, &TZarnMainForm::RunRunClick);
  On(RunStop, &TZarnMainForm::RunStopClick);
  On(RunInputFromFile, &TZarnMainForm::RunInputFromFileClick);
  On(RunSaveOutput, &TZarnMainForm::RunSaveOutputClick);
  On(RunShowPanel, &TZarnMainForm::RunShowPanelClick);
  // Build and Run are off exactly while Stop is on, so a second run cannot be started from these
  // items during the first.
  connect(RunSession.get(), &TRunSession::BusyChanged, this, [this](bool Busy) {
    RunBuild->setEnabled(!Busy);
    RunRun->setEnabled(!Busy);
    RunStop->setEnabled(Busy);
  });
  // The compiler's messages mark the sources they came from, on both pages.
  connect(RunSession.get(), &TRunSession::BuildMessagesChanged, this,
          [this](const TBuildMessages& Messages) {
            // Both pages are set each time, also with an empty list, so a page whose messages are
            // gone is updated as well. The count is taken from the page's own share, not from the
            // whole build.
            for (TDocumentSlot* Slot : {&LexSlot, &YaccSlot}) {
              const TMessageList OnSlot = Messages.ForSlot(Slot);
              Slot->Diagnostics->Set(TDiagnosticSource::dsBuild, OnSlot, CountMessages(OnSlot));
            }
          });
  // The panel's input belongs to the document on the pages, under the name it has.
  for (TDocumentSlot* Slot : {&LexSlot, &YaccSlot}) {
    // The handler already on the slot is copied and wrapped, not replaced: it runs first, if there
    // is one, and the run session hears of the change after it. Assigning a new handler to
    // OnNameChanged later would cut the session off, so later code must chain in the same way.
    const auto Before = Slot->OnNameChanged;
    Slot->OnNameChanged = [this, Before](TNameChange Change) {
      if (Before) Before(Change);
      RunSession->DocumentNamed(Change);
    };
  }
}
