// The lex reader: definitions, start conditions, rules and the tokens their actions return,
// for TP Lex scanners (Pascal actions that go on over indented lines) and flex scanners (C
// actions in braces, start-condition scopes "<S>{ ... }").
#include <algorithm>

#include "GrammarBuilder.h"

using namespace GrammarScan;

namespace {

// Names may contain a hyphen but not begin with one: the callers test the first byte with
// IsIdentStart.
bool IsNameChar(char C) { return IsIdentChar(C) || C == '-'; }

size_t TrimEnd(std::string_view Text, size_t Begin, size_t End) {
  while (End > Begin && IsBlank(Text[End - 1])) --End;
  return End;
}

// Reads the scanner line by line in one forward pass, with P at a line start whenever a section
// loop begins a new step. A rule is completed late: ReadRule stores it and leaves it open, later
// indented lines may lengthen its action in TP Lex, and FinishRule then fixes its extent and
// collects its returns. C is read once from Model.Code after the base constructor has run, so the
// language cannot change during a read.
class TLexReader : public TModelBuilder {
 public:
  TLexReader(std::string_view Text, TGrammarModel& Model)
      : TModelBuilder(Text, Model, TGrammarLanguage::glLex),
        C(Model.Code == TCodeLanguage::clC),
        Code(Text) {}

  void Read() {
    size_t P = 0;
    if (ReadDefinitions(P)) {
      // Rules take one or two lines each: fewer regrowths of the list.
      Model.LexRules.reserve(static_cast<size_t>(Lines.LineCount() - LineOf(P)) / 2 + 1);
      ReadRules(P);
      if (HasSecond) {
        Model.HasTail = true;
        // P is now the start of the line after the second "%%", so the tail excludes the marks
        // themselves but records where they stand.
        Model.Tail = CodeSpan(P, Text.size(), SecondMarks, Text.size());
      }
    } else {
      Fault(Text.size(), "no %% before the rules: the scanner has no rules section");
    }
    for (const TCodeSpan& Block : Model.CodeBlocks) Fold(Block.Place, TFoldKind::fkCodeBlock);
    // Folding waits until here because a rule's Place is set only by FinishRule, which ReadRules
    // has called for the last rule before returning.
    for (const TLexRule& Rule : Model.LexRules) Fold(Rule.Place, TFoldKind::fkAction);
    Finish(FirstMarks, SecondMarks, HasFirst, HasSecond);
  }

 private:
  // ---- pieces shared by both sections

  // P at "%{": the block to the line holding "%}". Returns the start of the line after it.
  size_t ReadCodeBlock(size_t P) {
    const size_t CodeBegin = P + 2;
    size_t Close = NoEnd;
    // The search begins on the line after the opening. The closing "%}" may be indented, but a
    // "%%" counts only in the first column.
    for (size_t L = Lines.NextLineOf(P); L < Text.size(); L = Lines.NextLineOf(L)) {
      const size_t F = SkipBlanks(Text, L);
      if (StartsWith(Text, F, "%}")) {
        Close = F;
        break;
      }
      // A section mark ends the search, so a block without its "%}" cannot swallow the rules that
      // follow.
      if (StartsWith(Text, L, "%%")) break;
    }
    if (Close == NoEnd) {
      Fault(P, "unterminated %{ block: no %}");
      size_t End = P;
      for (size_t L = Lines.NextLineOf(P); L < Text.size() && !StartsWith(Text, L, "%%");
           L = Lines.NextLineOf(L))
        End = Lines.LineEndOf(L);
      // Covers the case where "%%" or the end of the text comes right after the opening line: the
      // block then ends with that line instead of being left at P.
      End = std::max(End, Lines.LineEndOf(P));
      Model.CodeBlocks.push_back(CodeSpan(CodeBegin, End, P, End));
      return Lines.NextLineOf(End);
    }
    // The first pair of offsets is the code between the marks, the second the block with its
    // marks.
    Model.CodeBlocks.push_back(CodeSpan(CodeBegin, Close, P, Close + 2));
    return Lines.NextLineOf(Close);
  }

