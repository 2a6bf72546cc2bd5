#pragma once

#include <cerrno>

#include "FileLayer.h"

// The file layer's system calls, with one fault where a test chooses: the Nth call of one kind
// fails with an error code, every other call goes to the system. Counts the calls of each kind.
// Puts itself in force for its lifetime.
class TFaultyFileCalls : public TFileCalls {
 public:
  enum TKind { fkOpen, fkRead, fkWrite, fkSync, fkClose, fkRename, fkReserve, fkTruncate, fkCount };
  static constexpr const char* KindNames[fkCount] = {"open",  "read",   "write",   "sync",
                                                     "close", "rename", "reserve", "truncate"};

  TFaultyFileCalls() : FOverride(*this) {}

  // Counts from zero again; the Nth call of Kind (from 1) will fail with Code.
  void FailNth(TKind Kind, int Nth, int Code) {
    Reset();
    FKind = Kind;
    FNth = Nth;
    FCode = Code;
  }
  // Counts from zero again and fails nothing.
  void Reset() {
    for (int& Count : FCalls) Count = 0;
    FNth = 0;
    FFired = false;
  }
  int Calls(TKind Kind) const { return FCalls[Kind]; }
  bool Fired() const { return FFired; }

  int Open(const char* Path, int Flags, mode_t Mode) override {
    return Faulty(fkOpen) ? -1 : TFileCalls::Open(Path, Flags, Mode);
  }
  ssize_t Read(int Fd, void* Buffer, size_t Size, off_t Offset) override {
    return Faulty(fkRead) ? -1 : TFileCalls::Read(Fd, Buffer, Size, Offset);
  }
  ssize_t Write(int Fd, const void* Data, size_t Size, off_t Offset) override {
    return Faulty(fkWrite) ? -1 : TFileCalls::Write(Fd, Data, Size, Offset);
  }
  int Sync(int Fd) override { return Faulty(fkSync) ? -1 : TFileCalls::Sync(Fd); }
  int Close(int Fd) override {
    // A close that fails has still released the descriptor, as the system's does.
    const bool Fail = Faulty(fkClose);
    const int Result = TFileCalls::Close(Fd);
    if (Fail) errno = FCode;
    return Fail ? -1 : Result;
  }
  int Rename(const char* From, const char* To) override {
    return Faulty(fkRename) ? -1 : TFileCalls::Rename(From, To);
  }
  int Reserve(int Fd, off_t Size) override {
    return Faulty(fkReserve) ? -1 : TFileCalls::Reserve(Fd, Size);
  }
  int Truncate(int Fd, off_t Size) override {
    return Faulty(fkTruncate) ? -1 : TFileCalls::Truncate(Fd, Size);
  }

 private:
  bool Faulty(TKind Kind) {
    ++FCalls[Kind];
    if (FNth == 0 || Kind != FKind || FCalls[Kind] != FNth) return false;
    FFired = true;
    errno = FCode;
    return true;
  }

  int FCalls[fkCount] = {};
  TKind FKind = fkWrite;
  int FNth = 0;
  int FCode = 0;
  bool FFired = false;
  TFileCallsOverride FOverride;
};
