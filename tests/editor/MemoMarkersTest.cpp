// Message marks in the editor: where they land, how they follow edits, what the mouse shows,
// and what setting them leaves alone. Also the message pane's chosen line.
#include <QImage>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolTip>

#include "MemoFixture.h"
#include "MemoMarkers.h"
#include "MessagePane.h"

namespace {

using SB = QsciScintillaBase;

TEST(TokenEnd, EndsTheTokenThatStartsAtTheColumn) {
  struct TCase {
    const char* Line;
    int Index;
    int End;
  };
  const TCase Cases[] = {
      {"expr : expr '+' term", 0, 4},
      {"expr : expr '+' term", 5, 6},
      {"expr : expr '+' term", 12, 15},
      {"x := \"a\\\"b\" ;", 5, 11},
      {"%token NUM", 0, 6},
      {"%% rest", 0, 2},
      {"a % b", 2, 3},
      {"'unclosed", 0, 9},
      {"caf\xc3\xa9 x", 0, 5},
      {"\xc3\xa9", 0, 2},
      {"ab", 2, 2},
      {"ab", 7, 7},
      {"", 0, 0},
      {"{ x }", 1, 2},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(TokenEnd(QByteArray(C.Line), C.Index), C.End) << C.Line << " @" << C.Index;
}

class MemoMarkers : public TMemoFixture {
 protected:
  TMemoMarkers& Marks() { return Memo->Markers(); }
  // The underline of one severity's indicator covering a byte position: [start, end) or {-1,-1}.
  std::pair<long, long> Underline(TMarkSeverity Severity, long Position) {
    const int Indicator =
        TMemoMarkers::FirstIndicator + (Severity == TMarkSeverity::msError     ? 0
                                        : Severity == TMarkSeverity::msWarning ? 1
                                                                               : 2);
    if (Memo->SendScintilla(SB::SCI_INDICATORVALUEAT, Indicator, Position) == 0) return {-1, -1};
    return {Memo->SendScintilla(SB::SCI_INDICATORSTART, Indicator, Position),
            Memo->SendScintilla(SB::SCI_INDICATOREND, Indicator, Position)};
  }
  long Pos(int Line, int Column) {
    return Memo->SendScintilla(SB::SCI_POSITIONFROMLINE, Line) + Column;
  }
  int MarkersOn(int Line) {
    return static_cast<int>(Memo->SendScintilla(SB::SCI_MARKERGET, Line)) &
           TMemoMarkers::MarkerMask;
  }
};

TEST_F(MemoMarkers, MarksLandInsideTheTextWithTheirUnderlineAndSymbol) {
  Memo->SetLines({"expr : expr '+' term", "caf\xc3\xa9 x", "     | NUM {"});
  Marks().SetMarks({
      {0, 12, 15, TMarkSeverity::msError, "first"},    // the literal '+'
      {1, 4, 0, TMarkSeverity::msWarning, "inside"},   // inside the two bytes of "é"
      {2, 40, 0, TMarkSeverity::msError, "past end"},  // past the line's end
      {9, 0, 4, TMarkSeverity::msNote, "past last"},   // past the last line
  });
  ASSERT_EQ(Marks().Count(), 4);
  EXPECT_EQ(Underline(TMarkSeverity::msError, Pos(0, 13)), std::make_pair(Pos(0, 12), Pos(0, 15)));
  EXPECT_EQ(Marks().Place(0).Column, 12);
  // A column inside a character starts at the character; one character is underlined.
  EXPECT_EQ(Marks().Place(1).Column, 3);
  EXPECT_EQ(Underline(TMarkSeverity::msWarning, Pos(1, 3)), std::make_pair(Pos(1, 3), Pos(1, 5)));
  // Past the end: the caret goes to the line's end, the last character is underlined.
  EXPECT_EQ(Marks().Place(2).Line, 2);
  EXPECT_EQ(Marks().Place(2).Column, 12);
  EXPECT_EQ(Underline(TMarkSeverity::msError, Pos(2, 11)), std::make_pair(Pos(2, 11), Pos(2, 12)));
  // Past the last line: the last line.
  EXPECT_EQ(Marks().Place(3).Line, 2);
  EXPECT_EQ(Underline(TMarkSeverity::msNote, Pos(2, 0)), std::make_pair(Pos(2, 0), Pos(2, 4)));
  EXPECT_EQ(MarkersOn(0), 1 << (TMemoMarkers::FirstMarker + 2));
  EXPECT_EQ(MarkersOn(1), 1 << (TMemoMarkers::FirstMarker + 1));
  EXPECT_EQ(MarkersOn(2),
            (1 << TMemoMarkers::FirstMarker) | (1 << (TMemoMarkers::FirstMarker + 2)));

  // The next set replaces them all.
  Marks().SetMarks({{1, 0, 3, TMarkSeverity::msNote, "only"}});
  EXPECT_EQ(MarkersOn(0), 0);
  EXPECT_EQ(MarkersOn(2), 0);
  EXPECT_EQ(Underline(TMarkSeverity::msError, Pos(0, 13)), std::make_pair(-1L, -1L));
  EXPECT_EQ(MarkersOn(1), 1 << TMemoMarkers::FirstMarker);
}

TEST_F(MemoMarkers, AnEmptyTextTakesAMarkOnItsOnlyLine) {
  Memo->ClearLines();
  Marks().SetMarks({{3, 5, 9, TMarkSeverity::msError, "empty"}});
  EXPECT_EQ(Marks().Place(0).Line, 0);
  EXPECT_EQ(Marks().Place(0).Column, 0);
  EXPECT_EQ(MarkersOn(0), 1 << (TMemoMarkers::FirstMarker + 2));
}

TEST_F(MemoMarkers, MarksMoveWithTheEditsAndGoWithTheText) {
  Memo->SetLines({"one", "expr : bad token", "three"});
  Marks().SetMarks({{1, 7, 10, TMarkSeverity::msError, "e"}});
  // A line above and two characters before the mark on its own line.
  Memo->SendScintilla(SB::SCI_GOTOPOS, 0);
  Type("x");
  Key(Qt::Key_Return);
  Memo->SendScintilla(SB::SCI_GOTOPOS, Pos(2, 0));
  Type("ab");
  EXPECT_EQ(Marks().Place(0).Line, 2);
  EXPECT_EQ(Marks().Place(0).Column, 9);
  EXPECT_EQ(MarkersOn(2), 1 << (TMemoMarkers::FirstMarker + 2));

  QSignalSpy Replaced(Memo, &TDCMemo::TextReplaced);
  Memo->SetLines({"other"});
  EXPECT_EQ(Replaced.count(), 1);
  EXPECT_EQ(Marks().Count(), 0);
  EXPECT_EQ(MarkersOn(0), 0);
}

TEST_F(MemoMarkers, SettingMarksLeavesTextCaretSelectionAndScrollAlone) {
  QStringList Lines;
  for (int I = 0; I < 300; ++I) Lines << QStringLiteral("line %1 of text").arg(I);
  Memo->SetLines(Lines);
  Memo->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, 120);
  Memo->SendScintilla(SB::SCI_SETSEL, Pos(130, 2), Pos(131, 4));
  const long First = Memo->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
  const QString Before = Memo->text();
  const auto TextX = [this] {
    return Memo->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, Pos(130, 0));
  };
  const long X = TextX();
  QSignalSpy Changes(Memo, &TDCMemo::OnChange);