  // Indented lines from P: one code block. Returns the start of the first line after it.
  size_t ReadIndentedCode(size_t P) {
    const size_t Begin = P;
    size_t End = Lines.LineEndOf(P);
    P = Lines.NextLineOf(P);
    while (P < Text.size() && (IsBlank(Text[P]) || IsLineBreak(Text[P]))) {
      if (!RestIsBlank(Text, P)) End = Lines.LineEndOf(P);
      P = Lines.NextLineOf(P);
    }
    // Blank lines after the block belong to nobody.
    P = Lines.NextLineOf(End);
    Model.CodeLines.push_back(CodeSpan(Begin, End, Begin, End));
    return P;
  }

  // P at a comment opening: returns the start of the line after the one it ends on.
  size_t SkipComment(size_t P) {
    const size_t End = Text[P] == '/' ? Code.CComment(P) : SkipParenComment(Text, P);
    if (End == NoEnd) {
      Fault(P, "unterminated comment");
      // Gives up on the rest of the text. In the definitions this means no "%%" is found, so Read
      // reports the missing rules section as well.
      return Text.size();
    }
    // End - 1 is the comment's own last byte, so this is the line it closes on. Whatever follows
    // the comment on that line is skipped with it.
    return Lines.NextLineOf(End - 1);
  }

  // The expression or pattern in [Begin, End): adds an occurrence for each {NAME}. With
  // StopAtBlank, the pattern ends at the first blank outside quotes, classes and braces, and
  // its end is returned.
  size_t ScanExpression(size_t Begin, size_t End, bool StopAtBlank) {
    size_t P = Begin;
    while (P < End) {
      const char C0 = Text[P];
      if (StopAtBlank && IsBlank(C0)) break;
      if (C0 == '\\') {
        // The escaped byte is passed over unread, so an escaped blank does not end a pattern. This
        // step can overshoot End by one, hence the limit on the returned value.
        P += 2;
      } else if (C0 == '"') {
        ++P;
        while (P < End && Text[P] != '"') P += Text[P] == '\\' ? 2 : 1;
        ++P;
      } else if (C0 == '[') {
        ++P;
        if (P < End && Text[P] == '^') ++P;
        // A "]" directly after "[" or "[^" is a member of the class, not its end: "[]a]" is one
        // class holding "]" and "a".
        if (P < End && Text[P] == ']') ++P;
        while (P < End && Text[P] != ']') {
          if (Text[P] == '\\') {
            P += 2;
          } else if (Text[P] == '[' && P + 1 < End && Text[P + 1] == ':') {
            // A named class such as "[:alpha:]" has a "]" of its own that must not close the outer
            // class. The search is cut off at End, and when ":]" is absent the "[" counts as an
            // ordinary member.
            const size_t Close = Text.substr(0, End).find(":]", P + 2);
            P = Close == std::string_view::npos ? P + 1 : Close + 2;
          } else {
            ++P;
          }
        }
        ++P;
      } else if (C0 == '{') {
        size_t Q = P + 1;
        while (Q < End && IsNameChar(Text[Q])) ++Q;
        // Tells a reference from a repeat count. "{DIGIT}" adds an occurrence, whereas "{2,5}"
        // stops at the comma and is only stepped over. An unclosed brace stops at a blank, so the
        // pattern can still end there.
        if (Q > P + 1 && Q < End && Text[Q] == '}' && IsIdentStart(Text[P + 1])) {
          Occur(P + 1, Q, TSymbolKind::skDefinition, TOccurrenceRole::orUse);
          P = Q + 1;
        } else {
          while (Q < End && Text[Q] != '}' && !IsBlank(Text[Q])) ++Q;
          P = Q < End && Text[Q] == '}' ? Q + 1 : Q;
        }
      } else {
        ++P;
      }
    }
    return std::min(P, End);
  }

  // ---- definitions

