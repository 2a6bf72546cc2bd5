// Byte-level helpers the grammar and scanner readers share: line and column of an offset, and
// skipping the comments, strings and blocks of C and Pascal code. Every helper is bounded by the
// text's end and moves forward by at least one byte, so no input makes a reader loop.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "GrammarModel.h"

namespace GrammarScan {

constexpr size_t NoEnd = static_cast<size_t>(-1);

// Lines end at CR LF, a lone CR or a lone LF, as in the editor.
class TLineMap {
 public:
  explicit TLineMap(std::string_view Text);
  // 1-based line and byte column of Offset (Offset may be the text's size). Fastest when the
  // offsets asked for mostly grow.
  void Place(size_t Offset, int& Line, int& Column) const {
    if (Offset > Size) Offset = Size;
    const size_t I = IndexOf(Offset);
    Line = static_cast<int>(I) + 1;
    Column = static_cast<int>(Offset - Starts[I]) + 1;
  }
  int LineOf(size_t Offset) const;
  // The line of the text's last byte (1 for an empty text).
  int LastLine() const;
  int LineCount() const { return static_cast<int>(Starts.size()); }
  size_t LineStart(int Line) const { return Starts[static_cast<size_t>(Line - 1)]; }
  // LineEnd and NextLine below, from the map.
  size_t LineEndOf(size_t Offset) const {
    const size_t I = IndexOf(std::min(Offset, Size));
    if (I + 1 >= Starts.size()) return Size;
    const size_t Next = Starts[I + 1];
    return Next >= 2 && Text[Next - 1] == '\n' && Text[Next - 2] == '\r' ? Next - 2 : Next - 1;
  }
  size_t NextLineOf(size_t Offset) const {
    const size_t I = IndexOf(std::min(Offset, Size));
    return I + 1 >= Starts.size() ? Size : Starts[I + 1];
  }

 private:
  size_t IndexOf(size_t Offset) const {
    // Most questions are about the line of the last answer.
    const size_t I = Hint;
    if (Offset >= Starts[I] && (I + 1 == Starts.size() || Offset < Starts[I + 1])) return I;
    return Search(Offset);
  }
  size_t Search(size_t Offset) const;
  std::vector<size_t> Starts;
  std::string_view Text;
  size_t Size;
  mutable size_t Hint = 0;
};

inline bool IsLineBreak(char C) { return C == '\n' || C == '\r'; }
inline bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\f' || C == '\v'; }
inline bool IsDigit(char C) { return C >= '0' && C <= '9'; }
inline bool IsIdentStart(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
}
inline bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }

// The bytes a code scanner must look at: brackets, quotes, "/", "$" and line breaks.
inline bool IsCodeSpecial(char C) {
  static constexpr auto Table = [] {
    struct {
      bool Of[256] = {};
    } T;
    for (unsigned char B : std::string_view("{}[]()\"'/$\n\r")) T.Of[B] = true;
    return T;
  }();
  return Table.Of[static_cast<unsigned char>(C)];
}

// The offset of the line break that ends the line holding Pos (or the text's size).
size_t LineEnd(std::string_view Text, size_t Pos);
// The offset just after the line break that ends the line holding Pos (or the text's size).
size_t NextLine(std::string_view Text, size_t Pos);
// The first offset at or after Pos that is no blank (a line break is no blank).
size_t SkipBlanks(std::string_view Text, size_t Pos);
// Whether the text from Pos to its line's end holds only blanks.
bool RestIsBlank(std::string_view Text, size_t Pos);
inline bool StartsWith(std::string_view Text, size_t Pos, std::string_view Prefix) {
  if (Pos > Text.size() || Text.size() - Pos < Prefix.size()) return false;
  for (size_t I = 0; I < Prefix.size(); ++I)
    if (Text[Pos + I] != Prefix[I]) return false;
  return true;
}
// Compares ASCII letters without regard to case.
bool EqualsNoCase(std::string_view A, std::string_view B);

// Pos at "/*": the offset after "*/", or NoEnd when the text ends first.
size_t SkipCComment(std::string_view Text, size_t Pos);
// Pos at "(*": the offset after "*)", or NoEnd.
size_t SkipParenComment(std::string_view Text, size_t Pos);
// Pos at "{" of a Pascal comment: the offset after "}", or NoEnd.
size_t SkipBraceComment(std::string_view Text, size_t Pos);
// Pos at a quote: a C string or character literal with backslash escapes. The offset after the
// closing quote; an unclosed literal ends at its line's end.
size_t SkipCQuoted(std::string_view Text, size_t Pos);
// Pos at "'": a Pascal string ('' inside is a quote). The offset after it; an unclosed string
// ends at its line's end.
size_t SkipPascalString(std::string_view Text, size_t Pos);

