#include "GrammarScan.h"

#include <algorithm>
#include <cstring>

namespace GrammarScan {

TLineMap::TLineMap(std::string_view Text) : Size(Text.size()) {
  Starts.reserve(Text.size() / 24 + 1);
  Starts.push_back(0);
  const char* Data = Text.data();
  const size_t N = Text.size();
  for (size_t I = 0; I < N; ++I) {
    const char C = Data[I];
    if (C > '\r') continue;
    if (C == '\n') {
      Starts.push_back(I + 1);
    } else if (C == '\r') {
      if (I + 1 < N && Data[I + 1] == '\n') ++I;
      Starts.push_back(I + 1);
    }
  }
}

size_t TLineMap::IndexOf(size_t Offset) const {
  // Walk forward from the last answer when that is short, else search.
  size_t I = Hint;
  if (Offset >= Starts[I]) {
    for (int Steps = 0; Steps < 8; ++Steps) {
      if (I + 1 >= Starts.size() || Starts[I + 1] > Offset) {
        Hint = I;
        return I;
      }
      ++I;
    }
  }
  const auto It = std::upper_bound(Starts.begin(), Starts.end(), Offset);
  Hint = static_cast<size_t>(It - Starts.begin()) - 1;
  return Hint;
}

void TLineMap::Place(size_t Offset, int& Line, int& Column) const {
  const size_t I = IndexOf(std::min(Offset, Size));
  Line = static_cast<int>(I) + 1;
  Column = static_cast<int>(std::min(Offset, Size) - Starts[I]) + 1;
}

int TLineMap::LineOf(size_t Offset) const {
  return static_cast<int>(IndexOf(std::min(Offset, Size))) + 1;
}

int TLineMap::LastLine() const { return Size == 0 ? 1 : LineOf(Size - 1); }

size_t LineEnd(std::string_view Text, size_t Pos) {
  const size_t N = Text.size();
  const char* Data = Text.data();
  while (Pos < N && Data[Pos] != '\n' && Data[Pos] != '\r') ++Pos;
  return std::min(Pos, N);
}

size_t NextLine(std::string_view Text, size_t Pos) {
  Pos = LineEnd(Text, Pos);
  if (Pos < Text.size()) {
    if (Text[Pos] == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') ++Pos;
    ++Pos;
  }
  return Pos;
}

size_t SkipBlanks(std::string_view Text, size_t Pos) {
  while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
  return Pos;
}

bool RestIsBlank(std::string_view Text, size_t Pos) {
  Pos = SkipBlanks(Text, Pos);
  return Pos >= Text.size() || IsLineBreak(Text[Pos]);
}

bool StartsWith(std::string_view Text, size_t Pos, std::string_view Prefix) {
  return Pos <= Text.size() && Text.substr(Pos, Prefix.size()) == Prefix;
}

bool EqualsNoCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'A' && X <= 'Z') X = static_cast<char>(X - 'A' + 'a');
    if (Y >= 'A' && Y <= 'Z') Y = static_cast<char>(Y - 'A' + 'a');
    if (X != Y) return false;
  }
  return true;
}

size_t SkipCComment(std::string_view Text, size_t Pos) {
  const size_t End = Text.find("*/", Pos + 2);
  return End == std::string_view::npos ? NoEnd : End + 2;
}

size_t SkipParenComment(std::string_view Text, size_t Pos) {
  const size_t End = Text.find("*)", Pos + 2);
  return End == std::string_view::npos ? NoEnd : End + 2;
}

size_t SkipBraceComment(std::string_view Text, size_t Pos) {
  const size_t End = Text.find('}', Pos + 1);
  return End == std::string_view::npos ? NoEnd : End + 1;
}

size_t SkipCQuoted(std::string_view Text, size_t Pos) {
  const char Quote = Text[Pos];
  const size_t N = Text.size();
  size_t P = Pos + 1;
  while (P < N) {
    const char C = Text[P];
    if (C == '\\') {
      P += 2;
    } else if (C == Quote) {
      return P + 1;
    } else if (IsLineBreak(C)) {
      return P;
    } else {
      ++P;
    }
  }
  return N;
}

size_t SkipPascalString(std::string_view Text, size_t Pos) {
  const size_t N = Text.size();
  size_t P = Pos + 1;
  while (P < N) {
    const char C = Text[P];
    if (C == '\'') return P + 1;  // a doubled quote reads as two strings: the same extent
    if (IsLineBreak(C)) return P;
    ++P;
  }
  return N;
}

size_t SkipCBlock(std::string_view Text, size_t Pos, char Open, char Close) {
  const size_t N = Text.size();
  const char* Data = Text.data();
  size_t Depth = 0;
  size_t P = Pos;
  while (P < N) {
    const char C = Data[P];
    if (C == Open) {
      ++Depth;
      ++P;
    } else if (C == Close) {
      ++P;
      if (--Depth == 0) return P;
    } else if (C == '"' || C == '\'') {
      P = SkipCQuoted(Text, P);
    } else if (C == '/' && P + 1 < N && Data[P + 1] == '*') {
      P = SkipCComment(Text, P);
      if (P == NoEnd) return NoEnd;
    } else if (C == '/' && P + 1 < N && Data[P + 1] == '/') {
      P = LineEnd(Text, P);
    } else {
      ++P;
    }
  }
  return NoEnd;
}

size_t TCodeScanner::CComment(size_t Pos) {
  if (Pos >= NoCommentEnd) return NoEnd;
  const size_t End = SkipCComment(Text, Pos);
  if (End == NoEnd) NoCommentEnd = Pos;
  return End;
}

namespace {

bool IsPreprocessorLine(std::string_view Text, size_t Pos) {
  static constexpr std::string_view Words[] = {"include", "define", "if",   "ifdef",
                                               "ifndef",  "undef",  "line", "pragma",
                                               "error",   "elif",   "else", "endif"};
  Pos = SkipBlanks(Text, Pos + 1);
  size_t End = Pos;
  while (End < Text.size() && IsIdentChar(Text[End])) ++End;
  const std::string_view Word = Text.substr(Pos, End - Pos);
  return std::find(std::begin(Words), std::end(Words), Word) != std::end(Words);
}

}  // namespace

TCodeLanguage DetectCodeLanguage(std::string_view Text) {
  static constexpr std::string_view BisonOnly[] = {"%union",  "%define",      "%code",
                                                   "%option", "%pure-parser", "%locations"};
  for (size_t Pos = 0; Pos < Text.size(); Pos = NextLine(Text, Pos)) {
    const size_t First = SkipBlanks(Text, Pos);
    if (First >= Text.size()) break;
    if (Text[First] == '#' && IsPreprocessorLine(Text, First)) return TCodeLanguage::clC;
    if (Text[First] == '%' && First == Pos) {
      for (std::string_view Word : BisonOnly)
        if (StartsWith(Text, First, Word)) return TCodeLanguage::clC;
    }
  }
  return TCodeLanguage::clPascal;
}

}  // namespace GrammarScan
