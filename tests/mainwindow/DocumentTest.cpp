// The two documents of the window under scripted dialog answers.
#include <gtest/gtest.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include "AppDir.h"
#include "DCMemo.h"
#include "ErrorReport.h"
#include "FeatureAccess.h"
#include "LMDIniCtrl.h"
#include "MessagePane.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "ZarnMain.h"

namespace {

// Builds the whole question the save prompt is expected to show, so the tests compare complete
// texts: kind "lex" and name "scan.l" give Save changes to lex file "scan.l" before closing? Both
// values go into one arg() call, which fills the places in a single pass, so a percent sign in a
// file name would not be taken for a place.
QString Prompt(const char* Kind, const QString& Name) {
  return QStringLiteral("Save changes to %1 file \"%2\" before closing?")
      .arg(QLatin1String(Kind), Name);
}

// The tests queue the dialog answers in Script before they run a command, in the order the dialogs
// will come up. Script.Shown() keeps growing over the commands of a test until Script.Clear(), so
// its indexes count from the last clear; MessageTexts() holds the message boxes without the file
// dialogs.
class DocumentTest : public TWindowFixture {
 protected:
  // The text goes in at the cursor and the cursor stays in front of it, so a second call puts its
  // text before the first: "a" and then "b" leaves "ba".
  void Type(TDCMemo* Memo, const QString& Text) { Memo->insert(Text); }
};

TEST_F(DocumentTest, StartsUntitledEmptyAndUnmodified) {
  EXPECT_EQ(Form->windowTitle(), "ZARN 2.0 - GUI for Lexx and Yacc with Delphi");
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);
  EXPECT_EQ(Form->PageControl1->tabText(0), "Lex");
  EXPECT_EQ(Form->PageControl1->tabText(1), "Yacc");
  for (TDocumentSlot* Slot : {&Form->LexSlot, &Form->YaccSlot}) {
    EXPECT_TRUE(Slot->Memo->Lines().isEmpty());
    EXPECT_TRUE(Slot->FileName().isEmpty());
    EXPECT_FALSE(Slot->Modified());
    EXPECT_FALSE(Slot->Switch1->isChecked());
    EXPECT_FALSE(Slot->Switch2->isChecked());
    EXPECT_TRUE(Slot->MessagePane->Lines().isEmpty());
    // The open dialogs start in the program's directory, while the save dialogs are given no
    // directory at all.
    EXPECT_EQ(Slot->OpenDialog->InitialDir(), AppDir);
    EXPECT_TRUE(Slot->SaveDialog->InitialDir().isEmpty());
  }
  EXPECT_FALSE(Form->Save1->isEnabled());
  for (QAction* Item : {Form->Verbose1, Form->Optimize1, Form->Verbose2, Form->Debug1})
    EXPECT_FALSE(Item->isChecked());
}

