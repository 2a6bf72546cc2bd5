// The yacc reader: declarations, rules and the code after them, for TP Yacc grammars with
// Pascal actions and for yacc, byacc and bison grammars with C actions.
#include <algorithm>
#include <cstdint>

#include "GrammarBuilder.h"

using namespace GrammarScan;

namespace {

// Closing characters such as "}", "]" and ")" have no kind of their own and come out as tOther,
// because a block is scanned as a whole from its opening character and its closer is normally
// never seen as a token.
enum class TTok {
  tEnd,
  tIdent,
  tChar,    // 'x'
  tString,  // "x"
  tNumber,
  tDirective,  // %word
  tMarks,      // %%
  tLCurl,      // %{
  tRCurl,      // %}
  tBrace,      // { (the reader scans the block)
  tBracket,    // [
  tParen,      // (
  tColon,
  tBar,
  tSemi,
  tEquals,
  tTag,  // <...>
  tOther,
};

// Begin and End are byte offsets into the text, End being one past the last byte. The default kind
// is tEnd, so at the end of the text Next can return the token with just an empty range filled in.
struct TToken {
  TTok Kind = TTok::tEnd;
  size_t Begin = 0;
  size_t End = 0;
};

// Quoted literals count as symbols beside names, since a grammar may use 'x' or "x" wherever a
// token can stand.
bool IsSymbolToken(TTok Kind) {
  return Kind == TTok::tIdent || Kind == TTok::tChar || Kind == TTok::tString;
}

// Whether Text[Pos] starts a line "name:" (or "%%"), where a reader that lost its way resumes.
bool IsResumeLine(std::string_view Text, size_t Pos) {
  // Callers pass the start of a line, so an indented "%%" or an indented name does not match.
  if (StartsWith(Text, Pos, "%%")) return true;
  if (Pos >= Text.size() || !IsIdentStart(Text[Pos])) return false;
  size_t P = Pos;
  while (P < Text.size() && (IsIdentChar(Text[P]) || Text[P] == '.')) ++P;
  P = SkipBlanks(Text, P);
  // A "::" is ruled out so that a line of C++ code such as "std::move(x);" is not taken for the
  // start of a rule "std".
  return P < Text.size() && Text[P] == ':' && !StartsWith(Text, P, "::");
}

// A recursive-descent reader with a single cursor, Pos, moved by Next and by the block scanners.
// Rules, alternatives, items, actions and dollars are appended to flat vectors of Model and refer
// to each other by first index and count, so a new entry always belongs to the last rule or
// alternative. Methods that scan a block expect Pos on its opening character, which is why callers
// set Pos back to T.Begin after Next has consumed it. On broken input a fault is recorded and
// reading resumes further on.
class TYaccReader : public TModelBuilder {
 public:
  // The base is constructed before C is initialised, so C sees Model.Code as the base constructor
  // leaves it.
  TYaccReader(std::string_view Text, TGrammarModel& Model)
      : TModelBuilder(Text, Model, TGrammarLanguage::glYacc),
        C(Model.Code == TCodeLanguage::clC),
        Code(Text) {}

  void Read() {
    // Without a first "%%" there are no rules to read, but the steps below still run, so that
    // symbols found in the declarations get their kinds and folds.
    if (ReadDeclarations()) {
      ReadRules();
      if (HasSecond) {
        // The tail starts on the line after the second "%%"; its place, however, starts at the
        // marks themselves. Anything else on the "%%" line is not part of the tail's code.
        const size_t Begin = NextLine(Text, SecondMarks);
        Model.HasTail = true;
        Model.Tail = CodeSpan(Begin, Text.size(), SecondMarks, Text.size());
      }
    }
    // Kinds wait until everything is read, because a name may be used before the declaration or
    // rule that tells what it is.
    ResolveKinds();
    for (const TCodeSpan& Block : Model.CodeBlocks) Fold(Block.Place, TFoldKind::fkCodeBlock);
    for (const TDeclaration& D : Model.Declarations)
      if (!D.Code.empty()) Fold(D.Place, TFoldKind::fkCodeBlock);
    for (const TRule& Rule : Model.Rules) Fold(Rule.Place, TFoldKind::fkRule);
    for (const TAction& Action : Model.Actions) Fold(Action.Code.Place, TFoldKind::fkAction);
    // The flags go along with the offsets because 0 is a valid offset: a grammar may open with
    // "%%" on its first byte.
    Finish(FirstMarks, SecondMarks, HasFirst, HasSecond);
  }

 private:
  // ---- tokens

