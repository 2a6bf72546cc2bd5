#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <Qt>
#include <array>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QAction;
class QDockWidget;
class QMenu;
class QWidget;
class TDocumentSlot;
class TFeatureHost;
class TLMDIniCtrl;
class TZarnMainForm;

// The menus of the workbench's own, after the designed File, Lex and Yacc, in the order they
// stand in the menu bar. The host makes each one when a feature first asks for it.
enum class TFeatureMenu { fmView, fmGo, fmRun, fmHelp };

// One thing the workbench does beyond the designed window (the messages, the conflicts, the
// run, the recent files, ...). A feature attaches itself, in its constructor, to the window's
// designed controls (Form), to the document slots' signals and to the menus and docks the host
// offers; it reaches other features only through the host (Host.Find<T>()). The host builds the
// features from one list (FeatureList.cpp) and destroys them in the reverse order, before the
// window's controls go.
class TFeature : public QObject {
  Q_OBJECT
 public:
  explicit TFeature(TFeatureHost& Host);
  ~TFeature() override;

  // Every feature of the list has been built (in the list's order).
  virtual void Attached() {}
  // The feature's own settings, under names of its own: read after the designed settings when
  // the window is created, written when it closes.
  virtual void LoadSettings(const TLMDIniCtrl& Store);
  virtual void SaveSettings(TLMDIniCtrl& Store) const;
  // The window's state kept per user (placement, recent files): read once before the window is
  // first shown, written after a close that went through, all in one batch.
  virtual void LoadWorkbench(const TLMDIniCtrl& Store);
  virtual void SaveWorkbench(TLMDIniCtrl& Store) const;

 protected:
  // Connects a menu item's click to Handler through the error report (an error stops the
  // handler and is shown; the window stays usable).
  void On(QAction* Item, std::function<void()> Handler);
  // Destroys Object with the feature (for widgets it put on the window, such as its docks).
  template <class T>
  T* Own(T* Object) {
    FOwned.emplace_back(Object);
    return Object;
  }

  TFeatureHost& Host;
  TZarnMainForm& Form;

 private:
  std::vector<QPointer<QObject>> FOwned;  // gone already when something else deleted it
};

// Owns the features of one window.
class TFeatureHost {
 public:
  explicit TFeatureHost(TZarnMainForm& Form);
  ~TFeatureHost();
  TFeatureHost(const TFeatureHost&) = delete;
  TFeatureHost& operator=(const TFeatureHost&) = delete;

  // Builds the features of the list (FeatureList.cpp), then tells each that all are there.
  void Build();
  template <class T, class... TArgs>
  T& Add(TArgs&&... Args) {
    auto Feature = std::make_unique<T>(*this, std::forward<TArgs>(Args)...);
    T& Added = *Feature;
    FFeatures.push_back(std::move(Feature));
    return Added;
  }
  // The feature of type T; null when the list has none.
  template <class T>
  T* Find() const {
    for (const std::unique_ptr<TFeature>& Feature : FFeatures)
      if (auto* Found = dynamic_cast<T*>(Feature.get())) return Found;
    return nullptr;
  }
  // The feature of type T, which the list must have.
  template <class T>
  T& Get() const {
    T* Found = Find<T>();
    if (!Found) MissingFeature(typeid(T).name());
    return *Found;
  }

  TZarnMainForm& Form() const { return FForm; }
  // The window's document slots, Lex then Yacc; the one whose page is shown; a slot's page name
  // ("Lex", "Yacc") as the window's lists name it.
  QList<TDocumentSlot*> Slots() const;
  TDocumentSlot& ActiveSlot() const;
  static QString PageName(const TDocumentSlot& Slot);

  // The menu, made on first use in its place in the menu bar.
  QMenu& Menu(TFeatureMenu Which);
  // A panel's check item in "&View": after the panel items added so far, before the rest.
  QAction* AddPanelItem(const char* Name, const char* Caption);
  // Puts a dock of the workbench's own on the window, hidden at start.
  void AddDock(QDockWidget* Dock, Qt::DockWidgetArea Area);

  // The features' settings, at the moments TFeature tells.
  void LoadSettings();
  void SaveSettings();
  void LoadWorkbenchSettings();
  void SaveWorkbenchSettings();

 private:
  [[noreturn]] static void MissingFeature(const char* Name);

  TZarnMainForm& FForm;
  std::vector<std::unique_ptr<TFeature>> FFeatures;
  std::array<QMenu*, 4> FMenus{};
  QAction* FLastPanelItem = nullptr;
};

// The list of the window's features (FeatureList.cpp).
void BuildFeatureList(TFeatureHost& Host);

// Menu items, as every menu of the window makes them: the object name, the caption with its
// access key, the shortcuts (the first one is the item's shortcut), a check mark.
QAction* AddMenuItem(QMenu* Menu, const char* Name, const char* Caption,
                     const QList<QKeySequence>& Keys = {}, bool Checkable = false);
QAction* AddMenuSeparator(QMenu* Menu, const char* Name);
// A menu at the end of a menu bar, or a submenu at the end of a menu.
template <class TParent>
auto* AddMenu(TParent* Parent, const char* Name, const char* Caption) {
  auto* Menu = Parent->addMenu(QString::fromLatin1(Caption));
  Menu->setObjectName(QLatin1String(Name));
  return Menu;
}
