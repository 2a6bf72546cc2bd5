#pragma once

#include <QString>

class QWidget;

// One compile at a time in a folder (or one build of a grammar), across every program instance
// and window of the user: an exclusive lock (flock) on a file of the per-user state folder
// ("$XDG_STATE_HOME/zarn/locks/", by default "~/.local/state/zarn/locks/") named after the
// folder (or the grammar's file), held from before the first file is written until the results
// are taken. Nothing is written beside the user's files.
class TCompileLock {
 public:
  static constexpr int PollMs = 100;

  TCompileLock() = default;
  ~TCompileLock() { Release(); }
  TCompileLock(const TCompileLock&) = delete;
  TCompileLock& operator=(const TCompileLock&) = delete;

  // The per-user folder of the lock files, with its trailing "/".
  static QString LockFolder();
  // The lock file of Folder (with its trailing "/"; the folder need not exist), or of a file.
  static QString LockPath(const QString& Folder);

  // Takes the lock of Folder. While another holds it, an indicator (through
  // Dialogs().ExecModal) titled Title says Waiting, until it is free (true) or the user
  // cancels (false). A lock that cannot be taken at all (its folder cannot be made or
  // written, a folder or a link in its place) raises EInOutError naming the lock file and the
  // system's reason: nothing runs unlocked.
  bool Acquire(const QString& Folder, QWidget* Owner,
               const QString& Title = QStringLiteral("Compiling..."),
               const QString& Waiting = QStringLiteral("Waiting for another compile to finish..."));
  void Release();
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};
