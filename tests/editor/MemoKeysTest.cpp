// The keyboard map "Default" and the editing algorithms, driven by keys in an offscreen window.
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <vector>

#include "MemoFixture.h"
#include "ScriptedDialogs.h"

namespace {

// Short names keep the table of cases below readable; None also serves as the default in TStep and
// K, so it has to be declared before them.
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

// One step of a case is either a key click or a piece of typed text. A non-null Text decides for
// typing, and Key and Mods are then ignored.
struct TStep {
  int Key = 0;
  Qt::KeyboardModifiers Mods = None;
  const char* Text = nullptr;  // typed text instead of a key
};
// Leaves Text null, which is what makes KeysGiveText send a key click.
TStep K(int Key, Qt::KeyboardModifiers Mods = None) { return {Key, Mods, nullptr}; }
// Only the pointer is kept, so the text must outlive the table; string literals do.
TStep T(const char* Text) { return {0, None, Text}; }

// Before and After are in the marked notation of ParseMarked: "a^bc|d" is the text "abcd" with the
// selection's anchor at 1 and the caret at 3. The characters "|" and "^" can therefore not be part
// of a case's text. Name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct TCase {
  const char* Name;
  const char* Before;
  std::vector<TStep> Steps;
  const char* After;
};

// Tab stops every 2 columns (the design's "2"); the design's options.
const TCase Cases[] = {
    // Tab
    {"TabInsertsTabCharacter", "ab|c", {K(Qt::Key_Tab)}, "ab\t|c"},
    {"CtrlIIsTab", "ab|c", {K(Qt::Key_I, Ctrl)}, "ab\t|c"},
    {"TabIndentsSelectionTwoLinesApart", "^a\nb\nc|", {K(Qt::Key_Tab)}, "^\ta\n\tb\n\tc|"},
    {"TabReplacesSelectionOneLineApart", "a^b\nc|d", {K(Qt::Key_Tab)}, "a\t|d"},
    // Past the end of a line (soLimitEOL off) but never below the last line (soBeyondFileEnd
    // off): what is put there follows the blanks that reach it.
    {"OverwriteTabMovesPastTheLineEnd",
     "ab|",
     {K(Qt::Key_Insert), K(Qt::Key_Tab), T("X")},
     "ab  X|"},
    {"RightGoesPastTheLineEnd",
     "ab|\ncd",
     {K(Qt::Key_Right), K(Qt::Key_Right), T("X")},
     "ab  X|\ncd"},
    {"TabPastTheLineEndFillsFirst", "ab|", {K(Qt::Key_Right), K(Qt::Key_Tab)}, "ab \t|"},
    {"DownKeepsTheColumnPastAShorterLine",
     "ab|cd\nx",
     {K(Qt::Key_End), K(Qt::Key_Down), T("Y")},
     "abcd\nx   Y|"},
    {"BackTabPastTheLineEnd",
     "ab|",
     {K(Qt::Key_Right), K(Qt::Key_Right), K(Qt::Key_Right), K(Qt::Key_Backtab, Shift), T("X")},
     "ab  X|"},
    {"PastTheEndOfABlankLineIndents",
     "a\n|",
     {K(Qt::Key_Right), K(Qt::Key_Right), K(Qt::Key_Right), T("X")},
     "a\n\t X|"},
    {"NoLineBelowTheLast", "ab|", {K(Qt::Key_Down), T("X")}, "abX|"},
    // Back tab
    {"BackTabToPreviousStop", "   x|", {K(Qt::Key_Backtab, Shift)}, "  | x"},
    {"BackTabAfterTabs", "\t\tab|c", {K(Qt::Key_Backtab, Shift)}, "\t\t|abc"},
    {"BackTabStopInsideTab", "\t\t|x", {K(Qt::Key_Backtab, Shift)}, "\t|\tx"},
    {"BackTabAtColumnZero", "|ab", {K(Qt::Key_Backtab, Shift)}, "|ab"},
    {"BackTabUnindentsBlock", "^\ta\n  b\n\tc|", {K(Qt::Key_Backtab, Shift)}, "^a\nb\nc|"},
    // Enter with auto-indent and optimal fill
    {"EnterKeepsIndentOptimalFill", "  ab|cd", {K(Qt::Key_Return)}, "  ab\n\t|cd"},
    {"EnterAfterTabs", "\t\tab|", {K(Qt::Key_Return)}, "\t\tab\n\t\t|"},
    {"EnterOddIndentTabThenSpace", "   ab|", {K(Qt::Key_Return)}, "   ab\n\t |"},
    {"EnterInsideLeadingBlanks", "  |  ab", {K(Qt::Key_Return)}, "  \n\t|  ab"},
    {"EnterAtColumnZeroUsesLineAbove", "  x\n|ab", {K(Qt::Key_Return)}, "  x\n\n\t|ab"},
    {"EnterOnEmptyLineUsesLineAbove", "    x\n|", {K(Qt::Key_Return)}, "    x\n\n\t\t|"},
    {"EnterReplacesSelection", "  a^bc|d", {K(Qt::Key_Return)}, "  a\n\t|d"},
    // Back-unindent
    {"BackspaceUnindentsToLineAbove", "ab\n    |cd", {K(Qt::Key_Backspace)}, "ab\n|cd"},
    {"BackspaceUnindentsToWordAbove",
     "  x  y\n      |z",
     {K(Qt::Key_Backspace)},
     "  x  y\n\t\t |z"},
    {"BackspaceSkipsDeeperLines",
     "  x\n        y\n      |z",
     {K(Qt::Key_Backspace)},
     "  x\n        y\n\t|z"},
    {"BackspaceInsideTextDeletesOne", "  a|b", {K(Qt::Key_Backspace)}, "  |b"},
    {"BackspaceDeletesSelection", "a^bc|d", {K(Qt::Key_Backspace)}, "a|d"},
    // Block indent and unindent
    {"CtrlKIIndentsBlock", "^ab\n\ncd|", {K(Qt::Key_K, Ctrl), K(Qt::Key_I)}, "^ ab\n\n cd|"},
    {"CtrlShiftIIndentsBlock", "^ab\ncd|", {K(Qt::Key_I, Ctrl | Shift)}, "^ ab\n cd|"},
    {"CtrlShiftUUnindentsBlock", "^ ab\n  cd|", {K(Qt::Key_U, Ctrl | Shift)}, "^ab\n cd|"},
    {"CtrlKUUnindentsBlock", "^ ab\n\tcd|", {K(Qt::Key_K, Ctrl), K(Qt::Key_U)}, "^ab\ncd|"},
    {"IndentThenUnindentRestores",
     "^ab\ncd|",
     {K(Qt::Key_K, Ctrl), K(Qt::Key_I), K(Qt::Key_U, Ctrl | Shift)},
     "^ab\ncd|"},
    // Deleting
    {"CtrlYDeletesLine", "ab\nc|d\nef", {K(Qt::Key_Y, Ctrl)}, "ab\n|ef"},
    {"CtrlYDeletesLastLine", "ab\ncd\ne|f", {K(Qt::Key_Y, Ctrl)}, "ab\n|cd"},
    {"CtrlYDeletesOnlyLine", "a|b", {K(Qt::Key_Y, Ctrl)}, "|"},
    {"CtrlShiftYDeletesToEnd", "ab|cd\nef", {K(Qt::Key_Y, Ctrl | Shift)}, "ab|\nef"},
    {"CtrlQCtrlYDeletesToEnd", "ab|cd\nef", {K(Qt::Key_Q, Ctrl), K(Qt::Key_Y, Ctrl)}, "ab|\nef"},
    {"CtrlDelDeletesSelection", "a^bc|d", {K(Qt::Key_Delete, Ctrl)}, "a|d"},
    {"CtrlKYDeletesSelection", "a^bc|d", {K(Qt::Key_K, Ctrl), K(Qt::Key_Y)}, "a|d"},
    {"CtrlDelWithoutSelection", "a|bcd", {K(Qt::Key_Delete, Ctrl)}, "a|bcd"},
    {"DelDeletesNextCharacter", "a|bcd", {K(Qt::Key_Delete)}, "a|cd"},
    // Typing
    {"TypingReplacesSelection", "a^bc|d", {T("x")}, "ax|d"},
    // Prefix keys
    {"PrefixThenUnboundKeyEndsPrefix", "a^b|c", {K(Qt::Key_K, Ctrl), T("z"), T("y")}, "ay|c"},
    {"PrefixThenUnboundCtrlKey", "ab|c", {K(Qt::Key_Q, Ctrl), K(Qt::Key_W, Ctrl), T("x")}, "abx|c"},
    // QScintilla's own bindings are gone
    {"ScintillaBindingsRemoved",
     "ab|c",
     {K(Qt::Key_D, Ctrl), K(Qt::Key_T, Ctrl), K(Qt::Key_U, Ctrl), K(Qt::Key_L, Ctrl | Shift),
      K(Qt::Key_T, Ctrl | Shift), K(Qt::Key_BracketLeft, Ctrl), K(Qt::Key_Slash, Ctrl),
      K(Qt::Key_Minus, Ctrl)},
     "ab|c"},
    // Movement and selection
    {"ShiftEndSelects", "a|bc", {K(Qt::Key_End, Shift)}, "a^bc|"},
    {"CtrlEndGoesToEnd", "a|b\ncd", {K(Qt::Key_End, Ctrl)}, "ab\ncd|"},
    {"CtrlHomeGoesToStart", "ab\nc|d", {K(Qt::Key_Home, Ctrl)}, "|ab\ncd"},
    {"CtrlASelectsAll", "ab\nc|d", {K(Qt::Key_A, Ctrl)}, "|ab\ncd^"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TCase.
// With it a failure shows the case's name instead of the raw bytes of the struct.
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The fixture's SetUp runs anew for each case, with a new window and overwrite mode off, so a case
// that presses Ins doesn't change how the next one types.
class TKeyCases : public TMemoFixture, public ::testing::WithParamInterface<TCase> {};

// Sets the text, replays the steps in order and compares text, caret and selection in one string.
// Marked places the caret only between existing bytes, so a caret standing past a line's end can't
// be seen in it. The cases about that type a character at the end: in "ab|", Ins and Tab go from
// column 2 to 4, and the X then shows the two blanks before it.
TEST_P(TKeyCases, KeysGiveText) {
  const TCase& Case = GetParam();
  SetMarked(QString::fromUtf8(Case.Before));
  for (const TStep& Step : Case.Steps) {
    // The pointer is tested and not the length, so T("") would count as typed text as well.
    if (Step.Text)
      Type(Step.Text);
    else
      Key(Step.Key, Step.Mods);
  }
  EXPECT_EQ(Marked(), QString::fromUtf8(Case.After));
}

// The suffix turns a case into a name such as Editor/TKeyCases.KeysGiveText/CtrlIIsTab, which can
// be given to the test filter.
INSTANTIATE_TEST_SUITE_P(Editor, TKeyCases, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using TMemoKeys = TMemoFixture;

// Overwrite mode is one static setting for all editors. The test switches it on through one editor
// and off through the other, and looks each time at the one that did not get the key.
TEST_F(TMemoKeys, InsOverwritesInTheOtherEditorToo) {
  TDCMemo Other;
  SetMarked(Other, QStringLiteral("a|bc\nde"));
  Key(Qt::Key_Insert);
  ASSERT_TRUE(TDCMemo::OverwriteMode());
  EXPECT_TRUE(Other.SendScintilla(QsciScintillaBase::SCI_GETOVERTYPE));
  QTest::keyClicks(&Other, QStringLiteral("x"));
  // The x takes the place of "b"; inserted, it would have given "ax|bc".
  EXPECT_EQ(Marked(Other), QStringLiteral("ax|c\nde"));
  // In overwrite mode Tab only moves and Enter goes to the next line without splitting.
  SetMarked(Other, QStringLiteral("|abcd\nef"));
  // From column 0 the next stop is column 2, and the text stays as it was.
  QTest::keyClick(&Other, Qt::Key_Tab);
  EXPECT_EQ(Marked(Other), QStringLiteral("ab|cd\nef"));
  QTest::keyClick(&Other, Qt::Key_Return);
  EXPECT_EQ(Marked(Other), QStringLiteral("abcd\n|ef"));
  QTest::keyClick(&Other, Qt::Key_Insert);
  EXPECT_FALSE(Memo->SendScintilla(QsciScintillaBase::SCI_GETOVERTYPE));
  // The fixture's editor has had no text so far, so the y stands alone.
  Type("y");
  EXPECT_EQ(Marked(), QStringLiteral("y|"));
}

// A typed line break that does not come from the Return key (X11's Linefeed keysym, as
// xdotool types "\n") is Enter as well.
TEST_F(TMemoKeys, LinefeedKeyIsEnter) {
  SetMarked(QStringLiteral("  ab|"));
  // The Qt key is the plain character code 0x0a, not Qt::Key_Return, so a binding on Return alone
  // would not catch it.
  NativeKey(*Memo, 0x0a, None, 109, 0xff0a, QStringLiteral("\n"));
  // The new line's indent of two columns is written as one tab, as in the Enter cases of the
  // table.
  EXPECT_EQ(Marked(), QStringLiteral("  ab\n\t|"));
}

TEST_F(TMemoKeys, TabStaysInTheEditor) {
  // A second widget that can take the focus gives Tab somewhere to go. Without it the focus would
  // stay in the editor in any case and the check below would prove nothing. The window owns it.
  auto* Other = new QLineEdit(Window.get());
  Other->show();
  SetMarked(QStringLiteral("a|"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Memo);
  EXPECT_EQ(Marked(), QStringLiteral("a\t|"));
}

// With a screen reader active the editor offers its text and is told of every insert and
// delete; without one it is not (the per-keystroke cost).
TEST_F(TMemoKeys, ScreenReadersGetTheText) {
  // The two bits of Scintilla's event mask that ask for a notification on inserted and on deleted
  // text; zero means that neither is sent.
  const auto TextEvents = [](const TDCMemo& Editor) {
    return Editor.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK) &
           (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT);
  };
  EXPECT_EQ(TextEvents(*Memo), 0);
  // The switch holds for the whole process and must also reach an editor that existed before it
  // was thrown.
  QAccessible::setActive(true);
  EXPECT_NE(TextEvents(*Memo), 0);
  {
    // This editor is created while accessibility is already on, the other order from the fixture's
    // editor. The block ends its life before the switch goes back.
    TDCMemo Reader;
    Reader.setText(QStringLiteral("abc"));
    // Qt keeps the interface in its own cache and owns it, so it isn't deleted here.
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(&Reader);
    ASSERT_NE(Interface, nullptr);
    ASSERT_NE(Interface->textInterface(), nullptr);
    EXPECT_EQ(Interface->textInterface()->text(0, 3), QStringLiteral("abc"));
  }
  // Later tests in the same process would otherwise run with accessibility on, and the first check
  // of this test would not hold on a repeated run.
  QAccessible::setActive(false);
  EXPECT_EQ(TextEvents(*Memo), 0);
}

TEST_F(TMemoKeys, CutAndCopyWithNothingSelectedDoNothing) {
  // A known text on the clipboard shows whether one of the four keys below overwrites it, even
  // with an empty string.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  SetMarked(QStringLiteral("ab|c"));
  Key(Qt::Key_X, Ctrl);
  Key(Qt::Key_C, Ctrl);
  // With nothing selected, Shift+Del must not act as plain Del, which would remove the "c".
  Key(Qt::Key_Delete, Shift);
  Key(Qt::Key_Insert, Ctrl);
  EXPECT_EQ(Marked(), QStringLiteral("ab|c"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
  // With a selection they work; Shift+Ins pastes.
  SetMarked(QStringLiteral("^ab|c"));
  Key(Qt::Key_X, Ctrl);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab"));
  // The cut left "|c"; the caret goes behind the "c" so that the paste gives "cab".
  Key(Qt::Key_End);
  Key(Qt::Key_Insert, Shift);
  EXPECT_EQ(Marked(), QStringLiteral("cab|"));
}

// Moving the caret ends a run of typing: "abc def" is one undo step and the X typed after Left is
// another. Undo and redo are each tried through both of their keys, Ctrl+Z and Alt+Backspace, with
// Shift added for redo.
TEST_F(TMemoKeys, UndoRevertsARunOfTypingAndRedoRestoresIt) {
  SetMarked(QStringLiteral("|"));
  Type("abc def");
  Key(Qt::Key_Left);
  Type("X");
  Key(Qt::Key_Z, Ctrl);
  EXPECT_EQ(Marked(), QStringLiteral("abc de|f"));
  Key(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(Memo->text(), QString());
  Key(Qt::Key_Z, Ctrl | Shift);
  EXPECT_EQ(Memo->text(), QStringLiteral("abc def"));
  Key(Qt::Key_Backspace, Qt::AltModifier | Shift);
  EXPECT_EQ(Memo->text(), QStringLiteral("abc deXf"));
  // Without soGroupUndo every key is a step of its own.
  Memo->SetStringsOptions(Memo->StringsOptions() & ~TStringsOptions(soGroupUndo));
  SetMarked(QStringLiteral("|"));
  Type("ab");
  // Enter between the letters checks that a line break is a step too: the three undos take back
  // "c", then the break, then "b" alone.
  Key(Qt::Key_Return);
  Type("c");
  Key(Qt::Key_Z, Ctrl);
  EXPECT_EQ(Marked(), QStringLiteral("ab\n|"));
  Key(Qt::Key_Z, Ctrl);
  EXPECT_EQ(Marked(), QStringLiteral("ab|"));
  Key(Qt::Key_Z, Ctrl);
  EXPECT_EQ(Marked(), QStringLiteral("a|"));
  Key(Qt::Key_Z, Ctrl | Shift);
  EXPECT_EQ(Marked(), QStringLiteral("ab|"));
}

TEST_F(TMemoKeys, InsertsAGuid) {
  // The "x" before the caret shows that the GUID is inserted there and replaces nothing.
  SetMarked(QStringLiteral("x|"));
  Key(Qt::Key_G, Ctrl | Shift);
  // Matches the marked text as a whole: the "x", then the GUID in upper-case hex digits inside
  // braces, quotes and square brackets, then the caret mark. The escaped "|" before the end is
  // that mark, so the caret must stand behind the closing bracket.
  static const QRegularExpression Form(QStringLiteral(
      "^x\\['\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}'\\]\\|$"));
  EXPECT_TRUE(Form.match(Marked()).hasMatch()) << Marked().toStdString();
}

TEST_F(TMemoKeys, RightClickMovesTheCursorAndOpensNoMenu) {
  // The menu request is sent straight to the viewport, the widget the mouse acts on, with the same
  // point in its own and in global coordinates.
  QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(20, 20),
                          Memo->viewport()->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(Memo->viewport(), &Event);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The cursor goes where the text is right-clicked; a click inside the selection keeps it.
  SetMarked(QStringLiteral("^ab|c\ndef"));
  // Scintilla gives the top left corner of the character at a byte position; the small offset
  // moves the point inside the character, away from the border with its neighbour.
  const auto PointAt = [this](long Position) {
    return QPoint(Memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, Position) + 1,
                  Memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, Position) + 3);
  };
  // Position 1 lies between "a" and "b", inside the selection from 0 to 2.
  QTest::mouseClick(Memo->viewport(), Qt::RightButton, Qt::NoModifier, PointAt(1));
  EXPECT_EQ(Marked(), QStringLiteral("^ab|c\ndef"));
  // The line break is byte 3, so position 6 is the "f" on the second line, outside the selection.
  QTest::mouseClick(Memo->viewport(), Qt::RightButton, Qt::NoModifier, PointAt(6));
  EXPECT_EQ(Marked(), QStringLiteral("abc\nde|f"));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The spy is read right after each call with no event loop run between, so a signal put off to a
// later event would be missed.
TEST_F(TMemoKeys, OnChangeIsRaisedAtOnceForEveryChangeOnly) {
  QSignalSpy Spy(Memo, &TDCMemo::OnChange);
  Memo->SetLines({QStringLiteral("ab"), QStringLiteral("cd")});
  // Replacing the text may count as more than one change, so only a lower limit is checked.
  EXPECT_GE(Spy.count(), 1);
  Spy.clear();
  // These three keys move the caret and change the selection but not the text, so they must raise
  // nothing.
  Key(Qt::Key_Down);
  Key(Qt::Key_End, Shift);
  Key(Qt::Key_End);
  EXPECT_EQ(Spy.count(), 0);
  Type("x");
  EXPECT_EQ(Spy.count(), 1);
  Key(Qt::Key_Z, Ctrl);
  // The count still holds the one for the x, so two means that the undo raised at least one of its
  // own.
  EXPECT_GE(Spy.count(), 2);
  Spy.clear();
  Memo->ClearLines();
  EXPECT_GE(Spy.count(), 1);
  // An emptied editor gives a list with no lines, not a list with one empty line.
  EXPECT_TRUE(Memo->Lines().isEmpty());
}

// The File menu's shortcuts reach the window; the editor's own keys do not leak to it.
TEST_F(TMemoKeys, WindowShortcutsWin) {
  // Qt first offers a key to the focused widget as a shortcut override, and a window shortcut
  // fires only if the widget doesn't claim the key. The editor must let the first four go and
  // claim Ctrl+Y.
  int Fired = 0;
  for (QKeySequence Keys :
       {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_O),
        QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_F9)}) {
    auto* Action = new QAction(Window.get());
    Action->setShortcut(Keys);
    Window->addAction(Action);
    QObject::connect(Action, &QAction::triggered, [&Fired] { ++Fired; });
  }
  auto* Stolen = new QAction(Window.get());
  Stolen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  Window->addAction(Stolen);
  int StolenCount = 0;
  QObject::connect(Stolen, &QAction::triggered, [&StolenCount] { ++StolenCount; });
  SetMarked(QStringLiteral("ab|\ncd"));
  Key(Qt::Key_N, Ctrl);
  // Ctrl+O is also a prefix key of the editor, as SearchKeysOpenTheDialogs shows. Here the window
  // has an action for it, and the action comes first.
  Key(Qt::Key_O, Ctrl);
  Key(Qt::Key_S, Ctrl);
  Key(Qt::Key_F9, Ctrl);
  EXPECT_EQ(Fired, 4);
  Key(Qt::Key_Y, Ctrl);
  EXPECT_EQ(StolenCount, 0);
  // Ctrl+Y deleted the first line, so the key did reach the editor and wasn't merely lost on the
  // way to the action.
  EXPECT_EQ(Marked(), QStringLiteral("|cd"));
}

// Keys the map leaves alone go on: Ctrl+Tab to the page control, Ctrl+PgDn to the window's
// page shortcut.
TEST_F(TMemoKeys, PageKeysPassThrough) {
  // Created without a parent; the window takes ownership below when this becomes its central
  // widget, and the pages belong to the tab widget once added.
  auto* Pages = new QTabWidget;
  auto* First = new TDCMemo;
  auto* Second = new TDCMemo;
  Pages->addTab(First, QStringLiteral("Lex"));
  Pages->addTab(Second, QStringLiteral("Yacc"));
  Window->setCentralWidget(Pages);  // the fixture's editor goes
  auto* NextPage = new QAction(Window.get());
  NextPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  Window->addAction(NextPage);
  // Goes to page 0 while page 1 is shown, so the change of page proves that the shortcut fired.
  QObject::connect(NextPage, &QAction::triggered, Pages, [Pages] { Pages->setCurrentIndex(0); });
  // The window disposes of its former central widget, so Memo must point to a living editor before
  // Key, SetMarked or Marked is used again.
  Memo = First;
  First->setFocus();
  SetMarked(QStringLiteral("ab|"));
  Key(Qt::Key_Tab, Ctrl);
  EXPECT_EQ(Pages->currentIndex(), 1);
  EXPECT_EQ(Marked(*First), QStringLiteral("ab|"));
  Second->setFocus();
  // Key would send to Memo, which is the first page's editor, so the key is sent to the second one
  // directly.
  QTest::keyClick(Second, Qt::Key_PageDown, Ctrl);
  EXPECT_EQ(Pages->currentIndex(), 0);
  // After a prefix the key is the prefix's and goes nowhere else.
  First->setFocus();
  // Ctrl+K makes the editor wait for a second key. Ctrl+Tab, which went to page 1 above, is now
  // used up as that key and the page stays at 0.
  QTest::keyClick(First, Qt::Key_K, Ctrl);
  QTest::keyClick(First, Qt::Key_Tab, Ctrl);
  EXPECT_EQ(Pages->currentIndex(), 0);
}

// Each answer is set up before the key that opens its dialog, because a modal dialog holds up the
// key click until it is closed.
TEST_F(TMemoKeys, SearchKeysOpenTheDialogs) {
  TScriptedDialogs Script;
  SetMarked(QStringLiteral("one\ntwo\nthr|ee"));
  Script.AnswerModal([](QDialog&) { return int(mrCancel); });
  Key(Qt::Key_F, Ctrl);
  Script.AnswerModal([](QDialog&) { return int(mrCancel); });
  Key(Qt::Key_Q, Ctrl);
  Key(Qt::Key_A, Ctrl);
  Script.CancelInput();
  Key(Qt::Key_G, Ctrl);
  Script.AnswerInput(QStringLiteral("2"));
  Key(Qt::Key_O, Ctrl);  // no window shortcut here, so the prefix reaches the editor
  Key(Qt::Key_G, Ctrl);
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(Script.Shown().size(), 4u);
  EXPECT_EQ(Script.Shown()[0].Caption, QStringLiteral("Find Text"));
  EXPECT_EQ(Script.Shown()[1].Caption, QStringLiteral("Replace Text"));
  EXPECT_EQ(Script.Shown()[2].Caption, QStringLiteral("Go to line Number"));
  // The dialog offers the caret's line counted from 1: the caret is on line index 2.
  EXPECT_EQ(Script.Shown()[2].Value, QStringLiteral("3"));
  // The answer "2" goes to the start of the second line; the three cancelled dialogs changed
  // nothing in the text.
  EXPECT_EQ(Marked(), QStringLiteral("one\n|two\nthree"));
  EXPECT_EQ(Script.Pending(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Bookmarks, with the keys as the keyboard sends them: the XKB key code of the digit key and
// the keysym of the produced symbol.

struct TDigitKey {
  // The Qt key, the text and the keysym depend on the keyboard layout; the key code names the
  // physical key and is 12 in all three values below.
  int QtKey;
  QString Text;
  quint32 ScanCode;
  quint32 KeySym;
};
// Ctrl+Shift+3 on a US layout, on a German layout, and as a digit keysym with no key code.
const TDigitKey UsShift3{Qt::Key_NumberSign, QStringLiteral("#"), 12, 0x23};
// Shift+3 gives a section sign here, so nothing but the key code tells that the digit 3 was meant.
const TDigitKey GermanShift3{Qt::Key_section, QStringLiteral("\u00a7"), 12, 0xa7};
// The same key without Shift, which the jump test presses with Ctrl alone.
const TDigitKey Plain3{Qt::Key_3, QStringLiteral("3"), 12, 0x33};

class TBookmarks : public TMemoFixture {
 protected:
  void SetUp() override {
    TMemoFixture::SetUp();
    QStringList Lines;
    for (int I = 1; I <= 30; ++I) Lines << QStringLiteral("line %1").arg(I);
    Memo->SetLines(Lines);
  }
  // Line counts from 0 and Index is a byte offset added to the line's start; an Index beyond the
  // line's length would land on a later line.
  void GoTo(int Line, int Index = 0) {
    Memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                        Memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, Line) + Index);
  }
  void Press(const TDigitKey& D, Qt::KeyboardModifiers Mods) {
    NativeKey(*Memo, D.QtKey, Mods, D.ScanCode, D.KeySym, D.Text);
  }
};

TEST_F(TBookmarks, ToggleMovesAndRemoves) {
  // Each round ends with the bookmark removed, so the second layout starts from the same state as
  // the first.
  for (const TDigitKey& Shift3 : {UsShift3, GermanShift3}) {
    GoTo(9);
    Press(Shift3, Ctrl | Shift);
    EXPECT_EQ(Memo->BookmarkLine(3), 9);
    // The editor reports a line's markers as a bit mask, and bookmark 3 has the marker number
    // BookmarkMarker + 3.
    EXPECT_TRUE(Memo->markersAtLine(9) & (1 << (TDCMemo::BookmarkMarker + 3)));
    GoTo(19, 2);
    Press(Shift3, Ctrl | Shift);
    EXPECT_EQ(Memo->BookmarkLine(3), 19);
    EXPECT_FALSE(Memo->markersAtLine(9) & (1 << (TDCMemo::BookmarkMarker + 3)));
    // The bookmark is now on the caret's own line, so the same key removes it, and BookmarkLine
    // gives -1 for an unset one.
    Press(Shift3, Ctrl | Shift);
    EXPECT_EQ(Memo->BookmarkLine(3), -1);
    EXPECT_EQ(Memo->markersAtLine(19), 0);
  }
}

TEST_F(TBookmarks, JumpGoesToTheMarkedPlace) {
  // Column 3 is chosen so that a jump to the start of the line would fail the column check below.
  GoTo(19, 3);
  Press(UsShift3, Ctrl | Shift);
  GoTo(0);
  Press(Plain3, Ctrl);
  EXPECT_EQ(Line(), 19);
  EXPECT_EQ(Memo->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN,
                                Memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)),
            3);
  // An unset bookmark: nothing happens.
  GoTo(4);
  // The digit keys are numbered in a row: 12 is the key for 3, so 14 is the one for 5.
  NativeKey(*Memo, Qt::Key_5, Ctrl, 14, 0x35, QStringLiteral("5"));
  EXPECT_EQ(Line(), 4);
}

TEST_F(TBookmarks, PrefixDigitsWithOrWithoutCtrlAndZeroIsTen) {
  GoTo(6);
  Key(Qt::Key_K, Ctrl);
  // After Ctrl+K the digit sets the bookmark without any modifier.
  NativeKey(*Memo, Qt::Key_4, None, 13, 0x34, QStringLiteral("4"));
  EXPECT_EQ(Memo->BookmarkLine(4), 6);
  GoTo(7);
  // Shift+0 on a US layout gives ")"; key code 19 is the key for 0, which stands for bookmark 10.
  NativeKey(*Memo, Qt::Key_ParenRight, Ctrl | Shift, 19, 0x29, QStringLiteral(")"));
  EXPECT_EQ(Memo->BookmarkLine(10), 7);
  GoTo(0);
  Key(Qt::Key_Q, Ctrl);
  // After Ctrl+Q the digit jumps, here with Ctrl still held and below, for 0, with it released.
  NativeKey(*Memo, Qt::Key_4, Ctrl, 13, 0x34, QStringLiteral("4"));
  EXPECT_EQ(Line(), 6);
  Key(Qt::Key_Q, Ctrl);
  NativeKey(*Memo, Qt::Key_0, None, 19, 0x30, QStringLiteral("0"));
  EXPECT_EQ(Line(), 7);
  // A digit that follows a prefix must be used up by it; otherwise the plain 4 or 0 would have
  // ended up in this line.
  EXPECT_EQ(Memo->Lines().at(6), QStringLiteral("line 7"));  // no digit was typed
  EXPECT_EQ(Memo->Lines().at(0), QStringLiteral("line 1"));
}

// The digit keys of a test without native codes still work through Qt's key.
TEST_F(TBookmarks, QtDigitKeysWithoutNativeCodes) {
  GoTo(2);
  // A key click from QTest carries no key code or keysym, so the digit can come only from the Qt
  // key.
  Key(Qt::Key_2, Ctrl | Shift);
  EXPECT_EQ(Memo->BookmarkLine(2), 2);
  GoTo(0);
  Key(Qt::Key_2, Ctrl);
  EXPECT_EQ(Line(), 2);
}

}  // namespace