TEST_F(DocumentTest, ControlsCarryTheirNamesHintsAndShortcuts) {
  struct TButton {
    const char* Name;
    const char* Hint;
    bool Enabled;
    bool Check;
  };
  // Both Save buttons are expected disabled because a fresh document is unmodified; the four
  // option buttons are the checkable ones.
  for (const TButton& B :
       {TButton{"NewLexButton", "", true, false}, TButton{"OpenLexButton", "Open", true, false},
        TButton{"SaveLexButton", "Save", false, false},
        TButton{"LexVerbose", "Verbose", true, true},
        TButton{"LexOptimize", "Optimize", true, true},
        TButton{"CompileLexButton", "Compile", true, false},
        TButton{"NewYaccButton", "", true, false}, TButton{"OpenYaccButton", "Open", true, false},
        TButton{"SaveYaccButton", "Save", false, false}, TButton{"Verbose", "Verbose", true, true},
        TButton{"Debug", "Debug", true, true},
        TButton{"CompileYaccButton", "Compile", true, false}}) {
    // The lookup goes by object name, so a renamed button fails here. The ASSERT stops the test
    // before the null pointer would be used below.
    auto* Button = Form->findChild<QToolButton*>(QLatin1String(B.Name));
    ASSERT_NE(Button, nullptr) << B.Name;
    EXPECT_EQ(Button->toolTip(), QLatin1String(B.Hint)) << B.Name;
    EXPECT_EQ(Button->isEnabled(), B.Enabled) << B.Name;
    EXPECT_EQ(Button->isCheckable(), B.Check) << B.Name;
    EXPECT_EQ(Button->size(), QSize(23, 22)) << B.Name;
  }
  struct TItem {
    QAction* Item;
    const char* Caption;
    QKeySequence Shortcut;
  };
  // An empty {} shortcut is compared too, so those rows prove that the item has none. Ctrl+F9
  // belongs to Compile1; the Compile items of the Lex and Yacc menus must stay without it, since
  // Qt treats a key shared by two enabled actions as ambiguous.
  for (const TItem& I :
       {TItem{Form->New1, "&New", QKeySequence("Ctrl+N")},
        TItem{Form->Open1, "&Open", QKeySequence("Ctrl+O")},
        TItem{Form->Save1, "&Save", QKeySequence("Ctrl+S")},
        TItem{Form->SaveAs1, "Save &As...", {}},
        TItem{Form->Compile1, "&Compile", QKeySequence("Ctrl+F9")},
        TItem{Form->Options2, "Options...", {}}, TItem{Form->LexCompile, "&Compile", {}},
        TItem{Form->Verbose1, "&Verbose", {}}, TItem{Form->Optimize1, "&Optimize", {}},
        TItem{Form->YaccCompile, "&Compile", {}}, TItem{Form->Verbose2, "&Verbose", {}},
        TItem{Form->Debug1, "&Debug", {}}}) {
    EXPECT_EQ(I.Item->text(), QLatin1String(I.Caption));
    EXPECT_EQ(I.Item->shortcut(), I.Shortcut) << I.Caption;
  }
  EXPECT_EQ(Form->File1->title(), "&File");
  EXPECT_EQ(Form->Options1->title(), "&Lex");
  EXPECT_EQ(Form->YaccOptions1->title(), "&Yacc");
  EXPECT_EQ(Form->ImageList1.size(), 7);
  // The count alone would also accept icons whose image failed to load; a null pixmap shows that
  // case.
  for (const QIcon& Icon : Form->ImageList1) EXPECT_FALSE(Icon.pixmap(16, 16).isNull());
}

TEST_F(DocumentTest, SaveOfUntitledAsksForANameAndCancelKeepsItUntitled) {
  Type(Form->MemoLex, "%%");
  EXPECT_TRUE(Form->SaveLexButton->isEnabled());
  EXPECT_TRUE(Form->Save1->isEnabled());
  Script.CancelFile();
  Form->SaveLexButton->click();
  // Exactly one dialog: cancelling is no error, so no message box follows the file dialog.
  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].File.Name, "SaveLexDialog");
  EXPECT_EQ(Script.Shown()[0].File.Filter, "Lex Source Files (*.l)|*.l");
  EXPECT_TRUE(Script.Shown()[0].File.OverwritePrompt);
  EXPECT_TRUE(Form->LexSlot.FileName().isEmpty());
  EXPECT_TRUE(Form->LexSlot.Modified());
}

TEST_F(DocumentTest, NewOnModifiedUntitledAsksAboutUntitledAndCancelledSaveAsCancelsNew) {
  Type(Form->MemoLex, "text");
  // Yes leads to a save, and an untitled document needs a name first, so the file dialog comes
  // second. Cancelling it makes the save fail, and New must then leave the text alone.
  Script.AnswerMessage(mrYes).CancelFile();
  Form->New1->trigger();
  ASSERT_EQ(Script.MessageTexts(), QStringList{Prompt("lex", "Untitled")});
  const TMessageRequest& Box = Script.Shown()[0].Message;
  EXPECT_EQ(Box.Caption, "Confirm");
  EXPECT_EQ(Box.Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(Box.Buttons, unsigned(mbYes | mbNo | mbCancel));
  EXPECT_EQ(Box.DefaultResult, mrYes);
  // Escape counts as Cancel and not as No, so dismissing the box cannot throw the text away.
  EXPECT_EQ(Box.EscapeResult, mrCancel);
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"text"});
  EXPECT_TRUE(Form->LexSlot.Modified());
}