  void SkipSpace() {
    const size_t N = Text.size();
    while (Pos < N) {
      const char C0 = Text[Pos];
      if (C0 == ' ' || C0 == '\t' || C0 == '\n' || C0 == '\r' || C0 == '\f' || C0 == '\v') {
        ++Pos;
      } else if (C0 == '/' && Pos + 1 < N && Text[Pos + 1] == '*') {
        // An unterminated comment swallows the rest of the text. While peeking, it is just noted
        // in PeekedFault, since the same bytes may be read again and would then report the fault
        // twice.
        const size_t End = Code.CComment(Pos);
        if (End == NoEnd) {
          if (Peeking)
            PeekedFault = true;
          else
            Fault(Pos, "unterminated comment");
          Pos = N;
        } else {
          Pos = End;
        }
      } else if (C0 == '/' && Pos + 1 < N && Text[Pos + 1] == '/') {
        // Pos stops on the line break, which the next pass of the loop skips as a blank.
        Pos = LineEnd(Text, Pos);
      } else {
        break;
      }
    }
  }

  // Reads one token and leaves Pos right behind it. It never fails: a character that fits nothing
  // becomes a tOther of at least one byte, so loops over Next always move on towards tEnd.
  TToken Next() {
    SkipSpace();
    TToken T;
    T.Begin = Pos;
    const size_t N = Text.size();
    if (Pos >= N) {
      T.End = Pos;
      return T;
    }
    const char C0 = Text[Pos];
    size_t P = Pos + 1;
    if (IsIdentStart(C0)) {
      while (P < N && (IsIdentChar(Text[P]) || (C && Text[P] == '.'))) ++P;
      // A dot belongs to a name just in C grammars; with Pascal actions "a.b" gives the name "a",
      // a tOther for the dot and the name "b".
      T.Kind = TTok::tIdent;
    } else if (IsDigit(C0)) {
      while (P < N && IsDigit(Text[P])) ++P;
      T.Kind = TTok::tNumber;
    } else if (C0 == '\'' || C0 == '"') {
      P = SkipCQuoted(Text, Pos);
      T.Kind = C0 == '"' ? TTok::tString : TTok::tChar;
    } else if (C0 == '%') {
      const char C1 = P < N ? Text[P] : '\0';
      if (C1 == '%') {
        T.Kind = TTok::tMarks;
        ++P;
      } else if (C1 == '{') {
        T.Kind = TTok::tLCurl;
        ++P;
      } else if (C1 == '}') {
        T.Kind = TTok::tRCurl;
        ++P;
      } else if (IsIdentStart(C1)) {
        while (P < N && (IsIdentChar(Text[P]) || Text[P] == '-')) ++P;
        // The "-" is accepted here so that "%expect-rr" is one directive and not "%expect"
        // followed by stray tokens.
        T.Kind = TTok::tDirective;
      } else if (C1 == '?') {
        ++P;
        T.Kind = TTok::tDirective;
      } else {
        T.Kind = TTok::tOther;
      }
    } else if (C0 == '<') {
      // A tag closes on the same line; <a<b>> nests.
      int Depth = 1;
      // For "<a<b>>" Depth goes 1, 2, 1, 0 and Q ends behind the second ">". If the line ends
      // first, just the "<" is taken, as tOther, and reading goes on right after it.
      size_t Q = P;
      while (Q < N && !IsLineBreak(Text[Q]) && Depth > 0) {
        if (Text[Q] == '<') ++Depth;
        if (Text[Q] == '>') --Depth;
        ++Q;
      }
      if (Depth == 0) {
        P = Q;
        T.Kind = TTok::tTag;
      } else {
        T.Kind = TTok::tOther;
      }
    } else {
      switch (C0) {
        case '{':
          T.Kind = TTok::tBrace;
          break;
        case '[':
          T.Kind = TTok::tBracket;
          break;
        case '(':
          T.Kind = TTok::tParen;
          break;
        case ':':
          T.Kind = TTok::tColon;
          break;
        case '|':
          T.Kind = TTok::tBar;
          break;
        case ';':
          T.Kind = TTok::tSemi;
          break;
        case '=':
          T.Kind = TTok::tEquals;
          break;
        default:
          T.Kind = TTok::tOther;
          break;
      }
    }
    // The clamp keeps Pos inside the text whatever the scan of a quoted literal returned, so later
    // substr calls and comparisons with N hold.
    Pos = std::min(P, N);
    T.End = Pos;
    return T;
  }

  // Reads a token and puts Pos back. With Peeking set, an unterminated comment is not reported
  // here; the real Next over the same bytes reports it.
  TToken Peek() {
    const size_t Saved = Pos;
    Peeking = true;
    const TToken T = Next();
    Peeking = false;
    Pos = Saved;
    return T;
  }

  // Whether the next token is ":" (a cheaper Peek for the question asked after every name);
  // if so it is read into Colon.
  bool ColonFollows(TToken& Colon) {
    const size_t Saved = Pos;
    Peeking = true;
    PeekedFault = false;
    SkipSpace();
    Peeking = false;
    if (Pos < Text.size() && Text[Pos] == ':') {
      // Colon is filled in by hand, with the same range Next would give. On false it is left
      // untouched.
      Colon = {TTok::tColon, Pos, Pos + 1};
      ++Pos;
      return true;
    }
    // The blanks and comments skipped need not be read again, unless a fault hides there.
    if (PeekedFault) Pos = Saved;
    return false;
  }

