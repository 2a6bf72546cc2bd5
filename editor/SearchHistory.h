#pragma once

#include <QString>
#include <QStringList>

// The drop-down histories of the find and replace dialogs, kept per user across runs in a
// settings file of their own (organisation "Zarn", application "ZarnSearch", under the user's
// configuration folder). Most recent first, no duplicates, at most MaxItems entries.
class TSearchHistory {
 public:
  static constexpr int MaxItems = 16;

  static QStringList FindTexts();
  static QStringList ReplaceTexts();
  static void AddFindText(const QString& Text);
  static void AddReplaceText(const QString& Text);

  // List with Text moved (or added) to the front, duplicates dropped, cut to MaxItems.
  static QStringList WithText(QStringList List, const QString& Text);

 private:
  static QStringList Read(const char* Key);
  static void Add(const char* Key, const QString& Text);
};
