#pragma once

// A save killed in the middle: the file layer's system calls, but the process kills itself
// (SIGKILL: nothing of it runs after that) at the Nth call of one kind, in a child process.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <cstdlib>

#include "FileLayer.h"

// The system's calls, but the process kills itself (SIGKILL: nothing runs after it) at the
// Nth call of one kind; for writes, optionally only those to the file with a given inode.
class TKillingCalls : public TFileCalls {
 public:
  enum TKind { kWrite, kReserve, kSync, kRename, kUnlink };
  TKillingCalls(TKind Kind, int Nth, ino_t Inode = 0) : FKind(Kind), FNth(Nth), FInode(Inode) {}
  ssize_t Write(int Fd, const void* Data, size_t Size, off_t Offset) override {
    if (FInode == 0 || InodeOf(Fd) == FInode) Count(kWrite);
    return TFileCalls::Write(Fd, Data, Size, Offset);
  }
  int Reserve(int Fd, off_t Size) override {
    Count(kReserve);
    return TFileCalls::Reserve(Fd, Size);
  }
  int Sync(int Fd) override {
    Count(kSync);
    return TFileCalls::Sync(Fd);
  }
  int Rename(const char* From, const char* To) override {
    Count(kRename);
    return TFileCalls::Rename(From, To);
  }
  int Unlink(const char* Path) override {
    Count(kUnlink);
    return TFileCalls::Unlink(Path);
  }

 private:
  static ino_t InodeOf(int Fd) {
    struct stat Info {};
    return ::fstat(Fd, &Info) == 0 ? Info.st_ino : 0;
  }
  void Count(TKind Kind) {
    if (Kind == FKind && ++FSeen == FNth) ::kill(::getpid(), SIGKILL);
  }
  TKind FKind;
  int FNth;
  ino_t FInode;
  int FSeen = 0;
};

// Writes Bytes over File in a child process that is killed where Calls say; true when it died
// of the kill (false: the write ended first).
inline bool WriteKilled(const QString& File, const QByteArray& Bytes, TKillingCalls Calls) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    TFileCallsOverride Override(Calls);
    try {
      WriteFileContents(File, Bytes);
    } catch (...) {
      std::_Exit(2);
    }
    std::_Exit(0);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL;
}
