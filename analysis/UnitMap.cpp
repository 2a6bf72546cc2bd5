#include "UnitMap.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

using TLines = std::vector<std::string_view>;

// Lines split at CR LF, lone CR and lone LF; a break at the very end adds no empty line.
TLines SplitLines(std::string_view Text) {
  TLines Lines;
  size_t Start = 0;
  size_t I = 0;
  while (I < Text.size()) {
    const char C = Text[I];
    if (C != '\n' && C != '\r') {
      ++I;
      continue;
    }
    Lines.push_back(Text.substr(Start, I - Start));
    I += (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ? 2 : 1;
    Start = I;
  }
  if (Start < Text.size()) Lines.push_back(Text.substr(Start));
  return Lines;
}

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\f' || C == '\v'; }

size_t LeadingBlanks(std::string_view S) {
  size_t N = 0;
  while (N < S.size() && IsBlank(S[N])) ++N;
  return N;
}

std::string_view Trimmed(std::string_view S) {
  S.remove_prefix(LeadingBlanks(S));
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

bool IsBlankLine(std::string_view S) { return Trimmed(S).empty(); }

bool IsIdentStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
bool IsIdentChar(char C) {
  return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.';
}

// A part of one source line that the generator copies into one unit line, and how the unit
// line holds it: as the whole line, at its end, at its start, or somewhere inside.
struct TPiece {
  enum TMode { pmWhole, pmSuffix, pmPrefix, pmInside };
  int Line = 0;  // 0-based
  size_t Begin = 0;
  size_t End = 0;
  TMode Mode = pmWhole;
};
// Consecutive source lines copied to consecutive unit lines.
using TGroup = std::vector<TPiece>;

// A grammar's action: from its "{" to its "}" (0-based lines and columns).
struct TActionSpan {
  int Rule = 0;
  int FirstLine = 0;
  size_t FirstColumn = 0;
  int LastLine = 0;
  size_t LastColumn = 0;
};

// A scanner's rule: its line and the continuation lines of its action.
struct TRuleLines {
  int Line = 0;  // 0-based
  int LineCount = 1;
  bool JoinsNext = false;  // the action "|": the rule shares the next rule's action
};

struct TLayout {
  std::vector<TGroup> Verbatim;      // in source order
  std::vector<TActionSpan> Actions;  // by rule number
  std::vector<TRuleLines> Rules;     // rule N at N - 1
  TGroup Tail;                       // the code after the second "%%"; empty when none
};

// The verbatim block opened by "%{" at (Line, Column), the column just after the "%{", up to
// the next "%}". Returns the line and column after the "%}"; an unclosed block gives nothing
// and ends the text.
std::pair<size_t, size_t> ReadYaccBlock(const TLines& L, size_t Line, size_t Column,
                                        std::vector<TGroup>& Groups) {
  TGroup Group;
  for (size_t I = Line; I < L.size(); ++I) {
    const size_t From = I == Line ? Column : 0;
    const size_t Close = L[I].find("%}", From);
    if (Close == std::string_view::npos) {
      Group.push_back(
          {static_cast<int>(I), From, L[I].size(), I == Line ? TPiece::pmSuffix : TPiece::pmWhole});
      continue;
    }
    Group.push_back(
        {static_cast<int>(I), From, Close, I == Line ? TPiece::pmInside : TPiece::pmPrefix});
    Groups.push_back(std::move(Group));
    return {I, Close + 2};
  }
  return {L.size(), 0};
}

// The tail: the rest of the "%%" line, then every line after it.
TGroup ReadTail(const TLines& L, size_t Line, size_t Column) {
  TGroup Tail;
  Tail.push_back({static_cast<int>(Line), Column, L[Line].size(), TPiece::pmSuffix});
  for (size_t I = Line + 1; I < L.size(); ++I)
    Tail.push_back({static_cast<int>(I), 0, L[I].size(), TPiece::pmWhole});
  return Tail;
}

// The grammar read as far as the layout needs: blocks, the actions numbered as the generator
// numbers rules (an action followed by another symbol or action is a rule of its own, numbered
// where it stands; each alternative is numbered at its end), and the tail.
class TYaccScanner {
 public:
  explicit TYaccScanner(const TLines& Lines) : L(Lines) {}

  TLayout Scan() {
    size_t I = 0;
    while (I < L.size()) {
      if (L[I].substr(0, 2) == "%%") {
        FLine = I;
        FColumn = 2;
        ScanRules();
        return std::move(FLayout);
      }
      if (L[I].substr(0, 2) == "%{") {
        I = ReadYaccBlock(L, I, 2, FLayout.Verbatim).first + 1;
        continue;
      }
      ++I;
    }
    return std::move(FLayout);
  }

 private:
  bool AtEnd() const { return FLine >= L.size(); }
  // The character at the cursor; '\n' at a line's end.
  char At(size_t Ahead = 0) const {
    if (AtEnd()) return '\0';
    const size_t C = FColumn + Ahead;
    return C < L[FLine].size() ? L[FLine][C] : '\n';
  }
  void Advance() {
    if (FColumn < L[FLine].size()) {
      ++FColumn;
    } else {
      ++FLine;
      FColumn = 0;
    }
  }
  void SkipComment() {  // at "/*"
    Advance();
    Advance();
    while (!AtEnd() && !(At() == '*' && At(1) == '/')) Advance();
    if (!AtEnd()) {
      Advance();
      Advance();
    }
  }
  void SkipSpace() {
    while (!AtEnd()) {
      if (IsBlank(At()) || At() == '\n') {
        Advance();
      } else if (At() == '/' && At(1) == '*') {
        SkipComment();
      } else {
        return;
      }
    }
  }
  void SkipLiteral() {  // at the opening quote; a literal ends with its line
    const char Quote = At();
    Advance();
    while (!AtEnd() && At() != '\n' && At() != Quote) {
      if (At() == '\\') Advance();
      if (At() != '\n') Advance();
    }
    if (At() == Quote) Advance();
  }
  void SkipWord() {
    while (!AtEnd() && IsIdentChar(At())) Advance();
  }

  void Item() {
    FOpen = true;
    if (!FPending) return;
    FPending->Rule = ++FRule;
    FLayout.Actions.push_back(*FPending);
    FPending.reset();
  }
  void EndAlternative() {
    if (!FOpen) return;
    ++FRule;
    if (FPending) {
      FPending->Rule = FRule;
      FLayout.Actions.push_back(*FPending);
      FPending.reset();
    }
    FOpen = false;
  }
  // At "{": the action runs to the first "}" outside a quoted string.
  void ReadAction() {
    TActionSpan Action;
    Action.FirstLine = static_cast<int>(FLine);
    Action.FirstColumn = FColumn;
    Advance();
    while (!AtEnd() && At() != '}') {
      if (At() == '\'') {
        Advance();
        while (!AtEnd() && At() != '\'' && At() != '\n') Advance();
      }
      Advance();
    }
    if (AtEnd()) return;  // an unclosed action: the generator reports it
    Action.LastLine = static_cast<int>(FLine);
    Action.LastColumn = FColumn;
    Advance();
    Item();
    FPending = Action;
  }

  void ScanRules() {
    while (!AtEnd()) {
      const char C = At();
      if (IsBlank(C) || C == '\n') {
        Advance();
      } else if (C == '/' && At(1) == '*') {
        SkipComment();
      } else if (C == '%' && At(1) == '%') {
        EndAlternative();
        FLayout.Tail = ReadTail(L, FLine, FColumn + 2);
        return;
      } else if (C == '%' && At(1) == '{') {
        const auto [Line, Column] = ReadYaccBlock(L, FLine, FColumn + 2, FLayout.Verbatim);
        FLine = Line;
        FColumn = Column;
      } else if (C == '%') {
        Advance();
        const bool Prec = L[FLine].substr(FColumn, 4) == "prec";
        SkipWord();
        if (Prec) {  // its symbol is no item of the rule
          SkipSpace();
          if (At() == '\'' || At() == '"')
            SkipLiteral();
          else
            SkipWord();
        }
      } else if (C == '\'' || C == '"') {
        SkipLiteral();
        Item();
      } else if (IsIdentStart(C)) {
        SkipWord();
        const size_t Line = FLine;
        const size_t Column = FColumn;
        SkipSpace();
        if (At() == ':') {  // the left side of a new rule
          EndAlternative();
          Advance();
          FOpen = true;
        } else {
          FLine = Line;
          FColumn = Column;
          Item();
        }
      } else if (C == ':') {
        Advance();
        FOpen = true;
      } else if (C == '|') {
        EndAlternative();
        Advance();
        FOpen = true;
      } else if (C == ';') {
        EndAlternative();
        Advance();
      } else if (C == '{') {
        ReadAction();
      } else {
        Advance();
      }
    }
    EndAlternative();
  }

  const TLines& L;
  size_t FLine = 0;
  size_t FColumn = 0;
  TLayout FLayout;
  int FRule = 0;
  bool FOpen = false;
  std::optional<TActionSpan> FPending;
};

// The action of a scanner's rule line: what follows the pattern (which ends at the first
// blank outside quotes, brackets and escapes).
std::string_view LexAction(std::string_view Line) {
  size_t I = 0;
  bool InQuote = false;
  bool InClass = false;
  while (I < Line.size()) {
    const char C = Line[I];
    if (C == '\\') {
      I += 2;
      continue;
    }
    if (InQuote) {
      InQuote = C != '"';
    } else if (InClass) {
      InClass = C != ']';
    } else if (C == '"') {
      InQuote = true;
    } else if (C == '[') {
      InClass = true;
    } else if (IsBlank(C)) {
      break;
    }
    ++I;
  }
  return Trimmed(Line.substr(std::min(I, Line.size())));
}

// The interior lines of a scanner's "%{" block at Line, up to the line starting with "%}".
// Returns the "%}" line.
size_t ReadLexBlock(const TLines& L, size_t Line, std::vector<TGroup>& Groups) {
  TGroup Group;
  size_t I = Line + 1;
  for (; I < L.size() && L[I].substr(0, 2) != "%}"; ++I)
    Group.push_back({static_cast<int>(I), 0, L[I].size(), TPiece::pmWhole});
  Groups.push_back(std::move(Group));
  return I;
}

// The scanner read as far as the layout needs: blocks and indented lines of the definitions
// and before the first rule, the rules with their continuation lines, and the tail.
TLayout ScanLex(const TLines& L) {
  TLayout Layout;
  size_t I = 0;
  const auto Indented = [&](size_t Line) {
    Layout.Verbatim.push_back({{static_cast<int>(Line), 0, L[Line].size(), TPiece::pmWhole}});
  };
  for (; I < L.size(); ++I) {
    if (L[I].substr(0, 2) == "%%") break;
    if (L[I].substr(0, 2) == "%{")
      I = ReadLexBlock(L, I, Layout.Verbatim);
    else if (!L[I].empty() && IsBlank(L[I][0]))
      Indented(I);
  }
  for (++I; I < L.size(); ++I) {
    const std::string_view Line = L[I];
    if (Line.substr(0, 2) == "%%") {
      Layout.Tail = ReadTail(L, I, 2);
      break;
    }
    const bool Continues = Line.empty() || IsBlank(Line[0]);
    if (Layout.Rules.empty()) {
      if (Line.substr(0, 2) == "%{")
        I = ReadLexBlock(L, I, Layout.Verbatim);
      else if (Continues && !IsBlankLine(Line))
        Indented(I);
      if (Continues || Line.substr(0, 2) == "%{") continue;
    }
    if (Continues) {
      ++Layout.Rules.back().LineCount;
      continue;
    }
    Layout.Rules.push_back({static_cast<int>(I), 1, LexAction(Line) == "|"});
  }
  return Layout;
}

bool HasText(const TLines& Source, const TGroup& Group) {
  return std::any_of(Group.begin(), Group.end(), [&](const TPiece& P) {
    return !IsBlankLine(Source[P.Line].substr(P.Begin, P.End - P.Begin));
  });
}

bool PieceMatches(const TLines& Source, const TPiece& P, std::string_view UnitLine) {
  const std::string_view Text = Source[P.Line].substr(P.Begin, P.End - P.Begin);
  switch (P.Mode) {
    case TPiece::pmWhole:
      return UnitLine == Text;
    case TPiece::pmSuffix:
      return UnitLine.size() >= Text.size() &&
             UnitLine.substr(UnitLine.size() - Text.size()) == Text;
    case TPiece::pmPrefix:
      return UnitLine.substr(0, Text.size()) == Text;
    case TPiece::pmInside:
      return UnitLine.find(Text) != std::string_view::npos;
  }
  return false;
}

constexpr size_t NoLine = static_cast<size_t>(-1);

// The first line in [From, To) that is Text apart from blanks around it; NoLine for none.
size_t FindLine(const TLines& Unit, size_t From, size_t To, std::string_view Text) {
  for (size_t I = From; I < To && I < Unit.size(); ++I)
    if (Trimmed(Unit[I]) == Text) return I;
  return NoLine;
}

bool IsLexHead(std::string_view Line) {
  const std::string_view T = Trimmed(Line);
  if (T.size() < 2 || (T.back() != ':' && T.back() != ',')) return false;
  return std::all_of(T.begin(), T.end() - 1,
                     [](char C) { return std::isdigit(static_cast<unsigned char>(C)); });
}

}  // namespace

class TUnitMapBuilder {
 public:
  TUnitMapBuilder(TUnitMap& Map, TSourceKind Kind, std::string_view SourceText,
                  std::string_view UnitText)
      : FMap(Map), FSource(SplitLines(SourceText)), FUnit(SplitLines(UnitText)) {
    FMap.FLinks.assign(FUnit.size(), {});
    const TLayout Layout =
        Kind == TSourceKind::skYacc ? TYaccScanner(FSource).Scan() : ScanLex(FSource);
    const size_t Case = FindLine(FUnit, 0, FUnit.size(), "case yyruleno of");
    const size_t CaseEnd =
        Case == NoLine ? NoLine : FindLine(FUnit, Case, FUnit.size(), "end(*yyaction*);");
    const size_t TemplateEnd = CaseEnd == NoLine ? 0 : CaseEnd + 1;

    LinkVerbatim(Layout.Verbatim, Case == NoLine ? FUnit.size() : Case);
    if (CaseEnd != NoLine) {
      if (Kind == TSourceKind::skYacc)
        LinkActions(Layout.Actions, Case, CaseEnd);
      else
        LinkRules(Layout.Rules, Case, CaseEnd);
    }
    LinkTail(Layout.Tail, TemplateEnd);
  }

 private:
  void Link(size_t UnitLine, int SourceLine, size_t Begin, size_t End, int FixedColumn = 0) {
    if (UnitLine >= FUnit.size()) return;
    TUnitMap::TLink& L = FMap.FLinks[UnitLine];
    if (L.SourceLine != 0) return;  // the first link of a line holds
    L.SourceLine = SourceLine + 1;
    L.FixedColumn = FixedColumn;
    L.UnitText = std::string(FUnit[UnitLine]);
    L.SourceText = std::string(FSource[SourceLine]);
    L.PieceBegin = Begin;
    L.PieceEnd = End;
  }
  void Link(size_t UnitLine, const TPiece& P) { Link(UnitLine, P.Line, P.Begin, P.End); }

  // Each group at the first place after the previous one where all its lines match.
  void LinkVerbatim(const std::vector<TGroup>& Groups, size_t RegionEnd) {
    size_t Cursor = 0;
    for (const TGroup& Group : Groups) {
      if (Group.empty() || !HasText(FSource, Group)) continue;
      for (size_t U = Cursor; U + Group.size() <= RegionEnd; ++U) {
        bool Matches = true;
        for (size_t K = 0; K < Group.size() && Matches; ++K)
          Matches = PieceMatches(FSource, Group[K], FUnit[U + K]);
        if (!Matches) continue;
        for (size_t K = 0; K < Group.size(); ++K) Link(U + K, Group[K]);
        Cursor = U + Group.size() - 1;
        break;
      }
    }
  }

  // Branch "N : begin", the action's lines from its "{" line to its "}" line, "end;".
  void LinkActions(const std::vector<TActionSpan>& Actions, size_t Case, size_t CaseEnd) {
    size_t Cursor = Case + 1;
    size_t A = 0;
    for (int N = 1;; ++N) {
      const size_t Head = FindLine(FUnit, Cursor, CaseEnd, std::to_string(N) + " : begin");
      if (Head == NoLine) return;
      Cursor = Head + 1;
      while (A < Actions.size() && Actions[A].Rule < N) ++A;
      if (A == Actions.size() || Actions[A].Rule != N) continue;
      const TActionSpan& Act = Actions[A];
      const size_t Count = static_cast<size_t>(Act.LastLine - Act.FirstLine) + 1;
      const size_t End = Head + 1 + Count;
      if (End >= CaseEnd || Trimmed(FUnit[End]) != "end;") continue;
      Link(Head, Act.FirstLine, 0, 0, static_cast<int>(Act.FirstColumn) + 1);
      for (size_t K = 0; K < Count; ++K) {
        const int Line = Act.FirstLine + static_cast<int>(K);
        const size_t Begin = K == 0 ? Act.FirstColumn + 1 : 0;
        const size_t Stop = Line == Act.LastLine ? Act.LastColumn : FSource[Line].size();
        Link(Head + 1 + K, Line, Begin, Stop);
      }
      Link(End, Act.LastLine, 0, 0, static_cast<int>(Act.LastColumn) + 1);
      Cursor = End + 1;
    }
  }

  // Heads "N," for rules that share the action, "N:" for the one that carries it; then its
  // rule line and continuation lines.
  void LinkRules(const std::vector<TRuleLines>& Rules, size_t Case, size_t CaseEnd) {
    size_t Cursor = Case + 1;
    size_t R = 0;
    while (R < Rules.size()) {
      size_t G = R;  // the rules R..G share the action of G
      while (G + 1 < Rules.size() && Rules[G].JoinsNext) ++G;
      const auto HeadText = [G](size_t I) { return std::to_string(I + 1) + (I < G ? "," : ":"); };
      const size_t First = R;
      R = G + 1;
      const size_t Head = FindLine(FUnit, Cursor, CaseEnd, HeadText(First));
      if (Head == NoLine) continue;
      bool Fits = true;
      for (size_t I = First; I <= G && Fits; ++I) {
        const size_t U = Head + (I - First);
        Fits = U < CaseEnd && Trimmed(FUnit[U]) == HeadText(I);
      }
      const size_t Text = Head + (G - First) + 1;
      const size_t After = Text + static_cast<size_t>(Rules[G].LineCount);
      Fits = Fits && After < CaseEnd &&
             (IsLexHead(FUnit[After]) || (Trimmed(FUnit[After]) == "end;" && After + 1 == CaseEnd));
      if (!Fits) {
        Cursor = Head + 1;
        continue;
      }
      for (size_t I = First; I <= G; ++I) Link(Head + (I - First), Rules[I].Line, 0, 0, 1);
      for (size_t K = 0; K < static_cast<size_t>(Rules[G].LineCount); ++K) {
        const int Line = Rules[G].Line + static_cast<int>(K);
        Link(Text + K, Line, 0, FSource[Line].size());
      }
      Cursor = After;
    }
  }

  // From the unit's last line backwards, as far as the lines match.
  void LinkTail(const TGroup& Tail, size_t Floor) {
    size_t U = FUnit.size();
    for (size_t K = Tail.size(); K-- > 0;) {
      if (U == 0 || U - 1 < Floor) return;
      --U;
      if (!PieceMatches(FSource, Tail[K], FUnit[U])) return;
      Link(U, Tail[K]);
    }
  }

  TUnitMap& FMap;
  TLines FSource;
  TLines FUnit;
};

TUnitMap::TUnitMap(TSourceKind Kind, std::string_view Source, std::string_view Unit) {
  TUnitMapBuilder(*this, Kind, Source, Unit);
}

TUnitPlace TUnitMap::SourcePlace(int UnitLine, int UnitColumn) const {
  if (UnitLine < 1 || static_cast<size_t>(UnitLine) > FLinks.size()) return {};
  const TLink& L = FLinks[static_cast<size_t>(UnitLine) - 1];
  if (L.SourceLine == 0) return {};
  if (L.FixedColumn != 0) return {L.SourceLine, L.FixedColumn};
  if (UnitColumn <= 0) return {L.SourceLine, 0};

  // Align the unit line with the piece it copies: equal from the left (after the indentation,
  // which the generator may change) and equal from the right; what lies between was rewritten.
  const std::string_view U = L.UnitText;
  const std::string_view P =
      std::string_view(L.SourceText).substr(L.PieceBegin, L.PieceEnd - L.PieceBegin);
  const size_t C = std::min(static_cast<size_t>(UnitColumn - 1), U.size());
  const size_t LU = LeadingBlanks(U);
  const size_t LP = LeadingBlanks(P);
  const std::string_view UT = U.substr(LU);
  const std::string_view PT = P.substr(LP);
  size_t Prefix = 0;
  while (Prefix < UT.size() && Prefix < PT.size() && UT[Prefix] == PT[Prefix]) ++Prefix;
  size_t Suffix = 0;
  const size_t MaxSuffix = std::min(UT.size(), PT.size()) - Prefix;
  while (Suffix < MaxSuffix && UT[UT.size() - 1 - Suffix] == PT[PT.size() - 1 - Suffix]) ++Suffix;

  size_t Column;  // 0-based in the piece
  if (C >= LU && C - LU < Prefix)
    Column = LP + (C - LU);
  else if (Suffix > 0 && C >= U.size() - Suffix)
    Column = P.size() - (U.size() - C);
  else if (C < LU)
    Column = LP;
  else
    Column = LP + Prefix;
  return {L.SourceLine, static_cast<int>(L.PieceBegin + Column) + 1};
}

namespace {

// The significant tokens of Pascal text: words (lower case) and single symbols; comments,
// strings and blanks are skipped.
std::vector<std::string> PascalTokens(std::string_view T) {
  std::vector<std::string> Tokens;
  size_t I = 0;
  while (I < T.size()) {
    const char C = T[I];
    if (std::isspace(static_cast<unsigned char>(C))) {
      ++I;
    } else if (C == '{') {
      const size_t E = T.find('}', I + 1);
      I = E == std::string_view::npos ? T.size() : E + 1;
    } else if (C == '(' && I + 1 < T.size() && T[I + 1] == '*') {
      const size_t E = T.find("*)", I + 2);
      I = E == std::string_view::npos ? T.size() : E + 2;
    } else if (C == '/' && I + 1 < T.size() && T[I + 1] == '/') {
      const size_t E = T.find('\n', I);
      I = E == std::string_view::npos ? T.size() : E + 1;
    } else if (C == '\'') {
      const size_t E = T.find('\'', I + 1);
      I = E == std::string_view::npos ? T.size() : E + 1;
      Tokens.emplace_back("'");
    } else if (IsIdentStart(C)) {
      std::string Word;
      while (I < T.size() && (std::isalnum(static_cast<unsigned char>(T[I])) || T[I] == '_'))
        Word += static_cast<char>(std::tolower(static_cast<unsigned char>(T[I++])));
      Tokens.push_back(std::move(Word));
    } else {
      Tokens.emplace_back(1, C);
      ++I;
    }
  }
  return Tokens;
}

}  // namespace

bool IsPascalProgram(std::string_view Unit) {
  const std::vector<std::string> Tokens = PascalTokens(Unit);
  if (Tokens.empty()) return false;
  if (Tokens.front() == "program") return true;
  if (Tokens.front() == "unit" || Tokens.front() == "library") return false;
  return Tokens.size() >= 2 && Tokens[Tokens.size() - 2] == "end" && Tokens.back() == ".";
}
