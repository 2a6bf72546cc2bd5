// Saves of the window's documents that meet real faults: a save killed in the middle and found
// by the next open, a failed write whose old bytes were put back, a read-only file, and a file
// that is no longer a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include "DCMemo.h"
#include "DiskWatch.h"
#include "ErrorReport.h"
#include "FaultyFileCalls.h"
#include "FeatureAccess.h"
#include "KillingFileCalls.h"
#include "SaveRecovery.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "ZarnMain.h"

namespace {

class SaveFaults : public TWindowFixture {
 protected:
  void SetUp() override {
    TWindowFixture::SetUp();
    QDir(InPlaceBackupDir()).removeRecursively();
    SetFolderShower([this](const QString& Folder) { Shown << Folder; });
  }
  void TearDown() override {
    SetFolderShower(nullptr);
    TWindowFixture::TearDown();
  }
  // A save of File killed half way through its in-place write (File has a second hard link).
  void TearByKill(const QString& File, const QByteArray& Old, const QByteArray& New) {
    WriteBytes(File, Old);
    ASSERT_EQ(::link(QFile::encodeName(File), QFile::encodeName(File + ".link")), 0);
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(File).constData(), &Info), 0);
    ASSERT_TRUE(WriteKilled(File, New, TKillingCalls(TKillingCalls::kWrite, 2, Info.st_ino)));
  }
  QStringList Shown;  // the folders shown
};

// A save killed in the middle leaves a torn file; opening it asks one question, and each answer
// does what it says. Nothing is asked for a file that is whole.
TEST_F(SaveFaults, AnInterruptedSaveIsOfferedWhenItsFileIsOpened) {
  const QByteArray Old = QByteArray(1'500'000, 'o');
  const QByteArray New = QByteArray(2'500'000, 'n');
  const struct {
    int Answer;
    bool OldText;       // the document holds the old text (else the torn one)
    bool OfferedAgain;  // the backup stays for the next start
  } Cases[] = {{mrYes, true, false}, {mrNo, false, false}, {mrAll, false, true}};
  int Round = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Answer);
    const QString File = Path(("calc" + std::to_string(++Round) + ".l").c_str());
    TearByKill(File, Old, New);
    const QByteArray Torn = ReadBytes(File);
    ASSERT_TRUE(Torn != Old && Torn != New);
    const std::vector<TInterruptedSave> Found = InterruptedSaves(File);
    ASSERT_EQ(Found.size(), 1u);
    const QString Question = InterruptedSaveQuestion(Found.front());
    EXPECT_TRUE(Question.contains(QFileInfo(File).absoluteFilePath())) << Question.toStdString();
    EXPECT_TRUE(Question.contains(Found.front().Backup));

    Script.Clear();
    Shown.clear();
    Script.ChooseFile(File).AnswerMessage(Case.Answer);
    Form->LexSlot.Open();
    ASSERT_EQ(Script.MessageTexts(), QStringList{Question});
    const TMessageRequest& Asked = Script.Shown()[1].Message;  // after the file dialog
    EXPECT_EQ(Asked.Buttons, TMsgDlgButtons(mbYes | mbNo | mbAll));
    EXPECT_EQ(Asked.EscapeResult, mrAll);
    EXPECT_EQ(Form->LexSlot.FileName(), File);
    EXPECT_FALSE(Form->LexSlot.Modified());
    const QByteArray Expected = Case.OldText ? Old : Torn;
    EXPECT_EQ(Form->MemoLex->Lines(), QStringList{QString::fromLatin1(Expected)});
    EXPECT_EQ(ReadBytes(File + ".link"), Expected);
    EXPECT_EQ(Shown,
              Case.OfferedAgain ? QStringList{QDir::cleanPath(InPlaceBackupDir())} : QStringList());
    EXPECT_EQ(InterruptedSaves(File).size(), Case.OfferedAgain ? 1u : 0u);
    // Opened again: asked again only while the backup is kept.
    Script.Clear();
    Script.ChooseFile(File);
    if (Case.OfferedAgain) Script.AnswerMessage(mrNo);
    Form->LexSlot.Open();
    EXPECT_EQ(Script.MessageTexts().size(), Case.OfferedAgain ? 1 : 0);
    EXPECT_TRUE(QDir(InPlaceBackupDir()).isEmpty());
  }
}

// The start (the window first shown) asks about every file, each in its own question.
TEST_F(SaveFaults, TheStartOffersTheInterruptedSavesOfEveryFile) {
  const QString First = Path("first.y"), Second = Path("second.y");
  TearByKill(First, QByteArray(1'500'000, 'a'), QByteArray(2'500'000, 'b'));
  TearByKill(Second, QByteArray(1'500'000, 'c'), QByteArray(2'500'000, 'd'));
  Script.AnswerMessage(mrYes).AnswerMessage(mrYes);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Script.Shown().empty());  // not before the window is up
  Form->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Script.MessageTexts().size() == 2; }));
  EXPECT_EQ(ReadBytes(First), QByteArray(1'500'000, 'a'));
  EXPECT_EQ(ReadBytes(Second), QByteArray(1'500'000, 'c'));
  EXPECT_TRUE(QDir(InPlaceBackupDir()).isEmpty());
}

