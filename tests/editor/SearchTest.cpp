// Find, replace, search again and go to line, driven through the scripted dialogs.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "DCMemo.h"
#include "Errors.h"
#include "MemoSearch.h"
#include "ScriptedDialogs.h"
#include "SearchDialogs.h"
#include "SearchHistory.h"

namespace {

// What a test fills in a find or replace dialog; every choice is set, by default to the first one.
struct TFill {
  // The defaults let a test name only what it changes, as in {.Find = "ab", .Entire = true}.
  // Designated initializers must follow the order of the fields, so moving a field breaks the
  // tests that name it.
  QString Find{};
  QString Replace{};
  bool CaseSensitive = false;
  bool WholeWords = false;
  bool Backward = false;
  bool Selected = false;
  bool Entire = false;
  bool Prompt = false;
};

// Finds a control by object name and type; a mismatch in either gives null and a failure that
// names the control. EXPECT_NE is used because the ASSERT macros need a function that returns
// void.
template <class T>
T* Control(QDialog& Dialog, const char* Name) {
  T* Found = Dialog.findChild<T*>(QLatin1String(Name));
  EXPECT_NE(Found, nullptr) << Name;
  return Found;
}

// A modal answer that fills the dialog and ends it with Result.
std::function<int(QDialog&)> Fill(TFill F, int Result = mrOk) {
  // F and Result are captured by value: the answer runs later, when the search opens the dialog,
  // and by then the arguments of Fill are gone.
  return [F, Result](QDialog& Dialog) {
    Control<QComboBox>(Dialog, "TextToFind")->setEditText(F.Find);
    Control<QCheckBox>(Dialog, "CaseSensitive")->setChecked(F.CaseSensitive);
    Control<QCheckBox>(Dialog, "WholeWords")->setChecked(F.WholeWords);
    // Checking one radio button of a pair clears the other. Each pair is set every time because a
    // dialog opens with the choices of the last confirmed search.
    Control<QRadioButton>(Dialog, F.Backward ? "Backward" : "Forward")->setChecked(true);
    Control<QRadioButton>(Dialog, F.Selected ? "SelectedText" : "Global")->setChecked(true);
    Control<QRadioButton>(Dialog, F.Entire ? "EntireScope" : "FromCursor")->setChecked(true);
    // For a find dialog the Replace and Prompt fields are ignored.
    if (Dialog.objectName() == QLatin1String("ReplDialog")) {
      Control<QComboBox>(Dialog, "ReplaceWith")->setEditText(F.Replace);
      Control<QCheckBox>(Dialog, "PromptOnReplace")->setChecked(F.Prompt);
    }
    return Result;
  };
}

class SearchTest : public testing::Test {
 protected:
  void SetUp() override {
    Editor.setUtf8(true);  // as the source editor is
    // The options are shared by all searches and the histories are stored outside the process, so
    // both would carry over into the next test and make the results depend on the order of the
    // tests.
    SharedSearchOptions() = TSearchOptions{};
    QSettings(QStringLiteral("Zarn"), QStringLiteral("ZarnSearch")).clear();
  }

  // Text with the caret marked by "|" and, optionally, the selection by "[" and "]" (the caret
  // then at the "]" unless "|" is given as well; the anchor at the other mark).
  void SetText(QsciScintilla& Editor, QString Text) {
    // The caret mark is looked up while the brackets are still in the text, so that its place can
    // be compared with the closing one. In "ab [|ab] ab" the caret mark is at 4 and "]" at 7, so
    // the caret belongs at the start. Each mark is removed before the next is looked up, which
    // makes Open 3 and Close 5, both places in the plain text.
    const qsizetype CaretChar = Text.indexOf(QLatin1Char('|'));
    const bool CaretAtStart = CaretChar >= 0 && CaretChar < Text.indexOf(QLatin1Char(']'));
    Text.remove(QLatin1Char('|'));
    qsizetype Open = Text.indexOf(QLatin1Char('['));
    Text.remove(QLatin1Char('['));
    qsizetype Close = Text.indexOf(QLatin1Char(']'));
    Text.remove(QLatin1Char(']'));
    Editor.setText(Text);
    // Scintilla counts positions in bytes, so a character index is turned into the UTF-8 length of
    // the text before it; in 8-bit mode the two are equal. A negative index means the mark is
    // absent and passes through unchanged.
    const auto Byte = [&](qsizetype Index) {
      return Index < 0 ? Index : (Editor.isUtf8() ? Text.left(Index).toUtf8().size() : Index);
    };
    Open = Byte(Open);
    Close = Byte(Close);
    // This place holds only for a text without brackets, since removing a bracket before it would
    // shift it. It is used in just that case.
    const qsizetype Caret = Byte(CaretChar);
    if (Open >= 0) {
      // SCI_SETSEL takes the anchor first and the caret second, so swapping the two ends turns the
      // selection round.
      Editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, CaretAtStart ? Close : Open,
                           static_cast<long>(CaretAtStart ? Open : Close));
    } else {
      Editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                           static_cast<unsigned long>(Caret >= 0 ? Caret : 0));
    }
  }

  // The text with the caret "|" and a selection "[...]" marked.
  static QString Marked(QsciScintilla& Editor) {
    QString Text = Editor.text();
    // The reverse of Byte in SetText: the number of characters in the text up to a byte position.
    const auto Char = [&](long Byte) { return Editor.text(0, static_cast<int>(Byte)).size(); };
    const qsizetype Anchor = Char(Editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR));
    const qsizetype Caret = Char(Editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    if (Anchor == Caret) return Text.insert(Caret, QLatin1Char('|'));
    const qsizetype Low = std::min(Anchor, Caret);
    const qsizetype High = std::max(Anchor, Caret);
    // The higher mark goes in first, so the lower index still fits. With 3 to 5 selected and the
    // caret at 5, "ab ab" becomes "ab ab|]" and then "ab [ab|]".
    Text.insert(High, Caret == High ? QStringLiteral("|]") : QStringLiteral("]"));
    Text.insert(Low, Caret == Low ? QStringLiteral("[|") : QStringLiteral("["));
    return Text;
  }

  // The editor stands before the search that is built on it, as members are constructed in this
  // order and destroyed in reverse.
  QsciScintilla Editor;
  TMemoSearch Search{Editor};
};

