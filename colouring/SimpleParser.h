// The colouring model: a line scanner the editor calls once per line, with one handler table
// per scanner state, and the bases the Lex and Yacc scanners are built on.
//
//   TSimpleParser    what the editor sees: the line index, the style override, ParseLine
//   TCustomDCParser  handler tables, NextToken, ParseLine, the shared handlers
//   TStringsParser   the reserved words, their sorted copy and their hash (WordHash.h)
//
// ParseLine dispatches each character through the table of the state in force, as NextToken
// does. Beside each table it keeps what the table's handlers are: a character without one, the
// end of the line, and the two shared handlers that make most tokens (ScanDelimiter and
// ScanIdentifier) are scanned in the dispatch loop itself, with the members set as the
// handler would have left them before anything else looks at them (IsReservedWord, the next
// handler, the caller); every other handler is called.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CharClasses.h"
#include "TokenKinds.h"
#include "WordHash.h"
#include "WordList.h"

class TSimpleParser {
 public:
  TSimpleParser() = default;
  TSimpleParser(const TSimpleParser&) = delete;
  TSimpleParser& operator=(const TSimpleParser&) = delete;
  virtual ~TSimpleParser();

  // Called by the editor with the line's index before it scans that line.
  virtual void SetLineIndex(int32_t Index);
  // The font to use for a kind instead of the editor's text style: always none.
  virtual const void* StyleOverride(int Kind) const;
  // Colours one line. Line: its bytes, without line break, not necessarily NUL-terminated.
  // ColorData: Line.size() bytes, zero on entry; leaves with each token's bytes set to its
  // kind. Returns the state in force at the end of the line.
  virtual int32_t ParseLine(std::string_view Line, int32_t StartState, uint8_t* ColorData) = 0;

  int32_t GetLineIndex() const { return LineIndex; }

  // Called after every change of the reserved words (the editor recolours everything).
  std::function<void()> OnChange;

 protected:
  int32_t LineIndex = 0;
};

class TCustomDCParser;
// A token handler: a method of the scanner, called with Position on the character it was
// dispatched on. It moves Position past its token (at least one character) and returns the
// token's kind (1 or more) or tkNone.
using TTokenHandler = int (TCustomDCParser::*)();

class TCustomDCParser : public TSimpleParser {
 public:
  TCustomDCParser();
  ~TCustomDCParser() override;

  int32_t ParseLine(std::string_view Line, int32_t StartState, uint8_t* ColorData) override;

  // The handler registered for character C in state S (null when none is).
  TTokenHandler HandlerAt(int32_t S, uint8_t C) const { return TableOf(S)[C]; }
  // Tables exist for the states 0 .. TableCount() - 1.
  size_t TableCount() const { return Tables.size(); }
  int LastKind() const { return LastTokenKind; }

 protected:
  using THandlerTable = std::array<TTokenHandler, 256>;

  // Registration.
  void AddTokenHandler(std::initializer_list<int32_t> States, TTokenHandler Handler,
                       const TCharSet& Chars);
  template <class TScanner>
  requires std::derived_from<TScanner, TCustomDCParser>
  void AddTokenHandler(std::initializer_list<int32_t> States, int (TScanner::*Handler)(),
                       const TCharSet& Chars) {
    AddTokenHandler(States, static_cast<TTokenHandler>(Handler), Chars);
  }
  virtual void AddDefaultHandlers();
  void AddLineBreakHandlers(int32_t S);

  // Scanning.
  int NextToken();
  bool ScanTo(uint8_t C);
  virtual bool IsReservedWord(std::string_view Text) const;

  // The shared handlers.
  int ScanDelimiter();
  int ScanLineBreak(uint8_t Partner);
  template <uint8_t Partner>
  int ScanLineBreakWith() {
    return ScanLineBreak(Partner);
  }
  int ScanIdentifier();
  int ScanNumber();
  int ScanParenComment();
  int ScanSlashComment();
  int ContinueParenComment();
  int ContinueSlashComment();
  int ScanCommentBody(uint8_t Closing);

  // Building blocks of the scanners' own handlers, which both scanners share.
  // A "%" and what follows it up to a space or a character outside PrintableChars.
  int ScanPercentRun();
  // The escape character and, when it is printable, the character after it.
  int ScanEscapePair();
  // A string up to its closing Quote, or up to the end of the printable run; inside it a
  // backslash (with CaretEscapes also a "^") starts an escape pair.
  int ScanQuotedString(uint8_t Quote, bool CaretEscapes);

  const THandlerTable& TableOf(int32_t S) const {
    if (static_cast<uint32_t>(S) < Tables.size()) return Tables[S];
    return EmptyTable;
  }

  int32_t State = 0;
  // The characters of the current line, followed by a NUL.
  const uint8_t* Text = nullptr;
  size_t Position = 0;
  size_t TokenStart = 0;
  size_t LineStart = 0;
  int LastTokenKind = tkNone;
  // Set by a scanner whose IsReservedWord is a look-up in this hash: the dispatch loop looks
  // identifiers up there without the call.
  const TWordHash* WordHash = nullptr;

 private:
  // What ParseLine does with a character in a state.
  enum TDispatch : uint8_t { dsSkip, dsEnd, dsCall, dsDelimiter, dsIdentifier };
  using TDispatchTable = std::array<uint8_t, 256>;
  static TDispatch DispatchOf(TTokenHandler Handler);
  const TDispatchTable& DispatchTableOf(int32_t S) const {
    if (static_cast<uint32_t>(S) < Dispatch.size()) return Dispatch[S];
    return EmptyDispatch;
  }

  // Written only by AddTokenHandler, which keeps Dispatch in step.
  std::vector<THandlerTable> Tables;
  std::vector<TDispatchTable> Dispatch;
  static const THandlerTable EmptyTable;
  static const TDispatchTable EmptyDispatch;
  // The copy of the line being scanned, then a NUL and 16 more.
  std::unique_ptr<uint8_t[]> Buffer;
  size_t BufferSize = 0;
};

class TStringsParser : public TCustomDCParser {
 public:
  TStringsParser();

  // The words in the order they were added. Every change rebuilds the sorted copy and then
  // calls OnChange.
  TWordList ReservedWords;
  // Trimmed of blanks and control characters, empty entries left out, duplicates (without
  // regard to case) dropped, sorted without regard to case.
  const std::vector<std::string>& SortedReservedWords() const { return Sorted; }
  // Final: ParseLine looks identifiers up in the hash itself (a scanner with another rule
  // derives from TCustomDCParser).
  bool IsReservedWord(std::string_view Text) const final;

  // When set, a word matches only with its exact letter case.
  bool CaseSensitive = false;

 private:
  void ReservedWordsChanged();

  std::vector<std::string> Sorted;
  TWordHash Hash{CaseSensitive};
};
