/*
 * Patches a generated Pascal parser so that its run writes down its tokens and debug trace, then
 * reads that record back and replays the tokens over the listing's tables. InstrumentParser plants
 * the writing code, ReadParseRecord turns the written text into a TParseRecord, and
 * TParserModel::Read drives the tables over those tokens and compares the two traces. The writer's
 * "P", "T ", "accept" and "abort" lines are the contract with the reader, so a change to their
 * form has to be made on both sides.
 */
#include "ParseTrace.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// Maps ASCII letters alone, whatever the locale, and keeps the byte length, so offsets in the
// result are offsets in S.
std::string Lower(std::string_view S) {
  std::string L(S);
  for (char& C : L)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return L;
}

// A Pascal string literal of Text.
std::string PascalString(std::string_view Text) {
  std::string Out = "'";
  for (const char C : Text) {
    // Pascal writes a quote inside a literal as two: a'b becomes 'a''b'.
    if (C == '\'') Out += '\'';
    Out += C;
  }
  return Out + "'";
}

// Replaces each Old that starts in [From, To) and returns whether there was one. End receives To
// moved by the change in length, also when nothing matched; To is taken by value, so the caller
// may pass one variable for both.
bool ReplaceAll(std::string& Text, size_t From, size_t To, std::string_view Old,
                std::string_view New, size_t& End) {
  bool Any = false;
  size_t At = From;
  while ((At = Text.find(Old, At)) != std::string::npos && At < To) {
    Text.replace(At, Old.size(), New);
    // Steps over the inserted text: a New that contains its own Old would otherwise match again
    // without end.
    At += New.size();
    // When New is shorter the difference wraps around as size_t, and the addition wraps it back to
    // the right offset.
    To += New.size() - Old.size();
    Any = true;
  }
  End = To;
  return Any;
}

}  // namespace

// Looks for the name as a whole word in any letter case: "LexLib;" and "lexlib.pas" count,
// "MyLexLib" and "lexlib2" do not. The whole text is searched, comments included.
bool UsesLexLib(std::string_view Unit) {
  const std::string L = Lower(Unit);
  size_t At = 0;
  while ((At = L.find("lexlib", At)) != std::string::npos) {
    const bool Before =
        At == 0 || !(std::isalnum(static_cast<unsigned char>(L[At - 1])) || L[At - 1] == '_');
    const size_t After = At + 6;
    const bool AfterOk = After >= L.size() ||
                         !(std::isalnum(static_cast<unsigned char>(L[After])) || L[After] == '_');
    if (Before && AfterOk) return true;
    At = After;
  }
  return false;
}