  bool ReadDefinitions(size_t& P) {
    // The order of the tests matters: "%%", "%{" and "%top" all begin with "%" and must be
    // recognised before the general directive case. Every branch leaves P at the start of a later
    // line or at the end of the text.
    while (P < Text.size()) {
      const char C0 = Text[P];
      if (StartsWith(Text, P, "%%")) {
        FirstMarks = P;
        HasFirst = true;
        P = Lines.NextLineOf(P);
        return true;
      }
      if (StartsWith(Text, P, "%{")) {
        P = ReadCodeBlock(P);
      } else if (StartsWith(Text, P, "%top")) {
        P = ReadTopBlock(P);
      } else if (IsBlank(C0)) {
        P = RestIsBlank(Text, P) ? Lines.NextLineOf(P) : ReadIndentedCode(P);
      } else if (StartsWith(Text, P, "/*") || StartsWith(Text, P, "(*")) {
        P = SkipComment(P);
      } else if (C0 == '%') {
        ReadDirectiveLine(P);
        P = Lines.NextLineOf(P);
      } else if (IsIdentStart(C0)) {
        ReadDefinition(P);
        P = Lines.NextLineOf(P);
      } else {
        P = Lines.NextLineOf(P);
      }
    }
    return false;
  }

  // flex's %top{ ... }.
  size_t ReadTopBlock(size_t P) {
    const size_t Open = Text.find('{', P);
    // The brace has to be on the directive's own line; a brace further down belongs to something
    // else.
    if (Open == std::string_view::npos || Open > Lines.LineEndOf(P)) return Lines.NextLineOf(P);
    const size_t End = Code.CBlock(
        Open, '{', '}', [&](size_t Line) { return StartsWith(Text, Line, "%%"); }, [](size_t) {});
    if (End == NoEnd) {
      Fault(Open, "unterminated block: no closing }");
      // Only the opening line is given up, so the definitions after an unclosed block are still
      // read.
      return Lines.NextLineOf(P);
    }
    Model.CodeBlocks.push_back(CodeSpan(Open + 1, End - 1, P, End));
    return Lines.NextLineOf(End - 1);
  }

  void ReadDirectiveLine(size_t P) {
    const size_t End = Lines.LineEndOf(P);
    size_t Q = P + 1;
    while (Q < End && IsIdentChar(Text[Q])) ++Q;
    const std::string_view Word = Text.substr(P + 1, Q - P - 1);
    const bool Exclusive = Word == "x" || Word == "X";
    // Other directives, %option for instance, leave nothing in the model from here.
    if (!Exclusive && Word != "s" && Word != "S" && !EqualsNoCase(Word, "start")) return;
    while (Q < End) {
      Q = SkipBlanks(Text, Q);
      if (Q < End && Text[Q] == ',') {
        ++Q;
        continue;
      }
      // Names may be separated by blanks or commas, and the first byte that cannot begin a name
      // ends the list. "%x STR, CMT" declares two exclusive conditions.
      if (Q >= End || !IsIdentStart(Text[Q])) break;
      const size_t Begin = Q;
      while (Q < End && IsNameChar(Text[Q])) ++Q;
      TStartConditionDecl Decl;
      Decl.Occurrence =
          Occur(Begin, Q, TSymbolKind::skStartCondition, TOccurrenceRole::orDeclaration);
      Decl.Exclusive = Exclusive;
      Define(Decl.Occurrence);
      Model.StartConditions.push_back(Decl);
    }
  }

  void ReadDefinition(size_t P) {
    const size_t End = Lines.LineEndOf(P);
    size_t Q = P;
    while (Q < End && IsNameChar(Text[Q])) ++Q;
    if (Q >= End || !IsBlank(Text[Q])) return;  // a name without an expression
    const size_t ExpressionBegin = SkipBlanks(Text, Q);
    const size_t ExpressionEnd = TrimEnd(Text, ExpressionBegin, End);
    TLexDefinition Definition;
    // The name is recorded before the expression is scanned, so its occurrence comes ahead of the
    // references inside the expression, as in the source.
    Definition.Occurrence = Occur(P, Q, TSymbolKind::skDefinition, TOccurrenceRole::orDeclaration);
    Define(Definition.Occurrence);
    Definition.Expression =
        std::string(Text.substr(ExpressionBegin, ExpressionEnd - ExpressionBegin));
    Definition.ExpressionPlace = PlaceOf(ExpressionBegin, ExpressionEnd);
    // Blanks do not end a definition's expression: it takes the rest of the line without the
    // trailing blanks.
    ScanExpression(ExpressionBegin, ExpressionEnd, false);
    Model.Definitions.push_back(std::move(Definition));
  }

