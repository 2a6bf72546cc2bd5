// The editor settings of the main window: loaded at start-up, changed through Editor
// Properties, written at close.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "AppDir.h"
#include "DCMemo.h"
#include "EditProps.h"
#include "LMDSpinEdit.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "ZarnMain.h"

namespace {

// A stored int, as QSettings writes a value that is not text.
#define STORED_INT "@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x4)"

// The store after a close: the workbench's own switch for checking while typing (on unless the
// user turned it off) sits beside the two editor settings.
QByteArray Stored(bool Highlighting, int TabSize) {
  return "[General]\nCheckWhileTyping=1\nHighlighting=" + QByteArray(Highlighting ? "1" : "0") +
         "\nTabSize=" + QByteArray::number(TabSize) + "\n";
}

class EditorSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    RemoveStore();
    SetAppDir(ProgramDir.path());
  }
  void TearDown() override {
    Props.reset();
    Form.reset();
    EditPropsForm = nullptr;
    SetAppDir(QString());
  }
  // Starts the program as its entry does: the main window, then the properties form.
  void Start() {
    Form = std::make_unique<TZarnMainForm>();
    Props = std::make_unique<TEditPropsForm>();
    EditPropsForm = Props.get();
    Form->show();
  }
  void Close() {
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->isVisible());
  }
  // Both editors carry these settings, and the Yacc editor's options are the Lex editor's.
  void ExpectEditors(int SpacesInTab, const QString& TabStops, bool Colouring) {
    for (TDCMemo* Memo : {Form->MemoLex, Form->MemoYacc}) {
      SCOPED_TRACE(Memo->objectName().toStdString());
      EXPECT_EQ(Memo->SpacesInTab(), SpacesInTab);
      EXPECT_EQ(Memo->TabStops(), TabStops);
      EXPECT_EQ(Memo->Options().testFlag(moColorSyntax), Colouring);
    }
    EXPECT_EQ(Form->MemoYacc->Options(), Form->MemoLex->Options());
  }
  // Scripts one showing of the properties form: records what it showed, then lets Act close it.
  void AnswerProps(std::function<void(TEditPropsForm&)> Act) {
    Script.AnswerModal([this, Act](QDialog& Dialog) {
      auto& Shown = static_cast<TEditPropsForm&>(Dialog);
      ShownTabSize = Shown.findChild<QLineEdit*>()->text();
      ShownHighlighting = Shown.HighlightBox->isChecked();
      Shown.show();
      Shown.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&Shown));
      Shown.TabSpin->setFocus();
      Act(Shown);
      EXPECT_FALSE(Shown.isVisible());
      return Shown.result();
    });
  }
  // Opens the form and closes it with Cancel, recording what it showed.
  void Peek() {
    AnswerProps([](TEditPropsForm& F) { QTest::mouseClick(F.BitBtn1, Qt::LeftButton); });
    Form->Options2->trigger();
  }

  TScriptedDialogs Script;
  QTemporaryDir ProgramDir;
  std::unique_ptr<TZarnMainForm> Form;
  std::unique_ptr<TEditPropsForm> Props;
  QString ShownTabSize;
  bool ShownHighlighting = false;
};

struct TStartRow {
  const char* Name;
  const char* Store;  // nullptr: no store yet
  int SpacesInTab;
  const char* TabStops;
  bool Colouring;
  const char* Error;  // the error report's text, or nullptr
  QByteArray AtClose;
};

void PrintTo(const TStartRow& Row, std::ostream* Out) { *Out << Row.Name; }

class EditorSettingsStartTest : public EditorSettingsTest,
                                public testing::WithParamInterface<TStartRow> {};