TEST_F(DocumentTest, NewAndOpenOnUnmodifiedDocumentAskNothing) {
  Form->NewYaccButton->click();
  Script.CancelFile();
  Form->OpenYaccButton->click();
  // New ran without any dialog, so the one recorded is the file dialog of Open.
  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].Kind, TScriptedDialogs::TShown::skFile);
}

// Emptying the editor is itself a change and sets the modified flag again, so New has to clear the
// flag after the text. In the other order the new, empty document would count as modified and Save
// would be enabled.
TEST_F(DocumentTest, NewEmptiesAndClearsTheFlagAfterTheClearingChange) {
  WriteBytes(Path("calc.y"), "%token NUM\r\n%%");
  Script.ChooseFile(Path("calc.y"));
  Form->OpenYaccButton->click();
  Type(Form->MemoYacc, "x");
  Script.AnswerMessage(mrNo);
  Form->NewYaccButton->click();
  EXPECT_EQ(Script.MessageTexts(), QStringList{Prompt("yacc", "calc.y")});
  EXPECT_TRUE(Form->MemoYacc->Lines().isEmpty());
  EXPECT_TRUE(Form->YaccSlot.FileName().isEmpty());
  EXPECT_FALSE(Form->SaveYaccButton->isEnabled());
  EXPECT_FALSE(Form->Save1->isEnabled());
  // With the undo history kept, Undo could bring the text of calc.y back into an untitled
  // document.
  EXPECT_FALSE(Form->MemoYacc->isUndoAvailable());
  EXPECT_EQ(ReadBytes(Path("calc.y")), QByteArray("%token NUM\r\n%%"));
}

// No at the prompt gives leave to drop the text but does not drop it yet. The text is replaced
// once a file has been chosen and read, so cancelling the file dialog leaves both text and flag.
TEST_F(DocumentTest, NoAtThePromptThenCancelledOpenKeepsTheTextModified) {
  Type(Form->MemoLex, "keep");
  Script.AnswerMessage(mrNo).CancelFile();
  Form->Open1->trigger();
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"keep"});
  EXPECT_TRUE(Form->LexSlot.Modified());
}

TEST_F(DocumentTest, YesAtThePromptSavesATitledDocument) {
  Script.ChooseFile(Path("scan.l"));
  Type(Form->MemoLex, "a");
  Form->SaveAs1->trigger();
  Type(Form->MemoLex, "b");
  // The document already has a name, so Yes saves without a file dialog, and the queued cancel
  // goes to the dialog of Open.
  Script.AnswerMessage(mrYes).CancelFile();
  Form->OpenLexButton->click();
  EXPECT_EQ(Script.MessageTexts(), QStringList{Prompt("lex", "scan.l")});
  // The "b" was typed in front of the "a".
  EXPECT_EQ(ReadBytes(Path("scan.l")), QByteArray("ba"));
  EXPECT_FALSE(Form->LexSlot.Modified());
}

TEST_F(DocumentTest, OpenDirectoriesAndTheSaveDialogsRememberedPath) {
  WriteBytes(Path("a.l"), "x");
  WriteBytes(Path("b.y"), "y");
  Script.ChooseFile(Path("a.l")).ChooseFile(Path("b.y"));
  Form->OpenLexButton->click();
  Form->OpenYaccButton->click();
  EXPECT_EQ(Script.Shown()[0].File.InitialDir, AppDir);
  // The two pages differ here: after a completed open the Lex dialog has lost its initial
  // directory, while the Yacc dialog still has the program's.
  EXPECT_TRUE(Form->OpenLexDialog.InitialDir().isEmpty());
  EXPECT_EQ(Form->OpenYaccDialog.InitialDir(), AppDir);

  // These answers make entries 2, 3 and 4 of Shown(): a cancelled Open, a Save As to c.l and a
  // cancelled Save As.
  Script.CancelFile().ChooseFile(Path("c.l")).CancelFile();
  Form->OpenLexButton->click();
  EXPECT_TRUE(Script.Shown()[2].File.InitialDir.isEmpty());
  EXPECT_EQ(Script.Shown()[2].File.FileName, Path("a.l"));
  Form->SaveAs1->trigger();  // Lex page is active
  // The save dialog remembers its own last choice, not the document's name: it proposes nothing
  // although a.l is open, and proposes c.l once that has been chosen.
  EXPECT_TRUE(Script.Shown()[3].File.FileName.isEmpty());
  Form->SaveAs1->trigger();
  EXPECT_EQ(Script.Shown()[4].File.FileName, Path("c.l"));
  EXPECT_EQ(Form->LexSlot.FileName(), Path("c.l"));
}

