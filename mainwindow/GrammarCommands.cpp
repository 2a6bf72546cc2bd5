// The window's handlers for finding one's way in the grammars, each a call into the grammar
// models, the navigator or a panel, and the items and panels they act through.
#include <QMenu>

#include "DCMemo.h"
#include "ErrorReport.h"
#include "GrammarModels.h"
#include "GrammarNavigation.h"
#include "MemoOccurrences.h"
#include "OutlinePanel.h"
#include "PanelKeys.h"
#include "ReferencesPanel.h"
#include "ZarnMain.h"

// A checkable item has already changed state when it reports being triggered, so isChecked is what
// the user just asked for.
void TZarnMainForm::Outline1Click(QObject*) {
  PanelKeys->Show(*OutlinePanel, Outline1->isChecked());
}
void TZarnMainForm::References1Click(QObject*) {
  PanelKeys->Show(*ReferencesPanel, References1->isChecked());
}
void TZarnMainForm::FoldAll1Click(QObject*) { GrammarNavigator->FoldAll(ActiveSlot()); }
void TZarnMainForm::UnfoldAll1Click(QObject*) { GrammarNavigator->UnfoldAll(ActiveSlot()); }
void TZarnMainForm::GoToDefinition1Click(QObject*) {
  GrammarNavigator->GoToDefinition(ActiveSlot());
}
void TZarnMainForm::FindReferences1Click(QObject*) {
  GrammarNavigator->FindReferences(ActiveSlot());
}
void TZarnMainForm::Back1Click(QObject*) { GrammarNavigator->Back(); }
void TZarnMainForm::LinkPages1Click(QObject*) { GrammarModels->SetLinked(LinkPages1->isChecked()); }
// The slot comes from the editor that was clicked and not from ActiveSlot, as the menu commands
// take it.
void TZarnMainForm::MemoLexCtrlClick(QObject*, int Line, int Index) {
  GrammarNavigator->GoToDefinitionAt(LexSlot, Line, Index);
}
void TZarnMainForm::MemoYaccCtrlClick(QObject*, int Line, int Index) {
  GrammarNavigator->GoToDefinitionAt(YaccSlot, Line, Index);
}

