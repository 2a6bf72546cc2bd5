/*
 * Finds lines, comments, strings and character values in raw bytes for the grammar and scanner
 * readers. The skipping functions take the offset of an opening and return the offset just past
 * the construct; an unclosed comment gives NoEnd, while an unclosed string merely stops at its
 * line break. TLineMap records the line starts once and then answers from a remembered line, and
 * TCodeScanner remembers failed searches, so both get cheaper when a reader asks in rising order.
 * The language guess at the end looks for evidence of C and otherwise settles on Pascal.
 */
#include "GrammarScan.h"

#include <algorithm>
#include <cstring>

namespace GrammarScan {

// Starts holds the offset of each line's first byte and always begins with 0, so even an empty
// text has one line. A text that ends in a line break gets a last, empty line: "a\n" gives 0 and
// 2.
TLineMap::TLineMap(std::string_view Text) : Text(Text), Size(Text.size()) {
  Starts.reserve(Text.size() / 24 + 1);
  Starts.push_back(0);
  const char* Data = Text.data();
  const size_t N = Text.size();
  // An empty view may hold a null pointer, which must not reach memchr.
  if (N == 0) return;
  if (std::memchr(Data, '\r', N) == nullptr) {
    // The common case: LF only, found with memchr.
    for (const char* P = Data;
         (P = static_cast<const char*>(std::memchr(P, '\n', Data + N - P)));) {
      ++P;
      Starts.push_back(static_cast<size_t>(P - Data));
    }
    return;
  }
  // CR LF, and lone CRs: each LF found with memchr, then the CRs before it.
  const char* End = Data + N;
  // For "a\rb\r\nc" the LF is found at 4. The CR at 1 is a lone one and starts a line at 2, the CR
  // at 3 belongs to the LF, and the LF starts a line at 5, which gives 0, 2 and 5.
  for (const char* P = Data; P < End;) {
    const char* Lf = static_cast<const char*>(std::memchr(P, '\n', static_cast<size_t>(End - P)));
    const char* Stop = Lf ? Lf : End;
    for (const char* Cr;
         (Cr = static_cast<const char*>(std::memchr(P, '\r', static_cast<size_t>(Stop - P))));) {
      if (Cr + 1 == Lf) break;  // the CR of CR LF
      P = Cr + 1;
      Starts.push_back(static_cast<size_t>(P - Data));
    }
    if (!Lf) break;
    P = Lf + 1;
    Starts.push_back(static_cast<size_t>(P - Data));
  }
}

// Updates Hint although it is const, so one map must not be asked from two threads at once.
size_t TLineMap::Search(size_t Offset) const {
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
  // Finds the first line start beyond Offset and steps back one. With starts 0, 2 and 5, offset 4
  // finds index 2 and gives 1. Starts[0] is 0, so the result is never the first element and the
  // subtraction cannot wrap.
  const auto It = std::upper_bound(Starts.begin(), Starts.end(), Offset);
  Hint = static_cast<size_t>(It - Starts.begin()) - 1;
  return Hint;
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
    // CR LF is stepped over as one break, otherwise the LF would look like an empty line of its
    // own.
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
      // Skips the escaped byte too, so an escaped quote does not close the literal. P may pass the
      // end of the text here, which is why the function finally returns N and not P.
      P += 2;
    } else if (C == Quote) {
      return P + 1;
    } else if (IsLineBreak(C)) {
      // Stops on the line break without consuming it, so the caller still sees the line end.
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

size_t TCodeScanner::CComment(size_t Pos) {
  // If the search from NoCommentEnd found no closing mark, a later start cannot find one either.
  // The initial NoEnd is the largest size_t, so the first call always searches.
  if (Pos >= NoCommentEnd) return NoEnd;
  const size_t End = SkipCComment(Text, Pos);
  if (End == NoEnd) NoCommentEnd = Pos;
  return End;
}

// The character a quoted literal stands for: 'x', C's escapes ('\n', '\047', '\x27'),
// Pascal's '''' and #43; -1 for anything else.
int CharValue(std::string_view Literal, TCodeLanguage Code) {
  if (Literal.size() >= 2 && Literal[0] == '#' && Code == TCodeLanguage::clPascal) {
    int Value = 0;
    for (char C : Literal.substr(1)) {
      // The limit is tested at each digit, so a long run of digits returns before Value can
      // overflow. "#43" goes through 4 to 43.
      if (!IsDigit(C) || (Value = Value * 10 + (C - '0')) > 255) return -1;
    }
    return Value;
  }
  if (Literal.size() < 3 || Literal.front() != '\'' || Literal.back() != '\'') return -1;
  const std::string_view Body = Literal.substr(1, Literal.size() - 2);
  if (Body == "''") return '\'';
  // The unsigned cast keeps bytes of 128 and more positive, so they cannot be confused with the -1
  // for failure.
  if (Body.size() == 1) return static_cast<unsigned char>(Body[0]);
  // Body has at least two bytes from here on, so Escape is never empty.
  if (Code == TCodeLanguage::clPascal || Body[0] != '\\') return -1;
  const std::string_view Escape = Body.substr(1);
  if (Escape.size() == 1) {
    switch (Escape[0]) {
      case 'n':
        return '\n';
      case 't':
        return '\t';
      case 'r':
        return '\r';
      case 'f':
        return '\f';
      case 'v':
        return '\v';
      case 'b':
        return '\b';
      case 'a':
        return '\a';
      case '0':
        return 0;
      default:
        return static_cast<unsigned char>(Escape[0]);
    }
  }
  const bool Hex = Escape[0] == 'x' || Escape[0] == 'X';
  int Value = 0;
  for (char C : Hex ? Escape.substr(1) : Escape) {
    int Digit;
    if (IsDigit(C))
      Digit = C - '0';
    else if (Hex && C >= 'a' && C <= 'f')
      Digit = C - 'a' + 10;
    else if (Hex && C >= 'A' && C <= 'F')
      Digit = C - 'A' + 10;
    else
      return -1;
    if (!Hex && Digit > 7) return -1;
    // '\047' is read as octal and goes 0, 4, 4 * 8 + 7 = 39; '\x27' gives 2 * 16 + 7 = 39, the
    // same apostrophe. '\400' would reach 256 and is refused.
    Value = Value * (Hex ? 16 : 8) + Digit;
    if (Value > 255) return -1;
  }
  return Value;
}

namespace {

// Pos is at the "#". Comparing the whole word keeps Pascal character constants such as #13 from
// passing as directives, and blanks after the "#" are allowed.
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
  const char* Data = Text.data();
  const size_t N = Text.size();
  if (N == 0) return TCodeLanguage::clPascal;
  // A "#" that is the first non-blank of its line and starts a preprocessor directive.
  for (const char* P = Data; (P = static_cast<const char*>(std::memchr(P, '#', Data + N - P)));
       ++P) {
    const size_t At = static_cast<size_t>(P - Data);
    size_t Back = At;
    while (Back > 0 && IsBlank(Data[Back - 1])) --Back;
    if ((Back == 0 || IsLineBreak(Data[Back - 1])) && IsPreprocessorLine(Text, At))
      return TCodeLanguage::clC;
  }
  // A bison or flex directive at the start of a line.
  for (const char* P = Data; (P = static_cast<const char*>(std::memchr(P, '%', Data + N - P)));
       ++P) {
    const size_t At = static_cast<size_t>(P - Data);
    // Unlike the "#" above, a directive counts only in the first column, so an indented one is no
    // evidence of C.
    if (At > 0 && !IsLineBreak(Data[At - 1])) continue;
    for (std::string_view Word : BisonOnly)
      if (StartsWith(Text, At, Word)) return TCodeLanguage::clC;
  }
  return TCodeLanguage::clPascal;
}

}  // namespace GrammarScan