// An in-place save that fails after the file changed puts the old bytes back: the workbench's
// own doing, so the watch asks nothing and the next Save asks before overwriting nothing.
TEST_F(SaveFaults, TheOldBytesPutBackAfterAFailedWriteAreNoChangeOnDisk) {
  const QString File = Path("calc.l");
  WriteBytes(File, "old text");
  ASSERT_EQ(::link(QFile::encodeName(File), QFile::encodeName(Path("second.l"))), 0);
  Open(Form->LexSlot, File);
  Form->MemoLex->insert(QStringLiteral("new "));
  for (const TFaultyFileCalls::TKind Fault :
       {TFaultyFileCalls::fkTruncate, TFaultyFileCalls::fkSync}) {
    SCOPED_TRACE(TFaultyFileCalls::KindNames[Fault]);
    Script.Clear();
    Script.AnswerMessage(mrOk);
    {
      TFaultyFileCalls Calls;
      // The sync of the backup and of the record come before the file's own.
      Calls.FailNth(Fault, Fault == TFaultyFileCalls::fkSync ? 3 : 1, EIO);
      Form->SaveLexButton->click();
      ASSERT_TRUE(Calls.Fired());
    }
    EXPECT_EQ(Script.MessageTexts(),
              QStringList{"Cannot create file " + File + ": Input/output error."});
    EXPECT_EQ(ReadBytes(File), "old text");
    EXPECT_TRUE(Form->LexSlot.Modified());
    Feature<TDiskWatchFeature>(*Form).DiskWatch->CheckNow();
    EXPECT_EQ(Script.MessageTexts().size(), 1) << Script.MessageTexts().join('\n').toStdString();
  }
  Script.Clear();
  EXPECT_TRUE(Form->LexSlot.Save());
  EXPECT_TRUE(Script.Shown().empty()) << Script.MessageTexts().join('\n').toStdString();
  EXPECT_EQ(ReadBytes(File), "new old text");
}

// Save over a file the user made read-only fails as a write to it would, leaving file and
// document as they were; Save As to another name still works.
TEST_F(SaveFaults, AReadOnlyFileIsNotReplaced) {
  const QString File = Path("calc.y");
  WriteBytes(File, "%%\r\nold");
  Open(Form->YaccSlot, File);
  ASSERT_EQ(::chmod(QFile::encodeName(File).constData(), 0444), 0);
  Form->MemoYacc->insert(QStringLiteral("new "));
  const QString Refused = "Cannot create file " + File + ": the file is read-only.";
  // Save, and Yes at the close prompt: refused each time, the window stays.
  Script.AnswerMessage(mrOk);
  Form->SaveYaccButton->click();
  Script.AnswerMessage(mrYes).AnswerMessage(mrOk);
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(Script.MessageTexts().at(0), Refused);
  EXPECT_EQ(Script.MessageTexts().at(2), Refused);
  EXPECT_EQ(ReadBytes(File), "%%\r\nold");
  EXPECT_TRUE(Form->YaccSlot.Modified());
  EXPECT_EQ(QDir(Work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"calc.y"});
  Script.Clear();
  Script.ChooseFile(Path("copy.y"));
  EXPECT_TRUE(Form->YaccSlot.SaveAs());
  EXPECT_EQ(ReadBytes(Path("copy.y")), "new %%\r\nold");
}

// A folder, a FIFO or a device put where an open, unmodified document's file was: the file
// vanished. The document is marked modified (a close asks), the note and the tab say so, nothing
// is read or asked; Save then says what is in the way.
TEST_F(SaveFaults, SomethingThatIsNoFileInItsPlaceIsAFileThatVanished) {
  const struct {
    const char* Name;
    std::function<void(const QString&)> Put;
    QString Reason;
  } Cases[] = {
      {"folder", [](const QString& P) { ASSERT_TRUE(QDir().mkdir(P)); }, "Is a directory"},
      {"FIFO",
       [](const QString& P) { ASSERT_EQ(::mkfifo(QFile::encodeName(P).constData(), 0644), 0); },
       "Invalid argument (it is not a regular file)"},
      {"device", [](const QString& P) { ASSERT_TRUE(QFile::link("/dev/null", P)); },
       "Invalid argument (it is not a regular file)"},
  };
  Form->show();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString File = Path((std::string("scan-") + Case.Name + ".l").c_str());
    WriteBytes(File, "%%\r\nkept");
    Open(Form->LexSlot, File);
    Script.Clear();
    ASSERT_TRUE(QFile::remove(File));
    Case.Put(File);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->LexSlot.Modified(); }));
    EXPECT_EQ(Form->MemoLex->Lines(), QStringList({"%%", "kept"}));
    EXPECT_TRUE(Script.Shown().empty()) << Script.MessageTexts().join('\n').toStdString();
    EXPECT_EQ(QToolTip::text(), VanishedNote(QFileInfo(File).fileName()))
        << QToolTip::text().toStdString();
    QHelpEvent Hover(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(Form->PageControl1->tabBar(), &Hover);
    EXPECT_EQ(Form->PageControl1->tabToolTip(0), File + " (modified) (no longer on disk)")
        << Form->PageControl1->tabToolTip(0).toStdString();
    // Checked again: still nothing asked or read.
    Feature<TDiskWatchFeature>(*Form).DiskWatch->CheckNow();
    EXPECT_TRUE(Script.Shown().empty());
    // Save tells what is in the way, without a question first.
    Script.AnswerMessage(mrOk);
    Form->SaveLexButton->click();
    EXPECT_EQ(Script.MessageTexts(),
              QStringList{ErrorReportText("Cannot create file " + File + ": " + Case.Reason)});
    // Close asks to save (No: the document is dropped).
    Script.Clear();
    Script.AnswerMessage(mrNo);
    Form->NewLexButton->click();
    EXPECT_EQ(Script.MessageTexts().size(), 1);
    Script.Clear();
  }
}

}  // namespace
