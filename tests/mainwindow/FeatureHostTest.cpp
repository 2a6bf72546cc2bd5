// The host of the window's features: the menus of our own in their fixed order whichever is
// asked for first, a panel's item among the other panels' items, a feature found by its type,
// and a feature added to the list that follows the slots and keeps its settings.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "FeatureAccess.h"
#include "LMDIniCtrl.h"
#include "StoreFixture.h"
#include "WindowFixture.h"

namespace {

class TProbeFeature : public TFeature {
 public:
  explicit TProbeFeature(TFeatureHost& Owner) : TFeature(Owner) {
    Item = Host.AddPanelItem("Probe1", "Pro&be");
    connect(&Form.YaccSlot, &TDocumentSlot::FileNamed, this,
            [this](const QString& Path) { Named << FilePart(Path); });
  }
  void LoadSettings(const TLMDIniCtrl& Store) override {
    Value = Store.ReadString(QStringLiteral("Probe"), QStringLiteral("Value"), QString());
  }
  void SaveSettings(TLMDIniCtrl& Store) const override {
    Store.WriteString(QStringLiteral("Probe"), QStringLiteral("Value"), Value);
  }
  QAction* Item;
  QStringList Named;
  QString Value;
};

QStringList Names(const QList<QAction*>& Actions) {
  QStringList Result;
  for (const QAction* Action : Actions)
    Result << (Action->menu() ? Action->menu()->objectName() : Action->objectName());
  return Result;
}

class FeatureHost : public TWindowFixture {
 protected:
  void SetUp() override {
    RemoveStore();
    TWindowFixture::SetUp();
  }
};

TEST_F(FeatureHost, MenusOfOurOwnStandInTheirOrderWhicheverIsAskedForFirst) {
  EXPECT_EQ(Names(Form->MainMenu1->actions()),
            QStringList({"File1", "Options1", "YaccOptions1", "ViewMenu", "GoMenu", "RunMenu",
                         "HelpMenu"}));
  QMenu& Help = Form->Features->Menu(TFeatureMenu::fmHelp);
  EXPECT_EQ(&Form->Features->Menu(TFeatureMenu::fmHelp), &Help);  // made once
  EXPECT_EQ(Names(Form->MainMenu1->actions()).last(), "HelpMenu");
  EXPECT_EQ(Help.title(), "&Help");

  // A host of its own on the window, asked in another order.
  TFeatureHost Other(*Form);
  const QList<QAction*> Made{
      Other.Menu(TFeatureMenu::fmRun).menuAction(), Other.Menu(TFeatureMenu::fmHelp).menuAction(),
      Other.Menu(TFeatureMenu::fmView).menuAction(), Other.Menu(TFeatureMenu::fmGo).menuAction()};
  const QList<QAction*> Bar = Form->MainMenu1->actions();
  QList<qsizetype> Places;
  for (QAction* Menu : Made) Places << Bar.indexOf(Menu);
  // View, Go, Run, Help, after the seven menus that were there.
  EXPECT_EQ(Places, QList<qsizetype>({9, 10, 7, 8}));
}

TEST_F(FeatureHost, AFeatureAddedFollowsTheSlotsItsPanelItemAndItsSettings) {
  TProbeFeature& Probe = Form->Features->Add<TProbeFeature>();
  EXPECT_EQ(Form->Features->Find<TProbeFeature>(), &Probe);
  EXPECT_EQ(&Feature<TRunFeature>(*Form), Form->Features->Find<TRunFeature>());
  // Among the panels' items, before the rest of "&View".
  const QStringList View = Names(MenuOf(*Form, TFeatureMenu::fmView)->actions());
  ASSERT_GE(View.size(), 9);
  EXPECT_EQ(View.mid(0, 9),
            QStringList({"Problems1", "Conflicts1", "Outline1", "References1", "SyntaxDiagram1",
                         "States1", "ParseTree1", "Probe1", "N7"}));

  // It hears the slot beside every other feature that does (the recent files here).
  Script.ChooseFile(Path("calc.y"));
  Form->YaccSlot.SaveAs();
  EXPECT_EQ(Probe.Named, QStringList{"calc.y"});
  EXPECT_EQ(Feature<TRecentFilesFeature>(*Form).YaccRecent->Files(), QStringList{Path("calc.y")});

  // Its settings go with the window's at close, under its own names.
  Probe.Value = QStringLiteral("kept");
  Form->FormClose(Form.get());
  Probe.Value.clear();
  Form->Features->LoadSettings();
  EXPECT_EQ(Probe.Value, "kept");
}

}  // namespace
