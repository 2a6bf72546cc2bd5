#include "MemoIndent.h"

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
    const std::string Text = LineText(Above);
    if (!IsEmptyLine(Text)) return Indentation(Text, Rack);
  }
  return 0;
}

int EnterIndentation(const TLineText& LineText, int Line, size_t Index, const TTabRack& Rack) {
  const std::string Text = LineText(Line);
  if (Text.empty()) return IndentationAbove(LineText, Line, Rack);
  if (Index == 0 && !IsBlank(Text[0])) return IndentationAbove(LineText, Line, Rack);
  bool InLeadingBlanks = true;
  for (size_t I = 0; I < Index && I < Text.size(); ++I)
    if (!IsBlank(Text[I])) InLeadingBlanks = false;
  if (InLeadingBlanks) return Rack.ColumnAt(Text, Index);
  return Indentation(Text, Rack);
}

int BackUnindentColumn(const TLineText& LineText, int Line, int Column, const TTabRack& Rack) {
  for (int Above = Line - 1; Above >= 0; --Above) {
    const std::string Text = LineText(Above);
    if (IsEmptyLine(Text) || Indentation(Text, Rack) >= Column) continue;
    int Result = 0;
    int At = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
      const bool WordStart = !IsBlank(Text[I]) && (I == 0 || IsBlank(Text[I - 1]));
      if (WordStart && At < Column) Result = At;
      if (At >= Column) break;
      At = Rack.ColumnAt(Text, I + 1);
    }
    return Result;
  }
  return 0;
}

}  // namespace MemoIndent
