/*
 * Carries a window's features from creation to destruction. Build has BuildFeatureList fill
 * FFeatures, then calls Attached on each feature; the settings calls walk the same list front to
 * back, and destruction takes it from the back. Between those moments features ask the host for
 * menus, panel items and docks, and the host places them by what it remembers in FMenus and
 * FLastPanelItem. Loading and saving go through the form's one LMDIniCtrl store, so the form must
 * still be there for both.
 */
#include "Feature.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include "ErrorReport.h"
#include "LMDIniCtrl.h"
#include "ZarnMain.h"

namespace {

// Menu indexes this table and FMenus by the enum's value, so a new menu needs a row at the
// matching position and a larger FMenus.
struct TMenuName {
  const char* Caption;
  const char* Name;
};
// In TFeatureMenu's order.
const TMenuName MenuNames[] = {
    {"&View", "ViewMenu"}, {"&Go", "GoMenu"}, {"&Run", "RunMenu"}, {"&Help", "HelpMenu"}};

}  // namespace

TFeature::TFeature(TFeatureHost& FeatureHost) : Host(FeatureHost), Form(FeatureHost.Form()) {}

// An object deleted elsewhere reads as null through its QPointer, and deleting null does nothing.
TFeature::~TFeature() {
  // Newest first: a panel goes before what it shows.
  for (auto It = FOwned.rbegin(); It != FOwned.rend(); ++It) delete It->data();
}

void TFeature::LoadSettings(const TLMDIniCtrl&) {}
void TFeature::SaveSettings(TLMDIniCtrl&) const {}
void TFeature::LoadWorkbench(const TLMDIniCtrl&) {}
void TFeature::SaveWorkbench(TLMDIniCtrl&) const {}

// The feature is the connection's context object, so the connection ends with it and Handler
// cannot run for a destroyed feature.
void TFeature::On(QAction* Item, std::function<void()> Handler) {
  connect(Item, &QAction::triggered, this, [Handler = std::move(Handler)] { Guard(Handler); });
}

TFeatureHost::TFeatureHost(TZarnMainForm& Form) : FForm(Form) {}

// Popped one by one because a vector's own destruction promises no order.
TFeatureHost::~TFeatureHost() {
  // The later features use the earlier ones: they go first.
  while (!FFeatures.empty()) FFeatures.pop_back();
}

void TFeatureHost::Build() {
  BuildFeatureList(*this);
  for (const std::unique_ptr<TFeature>& Feature : FFeatures) Feature->Attached();
}

void TFeatureHost::MissingFeature(const char* Name) {
  qFatal("The window has no feature %s", Name);
}

QList<TDocumentSlot*> TFeatureHost::Slots() const { return {&FForm.LexSlot, &FForm.YaccSlot}; }

TDocumentSlot& TFeatureHost::ActiveSlot() const { return ::ActiveSlot(FForm); }

QString TFeatureHost::PageName(const TDocumentSlot& Slot) {
  return Slot.KindWord == QLatin1String("lex") ? QStringLiteral("Lex") : QStringLiteral("Yacc");
}

QMenu& TFeatureHost::Menu(TFeatureMenu Which) {
  const auto At = static_cast<size_t>(Which);
  if (!FMenus[At]) {
    auto* Made = new QMenu(QLatin1String(MenuNames[At].Caption), FForm.MainMenu1);
    Made->setObjectName(QLatin1String(MenuNames[At].Name));
    // Before the first menu of ours that follows it, else at the end.
    QAction* Before = nullptr;
    // If Run exists and Go is asked for, At is 1, the search finds Run at 2, and Go goes in before
    // it.
    for (size_t Later = At + 1; Later < FMenus.size() && !Before; ++Later)
      if (FMenus[Later]) Before = FMenus[Later]->menuAction();
    FForm.MainMenu1->insertMenu(Before, Made);
    FMenus[At] = Made;
  }
  return *FMenus[At];
}

QAction* TFeatureHost::AddPanelItem(const char* Name, const char* Caption) {
  QMenu& View = Menu(TFeatureMenu::fmView);
  // Taken before the new item exists, so the positions below count only the older items.
  const QList<QAction*> Items = View.actions();
  const qsizetype After = FLastPanelItem ? Items.indexOf(FLastPanelItem) : -1;
  QAction* Item = AddMenuItem(&View, Name, Caption, {}, true);
  // AddMenuItem has put the item at the end; inserting it again moves it. With the last panel item
  // at 1 it lands before Items[2], and with no panel item yet After is -1 and it goes first.
  View.insertAction(After + 1 < Items.size() ? Items[After + 1] : nullptr, Item);
  FLastPanelItem = Item;
  return Item;
}

void TFeatureHost::AddDock(QDockWidget* Dock, Qt::DockWidgetArea Area) {
  FForm.addDockWidget(Area, Dock);
  // The window offers no menu of its docks: a right click on the menu bar does nothing.
  FForm.setContextMenuPolicy(Qt::NoContextMenu);
  Dock->hide();
}

void TFeatureHost::LoadSettings() {
  for (const std::unique_ptr<TFeature>& Feature : FFeatures)
    Feature->LoadSettings(*FForm.LMDIniCtrl);
}

void TFeatureHost::SaveSettings() {
  for (const std::unique_ptr<TFeature>& Feature : FFeatures)
    Feature->SaveSettings(*FForm.LMDIniCtrl);
}

void TFeatureHost::LoadWorkbenchSettings() {
  for (const std::unique_ptr<TFeature>& Feature : FFeatures)
    Feature->LoadWorkbench(*FForm.LMDIniCtrl);
}

void TFeatureHost::SaveWorkbenchSettings() {
  // Some thirty values: written to the store at once, so the close stays prompt.
  TLMDIniCtrl::TBatch Batch(*FForm.LMDIniCtrl);
  for (const std::unique_ptr<TFeature>& Feature : FFeatures)
    Feature->SaveWorkbench(*FForm.LMDIniCtrl);
  // Reached only when every feature has written its values; an exception leaves before it.
  Batch.Commit();
}

QAction* AddMenuItem(QMenu* Menu, const char* Name, const char* Caption,
                     const QList<QKeySequence>& Keys, bool Checkable) {
  QAction* Item = Menu->addAction(QLatin1String(Caption));
  Item->setObjectName(QLatin1String(Name));
  if (!Keys.isEmpty()) Item->setShortcuts(Keys);
  Item->setCheckable(Checkable);
  return Item;
}

QAction* AddMenuSeparator(QMenu* Menu, const char* Name) {
  QAction* Separator = Menu->addSeparator();
  Separator->setObjectName(QLatin1String(Name));
  return Separator;
}