  std::string_view TextOf(const TToken& T) const { return Text.substr(T.Begin, T.End - T.Begin); }

  // ---- code

  // Pos at an opening character of a block that is not an action (%union, %code, a btyacc
  // argument list): skips it. False, with a fault, when it does not close.
  bool SkipBlock(char Open, char Close) {
    // The scan also gives up at a line that looks like "name:" or "%%", so one missing closer does
    // not swallow the rules behind it. Dollars inside such a block are ignored, as they refer to
    // no rule's symbols.
    const size_t Begin = Pos;
    const size_t End = Code.CBlock(
        Pos, Open, Close, [&](size_t Line) { return IsResumeLine(Text, Line); }, [](size_t) {});
    if (End == NoEnd) {
      Fault(Begin, std::string("unterminated block: no closing ") + Close);
      Pos = ResumePoint(Begin);
      return false;
    }
    Pos = End;
    return true;
  }

  // Where reading goes on after a construct opened at Begin does not close: the next line
  // "name:" or "%%", else the text's end.
  size_t ResumePoint(size_t Begin) const {
    // The search begins on the line after Begin, so the result always lies past the opener and
    // reading cannot loop on the same construct.
    for (size_t P = NextLine(Text, Begin); P < Text.size(); P = NextLine(Text, P))
      if (IsResumeLine(Text, P)) return P;
    return Text.size();
  }

  // Records a "$N" or "$<tag>N" whose "$" is at offset At. For "$<val>12" the digits start 6 bytes
  // in, so Number is 12, Length is 8 and NumberColumn is Column + 6. A reference without a
  // positive number is dropped.
  void AddDollar(size_t At) {
    const size_t N = Text.size();
    size_t P = At + 1;
    if (P < N && Text[P] == '<') {
      size_t Q = P + 1;
      while (Q < N && Text[Q] != '>' && !IsLineBreak(Text[Q])) ++Q;
      if (Q >= N || Text[Q] != '>') return;
      P = Q + 1;
    }
    if (P >= N || !IsDigit(Text[P])) return;    // $$, $-1, $name
    if (At > 0 && Text[At - 1] == '$') return;  // the second $ of $$1 belongs to $$
    const size_t Digits = P;
    int64_t Number = 0;
    while (P < N && IsDigit(Text[P])) {
      // Further digits are consumed but no longer counted. The largest value that can come out is
      // 999999999, which still fits the int it is cast to.
      if (Number < 100000000) Number = Number * 10 + (Text[P] - '0');
      ++P;
    }
    if (Number == 0) return;
    TDollarRef Ref;
    Ref.Number = static_cast<int>(Number);
    Lines.Place(At, Ref.Line, Ref.Column);
    Ref.Length = static_cast<int>(P - At);
    Ref.NumberColumn = Ref.Column + static_cast<int>(Digits - At);  // on the same line
    Model.Dollars.push_back(Ref);
  }

