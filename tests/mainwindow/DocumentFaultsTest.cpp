// The documents of the window when things go wrong: writes that fail, memory that runs out,
// files that are not files, bytes that are not UTF-8, characters the file's encoding cannot
// hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "AppDir.h"
#include "DCMemo.h"
#include "FaultAlloc.h"
#include "FaultyFileCalls.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "ZarnMain.h"

namespace {

class DocumentFaults : public TWindowFixture {};

// Every way a document gets saved meets a disk that fails to take the data: the old file stays
// whole, the document stays modified, and the error names the file and the system's reason.
TEST_F(DocumentFaults, EverySavePathKeepsTheOldFileAndTheFlagWhenTheDiskFails) {
  const QString File = Path("calc.l");
  const QString Failure = "Cannot create file " + File + ": No space left on device.";
  const struct {
    const char* Name;
    std::function<void(TDocumentSlot&)> Answers;  // what the dialogs answer
    std::function<void()> Save;
  } Paths[] = {
      {"Save", [](TDocumentSlot&) {}, [this] { Form->SaveLexButton->click(); }},
      {"Save As", [&](TDocumentSlot&) { Script.ChooseFile(File); },
       [this] { Form->SaveAs1->trigger(); }},
      {"close prompt", [&](TDocumentSlot&) { Script.AnswerMessage(mrYes); },
       [this] { EXPECT_FALSE(Form->close()); }},
      {"New prompt", [&](TDocumentSlot&) { Script.AnswerMessage(mrYes); },
       [this] { Form->NewLexButton->click(); }},
  };
  for (const auto& P : Paths) {
    SCOPED_TRACE(P.Name);
    WriteBytes(File, "old text");
    Open(Form->LexSlot, File);
    Form->MemoLex->insert(QStringLiteral("new "));
    ASSERT_TRUE(Form->LexSlot.Modified());
    Script.Clear();
    P.Answers(Form->LexSlot);
    Script.AnswerMessage(mrOk);
    {
      TFaultyFileCalls Calls;
      Calls.FailNth(TFaultyFileCalls::fkSync, 1, ENOSPC);
      P.Save();
      EXPECT_TRUE(Calls.Fired());
    }
    EXPECT_EQ(Script.MessageTexts().last(), Failure);
    EXPECT_EQ(ReadBytes(File), QByteArray("old text"));
    EXPECT_TRUE(Form->LexSlot.Modified());
    EXPECT_TRUE(Form->Save1->isEnabled());
    EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"new old text"});
    EXPECT_EQ(QDir(Work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"calc.l"});
    Form->LexSlot.SetModified(false);
  }
}

// The encoding is decided over the whole file: every byte 0x80-0xFF at the end of a line (before
// each kind of break) and at the end of the file makes the file Latin-1, and Open then Save
// gives back exactly its bytes (the breaks as CR LF).
TEST_F(DocumentFaults, EveryHighByteAtALineEndRoundTripsThroughOpenAndSave) {
  const QString File = Path("bytes.l");
  const struct {
    const char* Name;
    QByteArray Break;  // after the byte; empty: the byte ends the file
  } Places[] = {{"CR LF", "\r\n"}, {"CR", "\r"}, {"LF", "\n"}, {"file end", ""}};
  for (int Byte = 0x80; Byte <= 0xFF; ++Byte) {
    for (const auto& Place : Places) {
      SCOPED_TRACE(std::to_string(Byte) + " before " + Place.Name);
      QByteArray Bytes = QByteArray("first line\r\n// Stra") + char(Byte);
      if (!Place.Break.isEmpty()) Bytes += Place.Break + "next";
      WriteBytes(File, Bytes);
      Open(Form->LexSlot, File);
      ASSERT_GE(Form->MemoLex->Lines().size(), 2);
      EXPECT_EQ(Form->MemoLex->Lines()[1], QStringLiteral("// Stra") + QChar(Byte));
      ASSERT_TRUE(Form->LexSlot.Save());
      QByteArray Expected = QByteArray("first line\r\n// Stra") + char(Byte);
      if (!Place.Break.isEmpty()) Expected += "\r\nnext";
      EXPECT_EQ(ReadBytes(File), Expected);
    }
  }
}

TEST_F(DocumentFaults, ValidUtf8AndItsByteOrderMarkRoundTrip) {
  const QString File = Path("text.y");
  const QString EAcute(QChar(0xE9));
  const struct {
    QByteArray Bytes;
    QStringList Lines;
  } Cases[] = {
      {"caf\xC3\xA9\r\nx", {"caf" + EAcute, "x"}},
      {"\xEF\xBB\xBF%%\r\ncaf\xC3\xA9", {"%%", "caf" + EAcute}},
      {"\xEF\xBB\xBF", {}},
      // A UTF-8 sequence cut by a line break is no UTF-8: every byte stays where it was.
      {"x\xC3\r\n\xA9y", {"x" + QString(QChar(0xC3)), QString(QChar(0xA9)) + "y"}},
      // A mark in front of bytes that are no UTF-8 is text like any other.
      {"\xEF\xBB\xBFx\xE9", {QString::fromLatin1("\xEF\xBB\xBFx\xE9")}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Bytes.toHex().toStdString());
    WriteBytes(File, Case.Bytes);
    Open(Form->YaccSlot, File);
    EXPECT_EQ(Form->MemoYacc->Lines(), Case.Lines);
    ASSERT_TRUE(Form->YaccSlot.Save());
    EXPECT_EQ(ReadBytes(File), Case.Bytes);
  }
}