// The editor holds lines, not breaks. The file splits into "%%" and "[a-z]+ ;", and saving joins
// them with CR LF and puts nothing after the last one, so the final LF is gone.
TEST_F(DocumentTest, LoneLfFileComesBackWithCrLfAndNoFinalBreak) {
  WriteBytes(Path("lf.l"), "%%\n[a-z]+ ;\n");
  Script.ChooseFile(Path("lf.l")).ChooseFile(Path("out.l"));
  Form->OpenLexButton->click();
  // Line ends that will be written differently do not count as a change to the document.
  EXPECT_FALSE(Form->LexSlot.Modified());
  Form->SaveAs1->trigger();
  EXPECT_EQ(ReadBytes(Path("out.l")), QByteArray("%%\r\n[a-z]+ ;"));
}

// The text ends at the NUL, as the format has it; what follows is never lost without a word:
// the user is told at once, and a Save over the file asks first.
TEST_F(DocumentTest, FileWithNulShowsTheTextBeforeItAndSaveAsksBeforeDroppingTheRest) {
  // The length is needed because the constructor would otherwise stop at the NUL and give 5 bytes
  // instead of 8. The "e" after \0 is no octal digit, so the escape ends there.
  const QByteArray Bytes("ab\ncd\0ef", 8);
  WriteBytes(Path("nul.l"), Bytes);
  Script.ChooseFile(Path("nul.l")).AnswerMessage(mrOk);
  Form->OpenLexButton->click();
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList({"ab", "cd"}));
  EXPECT_EQ(Script.MessageTexts(),
            QStringList{"The file \"nul.l\" holds a NUL byte in line 2. Only the text before it "
                        "is shown; saving the document over the file would drop the rest."});
  EXPECT_FALSE(Form->LexSlot.Modified());

  Type(Form->MemoLex, "x");
  Script.Clear();
  Script.AnswerMessage(mrNo);
  // No makes Save return false, which tells the caller that nothing was written; the file keeps
  // all 8 bytes and the document its flag.
  EXPECT_FALSE(Form->LexSlot.Save());
  EXPECT_EQ(Script.MessageTexts(),
            QStringList{"The file \"nul.l\" was cut at a NUL byte in line 2 when it was read. "
                        "Saving writes only the text shown and drops the rest of the file. Save "
                        "it anyway?"});
  EXPECT_EQ(ReadBytes(Path("nul.l")), Bytes);
  EXPECT_TRUE(Form->LexSlot.Modified());

  // Saved under another name the file is left alone; asked and agreed, it is written, and the
  // document holds the whole file from then on.
  Script.Clear();
  Script.ChooseFile(Path("other.l"));
  EXPECT_TRUE(Form->LexSlot.SaveAs());
  EXPECT_TRUE(Script.MessageTexts().isEmpty());
  EXPECT_EQ(ReadBytes(Path("nul.l")), Bytes);
  Script.Clear();
  // The save to other.l cleared the modified flag, so reopening brings no save prompt, and the one
  // message to answer is the notice about the NUL.
  Script.ChooseFile(Path("nul.l")).AnswerMessage(mrOk);
  Form->OpenLexButton->click();
  Script.Clear();
  Script.AnswerMessage(mrYes);
  EXPECT_TRUE(Form->LexSlot.Save());
  // The reopened text has no "x", and mid(1) takes it off the literal, which leaves "ab", CR LF,
  // "cd".
  EXPECT_EQ(ReadBytes(Path("nul.l")), QByteArray("xab\r\ncd").mid(1));
  Script.Clear();
  // The file now holds just what the editor shows, so nothing is left to drop and the question
  // must not come again.
  EXPECT_TRUE(Form->LexSlot.Save());
  EXPECT_TRUE(Script.MessageTexts().isEmpty());
}

