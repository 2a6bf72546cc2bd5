/*
 * Keeps a list of recent paths for each page, mirrors it in a submenu and in the settings store,
 * and reopens an entry when its item is triggered. Whatever changes the list ends in Rebuild, so
 * the submenu matches it. The feature makes one TRecentFiles per page and feeds it from the slot's
 * FileNamed signal; a triggered item hands its path back to Reopen through the action's data.
 */
#include "RecentFiles.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QVariant>

#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "LMDIniCtrl.h"
#include "OpenFiles.h"
#include "ZarnMain.h"

namespace {

const QString Section = QStringLiteral("Workbench");

// "&1 /home/me/calc.l": the number is the item's access key; an ampersand in the path is shown
// as one.
QString ItemCaption(int Number, const QString& Path) {
  QString Access = QString::number(Number);
  // The ampersand goes before the last digit, so 1 becomes "&1" and 10 becomes "1&0"; as "&10" it
  // would share the key 1 with the first item.
  Access.insert(Access.size() - 1, QLatin1Char('&'));
  return Access + QLatin1Char(' ') + QString(Path).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

TRecentFiles::TRecentFiles(QTabWidget& Pages, TDocumentSlot& Slot, QMenu& Menu, QString Key)
    : FPages(Pages), FSlot(Slot), FMenu(Menu), FKey(std::move(Key)) {
  // The list is still empty here, so this greys the submenu until a file is added or loaded.
  Rebuild();
}

void TRecentFiles::Add(const QString& Path) {
  // Taking the path out first moves a known file to the top instead of listing it twice: A, B, C
  // with C added becomes C, A, B. It also keeps a known file from pushing out the oldest one.
  FFiles.removeAll(Path);
  FFiles.prepend(Path);
  while (FFiles.size() > MaxFiles) FFiles.removeLast();
  Rebuild();
}

void TRecentFiles::Remove(const QString& Path) {
  FFiles.removeAll(Path);
  Rebuild();
}

void TRecentFiles::Load(const TLMDIniCtrl& Store) {
  QStringList Files;
  for (int Number = 1; Number <= MaxFiles; ++Number) {
    const QString Path = Store.ReadString(Section, FKey + QString::number(Number), QString());
    // Empty values are skipped and the gap closes: A, nothing, B loads as A, B. Of equal paths the
    // first, and so the newest, counts.
    if (!Path.isEmpty() && !Files.contains(Path)) Files.append(Path);
  }
  // The stored list replaces the present one; the two are not merged.
  FFiles = Files;
  Rebuild();
}

void TRecentFiles::Save(TLMDIniCtrl& Store) const {
  // Every number is written, the unused ones empty, so a shorter list leaves no old entries.
  for (int Number = 1; Number <= MaxFiles; ++Number)
    Store.WriteString(Section, FKey + QString::number(Number),
                      Number <= FFiles.size() ? FFiles[Number - 1] : QString());
}

void TRecentFiles::Reopen(const QObject* Item) {
  const auto* Action = qobject_cast<const QAction*>(Item);
  if (!Action) return;
  // A copy of its own, since Remove rebuilds the submenu and takes this very action out of it.
  const QString Path = Action->data().toString();
  if (Path.isEmpty()) return;
  if (!QFileInfo::exists(Path)) {
    Remove(Path);
    TMessageRequest Request;
    Request.Caption = QGuiApplication::applicationDisplayName();
    Request.Text =
        QStringLiteral("\"%1\" no longer exists; it was taken off the Reopen list.").arg(Path);
    Request.Type = TMsgDlgType::mtWarning;
    Request.Buttons = mbOK;
    Request.DefaultResult = mrOk;
    Request.EscapeResult = mrOk;
    Dialogs().MessageDlg(Request);
    return;
  }
  OpenOnItsPage(FPages, FSlot, Path);
}

void TRecentFiles::Rebuild() {
  // The list changes while one of its items is being triggered: the old items go once that is
  // over.
  for (QAction* Old : FMenu.actions()) {
    // Removed at once, so the submenu shows only the new items although the old objects live until
    // the event loop deletes them.
    FMenu.removeAction(Old);
    Old->deleteLater();
  }
  for (int Index = 0; Index < FFiles.size(); ++Index) {
    QAction* Item = FMenu.addAction(ItemCaption(Index + 1, FFiles[Index]));
    // The plain path travels as data, because the caption has a number in front and doubled
    // ampersands and could not be opened as a file.
    Item->setData(FFiles[Index]);
  }
  // This is the submenu's own entry in its parent menu, greyed while there is nothing to reopen.
  FMenu.menuAction()->setEnabled(!FFiles.isEmpty());
}

TRecentFilesFeature::TRecentFilesFeature(TFeatureHost& Owner) : TFeature(Owner) {
  const auto Attach = [this](QMenu* PageMenu, TDocumentSlot& Slot, const char* Name,
                             const char* SeparatorName, const QString& Key, QAction*& Separator,
                             QMenu*& Reopen) {
    Separator = AddMenuSeparator(PageMenu, SeparatorName);
    Reopen = AddMenu(PageMenu, Name, "&Reopen");
    auto Recent = std::make_unique<TRecentFiles>(*Form.PageControl1, Slot, *Reopen, Key);
    // The handlers below keep this plain pointer. It stays valid when the unique_ptr is moved into
    // LexRecent or YaccRecent, as the object itself does not move, but replacing either member
    // later would leave them with a dead one.
    TRecentFiles* List = Recent.get();
    connect(&Slot, &TDocumentSlot::FileNamed, this,
            [List](const QString& Path) { List->Add(Path); });
    connect(Reopen, &QMenu::triggered, this,
            [List](QAction* Item) { Guard([&] { List->Reopen(Item); }); });
    return Recent;
  };
  LexRecent = Attach(Form.Options1, Form.LexSlot, "LexReopen", "LexReopenSeparator",
                     QStringLiteral("LexRecent"), LexReopenSeparator, LexReopen);
  YaccRecent = Attach(Form.YaccOptions1, Form.YaccSlot, "YaccReopen", "YaccReopenSeparator",
                      QStringLiteral("YaccRecent"), YaccReopenSeparator, YaccReopen);
}

TRecentFilesFeature::~TRecentFilesFeature() = default;

void TRecentFilesFeature::LoadWorkbench(const TLMDIniCtrl& Store) {
  LexRecent->Load(Store);
  YaccRecent->Load(Store);
}

void TRecentFilesFeature::SaveWorkbench(TLMDIniCtrl& Store) const {
  LexRecent->Save(Store);
  YaccRecent->Save(Store);
}
