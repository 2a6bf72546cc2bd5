// The documents' files: the fast read gives what the designed read gives, a large file opens
// under an indicator that can give it up, and "Keep line ends as read".
#include <gtest/gtest.h>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "AppDir.h"
#include "DCMemo.h"
#include "DocumentLoad.h"
#include "FeatureAccess.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "YaccColorParse.h"
#include "ZarnMain.h"

namespace {

using SB = QsciScintillaBase;

class DocumentFiles : public TWindowFixture {
 protected:
  void SetUp() override {
    RemoveStore();
    TWindowFixture::SetUp();
  }
  void TearDown() override {
    TWindowFixture::TearDown();
    SetProgressFrom(DefaultProgressFrom);
    RemoveStore();
  }

  const qint64 DefaultProgressFrom = ProgressFrom();
};

// The style of every byte of the editor's text, all of it coloured.
QByteArray Styles(TDCMemo& Memo) {
  const long Length = Memo.SendScintilla(SB::SCI_GETLENGTH);
  Memo.SendScintilla(SB::SCI_COLOURISE, 0UL, -1L);
  QByteArray Result;
  for (long At = 0; At < Length; ++At)
    Result += static_cast<char>(Memo.SendScintilla(SB::SCI_GETSTYLEAT, At));
  return Result;
}

// A grammar whose colours depend on the lines before: a comment over lines, a code block.
const QList<QByteArray> Grammar = {"%{",
                                   "/* a comment",
                                   "   over lines */",
                                   "%}",
                                   "%token NUM",
                                   "%%",
                                   "expr : expr '+' NUM { $$ = $1 + $3; }",
                                   "     | NUM ;",
                                   "%%"};

QByteArray Joined(const QByteArray& End, bool Final = false) {
  QByteArray Text;
  for (const QByteArray& Line : Grammar) Text += Line + End;
  if (!Final) Text.chop(End.size());
  return Text;
}

// Each file opened in turn on the same page, after the one before it: text, encoding and
// colours are those of the designed read, and the document is read fresh (no undo history,
// not modified).
TEST_F(DocumentFiles, TheFastReadGivesTheDesignedTextAndColours) {
  const struct {
    const char* Name;
    QByteArray Bytes;
  } Files[] = {
      {"LF", Joined("\n")},
      {"CR LF with a final break", Joined("\r\n", true)},
      {"lone CR", Joined("\r")},
      {"lone CR with a final break", Joined("\r", true)},
      {"mixed", "%{\r\n/* open\rstill\n*/\n\r%}\r\n%%\nx : 'a' ;"},
      {"a comment never closed", "/* never closed\n%%\nx : y ;\n"},
      {"NUL inside the comment", QByteArray("%%\n/* cut\0 here */\nx : y ;", 24)},
      {"byte order mark", "\xEF\xBB\xBF" + Joined("\r\n")},
      {"Latin-1",
       "/* caf\xE9 */\r\n%%\r\nx : 'Stra\xDF"
       "e' ;"},
      {"UTF-8", "/* caf\xC3\xA9 \xE2\x82\xAC */\n%%\nx : y ;"},
      {"empty", ""},
      {"LF again", Joined("\n", true)},
  };
  TYaccParser Parser;
  const QString File = Path("grammar.y");
  for (const auto& Case : Files) {
    SCOPED_TRACE(Case.Name);
    WriteBytes(File, Case.Bytes);
    Script.ChooseFile(File);
    // A file cut at a NUL byte is said so once it is read.
    if (Case.Bytes.contains('\0')) Script.AnswerMessage(mrOk);
    Form->YaccSlot.Open();
    EXPECT_EQ(Script.Pending(), 0u);
    const TSourceText Text = DecodeSource(Case.Bytes);
    // A fresh editor given the designed read's lines.
    TDCMemo Designed;
    Designed.UseYaccTextStyles();
    Designed.SetSyntaxParser(&Parser);
    Designed.SetLines(Text.Lines);
    EXPECT_EQ(Form->MemoYacc->Lines(), Text.Lines);
    EXPECT_EQ(Form->YaccSlot.Encoding, Text.Encoding);
    EXPECT_EQ(Styles(*Form->MemoYacc), Styles(Designed));
    EXPECT_FALSE(Form->MemoYacc->isUndoAvailable());
    EXPECT_FALSE(Form->YaccSlot.Modified());
    Designed.SetSyntaxParser(nullptr);
  }
}

// A file above the size that calls for the indicator opens in slices under "Opening...".
TEST_F(DocumentFiles, ALargeFileOpensUnderTheIndicator) {
  SetProgressFrom(64 * 1024);
  const QString Big = Path("big.y");
  WriteBytes(Big, QByteArray("x : 'caf\xE9' ;\n").repeated(40000));  // Latin-1, 600 KB
  QList<int> Progress;
  Script.ChooseFile(Big).AnswerModal([&](QDialog& Dialog) {
    const auto* Bar = Dialog.findChild<QProgressBar*>(QStringLiteral("BusyBar"));
    QObject::connect(Bar, &QProgressBar::valueChanged, [&](int Value) { Progress << Value; });
    return Dialog.exec();
  });
  Form->OpenYaccButton->click();
  ASSERT_EQ(Script.Shown().size(), 2u);
  const TScriptedDialogs::TShown& Shown = Script.Shown()[1];
  EXPECT_EQ(Shown.Kind, TScriptedDialogs::TShown::skModal);
  EXPECT_EQ(Shown.ObjectName, QStringLiteral("OpenBusyDialog"));
  EXPECT_EQ(Shown.Caption, QStringLiteral("Opening..."));
  EXPECT_GT(Progress.size(), 10);
  EXPECT_EQ(Progress.last(), 100);
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList(40000, QStringLiteral("x : 'caf\u00E9' ;")));
  EXPECT_EQ(Form->YaccSlot.FileName(), Big);
  EXPECT_EQ(Form->YaccSlot.Encoding, TTextEncoding::teLatin1);
  EXPECT_FALSE(Form->YaccSlot.Modified());
}