  // Pos at "{" (or "[" of a btyacc action, or the first byte of a "= statement;" action):
  // reads the action and returns its index.
  // Outer: where the action's place starts when that is before Pos (the "=" of "= {...}").
  int ReadAction(char Open, size_t Outer = NoEnd) {
    TAction Action;
    // The dollars of an action are a contiguous run in Model.Dollars: the scan below appends them
    // through the Dollar callback, and the difference in size gives their count.
    Action.FirstDollar = static_cast<int>(Model.Dollars.size());
    const size_t Begin = Pos;
    size_t End;
    size_t CodeBegin = Begin + 1;
    size_t CodeEnd;
    auto Dollar = [&](size_t At) { AddDollar(At); };
    if (Open == '=') {
      // The old form "= statement;": the code runs to the first ';' outside a string.
      CodeBegin = Begin;
      End = NoEnd;
      for (size_t P = Begin; P < Text.size();) {
        const char C0 = Text[P];
        // Here the ";" is part of the action's place but not of its code: End lies one past it,
        // while CodeEnd is set to its offset only for the other forms' closer.
        if (C0 == ';') {
          End = P + 1;
          break;
        }
        // In Pascal a double quote does not open a string, so it is passed over as an ordinary
        // character there.
        if (C0 == '\'' || (C && C0 == '"')) {
          P = C ? SkipCQuoted(Text, P) : SkipPascalString(Text, P);
          continue;
        }
        if (C0 == '$') Dollar(P);
        // A following line "name:" or "%%" ends the search with End still NoEnd, so a missing ";"
        // does not run into the next rule.
        if (IsLineBreak(C0) && IsResumeLine(Text, NextLine(Text, P))) break;
        ++P;
      }
      CodeEnd = End;
    } else if (C || Open == '[') {
      const char Close = Open == '[' ? ']' : '}';
      // Once an action has run away, the next ones also stop at a line "name:", so that a
      // source full of unclosed braces is still read in linear time.
      End = Code.CBlock(
          Begin, Open, Close,
          [&](size_t Line) {
            return Recovering ? IsResumeLine(Text, Line) : StartsWith(Text, Line, "%%");
          },
          Dollar);
      CodeEnd = End - 1;
    } else {
      // The Pascal scan is given no stop condition here, unlike the C scan above; if it fails, the
      // recovery below cuts the action back to the resume point.
      End = Code.PascalAction(Begin, Dollar);
      CodeEnd = End - 1;
    }
    // CodeEnd was computed from NoEnd in this case and means nothing until it is set again below.
    if (End == NoEnd) {
      Recovering = true;
      Fault(Begin, Open == '=' ? "unterminated action: no closing ;"
                               : std::string("unterminated action: no closing ") +
                                     (Open == '[' ? ']' : '}'));
      End = ResumePoint(Begin);
      // The action ends with the last line before the resume point.
      size_t Last = End;
      while (Last > Begin && IsLineBreak(Text[Last - 1])) --Last;
      // At least one byte, unless the action opens on the text's very end ("%%=").
      End = std::max(Last, std::min(Begin + 1, Text.size()));
      CodeEnd = End;
      // The failed scan may have run far past the place where the action is now cut off. Its
      // dollars on later lines are removed, or they would be counted for this action and then
      // recorded again when those lines are read.
      const int LastLine = LineOf(End - 1);
      while (static_cast<int>(Model.Dollars.size()) > Action.FirstDollar &&
             Model.Dollars.back().Line > LastLine)
        Model.Dollars.pop_back();
    }
    Action.DollarCount = static_cast<int>(Model.Dollars.size()) - Action.FirstDollar;
    Pos = End;
    // Outer defaults to NoEnd, which must compare greater than a real offset for min to choose
    // Begin. For "= {...}" Outer is the offset of "=", so the place covers the sign while the code
    // does not.
    Action.Code = CodeSpan(CodeBegin, CodeEnd, std::min(Outer, Begin), End);
    Model.Actions.push_back(std::move(Action));
    return static_cast<int>(Model.Actions.size()) - 1;
  }

  // Pos after "%{": the block to "%}". Unterminated, it ends before the next "%%" line.
  void ReadCodeBlock(const TToken& Open) {
    // This is a plain text search: a "%}" inside a comment or string of the block ends it too.
    const size_t Close = Text.find("%}", Open.End);
    size_t End;
    size_t CodeEnd;
    if (Close == std::string_view::npos) {
      Fault(Open.Begin, "unterminated %{ block: no %}");
      End = Text.size();
      for (size_t P = NextLine(Text, Open.Begin); P < Text.size(); P = NextLine(Text, P))
        if (StartsWith(Text, P, "%%")) {
          End = P;
          break;
        }
      // The code keeps its trailing line breaks, while the place is trimmed back to the last line
      // with text. Pos then stands before those breaks, which the next token read skips.
      CodeEnd = End;
      while (End > Open.End && IsLineBreak(Text[End - 1])) --End;
    } else {
      CodeEnd = Close;
      End = Close + 2;
    }
    Model.CodeBlocks.push_back(CodeSpan(Open.End, CodeEnd, Open.Begin, End));
    Pos = End;
  }

  // ---- declarations

  bool ReadDeclarations() {
    // Loops until "%%" or the end of the text. Tokens that open nothing are passed over, so stray
    // text between declarations does no harm to what follows.
    for (;;) {
      const TToken T = Next();
      switch (T.Kind) {
        case TTok::tEnd:
          Fault(T.Begin, "no %% before the rules: the grammar has no rules section");
          return false;
        case TTok::tMarks:
          FirstMarks = T.Begin;
          HasFirst = true;
          return true;
        case TTok::tLCurl:
          ReadCodeBlock(T);
          break;
        case TTok::tDirective:
          ReadDirective(T);
          break;
        case TTok::tBrace:
          // A block that belongs to no directive is skipped whole, otherwise a "%%" or "%word"
          // inside it would be read as grammar.
          Pos = T.Begin;
          SkipBlock('{', '}');
          break;
        default:
          break;
      }
    }
  }

  // Name comes without its "%" and is matched without regard to case. Listed tells whether the
  // directive takes a list of symbols; for others, such as %union, the kind is dkOther and Listed
  // is false.
  static TDeclarationKind KindOfDirective(std::string_view Name, bool& Listed) {
    struct TEntry {
      std::string_view Name;
      TDeclarationKind Kind;
    };
    static constexpr TEntry Entries[] = {
        {"token", TDeclarationKind::dkToken},
        {"term", TDeclarationKind::dkToken},
        {"left", TDeclarationKind::dkLeft},
        {"right", TDeclarationKind::dkRight},
        {"nonassoc", TDeclarationKind::dkNonassoc},
        {"binary", TDeclarationKind::dkNonassoc},
        {"precedence", TDeclarationKind::dkPrecedence},
        {"type", TDeclarationKind::dkType},
        {"nterm", TDeclarationKind::dkNterm},
        {"start", TDeclarationKind::dkStart},
    };
    for (const TEntry& Entry : Entries)
      if (EqualsNoCase(Name, Entry.Name)) {
        Listed = true;
        return Entry.Kind;
      }
    Listed = false;
    return TDeclarationKind::dkOther;
  }