// A document read as Latin-1 that receives "€": Save asks whether to store it as UTF-8.
TEST_F(DocumentFaults, ACharacterLatin1CannotHoldAsksToStoreTheFileAsUtf8) {
  const QString File = Path("latin.l");
  WriteBytes(File, "caf\xE9\r\nx");
  Open(Form->LexSlot, File);
  Form->MemoLex->setCursorPosition(1, 1);
  Form->MemoLex->insert(QString(QChar(0x20AC)));
  Script.Clear();
  const QString Question = QString::fromUtf8(
      "The file \"latin.l\" was read as Latin-1, which cannot store the character \"\u20AC\" in "
      "line 2, column 2. Store the file as UTF-8?");

  Script.AnswerMessage(mrNo);
  EXPECT_FALSE(Form->LexSlot.Save());
  ASSERT_EQ(Script.MessageTexts(), QStringList{Question});
  const TMessageRequest& Box = Script.Shown()[0].Message;
  EXPECT_EQ(Box.Caption, "Confirm");
  EXPECT_EQ(Box.Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(Box.Buttons, unsigned(mbYes | mbNo));
  EXPECT_EQ(Box.DefaultResult, mrYes);
  EXPECT_EQ(Box.EscapeResult, mrNo);
  EXPECT_EQ(ReadBytes(File), QByteArray("caf\xE9\r\nx"));
  EXPECT_TRUE(Form->LexSlot.Modified());

  // No at the close prompt's save: the window stays open.
  Script.Clear();
  Script.AnswerMessage(mrYes).AnswerMessage(mrNo);
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(Script.MessageTexts().last(), Question);

  // Save As to a new name writes nothing either.
  Script.Clear();
  Script.ChooseFile(Path("other.l")).AnswerMessage(mrNo);
  EXPECT_FALSE(Form->LexSlot.SaveAs());
  EXPECT_FALSE(QFile::exists(Path("other.l")));

  Script.Clear();
  Script.AnswerMessage(mrYes);
  Form->SaveLexButton->click();
  EXPECT_EQ(Script.MessageTexts(), QStringList{QString(Question).replace("latin.l", "other.l")});
  EXPECT_EQ(ReadBytes(Path("other.l")), QByteArray("caf\xC3\xA9\r\nx\xE2\x82\xAC"));
  EXPECT_FALSE(Form->LexSlot.Modified());
  // From then on the document is UTF-8: nothing more is asked.
  Script.Clear();
  Form->LexSlot.Save();
  EXPECT_TRUE(Script.Shown().empty());
}

// Memory runs out while a large file is read and the editor engine takes it in, at each of the
// large blocks in turn: the editor keeps its text, the document its name and flag, and the
// error says why. The engine stays usable: it paints, takes typing, and a Save writes the old
// text to the old file. Past the last large block, the same file opens.
TEST_F(DocumentFaults, MemoryRunningOutWhileLoadingKeepsTextNameAndFlag) {
  const QString Big = Path("big.l");
  QByteArray Line(79, 'x');
  Line += '\n';
  WriteBytes(Big, Line.repeated(50000));  // 4 MB
  const QString Mine = Path("mine.l");
  Form->show();
  int Faulted = 0;
  for (int Nth = 1;; ++Nth) {
    SCOPED_TRACE(Nth);
    ASSERT_LE(Nth, 20);
    WriteBytes(Mine, "my text");
    Open(Form->LexSlot, Mine);
    Form->MemoLex->insert(QStringLiteral("changed "));
    Script.Clear();
    Script.AnswerMessage(mrNo).ChooseFile(Big);
    int Refused = 0;
    {
      const TAllocationFault Fault(1 << 20, Nth);
      Script.AnswerMessage(mrOk);  // the error, if there is one
      Form->OpenLexButton->click();
      Refused = TAllocationFault::Refused();
    }
    if (Refused == 0) {
      Script.Clear();
      break;
    }
    ++Faulted;
    EXPECT_EQ(Script.MessageTexts().last(),
              "Cannot open file " + Big + ": Cannot allocate memory.");
    EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"changed my text"});
    EXPECT_EQ(Form->LexSlot.FileName(), Mine);
    EXPECT_TRUE(Form->LexSlot.Modified());
    Form->MemoLex->repaint();
    QTest::keyClick(Form->MemoLex, Qt::Key_End);
    QTest::keyClicks(Form->MemoLex, "!");
    EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"changed my text!"});
    EXPECT_TRUE(Form->LexSlot.Save());
    EXPECT_EQ(ReadBytes(Mine), QByteArray("changed my text!"));
    EXPECT_EQ(ReadBytes(Big).size(), 4000000);
  }
  // The file's bytes and the engine's room for them, at least.
  EXPECT_GE(Faulted, 2);
  EXPECT_EQ(Form->MemoLex->Lines().size(), 50000);
  EXPECT_EQ(Form->LexSlot.FileName(), Big);
  EXPECT_FALSE(Form->LexSlot.Modified());
}

TEST_F(DocumentFaults, AFifoIsRefusedWithoutWaitingAndTheDocumentStays) {
  const QString Fifo = Path("pipe.y");
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  Form->MemoYacc->insert(QStringLiteral("kept"));
  Script.AnswerMessage(mrNo).ChooseFile(Fifo).AnswerMessage(mrOk);
  Form->OpenYaccButton->click();
  EXPECT_EQ(Script.MessageTexts().last(),
            "Cannot open file " + Fifo + ": it is not a regular file.");
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList{"kept"});
  EXPECT_TRUE(Form->YaccSlot.FileName().isEmpty());
  EXPECT_TRUE(Form->YaccSlot.Modified());
}

}  // namespace
