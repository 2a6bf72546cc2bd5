#include "FileLayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Errors.h"

// ---------------------------------------------------------------------------------------------
// The system's calls

int TFileCalls::Open(const char* Path, int Flags, mode_t Mode) { return ::open(Path, Flags, Mode); }
ssize_t TFileCalls::Read(int Fd, void* Buffer, size_t Size, off_t Offset) {
  return ::pread(Fd, Buffer, Size, Offset);
}
ssize_t TFileCalls::Write(int Fd, const void* Data, size_t Size, off_t Offset) {
  return ::pwrite(Fd, Data, Size, Offset);
}
int TFileCalls::Sync(int Fd) { return ::fsync(Fd); }
int TFileCalls::Close(int Fd) { return ::close(Fd); }
int TFileCalls::Rename(const char* From, const char* To) { return ::rename(From, To); }
int TFileCalls::Reserve(int Fd, off_t Size) {
  return Size > 0 ? ::fallocate(Fd, FALLOC_FL_KEEP_SIZE, 0, Size) : 0;
}
int TFileCalls::Truncate(int Fd, off_t Size) { return ::ftruncate(Fd, Size); }
int TFileCalls::Unlink(const char* Path) { return ::unlink(Path); }

namespace {

TFileCalls* CurrentCalls = nullptr;

}  // namespace

TFileCalls& FileCalls() {
  static TFileCalls System;
  return CurrentCalls ? *CurrentCalls : System;
}

TFileCallsOverride::TFileCallsOverride(TFileCalls& Replacement) : FPrevious(CurrentCalls) {
  CurrentCalls = &Replacement;
}

TFileCallsOverride::~TFileCallsOverride() { CurrentCalls = FPrevious; }

// ---------------------------------------------------------------------------------------------