  // These tokens are left unread, so the caller's loop handles them itself.
  static bool EndsDeclaration(TTok Kind) {
    return Kind == TTok::tEnd || Kind == TTok::tDirective || Kind == TTok::tMarks ||
           Kind == TTok::tLCurl || Kind == TTok::tRCurl;
  }

  // In the rules section (bison allows declarations between rules) a declaration also ends
  // at ";" and before a rule's "name:".
  void ReadDirective(const TToken& Directive, bool InRules = false) {
    TDeclaration D;
    D.Directive = std::string(TextOf(Directive));
    bool Listed = false;
    D.Kind = KindOfDirective(TextOf(Directive).substr(1), Listed);
    // %destructor and %printer are not in the table, yet they name symbols after their code block.
    // Those names are recorded as occurrences but neither declare the symbol nor give it a kind.
    const bool Other =
        EqualsNoCase(D.Directive, "%destructor") || EqualsNoCase(D.Directive, "%printer");
    const bool TokenLike = D.Kind != TDeclarationKind::dkType &&
                           D.Kind != TDeclarationKind::dkNterm &&
                           D.Kind != TDeclarationKind::dkStart;
    size_t Last = Directive.End;
    int LastToken = -1;  // the occurrence an alias or number follows
    for (;;) {
      // Peeking first keeps the token that ends the declaration in the text for the caller.
      const TToken Ahead = Peek();
      if (EndsDeclaration(Ahead.Kind)) break;
      const TToken T = Next();
      if (InRules && T.Kind == TTok::tSemi) break;
      if (InRules && T.Kind == TTok::tIdent) {
        // The suffix must be skipped before looking for the colon, so that "name[ref]:" is also
        // seen as the start of a rule. Pos then goes back to the name, for ReadRules to read it
        // again as the left-hand side; if there is no colon, it goes back to just behind the name.
        SkipSymbolSuffix();
        TToken Colon;
        if (ColonFollows(Colon)) {
          Pos = T.Begin;
          break;
        }
        Pos = T.End;
      }
      Last = T.End;
      if (C && T.Kind == TTok::tIdent && TextOf(T) == "_" && Pos < Text.size() &&
          Text[Pos] == '(') {
        SkipBlock('(', ')');  // bison's translatable alias _("...")
        continue;
      }
      if (T.Kind == TTok::tBrace) {
        Pos = T.Begin;
        const size_t Begin = Pos;
        if (SkipBlock('{', '}')) {
          D.Code.push_back(CodeSpan(Begin + 1, Pos - 1, Begin, Pos));
          Last = Pos;
        }
        continue;
      }
      if (T.Kind == TTok::tTag) {
        // The first tag counts for the whole declaration; the two angle brackets are cut off, so
        // "<val>" gives "val".
        if (D.Tag.empty()) D.Tag = std::string(Text.substr(T.Begin + 1, T.End - T.Begin - 2));
        continue;
      }
      if (T.Kind == TTok::tParen && C) {  // btyacc: the types of inherited attributes
        Pos = T.Begin;
        SkipBlock('(', ')');
        Last = Pos;
        continue;
      }
      // The words after directives such as %define are options, not symbols, and must not enter
      // the symbol table.
      if (!Listed && !Other) continue;
      if (!IsSymbolToken(T.Kind)) {
        // At most 8 digits are accepted, so stoi cannot overflow. A number leaves LastToken alone:
        // in "%token NUM 258 "number"" NUM gets Number 258 and the string still becomes its alias.
        // Any other non-symbol breaks the link.
        if (T.Kind == TTok::tNumber && LastToken >= 0 && T.End - T.Begin < 9) {
          TSymbol& Token = Model.Symbols[static_cast<size_t>(
              Model.Occurrences[static_cast<size_t>(LastToken)].Symbol)];
          Token.Number = std::stoi(std::string(TextOf(T)));
        } else if (T.Kind != TTok::tNumber) {
          LastToken = -1;
        }
        continue;
      }
      const bool Literal = T.Kind != TTok::tIdent;
      if (Listed && D.Kind == TDeclarationKind::dkStart) {
        // The first name given as the start symbol wins; later ones and literals leave no
        // occurrence.
        if (Literal || Model.StartSymbol >= 0) continue;
        const int O = Occur(T.Begin, T.End, TSymbolKind::skUndeclared, TOccurrenceRole::orStart);
        Model.StartSymbol = Model.Occurrences[static_cast<size_t>(O)].Symbol;
        D.Occurrences.push_back(O);
        continue;
      }
      TOccurrenceRole Role = TOccurrenceRole::orDeclaration;
      if (Other)
        Role = TOccurrenceRole::orOther;
      else if (D.Kind == TDeclarationKind::dkType)
        Role = TOccurrenceRole::orType;
      const int O =
          Occur(T.Begin, T.End, Literal ? TSymbolKind::skLiteral : TSymbolKind::skUndeclared, Role);
      D.Occurrences.push_back(O);
      if (T.Kind == TTok::tString && TokenLike && !Other && LastToken >= 0) {
        // %token NAME "alias": the string stands for the token.
        TSymbol& Alias =
            Model.Symbols[static_cast<size_t>(Model.Occurrences[static_cast<size_t>(O)].Symbol)];
        Alias.AliasOf = Model.Occurrences[static_cast<size_t>(LastToken)].Symbol;
        LastToken = -1;
      } else {
        // A literal clears LastToken, so a number behind it is ignored and a second string in a
        // row does not become an alias.
        LastToken = T.Kind == TTok::tIdent ? O : -1;
      }
    }
    D.Place = PlaceOf(Directive.Begin, Last);
    Model.Declarations.push_back(std::move(D));
  }