// Cancel half-way through the text's handing over: the old document is as it was, its text,
// name, modified flag and undo history.
TEST_F(DocumentFiles, CancellingALargeOpenKeepsTheOldDocument) {
  const QString Mine = Path("mine.y");
  WriteBytes(Mine, "my\r\ntext");
  Open(Form->YaccSlot, Mine);
  Form->MemoYacc->setCursorPosition(1, 4);
  Form->MemoYacc->insert(QStringLiteral(" changed"));
  SetProgressFrom(64 * 1024);
  const QString Big = Path("big.y");
  WriteBytes(Big, QByteArray("x : y ;\n").repeated(80000));
  Script.Clear();
  QString Label;
  Script.AnswerMessage(mrNo).ChooseFile(Big).AnswerModal([&](QDialog& Dialog) {
    Label = Dialog.findChild<QLabel*>(QStringLiteral("BusyLabel"))->text();
    const auto* Bar = Dialog.findChild<QProgressBar*>(QStringLiteral("BusyBar"));
    QPushButton* Cancel = Dialog.findChild<QDialogButtonBox*>(QStringLiteral("BusyButtons"))
                              ->button(QDialogButtonBox::Cancel);
    QObject::connect(Bar, &QProgressBar::valueChanged, [Cancel](int Value) {
      if (Value >= 75) Cancel->click();
    });
    return Dialog.exec();
  });
  Form->OpenYaccButton->click();
  EXPECT_EQ(Label, QStringLiteral("Opening \"big.y\"..."));
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList({"my", "text changed"}));
  EXPECT_EQ(Form->YaccSlot.FileName(), Mine);
  EXPECT_TRUE(Form->YaccSlot.Modified());
  EXPECT_TRUE(Form->Save1->isEnabled());
  ASSERT_TRUE(Form->MemoYacc->isUndoAvailable());
  Form->MemoYacc->undo();
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList({"my", "text"}));
  EXPECT_EQ(ReadBytes(Mine), QByteArray("my\r\ntext"));
}