  void Define(int Occurrence) {
    TSymbol& Symbol = Model.Symbols[static_cast<size_t>(
        Model.Occurrences[static_cast<size_t>(Occurrence)].Symbol)];
    // The first declaration stays the definition; a repeated one adds its occurrence but does not
    // replace it.
    if (Symbol.Definition < 0) Symbol.Definition = Occurrence;
  }

  // ---- rules

  void ReadRules(size_t& P) {
    // Each construct that ends a rule calls FinishRule before it is read itself, so the returns of
    // that rule enter the model before anything that follows it.
    while (P < Text.size()) {
      if (StartsWith(Text, P, "%%")) {
        FinishRule();
        SecondMarks = P;
        HasSecond = true;
        P = Lines.NextLineOf(P);
        return;
      }
      const size_t F = SkipBlanks(Text, P);
      if (F >= Text.size() || IsLineBreak(Text[F])) {
        P = Lines.NextLineOf(P);
        continue;
      }
      const bool Indented = F > P;
      // In TP Lex an indented "%{" is left to the continuation case below, since indented lines
      // there belong to the action above.
      if (StartsWith(Text, F, "%{") && (!Indented || C)) {
        FinishRule();
        P = ReadCodeBlock(F);
        continue;
      }
      // Indented lines are plain code only before the first rule. Later ones continue an action in
      // TP Lex, while in C they are read as rules from F, which allows for indented rules within a
      // scope.
      if (Indented && !SeenRule) {
        P = ReadIndentedCode(P);
        continue;
      }
      if (Indented && !C) {
        // TP Lex: an indented line goes on with the action above it.
        if (Open >= 0) OpenEnd = Lines.LineEndOf(P);
        P = Lines.NextLineOf(P);
        continue;
      }
      if (C && (StartsWith(Text, F, "/*") || StartsWith(Text, F, "//"))) {
        FinishRule();
        P = Text[F + 1] == '*' ? SkipComment(F) : Lines.NextLineOf(F);
        continue;
      }
      // A "}" alone on its line closes the innermost open scope. Without an open scope the line
      // goes to ReadRule like any other.
      if (C && Text[F] == '}' && !Scopes.empty() && RestIsBlank(Text, F + 1)) {
        FinishRule();
        Fold(Scopes.back(), LineOf(F), TFoldKind::fkScope);
        Scopes.pop_back();
        P = Lines.NextLineOf(F);
        continue;
      }
      P = ReadRule(F);
    }
    // The text may end without a second "%%", and the last rule must still get its place and
    // returns.
    FinishRule();
  }