  // ---- rules

  void StartAlternative(size_t Opener) {
    // Needs at least one rule, as it adds to the last one. AlternativeEnd starts just behind the
    // ":" or "|", so an alternative that stays empty still has a place one byte wide.
    TAlternative Alternative;
    Lines.Place(Opener, Alternative.OpenerLine, Alternative.OpenerColumn);
    Alternative.FirstItem = static_cast<int>(Model.Items.size());
    Model.Alternatives.push_back(Alternative);
    ++Model.Rules.back().AlternativeCount;
    InAlternative = true;
    AlternativeBegin = NoEnd;
    AlternativeEnd = Opener + 1;
  }

  // Must be called while an alternative is open. Items go to the end of the shared vector, so the
  // open alternative must be the last one for FirstItem and ItemCount to describe its run.
  void AddItem(TRuleItem Item, size_t Begin, size_t End) {
    Model.Items.push_back(Item);
    ++Model.Alternatives.back().ItemCount;
    if (AlternativeBegin == NoEnd) AlternativeBegin = Begin;
    AlternativeEnd = End;
  }

  void EndAlternative() {
    // Several tokens can close the same alternative, such as ";" followed by the next rule's name;
    // the flag makes the second call do nothing.
    if (!InAlternative) return;
    InAlternative = false;
    TRule& Rule = Model.Rules.back();
    TAlternative& Alternative = Model.Alternatives.back();
    // The body of the rule the generator makes: symbols and mid-rule actions.
    const std::span<const TRuleItem> Items = ItemsOf(Model, Alternative);
    // With no items, or nothing but one action, the place starts at the ":" or "|", since there is
    // no symbol to start from. In "a: B | { x }" the second alternative therefore begins at the
    // "|".
    const bool Empty = Items.empty() || (Items.size() == 1 && Items[0].Action >= 0);
    TSourcePlace Place =
        PlaceOf(Empty || AlternativeBegin == NoEnd ? AlternativeOpener() : AlternativeBegin,
                AlternativeEnd);
    Alternative.Place = Place;
    // The rule grows with each alternative that ends, so its end is right even when no ";"
    // follows.
    Rule.Place.EndLine = Place.EndLine;
    Rule.Place.EndColumn = Place.EndColumn;
  }

  // Turns the 1-based line and column stored by StartAlternative back into an offset.
  size_t AlternativeOpener() const {
    const TAlternative& Alternative = Model.Alternatives.back();
    return Lines.LineStart(Alternative.OpenerLine) +
           static_cast<size_t>(Alternative.OpenerColumn - 1);
  }

  void StartRule(const TToken& Lhs, const TToken& Colon) {
    // The previous rule must be closed before the new one is pushed, because EndAlternative writes
    // to the last rule. This also handles grammars that leave out the ";".
    EndAlternative();
    TRule Rule;
    Rule.Lhs = Occur(Lhs.Begin, Lhs.End, TSymbolKind::skNonterminal, TOccurrenceRole::orRule);
    Rule.Place = PlaceOf(Lhs.Begin, Colon.End);
    Rule.FirstAlternative = static_cast<int>(Model.Alternatives.size());
    Model.Rules.push_back(Rule);
    StartAlternative(Colon.Begin);
  }

  // Pos after a symbol: skips a bison named reference "[name]" or a btyacc argument list
  // "(...)" written right behind it.
  void SkipSymbolSuffix() {
    // The suffix must touch the name: "expr[val]" is a named reference, while in "expr [ ... ]"
    // the bracket is left to be read as an action. A "[" whose "]" is not on the same line is also
    // left alone.
    if (!C || Pos >= Text.size()) return;
    if (Text[Pos] == '[') {
      const size_t Close = Text.find(']', Pos);
      if (Close != std::string_view::npos && Close < LineEnd(Text, Pos)) Pos = Close + 1;
    } else if (Text[Pos] == '(') {
      SkipBlock('(', ')');
    }
  }

