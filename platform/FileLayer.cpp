#include "FileLayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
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
  QString Extra;  // appended to the reason
};

[[noreturn]] void Fail(int Code, QString Extra = {}) { throw TFailure{Code, std::move(Extra)}; }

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

QString BackupPrefix(const QString& Target) {
  return InPlaceBackupDir() + QFileInfo(Target).fileName() + QLatin1Char('.');
}

// Rewrites Target through the descriptor of the file itself, keeping a copy of its old bytes in
// the cache until the new bytes are safe.
TFileStamp WriteInPlace(const QString& Target, const QByteArray& Bytes) {
  TDescriptor File(FileCalls().Open(Native(Target).constData(), O_RDWR | O_CLOEXEC, 0));
  if (File.Get() < 0) Fail(errno);
  struct stat Info {};
  if (::fstat(File.Get(), &Info) != 0) Fail(errno);
  const off_t OldSize = Info.st_size;

  QDir().mkpath(InPlaceBackupDir());
  QString BackupName;
  TDescriptor Backup(CreateUnique(BackupPrefix(Target), S_IRUSR | S_IWUSR, BackupName));
  if (Backup.Get() < 0) Fail(errno);
  const QByteArray BackupNative = Native(BackupName);
  try {
    CopyBytes(File.Get(), Backup.Get(), OldSize);
    Sync(Backup.Get());
    Backup.CheckedClose();
  } catch (...) {
    FileCalls().Unlink(BackupNative.constData());
    throw;
  }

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
    try {
      TDescriptor Old(FileCalls().Open(BackupNative.constData(), O_RDONLY | O_CLOEXEC, 0));
      if (Old.Get() < 0) Fail(errno);
      TDescriptor Again(FileCalls().Open(Native(Target).constData(), O_RDWR | O_CLOEXEC, 0));
      if (Again.Get() < 0) Fail(errno);
      CopyBytes(Old.Get(), Again.Get(), OldSize);
      if (FileCalls().Truncate(Again.Get(), OldSize) != 0) Fail(errno);
      Sync(Again.Get());
      Again.CheckedClose();
    } catch (const TFailure&) {
      Fail(Failure.Code, QStringLiteral("; its old contents are kept in %1")
                             .arg(QFileInfo(BackupName).absoluteFilePath()));
    }
    FileCalls().Unlink(BackupNative.constData());
    throw;
  }
  FileCalls().Unlink(BackupNative.constData());
  return Written;
}

// Writes a new file beside Target and renames it over Target. Returns false, having changed
// nothing, when the write must go in place instead; otherwise Written is the new file's stamp.
bool WriteBeside(const QString& Target, const QByteArray& Bytes, const struct stat* Old,
                 TFileStamp& Written) {
  const QFileInfo Info(Target);
  const QString Folder = Info.absolutePath();
  QString TempName;
  const int Fd = CreateUnique(
      Folder + QStringLiteral("/.") + Info.fileName() + QStringLiteral(".zarn-"), 0666, TempName);
  if (Fd < 0) {
    const int Code = errno;
    if (Old && (Code == EACCES || Code == EPERM || Code == EROFS)) return false;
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
      .arg(Path, Reason(Failure.Code), Failure.Extra);
}

}  // namespace

QString SystemReason(int Code) { return QString::fromLocal8Bit(std::strerror(Code)); }

QString InPlaceBackupDir() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/zarn/in-place/");
}

TFileStamp FileStampOf(const QString& Path) {
  struct stat Info {};
  if (Path.isEmpty() || ::stat(Native(Path).constData(), &Info) != 0) return {};
  return StampOf(Info);
}

TFileStamp WriteFileContents(const QString& Path, const QByteArray& Bytes) {
  try {
    if (Path.isEmpty()) Fail(ENOENT);
    const QString Target = ResolveLinks(Path);
    struct stat Old {};
    const bool Exists = ::stat(Native(Target).constData(), &Old) == 0;
    if (!Exists && errno != ENOENT) Fail(errno);
    if (Exists && S_ISDIR(Old.st_mode)) Fail(EISDIR);
    if (Exists && !S_ISREG(Old.st_mode))
      Fail(EINVAL, QStringLiteral(" (it is not a regular file)"));
    const bool Shared = Exists && (Old.st_nlink > 1 || Old.st_uid != ::geteuid());
    TFileStamp Written;
    if (Shared || !WriteBeside(Target, Bytes, Exists ? &Old : nullptr, Written))
      Written = WriteInPlace(Target, Bytes);
    return Written;
  } catch (const TFailure& Failure) {
    throw EFCreateError(CreateMessage(Path, Failure));
  } catch (const std::bad_alloc&) {
    throw EFCreateError(CreateMessage(Path, TFailure{ENOMEM, {}}));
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
