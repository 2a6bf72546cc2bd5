/*
 * Checks the helpers that change the current directory, copy, delete and look up files, and find
 * the command interpreter, against real files in a temporary directory made afresh for each test.
 * The fixture notes the current directory before a test and puts it back afterwards, because the
 * whole process shares it. Failures are told apart by exception type: EInOutError for a refused
 * directory change, EFOpenError for a missing source, EFCreateError for a target that cannot be
 * made.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "EnvVar.h"
#include "Errors.h"
#include "FileServices.h"
#include "TestFiles.h"

namespace {

class FileServices : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    FOldCurrent = QDir::currentPath();
  }
  // Leaves the temporary directory before the destructor of Dir removes it, so that a later test
  // does not start in a deleted directory.
  void TearDown() override { QDir::setCurrent(FOldCurrent); }
  QString Path(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }

  QTemporaryDir Dir;

 private:
  QString FOldCurrent;
};

TEST_F(FileServices, SetCurrentDirMakesRelativeNamesResolveThere) {
  SetCurrentDir(Dir.path());
  // Both sides are made canonical, since the temporary directory may be reached through a symbolic
  // link that the system reports resolved.
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
            QFileInfo(Dir.path()).canonicalFilePath());
  WriteBytes(QStringLiteral("relative.txt"), "here");
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("relative.txt"))), QByteArray("here"));
}

TEST_F(FileServices, SetCurrentDirFailureNamesTheSystemError) {
  SetCurrentDir(Dir.path());
  const QString Missing = Path(QStringLiteral("missing"));
  try {
    SetCurrentDir(Missing);
    FAIL() << "no error raised";
  } catch (const EInOutError& E) {
    EXPECT_TRUE(E.Message().contains(Missing)) << E.what();
    EXPECT_TRUE(E.Message().contains(QStringLiteral("No such file or directory"))) << E.what();
  }
  // This name exists but is no directory, so a check for existence alone would not be enough to
  // refuse it.
  WriteBytes(Path(QStringLiteral("file")), "x");
  EXPECT_THROW(SetCurrentDir(Path(QStringLiteral("file"))), EInOutError);
  // A failure leaves the current directory where it was.
  EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
            QFileInfo(Dir.path()).canonicalFilePath());
}

TEST_F(FileServices, CopyFileOverReplacesAnExistingTarget) {
  WriteBytes(Path(QStringLiteral("$calc.pas")), "new unit");
  // The old target has 24 bytes and the new text 8, so a copy that did not cut the target would
  // leave a tail behind.
  WriteBytes(Path(QStringLiteral("calc.pas")), "an older and longer unit");
  CopyFileOver(Path(QStringLiteral("$calc.pas")), Path(QStringLiteral("calc.pas")));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("calc.pas"))), QByteArray("new unit"));
  CopyFileOver(Path(QStringLiteral("$calc.pas")), Path(QStringLiteral("fresh.pas")));
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("fresh.pas"))), QByteArray("new unit"));
}

TEST_F(FileServices, CopyFileOverFailsWithoutTouchingTheTargetAndSaysWhy) {
  WriteBytes(Path(QStringLiteral("calc.pas")), "earlier unit");
  EXPECT_THROW(CopyFileOver(Path(QStringLiteral("$none.pas")), Path(QStringLiteral("calc.pas"))),
               EFOpenError);
  EXPECT_EQ(ReadBytes(Path(QStringLiteral("calc.pas"))), QByteArray("earlier unit"));
  WriteBytes(Path(QStringLiteral("$calc.pas")), "unit");
  // The folder "vanished" is not created, so the source opens and it is the target that fails.
  const QString Vanished = Path(QStringLiteral("vanished/calc.pas"));
  try {
    CopyFileOver(Path(QStringLiteral("$calc.pas")), Vanished);
    FAIL() << "no error";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message(), "Cannot create file " + Vanished + ": No such file or directory");
  }
}

TEST_F(FileServices, DeleteFileAndFileExistsTellFilesFromDirectories) {
  WriteBytes(Path(QStringLiteral("$calc.lst")), "listing");
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.lst"))));
  EXPECT_TRUE(FileExists(Path(QStringLiteral("$calc.lst"))));
  EXPECT_FALSE(FileExists(Path(QStringLiteral("folder.lst"))));
  EXPECT_FALSE(FileExists(Path(QStringLiteral("missing.lst"))));
  EXPECT_FALSE(FileExists(QString()));

  EXPECT_TRUE(DeleteFile(Path(QStringLiteral("$calc.lst"))));
  EXPECT_FALSE(FileExists(Path(QStringLiteral("$calc.lst"))));
  // False covers a name that is already gone as well as a directory, and the directory must
  // survive the attempt.
  EXPECT_FALSE(DeleteFile(Path(QStringLiteral("$calc.lst"))));
  EXPECT_FALSE(DeleteFile(Path(QStringLiteral("folder.lst"))));
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("folder.lst"))).isDir());
}

TEST_F(FileServices, TheCommandInterpreterIsShOnThePath) {
  const QString Shell = FindCommandInterpreter();
  ASSERT_FALSE(Shell.isEmpty());
  EXPECT_EQ(QFileInfo(Shell).fileName(), QStringLiteral("sh"));
  EXPECT_TRUE(QFileInfo(Shell).isAbsolute());
  EXPECT_TRUE(QFileInfo(Shell).isExecutable());

  const QString Bin = Path(QStringLiteral("bin"));
  ASSERT_TRUE(QDir().mkpath(Bin));
  {
    // With a single empty folder on PATH the answer must be empty, not a shell from a fixed place.
    // The old PATH is back when the block ends, as the last expectation needs.
    TEnvVar Path("PATH", Bin.toLocal8Bit());
    EXPECT_EQ(FindCommandInterpreter(), QString());
  }
  EXPECT_EQ(FindCommandInterpreter(), Shell);
}

}  // namespace