  void ReadRules() {
    for (;;) {
      const TToken T = Next();
      switch (T.Kind) {
        case TTok::tEnd:
          EndAlternative();
          return;
        case TTok::tMarks:
          EndAlternative();
          SecondMarks = T.Begin;
          HasSecond = true;
          return;
        case TTok::tLCurl:
          ReadCodeBlock(T);
          break;
        case TTok::tIdent: {
          // T keeps its own End, so the recorded symbol covers the name without the suffix.
          SkipSymbolSuffix();
          TToken Colon;
          if (ColonFollows(Colon))
            StartRule(T, Colon);
          else
            AddSymbol(T);
          break;
        }
        case TTok::tChar:
        case TTok::tString:
          AddSymbol(T);
          break;
        case TTok::tBar:
          EndAlternative();
          // A "|" before the first rule has nothing to attach to. After a ";" it reopens the last
          // rule with another alternative.
          if (!Model.Rules.empty()) StartAlternative(T.Begin);
          break;
        case TTok::tSemi:
          EndAlternative();
          if (!Model.Rules.empty()) {
            TRule& Rule = Model.Rules.back();
            const TSourcePlace Semi = PlaceOf(T.Begin, T.End);
            // EndAlternative has set the rule's end to that of its last alternative; this moves it
            // on to include the ";".
            Rule.Place.EndLine = Semi.EndLine;
            Rule.Place.EndColumn = Semi.EndColumn;
          }
          break;
        case TTok::tBrace:
        case TTok::tBracket: {
          Pos = T.Begin;
          const int Action = ReadAction(Text[T.Begin]);
          AddAction(Action, T.Begin);
          break;
        }
        case TTok::tEquals: {
          // Blanks and comments between "=" and the code are skipped first, so "= {...}" is
          // recognised however it is spaced.
          SkipSpace();
          const bool Braced = Pos < Text.size() && Text[Pos] == '{';
          const int Action = ReadAction(Braced ? '{' : '=', T.Begin);
          AddAction(Action, T.Begin);
          break;
        }
        case TTok::tDirective:
          if (IsRuleDirective(TextOf(T))) {
            ReadRuleDirective(T);
          } else {
            // A declaration between rules ends the open alternative, even when the ";" before it
            // is missing.
            EndAlternative();
            ReadDirective(T, true);
          }
          break;
        default:
          break;
      }
    }
  }

  void AddSymbol(const TToken& T) {
    const TSymbolKind Kind =
        T.Kind == TTok::tIdent ? TSymbolKind::skUndeclared : TSymbolKind::skLiteral;
    // The occurrence is recorded even outside an alternative, for instance after a ";", but then
    // no item is made of it.
    const int O = Occur(T.Begin, T.End, Kind, TOccurrenceRole::orUse);
    if (InAlternative) AddItem({O, -1}, T.Begin, T.End);
  }

  void AddAction(int Action, size_t Begin) {
    // Pos is already behind the action here, so it serves as the item's end.
    if (InAlternative) AddItem({-1, Action}, Begin, Pos);
  }

  static bool IsRuleDirective(std::string_view Name) {
    for (std::string_view Word :
         {"%prec", "%empty", "%dprec", "%merge", "%expect", "%expect-rr", "%?"})
      if (EqualsNoCase(Name, Word)) return true;
    return false;
  }

  void ReadRuleDirective(const TToken& Directive) {
    const std::string_view Name = TextOf(Directive);
    if (EqualsNoCase(Name, "%prec")) {
      const TToken Ahead = Peek();
      // Nothing is consumed when no symbol follows, so a "|" or ";" behind a bare "%prec" still
      // does its work.
      if (!IsSymbolToken(Ahead.Kind)) return;
      const TToken T = Next();
      const int O =
          Occur(T.Begin, T.End,
                T.Kind == TTok::tIdent ? TSymbolKind::skUndeclared : TSymbolKind::skLiteral,
                TOccurrenceRole::orPrec);
      if (InAlternative) {
        // Prec is kept beside the items, so it does not count as one of the rule's symbols; the
        // alternative's place is still stretched to cover it.
        Model.Alternatives.back().Prec = O;
        AlternativeEnd = T.End;
      }
    } else if (EqualsNoCase(Name, "%dprec") || EqualsNoCase(Name, "%expect") ||
               EqualsNoCase(Name, "%expect-rr")) {
      if (Peek().Kind == TTok::tNumber) Next();
    } else if (EqualsNoCase(Name, "%merge")) {
      if (Peek().Kind == TTok::tTag) Next();
    } else if (Name == "%?") {  // a bison predicate %?{...}: code, not an item
      SkipSpace();
      if (Pos < Text.size() && Text[Pos] == '{') {
        // The predicate's code and dollars are recorded like an action's, but since AddAction is
        // not called the alternative gets no item, and the later items keep their numbering.
        const int Action = ReadAction('{');
        (void)Action;
      }
    }
  }

