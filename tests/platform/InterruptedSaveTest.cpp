// Writes cut off by the end of the process (a real SIGKILL of a child in the middle of a save),
// what they leave and how the next process finds, keeps or removes it; read-only files; and the
// reasons a write gives when a folder cannot be written.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "Errors.h"
#include "FileLayer.h"
#include "KillingFileCalls.h"
#include "TestFiles.h"

namespace {

QStringList Entries(const QString& Dir) {
  return QDir(Dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

mode_t ModeOf(const QString& Path) {
  struct stat Info {};
  EXPECT_EQ(::stat(QFile::encodeName(Path).constData(), &Info), 0);
  return Info.st_mode & 07777;
}

class InterruptedSave : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QDir(InPlaceBackupDir()).removeRecursively();
    File = Dir.filePath("calc.y");
  }
  // A file with a second hard link, so that it is written in place.
  void PrepareLinked() {
    QFile::remove(File);
    QFile::remove(File + ".link");
    WriteBytes(File, Old);
    ASSERT_EQ(::link(QFile::encodeName(File), QFile::encodeName(File + ".link")), 0);
  }
  ino_t Inode() const {
    struct stat Info {};
    ::stat(QFile::encodeName(File).constData(), &Info);
    return Info.st_ino;
  }

  QTemporaryDir Dir;
  QString File;
  // Several pieces each (the layer writes a megabyte at a time).
  const QByteArray Old = QByteArray(2'500'000, 'o');
  const QByteArray New = QByteArray(3'000'000, 'n');
};

// Where the kill comes decides what the next process finds: a torn file is offered (its old
// bytes whole in a backup for the user only); anything whole again is cleaned away unasked.
TEST_F(InterruptedSave, AKillInTheMiddleOfAnInPlaceWriteIsFoundAndRestored) {
  struct TCase {
    const char* Name;
    TKillingCalls::TKind Kind;
    int Nth;
    bool OnTarget;
    bool Torn;          // the file holds neither its old nor its new bytes
    QByteArray* Whole;  // what it holds otherwise
  };
  QByteArray OldBytes = Old, NewBytes = New;
  const TCase Cases[] = {
      {"while the old bytes are copied", TKillingCalls::kWrite, 2, false, false, &OldBytes},
      {"before the file changes", TKillingCalls::kReserve, 1, false, false, &OldBytes},
      {"in the middle of the write", TKillingCalls::kWrite, 2, true, true, nullptr},
      {"after the new bytes are synced", TKillingCalls::kUnlink, 1, false, false, &NewBytes},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    PrepareLinked();
    ASSERT_TRUE(
        WriteKilled(File, New, TKillingCalls(Case.Kind, Case.Nth, Case.OnTarget ? Inode() : 0)));
    ASSERT_FALSE(Entries(InPlaceBackupDir()).isEmpty()) << "the kill left nothing to find";
    const QByteArray Now = ReadBytes(File);
    EXPECT_EQ(Now != Old && Now != New, Case.Torn);

    const std::vector<TInterruptedSave> Found = InterruptedSaves();
    if (!Case.Torn) {
      EXPECT_TRUE(Found.empty());
      EXPECT_EQ(ReadBytes(File), *Case.Whole);
      EXPECT_TRUE(Entries(InPlaceBackupDir()).isEmpty())
          << Entries(InPlaceBackupDir()).join(' ').toStdString();
      continue;
    }
    ASSERT_EQ(Found.size(), 1u);
    const TInterruptedSave& Save = Found.front();
    EXPECT_EQ(Save.File, QFileInfo(File).absoluteFilePath());
    EXPECT_EQ(ReadBytes(Save.Backup), Old);
    EXPECT_EQ(Save.OldSize, Old.size());
    EXPECT_TRUE(Save.SavedAt.isValid());
    // Readable by the user only.
    EXPECT_EQ(ModeOf(Save.Backup), mode_t(0600));
    EXPECT_EQ(ModeOf(Save.Record), mode_t(0600));
    // Asked again for as long as nothing was decided; only for its own file.
    EXPECT_EQ(InterruptedSaves(File).size(), 1u);
    EXPECT_TRUE(InterruptedSaves(File + ".link").size() == 1u);  // the same file
    WriteBytes(Dir.filePath("other.y"), "x");
    EXPECT_TRUE(InterruptedSaves(Dir.filePath("other.y")).empty());
    RestoreInterruptedSave(Save);
    EXPECT_EQ(ReadBytes(File), Old);
    EXPECT_EQ(ReadBytes(File + ".link"), Old);  // rewritten in place: the link holds it too
    EXPECT_TRUE(InterruptedSaves().empty());
    EXPECT_TRUE(Entries(InPlaceBackupDir()).isEmpty());
  }
}

TEST_F(InterruptedSave, KeepingATornFileDiscardsItsBackup) {
  PrepareLinked();
  ASSERT_TRUE(WriteKilled(File, New, TKillingCalls(TKillingCalls::kWrite, 2, Inode())));
  const std::vector<TInterruptedSave> Found = InterruptedSaves(File);
  ASSERT_EQ(Found.size(), 1u);
  const QByteArray Torn = ReadBytes(File);
  DiscardInterruptedSave(Found.front());
  EXPECT_EQ(ReadBytes(File), Torn);
  EXPECT_TRUE(Entries(InPlaceBackupDir()).isEmpty());
}

TEST(ProcessTag, NamesThisProcessAndNoLaterOneOfTheSameNumber) {
  const QString Own = ProcessTag();
  const QStringList Parts = Own.split('.');
  ASSERT_EQ(Parts.size(), 2);
  EXPECT_EQ(Parts[0].toLongLong(), qint64(::getpid()));
  EXPECT_TRUE(ProcessTagAlive(Own));
  // The same number, another start: a process that has gone, its number given again.
  EXPECT_FALSE(ProcessTagAlive(Parts[0] + '.' + QString::number(Parts[1].toULongLong() + 1)));
  const pid_t Child = ::fork();
  if (Child == 0) std::_Exit(0);
  ::waitpid(Child, nullptr, 0);
  EXPECT_FALSE(ProcessTagAlive(QString::number(Child) + ".1"));
  // What is no tag is never taken for a stale one.
  for (const char* NoTag : {"", "abc", "12", "1.2.3", "-4.5"})
    EXPECT_TRUE(ProcessTagAlive(NoTag)) << NoTag;
}

// A save killed between the temporary and the rename leaves the temporary; the next save or
// open of that file removes it, and nothing else.
TEST_F(InterruptedSave, TemporariesOfAProcessThatDiedAreRemoved) {
  // Also a name that holds the characters of a wildcard, and a name that another file's name
  // starts with.
  for (const QString& Name : {QString("calc.y"), QString("odd [1]*?.y")}) {
    SCOPED_TRACE(Name.toStdString());
    const QString Folder = Dir.filePath(Name.left(3));
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Target = Folder + "/" + Name;
    WriteBytes(Target, "old");
    ASSERT_TRUE(WriteKilled(Target, "new", TKillingCalls(TKillingCalls::kRename, 1)));
    EXPECT_EQ(ReadBytes(Target), "old");
    QStringList Left = Entries(Folder);
    ASSERT_EQ(Left.size(), 2) << Left.join(' ').toStdString();
    const QString Stale = Folder + "/" + Left[0];
    EXPECT_TRUE(Left[0].startsWith("." + Name + ".zarn-")) << Left[0].toStdString();
    EXPECT_EQ(ReadBytes(Stale), "new");
    // Of this process (alive), of other files, not named by the layer: all stay.
    const QString Live = Folder + "/." + Name + ".zarn-" + ProcessTag() + "-live";
    const QString Other = Folder + "/" + QFileInfo(Stale).fileName().replace(Name, "other.y");
    const QString Longer = Folder + "/" + QFileInfo(Stale).fileName().replace(Name, Name + "y");
    const QString Foreign = Folder + "/." + Name + ".zarn-notes";
    for (const QString& Path : {Live, Other, Longer, Foreign}) WriteBytes(Path, "keep");

    RemoveStaleTemporaries(Target);
    EXPECT_FALSE(QFile::exists(Stale));
    for (const QString& Path : {Live, Other, Longer, Foreign})
      EXPECT_TRUE(QFile::exists(Path)) << Path.toStdString();

    // A write does it too.
    ASSERT_TRUE(WriteKilled(Target, "new", TKillingCalls(TKillingCalls::kRename, 1)));
    ASSERT_EQ(Entries(Folder).size(), 6);
    WriteFileContents(Target, "newer");
    EXPECT_EQ(Entries(Folder).size(), 5);
    EXPECT_EQ(ReadBytes(Target), "newer");
  }
}

// Runs Body as user 65534 without groups (a real user without privileges) and returns its exit
// code.
template <typename TBody>
int AsNobody(TBody Body) {
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
      std::_Exit(99);
    std::_Exit(Body());
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 100;
}

// A file its owner made read-only is never replaced, though the folder would take a new one:
// the superuser's write is refused by the mode itself, a user's as well.
TEST_F(InterruptedSave, AReadOnlyFileStaysAsItIs) {
  WriteBytes(File, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(File).constData(), 0444), 0);
  const TFileStamp Before = FileStampOf(File);
  try {
    WriteFileContents(File, "new");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message(), "Cannot create file " + File + ": the file is read-only");
  }
  EXPECT_EQ(ReadBytes(File), "old");
  EXPECT_EQ(FileStampOf(File), Before);
  EXPECT_EQ(ModeOf(File), mode_t(0444));
  EXPECT_EQ(Entries(Dir.path()), QStringList{"calc.y"});

  if (::geteuid() != 0) GTEST_SKIP() << "the part as another user needs root";
  // The user's own read-only file in the user's own writable folder.
  ASSERT_EQ(::chown(QFile::encodeName(Dir.path()).constData(), 65534, 65534), 0);
  ASSERT_EQ(::chown(QFile::encodeName(File).constData(), 65534, 65534), 0);
  const int Code = AsNobody([&] {
    try {
      WriteFileContents(File, "new");
      return 1;
    } catch (const EFCreateError& E) {
      return E.Message() == "Cannot create file " + File + ": the file is read-only" ? 0 : 2;
    }
  });
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(ReadBytes(File), "old");
  // Writable again: written.
  ASSERT_EQ(::chmod(QFile::encodeName(File).constData(), 0644), 0);
  EXPECT_EQ(AsNobody([&] {
              try {
                WriteFileContents(File, "new");
                return 0;
              } catch (const EFCreateError&) {
                return 1;
              }
            }),
            0);
  EXPECT_EQ(ReadBytes(File), "new");
}