std::string InstrumentParser(std::string_view UnitText, std::string_view TracePath, bool WithText,
                             std::string& Error) {
  std::string Unit(UnitText);
  const std::string Form = "the generated parser is not in the form of the generator's template (";
  const size_t Parser = Unit.find("\nfunction yyparse : Integer;");
  const size_t Labels =
      Unit.find("label parse, next, error, errlab, shift, reduce, accept, abort;");
  const size_t End = Labels == std::string::npos ? Labels : Unit.find("end(*yyparse*);", Labels);
  if (Parser == std::string::npos || Labels == std::string::npos || End == std::string::npos ||
      Labels < Parser) {
    Error = Form + "no yyparse)";
    return {};
  }
  std::string Record =
      "\nvar zarn_record : Text;\n"
      "    zarn_open : Boolean = false;\n"
      "    zarn_steps : LongInt = 0;\n"
      "    zarn_buffer : array [0..65535] of Char;\n\n"
      "procedure zarn_exit;\n"
      "begin\n"
      "  if zarn_open then Flush(zarn_record);\n"
      "end;\n\n"
      "procedure zarn_step;\n"
      "begin\n"
      "  Inc(zarn_steps);\n"
      "  if (zarn_steps < 1024) or (zarn_steps mod 256 = 0) then Flush(zarn_record);\n"
      "end;\n\n"
      "procedure zarn_begin;\n"
      "begin\n"
      "  if not zarn_open then\n"
      "    begin\n"
      "      Assign(zarn_record, " +
      PascalString(TracePath) +
      ");\n"
      "      SetTextBuf(zarn_record, zarn_buffer);\n"
      "      Rewrite(zarn_record);\n"
      "      zarn_open := true;\n"
      "      AddExitProc(@zarn_exit);\n"
      "    end;\n"
      "  writeln(zarn_record, 'P'); Flush(zarn_record);\n"
      "end;\n\n"
      "procedure zarn_token(c : Integer);\n"
      "begin\n";
  // The length stands before the text so that the reader can take a text with spaces or line ends
  // by its byte count.
  Record += WithText ? "  writeln(zarn_record, 'T ', c, ' ', yylineno, ' ', yycolno, ' ', "
                       "length(yytext), ' ', yytext);\n"
                     : "  writeln(zarn_record, 'T ', c);\n";
  Record += "end;\n";

  // The template's code, from its labels to its end: the user's actions stand before it.
  size_t To = End;
  size_t From = Labels;
  struct TEdit {
    std::string_view Old, New;
  };
  // Order matters: the third edit sends the template's writeln calls to the record, and the fourth
  // searches for the form the third leaves behind. The accept and abort edits come after it, so
  // the writeln calls they add are not redirected twice.
  const TEdit Edits[] = {
      {"yystate := 0; yychar := -1;", "zarn_begin; yystate := 0; yychar := -1;"},
      {"yychar := yylex; if yychar<0 then yychar := 0;",
       "yychar := yylex; if yychar<0 then yychar := 0; zarn_token(yychar);"},
      {"writeln('", "writeln(zarn_record, '"},
      {"if yydebug then writeln(zarn_record, 'state '",
       "zarn_step; if yydebug then writeln(zarn_record, 'state '"},
      {"yyparse := 0; exit;",
       "writeln(zarn_record, 'accept'); Flush(zarn_record); yyparse := 0; exit;"},
      {"yyparse := 1; exit;",
       "writeln(zarn_record, 'abort'); Flush(zarn_record); yyparse := 1; exit;"},
  };
  for (const TEdit& Edit : Edits) {
    // From stays valid because the edits lie at or after it, while To follows the growing text. An
    // edit that matches nothing fails the whole call, so a half-changed unit is never returned.
    if (!ReplaceAll(Unit, From, To, Edit.Old, Edit.New, To)) {
      Error = Form + "no \"" + std::string(Edit.Old) + "\")";
      return {};
    }
  }
  // Inserted last: Parser lies before the labels, so adding the text earlier would have shifted
  // From and To.
  Unit.insert(Parser, Record);
  return Unit;
}