TEST_F(DocumentFiles, KeepLineEndsIsAnItemOfOurOwnOffByDefaultAndKeptPerUser) {
  // After the designed Options..., a separator and the item; printing follows.
  QList<QAction*> Items = Form->File1->actions();
  const qsizetype Options = Items.indexOf(Form->Options2);
  ASSERT_GE(Options, 0);
  Items = Items.mid(Options);
  ASSERT_GE(Items.size(), 3);
  EXPECT_TRUE(Items[1]->isSeparator());
  QAction* Item = Items[2];
  EXPECT_EQ(Item, Feature<TLineEndsFeature>(*Form).KeepLineEnds1);
  EXPECT_EQ(Item->text(), QStringLiteral("&Keep line ends as read"));
  EXPECT_TRUE(Item->isCheckable());
  EXPECT_FALSE(Item->isChecked());
  EXPECT_FALSE(Form->LexSlot.KeepLineEnds);

  Item->trigger();
  EXPECT_TRUE(Form->LexSlot.KeepLineEnds);
  EXPECT_TRUE(Form->YaccSlot.KeepLineEnds);
  ASSERT_TRUE(Form->close());
  EXPECT_TRUE(StoreBytes().contains("\nKeepLineEnds=1\n")) << StoreBytes().toStdString();
  EXPECT_EQ(DesignedStoreBytes().indexOf("KeepLineEnds"), -1);
  Form = std::make_unique<TZarnMainForm>();
  EXPECT_TRUE(Feature<TLineEndsFeature>(*Form).KeepLineEnds1->isChecked());
  EXPECT_TRUE(Form->YaccSlot.KeepLineEnds);
}

// With the item on, a file comes back with its own line end and final break, also after an
// edit; a mixed file gets its most common end. With it off, the designed format holds.
TEST_F(DocumentFiles, SaveWritesTheLineEndsAsReadWhenAsked) {
  const struct {
    QByteArray Read;
    QByteArray KeptAfterEdit;  // "!" typed at the start, saved with the item on
    QByteArray Designed;       // the same, with the item off
  } Cases[] = {
      {"a\nb", "!a\nb", "!a\r\nb"},
      {"a\nb\n", "!a\nb\n", "!a\r\nb"},
      {"a\r\nb", "!a\r\nb", "!a\r\nb"},
      {"a\r\nb\r\n", "!a\r\nb\r\n", "!a\r\nb"},
      {"a\rb", "!a\rb", "!a\r\nb"},
      {"a\rb\r", "!a\rb\r", "!a\r\nb"},
      {"a\r\nb\nc\nd\r", "!a\nb\nc\nd\n", "!a\r\nb\r\nc\r\nd"},
      {"caf\xE9\r\n", "!caf\xE9\r\n", "!caf\xE9"},
  };
  const QString File = Path("ends.l");
  for (bool On : {true, false}) {
    if (Feature<TLineEndsFeature>(*Form).KeepLineEnds1->isChecked() != On)
      Feature<TLineEndsFeature>(*Form).KeepLineEnds1->trigger();
    for (const auto& Case : Cases) {
      SCOPED_TRACE(Case.Read.toHex().toStdString() + (On ? " on" : " off"));
      WriteBytes(File, Case.Read);
      Open(Form->LexSlot, File);
      if (On) {
        // Opened and saved unchanged: byte for byte, apart from a mixed file's ends.
        ASSERT_TRUE(Form->LexSlot.Save());
        EXPECT_EQ(ReadBytes(File), QByteArray(Case.KeptAfterEdit).remove(0, 1));
      }
      Form->MemoLex->setCursorPosition(0, 0);
      Form->MemoLex->insert(QStringLiteral("!"));
      ASSERT_TRUE(Form->LexSlot.Save());
      EXPECT_EQ(ReadBytes(File), On ? Case.KeptAfterEdit : Case.Designed);
    }
  }
  // A new document, with the item on, uses LF.
  Feature<TLineEndsFeature>(*Form).KeepLineEnds1->trigger();
  Form->NewLexButton->click();
  Form->MemoLex->insert(QStringLiteral("x\ny"));
  Script.ChooseFile(Path("new.l"));
  ASSERT_TRUE(Form->LexSlot.Save());
  EXPECT_EQ(ReadBytes(Path("new.l")), QByteArray("x\ny"));
}

}  // namespace