// One find: the text before (marks as in SetText), the dialog's choices, the text after.
struct TFindCase {
  const char* Name;
  const char* Before;
  TFill Choices;
  const char* After;  // nullptr: not found
};

// GoogleTest calls this to describe a parameter; without it, the bytes of the struct would be
// printed.
void PrintTo(const TFindCase& Case, std::ostream* Out) { *Out << Case.Name; }

// SearchTest is a plain fixture, so the parameter interface is added as a second base.
class FindCases : public SearchTest, public testing::WithParamInterface<TFindCase> {};

TEST_P(FindCases, SelectsTheMatchOrSaysNotFound) {
  const TFindCase& Case = GetParam();
  SetText(Editor, QString::fromUtf8(Case.Before));
  TScriptedDialogs Script;
  Script.AnswerModal(Fill(Case.Choices));
  // The answer must be in the script before the search starts, because Find returns only after its
  // dialog and its message have been answered.
  if (!Case.After) Script.AnswerMessage(mrOk);
  Search.Find(false);
  if (Case.After) {
    EXPECT_EQ(Marked(Editor), QString::fromUtf8(Case.After));
    EXPECT_TRUE(Script.MessageTexts().isEmpty());
  } else {
    EXPECT_EQ(Script.MessageTexts(),
              QStringList{QStringLiteral("Search string '%1' not found").arg(Case.Choices.Find)});
    const TMessageRequest& Shown = Script.Shown().back().Message;
    EXPECT_EQ(Shown.Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(Shown.Buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(Shown.Caption, QGuiApplication::applicationDisplayName());
    // Only the text is compared here: the expression strips the marks from both sides, so a failed
    // search may leave the caret or selection anywhere.
    EXPECT_EQ(Marked(Editor).remove(QRegularExpression("[\\[\\]|]")),
              QString::fromUtf8(Case.Before).remove(QRegularExpression("[\\[\\]|]")));
  }
}

// A search from the cursor doesn't wrap round: in "ab ab a|b" the caret stands at 7, inside the
// last match, so going forward finds nothing. In a selection a match must lie wholly inside, so
// "[x a]b" holds no "ab". For whole words, digits, the underscore and letters such as ß count as
// part of a word, while « and » end one. The first field becomes part of the test's name, so it
// must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Find, FindCases,
    testing::Values(
        TFindCase{"ForwardFromCursor", "ab ab a|b", {.Find = "ab"}, nullptr},
        TFindCase{"ForwardFromCursorFindsNext", "ab |ab ab", {.Find = "ab"}, "ab [ab|] ab"},
        TFindCase{"EntireScopeStartsAtTheTop",
                  "ab ab |ab",
                  {.Find = "ab", .Entire = true},
                  "[ab|] ab ab"},
        TFindCase{"BackwardEndsBeforeTheCaret",
                  "ab ab a|b",
                  {.Find = "ab", .Backward = true},
                  "ab [|ab] ab"},
        // A match found before (the selection) is passed over when the direction turns.
        TFindCase{"BackwardPassesTheSelection",
                  "ab [ab] ab",
                  {.Find = "ab", .Backward = true},
                  "[|ab] ab ab"},
        TFindCase{"ForwardPassesTheSelection", "ab [|ab] ab", {.Find = "ab"}, "ab ab [ab|]"},
        TFindCase{"BackwardEntireScopeStartsAtTheEnd",
                  "|ab ab ab",
                  {.Find = "ab", .Backward = true, .Entire = true},
                  "ab ab [|ab]"},
        TFindCase{"CaseInsensitive", "|x Begin", {.Find = "BEGIN"}, "x [Begin|]"},
        TFindCase{"CaseSensitive",
                  "|BEGIN begin Begin",
                  {.Find = "Begin", .CaseSensitive = true},
                  "BEGIN begin [Begin|]"},
        TFindCase{
            "CaseSensitiveNotFound", "|BEGIN", {.Find = "begin", .CaseSensitive = true}, nullptr},
        TFindCase{
            "WholeWords", "|ifx x_if if(", {.Find = "if", .WholeWords = true}, "ifx x_if [if|]("},
        TFindCase{"WholeWordsBackward",
                  "if( x_if ifx|",
                  {.Find = "if", .WholeWords = true, .Backward = true},
                  "[|if]( x_if ifx"},
        TFindCase{
            "WholeWordsDigitsCount", "|a1 1a a", {.Find = "a", .WholeWords = true}, "a1 1a [a|]"},
        TFindCase{"WholeWordsNotFound", "|ifx xif", {.Find = "if", .WholeWords = true}, nullptr},
        // Letters of other scripts are word characters too, on either side.
        TFindCase{"WholeWordsNonAsciiLetters",
                  "|Größe éGr Gr",
                  {.Find = "Gr", .WholeWords = true},
                  "Größe éGr [Gr|]"},
        TFindCase{"WholeWordsNonAsciiPunctuation",
                  "|Grün «Gr»",
                  {.Find = "Gr", .WholeWords = true},
                  "Grün «[Gr|]»"},
        TFindCase{"SelectedTextOnly",
                  "ab [x ab x] ab",
                  {.Find = "ab", .Selected = true, .Entire = true},
                  "ab x [ab|] x ab"},
        TFindCase{"SelectedTextBackward",
                  "ab [x ab ab x] ab",
                  {.Find = "ab", .Backward = true, .Selected = true, .Entire = true},
                  "ab x ab [|ab] x ab"},
        TFindCase{"SelectedTextHoldsNoMatch",
                  "ab [x a]b",
                  {.Find = "ab", .Selected = true, .Entire = true},
                  nullptr},
        TFindCase{
            "SelectedTextWithNothingSelected", "|ab", {.Find = "ab", .Selected = true}, nullptr},
        TFindCase{"AcrossLines", "one\n|two\nthree two", {.Find = "two"}, "one\n[two|]\nthree two"},
        TFindCase{"NonAscii", "|groß Größe", {.Find = "größe"}, "groß [Größe|]"}),
    [](const testing::TestParamInfo<TFindCase>& Info) { return std::string(Info.param.Name); });

TEST_F(SearchTest, EightBitTextIsSearchedAndReplacedByItsBytes) {
  // The mode is switched before SetText, which reads it to turn the marks into positions.
  Editor.setUtf8(false);
  SetText(Editor, QStringLiteral("|\u00e4x \u00e4 x\u00e4"));
  TScriptedDialogs Script;
  Script.AnswerModal(
      Fill({.Find = QStringLiteral("\u00e4"), .Replace = QStringLiteral("\u00f6\u00f6")}, mrAll));
  Search.Replace(false);
  EXPECT_EQ(Editor.text(), QStringLiteral("\u00f6\u00f6x \u00f6\u00f6 x\u00f6\u00f6"));
  // One byte for each character: six ö, two x and two spaces. In UTF-8 the same text would take
  // 16.
  EXPECT_EQ(Editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), 10);
}