TEST_P(EditorSettingsStartTest, LoadsShowsAndStores) {
  const TStartRow& Row = GetParam();
  if (Row.Store) PrepareStore(Row.Store);
  if (Row.Error) Script.AnswerMessage(mrOk);
  Start();

  EXPECT_EQ(Script.MessageTexts(),
            Row.Error ? QStringList{QString::fromLatin1(Row.Error)} : QStringList{});
  EXPECT_TRUE(QFileInfo(StorePath()).isFile());
  if (!Row.Store) {
    EXPECT_TRUE(StoreBytes().isEmpty());
  }
  ExpectEditors(Row.SpacesInTab, QString::fromLatin1(Row.TabStops), Row.Colouring);

  Peek();
  EXPECT_EQ(ShownTabSize, QString::number(Row.SpacesInTab));
  EXPECT_EQ(ShownHighlighting, Row.Colouring);

  Close();
  EXPECT_EQ(DesignedStoreBytes(), Row.AtClose);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditorSettingsStartTest,
    testing::Values(
        TStartRow{"FirstStart", nullptr, 2, "2", true, nullptr, Stored(true, 2)},
        TStartRow{"HighlightingZero", "[General]\nHighlighting=0\n", 2, "2", false, nullptr,
                  Stored(false, 2)},
        TStartRow{"HighlightingSeven", "[General]\nHighlighting=7\n", 2, "2", true, nullptr,
                  Stored(true, 2)},
        TStartRow{"Words", "[General]\nHighlighting=no\nTabSize=wide\n", 2, "2", true, nullptr,
                  Stored(true, 2)},
        TStartRow{"EmptyTexts", "[General]\nHighlighting=\nTabSize=\n", 2, "2", true, nullptr,
                  Stored(true, 2)},
        TStartRow{"TabSizeFour", "[General]\nTabSize=4\n", 4, "4", true, nullptr, Stored(true, 4)},
        // Tab stops follow the stored size this run; the editor keeps 8, and 8 is stored.
        TStartRow{"TabSizeTwelve", "[General]\nHighlighting=0\nTabSize=12\n", 8, "12", false,
                  nullptr, Stored(false, 8)},
        // The load stops before any editor changes: both keep their designed settings.
        TStartRow{"TabSizeNotText", "[General]\nHighlighting=0\nTabSize=" STORED_INT "\n", 2, "2",
                  true, "Invalid data type for 'TabSize'", Stored(true, 2)},
        // Sizes below 1 never reach the tab stops: they count as 1.
        TStartRow{"TabSizeZero", "[General]\nTabSize=0\n", 1, "1", true, nullptr, Stored(true, 1)},
        TStartRow{"TabSizeNegative", "[General]\nTabSize=-3\n", 1, "1", true, nullptr,
                  Stored(true, 1)}),
    [](const testing::TestParamInfo<TStartRow>& Info) { return std::string(Info.param.Name); });

TEST_F(EditorSettingsTest, CancelEscAndTheCloseBoxChangeNothing) {
  PrepareStore("[General]\nTabSize=4\n");
  Start();
  const TMemoOptions Before = Form->MemoLex->Options();
  const std::function<void(TEditPropsForm&)> Closers[] = {
      [](TEditPropsForm& F) { QTest::mouseClick(F.BitBtn1, Qt::LeftButton); },
      [](TEditPropsForm& F) { QTest::keyClick(F.TabSpin, Qt::Key_Escape); },
      [](TEditPropsForm& F) { F.close(); },
  };
  for (const auto& CloseIt : Closers) {
    AnswerProps([&](TEditPropsForm& F) {
      F.TabSpin->SetValue(7);
      F.HighlightBox->setChecked(false);
      CloseIt(F);
    });
    Form->Options2->trigger();
    ExpectEditors(4, QStringLiteral("4"), true);
    EXPECT_EQ(Form->MemoLex->Options(), Before);
    // The next showing is filled from the editor again.
    Peek();
    EXPECT_EQ(ShownTabSize, QStringLiteral("4"));
    EXPECT_TRUE(ShownHighlighting);
  }
}

TEST_F(EditorSettingsTest, OkWithNoChangeAppliesTheSameValues) {
  PrepareStore("[General]\nTabSize=3\n");
  Start();
  const TMemoOptions Before = Form->MemoLex->Options();
  AnswerProps([](TEditPropsForm& F) { QTest::mouseClick(F.BitBtn2, Qt::LeftButton); });
  Form->Options2->trigger();
  ExpectEditors(3, QStringLiteral("3"), true);
  EXPECT_EQ(Form->MemoLex->Options(), Before);
}