  // F at a rule's first byte: returns the start of the line after the rule's first line (C:
  // after its action).
  size_t ReadRule(size_t F) {
    FinishRule();
    const size_t LineEnd_ = Lines.LineEndOf(F);
    TLexRule Rule;
    size_t P = F;
    // "<<EOF>>" also begins with "<" but is a pattern, not a list of conditions. In "<S><<EOF>>"
    // the list is read first and the scan goes on at the second part.
    if (Text[P] == '<' && !StartsWith(Text, P, "<<EOF>>")) {
      size_t Q = P + 1;
      // Names are held back until the closing ">" is seen, so text that turns out not to be a
      // condition list adds no occurrences.
      std::vector<std::pair<size_t, size_t>> Names;
      while (Q < LineEnd_ && Text[Q] != '>') {
        if (IsIdentStart(Text[Q])) {
          const size_t Begin = Q;
          while (Q < LineEnd_ && IsNameChar(Text[Q])) ++Q;
          Names.emplace_back(Begin, Q);
        } else if (Text[Q] == ',' || Text[Q] == '*' || IsBlank(Text[Q])) {
          ++Q;
        } else {
          break;
        }
      }
      if (Q < LineEnd_ && Text[Q] == '>') {
        for (const auto& [Begin, End] : Names)
          Rule.Conditions.push_back(
              Occur(Begin, End, TSymbolKind::skStartCondition, TOccurrenceRole::orUse));
        P = Q + 1;
        // "<S>{" with nothing after it opens a scope instead of a rule, so no rule is stored.
        // SeenRule is set all the same, or the indented rules inside would be taken for code.
        if (C && P < LineEnd_ && Text[P] == '{' && RestIsBlank(Text, P + 1)) {
          Scopes.push_back(LineOf(F));
          SeenRule = true;
          return Lines.NextLineOf(F);
        }
      }
    }
    const size_t PatternEnd = ScanExpression(P, LineEnd_, true);
    // The text is taken from F, not P, so the pattern keeps its "<S>" prefix although only the
    // part after it was scanned.
    Rule.Pattern = std::string(Text.substr(F, PatternEnd - F));
    Rule.PatternPlace = PlaceOf(F, PatternEnd);
    const size_t ActionBegin = SkipBlanks(Text, PatternEnd);
    size_t ActionEnd = TrimEnd(Text, ActionBegin, LineEnd_);
    // An action of just "|" shares the action of the next rule, so it is neither extended by
    // ReadCAction nor searched for returns.
    Rule.SameAsNext = Text.substr(ActionBegin, ActionEnd - ActionBegin) == "|";
    size_t Next = Lines.NextLineOf(F);
    if (C && !Rule.SameAsNext) {
      ActionEnd = ReadCAction(ActionBegin, ActionEnd);
      // A C action may end several lines further down, so the next line is found from its last
      // byte. An empty action has no last byte and uses its start.
      Next = Lines.NextLineOf(ActionEnd > ActionBegin ? ActionEnd - 1 : ActionBegin);
    }
    Rule.Action = CodeSpan(ActionBegin, ActionEnd, ActionBegin, ActionEnd);
    RuleBegin = F;
    Model.LexRules.push_back(std::move(Rule));
    // Keeps an index and not a reference, because a later push_back may move the rules in memory.
    Open = static_cast<int>(Model.LexRules.size()) - 1;
    OpenEnd = ActionEnd;
    SeenRule = true;
    return Next;
  }

  // A flex action from Begin: the rest of its line, or with an unclosed "{" on it, up to the
  // matching "}"; "%{" opens an action that runs to "%}". Returns its end.
  size_t ReadCAction(size_t Begin, size_t FirstLineEnd) {
    if (StartsWith(Text, Begin, "%{")) {
      const size_t Close = Text.find("%}", Begin + 2);
      if (Close != std::string_view::npos) return Close + 2;
      Fault(Begin, "unterminated action: no %}");
      return FirstLineEnd;
    }
    const size_t N = Text.size();
    size_t Depth = 0;
    size_t P = Begin;
    while (P < N) {
      while (P < N && !IsCodeSpecial(Text[P])) ++P;
      if (P >= N) break;
      const char C0 = Text[P];
      if (C0 == '{') {
        ++Depth;
        ++P;
      } else if (C0 == '}') {
        // A stray "}" is passed over, since lowering an unsigned Depth below 0 would wrap round to
        // a huge count.
        if (Depth > 0) --Depth;
        ++P;
      } else if (C0 == '"' || C0 == '\'') {
        P = SkipCQuoted(Text, P);
      } else if (C0 == '/' && P + 1 < N && Text[P + 1] == '*') {
        const size_t End = Code.CComment(P);
        if (End == NoEnd) {
          Fault(P, "unterminated comment");
          return FirstLineEnd;
        }
        P = End;
      } else if (C0 == '/' && P + 1 < N && Text[P + 1] == '/') {
        P = Lines.LineEndOf(P);
      } else if (IsLineBreak(C0)) {
        // A line break ends the action only outside braces. For "{ a();" the depth is still 1 at
        // the break, so the next lines are taken in until the matching "}" and the end of its
        // line.
        if (Depth == 0) return TrimEnd(Text, Begin, P);
        const size_t Line = Lines.NextLineOf(P);
        // A line "%%", or once an action ran away any unindented line but "}", ends it.
        if (Line >= N || StartsWith(Text, Line, "%%") ||
            (Recovering && !IsBlank(Text[Line]) && !IsLineBreak(Text[Line]) && Text[Line] != '}')) {
          // Stays set for the rest of the text. From then on an unindented line also ends an
          // unclosed action, so the search for a missing "}" no longer runs to the next "%%".
          Recovering = true;
          Fault(Begin, "unterminated action: no closing }");
          // Falls back to the first line only, so that the lines after it are read as rules again.
          return FirstLineEnd;
        }
        P = Line;
      } else {
        ++P;
      }
    }
    if (Depth > 0) {
      Recovering = true;
      Fault(Begin, "unterminated action: no closing }");
      return FirstLineEnd;
    }
    return TrimEnd(Text, Begin, N);
  }