  Marks().SetMarks(
      {{5, 0, 4, TMarkSeverity::msError, "a"}, {200, 2, 0, TMarkSeverity::msWarning, "b"}});
  Marks().Clear();
  Marks().SetMarks({{130, 0, 4, TMarkSeverity::msNote, "c"}});

  EXPECT_EQ(Changes.count(), 0);
  EXPECT_EQ(Memo->text(), Before);
  EXPECT_EQ(Memo->SendScintilla(SB::SCI_GETANCHOR), Pos(130, 2));
  EXPECT_EQ(Memo->SendScintilla(SB::SCI_GETCURRENTPOS), Pos(131, 4));
  EXPECT_EQ(Memo->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE), First);
  EXPECT_FALSE(Memo->SendScintilla(SB::SCI_CANUNDO));  // nothing to undo
  // The symbols go in the bookmarks' margin: the text stays where it was.
  EXPECT_EQ(TextX(), X);
  EXPECT_GT(Memo->marginWidth(0), 0);
  EXPECT_GT(Memo->marginWidth(1), 0);
}

TEST_F(MemoMarkers, TheSymbolShowsInTheBookmarksMarginUnlessTheLineHasABookmark) {
  Memo->SetLines({"one", "two", "three", "four"});
  Memo->setCursorPosition(0, 0);
  Memo->ToggleBookmark(1);
  Memo->setCursorPosition(2, 0);
  Memo->ToggleBookmark(2);
  Memo->resize(300, 200);
  const auto Gutter = [this](int Line) {
    const int Top =
        static_cast<int>(Memo->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0, Pos(Line, 0)));
    const int Height = static_cast<int>(Memo->SendScintilla(SB::SCI_TEXTHEIGHT, Line));
    return Memo->viewport()
        ->grab(QRect(Memo->marginWidth(0), Top, Memo->marginWidth(1), Height))
        .toImage();
  };
  const QImage Plain = Gutter(1), Bookmarked = Gutter(2);
  ASSERT_NE(Plain, Bookmarked);
  Marks().SetMarks({{1, 0, 3, TMarkSeverity::msError, "on a plain line"},
                    {2, 0, 3, TMarkSeverity::msError, "on a bookmarked line"}});
  EXPECT_NE(Gutter(1), Plain);       // the symbol
  EXPECT_EQ(Gutter(2), Bookmarked);  // the bookmark over it
  EXPECT_EQ(Underline(TMarkSeverity::msError, Pos(2, 1)), std::make_pair(Pos(2, 0), Pos(2, 3)));
}