// Scans the code of actions. It remembers where a search for a comment's or an action's end
// failed, so that a source full of unclosed openings is still read in linear time.
class TCodeScanner {
 public:
  explicit TCodeScanner(std::string_view Text) : Text(Text) {}

  // Pos at Open: a C block with nested Open/Close pairs, skipping strings, character literals
  // and comments. The offset after the matching Close, or NoEnd when the text ends first or a
  // line starts for which Stop(LineStart) holds. Dollar(Offset) for each '$' in the code.
  template <typename TStop, typename TDollar>
  size_t CBlock(size_t Pos, char Open, char Close, TStop Stop, TDollar Dollar);
  // Pos at "{": TP's action, which ends at the first "}" outside a string. NoEnd if none.
  template <typename TDollar>
  size_t PascalAction(size_t Pos, TDollar Dollar);
  // Pos at "/*": the offset after "*/", or NoEnd.
  size_t CComment(size_t Pos);

 private:
  std::string_view Text;
  size_t NoCommentEnd = NoEnd;  // no "*/" after this offset
  size_t NoBraceEnd = NoEnd;    // no "}" outside strings after this offset
};

// The character a quoted literal stands for: 'x', C's escapes ('\n', '\047', '\x27'),
// Pascal's '''' and #43; -1 for anything else.
int CharValue(std::string_view Literal, TCodeLanguage Code);

// C when the text holds a preprocessor line or a bison-only directive, else Pascal.
TCodeLanguage DetectCodeLanguage(std::string_view Text);

// Calls Visit(Begin, End) for every identifier of the code in [Begin, End), skipping its
// strings and comments.
template <typename TVisit>
void ForEachIdentifier(std::string_view Text, size_t Begin, size_t End, TCodeLanguage Code,
                       TVisit Visit);

// ---- implementation of the template

template <typename TVisit>
void ForEachIdentifier(std::string_view Text, size_t Begin, size_t End, TCodeLanguage Code,
                       TVisit Visit) {
  std::string_view Code_ = Text.substr(0, End);
  size_t P = Begin;
  while (P < End) {
    const char C = Text[P];
    size_t Next = P + 1;
    if (IsIdentStart(C)) {
      Next = P;
      while (Next < End && IsIdentChar(Text[Next])) ++Next;
      Visit(P, Next);
    } else if (IsDigit(C)) {
      while (Next < End && IsIdentChar(Text[Next])) ++Next;
    } else if (C == '/' && P + 1 < End && Text[P + 1] == '/') {
      Next = LineEnd(Code_, P);
    } else if (Code == TCodeLanguage::clC) {
      if (C == '"' || C == '\'')
        Next = SkipCQuoted(Code_, P);
      else if (C == '/' && P + 1 < End && Text[P + 1] == '*')
        Next = SkipCComment(Code_, P);
    } else {
      if (C == '\'')
        Next = SkipPascalString(Code_, P);
      else if (C == '{')
        Next = SkipBraceComment(Code_, P);
      else if (C == '(' && P + 1 < End && Text[P + 1] == '*')
        Next = SkipParenComment(Code_, P);
    }
    P = Next == NoEnd ? End : Next;
  }
}

template <typename TStop, typename TDollar>
size_t TCodeScanner::CBlock(size_t Pos, char Open, char Close, TStop Stop, TDollar Dollar) {
  const size_t N = Text.size();
  const char* Data = Text.data();
  size_t Depth = 0;
  size_t P = Pos;
  while (P < N) {
    while (P < N && !IsCodeSpecial(Data[P])) ++P;
    if (P >= N) break;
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
      P = CComment(P);
      if (P == NoEnd) return NoEnd;
    } else if (C == '/' && P + 1 < N && Data[P + 1] == '/') {
      P = LineEnd(Text, P);
    } else if (C == '\n' || C == '\r') {
      P = NextLine(Text, P);
      if (P < N && Stop(P)) return NoEnd;
    } else {
      if (C == '$') Dollar(P);
      ++P;
    }
  }
  return NoEnd;
}

template <typename TDollar>
size_t TCodeScanner::PascalAction(size_t Pos, TDollar Dollar) {
  if (Pos >= NoBraceEnd) return NoEnd;
  const size_t N = Text.size();
  const char* Data = Text.data();
  size_t P = Pos + 1;
  while (P < N) {
    while (P < N && !IsCodeSpecial(Data[P])) ++P;
    if (P >= N) break;
    const char C = Data[P];
    if (C == '}') return P + 1;
    if (C == '\'') {
      P = SkipPascalString(Text, P);
    } else {
      if (C == '$') Dollar(P);
      ++P;
    }
  }
  NoBraceEnd = Pos;
  return NoEnd;
}

}  // namespace GrammarScan