  // Completes the rule read last: its action's extent, returns and place.
  void FinishRule() {
    // Makes repeated calls harmless: Open is cleared below, so a rule is completed once however
    // many boundaries follow it.
    if (Open < 0) return;
    TLexRule& Rule = Model.LexRules[static_cast<size_t>(Open)];
    Open = -1;
    const size_t Begin = Rule.Action.Begin;
    const size_t End = std::max(Begin, OpenEnd);
    Rule.Action = CodeSpan(Begin, End, Begin, End);
    // Gives the rule an extent of at least one byte.
    Rule.Place = PlaceOf(RuleBegin, std::max(End, RuleBegin + 1));
    // A rule's returns lie side by side in Model.Returns. With 3 stored before and 2 found here,
    // FirstReturn is 3 and ReturnCount is 2; a "|" rule gets a count of 0.
    Rule.FirstReturn = static_cast<int>(Model.Returns.size());
    if (!Rule.SameAsNext) ScanReturns(Begin, End);
    Rule.ReturnCount = static_cast<int>(Model.Returns.size()) - Rule.FirstReturn;
  }

  // The word's argument: Begin after "(" up to the matching ")" (Pascal), or to the ";"
  // (C's return), without blanks and an outer pair of parentheses.
  std::pair<size_t, size_t> Argument(size_t Begin, size_t End, bool ToSemicolon) {
    size_t P = Begin;
    int Depth = 0;
    while (P < End) {
      const char C0 = Text[P];
      if (C0 == '\'' || C0 == '"') {
        P = C ? SkipCQuoted(Text, P) : (C0 == '\'' ? SkipPascalString(Text, P) : P + 1);
        continue;
      }
      if (C0 == '(') ++Depth;
      if (C0 == ')') {
        // In Pascal the opening parenthesis was passed before Begin, so a ")" at depth 0 is its
        // partner and ends the argument.
        if (Depth == 0 && !ToSemicolon) break;
        --Depth;
      }
      // A semicolon inside parentheses does not end the argument. A "}" does so outside them,
      // which covers a last statement without its semicolon.
      if (ToSemicolon && Depth <= 0 && (C0 == ';' || C0 == '}' || IsLineBreak(C0))) break;
      ++P;
    }
    size_t A = SkipBlanks(Text, Begin);
    size_t B = TrimEnd(Text, A, std::min(P, End));
    // Peels nested pairs one at a time, with the blanks inside them: "( (ID) )" becomes "(ID)" and
    // then "ID".
    while (B - A >= 2 && Text[A] == '(' && Text[B - 1] == ')') {
      A = SkipBlanks(Text, A + 1);
      B = TrimEnd(Text, A, B - 1);
    }
    return {A, B};
  }

  bool IsCharLiteral(size_t A, size_t B) const {
    if (B - A >= 3 && Text[A] == '\'' && Text[B - 1] == '\'') return true;
    return !C && B - A >= 2 && Text[A] == '#' &&
           std::all_of(Text.begin() + A + 1, Text.begin() + B, IsDigit);
  }