TEST_F(EditorSettingsTest, ColouringSwitchesOffAndOnInBothEditorsAtOnce) {
  Start();
  const TMemoOptions Designed = Form->MemoLex->Options();
  ASSERT_TRUE(Designed.testFlag(moColorSyntax));
  TSimpleParser* const LexParser = Form->MemoLex->SyntaxParser();
  TSimpleParser* const YaccParser = Form->MemoYacc->SyntaxParser();

  AnswerProps([](TEditPropsForm& F) {
    F.HighlightBox->setChecked(false);
    QTest::mouseClick(F.BitBtn2, Qt::LeftButton);
  });
  Form->Options2->trigger();
  ExpectEditors(2, QStringLiteral("2"), false);
  // Only the colouring member changes.
  EXPECT_EQ(Form->MemoLex->Options(), Designed & ~TMemoOptions(moColorSyntax));
  // The scanners stay attached.
  EXPECT_EQ(Form->MemoLex->SyntaxParser(), LexParser);
  EXPECT_EQ(Form->MemoYacc->SyntaxParser(), YaccParser);

  AnswerProps([](TEditPropsForm& F) {
    EXPECT_FALSE(F.HighlightBox->isChecked());
    F.HighlightBox->setChecked(true);
    QTest::keyClick(F.TabSpin, Qt::Key_Return);
  });
  Form->Options2->trigger();
  ExpectEditors(2, QStringLiteral("2"), true);
  EXPECT_EQ(Form->MemoLex->Options(), Designed);
}

TEST_F(EditorSettingsTest, OkAppliesTheFieldsValueUnclamped) {
  struct TTyped {
    const char* Text;
    int SpacesInTab;
    const char* TabStops;
  } const Typed[] = {
      {"5", 5, "5"}, {"12", 8, "12"}, {"150", 8, "150"},
      {"0", 1, "1"}, {"", 1, "1"},    {"-4", 1, "1"},
  };
  Start();
  for (const TTyped& T : Typed) {
    SCOPED_TRACE(T.Text);
    // Enter confirms without leaving the field, so its text is read as typed.
    AnswerProps([&](TEditPropsForm& F) {
      F.findChild<QLineEdit*>()->setText(QString::fromLatin1(T.Text));
      QTest::keyClick(F.TabSpin, Qt::Key_Return);
    });
    Form->Options2->trigger();
    ExpectEditors(T.SpacesInTab, QString::fromLatin1(T.TabStops), true);
    Peek();
    EXPECT_EQ(ShownTabSize, QString::number(T.SpacesInTab));
  }
}

TEST_F(EditorSettingsTest, ConfirmingWritesNothingUntilTheClose) {
  Start();
  AnswerProps([](TEditPropsForm& F) {
    F.TabSpin->SetValue(6);
    F.HighlightBox->setChecked(false);
    QTest::mouseClick(F.BitBtn2, Qt::LeftButton);
  });
  Form->Options2->trigger();
  ExpectEditors(6, QStringLiteral("6"), false);
  EXPECT_TRUE(StoreBytes().isEmpty());
  Close();
  EXPECT_EQ(DesignedStoreBytes(), Stored(false, 6));

  // The next run starts with what was stored.
  Props.reset();
  Form.reset();
  Start();
  ExpectEditors(6, QStringLiteral("6"), false);
}

TEST_F(EditorSettingsTest, AFailedWriteAtCloseIsReportedAndTheCloseGoesOn) {
  Start();
  QTemporaryDir Home;
  ASSERT_TRUE(Home.isValid());
  // The store's folder cannot be made: a plain file stands in its way.
  WriteBytes(QDir(Home.path()).filePath(QStringLiteral("Zarn")), "not a folder");
  const QByteArray OldHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", Home.path().toUtf8());
  Script.AnswerMessage(mrOk);
  Close();
  qputenv("XDG_CONFIG_HOME", OldHome);
  EXPECT_EQ(Script.MessageTexts(), QStringList{"Failed to create key Software\\Zarn: the folder " +
                                               Home.path() + "/Zarn cannot be made: File exists."});
}

}  // namespace