TEST_F(MemoMarkers, TheMouseRestingOnAMarkShowsItsText) {
  Memo->SetLines({"expr : expr '+' term", "x"});
  Marks().SetMarks({{0, 0, 4, TMarkSeverity::msError, "first"},
                    {0, 12, 15, TMarkSeverity::msWarning, "second"}});
  const auto PointOf = [this](long Position) {
    return QPoint(
        static_cast<int>(Memo->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, Position)) + 2,
        static_cast<int>(Memo->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0, Position)) + 2);
  };
  EXPECT_EQ(Marks().ToolTipAt(PointOf(Pos(0, 1)).x(), PointOf(Pos(0, 1)).y()), "first");
  EXPECT_EQ(Marks().ToolTipAt(PointOf(Pos(0, 13)).x(), PointOf(Pos(0, 13)).y()), "second");
  EXPECT_EQ(Marks().ToolTipAt(PointOf(Pos(0, 7)).x(), PointOf(Pos(0, 7)).y()), "");
  EXPECT_EQ(Marks().ToolTipAt(PointOf(Pos(1, 0)).x(), PointOf(Pos(1, 0)).y()), "");
  // Over the gutter of the line: every mark of the line.
  EXPECT_EQ(Marks().ToolTipAt(3, PointOf(Pos(0, 0)).y()), "first\nsecond");

  // Scintilla's dwell notification shows it as a tooltip, its end hides it.
  const QPoint At = PointOf(Pos(0, 13));
  Q_EMIT Memo->SCN_DWELLSTART(static_cast<int>(Pos(0, 13)), At.x(), At.y());
  EXPECT_EQ(QToolTip::text(), "second");
  Q_EMIT Memo->SCN_DWELLEND(static_cast<int>(Pos(0, 13)), At.x(), At.y());
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