  bool IsIdentifier(size_t A, size_t B) const {
    return B > A && IsIdentStart(Text[A]) &&
           std::all_of(Text.begin() + A, Text.begin() + B, IsIdentChar);
  }

  void ScanReturns(size_t Begin, size_t End) {
    ForEachIdentifier(Text, Begin, End, Model.Code, [&](size_t WordBegin, size_t WordEnd) {
      const std::string_view Word = Text.substr(WordBegin, WordEnd - WordBegin);
      // A cheap length test that drops most identifiers before any comparison: the wanted words
      // have 5, 6 or 7 letters.
      if (Word.size() < 5 || Word.size() > 7) return;  // start, BEGIN, return, returnc
      const bool Return = C ? Word == "return" : EqualsNoCase(Word, "return");
      const bool ReturnC = !C && EqualsNoCase(Word, "returnc");
      const bool Start = C ? Word == "BEGIN" : EqualsNoCase(Word, "start");
      if (!Return && !ReturnC && !Start) return;
      size_t P = SkipBlanks(Text, WordEnd);
      const bool Paren = P < End && Text[P] == '(';
      // Pascal needs the parenthesis, so a bare word without an argument is not taken for a call.
      if (!C && !Paren) return;
      // C passes the "(" along and lets Argument peel it off, so "return ID;" and "return (ID);"
      // both yield ID, as do "BEGIN S" and "BEGIN(S)".
      const auto [A, B] = Argument(Paren && !C ? P + 1 : P, End, C);
      if (Start) {
        const std::string_view Name = Text.substr(A, B - A);
        // Counts as a use only when the condition is already declared, or is INITIAL in C, which
        // needs no declaration. Any other argument, such as a variable, must not create a
        // condition symbol.
        if (IsIdentifier(A, B) &&
            (FindSymbol(Name, TSymbolKind::skStartCondition) >= 0 || (C && Name == "INITIAL")))
          Occur(A, B, TSymbolKind::skStartCondition, TOccurrenceRole::orUse);
        return;
      }
      TLexReturn Returned;
      // The recorded place is that of the word itself, not of its argument.
      Lines.Place(WordBegin, Returned.Line, Returned.Column);
      Returned.Character = ReturnC;
      if (IsCharLiteral(A, B)) {
        Returned.Occurrence = Occur(A, B, TSymbolKind::skLiteral, TOccurrenceRole::orReturn);
        Returned.Character = true;
      } else if (IsIdentifier(A, B)) {
        if (ReturnC) {
          // Recording the variable as a token would put a false symbol into the table, so the
          // return is kept without an occurrence.
          Returned.Occurrence = -1;  // a character variable
        } else {
          Returned.Occurrence = Occur(A, B, TSymbolKind::skToken, TOccurrenceRole::orReturn);
        }
      } else if (ReturnC || (C && Text.substr(A, B - A).find("yytext") != std::string_view::npos)) {
        Returned.Character = true;
      } else {
        // Leaves before the push, so such a return does not appear in the model at all.
        return;  // a number or an expression
      }
      Model.Returns.push_back(Returned);
    });
  }

  const bool C;
  TCodeScanner Code;
  // The offsets of the two "%%" lines; they mean something only when the matching HasFirst or
  // HasSecond is set, as 0 is also a real offset.
  size_t FirstMarks = 0;
  size_t SecondMarks = 0;
  bool HasFirst = false;
  bool HasSecond = false;
  bool SeenRule = false;
  bool Recovering = false;
  int Open = -1;  // the rule whose action may still go on
  // The end of the open rule's action so far. ReadRule sets it, continuation lines move it
  // forward, and FinishRule turns it into the final extent.
  size_t OpenEnd = 0;
  size_t RuleBegin = 0;
  std::vector<int> Scopes;  // first lines of the open <S>{ scopes
};

}  // namespace

// Returns a model for any text. Problems are reported through Fault during the read, and an empty
// text yields the fault for the missing "%%".
TGrammarModel ParseLexScanner(std::string_view Text) {
  TGrammarModel Model;
  TLexReader Reader(Text, Model);
  Reader.Read();
  return Model;
}
