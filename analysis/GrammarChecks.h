// Checks of a grammar and of a grammar with its scanner, as warnings of the message model,
// each placed where the fault is. And the rule that pairs a grammar with its scanner.
//
// Codes: "undeclared" (a symbol used but neither a token nor a nonterminal with a rule),
// "unreachable" (a nonterminal no rule reaches from the start symbol), "dollar" ($N past the
// end of its alternative), "unused-token" (declared but never used); across a pair
// "unknown-token" (the scanner returns a token the grammar does not declare), "unreturned-token"
// (the grammar uses a token the scanner never returns), "unused-character" (the scanner returns
// a character the grammar never uses).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "GrammarModel.h"
#include "Messages.h"

struct TGrammarSource {
  const TGrammarModel& Model;
  std::string_view Text;
};

// The warnings on the grammar. With its scanner, a token only the scanner mentions is not
// "unused", and a token the grammar uses that the scanner never mentions is "unreturned".
TMessageList CheckGrammar(const TGrammarSource& Grammar, const TGrammarSource* Scanner = nullptr);

// The warnings on the scanner of a pair.
TMessageList CheckScanner(const TGrammarSource& Scanner, const TGrammarSource& Grammar);

// The scanners a grammar's Pascal code names: the files of its include directives
// ({$I calclex.pas}, {$INCLUDE sqllex}) and the units of its uses clauses, as written.
struct TScannerReference {
  std::string Name;
  bool Unit = false;  // named in a uses clause
  int Line = 0;
  int Column = 0;
};
std::vector<TScannerReference> ScannerReferences(std::string_view GrammarText);

// Whether the scanner source is the grammar's scanner: the grammar includes the scanner's
// generated file ({$I calclex.pas} or {$I calclex} names calclex.l in the grammar's folder), or
// uses the unit the scanner declares ("unit calclex;") and lies in the grammar's folder. Names
// compare without regard to case, as Pascal's do; paths are compared as written, made plain
// (no "." or ".." parts) but not resolved on disk.
// SearchFolders are the folders a compiler searches for include files and units besides the
// grammar's own (a build's search path): an included name may resolve in any of them, and the
// unit used may lie in any of them.
bool IsScannerOf(std::string_view GrammarText, std::string_view GrammarPath,
                 std::string_view ScannerText, std::string_view ScannerPath,
                 const std::vector<std::string>& SearchFolders = {});

// The scanner sources the grammar's include directives and uses clauses name, in order:
// for each, NAME.l in the folder it resolves to. For a client that looks for the pair on disk.
std::vector<std::string> ScannerCandidates(std::string_view GrammarText,
                                           std::string_view GrammarPath);
