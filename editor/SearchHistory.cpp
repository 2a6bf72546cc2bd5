/*
 * Keeps the find and replace texts as two lists, newest first, in a per-user settings store.
 * Adding a text reads the stored list, puts the text in front and writes the list back, so nothing
 * is cached between calls.
 */
#include "SearchHistory.h"

#include <QSettings>

namespace {

constexpr char FindKey[] = "FindHistory";
constexpr char ReplaceKey[] = "ReplaceHistory";

// QSettings cannot be copied; returning the temporary directly builds it in the caller's variable.
QSettings HistoryStore() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zarn"),
                   QStringLiteral("ZarnSearch"));
}

}  // namespace

QStringList TSearchHistory::FindTexts() { return Read(FindKey); }
QStringList TSearchHistory::ReplaceTexts() { return Read(ReplaceKey); }
void TSearchHistory::AddFindText(const QString& Text) { Add(FindKey, Text); }
void TSearchHistory::AddReplaceText(const QString& Text) { Add(ReplaceKey, Text); }

QStringList TSearchHistory::WithText(QStringList List, const QString& Text) {
  // Removing first moves a repeated text up instead of listing it twice: adding "b" to a, b, c
  // gives b, a, c.
  List.removeAll(Text);
  List.prepend(Text);
  while (List.size() > MaxItems) List.removeLast();
  return List;
}

QStringList TSearchHistory::Read(const char* Key) {
  QSettings Store = HistoryStore();
  QStringList List = Store.value(QLatin1String(Key)).toStringList();
  // The file may have been edited by hand: keep the promises on what comes back.
  QStringList Clean;
  for (const QString& Text : List)
    if (!Text.isEmpty() && !Clean.contains(Text) && Clean.size() < MaxItems) Clean << Text;
  return Clean;
}

void TSearchHistory::Add(const char* Key, const QString& Text) {
  if (Text.isEmpty()) return;
  const QStringList List = WithText(Read(Key), Text);
  QSettings Store = HistoryStore();
  Store.setValue(QLatin1String(Key), List);
}
