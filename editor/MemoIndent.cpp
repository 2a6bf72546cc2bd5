/*
 * Works out indentation columns for two keys: Enter takes over a column from the current line or
 * from the text above, and back-unindent looks for a word start to fall back to. Lines arrive
 * through the LineText callback and widths through the tab rack, so nothing here touches the
 * editor. Only TIndentIndex keeps state: LineAbove fills it from the top down, and Forget must cut
 * it back before the text changes, or stale columns are used.
 */
#include "MemoIndent.h"

#include <algorithm>
#include <climits>

namespace MemoIndent {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

bool IsEmptyLine(std::string_view Line) {
  for (char C : Line)
    if (!IsBlank(C)) return false;
  return true;
}

int Indentation(std::string_view Line, const TTabRack& Rack) {
  size_t I = 0;
  while (I < Line.size() && IsBlank(Line[I])) ++I;
  return Rack.ColumnAt(Line, I);
}

int IndentationAbove(const TLineText& LineText, int Line, const TTabRack& Rack) {
  for (int Above = Line - 1; Above >= 0; --Above) {
    const std::string_view Text = LineText(Above);
    if (!IsEmptyLine(Text)) return Indentation(Text, Rack);
  }
  return 0;
}

int EnterIndentation(const TLineText& LineText, int Line, size_t Index, const TTabRack& Rack) {
  const std::string_view Text = LineText(Line);
  if (Text.empty()) return IndentationAbove(LineText, Line, Rack);
  if (Index == 0 && !IsBlank(Text[0])) return IndentationAbove(LineText, Line, Rack);
  bool InLeadingBlanks = true;
  for (size_t I = 0; I < Index && I < Text.size(); ++I)
    if (!IsBlank(Text[I])) InLeadingBlanks = false;
  if (InLeadingBlanks) return Rack.ColumnAt(Text, Index);
  return Indentation(Text, Rack);
}

void TIndentIndex::Forget(int FromLine) {
  if (FromLine >= static_cast<int>(FIndent.size())) return;
  FIndent.resize(static_cast<size_t>(std::max(FromLine, 0)));
  // Integer division keeps the minima of complete blocks only: cutting to 600 lines leaves two.
  FBlockLeast.resize(FIndent.size() / BlockLines);
}

int TIndentIndex::LineAbove(const TLineText& LineText, int Line, int Column, const TTabRack& Rack) {
  if (Rack.Stops() != FStops) {
    FIndent.clear();
    FBlockLeast.clear();
    FStops = Rack.Stops();
  }
  while (static_cast<int>(FIndent.size()) < Line) {
    const std::string_view Text = LineText(static_cast<int>(FIndent.size()));
    // INT_MAX is never less than a Column, so blank lines are passed over and don't lower a
    // block's minimum.
    FIndent.push_back(IsEmptyLine(Text) ? INT_MAX : Indentation(Text, Rack));
    if (FIndent.size() % BlockLines == 0)
      FBlockLeast.push_back(*std::min_element(FIndent.end() - BlockLines, FIndent.end()));
  }
  // Whole blocks indented at least Column are passed over at once.
  for (int Above = Line - 1; Above >= 0;) {
    const size_t Block = static_cast<size_t>(Above / BlockLines);
    // A block is skipped only from its last line: from 511, block 1 is passed and the search goes
    // on at 255.
    if (Above % BlockLines == BlockLines - 1 && Block < FBlockLeast.size() &&
        FBlockLeast[Block] >= Column) {
      Above -= BlockLines;
      continue;
    }
    if (FIndent[static_cast<size_t>(Above)] < Column) return Above;
    --Above;
  }
  return -1;
}

int BackUnindentColumn(const TLineText& LineText, int Line, int Column, const TTabRack& Rack,
                       TIndentIndex& Index) {
  const int Above = Index.LineAbove(LineText, Line, Column, Rack);
  if (Above < 0) return 0;
  const std::string_view Text = LineText(Above);
  int Result = 0;
  int At = 0;
  for (size_t I = 0; I < Text.size() && At < Column; ++I) {
    // Under "  int x = 5" with Column 8, words start at 2 and 6 before the loop stops, so the
    // result is 6.
    if (!IsBlank(Text[I]) && (I == 0 || IsBlank(Text[I - 1]))) Result = At;
    At = Rack.ColumnAfter(At, Text[I]);
  }
  return Result;
}

}  // namespace MemoIndent