  // ---- kinds and definitions

  // "error", and the end and undefined tokens bison defines itself.
  bool IsPredefinedToken(std::string_view Name) const {
    return Name == "error" || (C && (Name == "YYEOF" || Name == "YYUNDEF" || Name == "YYerror"));
  }

  // First gathers facts about each symbol from declarations and rules, then settles its kind, then
  // picks its definition, which depends on the kind.
  void ResolveKinds() {
    struct TFacts {
      bool Token = false, Rule = false, Typed = false, Nterm = false;
    };
    std::vector<TFacts> Facts(Model.Symbols.size());
    for (const TDeclaration& D : Model.Declarations) {
      for (int O : D.Occurrences) {
        TFacts& F = Facts[static_cast<size_t>(Model.Occurrences[static_cast<size_t>(O)].Symbol)];
        switch (D.Kind) {
          case TDeclarationKind::dkType:
            F.Typed = true;
            break;
          case TDeclarationKind::dkNterm:
            F.Nterm = true;
            break;
          case TDeclarationKind::dkStart:
          case TDeclarationKind::dkOther:
            break;
          default:
            // The remaining kinds are %token and the precedence directives, so a name seen only in
            // "%left" counts as a token as well.
            F.Token = true;
            break;
        }
      }
    }
    for (const TRule& Rule : Model.Rules)
      Facts[static_cast<size_t>(Model.Occurrences[static_cast<size_t>(Rule.Lhs)].Symbol)].Rule =
          true;
    for (size_t I = 0; I < Model.Symbols.size(); ++I) {
      TSymbol& Symbol = Model.Symbols[I];
      const TFacts& F = Facts[I];
      // The order decides conflicts: a name declared by %token that also has a rule stays a token.
      // A name known just from %start or from uses ends up undeclared.
      if (Symbol.Name[0] == '\'' || Symbol.Name[0] == '"')
        Symbol.Kind = TSymbolKind::skLiteral;
      else if (F.Token || IsPredefinedToken(Symbol.Name))
        Symbol.Kind = TSymbolKind::skToken;
      else if (F.Rule || F.Nterm || F.Typed)
        Symbol.Kind = TSymbolKind::skNonterminal;
      else
        Symbol.Kind = TSymbolKind::skUndeclared;
    }
    // Definitions: a nonterminal's first rule, else its %type or %nterm; a token's or literal's
    // first declaration.
    for (size_t I = 0; I < Model.Occurrences.size(); ++I) {
      const TOccurrence& O = Model.Occurrences[I];
      TSymbol& Symbol = Model.Symbols[static_cast<size_t>(O.Symbol)];
      const int Index = static_cast<int>(I);
      const bool Rule = O.Role == TOccurrenceRole::orRule;
      const bool Declared =
          O.Role == TOccurrenceRole::orDeclaration || O.Role == TOccurrenceRole::orType;
      if (Symbol.Kind == TSymbolKind::skNonterminal) {
        // With %type at occurrence 3 and rules at 10 and 20, Definition goes to 3, then to 10, and
        // stays there, because the one it holds is then a rule.
        if (Rule && (Symbol.Definition < 0 ||
                     Model.Occurrences[static_cast<size_t>(Symbol.Definition)].Role !=
                         TOccurrenceRole::orRule))
          Symbol.Definition = Index;
        else if (Declared && Symbol.Definition < 0)
          Symbol.Definition = Index;
      } else if (Symbol.Kind == TSymbolKind::skToken || Symbol.Kind == TSymbolKind::skLiteral) {
        if (O.Role == TOccurrenceRole::orDeclaration && Symbol.Definition < 0)
          Symbol.Definition = Index;
      }
    }
    // Without a usable %start the left-hand side of the first rule is the start symbol, as yacc
    // has it.
    if (Model.StartSymbol < 0 && !Model.Rules.empty())
      Model.StartSymbol = Model.Occurrences[static_cast<size_t>(Model.Rules.front().Lhs)].Symbol;
  }

  const bool C;
  TCodeScanner Code;
  size_t Pos = 0;
  bool Peeking = false;
  bool PeekedFault = false;  // a Peek met an unterminated comment
  // Once set it stays set for the rest of the text, so later C and bracket actions stop at a
  // rule-like line too.
  bool Recovering = false;
  size_t FirstMarks = 0;
  size_t SecondMarks = 0;
  bool HasFirst = false;
  bool HasSecond = false;
  bool InAlternative = false;
  // NoEnd until the open alternative gets its first item; AddItem then sets it once.
  size_t AlternativeBegin = NoEnd;
  size_t AlternativeEnd = 0;
};

}  // namespace

// A reader serves one text: its cursor, marks and flags are not reset by Read, so each call makes
// a new one. A broken grammar still yields a model, holding what could be read.
TGrammarModel ParseYaccGrammar(std::string_view Text) {
  TGrammarModel Model;
  TYaccReader Reader(Text, Model);
  Reader.Read();
  return Model;
}
