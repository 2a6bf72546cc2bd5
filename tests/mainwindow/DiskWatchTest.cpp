// Changes on disk while the window runs: files written, replaced or removed by other programs.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <cstdio>

#include "AppDir.h"
#include "DCMemo.h"
#include "DiskWatch.h"
#include "DocumentLoad.h"
#include "FeatureAccess.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "ZarnMain.h"

namespace {

enum class TWrite { twInPlace, twReplace };

class DiskWatch : public TWindowFixture {
 protected:
  // Opens File and forgets the dialogs that took.
  void Open(TDocumentSlot& Slot, const QString& File) {
    TWindowFixture::Open(Slot, File);
    Script.Clear();
  }
  // Another program writes the file: over its old bytes, or as a new file renamed over it.
  static void WriteAsOther(const QString& File, const QByteArray& Bytes,
                           TWrite How = TWrite::twReplace) {
    if (How == TWrite::twInPlace) {
      QFile Out(File);
      ASSERT_TRUE(Out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(Out.write(Bytes), Bytes.size());
      return;
    }
    WriteBytes(File + ".new", Bytes);
    ASSERT_EQ(std::rename(QFile::encodeName(File + ".new").constData(),
                          QFile::encodeName(File).constData()),
              0);
  }
  void TearDown() override {
    SetProgressFrom(ProgressFromBefore);
    TWindowFixture::TearDown();
  }
  const qint64 ProgressFromBefore = ProgressFrom();
  QString Reload(const char* Name, const char* Kind) const {
    return ReloadQuestion(QLatin1String(Name), QLatin1String(Kind));
  }
};

// Written in place and replaced by a rename, again and again: each change is read, the caret
// stays on its line, nothing is asked.
TEST_F(DiskWatch, AnUnmodifiedDocumentIsReadAgainSilentlyKeepingTheCaretLine) {
  const QString File = Path("calc.l");
  WriteBytes(File, "one\r\ntwo\r\nthree\r\nfour");
  Open(Form->LexSlot, File);
  Form->MemoLex->setCursorPosition(2, 3);
  QByteArray Text = "ONE\nTWO\nTHREE\nFOUR\nFIVE";
  for (TWrite How : {TWrite::twReplace, TWrite::twInPlace, TWrite::twReplace, TWrite::twInPlace}) {
    Text += "!";  // a new size each time: the file's clock may not have moved on
    WriteAsOther(File, Text, How);
    const QStringList Lines = QString::fromLatin1(Text).split('\n');
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->MemoLex->Lines() == Lines; }))
        << Text.toStdString();
    int Line = -1, Index = -1;
    Form->MemoLex->getCursorPosition(&Line, &Index);
    EXPECT_EQ(Line, 2);
    EXPECT_FALSE(Form->LexSlot.Modified());
    EXPECT_FALSE(Form->Save1->isEnabled());
  }
  EXPECT_TRUE(Script.Shown().empty());
  // Read again like any open: written back in the designed format.
  ASSERT_TRUE(Form->LexSlot.Save());
  EXPECT_EQ(ReadBytes(File), QByteArray(Text).replace("\n", "\r\n"));
}

// A reload is one step of the undo history: Undo brings back the text before it (the document
// then differs from its file: modified), Redo the file's; edits dropped by answering Yes come
// back the same way; a large file reloaded under the indicator too. A bookmark on a line the
// change did not touch stays on it.
TEST_F(DiskWatch, AReloadIsOneStepOfTheUndoHistory) {
  const QString File = Path("calc.y");
  WriteBytes(File, "%token NUM\r\n%%\r\ne : NUM ;\r\n%%\r\nbegin end.");
  Open(Form->YaccSlot, File);
  TDCMemo& Memo = *Form->MemoYacc;
  const QStringList Before = Memo.Lines();
  Memo.setCursorPosition(4, 0);
  Memo.ToggleBookmark(3);
  Memo.setCursorPosition(2, 2);
  WriteAsOther(File, "%token NUM PLUS\n%%\ne : NUM | e PLUS e ;\n%%\nbegin end.");
  const QStringList Disk{"%token NUM PLUS", "%%", "e : NUM | e PLUS e ;", "%%", "begin end."};
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo.Lines() == Disk; }));
  EXPECT_FALSE(Form->YaccSlot.Modified());
  EXPECT_EQ(Memo.BookmarkLine(3), 4);
  ASSERT_TRUE(Memo.isUndoAvailable());
  Memo.undo();
  EXPECT_EQ(Memo.Lines(), Before);
  EXPECT_TRUE(Form->YaccSlot.Modified());
  EXPECT_TRUE(Form->Save1->isEnabled());
  EXPECT_FALSE(Memo.isUndoAvailable());  // one step: the history of the open is empty
  Memo.redo();
  EXPECT_EQ(Memo.Lines(), Disk);

  // Edits answered away with Yes are one Undo away.
  ASSERT_TRUE(Form->YaccSlot.Save());
  Memo.setCursorPosition(0, 0);
  Memo.insert(QStringLiteral("/* mine */ "));
  const QStringList Edited = Memo.Lines();
  Script.AnswerMessage(mrYes);
  WriteAsOther(File, "%token NUM\n%%\ne : NUM ;", TWrite::twInPlace);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Script.Pending() == 0; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->YaccSlot.Modified(); }));
  EXPECT_EQ(Memo.Lines(), QStringList({"%token NUM", "%%", "e : NUM ;"}));
  Memo.undo();
  EXPECT_EQ(Memo.Lines(), Edited);

  // Under the indicator: the same one step, the text kept whole (UTF-8 on both sides).
  SetProgressFrom(16 * 1024);
  ASSERT_TRUE(Form->YaccSlot.Save());
  const QByteArray Big = QByteArray("r : 'caf\xc3\xa9' ;\n").repeated(4000);
  Script.Clear();
  Script.AnswerModal([](QDialog& Dialog) { return Dialog.exec(); });
  WriteAsOther(File, Big);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Memo.lines() == 4000; }));
  SetProgressFrom(ProgressFromBefore);
  EXPECT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Memo.TextBytes(), Big.chopped(1));  // the last line break is kept apart
  Memo.undo();
  EXPECT_EQ(Memo.Lines(), Edited);
}

