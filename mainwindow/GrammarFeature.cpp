/*
 * Sets up the View and Go commands, the two dock panels and the navigator for moving around the
 * Lex and Yacc pages, and connects them. The constructor works in order of dependency: menu items,
 * then the models, then the panels and the navigator that are given those models, then the
 * signals. A menu command passes the page active at that moment to the navigator; a choice in a
 * panel or a Ctrl+click passes a slot with a line and an index instead. Linking the pages and
 * naming a document go to the models, not the navigator. The destructor takes the objects down in
 * the reverse order of their use.
 */
#include "GrammarFeature.h"

#include <QAction>
#include <QMenu>

#include <QTreeView>
#include <QTreeWidget>
#include "DCMemo.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "GrammarModels.h"
#include "GrammarNavigation.h"
#include "MemoOccurrences.h"
#include "MessagesFeature.h"
#include "OutlinePanel.h"
#include "PanelKeys.h"
#include "ReferencesPanel.h"
#include "ZarnMain.h"

TGrammarFeature::TGrammarFeature(TFeatureHost& Owner) : TFeature(Owner) {
  // F12, Shift+F12, Alt+Left, Ctrl+Shift+[, Ctrl+Shift+], Ctrl+Shift+- and Ctrl+Shift+= (or +)
  // are free in the window's menus and in the editors' keyboard map.
  Outline1 = Host.AddPanelItem("Outline1", "&Outline");
  References1 = Host.AddPanelItem("References1", "&References");
  QMenu* View = &Host.Menu(TFeatureMenu::fmView);
  N9 = AddMenuSeparator(View, "N9");
  // As with Fold All, the keys under Shift as some layouts report them: { and }.
  FoldAtCaret1 = AddMenuItem(View, "FoldAtCaret1", "Fold at C&aret",
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceLeft)});
  UnfoldAtCaret1 = AddMenuItem(View, "UnfoldAtCaret1", "U&nfold at Caret",
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceRight)});
  // Ctrl+Shift+- on layouts where the key gives "_" with Shift, as it is sometimes reported.
  FoldAll1 = AddMenuItem(View, "FoldAll1", "&Fold All",
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Underscore)});
  UnfoldAll1 = AddMenuItem(View, "UnfoldAll1", "&Unfold All",
                           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)});
  // Go: after the messages, the symbols, then the link of the pages.
  QMenu* Go = &Host.Menu(TFeatureMenu::fmGo);
  N10 = AddMenuSeparator(Go, "N10");
  GoToDefinition1 =
      AddMenuItem(Go, "GoToDefinition1", "Go to &Definition", {QKeySequence(Qt::Key_F12)});
  FindReferences1 = AddMenuItem(Go, "FindReferences1", "Find &References",
                                {QKeySequence(Qt::SHIFT | Qt::Key_F12)});
  Back1 = AddMenuItem(Go, "Back1", "&Back", {QKeySequence(Qt::ALT | Qt::Key_Left)});
  Forward1 = AddMenuItem(Go, "Forward1", "&Forward", {QKeySequence(Qt::ALT | Qt::Key_Right)});
  N11 = AddMenuSeparator(Go, "N11");
  LinkPages1 = AddMenuItem(Go, "LinkPages1", "&Link the Pages", {}, true);

  // The models keep pointers to the slots and diagnostics passed here and use them whenever a
  // build ends, so both must stay alive as long as the models do.
  const TMessagesFeature& Messages = Host.Get<TMessagesFeature>();
  GrammarModels = std::make_unique<TGrammarModels>(Form.LexSlot, Messages.Of(Form.LexSlot),
                                                   Form.YaccSlot, Messages.Of(Form.YaccSlot));
  OutlinePanel = new TOutlinePanel(*GrammarModels, *Form.PageControl1, Host.Slots(), &Form);
  Host.AddDock(OutlinePanel, Qt::LeftDockWidgetArea);
  ReferencesPanel = new TReferencesPanel(&Form);
  Host.AddDock(ReferencesPanel, Qt::BottomDockWidgetArea);
  // The navigator is given the references panel as well as the models, so it can only be made
  // after both.
  GrammarNavigator = std::make_unique<TGrammarNavigator>(
      *GrammarModels, *Form.PageControl1,
      QList<std::pair<TDocumentSlot*, QString>>{{&Form.LexSlot, QStringLiteral("Lex")},
                                                {&Form.YaccSlot, QStringLiteral("Yacc")}},
      *ReferencesPanel);
  // Each panel is registered with its list and its View item, so this has to follow the creation
  // of all three.
  TPanelKeysFeature& PanelKeys = Host.Get<TPanelKeysFeature>();
  PanelKeys.Add(*OutlinePanel, *OutlinePanel->List, *Outline1);
  PanelKeys.Add(*ReferencesPanel, *ReferencesPanel->List, *References1);

  // The lambdas below capture the navigator itself through this reference, not a local copy, so
  // they remain usable after the constructor returns, for as long as GrammarNavigator holds the
  // object.
  TGrammarNavigator& Navigator = *GrammarNavigator;
  const auto JumpTo = [&Navigator](TDocumentSlot* Slot, int Line, int Index) {
    Guard([&] { Navigator.JumpTo(*Slot, Line, Index); });
  };
  connect(OutlinePanel, &TOutlinePanel::EntryChosen, this, JumpTo);
  connect(ReferencesPanel, &TReferencesPanel::ReferenceChosen, this, JumpTo);
  // The active slot is asked for each time a command runs, not once at start. The explicit return
  // type matters: without it the lambda would return the slot by value.
  const auto Shown = [this]() -> TDocumentSlot& { return Host.ActiveSlot(); };
  On(FoldAll1, [&Navigator, Shown] { Navigator.FoldAll(Shown()); });
  On(UnfoldAll1, [&Navigator, Shown] { Navigator.UnfoldAll(Shown()); });
  On(FoldAtCaret1, [&Navigator, Shown] { Navigator.FoldAtCaret(Shown()); });
  On(UnfoldAtCaret1, [&Navigator, Shown] { Navigator.UnfoldAtCaret(Shown()); });
  On(GoToDefinition1, [&Navigator, Shown] { Navigator.GoToDefinition(Shown()); });
  On(FindReferences1, [&Navigator, Shown] { Navigator.FindReferences(Shown()); });
  On(Back1, [&Navigator] { Navigator.Back(); });
  On(Forward1, [&Navigator] { Navigator.Forward(); });
  // The check mark is read when the command runs. SetLinked ignores a value it already has, so a
  // repeated call starts no build.
  On(LinkPages1, [this] { GrammarModels->SetLinked(LinkPages1->isChecked()); });
  for (TDocumentSlot* Slot : Host.Slots()) {
    // Slot is captured by value because the loop variable is gone when the click comes. The
    // click's own place is passed on, so the caret need not be there.
    connect(&Slot->Memo->Occurrences(), &TMemoOccurrences::CtrlClicked, this,
            [&Navigator, Slot](int Line, int Index) {
              Guard([&] { Navigator.GoToDefinitionAt(*Slot, Line, Index); });
            });
    // A document named by Save As may now pair with the other page.
    connect(Slot, &TDocumentSlot::FileNamed, GrammarModels.get(), &TGrammarModels::FileNamed);
  }
}

TGrammarFeature::~TGrammarFeature() {
  // The navigator and the panels read the models: they go first.
  GrammarNavigator.reset();
  // Form is the panels' parent; deleting a child takes it off its parent's list, so Form does not
  // delete it a second time. GrammarModels is freed after this body, when the members are
  // destroyed.
  delete OutlinePanel;
  delete ReferencesPanel;
  OutlinePanel = nullptr;
  ReferencesPanel = nullptr;
}
