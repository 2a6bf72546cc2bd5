/*
 * Checks how TLMDIniCtrl reads and writes its settings file, on real files and through its public
 * calls. Tests put known bytes in the store, call one or two methods, then compare the returned
 * value, the exception text or the exact bytes left on disk. Reads are expected to fall back to
 * the caller's default in most bad cases, while writes raise ERegistryException and leave the old
 * contents. Several tests change process-wide state such as environment variables, the log handler
 * or the file size limit, and put it back so that later tests are unaffected.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Errors.h"
#include "FaultyFileCalls.h"
#include "LMDIniCtrl.h"
#include "StoreFixture.h"
#include "TestFiles.h"

namespace {

// Section name for values at the top level, which the file holds under [General]: writing TabSize
// 2 here yields "[General]\nTabSize=2\n".
const QString Root = QStringLiteral("#ROOT");

// GoogleTest builds a new fixture for each test, so Ini exists before SetUp removes the store. The
// tests depend on Ini looking at the file and the environment when it is called, not when it is
// built.
class StoreTest : public testing::Test {
 protected:
  void SetUp() override { RemoveStore(); }
  TLMDIniCtrl Ini{QStringLiteral("Software\\Zarn")};
};

// Points the XDG configuration folder elsewhere for the lifetime of the object.
class TConfigHome {
 public:
  // The old value is saved in the initializer list, before the body overwrites the variable.
  explicit TConfigHome(const QString& Path) : FOld(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", Path.toUtf8());
  }
  ~TConfigHome() { qputenv("XDG_CONFIG_HOME", FOld); }

 private:
  QByteArray FOld;
};

}  // namespace

TEST_F(StoreTest, KeyLivesInOneFileNamedAfterTheLastPathComponent) {
  // The last component of Software\Zarn names both the folder and the file, hence Zarn/Zarn.conf.
  const QString ConfigHome = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  EXPECT_EQ(Ini.FileName(), QDir(ConfigHome).filePath(QStringLiteral("Zarn/Zarn.conf")));
  EXPECT_EQ(Ini.FileName(), StorePath());
}

TEST_F(StoreTest, EveryReadCreatesTheMissingKeyEmpty) {
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 2);
  ASSERT_TRUE(QFileInfo(StorePath()).isFile());
  EXPECT_TRUE(StoreBytes().isEmpty());

  // The store is removed again so that ReadBool has to create the file itself instead of finding
  // the one ReadInteger left.
  RemoveStore();
  EXPECT_TRUE(Ini.ReadBool(Root, QStringLiteral("Highlighting"), true));
  EXPECT_TRUE(QFileInfo(StorePath()).isFile());
}

// One file content and what the two reads must give for it. A row expecting 2 and true, the
// defaults passed in, covers values that are missing or not accepted as integers.
struct TReadRow {
  const char* Name;
  QByteArray Content;
  int TabSize;        // ReadInteger("TabSize", 2)
  bool Highlighting;  // ReadBool("Highlighting", true)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TReadRow. Failure reports then show the row's name.
void PrintTo(const TReadRow& Row, std::ostream* Out) { *Out << Row.Name; }

class StoreReadTest : public StoreTest, public testing::WithParamInterface<TReadRow> {};

TEST_P(StoreReadTest, ReadsTextOrGivesTheDefault) {
  PrepareStore(GetParam().Content);
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), GetParam().TabSize);
  EXPECT_EQ(Ini.ReadBool(Root, QStringLiteral("Highlighting"), true), GetParam().Highlighting);
}

// A boolean is read as an integer that is not zero, so 7 and -1 give true, while "off" is no
// integer and gives the default. Integers come back unclamped, -3 included. 4294967296 is 2^32,
// too big for a 32-bit int: it must give the default 2, not wrap round to 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoreReadTest,
    testing::Values(TReadRow{"NoValues", "", 2, true},
                    TReadRow{"Zero", "[General]\nHighlighting=0\nTabSize=0\n", 0, false},
                    TReadRow{"Seven", "[General]\nHighlighting=7\nTabSize=7\n", 7, true},
                    TReadRow{"Word", "[General]\nHighlighting=off\nTabSize=four\n", 2, true},
                    TReadRow{"Empty", "[General]\nHighlighting=\nTabSize=\n", 2, true},
                    TReadRow{"Twelve", "[General]\nTabSize=12\n", 12, true},
                    TReadRow{"Negative", "[General]\nHighlighting=-1\nTabSize=-3\n", -3, true},
                    TReadRow{"Signed", "[General]\nTabSize=+5\n", 5, true},
                    TReadRow{"Overflow", "[General]\nTabSize=4294967296\n", 2, true},
                    TReadRow{"Fraction", "[General]\nTabSize=4.5\n", 2, true},
                    TReadRow{"EmptyBytes", "[General]\nTabSize=@ByteArray()\n", 2, true},
                    TReadRow{"OtherSection", "[Other]\nTabSize=4\nHighlighting=0\n", 2, true},
                    // Text the store reads as a list is still text, and no integer.
                    TReadRow{"ListShaped", "[General]\nHighlighting=0\nTabSize=4,5\n", 2, false}),
    [](const testing::TestParamInfo<TReadRow>& Info) { return std::string(Info.param.Name); });

TEST_F(StoreTest, DataOfAnotherTypeIsAReadError) {
  // Both values carry a type marker that makes them something other than text. @ByteArray(4) is an
  // error although its bytes spell a number, whereas the empty @ByteArray() in the rows above
  // gives the default.
  const QByteArray Stored[] = {
      "[General]\nTabSize=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x4)\n",  // a stored int
      "[General]\nTabSize=@ByteArray(4)\n",
  };
  for (const QByteArray& Content : Stored) {
    SCOPED_TRACE(Content.toStdString());
    PrepareStore(Content);
    try {
      Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2);
      // Reached only when nothing was thrown. It records a failure without leaving the test, so
      // the remaining contents are still tried.
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Invalid data type for 'TabSize'"));
    }
    // The other value is still readable.
    EXPECT_TRUE(Ini.ReadBool(Root, QStringLiteral("Highlighting"), true));
  }
}

TEST_F(StoreTest, WritesDecimalTextAtTheTopLevel) {
  Ini.WriteBool(Root, QStringLiteral("Highlighting"), true);
  Ini.WriteInteger(Root, QStringLiteral("TabSize"), 2);
  EXPECT_EQ(StoreBytes(), QByteArray("[General]\nHighlighting=1\nTabSize=2\n"));

  Ini.WriteBool(Root, QStringLiteral("Highlighting"), false);
  Ini.WriteInteger(Root, QStringLiteral("TabSize"), 10);
  EXPECT_EQ(StoreBytes(), QByteArray("[General]\nHighlighting=0\nTabSize=10\n"));
  // The defaults passed here, true and 2, differ from the stored 0 and 10, so a read that fell
  // back to its default would be noticed.
  EXPECT_FALSE(Ini.ReadBool(Root, QStringLiteral("Highlighting"), true));
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 10);
}

TEST_F(StoreTest, NothingIsCachedBetweenCalls) {
  PrepareStore("[General]\nTabSize=4\n");
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 4);
  // The file changes without Ini being told, so a remembered 4 would show up in the next read.
  PrepareStore("[General]\nTabSize=6\n");
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 6);
  Ini.WriteInteger(Root, QStringLiteral("TabSize"), 3);
  // A second object reads the 3 back, which proves the write reached the file and not just the
  // first object.
  EXPECT_EQ(
      TLMDIniCtrl(QStringLiteral("Software\\Zarn")).ReadInteger(Root, QStringLiteral("TabSize"), 2),
      3);
}

TEST_F(StoreTest, AKeyThatCannotBeCreatedFailsWritesAndDefaultsReads) {
  QTemporaryDir Home;
  ASSERT_TRUE(Home.isValid());
  // The key's folder cannot be made: a plain file stands in its way.
  WriteBytes(QDir(Home.path()).filePath(QStringLiteral("Zarn")), "not a folder");
  // Declared after Home, so it is destroyed first and the variable is restored before the folder
  // is deleted. Ini was built earlier, yet the error below must name a path under Home: the
  // location is worked out at the call.
  TConfigHome Config(Home.path());

  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 2);
  EXPECT_TRUE(Ini.ReadBool(Root, QStringLiteral("Highlighting"), true));
  try {
    Ini.WriteBool(Root, QStringLiteral("Highlighting"), true);
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& E) {
    EXPECT_EQ(E.Message(), "Failed to create key Software\\Zarn: the folder " + Home.path() +
                               "/Zarn cannot be made: File exists");
  }
}

TEST_F(StoreTest, DataThatCannotBeStoredFailsTheWrite) {
  Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2);  // the key exists, empty
  // A file size limit makes every write of the store fail, whoever the user is.
  rlimit Old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  // Going over the size limit raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored, the write call returns an error instead.
  const auto OldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit Tight = Old;
  // Only the soft limit is lowered, so an unprivileged process can raise it again afterwards. Four
  // bytes cannot hold even the "[General]" line.
  Tight.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Tight), 0);
  // Kept outside the try block so that it can be checked once the limit is lifted; the limit
  // covers the whole process, including a test report written to a file. If nothing is thrown it
  // stays empty and the check fails.
  QString Message;
  try {
    Ini.WriteInteger(Root, QStringLiteral("TabSize"), 4);
  } catch (const ERegistryException& E) {
    Message = E.Message();
  }
  setrlimit(RLIMIT_FSIZE, &Old);
  signal(SIGXFSZ, OldHandler);
  EXPECT_TRUE(Message.startsWith("Failed to set data for 'TabSize': " + Ini.FileName() +
                                 ": the new contents could not be made in "))
      << Message.toStdString();
}

TEST_F(StoreTest, AWriteTheDiskFailsLeavesTheStoreWhole) {
  const QByteArray Stored = "[General]\nHighlighting=0\nTabSize=4\n";
  PrepareStore(Stored);
  TFaultyFileCalls Calls;
  Ini.WriteInteger(Root, QStringLiteral("TabSize"), 7);
  // The write above is a trial run that tells how many syncs one write makes. The loop then fails
  // the first, the second and so on, one per round. Without a sync to count, the loop would test
  // nothing, hence the assertion.
  const int Syncs = Calls.Calls(TFaultyFileCalls::fkSync);
  ASSERT_GT(Syncs, 0);
  for (int N = 1; N <= Syncs; ++N) {
    // The trial run left TabSize at 7, so the old contents are put back before each round.
    PrepareStore(Stored);
    Calls.FailNth(TFaultyFileCalls::fkSync, N, ENOSPC);
    try {
      Ini.WriteInteger(Root, QStringLiteral("TabSize"), 7);
      ADD_FAILURE() << "sync " << N << " failed unnoticed";
    } catch (const ERegistryException& E) {
      EXPECT_EQ(E.Message(), "Failed to set data for 'TabSize': Cannot create file " +
                                 Ini.FileName() + ": No space left on device");
    }
    EXPECT_EQ(StoreBytes(), Stored);
  }
  Calls.Reset();
  Ini.WriteInteger(Root, QStringLiteral("TabSize"), 7);
  EXPECT_EQ(StoreBytes(), QByteArray("[General]\nHighlighting=0\nTabSize=7\n"));
}

TEST_F(StoreTest, TextValuesOfAGroupRoundTripAndLeaveTheTopLevelAlone) {
  PrepareStore("[General]\nHighlighting=0\nTabSize=4\n");
  const QString Section = QStringLiteral("Workbench");
  // Characters that the file format quotes or escapes: a comma would otherwise read back as a
  // list.
  const QString Tricky = QStringLiteral("/home/u/a, \"b\" & c;d=e #f\\g ") + QChar(0xE9) +
                         QChar(0x4E2D) + QStringLiteral(".l");
  Ini.WriteString(Section, QStringLiteral("Path"), Tricky);
  EXPECT_EQ(TLMDIniCtrl(QStringLiteral("Software\\Zarn"))
                .ReadString(Section, QStringLiteral("Path"), QStringLiteral("none")),
            Tricky);
  EXPECT_EQ(Ini.ReadString(Section, QStringLiteral("Other"), QStringLiteral("none")), "none");
  // Writing an empty text makes the next read give its default, just as for a name that was never
  // written.
  Ini.WriteString(Section, QStringLiteral("Path"), QString());
  EXPECT_EQ(Ini.ReadString(Section, QStringLiteral("Path"), QStringLiteral("none")), "none");
  EXPECT_TRUE(StoreBytes().startsWith("[General]\nHighlighting=0\nTabSize=4\n"));
}

TEST_F(StoreTest, ABatchStoresAllItsValuesWithOneReplacementOrNone) {
  const QByteArray Stored = "[General]\nHighlighting=0\nTabSize=4\n";
  PrepareStore(Stored);
  const QString Section = QStringLiteral("Workbench");
  // Makes twelve writes for eleven values, since TabSize is written twice. Both the batch that
  // succeeds and the one whose rename fails use it.
  const auto WriteAll = [&](TLMDIniCtrl::TBatch& Batch) {
    for (int I = 1; I <= 10; ++I)
      Ini.WriteString(Section, QStringLiteral("Recent%1").arg(I), QStringLiteral("/f%1.y").arg(I));
    Ini.WriteInteger(Root, QStringLiteral("TabSize"), 5);
    Ini.WriteInteger(Root, QStringLiteral("TabSize"), 6);  // the last write wins
    // Reads inside the batch see its writes; the file does not yet.
    EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 6);
    EXPECT_EQ(StoreBytes(), Stored);
    Batch.Commit();
  };
  {
    TFaultyFileCalls Calls;
    TLMDIniCtrl::TBatch Batch(Ini);
    WriteAll(Batch);
    // The rename is what puts the new file in place, so a count of one means that the twelve
    // writes became a single replacement.
    EXPECT_EQ(Calls.Calls(TFaultyFileCalls::fkRename), 1);
  }
  TLMDIniCtrl Fresh(QStringLiteral("Software\\Zarn"));
  EXPECT_EQ(Fresh.ReadInteger(Root, QStringLiteral("TabSize"), 2), 6);
  EXPECT_FALSE(Fresh.ReadBool(Root, QStringLiteral("Highlighting"), true));
  EXPECT_EQ(Fresh.ReadString(Section, QStringLiteral("Recent10"), {}), "/f10.y");
  // After the batch each write goes to the file again.
  Ini.WriteInteger(Root, QStringLiteral("TabSize"), 3);
  EXPECT_EQ(Fresh.ReadInteger(Root, QStringLiteral("TabSize"), 2), 3);

  // A batch that fails stores none of its values and names its first; one left without Commit
  // stores nothing either.
  PrepareStore(Stored);
  {
    TFaultyFileCalls Calls;
    Calls.FailNth(TFaultyFileCalls::fkRename, 1, EIO);
    TLMDIniCtrl::TBatch Batch(Ini);
    try {
      WriteAll(Batch);
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& E) {
      // The rename fails only at Commit, after all the writes were accepted, so the message names
      // Recent1, the first value written in the batch.
      EXPECT_EQ(E.Message(), "Failed to set data for 'Recent1': Cannot create file " +
                                 Ini.FileName() + ": Input/output error");
    }
  }
  EXPECT_EQ(StoreBytes(), Stored);
  {
    TLMDIniCtrl::TBatch Batch(Ini);
    Ini.WriteInteger(Root, QStringLiteral("TabSize"), 9);
  }
  EXPECT_EQ(StoreBytes(), Stored);
  // Ini itself must also have dropped the pending 9, so the read gives the file's 4.
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 4);
}

namespace {

// The log's lines while it lives.
class TLogCapture {
 public:
  // Qt takes a plain function pointer as handler, so Handle is static and the lines are in a
  // static list that outlives the object. Tests therefore clear the list before they start. While
  // the object lives, messages are collected and not passed on to the previous handler.
  TLogCapture() { FPrevious = qInstallMessageHandler(&TLogCapture::Handle); }
  ~TLogCapture() { qInstallMessageHandler(FPrevious); }
  static QStringList& Lines() {
    static QStringList All;
    return All;
  }

 private:
  static void Handle(QtMsgType, const QMessageLogContext&, const QString& Text) { Lines() << Text; }
  QtMessageHandler FPrevious;
};

}  // namespace

// A settings file the user made read-only is not rewritten (the superuser's writes included):
// the writes store nothing, raise nothing, and the log says so once.
TEST_F(StoreTest, AReadOnlySettingsFileStaysAsItIs) {
  const QByteArray Stored = "[General]\nTabSize=4\n";
  PrepareStore(Stored);
  ASSERT_TRUE(QFile::setPermissions(StorePath(), QFile::ReadOwner | QFile::ReadGroup));
  TLogCapture Log;
  TLogCapture::Lines().clear();
  Ini.WriteInteger(Root, QStringLiteral("TabSize"), 7);
  {
    TLMDIniCtrl::TBatch Batch(Ini);
    Ini.WriteBool(Root, QStringLiteral("Highlighting"), false);
    Batch.Commit();
  }
  EXPECT_EQ(StoreBytes(), Stored);
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 4);
  // The whole list is compared, so the single write and the batch together must log exactly one
  // line.
  EXPECT_EQ(TLogCapture::Lines(), QStringList{"Zarn: the settings file " + StorePath() +
                                              " is read-only: settings are not saved"});
  struct stat Info {};
  ASSERT_EQ(::stat(QFile::encodeName(StorePath()).constData(), &Info), 0);
  // Still 0440: the file was not replaced by a new one with other permissions.
  EXPECT_EQ(Info.st_mode & 0777, 0440u);
  QFile::setPermissions(StorePath(), QFile::ReadOwner | QFile::WriteOwner);

  if (geteuid() != 0) GTEST_SKIP() << "the part as another user needs root";
  // The same for a user without privileges, whose own settings file it is.
  QTemporaryDir Home;
  ASSERT_TRUE(Home.isValid());
  const QString Own = Home.filePath("Zarn/Zarn.conf");
  ASSERT_TRUE(QDir().mkpath(Home.filePath("Zarn")));
  WriteBytes(Own, Stored);
  // The user gets the folders as well as the file, so that the file's read-only mode is the only
  // thing standing in the way of a replacement.
  for (const QString& Path : {Home.path(), Home.filePath("Zarn"), Own})
    ASSERT_EQ(::chown(QFile::encodeName(Path).constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(Own).constData(), 0444), 0);
  // Giving up root cannot be undone, so it happens in a child process. The child leaves through
  // _Exit, which skips destructors and exit handlers; otherwise it would delete Home while the
  // parent still needs it.
  const pid_t Child = fork();
  if (Child == 0) {
    // Groups go first and the user id last, because after setuid the process may no longer change
    // its groups. Exit status 99 means the privileges could not be dropped, 1 that the write
    // raised an error, 0 that it returned quietly.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(99);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.path()));
    try {
      TLMDIniCtrl(QStringLiteral("Software\\Zarn"))
          .WriteInteger(Root, QStringLiteral("TabSize"), 7);
    } catch (const ERegistryException&) {
      std::_Exit(1);
    }
    std::_Exit(0);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_EQ(ReadBytes(Own), Stored);
}

// A settings file past the bound is refused, not parsed: reads give the defaults (the log says
// so once), writes fail naming the file, and the file stays.
TEST_F(StoreTest, ASettingsFilePastTheBoundIsRefused) {
  QByteArray Huge = "[General]\nTabSize=4\n";
  // The 20 bytes of real settings come on top of MaxFileSize filler bytes, so the file is 20 bytes
  // over the bound. A semicolon starts a comment in this format, so the filler adds no value.
  Huge += QByteArray(int(TLMDIniCtrl::MaxFileSize), ';');
  PrepareStore(Huge);
  TLogCapture Log;
  TLogCapture::Lines().clear();
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 2);
  // A different default from the read before shows that the result is the caller's own, and this
  // second refusal must add no second log line.
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 3), 3);
  const QString Bound = QStringLiteral("%L1").arg(TLMDIniCtrl::MaxFileSize);
  EXPECT_EQ(TLogCapture::Lines(),
            QStringList{"Zarn: the settings file " + StorePath() + " is larger than " + Bound +
                        " bytes: not read, the defaults hold"});
  try {
    Ini.WriteInteger(Root, QStringLiteral("TabSize"), 7);
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& E) {
    EXPECT_EQ(E.Message(), "Failed to set data for 'TabSize': the settings file " + StorePath() +
                               " is larger than " + Bound + " bytes");
  }
  EXPECT_EQ(QFileInfo(StorePath()).size(), Huge.size());
  // At the bound it is read.
  PrepareStore(Huge.left(TLMDIniCtrl::MaxFileSize));
  // Cutting to MaxFileSize removes just the last 20 semicolons and keeps TabSize=4, so the bound
  // itself is still allowed.
  EXPECT_EQ(Ini.ReadInteger(Root, QStringLiteral("TabSize"), 2), 4);
}

// Where the settings live without the variables that usually say: the home folder the password
// database gives, never "/.config".
TEST_F(StoreTest, WithoutHomeTheSettingsAreInThePasswordDatabasesHome) {
  // Both variables are saved first and restored before anything is checked, so a failed assertion
  // cannot leave the process without them.
  const QByteArray OldHome = qgetenv("HOME"), OldConfig = qgetenv("XDG_CONFIG_HOME");
  qunsetenv("HOME");
  qunsetenv("XDG_CONFIG_HOME");
  const QString Unset = Ini.FileName();
  qputenv("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
  qputenv("HOME", "");
  const QString Relative = Ini.FileName();
  qputenv("HOME", OldHome);
  qputenv("XDG_CONFIG_HOME", OldConfig);
  const passwd* Entry = getpwuid(geteuid());
  ASSERT_NE(Entry, nullptr);
  // With a password entry of /home/u this is /home/u/.config/Zarn/Zarn.conf, for unset variables
  // as well as for an empty HOME with a relative XDG_CONFIG_HOME.
  const QString Expected =
      QDir(QFile::decodeName(Entry->pw_dir)).filePath(".config/Zarn/Zarn.conf");
  EXPECT_EQ(Unset, Expected);
  EXPECT_EQ(Relative, Expected);
}

// The reasons a key cannot be opened name the file or folder in the way.
TEST_F(StoreTest, AKeyThatIsAFolderIsNamed) {
  RemoveStore();
  // Makes a folder at the very path where the settings file belongs, so the key can be neither
  // opened nor created.
  ASSERT_TRUE(QDir().mkpath(StorePath()));
  try {
    Ini.WriteInteger(Root, QStringLiteral("TabSize"), 7);
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& E) {
    EXPECT_EQ(E.Message(), "Failed to create key Software\\Zarn: " + StorePath() + " is a folder");
  }
  // Removed here so that no folder stays where later tests put their file.
  QDir(StorePath()).removeRecursively();
}
