#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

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
//   kept: a copy of the old bytes goes to the per-user cache first (InPlaceBackupDir, readable
//   by the user only) with a small record of the write beside it, then the space the new bytes
//   need is reserved, then the file is rewritten, cut to the new length and synced. On any
//   failure the old bytes (and the time of the last change) are put back; the copy and its
//   record are removed once the file holds the new bytes or the old ones again. A write cut off
//   by the end of the process leaves both: InterruptedSaves finds them.
// The temporary of a write beside the file is named ".<name>.zarn-<process tag>-<random>"; a
// write removes the temporaries of the same file that processes no longer running left.
// A file its owner made read-only (no write permission for its owner) is never replaced: the
// write fails with the reason "the file is read-only", whoever writes (the superuser too).
// Failures raise EFCreateError "Cannot create file <Path>: <reason>", the reason the system's
// or what could not be done ("the folder <folder> cannot be written: <the system's reason>").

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
// The same for a regular file; anything else in its place (a folder, a FIFO, a device) is no
// file: the stamp is not Exists.
TFileStamp RegularFileStampOf(const QString& Path);

// Writes Bytes as the whole new contents of Path, creating the file when it is missing. Returns
// the stamp of the file as written. When the write fails after the file had changed and its old
// bytes were put back, Restored (when given) receives the stamp of the file as it is then;
// otherwise it is left not Exists.
TFileStamp WriteFileContents(const QString& Path, const QByteArray& Bytes,
                             TFileStamp* Restored = nullptr);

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

// Makes Folder and the folders above it that are missing (the new ones for the user only).
// Returns what went wrong, "the folder <folder> cannot be made: <the system's reason>", naming
// the folder that could not be made; empty when the folder is there.
QString MakeFolders(const QString& Folder);
// Whether the file its owner made read-only: no write permission for its owner (for another
// user's file: none for anyone). The superuser's writes are refused all the same.
bool IsReadOnlyFile(const QString& Path);

// What names this process in the names of its temporary files: "<pid>.<start time>", the start
// time telling this process from a later one given the same number.
QString ProcessTag();
// Whether the process a tag names still runs; true for anything that is no tag.
bool ProcessTagAlive(const QString& Tag);

// Removes the temporaries of atomic writes of the file Path names (a symbolic link is followed)
// that processes no longer running left beside it: the user's own regular files only. Every
// write does it; an open of a document does it too.
void RemoveStaleTemporaries(const QString& Path);

// An in-place write that did not end: the process that made it stopped between the copy of the
// old bytes and the end of the write, so the file may be half new, half old.
struct TInterruptedSave {
  QString File;     // the file that was written
  QString Backup;   // its old contents
  QString Record;   // the record of the write
  QString Process;  // the tag of the process that wrote
  qint64 OldSize = -1;
  qint64 OldModifiedNs = -1;
  quint64 OldDevice = 0;
  quint64 OldInode = 0;
  qint64 NewSize = -1;
  QByteArray NewSha256;  // hex
  QDateTime SavedAt;     // when the write began (UTC)
};

// The interrupted writes of processes no longer running, of every file or only of OnlyFile.
// On the way it removes what needs no question: the record and backup of a file that is whole
// again (its old contents untouched or put back, or the new ones written to the end), a record
// without its backup, and a backup without its record.
std::vector<TInterruptedSave> InterruptedSaves(const QString& OnlyFile = QString());
// Writes the old contents back over the file (raising as WriteFileContents does), then
// discards the record and the backup.
void RestoreInterruptedSave(const TInterruptedSave& Save);
// Removes the record and the backup.
void DiscardInterruptedSave(const TInterruptedSave& Save);