TParseRecord ReadParseRecord(std::string_view Text) {
  TParseRecord Record;
  size_t At = 0;
  // Skips spaces, reads an int and moves Rest past it; false for a missing or overflowing number.
  // The space after the number stays in Rest.
  auto Number = [](std::string_view& Rest, int& Value) {
    while (!Rest.empty() && Rest.front() == ' ') Rest.remove_prefix(1);
    const auto [Ptr, Ec] = std::from_chars(Rest.data(), Rest.data() + Rest.size(), Value);
    if (Ec != std::errc()) return false;
    Rest.remove_prefix(static_cast<size_t>(Ptr - Rest.data()));
    return true;
  };
  while (At < Text.size()) {
    const size_t LineEnd = Text.find('\n', At);
    // A line cut short (the program ended while writing it, or the record's bound) is no line.
    if (LineEnd == std::string_view::npos) break;
    std::string_view Line = Text.substr(At, LineEnd - At);
    size_t Next = LineEnd + 1;
    // True between the first "P" and its accept or abort; later calls add to Parses and nothing
    // else.
    const bool First = Record.Parses == 1 && !Record.Returned;
    if (Line == "P") {
      ++Record.Parses;
    } else if (Line.starts_with("T ")) {
      std::string_view Rest = Line.substr(2);
      TParseToken Token;
      int Value = 0;
      if (Number(Rest, Value)) {
        Token.Number = Value;
        int LineNo = 0, Col = 0, Length = 0;
        // A line with just the number fails here and still gives a token, without text or place.
        // The single space checked last is the separator, so spaces after it belong to the text.
        if (Number(Rest, LineNo) && Number(Rest, Col) && Number(Rest, Length) && !Rest.empty() &&
            Rest.front() == ' ' && Length >= 0) {
          // The text may hold line ends: it is Length bytes from here, whatever they are.
          const size_t TextAt = static_cast<size_t>(Rest.data() + 1 - Text.data());
          // The text must be followed by at least one more byte, its line end; otherwise the
          // record was cut inside this token, and the token is dropped.
          if (TextAt + static_cast<size_t>(Length) >= Text.size()) break;
          const std::string_view Matched = Text.substr(TextAt, static_cast<size_t>(Length));
          Next = TextAt + Matched.size();
          if (Next < Text.size() && Text[Next] == '\n') ++Next;
          int Ends = 0;
          // The last byte is not counted: "a\nb" gives 1, a lone "\n" gives 0.
          for (size_t I = 0; I + 1 < Matched.size(); ++I) Ends += Matched[I] == '\n';
          if (Token.Number != 0) {
            Token.Text.assign(Matched);
            Token.HasText = true;
            Token.Place.Line = LineNo - Ends;
            // Col is the column after the text: with Col 5 and Length 3 the token starts at column
            // 2. A text over several lines can make the difference meaningless, hence the lower
            // bound of 1 and ColumnKnown.
            Token.Place.Column = TByteColumn::FromOneBased(std::max(1, Col - Length));
            Token.ColumnKnown = Ends == 0;
          } else {
            Token.Place = {LineNo, TByteColumn::FromOneBased(std::max(1, Col))};
          }
        }
        if (First) Record.Tokens.push_back(std::move(Token));
      }
    } else if (Line == "accept" || Line == "abort") {
      if (First) {
        Record.Returned = true;
        Record.Accepted = Line == "accept";
      }
    } else if (First && !Line.empty()) {
      Record.Trace.emplace_back(Line);
    }
    At = Next;
  }
  return Record;
}

TParserModel::TParserModel(std::string_view ListingText, std::string_view UnitText,
                           std::string_view GrammarText)
    : FListing(ParseListing(ListingText)) {
  if (!FListing.Ok()) {
    FError = "the listing cannot be read: " + FListing.Error;
    if (FListing.ErrorLine > 0) FError += " (line " + std::to_string(FListing.ErrorLine) + ")";
  } else if (FListing.Listing.States.empty()) {
    FError = "the listing has no states";
  }
  // Built even after an error, so that Tables() always has an object to return. The tables keep a
  // reference to FListing.Listing, which therefore has to outlive them and stay where it is.
  FTables = std::make_unique<TParseTables>(FListing.Listing);
  FNames = std::make_unique<TTokenNames>(FListing.Listing, TokenConstants(UnitText));
  FRules = RulePlaces(GrammarText);
}

// With an unreadable listing the outcome still holds the named tokens and the count of parses, but
// no steps.
TParserModel::TOutcome TParserModel::Read(const TParseRecord& Record) const {
  TOutcome Out;
  Out.Parses = Record.Parses;
  Out.Tokens = Record.Tokens;
  for (TParseToken& Token : Out.Tokens) Token.Symbol = FNames->Name(Token.Number);
  if (!FError.empty()) return Out;
  TDriveOptions Options;
  Options.WantTrace = true;
  Out.Result = DriveParse(*FTables, Out.Tokens, Options);
  const std::vector<std::string>& Mine = Out.Result.Trace;
  const std::vector<std::string>& Theirs = Record.Trace;
  // Runs to the end of the longer trace, so a missing tail counts as a difference: if the program
  // returned after 3 lines and the tables give 5, Parted is 3 and ProgramLine is "(the end)".
  for (size_t I = 0; I < std::max(Mine.size(), Theirs.size()); ++I) {
    const std::string A = I < Theirs.size() ? Theirs[I] : std::string("(the end)");
    const std::string B = I < Mine.size() ? Mine[I] : std::string("(the end)");
    // A program ended in the middle stops its trace early: that is no parting.
    if (I >= Theirs.size() && !Record.Returned) break;
    if (A != B) {
      Out.Parted = static_cast<int>(I);
      Out.ProgramLine = A;
      Out.TablesLine = B;
      break;
    }
  }
  return Out;
}