// A modified document asks once per change: No keeps the edits (and the next Save asks before
// overwriting), Yes reads the file and drops them.
TEST_F(DiskWatch, AModifiedDocumentAsksWhetherToReadTheFileOrKeepTheEdits) {
  const QString File = Path("calc.y");
  WriteBytes(File, "%%\r\nold");
  Open(Form->YaccSlot, File);
  Form->MemoYacc->insert(QStringLiteral("edited "));

  Script.AnswerMessage(mrNo);
  WriteAsOther(File, "%%\nnew from git");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Script.Pending() == 0; }));
  ASSERT_EQ(Script.MessageTexts(), QStringList{Reload("calc.y", "yacc")});
  const TMessageRequest& Box = Script.Shown()[0].Message;
  EXPECT_EQ(Box.Caption, "Confirm");
  EXPECT_EQ(Box.Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(Box.Buttons, unsigned(mbYes | mbNo));
  EXPECT_EQ(Box.DefaultResult, mrNo);
  EXPECT_EQ(Box.EscapeResult, mrNo);
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList({"edited %%", "old"}));
  EXPECT_TRUE(Form->YaccSlot.Modified());
  // The same change is not asked about again.
  Feature<TDiskWatchFeature>(*Form).DiskWatch->CheckNow();
  EXPECT_EQ(Script.Shown().size(), 1u);

  // Save asks before it overwrites the changed file: No writes nothing, Yes writes.
  Script.Clear();
  Script.AnswerMessage(mrNo);
  EXPECT_FALSE(Form->YaccSlot.Save());
  EXPECT_EQ(Script.MessageTexts(), QStringList{OverwriteQuestion("calc.y", "yacc")});
  EXPECT_EQ(ReadBytes(File), QByteArray("%%\nnew from git"));
  EXPECT_TRUE(Form->YaccSlot.Modified());
  Script.AnswerMessage(mrYes);
  EXPECT_TRUE(Form->YaccSlot.Save());
  EXPECT_EQ(ReadBytes(File), QByteArray("edited %%\r\nold"));
  // Saved: the next Save asks nothing.
  Script.Clear();
  EXPECT_TRUE(Form->YaccSlot.Save());
  EXPECT_TRUE(Script.Shown().empty());

  // The next change, answered Yes: the file is read, the edits are gone.
  Form->MemoYacc->insert(QStringLiteral("more "));
  Script.AnswerMessage(mrYes);
  WriteAsOther(File, "%%\nnewer", TWrite::twInPlace);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Script.Pending() == 0; }));
  EXPECT_EQ(Script.MessageTexts(), QStringList{Reload("calc.y", "yacc")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->YaccSlot.Modified(); }));
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList({"%%", "newer"}));
}

// Saved before the watch has noticed the change: Save asks all the same, and the change it
// overwrote is not asked about afterwards.
TEST_F(DiskWatch, SaveOverAFileChangedOnDiskAsksFirst) {
  const QString File = Path("calc.l");
  WriteBytes(File, "mine");
  Open(Form->LexSlot, File);
  Form->MemoLex->insert(QStringLiteral("still "));
  WriteAsOther(File, "theirs");
  Script.AnswerMessage(mrYes);
  ASSERT_TRUE(Form->LexSlot.Save());
  EXPECT_EQ(Script.MessageTexts(), QStringList{OverwriteQuestion("calc.l", "lex")});
  EXPECT_EQ(ReadBytes(File), QByteArray("still mine"));
  Feature<TDiskWatchFeature>(*Form).DiskWatch->CheckNow();
  EXPECT_EQ(Script.Shown().size(), 1u);
  EXPECT_FALSE(Form->LexSlot.Modified());
}