// The reasons name the folder that could not be written and the system's own words.
TEST_F(InterruptedSave, AFolderThatCannotBeWrittenIsNamed) {
  PrepareLinked();  // written in place: the old bytes go to the cache first
  const QByteArray CacheBefore = qgetenv("XDG_CACHE_HOME");
  struct TRestore {
    QByteArray Value;
    ~TRestore() { qputenv("XDG_CACHE_HOME", Value); }
  } Restore{CacheBefore};

  // A file where the cache folder should be.
  const QString Blocked = Dir.filePath("cache-file");
  WriteBytes(Blocked, "x");
  qputenv("XDG_CACHE_HOME", QFile::encodeName(Blocked));
  try {
    WriteFileContents(File, "new");
    ADD_FAILURE();
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message(), "Cannot create file " + File + ": the folder " + Blocked +
                               " cannot be made: File exists");
  }
  EXPECT_EQ(ReadBytes(File), Old);

  if (::geteuid() != 0) GTEST_SKIP() << "the part as another user needs root";
  // A cache folder the user cannot write (~/.cache made read-only), and a new file in a folder
  // the user cannot write.
  const QString Cache = Dir.filePath("cache");
  const QString Locked = Dir.filePath("locked");
  for (const QString& Folder : {Cache, Locked}) {
    ASSERT_TRUE(QDir().mkpath(Folder));
    ASSERT_EQ(::chown(QFile::encodeName(Folder).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Folder).constData(), 0555), 0);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 0755), 0);
  const QString Shared = Dir.filePath("shared.y");
  WriteBytes(Shared, "old");  // another user's file, written in place: through the cache
  ASSERT_EQ(::chmod(QFile::encodeName(Shared).constData(), 0666), 0);
  qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache));
  const struct {
    QString Target;
    QString Message;
  } Cases[] = {
      {Shared, "Cannot create file " + Shared + ": the folder " + Cache +
                   "/zarn cannot be made: Permission denied"},
      {Locked + "/new.y", "Cannot create file " + Locked + "/new.y: the folder " + Locked +
                              " cannot be written: Permission denied"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Target.toStdString());
    EXPECT_EQ(AsNobody([&] {
                try {
                  WriteFileContents(Case.Target, "new");
                  return 1;
                } catch (const EFCreateError& E) {
                  if (E.Message() == Case.Message) return 0;
                  std::fprintf(stderr, "%s\n", qPrintable(E.Message()));
                  return 2;
                }
              }),
              0);
  }
  EXPECT_EQ(ReadBytes(Shared), "old");
}

}  // namespace