TEST_F(SearchTest, DialogsCarryTheirControlsAndCaptions) {
  TScriptedDialogs Script;
  // Answers are used in the order they are added: this one meets the find dialog, the next one the
  // replace dialog.
  Script.AnswerModal([](QDialog& Dialog) {
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Find Text"));
    EXPECT_FALSE(Control<QCheckBox>(Dialog, "RegularExpressions")->isEnabled());
    EXPECT_EQ(Control<QCheckBox>(Dialog, "RegularExpressions")->text(),
              QStringLiteral("Regular e&xpressions"));
    // Asked of the dialog directly, since Control would report the missing button as a failure.
    EXPECT_EQ(Dialog.findChild<QPushButton*>(QStringLiteral("ReplaceAllButton")), nullptr);
    return mrCancel;
  });
  Script.AnswerModal([](QDialog& Dialog) {
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Replace Text"));
    EXPECT_FALSE(Control<QCheckBox>(Dialog, "RegularExpressions")->isEnabled());
    EXPECT_EQ(Control<QPushButton>(Dialog, "ReplaceAllButton")->text(),
              QStringLiteral("Replace &All"));
    EXPECT_EQ(Control<QCheckBox>(Dialog, "PromptOnReplace")->text(),
              QStringLiteral("&Prompt on replace"));
    // The real buttons end the dialog with the codes the search reads.
    Control<QComboBox>(Dialog, "TextToFind")->setEditText(QStringLiteral("x"));
    Control<QPushButton>(Dialog, "ReplaceAllButton")->click();
    EXPECT_EQ(Dialog.result(), mrAll);
    Control<QPushButton>(Dialog, "OkButton")->click();
    EXPECT_EQ(Dialog.result(), mrOk);
    Dialog.reject();
    EXPECT_EQ(Dialog.result(), mrCancel);
    return mrCancel;
  });
  SetText(Editor, "|x");
  Search.Find(false);
  Search.Replace(false);
  // Both dialogs were answered with cancel, so neither the text nor the caret may have moved,
  // although x would have been found.
  EXPECT_EQ(Marked(Editor), QStringLiteral("|x"));
}

