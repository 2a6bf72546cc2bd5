// Tab stops, the tab width rule, the option sets and the text styles.
#include <QSignalSpy>

#include "Errors.h"
#include "MemoFixture.h"
#include "MemoFolding.h"
#include "TabRack.h"

#include <limits>

namespace {

struct TStopCase {
  const char* Rack;
  int Column;
  int Next;
  int Previous;
};
// Past the end of the list the last step repeats: "3,5" goes on in twos to 7 and 9, so column 8
// lies between 7 and 9, and " 4 , 10 " goes on in sixes to 16. A single number is its own step,
// counted from column 0. Both searches are strict: from column 5, itself a stop of "3,5", the
// answers are 7 and 3. Before the first stop the previous one is 0.
const TStopCase StopCases[] = {
    {"2", 0, 2, 0},   {"2", 1, 2, 0},   {"2", 2, 4, 0},          {"2", 5, 6, 4},   {"8", 8, 16, 0},
    {"8", 9, 16, 8},  {"3,5", 0, 3, 0}, {"3,5", 3, 5, 0},        {"3,5", 4, 5, 3}, {"3,5", 5, 7, 3},
    {"3,5", 8, 9, 7}, {"3,5", 6, 7, 5}, {" 4 , 10 ", 10, 16, 4}, {"1", 0, 1, 0},   {"1", 7, 8, 6},
};

TEST(TabRack, StopsFollowTheListThenItsLastStep) {
  for (const TStopCase& Case : StopCases) {
    const TTabRack Rack = TTabRack::Parse(QString::fromLatin1(Case.Rack));
    EXPECT_EQ(Rack.NextStop(Case.Column), Case.Next) << Case.Rack << " @" << Case.Column;
    EXPECT_EQ(Rack.PreviousStop(Case.Column), Case.Previous) << Case.Rack << " @" << Case.Column;
  }
}

TEST(TabRack, RefusesListsThatDoNotIncreaseStrictly) {
  // Besides lists that repeat or fall, this covers empty items, text that is no number, and a
  // first stop that isn't above 0.
  for (const char* Text : {"4,4", "5,3", "2,6,6", "", "x", "2,,4", "0", "-2", "3,0"}) {
    try {
      TTabRack::Parse(QString::fromLatin1(Text));
      // Reached only when Parse returns without throwing. The failure isn't fatal, so the
      // remaining texts are still tried.
      ADD_FAILURE() << "accepted '" << Text << "'";
    } catch (const Exception& Error) {
      EXPECT_EQ(Error.Message(), QStringLiteral("Invalid Tab Rack")) << Text;
    }
  }
}

TEST(TabRack, TheWidestStoredSizeStaysWithinTheLargestColumn) {
  // This is the largest int, so one more step past the first stop would overflow. The expected
  // results stay at that maximum instead.
  const TTabRack Rack = TTabRack::Parse(QStringLiteral("2147483647"));
  const int Max = std::numeric_limits<int>::max();
  EXPECT_EQ(Rack.NextStop(5), Max);
  EXPECT_EQ(Rack.NextStop(Max), Max);
  // The first tab already reaches the maximum; the second tab and the two letters must not add to
  // it.
  EXPECT_EQ(Rack.ColumnAt("\t\tab", 4), Max);
  EXPECT_EQ(Rack.Fill(Max, true), "\t");  // ends: no stop lies beyond the last column
  EXPECT_EQ(Rack.Fill(3, true), "   ");
}

TEST(TabRack, ColumnsAndFill) {
  const TTabRack Rack(4);
  // The tab reaches column 4, the two letters column 6, and the second tab the stop at 8. The
  // second argument is a byte index, not a column.
  EXPECT_EQ(Rack.ColumnAt("\tab\tc", 4), 8);
  EXPECT_EQ(Rack.ColumnAt("\xc3\xa9x", 3), 2);  // one character of two bytes, then x
  // The tab fills columns 0 to 3, a stands at 4 and b at 5, which is byte 2.
  EXPECT_EQ(Rack.IndexAtColumn("\tab", 5), 2u);
  // Two tabs reach column 8 and spaces fill the last two. A width short of the first stop, like 3
  // below, gets spaces only.
  EXPECT_EQ(Rack.Fill(10, true), "\t\t  ");
  EXPECT_EQ(Rack.Fill(3, true), "   ");
  EXPECT_EQ(Rack.Fill(5, false), "     ");
}

using TMemoSettings = TMemoFixture;

TEST_F(TMemoSettings, InvalidTabRackKeepsTheOldStops) {
  Memo->SetTabStops(QStringLiteral("4"));
  // The list must be refused before anything is stored: both the text of the stops and the
  // editor's tab width are checked to be still 4.
  EXPECT_THROW(Memo->SetTabStops(QStringLiteral("6,3")), Exception);
  EXPECT_EQ(Memo->TabStops(), QStringLiteral("4"));
  EXPECT_EQ(Memo->tabWidth(), 4);
  SetMarked(QStringLiteral("a|"));
  // Backtab goes from column 1 to the previous stop, column 0, so the two tabs and the x land
  // before the a. Return then carries the a to a new line with the same indent.
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  Type("x");
  Key(Qt::Key_Return);
  // With stops every 4 columns: a line indented by 8 columns is indented with two tabs.
  EXPECT_EQ(Marked(), QStringLiteral("\t\tx\n\t\t|a"));
}

TEST_F(TMemoSettings, SpacesInTabKeepsOneToTen) {
  // A value out of range becomes 8, not the nearest limit: 11 gives 8, not 10. Since 0 comes right
  // after 10 and also gives 8, the old value isn't kept either.
  const std::pair<int, int> Cases[] = {{1, 1}, {2, 2}, {10, 10}, {0, 8}, {-3, 8}, {11, 8}, {12, 8}};
  for (auto [In, Out] : Cases) {
    Memo->SetSpacesInTab(In);
    EXPECT_EQ(Memo->SpacesInTab(), Out) << In;
  }
}

TEST_F(TMemoSettings, DesignSettings) {
  EXPECT_EQ(Memo->Options(), TMemoOptions(moDrawGutter | moThumbTracking | moColorSyntax |
                                          moLineNumbers | moLineNumbersOnGutter));
  EXPECT_TRUE(Memo->StringsOptions().testFlag(soOptimalFill));
  EXPECT_FALSE(Memo->StringsOptions().testFlag(soSelectFoundText));
  EXPECT_EQ(Memo->TabStops(), QStringLiteral("2"));
  EXPECT_EQ(Memo->SpacesInTab(), 2);
  EXPECT_EQ(Memo->BlockIndent(), 1);
  EXPECT_GT(Memo->marginWidth(0), 0);  // line numbers
  EXPECT_GT(Memo->marginWidth(1), 0);  // bookmarks
  EXPECT_EQ(Memo->contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_EQ(Memo->minimumSizeHint(), QSize(30, 30));
  // Clearing this one option closes the number margin although moLineNumbersOnGutter is still set;
  // the bookmarks' margin stays open.
  Memo->SetOptions(Memo->Options() & ~TMemoOptions(moLineNumbers));
  EXPECT_EQ(Memo->marginWidth(0), 0);
  EXPECT_GT(Memo->marginWidth(1), 0);
}

// The fold margin: closed in an empty editor, open with a loaded text or the first ranges of a
// typed one, and never closed by an edit, so the text does not move sideways while typing.
TEST_F(TMemoSettings, TheFoldMarginChangesOnlyWithANewText) {
  TMemoFolding& Folding = Memo->Folding();
  // The x of the first character moves with the total width of the margins, so it shows any
  // sideways shift of the text.
  const auto TextX = [this] {
    return Memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L);
  };
  EXPECT_EQ(Memo->marginWidth(TMemoFolding::Margin), 0);
  const long Bare = TextX();
  Memo->insert("%%\nrule : A\n  ;\n");
  Folding.SetRanges({{2, 3, false}});
  const long Open = TextX();
  EXPECT_GT(Open, Bare);
  // Without ranges the margin stays open; only the new text set below may close it.
  Folding.SetRanges({});  // the rule was deleted
  EXPECT_EQ(TextX(), Open);
  Memo->ClearLines();  // New
  EXPECT_EQ(TextX(), Bare);
  Memo->SetLines({"%%", "rule : A", "  ;"});  // loaded: open before its ranges come
  EXPECT_EQ(TextX(), Open);
  // An empty list counts as an empty editor, so the margin closes as it does after ClearLines.
  Memo->SetLines({});
  EXPECT_EQ(TextX(), Bare);
}

// Zoomed in (Ctrl+wheel), the line numbers still fit their margin.
TEST_F(TMemoSettings, LineNumbersFitWhenZoomed) {
  QStringList Lines;
  // 150 lines make the numbers three digits wide, so "150" can stand for the widest one below.
  for (int I = 1; I <= 150; ++I) Lines << QString::number(I);
  Memo->SetLines(Lines);
  const int Normal = Memo->marginWidth(0);
  Memo->zoomIn(5);
  EXPECT_GT(Memo->marginWidth(0), Normal);
  // The text is measured in the line number style at the current zoom, so a margin that grew too
  // little would fail here even if the check above passed.
  EXPECT_GT(Memo->marginWidth(0), Memo->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                                      QsciScintillaBase::STYLE_LINENUMBER, "150"));
}

