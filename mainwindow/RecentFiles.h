#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "Feature.h"

class QMenu;
class QObject;
class QTabWidget;
class TDocumentSlot;
class TLMDIniCtrl;

// The files a page's document was last read from or saved as, newest first, shown as the items
// of the page's "&Reopen" submenu and kept per user in the settings store (group "Workbench",
// values <Key>1 to <Key>10).
class TRecentFiles {
 public:
  static constexpr int MaxFiles = 10;

  TRecentFiles(QTabWidget& Pages, TDocumentSlot& Slot, QMenu& Menu, QString Key);

  const QStringList& Files() const { return FFiles; }
  // Puts Path first, once; the oldest beyond MaxFiles drop off.
  void Add(const QString& Path);
  void Remove(const QString& Path);

  void Load(const TLMDIniCtrl& Store);
  void Save(TLMDIniCtrl& Store) const;

  // The command of one of the submenu's items: opens its file on the page through the Open
  // steps; a file that no longer exists is taken off the list with a message instead.
  void Reopen(const QObject* Item);

 private:
  void Rebuild();

  QTabWidget& FPages;
  TDocumentSlot& FSlot;
  QMenu& FMenu;
  QString FKey;
  QStringList FFiles;
};

// Each page's recent files, after the designed items of its own menu ("&Lex", "&Yacc"): a
// separator and the "&Reopen" submenu. A document read from a file or saved under a new name
// goes to the top of its page's list.
class TRecentFilesFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TRecentFilesFeature(TFeatureHost& Host);
  ~TRecentFilesFeature() override;
  void LoadWorkbench(const TLMDIniCtrl& Store) override;
  void SaveWorkbench(TLMDIniCtrl& Store) const override;

  QAction* LexReopenSeparator;
  QMenu* LexReopen;
  QAction* YaccReopenSeparator;
  QMenu* YaccReopen;
  std::unique_ptr<TRecentFiles> LexRecent;
  std::unique_ptr<TRecentFiles> YaccRecent;
};
