#pragma once

#include <QString>

class QWidget;

// One compile at a time in a compile folder, across every program instance and window of the
// user: an exclusive lock (flock) on the file ".zarn-compile.lock" in the folder, held from
// before the temporary source is written until the results are copied.
class TCompileLock {
 public:
  static constexpr const char* FileName = ".zarn-compile.lock";
  static constexpr int PollMs = 100;

  TCompileLock() = default;
  ~TCompileLock() { Release(); }
  TCompileLock(const TCompileLock&) = delete;
  TCompileLock& operator=(const TCompileLock&) = delete;

  // Takes the lock of Folder (with its trailing "/"). While another compile holds it, the
  // "Compiling..." indicator (through Dialogs().ExecModal) says that this one waits for it,
  // until it is free (true) or the user cancels (false). A lock file that cannot be opened at
  // all locks nothing: the compile goes on and meets the folder's trouble itself.
  bool Acquire(const QString& Folder, QWidget* Owner);
  void Release();
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};