TEST_F(SearchTest, TabRunsThroughTheReplaceDialogInTheOrderItIsLaidOut) {
  TReplDialog Dialog;
  QStringList Order;
  QWidget* W = Dialog.findChild<QWidget*>(QStringLiteral("TextToFind"));
  // The focus chain is a ring that starts and ends at the same widget, so the stop condition can
  // be tested only after the first step. Widgets without a name, or that Tab doesn't reach, are
  // left out of the list.
  do {
    if ((W->focusPolicy() & Qt::TabFocus) && !W->objectName().isEmpty()) Order << W->objectName();
    W = W->nextInFocusChain();
  } while (W->objectName() != QLatin1String("TextToFind"));
  EXPECT_EQ(Order, (QStringList{"TextToFind", "ReplaceWith", "CaseSensitive", "WholeWords",
                                "RegularExpressions", "PromptOnReplace", "Forward", "Backward",
                                "Global", "SelectedText", "FromCursor", "EntireScope", "OkButton",
                                "ReplaceAllButton", "CancelButton"}));
}

// The choices filled in must not reach the shared options or the history unless the dialog is
// confirmed; otherwise a later search again would look for a text the user gave up.
TEST_F(SearchTest, CancelLeavesTextAndOptionsAlone) {
  SetText(Editor, "|ab ab");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "ab", .CaseSensitive = true}, mrCancel));
  Search.Find(false);
  EXPECT_EQ(Marked(Editor), QStringLiteral("|ab ab"));
  EXPECT_TRUE(SharedSearchOptions().FindText.isEmpty());
  EXPECT_FALSE(SharedSearchOptions().CaseSensitive);
  EXPECT_TRUE(TSearchHistory::FindTexts().isEmpty());
}

// The answers to the prompts, the text after.
struct TPromptCase {
  const char* Name;
  int Result;  // mrOk: Replace, mrAll: Replace All
  // One answer for each question expected, in order.
  std::vector<int> Answers;
  const char* After;
};

void PrintTo(const TPromptCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PromptCases : public SearchTest, public testing::WithParamInterface<TPromptCase> {};

TEST_P(PromptCases, AsksBeforeEachReplacement) {
  const TPromptCase& Case = GetParam();
  SetText(Editor, "|a1 a2 a3 a4");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "a", .Replace = "bb", .Prompt = true}, Case.Result));
  for (int Answer : Case.Answers) Script.AnswerMessage(Answer);
  Search.Replace(false);
  EXPECT_EQ(Editor.text(), QString::fromUtf8(Case.After));
  // As many questions as answers: a replacement that asked once more after Yes, Cancel or All had
  // settled the matter would make the lists differ.
  const QStringList Asked(Case.Answers.size(), QStringLiteral("Replace this occurence of 'a'?"));
  EXPECT_EQ(Script.MessageTexts(), Asked);
  for (const auto& Shown : Script.Shown()) {
    // The replace dialog is in the same list and has no message to check.
    if (Shown.Kind != TScriptedDialogs::TShown::skMessage) continue;
    EXPECT_EQ(Shown.Message.Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Shown.Message.Buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel | mbAll));
  }
}

// The two buttons differ only after a Yes: Replace stops there, while Replace All goes on to the
// next match. No passes on to the next match in both, and All replaces the current match and the
// rest without asking. So No, then All, leaves a1 and gives bb2 bb3 bb4. Cancel keeps what was
// replaced before it. The replacement is longer than the match, so later matches shift as the text
// grows.
INSTANTIATE_TEST_SUITE_P(
    Replace, PromptCases,
    testing::Values(
        TPromptCase{"AllYesNoYesNo", mrAll, {mrYes, mrNo, mrYes, mrNo}, "bb1 a2 bb3 a4"},
        TPromptCase{"AllNoThenAll", mrAll, {mrNo, mrAll}, "a1 bb2 bb3 bb4"},
        TPromptCase{"AllYesThenCancel", mrAll, {mrYes, mrCancel}, "bb1 a2 a3 a4"},
        TPromptCase{"AllCancelAtOnce", mrAll, {mrCancel}, "a1 a2 a3 a4"},
        TPromptCase{"OneYesEnds", mrOk, {mrYes}, "bb1 a2 a3 a4"},
        TPromptCase{"OneNoGoesOn", mrOk, {mrNo, mrNo, mrYes}, "a1 a2 bb3 a4"},
        TPromptCase{"OneAllReplacesTheRest", mrOk, {mrNo, mrAll}, "a1 bb2 bb3 bb4"}),
    [](const testing::TestParamInfo<TPromptCase>& Info) { return std::string(Info.param.Name); });