TEST(MessagePane, DoubleClickOrEnterChoosesALineAndLeavesTheText) {
  TMessagePane Pane;
  Pane.resize(400, 200);
  Pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Pane));
  const QStringList Lines{"TP Yacc", "9: %%", "   ^", "\t104: } expected"};
  Pane.SetLines(Lines);
  QSignalSpy Chosen(&Pane, &TMessagePane::LineChosen);

  const QTextBlock Third = Pane.document()->findBlockByNumber(2);
  const QPoint At = Pane.cursorRect(QTextCursor(Third)).center();
  QTest::mouseDClick(Pane.viewport(), Qt::LeftButton, Qt::NoModifier, At);
  ASSERT_EQ(Chosen.count(), 1);
  EXPECT_EQ(Chosen[0][0].toInt(), 2);

  QTextCursor Cursor(Pane.document()->findBlockByNumber(3));
  Pane.setTextCursor(Cursor);
  QTest::keyClick(&Pane, Qt::Key_Return);
  QTest::keyClick(&Pane, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(Chosen.count(), 3);
  EXPECT_EQ(Chosen[1][0].toInt(), 3);
  EXPECT_EQ(Chosen[2][0].toInt(), 3);
  EXPECT_EQ(Pane.Lines(), Lines);

  Pane.Clear();
  QTest::keyClick(&Pane, Qt::Key_Return);
  EXPECT_EQ(Chosen.count(), 3);  // an empty pane has no line to choose
}

}  // namespace

// Marks on one range share its underline: each is found where the underline went, the mouse
// shows them all (each text once, a long list cut with a count), and when the text under them
// goes, their line's symbol holds them.
TEST_F(MemoMarkers, MarksOnOneRangeShareItsUnderlineAndFollowIt) {
  Memo->SetLines({"rule : a b c", "x"});
  QList<TMemoMark> Given;
  for (const char* Text : {"one", "two", "one", "three"})
    Given.append({0, 9, 10, TMarkSeverity::msWarning, QString::fromLatin1(Text)});
  Given.append({0, 0, 4, TMarkSeverity::msWarning, "elsewhere"});
  Marks().SetMarks(Given);
  EXPECT_EQ(Marks().MarksAt(Pos(0, 9), false), QList<int>({0, 1, 2, 3}));
  EXPECT_EQ(Marks().TextsOf(Marks().MarksAt(Pos(0, 9), false)), "one\ntwo\nthree");
  EXPECT_EQ(Marks().MarksAt(Pos(0, 1), false), QList<int>({4}));
  EXPECT_EQ(Marks().MarksAt(Pos(0, 0), true).size(), 5);

  // A line break before "b": the four go with it to the next line; the one before stays.
  Memo->SendScintilla(SB::SCI_GOTOPOS, Pos(0, 9));
  Key(Qt::Key_Return);
  std::vector<TMarkPlace> Places = Marks().Places();
  ASSERT_EQ(Places.size(), 5u);
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Places[static_cast<size_t>(I)].Line, 1) << I;
    EXPECT_EQ(Places[static_cast<size_t>(I)].Column, 0) << I;
  }
  EXPECT_EQ(Places[4].Line, 0);
  EXPECT_EQ(Places[4].Column, 0);

  // "b" deleted: no underline is left, the marks stay on their symbol's line.
  Memo->SendScintilla(SB::SCI_GOTOPOS, Pos(1, 0));
  Key(Qt::Key_Delete);
  Places = Marks().Places();
  for (int I = 0; I < 4; ++I) EXPECT_EQ(Places[static_cast<size_t>(I)].Line, 0) << I;

  // Past the most texts a tooltip holds, a count.
  Given.clear();
  for (int I = 0; I < TMemoMarkers::MostTexts + 5; ++I)
    Given.append({1, 0, 1, TMarkSeverity::msError, QStringLiteral("m%1").arg(I)});
  Marks().SetMarks(Given);
  const QStringList Shown = Marks().TextsOf(Marks().MarksAt(Pos(1, 0), false)).split('\n');
  ASSERT_EQ(Shown.size(), TMemoMarkers::MostTexts + 1);
  EXPECT_EQ(Shown.first(), "m0");
  EXPECT_EQ(Shown.last(), "and 5 more messages");
}