TEST_F(DocumentTest, Latin1FileIsSavedBackByteForByte) {
  // Neither high byte fits UTF-8 here: E9 would need continuation bytes but is followed by CR, and
  // FF does not occur in UTF-8. The breaks are already CR LF with none at the end, so Save has
  // nothing to convert.
  const QByteArray Bytes("caf\xE9\r\n\xA7 \xFF");
  WriteBytes(Path("latin.y"), Bytes);
  Script.ChooseFile(Path("latin.y"));
  Form->OpenYaccButton->click();
  EXPECT_EQ(Form->MemoYacc->Lines()[0], QStringLiteral("caf") + QChar(0xE9));
  Form->YaccSlot.Save();
  EXPECT_EQ(ReadBytes(Path("latin.y")), Bytes);
}

TEST_F(DocumentTest, FailedSaveKeepsTheOldFileAndTheFlag) {
  // A directory of that name makes the write fail for every user, including root, whom file
  // permissions would not stop.
  ASSERT_TRUE(QDir(Work.path()).mkdir("taken.l"));
  Type(Form->MemoLex, "x");
  Script.ChooseFile(Path("taken.l")).AnswerMessage(mrOk);
  Form->SaveAs1->trigger();
  // Joining the messages makes an unexpected second one visible in the comparison, and the
  // std::string form prints readably when the test fails.
  EXPECT_EQ(Script.MessageTexts().join("|").toStdString(),
            ("Cannot create file " + Path("taken.l") + ": Is a directory.").toStdString());
  const TMessageRequest& Box = Script.Shown()[1].Message;
  EXPECT_EQ(Box.Type, TMsgDlgType::mtError);
  EXPECT_EQ(Box.Buttons, unsigned(mbOK));
  // The document takes the chosen name even though the write failed, so a later Save aims at that
  // path.
  EXPECT_EQ(Form->LexSlot.FileName(), Path("taken.l"));
  EXPECT_TRUE(Form->LexSlot.Modified());
  EXPECT_TRUE(Form->Save1->isEnabled());
}

TEST_F(DocumentTest, FailedSaveFromThePromptStopsTheCommand) {
  ASSERT_TRUE(QDir(Work.path()).mkdir("taken.y"));
  // New1 acts on the active page, so the Yacc page has to be in front for the command to reach
  // this document.
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Type(Form->MemoYacc, "x");
  // The three answers go to the save prompt, the file dialog and the error box. The failed save
  // must stop New before it empties the editor.
  Script.AnswerMessage(mrYes).ChooseFile(Path("taken.y")).AnswerMessage(mrOk);
  Form->New1->trigger();
  EXPECT_EQ(Form->MemoYacc->Lines(), QStringList{"x"});
  EXPECT_TRUE(Form->YaccSlot.Modified());
}

TEST_F(DocumentTest, FailedOpenKeepsTextFlagAndFileName) {
  WriteBytes(Path("good.l"), "good");
  Script.ChooseFile(Path("good.l"));
  Form->OpenLexButton->click();
  Type(Form->MemoLex, "more ");
  Script.AnswerMessage(mrNo).ChooseFile(Path("missing.l")).AnswerMessage(mrOk);
  Form->OpenLexButton->click();
  EXPECT_EQ(
      Script.MessageTexts().last().toStdString(),
      ("Cannot open file " + Path("missing.l") + ": No such file or directory.").toStdString());
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"more good"});
  EXPECT_TRUE(Form->LexSlot.Modified());
  EXPECT_EQ(Form->LexSlot.FileName(), Path("good.l"));
  // Saving once more shows that the slot still writes to good.l and not to the path that failed to
  // open.
  Form->LexSlot.Save();
  EXPECT_EQ(ReadBytes(Path("good.l")), QByteArray("more good"));
}