TEST_F(SearchTest, PromptSelectsEachMatchBeforeAsking) {
  SetText(Editor, "|x a y a");
  QStringList SeenWhenAsked;
  // Records how the editor looks at the moment of each question, then lets the base class give the
  // scripted answer. A local class can't use the test's local variables, so it gets pointers to
  // them.
  struct TSpy : TScriptedDialogs {
    QsciScintilla* Editor = nullptr;
    QStringList* Seen = nullptr;
    int MessageDlg(const TMessageRequest& Request) override {
      *Seen << Marked(*Editor);
      return TScriptedDialogs::MessageDlg(Request);
    }
  } Script;
  Script.Editor = &Editor;
  Script.Seen = &SeenWhenAsked;
  Script.AnswerModal(Fill({.Find = "a", .Replace = "b", .Prompt = true}, mrAll));
  Script.AnswerMessage(mrNo).AnswerMessage(mrYes);
  Search.Replace(false);
  // After the No the first match stays as it was and the second is selected.
  EXPECT_EQ(SeenWhenAsked, (QStringList{"x [a|] y a", "x a y [a|]"}));
  // After the Yes the caret stands behind the new text, with nothing selected.
  EXPECT_EQ(Marked(Editor), QStringLiteral("x a y b|"));
}

// The replacement contains the text searched for, so the search must go on behind each inserted
// piece; starting inside it would find the same letter again without end. The case is ignored,
// which is why A is replaced too, and the entire scope reaches the matches before the caret.
TEST_F(SearchTest, ReplaceAllIsOneUndoStepAndKeepsTheRest) {
  SetText(Editor, "A a\nxa|A\naaa");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "a", .Replace = "[a]", .Entire = true}, mrAll));
  Search.Replace(false);
  EXPECT_EQ(Editor.text(), QStringLiteral("[a] [a]\nx[a][a]\n[a][a][a]"));
  EXPECT_TRUE(Script.MessageTexts().isEmpty());
  // A single undo must bring back all seven letters.
  Editor.undo();
  EXPECT_EQ(Editor.text(), QStringLiteral("A a\nxaA\naaa"));
}

// The block must grow with its replacements. It starts as 3 to 8; the first replacement adds two
// characters, which moves the second match to 8 to 10 and the block's end to 10. With the old end
// the second match would be missed, and the last "ab" must stay outside.
TEST_F(SearchTest, ReplaceAllStaysInsideTheSelectionAndRaisesOneChange) {
  SetText(Editor, "ab [ab ab] ab");
  QSignalSpy Changes(&Editor, &QsciScintilla::textChanged);
  TScriptedDialogs Script;
  Script.AnswerModal(
      Fill({.Find = "ab", .Replace = "abab", .Selected = true, .Entire = true}, mrAll));
  Search.Replace(false);
  EXPECT_EQ(Editor.text(), QStringLiteral("ab abab abab ab"));
  // Two replacements, but listeners hear of one change.
  EXPECT_EQ(Changes.count(), 1);
}

// Going backward from 5, the search meets the second match and then the first; the one behind the
// caret is out of reach. The caret ends before the last text put in, ready to go on in the same
// direction.
TEST_F(SearchTest, ReplaceAllBackwardFromCursor) {
  SetText(Editor, "ab ab| ab");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "ab", .Replace = "X", .Backward = true}, mrAll));
  Search.Replace(false);
  EXPECT_EQ(Marked(Editor), QStringLiteral("|X X ab"));
}

// An empty replacement is a valid choice and removes each match.
TEST_F(SearchTest, ReplaceWithEmptyTextDeletes) {
  SetText(Editor, "|a-b-c");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "-", .Replace = ""}, mrAll));
  Search.Replace(false);
  EXPECT_EQ(Editor.text(), QStringLiteral("abc"));
}

// Replace All with no match at all gives the same message as a find. The quote in the search text
// goes into the message as it is.
TEST_F(SearchTest, ReplaceNotFoundSaysSo) {
  SetText(Editor, "|abc");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "x'y", .Replace = "z"}, mrAll));
  Script.AnswerMessage(mrOk);
  Search.Replace(false);
  EXPECT_EQ(Script.MessageTexts(), QStringList{"Search string 'x'y' not found"});
  EXPECT_EQ(Editor.text(), QStringLiteral("abc"));
}

// Both searches read the same shared options, so a text searched in one editor can be repeated in
// the other, each from its own caret.
TEST_F(SearchTest, SearchAgainRepeatsTheLastFindInEitherEditor) {
  SetText(Editor, "|ab AB ab");
  QsciScintilla Other;
  SetText(Other, "|xx ab");
  TMemoSearch OtherSearch(Other);
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "ab", .CaseSensitive = true, .Entire = true}));
  Search.Find(false);
  EXPECT_EQ(Marked(Editor), QStringLiteral("[ab|] AB ab"));
  // Search again goes on from the cursor, with the case still respected.
  Search.SearchAgain();
  // The entire scope counts for the first search only; starting at the top again would select the
  // same match for ever. AB is passed over because of its case.
  EXPECT_EQ(Marked(Editor), QStringLiteral("ab AB [ab|]"));
  OtherSearch.SearchAgain();
  EXPECT_EQ(Marked(Other), QStringLiteral("xx [ab|]"));
  Script.AnswerMessage(mrOk);
  Search.SearchAgain();
  EXPECT_EQ(Script.MessageTexts(), QStringList{"Search string 'ab' not found"});
  // A search that finds nothing leaves the last match selected.
  EXPECT_EQ(Marked(Editor), QStringLiteral("ab AB [ab|]"));
}