namespace {

constexpr size_t ChunkSize = 1 << 20;

QString Reason(int Code) { return SystemReason(Code); }

// A failure of one step, with the system's error code; turned into the caller's message.
struct TFailure {
  int Code;
  QString Extra;   // appended to the reason
  QString Reason;  // in place of the system's wording, when not empty
};

[[noreturn]] void Fail(int Code, QString Extra = {}) { throw TFailure{Code, std::move(Extra), {}}; }

// A failure the system's wording would not explain: the file is read-only, a folder cannot be
// written.
[[noreturn]] void FailBecause(int Code, QString Reason) {
  throw TFailure{Code, {}, std::move(Reason)};
}

QByteArray Native(const QString& Path) { return QFile::encodeName(Path); }

TFileStamp StampOf(const struct stat& Info) {
  TFileStamp Stamp;
  Stamp.Exists = true;
  Stamp.Device = Info.st_dev;
  Stamp.Inode = Info.st_ino;
  Stamp.Size = Info.st_size;
  Stamp.ModifiedNs = qint64(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
  return Stamp;
}

// The stamp of an open file.
TFileStamp StampOfOpen(int Fd) {
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) Fail(errno);
  return StampOf(Info);
}

// Closes a descriptor when it goes, unless it was closed (and checked) on purpose.
class TDescriptor {
 public:
  explicit TDescriptor(int Fd = -1) : FFd(Fd) {}
  ~TDescriptor() {
    if (FFd >= 0) FileCalls().Close(FFd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FFd; }
  void CheckedClose() {
    const int Fd = FFd;
    FFd = -1;
    if (FileCalls().Close(Fd) != 0) Fail(errno);
  }

 private:
  int FFd;
};

void WriteAll(int Fd, const char* Data, size_t Size, off_t Offset) {
  while (Size > 0) {
    const ssize_t Done = FileCalls().Write(Fd, Data, std::min(Size, ChunkSize), Offset);
    if (Done < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (Done == 0) Fail(ENOSPC);
    Data += Done;
    Size -= static_cast<size_t>(Done);
    Offset += Done;
  }
}

// Copies the first Size bytes of From into To, both from offset 0.
void CopyBytes(int From, int To, off_t Size) {
  std::vector<char> Buffer(static_cast<size_t>(std::min<off_t>(Size, ChunkSize)));
  off_t Offset = 0;
  while (Offset < Size) {
    const size_t Want = static_cast<size_t>(std::min<off_t>(Size - Offset, ChunkSize));
    const ssize_t Got = FileCalls().Read(From, Buffer.data(), Want, Offset);
    if (Got < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (Got == 0) Fail(EIO);  // the file got shorter while it was copied
    WriteAll(To, Buffer.data(), static_cast<size_t>(Got), Offset);
    Offset += Got;
  }
}

void Sync(int Fd) {
  if (FileCalls().Sync(Fd) != 0) Fail(errno);
}

// The directory's entry for a renamed file reaches the disk too; a folder that cannot be synced
// (some file systems refuse it) has done what it can.
void SyncFolder(const QString& Folder) {
  const int Fd = ::open(Native(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  ::fsync(Fd);
  ::close(Fd);
}

// The time a process started, in clock ticks since the boot (field 22 of /proc/PID/stat); 0 when
// there is no such process.
quint64 ProcessStart(qint64 Pid) {
  const int Fd = ::open(QByteArray("/proc/" + QByteArray::number(Pid) + "/stat").constData(),
                        O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return 0;
  char Buffer[1024];
  const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer - 1);
  ::close(Fd);
  if (Got <= 0) return 0;
  Buffer[Got] = '\0';
  // The name in parentheses may hold anything; the fields count from the last ")".
  const char* At = std::strrchr(Buffer, ')');
  if (!At) return 0;
  int Field = 2;
  for (++At; *At && Field < 22; ++At)
    if (*At == ' ') ++Field;
  return std::strtoull(At, nullptr, 10);
}

// A file its owner made read-only: no write permission for its owner, or, for anybody else,
// none for anyone (the superuser writes over permissions, not over this).
bool ReadOnlyMode(const struct stat& Info) {
  if (Info.st_uid == ::geteuid()) return (Info.st_mode & S_IWUSR) == 0;
  return (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

QString TemporaryPrefix(const QString& Target);

QString RandomSuffix() { return QString::number(QRandomGenerator::global()->generate64(), 36); }

// Creates a new file next to nothing else of that name: Prefix + a random suffix.
int CreateUnique(const QString& Prefix, mode_t Mode, QString& Created) {
  for (int Try = 0; Try < 100; ++Try) {
    Created = Prefix + RandomSuffix();
    const int Fd = FileCalls().Open(Native(Created).constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, Mode);
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  errno = EEXIST;
  return -1;
}

// The file a path names: a symbolic link is followed to its target (which need not exist).
QString ResolveLinks(const QString& Path) {
  QString Current = QFileInfo(Path).absoluteFilePath();
  for (int Depth = 0; Depth < 40; ++Depth) {
    const QFileInfo Info(Current);
    if (!Info.isSymLink()) return Current;
    Current = Info.symLinkTarget();
  }
  Fail(ELOOP);
}

// The backup of an in-place write: "<name>.<process tag>.<random>" in the cache's folder, and its
// record beside it, the same name with ".record" after it.
QString BackupPrefix(const QString& Target) {
  return InPlaceBackupDir() + QFileInfo(Target).fileName() + QLatin1Char('.') + ProcessTag() +
         QLatin1Char('.');
}

const QLatin1String RecordSuffix(".record");

// The temporaries of atomic writes of Target: ".<name>.zarn-<process tag>-<random>" beside it.
QString TemporaryPrefix(const QString& Target) {
  const QFileInfo Info(Target);
  return Info.absolutePath() + QStringLiteral("/.") + Info.fileName() + QStringLiteral(".zarn-");
}

// Creates Folder and the folders above it that are missing, the new ones for the user only.
// A folder that cannot be made or written fails naming itself and the system's reason.
void MakeFolder(const QString& Folder) {
  const QString Clean = QDir::cleanPath(Folder);
  QString Path;
  const QStringList Parts = Clean.split(QLatin1Char('/'));
  for (qsizetype I = 0; I < Parts.size(); ++I) {
    if (I > 0) Path += QLatin1Char('/');
    Path += Parts[I];
    if (Path.isEmpty()) continue;
    struct stat Info {};
    if (::stat(Native(Path).constData(), &Info) == 0) {
      if (!S_ISDIR(Info.st_mode))
        FailBecause(
            ENOTDIR,
            QStringLiteral("the folder %1 cannot be made: %2").arg(Path, SystemReason(EEXIST)));
      continue;
    }
    if (::mkdir(Native(Path).constData(), 0700) != 0 && errno != EEXIST) {
      const int Code = errno;
      FailBecause(Code,
                  QStringLiteral("the folder %1 cannot be made: %2").arg(Path, SystemReason(Code)));
    }
  }
}

// Writes a small file for the user only and syncs it.
void WriteSmallFile(const QString& Path, const QByteArray& Bytes) {
  const QByteArray Name = Native(Path);
  TDescriptor File(FileCalls().Open(
      Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (File.Get() < 0) Fail(errno);
  try {
    WriteAll(File.Get(), Bytes.constData(), static_cast<size_t>(Bytes.size()), 0);
    Sync(File.Get());
    File.CheckedClose();
  } catch (...) {
    FileCalls().Unlink(Name.constData());
    throw;
  }
}

QByteArray Sha256(const QByteArray& Bytes) {
  return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex();
}

// What an in-place write keeps beside its backup while the file changes.
QByteArray RecordOf(const QString& Target, const struct stat& Old, const QByteArray& Bytes,
                    const QString& Backup) {
  QJsonObject Record;
  Record[QStringLiteral("file")] = Target;
  Record[QStringLiteral("backup")] = QFileInfo(Backup).fileName();
  Record[QStringLiteral("size")] = qint64(Old.st_size);
  Record[QStringLiteral("modified_ns")] = StampOf(Old).ModifiedNs;
  Record[QStringLiteral("device")] = QString::number(quint64(Old.st_dev));
  Record[QStringLiteral("inode")] = QString::number(quint64(Old.st_ino));
  Record[QStringLiteral("new_size")] = qint64(Bytes.size());
  Record[QStringLiteral("new_sha256")] = QString::fromLatin1(Sha256(Bytes));
  Record[QStringLiteral("saved_at")] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  Record[QStringLiteral("process")] = ProcessTag();
  return QJsonDocument(Record).toJson();
}

// Puts the old time of the last change back on a file whose old bytes were put back, so that
// the file is as it was to every program that looks at it.
void RestoreTime(int Fd, const struct stat& Old) {
  const struct timespec Times[2] = {Old.st_atim, Old.st_mtim};
  ::futimens(Fd, Times);
}

// The stamp a failed write leaves: the file as it is after its old bytes were put back.
thread_local TFileStamp* RestoredStamp = nullptr;

// Rewrites Target through the descriptor of the file itself, keeping a copy of its old bytes in
// the cache until the new bytes are safe, with a record of the write beside it: a write cut off
// by the end of the process leaves both, for the next start to find (InterruptedSaves).
TFileStamp WriteInPlace(const QString& Target, const QByteArray& Bytes) {
  TDescriptor File(FileCalls().Open(Native(Target).constData(), O_RDWR | O_CLOEXEC, 0));
  if (File.Get() < 0) Fail(errno);
  struct stat Info {};
  if (::fstat(File.Get(), &Info) != 0) Fail(errno);
  const off_t OldSize = Info.st_size;

  MakeFolder(InPlaceBackupDir());
  QString BackupName;
  TDescriptor Backup(CreateUnique(BackupPrefix(Target), S_IRUSR | S_IWUSR, BackupName));
  if (Backup.Get() < 0) {
    const int Code = errno;
    FailBecause(Code, QStringLiteral("the folder %1 cannot be written: %2")
                          .arg(QDir::cleanPath(InPlaceBackupDir()), SystemReason(Code)));
  }
  const QByteArray BackupNative = Native(BackupName);
  const QString RecordName = BackupName + RecordSuffix;
  const QByteArray RecordNative = Native(RecordName);
  try {
    CopyBytes(File.Get(), Backup.Get(), OldSize);
    Sync(Backup.Get());
    Backup.CheckedClose();
    WriteSmallFile(RecordName, RecordOf(Target, Info, Bytes, BackupName));
    SyncFolder(InPlaceBackupDir());
  } catch (...) {
    FileCalls().Unlink(RecordNative.constData());
    FileCalls().Unlink(BackupNative.constData());
    throw;
  }
  // The record goes first: a backup without a record is removed by the next start.
  const auto Done = [&] {
    FileCalls().Unlink(RecordNative.constData());
    FileCalls().Unlink(BackupNative.constData());
  };

  // From here on the file changes; any failure puts the old bytes back.
  TFileStamp Written;
  try {
    if (FileCalls().Reserve(File.Get(), static_cast<off_t>(Bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
      Fail(errno);
    WriteAll(File.Get(), Bytes.constData(), static_cast<size_t>(Bytes.size()), 0);
    if (FileCalls().Truncate(File.Get(), static_cast<off_t>(Bytes.size())) != 0) Fail(errno);
    Sync(File.Get());
    Written = StampOfOpen(File.Get());
    File.CheckedClose();
  } catch (const TFailure& Failure) {
    TFileStamp Restored;
    try {
      TDescriptor Old(FileCalls().Open(BackupNative.constData(), O_RDONLY | O_CLOEXEC, 0));
      if (Old.Get() < 0) Fail(errno);
      TDescriptor Again(FileCalls().Open(Native(Target).constData(), O_RDWR | O_CLOEXEC, 0));
      if (Again.Get() < 0) Fail(errno);
      CopyBytes(Old.Get(), Again.Get(), OldSize);
      if (FileCalls().Truncate(Again.Get(), OldSize) != 0) Fail(errno);
      Sync(Again.Get());
      RestoreTime(Again.Get(), Info);
      Restored = StampOfOpen(Again.Get());
      Again.CheckedClose();
    } catch (const TFailure&) {
      // The record stays with the backup: the next start offers the old bytes again.
      Fail(Failure.Code, QStringLiteral("; its old contents are kept in %1")
                             .arg(QFileInfo(BackupName).absoluteFilePath()));
    }
    Done();
    if (RestoredStamp) *RestoredStamp = Restored;
    throw;
  }
  Done();
  return Written;
}

// Writes a new file beside Target and renames it over Target. Returns false, having changed
// nothing, when the write must go in place instead; otherwise Written is the new file's stamp.
bool WriteBeside(const QString& Target, const QByteArray& Bytes, const struct stat* Old,
                 TFileStamp& Written) {
  const QFileInfo Info(Target);
  const QString Folder = Info.absolutePath();
  QString TempName;
  const int Fd =
      CreateUnique(TemporaryPrefix(Target) + ProcessTag() + QLatin1Char('-'), 0666, TempName);
  if (Fd < 0) {
    const int Code = errno;
    if (Old && (Code == EACCES || Code == EPERM || Code == EROFS)) return false;
    if (Code == EACCES || Code == EPERM || Code == EROFS)
      FailBecause(
          Code,
          QStringLiteral("the folder %1 cannot be written: %2").arg(Folder, SystemReason(Code)));
    Fail(Code);
  }
  TDescriptor Temp(Fd);
  const QByteArray TempNative = Native(TempName);
  try {
    if (Old) {
      if (::fchmod(Fd, Old->st_mode & 0777 & ~mode_t(S_ISUID | S_ISGID)) != 0) Fail(errno);
      struct stat New {};
      if (::fstat(Fd, &New) != 0) Fail(errno);
      if (New.st_gid != Old->st_gid && ::fchown(Fd, static_cast<uid_t>(-1), Old->st_gid) != 0) {
        FileCalls().Unlink(TempNative.constData());
        return false;  // the group would change: rewrite the file itself
      }
    }
    WriteAll(Fd, Bytes.constData(), static_cast<size_t>(Bytes.size()), 0);
    Sync(Fd);
    Written = StampOfOpen(Fd);
    Temp.CheckedClose();
    if (FileCalls().Rename(TempNative.constData(), Native(Target).constData()) != 0) Fail(errno);
  } catch (...) {
    FileCalls().Unlink(TempNative.constData());
    throw;
  }
  SyncFolder(Folder);
  return true;
}

QString CreateMessage(const QString& Path, const TFailure& Failure) {
  return QStringLiteral("Cannot create file %1: %2%3")
      .arg(Path, Failure.Reason.isEmpty() ? Reason(Failure.Code) : Failure.Reason, Failure.Extra);
}

}  // namespace

QString SystemReason(int Code) { return QString::fromLocal8Bit(std::strerror(Code)); }

QString InPlaceBackupDir() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/zarn/in-place/");
}

// Removes the temporaries of atomic writes of Target that processes no longer running left:
// the user's own regular files named as this layer names them.
void RemoveStaleTemporaries(const QString& Path) {
  if (Path.isEmpty()) return;
  QString Target;
  try {
    Target = ResolveLinks(Path);
  } catch (const TFailure&) {
    return;
  }
  const QString Prefix = TemporaryPrefix(Target);
  const QFileInfo PrefixInfo(Prefix);
  const QDir Folder(PrefixInfo.absolutePath());
  const QString NamePrefix = PrefixInfo.fileName();
  // Compared by hand: the name may hold the characters of a wildcard.
  const QStringList Names = Folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& Name : Names) {
    if (!Name.startsWith(NamePrefix)) continue;
    const QString Tag = Name.mid(NamePrefix.size()).section(QLatin1Char('-'), 0, 0);
    if (Name.size() <= NamePrefix.size() + Tag.size() + 1 || ProcessTagAlive(Tag)) continue;
    const QByteArray Path = Native(Folder.filePath(Name));
    struct stat Info {};
    if (::lstat(Path.constData(), &Info) != 0 || !S_ISREG(Info.st_mode) ||
        Info.st_uid != ::geteuid())
      continue;
    FileCalls().Unlink(Path.constData());
  }
}

QString MakeFolders(const QString& Folder) {
  try {
    MakeFolder(Folder);
  } catch (const TFailure& Failure) {
    return Failure.Reason.isEmpty() ? SystemReason(Failure.Code) : Failure.Reason;
  }
  return {};
}

bool IsReadOnlyFile(const QString& Path) {
  struct stat Info {};
  return ::stat(Native(Path).constData(), &Info) == 0 && S_ISREG(Info.st_mode) &&
         ReadOnlyMode(Info);
}

QString ProcessTag() {
  // Made again in a child the process forked: the child is another process.
  static thread_local pid_t Pid = 0;
  static thread_local QString Tag;
  if (Pid != ::getpid()) {
    Pid = ::getpid();
    Tag = QStringLiteral("%1.%2").arg(Pid).arg(ProcessStart(Pid));
  }
  return Tag;
}

bool ProcessTagAlive(const QString& Tag) {
  const QStringList Parts = Tag.split(QLatin1Char('.'));
  bool PidOk = false, StartOk = false;
  const qint64 Pid = Parts.value(0).toLongLong(&PidOk);
  const quint64 Start = Parts.value(1).toULongLong(&StartOk);
  // A name not made by this layer is never taken for a stale one.
  if (Parts.size() != 2 || !PidOk || !StartOk || Pid <= 0) return true;
  if (::kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH) return false;
  // The number may have been given to another process since.
  const quint64 Now = ProcessStart(Pid);
  return Now == 0 || Now == Start;
}

// ---------------------------------------------------------------------------------------------
// Interrupted in-place writes

namespace {

// The record's fields, or false when it is no record of this layer.
bool ReadRecord(const QString& RecordPath, TInterruptedSave& Save) {
  QByteArray Bytes;
  try {
    Bytes = ReadFileContents(RecordPath, 1 << 16);
  } catch (const EFOpenError&) {
    return false;
  }
  const QJsonObject Record = QJsonDocument::fromJson(Bytes).object();
  Save.Record = RecordPath;
  Save.File = Record.value(QStringLiteral("file")).toString();
  const QString Backup = Record.value(QStringLiteral("backup")).toString();
  Save.Backup = QFileInfo(RecordPath).absolutePath() + QLatin1Char('/') + Backup;
  Save.Process = Record.value(QStringLiteral("process")).toString();
  Save.OldSize = Record.value(QStringLiteral("size")).toInteger(-1);
  Save.OldModifiedNs = Record.value(QStringLiteral("modified_ns")).toInteger(-1);
  Save.OldInode = Record.value(QStringLiteral("inode")).toString().toULongLong();
  Save.OldDevice = Record.value(QStringLiteral("device")).toString().toULongLong();
  Save.NewSize = Record.value(QStringLiteral("new_size")).toInteger(-1);
  Save.NewSha256 = Record.value(QStringLiteral("new_sha256")).toString().toLatin1();
  Save.SavedAt =
      QDateTime::fromString(Record.value(QStringLiteral("saved_at")).toString(), Qt::ISODateWithMs);
  return !Save.File.isEmpty() && !Backup.isEmpty() && !Backup.contains(QLatin1Char('/')) &&
         Save.Backup + RecordSuffix == RecordPath;
}

// Whether the file holds whole contents again: its old ones untouched, the new ones written to
// the end, or the old ones put back.
bool IsWholeAgain(const TInterruptedSave& Save) {
  const TFileStamp Now = FileStampOf(Save.File);
  if (!Now.Exists) return false;
  if (Now.Size == Save.OldSize && Now.ModifiedNs == Save.OldModifiedNs &&
      quint64(Now.Inode) == Save.OldInode)
    return true;
  try {
    if (Now.Size == Save.NewSize &&
        Sha256(ReadFileContents(Save.File, Save.NewSize)) == Save.NewSha256)
      return true;
    const TFileStamp Backup = FileStampOf(Save.Backup);
    if (Backup.Exists && Now.Size == Backup.Size &&
        ReadFileContents(Save.File, Now.Size) == ReadFileContents(Save.Backup, Backup.Size))
      return true;
  } catch (const EFOpenError&) {
  }
  return false;
}

void RemoveOwn(const QString& Path) {
  const QByteArray Name = Native(Path);
  struct stat Info {};
  if (::lstat(Name.constData(), &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_uid == ::geteuid())
    FileCalls().Unlink(Name.constData());
}

}  // namespace

std::vector<TInterruptedSave> InterruptedSaves(const QString& OnlyFile) {
  std::vector<TInterruptedSave> Found;
  const QDir Folder(InPlaceBackupDir());
  if (!Folder.exists()) return Found;
  const QString Only = OnlyFile.isEmpty() ? QString() : QFileInfo(OnlyFile).canonicalFilePath();
  if (!OnlyFile.isEmpty() && Only.isEmpty()) return Found;
  const TFileStamp OnlyStamp = FileStampOf(Only);
  const QStringList Names = Folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& Name : Names) {
    const QString Path = Folder.filePath(Name);
    if (!Name.endsWith(RecordSuffix)) {
      // A backup without its record: the write it belonged to ended or never began.
      const QString Tag = Name.section(QLatin1Char('.'), -3, -2);
      if (!QFileInfo::exists(Path + RecordSuffix) && !ProcessTagAlive(Tag)) RemoveOwn(Path);
      continue;
    }
    TInterruptedSave Save;
    if (!ReadRecord(Path, Save)) {
      // Not readable as a record: left as it is, for its owner to look at.
      continue;
    }
    if (ProcessTagAlive(Save.Process)) continue;  // a write under way in another instance
    // The file under any of its names: a path to it, or a hard link (the write kept the inode).
    if (!Only.isEmpty() && QFileInfo(Save.File).canonicalFilePath() != Only &&
        !(quint64(OnlyStamp.Device) == Save.OldDevice && quint64(OnlyStamp.Inode) == Save.OldInode))
      continue;
    if (!QFileInfo::exists(Save.Backup) || IsWholeAgain(Save)) {
      DiscardInterruptedSave(Save);
      continue;
    }
    Found.push_back(Save);
  }
  return Found;
}

void RestoreInterruptedSave(const TInterruptedSave& Save) {
  WriteFileContents(Save.File, ReadFileContents(Save.Backup));
  DiscardInterruptedSave(Save);
}

void DiscardInterruptedSave(const TInterruptedSave& Save) {
  RemoveOwn(Save.Record);
  RemoveOwn(Save.Backup);
}

TFileStamp FileStampOf(const QString& Path) {
  struct stat Info {};
  if (Path.isEmpty() || ::stat(Native(Path).constData(), &Info) != 0) return {};
  return StampOf(Info);
}

TFileStamp RegularFileStampOf(const QString& Path) {
  struct stat Info {};
  if (Path.isEmpty() || ::stat(Native(Path).constData(), &Info) != 0 || !S_ISREG(Info.st_mode))
    return {};
  return StampOf(Info);
}

TFileStamp WriteFileContents(const QString& Path, const QByteArray& Bytes, TFileStamp* Restored) {
  TFileStamp* const PreviousRestored = RestoredStamp;
  RestoredStamp = Restored;
  struct TReset {
    TFileStamp* Previous;
    ~TReset() { RestoredStamp = Previous; }
  } Reset{PreviousRestored};
  if (Restored) *Restored = {};
  try {
    if (Path.isEmpty()) Fail(ENOENT);
    const QString Target = ResolveLinks(Path);
    struct stat Old {};
    const bool Exists = ::stat(Native(Target).constData(), &Old) == 0;
    if (!Exists && errno != ENOENT) Fail(errno);
    if (Exists && S_ISDIR(Old.st_mode)) Fail(EISDIR);
    if (Exists && !S_ISREG(Old.st_mode))
      Fail(EINVAL, QStringLiteral(" (it is not a regular file)"));
    // A file its owner made read-only is not replaced, whoever writes (the superuser too).
    if (Exists && ReadOnlyMode(Old)) FailBecause(EACCES, QStringLiteral("the file is read-only"));
    RemoveStaleTemporaries(Path);
    const bool Shared = Exists && (Old.st_nlink > 1 || Old.st_uid != ::geteuid());
    TFileStamp Written;
    if (Shared || !WriteBeside(Target, Bytes, Exists ? &Old : nullptr, Written))
      Written = WriteInPlace(Target, Bytes);
    return Written;
  } catch (const TFailure& Failure) {
    throw EFCreateError(CreateMessage(Path, Failure));
  } catch (const std::bad_alloc&) {
    throw EFCreateError(CreateMessage(Path, TFailure{ENOMEM, {}, {}}));
  }
}

void WriteFreshFile(const QString& Path, const QByteArray& Bytes) {
  try {
    if (Path.isEmpty()) Fail(ENOENT);
    const QByteArray Name = Native(Path);
    struct stat Info {};
    if (::lstat(Name.constData(), &Info) == 0) {
      if (S_ISDIR(Info.st_mode)) Fail(EISDIR);
      if (FileCalls().Unlink(Name.constData()) != 0 && errno != ENOENT) Fail(errno);
    }
    TDescriptor File(FileCalls().Open(Name.constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (File.Get() < 0) Fail(errno);
    try {
      WriteAll(File.Get(), Bytes.constData(), static_cast<size_t>(Bytes.size()), 0);
      Sync(File.Get());
      File.CheckedClose();
    } catch (...) {
      FileCalls().Unlink(Name.constData());
      throw;
    }
  } catch (const TFailure& Failure) {
    throw EFCreateError(CreateMessage(Path, Failure));
  }
}

TFileReader::TFileReader(const QString& Path) : TFileReader(Native(Path), Path) {}

TFileReader::TFileReader(const QByteArray& NativePath, const QString& Path) : FPath(Path) {
  if (NativePath.isEmpty()) Refuse(ENOENT);
  // Without waiting: opening a FIFO for reading would wait for a writer.
  const int Fd = FileCalls().Open(NativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (Fd < 0) Refuse(errno);
  FFd = Fd;
  try {
    struct stat Info {};
    if (::fstat(FFd, &Info) != 0) Refuse(errno);
    if (S_ISDIR(Info.st_mode)) Refuse(EISDIR, TReadFailure::rfFolder);
    if (!S_ISREG(Info.st_mode)) Refuse(0, TReadFailure::rfNotRegular);
    FStamp = StampOf(Info);
  } catch (...) {
    FileCalls().Close(FFd);
    throw;
  }
}

TFileReader::~TFileReader() {
  if (FFd >= 0) FileCalls().Close(FFd);
}

void TFileReader::Refuse(int Code, TReadFailure Failure) const {
  const QString Why = Failure == TReadFailure::rfNotRegular
                          ? QStringLiteral("it is not a regular file")
                          : Reason(Code);
  throw EFReadError(QStringLiteral("Cannot open file %1: %2").arg(FPath, Why), Failure, Code);
}

bool TFileReader::ReadSome(QByteArray& Into, qsizetype Limit) {
  try {
    // Asking for one byte more than is left tells the end of the file by a short read.
    const qint64 Left = std::max<qint64>(FStamp.Size - FOffset, 0);
    const qsizetype Want = std::min<qint64>(Limit, Left > 0 ? Left + 1 : qint64(ChunkSize));
    const qsizetype Start = Into.size();
    // Room for the whole file at once: the text is read into one block, never moved.
    const qsizetype Room = std::max<qint64>(Start + Want, Start + Left + 1);
    if (Into.capacity() < Room) Into.reserve(Room);
    Into.resize(Start + Want);
    qsizetype Got = 0;
    while (Got < Want) {
      const ssize_t Done = FileCalls().Read(FFd, Into.data() + Start + Got,
                                            static_cast<size_t>(Want - Got), FOffset + Got);
      if (Done < 0) {
        if (errno == EINTR) continue;
        const int Code = errno;
        Into.resize(Start);
        Refuse(Code);
      }
      if (Done == 0) break;
      Got += Done;
    }
    Into.resize(Start + Got);
    FOffset += Got;
    return Got == Want;
  } catch (const std::bad_alloc&) {
    Refuse(ENOMEM);
  }
}

void TFileReader::ReadAll(QByteArray& Into) {
  while (ReadSome(Into, std::numeric_limits<qsizetype>::max())) {
  }
}

QByteArray ReadFileContents(const QString& Path, qint64 MaxSize) {
  TFileReader Reader(Path);
  QByteArray Bytes;
  if (MaxSize < 0) {
    Reader.ReadAll(Bytes);
    return Bytes;
  }
  const auto TooLarge = [&] {
    return EFOpenError(
        QStringLiteral("Cannot open file %1: it is larger than %L2 bytes").arg(Path).arg(MaxSize));
  };
  if (Reader.Stamp().Size > MaxSize) throw TooLarge();
  // Asking for one byte past the bound tells a file that grew past it from one that ends there.
  for (;;) {
    const bool More = Reader.ReadSome(Bytes, static_cast<qsizetype>(MaxSize + 1 - Bytes.size()));
    if (Bytes.size() > MaxSize) throw TooLarge();
    if (!More) return Bytes;
  }
}