// What the slot tells the features that follow it, in order, for each file command: any number
// of them may listen, and each hears every signal.
TEST_F(DocumentTest, TheSlotTellsEachFileCommandByItsSignals) {
  TDocumentSlot& Slot = Form->LexSlot;
  QStringList Heard, AlsoHeard;
  // Each call makes its own set of connections to the same slot, so the two lists stand for two
  // independent features.
  const auto Listen = [&Slot](QStringList& Into) {
    QObject::connect(&Slot, &TDocumentSlot::TextReplaced, [&Into] { Into << "replaced"; });
    QObject::connect(&Slot, &TDocumentSlot::NameChanged, [&Into](TNameChange Change) {
      Into << (Change == TNameChange::ncSavedAs ? "named:saved as" : "named:other");
    });
    QObject::connect(&Slot, &TDocumentSlot::FileNamed,
                     [&Into](const QString& Path) { Into << "file:" + FilePart(Path); });
    QObject::connect(&Slot, &TDocumentSlot::Saved, [&Into] { Into << "saved"; });
    QObject::connect(&Slot, &TDocumentSlot::ModifiedChanged,
                     [&Into](bool On) { Into << (On ? "modified" : "unmodified"); });
    QObject::connect(&Slot, &TDocumentSlot::DiskSynced, [&Into] { Into << "synced"; });
  };
  Listen(Heard);
  Listen(AlsoHeard);
  WriteBytes(Path("a.l"), "%%");
  struct TStep {
    const char* Command;
    std::function<void()> Run;
    QStringList Expected;
  };
  // The steps work on one document in turn, so their order matters. Open and New report "modified"
  // first because replacing the text is a change, and then "unmodified" when the flag is cleared.
  // Save As reports neither, since the Save before it left the flag clear. A reload keeps the name
  // and so sends no name signal; New sends the name change but no file, as there is none.
  const std::vector<TStep> Steps{
      {"Open",
       [&] { Open(Slot, Path("a.l")); },
       {"modified", "unmodified", "synced", "replaced", "named:other", "file:a.l"}},
      {"typing", [&] { Form->MemoLex->insert(QStringLiteral("x")); }, {"modified"}},
      {"Save", [&] { Slot.Save(); }, {"unmodified", "synced", "saved"}},
      {"Save As",
       [&] {
         Script.ChooseFile(Path("b.l"));
         Slot.SaveAs();
       },
       {"named:saved as", "synced", "saved", "file:b.l"}},
      {"a reload", [&] { Slot.Reload(); }, {"modified", "unmodified", "synced", "replaced"}},
      {"New", [&] { Slot.New(); }, {"modified", "unmodified", "synced", "replaced", "named:other"}},
  };
  for (const TStep& Step : Steps) {
    Heard.clear();
    AlsoHeard.clear();
    Step.Run();
    EXPECT_EQ(Heard, Step.Expected) << Step.Command;
    EXPECT_EQ(AlsoHeard, Heard) << Step.Command;
  }
}

TEST_F(DocumentTest, Save1FollowsTheActivePage) {
  Type(Form->MemoYacc, "y");
  EXPECT_TRUE(Form->Save1->isEnabled());  // whichever page is active
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  EXPECT_TRUE(Form->Save1->isEnabled());
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  // Changing the page sets the item anew from the document now in front: Lex is unmodified, so it
  // goes off although Yacc still has unsaved text.
  EXPECT_FALSE(Form->Save1->isEnabled());
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Script.ChooseFile(Path("p.y"));
  Form->Save1->trigger();
  EXPECT_FALSE(Form->Save1->isEnabled());
  EXPECT_FALSE(Form->SaveYaccButton->isEnabled());
}

TEST_F(DocumentTest, CloseAsksLexThenYaccAndCancelKeepsTheWindowOpen) {
  Form->show();
  Type(Form->MemoLex, "l");
  Type(Form->MemoYacc, "y");
  Script.AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->close());
  // Cancel at the first question ends the closing, so Yacc is not asked about.
  EXPECT_EQ(Script.MessageTexts(), QStringList{Prompt("lex", "Untitled")});
  Script.Clear();
  // With Yacc in front the questions must still come in the order Lex, Yacc.
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Script.AnswerMessage(mrNo).AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(Script.MessageTexts(),
            QStringList({Prompt("lex", "Untitled"), Prompt("yacc", "Untitled")}));
  EXPECT_EQ(Form->MemoLex->Lines(), QStringList{"l"});
  // No for Lex must not clear its flag, because the window may still stay open, as it does here.
  // The next close therefore asks about both documents again.
  EXPECT_TRUE(Form->LexSlot.Modified());
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc);
  Script.Clear();
  Script.AnswerMessage(mrNo).AnswerMessage(mrNo);
  EXPECT_TRUE(Form->close());
}