// In "Selected text" search again stays in the block the dialog was confirmed on, moved with
// the edits since, not in the match the search selected: it finds the block's next match and
// none past its end.
TEST_F(SearchTest, SearchAgainInSelectedTextKeepsTheChosenBlock) {
  // Selected downwards, the caret at the block's end: "From cursor" still means the block.
  SetText(Editor, "ab [ab x ab|] ab");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "ab", .Selected = true}));
  Search.Find(false);
  EXPECT_EQ(Marked(Editor), QStringLiteral("ab [ab|] x ab ab"));
  Editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 7);  // an edit inside the block
  // The block was 3 to 10; two characters put in at 7 move its end to 12 and its second match to
  // 10 to 12.
  Editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 2, "yy");
  // Selects the first match again, as the search had left it, so that the next search starts
  // behind it.
  Editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, 3, 5);
  Search.SearchAgain();
  EXPECT_EQ(Marked(Editor), QStringLiteral("ab ab xyy [ab|] ab"));
  Script.AnswerMessage(mrOk);
  // One more "ab" follows at 13, but it is past the block's end at 12, so the search must report
  // nothing found.
  Search.SearchAgain();
  EXPECT_EQ(Script.MessageTexts(), QStringList{"Search string 'ab' not found"});

  // A Global search forgets the block.
  Script.AnswerModal(Fill({.Find = "ab", .Entire = true}));
  // From the top the four matches are at 0, 3, 10 and 13. This find takes the first and the three
  // repeats the others, the last of them outside the former block.
  Search.Find(false);
  Search.SearchAgain();
  Search.SearchAgain();
  Search.SearchAgain();
  EXPECT_EQ(Marked(Editor), QStringLiteral("ab ab xyy ab [ab|]"));
}

// Search again repeats the kind of the last confirmed search as well as its text. A single Replace
// leaves the caret behind the new text, so each repeat replaces the next match.
TEST_F(SearchTest, SearchAgainRepeatsTheLastReplace) {
  SetText(Editor, "|a a a");
  QsciScintilla Other;
  SetText(Other, "|a a");
  TMemoSearch OtherSearch(Other);
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "a", .Replace = "b"}, mrOk));
  Search.Replace(false);
  EXPECT_EQ(Marked(Editor), QStringLiteral("b| a a"));
  Search.SearchAgain();
  EXPECT_EQ(Marked(Editor), QStringLiteral("b b| a"));
  OtherSearch.SearchAgain();
  // The other editor has had no replace of its own, yet repeats the one made here.
  EXPECT_EQ(Marked(Other), QStringLiteral("b| a"));
  // A find made since takes over: search again finds, it does not replace.
  Script.AnswerModal(Fill({.Find = "a"}));
  Search.Find(false);
  EXPECT_EQ(Marked(Editor), QStringLiteral("b b [a|]"));
  Script.AnswerMessage(mrOk);
  Search.SearchAgain();
  // The match found last is still an a: the repeat looked for another one and replaced nothing.
  EXPECT_EQ(Editor.text(), QStringLiteral("b b a"));
  EXPECT_EQ(Script.MessageTexts(), QStringList{"Search string 'a' not found"});
}

// Cancelling a question ends that run but doesn't undo the confirmed dialog, so its text,
// replacement and prompt are still there to be repeated.
TEST_F(SearchTest, SearchAgainRepeatsReplaceAllWithItsPrompt) {
  SetText(Editor, "|a a");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "a", .Replace = "b", .Prompt = true}, mrAll));
  Script.AnswerMessage(mrCancel);
  Search.Replace(false);
  EXPECT_EQ(Editor.text(), QStringLiteral("a a"));
  // The question had selected the first match, and a search from the cursor would pass over it, so
  // the caret goes back to the start.
  Editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
  Script.AnswerMessage(mrYes).AnswerMessage(mrYes);
  Search.SearchAgain();
  EXPECT_EQ(Editor.text(), QStringLiteral("b b"));
  // One question in the cancelled run and two in the repeated one.
  EXPECT_EQ(Script.MessageTexts().size(), 3);
}

// With no text to repeat, search again opens the find dialog, and the search then runs as if it
// had been asked for directly.
TEST_F(SearchTest, SearchAgainWithNothingSearchedAsksForTheText) {
  SetText(Editor, "|x ab");
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "ab"}));
  Search.SearchAgain();
  EXPECT_EQ(Marked(Editor), QStringLiteral("x [ab|]"));
}

