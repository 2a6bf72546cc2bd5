/*
 * Builds the run menu and the run panel and connects both to a TRunSession, which does the work.
 * Menu items and panel buttons share the same actions, so triggering or disabling one covers both.
 * The session is given the two pages with a way to compile and to show each, and reports back its
 * busy state and the messages of a build, which are split among the pages. The actions and the
 * panel must exist before the session, and the session before the handlers that refer to it.
 */
#include "RunFeature.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "MessagesFeature.h"
#include "PanelKeys.h"
#include "RunPanel.h"
#include "RunSession.h"
#include "ZarnMain.h"

TRunFeature::TRunFeature(TFeatureHost& Owner) : TFeature(Owner) {
  // After the designed menus; F9, Shift+F9 and Ctrl+F2 are free in the window's menus and in
  // the editors' keyboard map.
  QMenu* Menu = &Host.Menu(TFeatureMenu::fmRun);
  RunBuild = AddMenuItem(Menu, "RunBuild", "&Build", {QKeySequence(Qt::SHIFT | Qt::Key_F9)});
  RunRun = AddMenuItem(Menu, "RunRun", "&Run", {QKeySequence(Qt::Key_F9)});
  RunStop = AddMenuItem(Menu, "RunStop", "&Stop", {QKeySequence(Qt::CTRL | Qt::Key_F2)});
  // Nothing runs yet; from here on BusyChanged switches it.
  RunStop->setEnabled(false);
  N8 = AddMenuSeparator(Menu, "N8");
  RunInputFromFile = AddMenuItem(Menu, "RunInputFromFile", "&Input from File...");
  RunSaveOutput = AddMenuItem(Menu, "RunSaveOutput", "Save &Output...");

  RunPanel = Own(new TRunPanel(&Form));
  Host.AddDock(RunPanel, Qt::BottomDockWidgetArea);
  RunShowPanel = AddMenuItem(Menu, "RunShowPanel", "Run &Panel", {}, true);
  // As its default action, the item gives the button its text, its enabled state and its command,
  // so the buttons need no handlers of their own.
  RunPanel->BuildButton->setDefaultAction(RunBuild);
  RunPanel->RunButton->setDefaultAction(RunRun);
  RunPanel->StopButton->setDefaultAction(RunStop);
  RunPanel->InputFromFileButton->setDefaultAction(RunInputFromFile);
  RunPanel->SaveOutputButton->setDefaultAction(RunSaveOutput);
  Host.Get<TPanelKeysFeature>().Add(*RunPanel, *RunPanel->OutputView, *RunShowPanel);

  TZarnMainForm& Window = Form;
  // Each page's callback calls the handler of the window's compile button, so compiling for a run
  // takes the same path as a click. The callbacks hold the window by reference, so it must outlive
  // the session.
  RunSession = std::make_unique<TRunSession>(
      std::vector<TRunPage>{
          {&Form.YaccSlot, TSourceKind::skYacc, QStringLiteral("Yacc"),
           [&Window] { Window.CompileYaccButtonClick(&Window); }},
          {&Form.LexSlot, TSourceKind::skLex, QStringLiteral("Lex"),
           [&Window] { Window.CompileLexButtonClick(&Window); }},
      },
      *RunPanel,
      [&Window](TDocumentSlot& Slot) { Window.PageControl1->setCurrentWidget(Slot.Page); }, &Form);

  // The handlers hold the session itself, not the unique_ptr, so RunSession must not be given
  // another object while they are connected.
  TRunSession& Session = *RunSession;
  On(RunBuild, [&Session] { Session.Build(); });
  On(RunRun, [&Session] { Session.Run(); });
  On(RunStop, [&Session] { Session.Stop(); });
  On(RunInputFromFile, [&Session] { Session.InputFromFile(); });
  On(RunSaveOutput, [&Session] { Session.SaveOutput(); });
  // Build and Run are off exactly while Stop is on, so a second run cannot be started from these
  // actions before the first has ended.
  connect(&Session, &TRunSession::BusyChanged, this, [this](bool Busy) {
    RunBuild->setEnabled(!Busy);
    RunRun->setEnabled(!Busy);
    RunStop->setEnabled(Busy);
  });
  // The compiler's messages mark the sources they came from, on both pages.
  const TMessagesFeature& Messages = Host.Get<TMessagesFeature>();
  connect(&Session, &TRunSession::BuildMessagesChanged, this,
          [this, &Messages](const TBuildMessages& Built) {
            // Every slot is set, even to an empty list, so a page the new build has nothing to say
            // about does not keep the messages of the last one.
            for (TDocumentSlot* Slot : Host.Slots()) {
              const TMessageList OnSlot = Built.ForSlot(Slot);
              Messages.Of(*Slot).Set(TDiagnosticSource::dsBuild, OnSlot, CountMessages(OnSlot));
            }
          });
  // The panel's input belongs to the document on the pages, under the name it has.
  for (TDocumentSlot* Slot : Host.Slots())
    connect(Slot, &TDocumentSlot::NameChanged, &Session, &TRunSession::DocumentNamed);
}

// The destructor has to stand here, where TRunSession is a complete type; the header only declares
// its name, and a unique_ptr cannot delete through that. Resetting in the body ends the session
// while the feature's other members and its base are still whole.
TRunFeature::~TRunFeature() { RunSession.reset(); }
