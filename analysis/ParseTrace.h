// The record a private build of a grammar's program writes as its parser runs: the parser unit
// the generator made (with its Debug switch) is changed in its template's code only, so that it
// writes, to a file of its own and never to the program's output, each token its yylex returns
// (the number, and with the lexer library the matched text and its place) and the lines of its
// Debug trace. The grammar's actions and the user's code are left as written.
//
// The record is written through as it goes for its first thousand steps, then in blocks of 256
// steps (and at the end of each parse and of the program, also at a run-time error), so that a
// long input costs the program little: a program killed later leaves the record of its last
// block.
//
// The record's lines:
//   P                          a call of yyparse begins
//   T NUMBER                   a token, without text
//   T NUMBER LINE COL LEN TEXT a token: yylineno, yycolno after it, the length of yytext, yytext
//   state N, char C            the Debug trace's lines, as the template prints them
//   reduce N / error recovery ...
//   accept / abort             yyparse returns
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ParseDriver.h"
#include "RulePlaces.h"

// The unit with the record's code added. WithText: the unit sees the lexer library's yytext,
// yylineno and yycolno. Empty, with Error, when the unit is not in the template's form.
std::string InstrumentParser(std::string_view Unit, std::string_view TracePath, bool WithText,
                             std::string& Error);

// Whether a generated unit uses the lexer library (its uses clause or an include names LexLib).
bool UsesLexLib(std::string_view Unit);

struct TParseRecord {
  std::vector<TParseToken> Tokens;  // of the first call of yyparse; Symbol not set
  std::vector<std::string> Trace;   // its Debug trace's lines
  int Parses = 0;                   // how many calls of yyparse began
  bool Returned = false;            // the first call returned (accept or abort)
  bool Accepted = false;
};

// Reads a record; a record cut short (a program that crashed or was ended) gives what it holds.
TParseRecord ReadParseRecord(std::string_view Record);

// What a grammar's parser made of one run: the tables of its listing, the names of its tokens,
// the places of its rules, and for each record read the steps and the tree.
class TParserModel {
 public:
  // Error() tells when the listing cannot be read.
  TParserModel(std::string_view ListingText, std::string_view UnitText,
               std::string_view GrammarText);
  TParserModel(const TParserModel&) = delete;
  TParserModel& operator=(const TParserModel&) = delete;

  const std::string& Error() const { return FError; }
  const TListing& Listing() const { return FListing.Listing; }
  const TParseTables& Tables() const { return *FTables; }
  const std::vector<TSourcePlace>& Rules() const { return FRules; }

  struct TOutcome {
    std::vector<TParseToken> Tokens;
    TParseResult Result;
    // The first line where the program's own trace and the tables' steps part (an action that
    // called yyabort, yyaccept or yyerror, or a scanner that read past the parse): its number
    // (from 0) and both lines; -1 when they agree.
    int Parted = -1;
    std::string ProgramLine, TablesLine;
    int Parses = 0;
  };
  TOutcome Read(const TParseRecord& Record) const;

 private:
  TListingResult FListing;
  std::unique_ptr<TParseTables> FTables;
  std::unique_ptr<TTokenNames> FNames;
  std::vector<TSourcePlace> FRules;
  std::string FError;
};