TEST_F(SearchTest, DialogsOpenWithTheTextAtTheCursorAndTheLastChoices) {
  SharedSearchOptions().FindText = QStringLiteral("last");
  SharedSearchOptions().WholeWords = true;
  SharedSearchOptions().Backward = true;
  struct TOpen {
    const char* Text;
    bool AtCursor;
    const char* Shown;
  };
  // A caret inside a word or right at its end offers that word, and a selection within one line is
  // offered as it is, even with a blank in it. A selection across lines, a caret among blanks or a
  // call that doesn't ask for the text at the cursor falls back to the last text searched.
  const TOpen Cases[] = {
      {"one tw|o three", true, "two"},     {"one two| three", true, "two"},
      {"one [two th]ree", true, "two th"}, {"o[ne\ntw]o", true, "last"},
      {"one  |  two", true, "last"},       {"one tw|o three", false, "last"},
  };
  for (const TOpen& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    SetText(Editor, Case.Text);
    TScriptedDialogs Script;
    QString Shown;
    bool Whole = false;
    bool Backward = false;
    // Captured by reference, as the answer runs within the call to Replace below, while these
    // variables still exist.
    Script.AnswerModal([&](QDialog& Dialog) {
      Shown = Control<QComboBox>(Dialog, "TextToFind")->currentText();
      Whole = Control<QCheckBox>(Dialog, "WholeWords")->isChecked();
      Backward = Control<QRadioButton>(Dialog, "Backward")->isChecked();
      return mrCancel;
    });
    Search.Replace(Case.AtCursor);
    EXPECT_EQ(Shown, QString::fromUtf8(Case.Shown));
    EXPECT_TRUE(Whole);
    EXPECT_TRUE(Backward);
  }
}

TEST_F(SearchTest, FindTextAtCursorSearchesOnFromTheCursor) {
  SetText(Editor, "Foo f|oo foo");
  TScriptedDialogs Script;
  // Confirms the dialog as it opened, so the text searched is the word at the caret.
  Script.AnswerModal([](QDialog&) { return mrOk; });
  Search.Find(true);
  // The caret at 5 is already past the start of its own word at 4, so the next match is the third
  // word.
  EXPECT_EQ(Marked(Editor), QStringLiteral("Foo foo [foo|]"));
}

TEST_F(SearchTest, HistoriesAreKeptMostRecentFirstAcrossDialogsAndRuns) {
  SetText(Editor, "|a b c");
  TScriptedDialogs Script;
  // The repeated "a" must move to the front and not be listed twice: after a, b, a the list is a,
  // b, and the c that follows goes before them.
  for (const char* Text : {"a", "b", "a"}) {
    Script.AnswerModal(Fill({.Find = Text, .Entire = true}));
  }
  Script.AnswerModal(Fill({.Find = "c", .Replace = "d", .Entire = true}, mrAll));
  // The texts of a cancelled dialog must not appear in either list.
  Script.AnswerModal(Fill({.Find = "zz", .Replace = "never"}, mrCancel));
  // The five answers are used up in order: three by the finds, two by the replaces.
  for (int I = 0; I < 3; ++I) Search.Find(false);
  Search.Replace(false);
  Search.Replace(false);
  EXPECT_EQ(TSearchHistory::FindTexts(), (QStringList{"c", "a", "b"}));
  EXPECT_EQ(TSearchHistory::ReplaceTexts(), QStringList{"d"});

  // What a later run reads: the store's own file.
  QSettings Store(QStringLiteral("Zarn"), QStringLiteral("ZarnSearch"));
  // Settings objects of one process share their values even before these are written, so reading
  // them back proves nothing about the disk; the file itself must exist.
  EXPECT_TRUE(QFile::exists(Store.fileName())) << Store.fileName().toStdString();
  EXPECT_EQ(Store.value("FindHistory").toStringList(), (QStringList{"c", "a", "b"}));

  // A new dialog offers the lists.
  QStringList Offered;
  QStringList OfferedReplace;
  // This answer runs after the earlier ones are used up, and it only reads the lists before it
  // cancels.
  Script.AnswerModal([&](QDialog& Dialog) {
    auto* Find = Control<QComboBox>(Dialog, "TextToFind");
    auto* Repl = Control<QComboBox>(Dialog, "ReplaceWith");
    for (int I = 0; I < Find->count(); ++I) Offered << Find->itemText(I);
    for (int I = 0; I < Repl->count(); ++I) OfferedReplace << Repl->itemText(I);
    return mrCancel;
  });
  Search.Replace(false);
  EXPECT_EQ(Offered, (QStringList{"c", "a", "b"}));
  EXPECT_EQ(OfferedReplace, QStringList{"d"});
}

// Five texts too many are added, 0 to MaxItems + 4. The oldest five, 0 to 4, drop out, so the
// newest is first and 5 is last.
TEST_F(SearchTest, HistoryHasACap) {
  for (int I = 0; I < TSearchHistory::MaxItems + 5; ++I)
    TSearchHistory::AddFindText(QString::number(I));
  const QStringList Kept = TSearchHistory::FindTexts();
  ASSERT_EQ(Kept.size(), TSearchHistory::MaxItems);
  EXPECT_EQ(Kept.first(), QString::number(TSearchHistory::MaxItems + 4));
  EXPECT_EQ(Kept.last(), QStringLiteral("5"));
}