// A file that vanishes leaves the text, now modified: closing would ask to save it, and Save
// writes it again without a question. A file that comes back is read again.
TEST_F(DiskWatch, AVanishedFileLeavesTheDocumentModifiedAndLosesNothing) {
  const QString File = Path("scan.l");
  WriteBytes(File, "%%\r\nkept");
  Open(Form->LexSlot, File);
  Form->show();
  ASSERT_TRUE(QFile::remove(File));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->LexSlot.Modified(); }));
  EXPECT_TRUE(Form->Save1->isEnabled());
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList({"%%", "kept"}));
  EXPECT_TRUE(Script.Shown().empty());
  // Told once at the caret, and by the page's tab.
  EXPECT_EQ(QToolTip::text(), VanishedNote("scan.l"));
  QHelpEvent Hover(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  QCoreApplication::sendEvent(Form->PageControl1->tabBar(), &Hover);
  EXPECT_EQ(Form->PageControl1->tabToolTip(0), File + " (modified) (no longer on disk)");

  // Back again (a checkout that removed it and wrote it anew): read, as it is not edited.
  WriteBytes(File, "%%\nback");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->LexSlot.Modified(); }));
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList({"%%", "back"}));
  EXPECT_FALSE(Form->LexSlot.FileVanished());

  // Gone again while edited: Save puts it back, asking nothing.
  Form->MemoLex->insert(QStringLiteral("x"));
  ASSERT_TRUE(QFile::remove(File));
  Feature<TDiskWatchFeature>(*Form).DiskWatch->CheckNow();
  EXPECT_TRUE(Form->LexSlot.Save());
  EXPECT_EQ(ReadBytes(File), QByteArray("x%%\r\nback"));
  EXPECT_TRUE(Script.Shown().empty());
}

// What the disk does to the page that is not shown (its file changed, gone, back) never sets
// the File menu's Save item: it follows the shown page's document throughout.
TEST_F(DiskWatch, AHiddenPagesFileLeavesSave1ToTheShownDocument) {
  const QString Yacc = Path("calc.y");
  WriteBytes(Yacc, "%%\r\ns : ;");
  Open(Form->YaccSlot, Yacc);
  ASSERT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);
  Form->MemoLex->insert(QStringLiteral("edited"));
  ASSERT_TRUE(Form->Save1->isEnabled());

  // Changed: read again silently on the hidden page; the shown document is still modified.
  WriteAsOther(Yacc, "%%\nt : ;");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->MemoYacc->Lines().value(1) == "t : ;"; }));
  EXPECT_FALSE(Form->YaccSlot.Modified());
  EXPECT_TRUE(Form->Save1->isEnabled());

  // Gone: the hidden document becomes modified; the shown one, just saved, is not.
  Script.ChooseFile(Path("scan.l"));
  ASSERT_TRUE(Form->LexSlot.SaveAs());
  Script.Clear();
  ASSERT_FALSE(Form->Save1->isEnabled());
  ASSERT_TRUE(QFile::remove(Yacc));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->YaccSlot.Modified(); }));
  EXPECT_FALSE(Form->Save1->isEnabled());

  // Back: the hidden document is read again and not modified; the shown one is, again.
  Form->MemoLex->insert(QStringLiteral("more "));
  ASSERT_TRUE(Form->Save1->isEnabled());
  WriteBytes(Yacc, "%%\nu : ;");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->YaccSlot.Modified(); }));
  EXPECT_TRUE(Form->Save1->isEnabled());
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  EXPECT_FALSE(Form->Save1->isEnabled());
  EXPECT_TRUE(Script.Shown().empty());  // the hidden page's changes asked nothing
}

// The workbench's own saves, and files written beside the source (the compile's copies), are
// no changes: after them a real change of the other page's file is read, and nothing was asked.
TEST_F(DiskWatch, OwnSavesAndFilesBesideTheSourceAskNothing) {
  const QString Lex = Path("calc.l");
  const QString Yacc = Path("calc.y");
  WriteBytes(Lex, "%%");
  WriteBytes(Yacc, "%%");
  Open(Form->LexSlot, Lex);
  Open(Form->YaccSlot, Yacc);
  for (int I = 0; I < 3; ++I) {
    Form->MemoLex->insert(QStringLiteral("x"));
    ASSERT_TRUE(Form->LexSlot.Save());
  }
  Form->MemoLex->insert(QStringLiteral("unsaved "));
  Script.ChooseFile(Path("other.l"));
  ASSERT_TRUE(Form->LexSlot.SaveAs());
  Script.Clear();
  Form->MemoLex->insert(QStringLiteral("edited "));
  WriteBytes(Path("other.pas"), "unit other;");
  WriteBytes(Path("other.lst"), "listing");
  WriteBytes(Path("calc.l"), "the old name, no longer the document's");
  WriteAsOther(Yacc, "%%\nchanged");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->MemoYacc->Lines().size() == 2; }));
  Feature<TDiskWatchFeature>(*Form).DiskWatch->CheckNow();
  EXPECT_TRUE(Script.Shown().empty()) << Script.MessageTexts().join('\n').toStdString();
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"edited unsaved xxx%%"});
  EXPECT_TRUE(Form->LexSlot.Modified());
}

}  // namespace