TEST(TextStyles, TheFifteenStylesAndTheYaccDifference) {
  const TTextStyles Lex = DefaultTextStyles();
  const TTextStyles Yacc = YaccTextStyles();
  // These must be fatal, as the checks below index the styles up to 14.
  ASSERT_EQ(Lex.size(), 15);
  ASSERT_EQ(Yacc.size(), 15);
  EXPECT_EQ(Lex[2].Name, QStringLiteral("Comment"));
  EXPECT_TRUE(Lex[2].Font.italic());
  EXPECT_EQ(Lex[2].FontColor, QColor(0, 0, 128));
  EXPECT_TRUE(Lex[6].Font.bold());
  EXPECT_TRUE(Lex[12].Font.underline());
  EXPECT_FALSE(Lex[13].UseMemoColor);
  EXPECT_EQ(Lex[13].Color, QColor(255, 0, 0));
  EXPECT_EQ(Lex[14].Color, QColor(128, 0, 0));
  for (int I = 0; I < 15; ++I) {
    EXPECT_EQ(Lex[I].Font.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(Lex[I].Font.pixelSize(), 13);
    // Style 11 is where the two sets differ, so it is compared by hand after the loop. The skip
    // comes after the family and size checks, which therefore hold for style 11 of the Lex set
    // too.
    if (I == 11) continue;
    EXPECT_EQ(Lex[I].Name, Yacc[I].Name);
    EXPECT_EQ(Lex[I].FontColor, Yacc[I].FontColor);
    EXPECT_EQ(Lex[I].Font, Yacc[I].Font);
  }
  EXPECT_EQ(Lex[11].FontColor, QColor(0, 0, 255));
  EXPECT_FALSE(Lex[11].Font.bold());
  EXPECT_EQ(Yacc[11].FontColor, QColor(128, 0, 128));
  EXPECT_TRUE(Yacc[11].Font.bold());
}

}  // namespace