TEST_F(SearchTest, GoToLine) {
  SetText(Editor, "one\ntwo\nth|ree\nfour");
  TScriptedDialogs Script;
  Script.AnswerInput(QStringLiteral("2"));
  Search.GoToLine();
  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].Caption, QStringLiteral("Go to line Number"));
  EXPECT_EQ(Script.Shown()[0].Prompt, QStringLiteral("&Enter new line number:"));
  // The input opens with the caret's own line, counted from 1 as the user types it: the caret is
  // on the third line.
  EXPECT_EQ(Script.Shown()[0].Value, QStringLiteral("3"));
  EXPECT_EQ(Marked(Editor), QStringLiteral("one\n|two\nthree\nfour"));

  struct TCase {
    const char* Typed;
    const char* After;
  };
  // Blanks around the number are ignored. A number past the last line goes to the last one, and 0
  // or less goes to the first. The caret lands at the start of the line.
  for (const TCase& Case :
       {TCase{" 4 ", "one\ntwo\nthree\n|four"}, TCase{"99", "one\ntwo\nthree\n|four"},
        TCase{"0", "|one\ntwo\nthree\nfour"}, TCase{"-7", "|one\ntwo\nthree\nfour"}}) {
    SCOPED_TRACE(Case.Typed);
    SetText(Editor, "one\ntw|o\nthree\nfour");
    Script.AnswerInput(QString::fromUtf8(Case.Typed));
    Search.GoToLine();
    EXPECT_EQ(Marked(Editor), QString::fromUtf8(Case.After));
  }
}

TEST_F(SearchTest, GoToLineRefusesTextThatIsNoNumber) {
  SetText(Editor, "one\ntw|o\nthree");
  TScriptedDialogs Script;
  // A letter, no text, a fraction and a number too large for a 32-bit integer are all refused.
  // Unlike a number that is merely out of range, these are not moved to the nearest line.
  for (const char* Typed : {"x3", "", "3.5", "99999999999"}) {
    SCOPED_TRACE(Typed);
    Script.AnswerInput(QString::fromUtf8(Typed));
    try {
      Search.GoToLine();
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& Error) {
      EXPECT_EQ(Error.Message(), QStringLiteral("'%1' is not a valid integer value").arg(Typed));
    }
    EXPECT_EQ(Marked(Editor), QStringLiteral("one\ntw|o\nthree"));
  }
  // Cancelling is no error: nothing is thrown and the caret stays.
  Script.CancelInput();
  Search.GoToLine();
  EXPECT_EQ(Marked(Editor), QStringLiteral("one\ntw|o\nthree"));
}

}  // namespace

namespace {

// The source editor reaches the search through its key map and hears of every replacement.
class SearchInMemoTest : public testing::Test {
 protected:
  // The same reset as in SearchTest, needed here because this fixture holds a memo of its own and
  // doesn't derive from that one.
  void SetUp() override {
    SharedSearchOptions() = TSearchOptions{};
    QSettings(QStringLiteral("Zarn"), QStringLiteral("ZarnSearch")).clear();
  }
  TDCMemo Memo;
};

TEST_F(SearchInMemoTest, KeysOpenTheDialogWithTheWordAtTheCursorAndSearchAgain) {
  Memo.SetLines({QStringLiteral("alpha beta"), QStringLiteral("beta gamma beta")});
  // Column 7 is inside the first "beta", which starts at 6.
  Memo.setCursorPosition(0, 7);
  TScriptedDialogs Script;
  QString Shown;
  Script.AnswerModal([&](QDialog& Dialog) {
    Shown = Control<QComboBox>(Dialog, "TextToFind")->currentText();
    // Confirms the dialog without touching it, so the word it opened with is searched with the
    // default options.
    return mrOk;
  });
  QTest::keyClick(&Memo, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Shown, QStringLiteral("beta"));
  int Line = 0;
  int Index = 0;
  Memo.getCursorPosition(&Line, &Index);
  // The search starts at column 7, past the start of the word under the caret, so it selects the
  // "beta" at the start of the next line and the caret ends at 4.
  EXPECT_EQ(std::make_pair(Line, Index), std::make_pair(1, 4));
  QTest::keyClick(&Memo, Qt::Key_F3);
  Memo.getCursorPosition(&Line, &Index);
  // F3 repeats the search without a dialog, and the last word runs from 11 to 15.
  EXPECT_EQ(std::make_pair(Line, Index), std::make_pair(1, 15));
  EXPECT_EQ(Memo.selectedText(), QStringLiteral("beta"));
}

TEST_F(SearchInMemoTest, ReplaceAllRaisesOnChangeAndUndoesInOneStep) {
  Memo.SetLines({QStringLiteral("a b a"), QStringLiteral("b a")});
  QSignalSpy Changes(&Memo, &TDCMemo::OnChange);
  TScriptedDialogs Script;
  Script.AnswerModal(Fill({.Find = "a", .Replace = "xy", .Entire = true}, mrAll));
  Memo.Search().Replace(false);
  EXPECT_EQ(Memo.Lines(), (QStringList{"xy b xy", "b xy"}));
  // At least one notification is required, not an exact number; what matters is that the memo's
  // listeners hear of a replacement made by the search.
  EXPECT_GE(Changes.count(), 1);
  // One undo has to restore the matches of both lines.
  Memo.undo();
  EXPECT_EQ(Memo.Lines(), (QStringList{"a b a", "b a"}));
}

}  // namespace