TEST_F(DocumentTest, CloseWithNothingModifiedAsksNothing) {
  Form->show();
  EXPECT_TRUE(Form->close());
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(DocumentTest, EndingTheSessionAsksLikeClosingAndKeepsTheSettingsWhenAllowed) {
  const QString Store = Form->LMDIniCtrl->FileName();
  // With the file removed first, its presence later proves that the query wrote it.
  QFile::remove(Store);
  Type(Form->MemoYacc, "y");
  Script.AnswerMessage(mrCancel);
  EXPECT_FALSE(Feature<TDesktopFeature>(*Form).QueryEndSession());
  EXPECT_EQ(Script.MessageTexts(), QStringList{Prompt("yacc", "Untitled")});
  // A refused end of session must not store the settings.
  EXPECT_FALSE(QFile::exists(Store));

  {
    QDialog Busy(Form.get());  // a compile or a dialog in progress: nothing is asked
    Busy.setModal(true);
    // A modal dialog blocks the window only once it is shown. The block around it destroys it
    // again, so that the query below is not refused too.
    Busy.show();
    Script.Clear();
    EXPECT_FALSE(Feature<TDesktopFeature>(*Form).QueryEndSession());
    EXPECT_TRUE(Script.Shown().empty());
  }

  Script.AnswerMessage(mrNo);
  EXPECT_TRUE(Feature<TDesktopFeature>(*Form).QueryEndSession());
  EXPECT_TRUE(ReadBytes(Store).contains("TabSize=2"));
}

TEST_F(DocumentTest, EndingTheSessionWithoutInteractionStillKeepsTheSettings) {
  const QString Store = Form->LMDIniCtrl->FileName();
  QFile::remove(Store);
  Type(Form->MemoLex, "l");
  // With false no question may be put, so the modified Lex document does not hold up the session
  // and the answer is true.
  EXPECT_TRUE(Feature<TDesktopFeature>(*Form).QueryEndSession(false));
  EXPECT_TRUE(Script.Shown().empty());
  EXPECT_TRUE(ReadBytes(Store).contains("TabSize=2"));
  EXPECT_TRUE(ReadBytes(Store).contains("WindowWidth="));  // the workbench's own values too
}

// The last character is compared with the full stop, 2E hex, and a stop is added when it is
// greater: "l", "?" (3F) and "/" (2F) get one, while "!" (21), "-" (2D) and the stop itself do
// not. An empty text stays empty, as it has no last character.
TEST(ErrorReport, AddsAFullStopWhenTheLastCharacterSortsAfterIt) {
  EXPECT_EQ(ErrorReportText("Cannot open file a.l"), "Cannot open file a.l.");
  EXPECT_EQ(ErrorReportText("Done."), "Done.");
  EXPECT_EQ(ErrorReportText("Why?"), "Why?.");
  EXPECT_EQ(ErrorReportText("dir/"), "dir/.");
  EXPECT_EQ(ErrorReportText("Stop!"), "Stop!");
  EXPECT_EQ(ErrorReportText("a-"), "a-");
  EXPECT_EQ(ErrorReportText(""), "");
}

TEST(ErrorReport, GuardShowsTheErrorAndReturnsFalse) {
  // These tests run without the window fixture, so the scripted dialogs are set up here, before
  // Guard shows its box.
  TScriptedDialogs Script;
  Script.AnswerMessage(mrOk);
  // Guard runs the function, turns an exception into an error box and reports false. The box text
  // goes through the full stop rule, so "broken" becomes "broken."
  EXPECT_FALSE(Guard([] { throw std::runtime_error("broken"); }));
  ASSERT_EQ(Script.MessageTexts(), QStringList{"broken."});
  EXPECT_EQ(Script.Shown()[0].Message.Type, TMsgDlgType::mtError);
  EXPECT_EQ(Script.Shown()[0].Message.Caption, "Zarn");
  // A function that returns normally gives true, and no answer is queued because no box should
  // appear.
  EXPECT_TRUE(Guard([] {}));
}

}  // namespace
