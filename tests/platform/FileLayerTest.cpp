// The file layer under faults: every failing system call, a real full disk, hard links, another
// owner, symbolic links and files that are not regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Errors.h"
#include "FaultyFileCalls.h"
#include "FileLayer.h"
#include "TestFiles.h"

namespace {

using F = TFaultyFileCalls;

struct stat StatOf(const QString& Path) {
  struct stat Info {};
  EXPECT_EQ(::stat(QFile::encodeName(Path).constData(), &Info), 0) << Path.toStdString();
  return Info;
}

QStringList Entries(const QString& Dir) {
  return QDir(Dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Repeat(const char* Text, int Times) {
  QByteArray Bytes;
  for (int I = 0; I < Times; ++I) Bytes += Text;
  return Bytes;
}

class FileLayer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QDir(InPlaceBackupDir()).removeRecursively();
  }
  QString Path(const char* Name) const { return Dir.filePath(QLatin1String(Name)); }

  QTemporaryDir Dir;
};

// Each call of the layer fails in turn, once, while a file is replaced beside itself and while
// a file with a second hard link is rewritten in place. Whatever fails, the file holds either
// its old bytes (and the failure is reported with the system's reason) or all of the new ones,
// and nothing is left behind.
TEST_F(FileLayer, EveryFailingCallKeepsTheOldBytesWhole) {
  const QByteArray Old = Repeat("old line\r\n", 300);
  struct TScenario {
    const char* Name;
    bool Linked;
    QByteArray New;
  };
  const TScenario Scenarios[] = {
      {"beside, longer", false, Repeat("the new text\r\n", 500)},
      {"beside, shorter", false, "short"},
      {"in place, longer", true, Repeat("the new text\r\n", 500)},
      {"in place, shorter", true, "short"},
  };
  const struct {
    F::TKind Kind;
    int Code;
  } Faults[] = {{F::fkOpen, ENOSPC},    {F::fkRead, EIO},    {F::fkWrite, ENOSPC},
                {F::fkSync, EIO},       {F::fkClose, EIO},   {F::fkRename, EIO},
                {F::fkReserve, ENOSPC}, {F::fkTruncate, EIO}};
  const QString File = Path("calc.l");
  const QString Link = Path("link.l");
  for (const TScenario& S : Scenarios) {
    SCOPED_TRACE(S.Name);
    const auto Prepare = [&] {
      QFile::remove(File);
      QFile::remove(Link);
      WriteBytes(File, Old);
      if (S.Linked) {
        ASSERT_EQ(::link(QFile::encodeName(File), QFile::encodeName(Link)), 0);
      }
    };
    Prepare();
    TFaultyFileCalls Calls;
    WriteFileContents(File, S.New);  // counts the calls of a write that works
    int Counts[F::fkCount];
    for (int K = 0; K < F::fkCount; ++K) Counts[K] = Calls.Calls(F::TKind(K));
    EXPECT_EQ(Counts[F::fkReserve] > 0, S.Linked);

    for (const auto& Fault : Faults) {
      for (int N = 1; N <= Counts[Fault.Kind]; ++N) {
        SCOPED_TRACE(std::string(F::KindNames[Fault.Kind]) + " #" + std::to_string(N));
        Prepare();
        Calls.FailNth(Fault.Kind, N, Fault.Code);
        bool Failed = false;
        try {
          WriteFileContents(File, S.New);
        } catch (const EFCreateError& E) {
          Failed = true;
          // The reason is the system's; a step on the backup names the cache's folder first.
          EXPECT_TRUE(E.Message().startsWith("Cannot create file " + File + ": "))
              << E.Message().toStdString();
          EXPECT_TRUE(E.Message().endsWith(QString::fromLocal8Bit(strerror(Fault.Code))))
              << E.Message().toStdString();
        }
        EXPECT_TRUE(Calls.Fired());
        Calls.Reset();
        // Only a close that nothing depends on may fail unnoticed.
        if (Fault.Kind != F::fkClose) {
          EXPECT_TRUE(Failed);
        }
        EXPECT_EQ(ReadBytes(File), Failed ? Old : S.New);
        const QStringList Left = S.Linked ? QStringList{"calc.l", "link.l"} : QStringList{"calc.l"};
        EXPECT_EQ(Entries(Dir.path()), Left);
        if (S.Linked) {
          EXPECT_EQ(StatOf(File).st_ino, StatOf(Link).st_ino);
          EXPECT_EQ(StatOf(File).st_nlink, 2u);
        }
        EXPECT_TRUE(Entries(InPlaceBackupDir()).isEmpty());
      }
    }
  }
}

// A real small disk that is full (only when the tests run as root and may mount a tmpfs).
TEST_F(FileLayer, AFullDiskIsReportedAndTheOldFileStaysWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const QString Mount = Path("disk");
  ASSERT_TRUE(QDir().mkpath(Mount));
  if (::mount("tmpfs", QFile::encodeName(Mount).constData(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mount refused: " << std::strerror(errno);
  struct TUnmount {
    QString Point;
    ~TUnmount() { ::umount2(QFile::encodeName(Point).constData(), MNT_DETACH); }
  } Unmount{Mount};

  const QString File = Mount + "/calc.l";
  const QString Linked = Mount + "/linked.l";
  const QByteArray Old = Repeat("old\r\n", 100);
  WriteBytes(File, Old);
  WriteBytes(Linked, Old);
  ASSERT_EQ(::link(QFile::encodeName(Linked), QFile::encodeName(Mount + "/second.l")), 0);
  {
    // Fill the disk up.
    const int Filler =
        ::open(QFile::encodeName(Mount + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(Filler, 0);
    const QByteArray Block(4096, 'f');
    while (::write(Filler, Block.constData(), Block.size()) > 0) {
    }
    while (::write(Filler, "f", 1) > 0) {
    }
    ::close(Filler);
  }
  // A new file needs new blocks whatever its size; a file rewritten in place needs them only
  // beyond the blocks it has (one page here).
  const struct {
    QString Target;
    std::vector<int> Sizes;
  } Cases[] = {{File, {100, 4096, 16384}}, {Linked, {8192, 16384}}};
  for (const auto& [Target, Sizes] : Cases) {
    for (int Size : Sizes) {
      SCOPED_TRACE(Target.toStdString() + " " + std::to_string(Size));
      try {
        WriteFileContents(Target, QByteArray(Size, 'n'));
        ADD_FAILURE() << "a write to a full disk reported success";
      } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Cannot create file " + Target + ": No space left on device");
      }
      EXPECT_EQ(ReadBytes(Target), Old);
    }
  }
  EXPECT_EQ(Entries(Mount), (QStringList{"calc.l", "filler", "linked.l", "second.l"}));
  EXPECT_TRUE(Entries(InPlaceBackupDir()).isEmpty());
}

TEST_F(FileLayer, HardLinksModeAndAnotherUsersOwnershipAreKept) {
  const QString File = Path("calc.y");
  const QString Link = Path("other-name.y");
  WriteBytes(File, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(File).constData(), 0750), 0);
  ASSERT_EQ(::link(QFile::encodeName(File), QFile::encodeName(Link)), 0);
  const bool Root = ::geteuid() == 0;
  if (Root) {
    ASSERT_EQ(::chown(QFile::encodeName(File).constData(), 65534, 65534), 0);
  }
  const ino_t Inode = StatOf(File).st_ino;

  WriteFileContents(File, "new text");

  EXPECT_EQ(ReadBytes(Link), QByteArray("new text"));
  EXPECT_EQ(StatOf(File).st_ino, Inode);
  EXPECT_EQ(StatOf(File).st_mode & 07777, 0750u);
  if (Root) {
    EXPECT_EQ(StatOf(File).st_uid, 65534u);
    EXPECT_EQ(StatOf(File).st_gid, 65534u);
    // A file of another user with no second link is rewritten in place too.
    ASSERT_EQ(::unlink(QFile::encodeName(Link)), 0);
    WriteFileContents(File, "newer");
    EXPECT_EQ(StatOf(File).st_ino, Inode);
    EXPECT_EQ(StatOf(File).st_uid, 65534u);
    EXPECT_EQ(ReadBytes(File), QByteArray("newer"));
  }
  EXPECT_EQ(Entries(Dir.path()).size(), Root ? 1 : 2);
}

TEST_F(FileLayer, AFreshFileReplacesASymbolicLinkWithoutFollowingIt) {
  const QString Secret = Path("secret");
  WriteBytes(Secret, "keep me");
  const QString Temp = Path("$calc.l");
  ASSERT_TRUE(QFile::link(Secret, Temp));
  WriteFreshFile(Temp, "editor text");
  EXPECT_FALSE(QFileInfo(Temp).isSymLink());
  EXPECT_EQ(ReadBytes(Temp), QByteArray("editor text"));
  EXPECT_EQ(ReadBytes(Secret), QByteArray("keep me"));
}

TEST_F(FileLayer, OnlyRegularFilesAreRead) {
  const QString Fifo = Path("pipe.l");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const struct {
    QString Path;
    QString Reason;
  } Refused[] = {{Fifo, "it is not a regular file"},
                 {"/dev/zero", "it is not a regular file"},
                 {Dir.path(), "Is a directory"},
                 {Path("missing.l"), "No such file or directory"}};
  for (const auto& Case : Refused) {
    try {
      ReadFileContents(Case.Path);
      ADD_FAILURE() << Case.Path.toStdString() << " was read";
    } catch (const EFOpenError& E) {
      EXPECT_EQ(E.Message(), "Cannot open file " + Case.Path + ": " + Case.Reason);
    }
  }
  WriteBytes(Path("calc.l"), QByteArray("a\0b", 3));
  EXPECT_EQ(ReadFileContents(Path("calc.l")), QByteArray("a\0b", 3));
}

// A write's stamp is the file's own afterwards, beside the old file and in place, so that a
// watch on the file knows its own writes; a read in pieces gets the whole file, also one that
// grows meanwhile, and the stamp of the file it read.
TEST_F(FileLayer, StampsOfWritesAndReadsAreTheFilesOwn) {
  const QString File = Path("calc.y");
  EXPECT_FALSE(FileStampOf(File).Exists);
  const TFileStamp Created = WriteFileContents(File, "first");
  EXPECT_TRUE(Created.Exists);
  EXPECT_EQ(Created, FileStampOf(File));
  const TFileStamp Replaced = WriteFileContents(File, "second, longer");
  EXPECT_EQ(Replaced, FileStampOf(File));
  EXPECT_NE(Replaced.Inode, Created.Inode);
  ASSERT_EQ(::link(QFile::encodeName(File), QFile::encodeName(Path("link.y"))), 0);
  const TFileStamp InPlace = WriteFileContents(File, "third");
  EXPECT_EQ(InPlace, FileStampOf(File));
  EXPECT_EQ(InPlace.Inode, Replaced.Inode);
  EXPECT_EQ(InPlace.Size, 5);

  const QByteArray Bytes = Repeat("0123456789", 1000);
  WriteBytes(File, Bytes);
  TFileReader Reader(File);
  EXPECT_EQ(Reader.Stamp(), FileStampOf(File));
  QByteArray Read;
  ASSERT_TRUE(Reader.ReadSome(Read, 4096));
  EXPECT_EQ(Read, Bytes.left(4096));
  QFile More(File);
  ASSERT_TRUE(More.open(QIODevice::Append));
  ASSERT_EQ(More.write("grown"), 5);
  More.close();
  while (Reader.ReadSome(Read, 4096)) {
  }
  EXPECT_EQ(Read, Bytes + "grown");
}

}  // namespace

// A bounded read takes a file of exactly the bound, and refuses a larger one before reading it
// and one that grows past the bound while it is read.
TEST_F(FileLayer, ABoundedReadStopsAtItsBound) {
  const QString File = Path("input.txt");
  WriteBytes(File, Repeat("0123456789", 10));
  EXPECT_EQ(ReadFileContents(File, 100).size(), 100);
  const QString TooLarge = "Cannot open file " + File + ": it is larger than 99 bytes";
  try {
    ReadFileContents(File, 99);
    ADD_FAILURE() << "read past the bound";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(E.Message(), TooLarge);
  }

  // Another writer appends while the file is read.
  struct TGrowing : TFileCalls {
    QString Path;
    int Reads = 0;
    ssize_t Read(int Fd, void* Buffer, size_t Size, off_t Offset) override {
      if (Reads++ == 0) {
        QFile Append(Path);
        if (Append.open(QIODevice::Append)) Append.write(Repeat("more bytes", 1000));
      }
      return TFileCalls::Read(Fd, Buffer, Size, Offset);
    }
  } Growing;
  Growing.Path = File;
  TFileCallsOverride Override(Growing);
  try {
    ReadFileContents(File, 5000);
    ADD_FAILURE() << "read a file that grew past the bound";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(E.Message(), "Cannot open file " + File +
                               QStringLiteral(": it is larger than %L1 bytes").arg(5000));
  }
  EXPECT_LE(Growing.Reads, 3);
}
