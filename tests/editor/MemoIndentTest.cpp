// The indentation kept between keys for back-unindent: after any sequence of edits, each
// announced with Forget, the line it finds is the one a scan of every line above finds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MemoFixture.h"
#include "MemoIndent.h"
#include "TabRack.h"

namespace {

using namespace MemoIndent;

int ScanAbove(const std::vector<std::string>& Lines, int Line, int Column, const TTabRack& Rack) {
  for (int Above = Line - 1; Above >= 0; --Above)
    if (!IsEmptyLine(Lines[Above]) && Indentation(Lines[Above], Rack) < Column) return Above;
  return -1;
}

TEST(IndentIndex, FindsWhatAScanOfEveryLineAboveFinds) {
  const std::vector<std::string> Kinds = {"",    "  ",    "\t",          "a",      "  b c",
                                          "\tx", "    d", " \xc3\xa9 e", "\t\t f", "      g"};
  std::mt19937 Random(16);
  const auto Pick = [&Random](int Count) {
    return std::uniform_int_distribution<int>(0, Count - 1)(Random);
  };
  // Mostly deep lines, so that searches run far up, over whole blocks of them.
  std::vector<std::string> Lines;
  for (int I = 0; I < 3000; ++I) Lines.push_back(Pick(300) == 0 ? Kinds[Pick(10)] : "        h");
  const TTabRack Racks[] = {TTabRack(2), TTabRack::Parse(QStringLiteral("3,5"))};
  TIndentIndex Index;
  const TLineText Text = [&Lines](int Line) { return std::string_view(Lines[Line]); };
  for (int Step = 0; Step < 3000; ++Step) {
    const int At = Pick(static_cast<int>(Lines.size()));
    switch (Pick(6)) {
      case 0:  // a line changed
        Index.Forget(At);
        Lines[At] = Kinds[Pick(10)];
        break;
      case 1:  // a line inserted
        Index.Forget(At);
        Lines.insert(Lines.begin() + At, Kinds[Pick(10)]);
        break;
      case 2:  // a line deleted
        if (Lines.size() < 2) break;
        Index.Forget(At);
        Lines.erase(Lines.begin() + At);
        break;
      default: {
        const TTabRack& Rack = Racks[Step / 1000 % 2];
        const int Column = 1 + Pick(9);
        ASSERT_EQ(Index.LineAbove(Text, At, Column, Rack), ScanAbove(Lines, At, Column, Rack))
            << "step " << Step << ", line " << At << ", column " << Column;
      }
    }
  }
}

// The editor forgets what an edit changed: here a stale index would still see line 1 indented
// by six and unindent the last line to column 0 instead of 1.
TEST_F(TMemoFixture, BackUnindentSeesTheLinesAboveAsEdited) {
  SetMarked(QStringLiteral("x  y\n      z\n      |w"));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Marked(), QStringLiteral("x  y\n      z\n\t |w"));
  Memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 5);  // the start of line 1
  for (int I = 0; I < 5; ++I) Key(Qt::Key_Delete);
  Memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 10);  // on the "w"
  ASSERT_EQ(Marked(), QStringLiteral("x  y\n z\n\t |w"));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Marked(), QStringLiteral("x  y\n z\n |w"));
}

}  // namespace