// Runs once the View and Go menus, the separator N7 and both editors exist. The order inside
// matters too: the items come first, then the models, then the panels, and the navigator last,
// because it is given references to the models and to the references panel. The connections follow
// when everything they reach has been made.
void TZarnMainForm::CreateGrammarControls() {
  // F12, Shift+F12, Alt+Left, Ctrl+Shift+- and Ctrl+Shift+= (or +) are free in the window's
  // menus and in the editors' keyboard map.
  const auto Item = [](QMenu* Menu, const char* Name, const char* Caption,
                       const QList<QKeySequence>& Keys = {}, bool Check = false) {
    QAction* Action = Menu->addAction(QLatin1String(Caption));
    Action->setObjectName(QLatin1String(Name));
    Action->setShortcuts(Keys);
    Action->setCheckable(Check);
    return Action;
  };
  const auto Separator = [](QMenu* Menu, const char* Name) {
    QAction* Action = Menu->addSeparator();
    Action->setObjectName(QLatin1String(Name));
    return Action;
  };
  // View: the panels beside Problems, then folding.
  Outline1 = Item(ViewMenu, "Outline1", "&Outline", {}, true);
  References1 = Item(ViewMenu, "References1", "&References", {}, true);
  // Item has added both at the end of the menu; inserting an action that the menu already holds
  // moves it, so they end up just before N7 in the order listed.
  ViewMenu->insertActions(N7, {Outline1, References1});
  // Added at the end of the menu, so it divides what was there from the folding items that follow.
  N9 = Separator(ViewMenu, "N9");
  // Ctrl+Shift+- on layouts where the key gives "_" with Shift, as it is sometimes reported.
  FoldAll1 = Item(ViewMenu, "FoldAll1", "&Fold All",
                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Underscore)});
  // Two sequences for one key again: where "=" gives "+" with Shift, the press may be reported as
  // either.
  UnfoldAll1 = Item(ViewMenu, "UnfoldAll1", "&Unfold All",
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
  // Go: after the messages, the symbols, then the link of the pages.
  N10 = Separator(GoMenu, "N10");
  GoToDefinition1 =
      Item(GoMenu, "GoToDefinition1", "Go to &Definition", {QKeySequence(Qt::Key_F12)});
  FindReferences1 =
      Item(GoMenu, "FindReferences1", "Find &References", {QKeySequence(Qt::SHIFT | Qt::Key_F12)});
  Back1 = Item(GoMenu, "Back1", "&Back", {QKeySequence(Qt::ALT | Qt::Key_Left)});
  N11 = Separator(GoMenu, "N11");
  LinkPages1 = Item(GoMenu, "LinkPages1", "&Link the Pages", {}, true);

  // Holds both slots because linking the pages needs the two grammars together.
  GrammarModels = std::make_unique<TGrammarModels>(LexSlot, YaccSlot);
  OutlinePanel = new TOutlinePanel(*GrammarModels, *PageControl1, {&LexSlot, &YaccSlot}, this);
  addDockWidget(Qt::LeftDockWidgetArea, OutlinePanel);
  // Both panels start hidden, which agrees with their menu items, created unchecked.
  OutlinePanel->hide();
  ReferencesPanel = new TReferencesPanel(this);
  addDockWidget(Qt::BottomDockWidgetArea, ReferencesPanel);
  ReferencesPanel->hide();
  GrammarNavigator = std::make_unique<TGrammarNavigator>(
      *GrammarModels, *PageControl1,
      QList<std::pair<TDocumentSlot*, QString>>{{&LexSlot, QStringLiteral("Lex")},
                                                {&YaccSlot, QStringLiteral("Yacc")}},
      *ReferencesPanel);
  // The panel reports which slot an entry belongs to, so the jump goes to that document even when
  // the other page is in front. The call goes through Guard, as the menu handlers' calls do.
  connect(OutlinePanel, &TOutlinePanel::EntryChosen, this,
          [this](TDocumentSlot* Slot, int Line, int Index) {
            Guard([&] { GrammarNavigator->JumpTo(*Slot, Line, Index); });
          });
  connect(ReferencesPanel, &TReferencesPanel::ReferenceChosen, this,
          [this](TDocumentSlot* Slot, int Line, int Index) {
            Guard([&] { GrammarNavigator->JumpTo(*Slot, Line, Index); });
          });

  // Connects to triggered and not to toggled, so a handler runs when the user picks the item but
  // not when code calls setChecked on it. The action is passed on as the handler's sender
  // argument.
  const auto On = [this](QAction* Action, void (TZarnMainForm::*Handler)(QObject*)) {
    connect(Action, &QAction::triggered, this,
            [this, Action, Handler] { Guard([&] { (this->*Handler)(Action); }); });
  };
  On(Outline1, &TZarnMainForm::Outline1Click);
  On(References1, &TZarnMainForm::References1Click);
  On(FoldAll1, &TZarnMainForm::FoldAll1Click);
  On(UnfoldAll1, &TZarnMainForm::UnfoldAll1Click);
  On(GoToDefinition1, &TZarnMainForm::GoToDefinition1Click);
  On(FindReferences1, &TZarnMainForm::FindReferences1Click);
  On(Back1, &TZarnMainForm::Back1Click);
  On(LinkPages1, &TZarnMainForm::LinkPages1Click);
  // The signal carries only the place, so each editor has its own connection, which adds the memo
  // and leads to the handler for its slot.
  connect(&MemoLex->Occurrences(), &TMemoOccurrences::CtrlClicked, this,
          [this](int Line, int Index) { Guard([&] { MemoLexCtrlClick(MemoLex, Line, Index); }); });
  connect(
      &MemoYacc->Occurrences(), &TMemoOccurrences::CtrlClicked, this,
      [this](int Line, int Index) { Guard([&] { MemoYaccCtrlClick(MemoYacc, Line, Index); }); });
  // A document named by Save As may now pair with the other page.
  for (TDocumentSlot* Slot : {&LexSlot, &YaccSlot}) {
    // The handler already set is copied into the new one, so both run. A handler assigned to
    // OnFileNamed after this point would replace the wrapper, and the models would no longer hear
    // of new names.
    const auto Before = Slot->OnFileNamed;
    Slot->OnFileNamed = [this, Before](const QString& Path) {
      // OnFileNamed is empty by default, and calling an empty std::function throws.
      if (Before) Before(Path);
      // Runs after the earlier handler, and also when a document is read from a file, since the
      // slot calls OnFileNamed then too.
      GrammarModels->FileNamed();
    };
  }
}
