#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>

#include "Errors.h"

// The one way the workbench reads and writes the files a user sees: documents, the compile's
// temporary source and its copies beside the source, the settings file. Every system call's
// result is checked (each write, the sync that flushes the data to the disk, the close and the
// rename that commits the new file); nothing is buffered behind the caller's back.
//
// Writing a file that exists replaces its contents so that a failure at any step leaves the old
// contents whole:
// - Normally the new bytes go to a new file beside the old one, which is synced and then
//   renamed over it. The mode bits are kept (without setuid and setgid), and so is the group
//   where it can be. A symbolic link stays: its target is written.
// - In place, when the folder takes no new file (a writable file in a read-only folder), when
//   the file has more than one hard link, when another user owns it, or when its group cannot be
//   kept: a copy of the old bytes goes to the per-user cache first, then the space the new bytes
//   need is reserved, then the file is rewritten, cut to the new length and synced. On any
//   failure the old bytes are put back; the copy is removed once the file holds the new bytes or
//   the old ones again.
// Failures raise EFCreateError "Cannot create file <Path>: <the system's reason>".

// The system calls the layer makes. Tests put calls in force that fail where they choose.
class TFileCalls {
 public:
  virtual ~TFileCalls() = default;
  virtual int Open(const char* Path, int Flags, mode_t Mode);
  virtual ssize_t Read(int Fd, void* Buffer, size_t Size, off_t Offset);
  virtual ssize_t Write(int Fd, const void* Data, size_t Size, off_t Offset);
  virtual int Sync(int Fd);
  virtual int Close(int Fd);
  virtual int Rename(const char* From, const char* To);
  // Reserves the disk space for the first Size bytes without changing the file's length.
  virtual int Reserve(int Fd, off_t Size);
  virtual int Truncate(int Fd, off_t Size);
  virtual int Unlink(const char* Path);
};

// The calls in force: the system's own unless a test replaced them.
TFileCalls& FileCalls();

// Puts other calls in force for its lifetime.
class TFileCallsOverride {
 public:
  explicit TFileCallsOverride(TFileCalls& Replacement);
  ~TFileCallsOverride();
  TFileCallsOverride(const TFileCallsOverride&) = delete;
  TFileCallsOverride& operator=(const TFileCallsOverride&) = delete;

 private:
  TFileCalls* FPrevious;
};

// What a file on disk was like at one moment: which file a path named (device and inode), its
// size and the time of its last change. Two stamps differ when the file was written or replaced
// in between; Exists is false for a path that named nothing.
struct TFileStamp {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  qint64 ModifiedNs = 0;  // the last change of the contents, in nanoseconds
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file Path names now (a symbolic link is followed).
TFileStamp FileStampOf(const QString& Path);

// Writes Bytes as the whole new contents of Path, creating the file when it is missing. Returns
// the stamp of the file as written.
TFileStamp WriteFileContents(const QString& Path, const QByteArray& Bytes);

// Creates Path afresh with Bytes: whatever has that name (a file, a symbolic link) is removed
// first and never followed.
void WriteFreshFile(const QString& Path, const QByteArray& Bytes);

// Reads a regular file, in pieces when the caller wants to show how far it got. Anything else
// (a folder, a FIFO, a device) is refused without being read, a FIFO without waiting for a
// writer. Failures raise EFReadError "Cannot open file <Path>: <reason>", the reason "it is not
// a regular file" for a FIFO or a device.
class TFileReader {
 public:
  // Opens Path; raises when it cannot be opened or is no regular file.
  explicit TFileReader(const QString& Path);
  // Opens the file NativePath names, the name's bytes as the system takes them (so that a name
  // in any encoding can be given); Path is the name the errors show.
  TFileReader(const QByteArray& NativePath, const QString& Path);
  ~TFileReader();
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;

  // The file as it was when opened.
  const TFileStamp& Stamp() const { return FStamp; }
  // Reads on at the end of Into, at most Limit bytes (Into grows as needed); false once the
  // whole file has been read. A file that grows while it is read is read to its new end.
  bool ReadSome(QByteArray& Into, qsizetype Limit);
  // Reads everything that is left.
  void ReadAll(QByteArray& Into);

 private:
  [[noreturn]] void Refuse(int Code, TReadFailure Failure = TReadFailure::rfSystem) const;
  QString FPath;
  int FFd = -1;
  TFileStamp FStamp;
  qsizetype FOffset = 0;
};

// Reads the whole of a regular file, as TFileReader does; when MaxSize is not negative, a file of
// more than MaxSize bytes is refused, before it is read or as soon as it grows past the bound.
QByteArray ReadFileContents(const QString& Path, qint64 MaxSize = -1);

// The system's wording of an error code (errno), such as "No space left on device".
QString SystemReason(int Code);

// The folder in the per-user cache where in-place writes keep the old bytes meanwhile.
QString InPlaceBackupDir();
