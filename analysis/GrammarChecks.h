// Checks of a grammar and of a grammar with its scanner, as warnings of the message model,
// each placed where the fault is. And the rule that pairs a grammar with its scanner.
//
// Codes: "undeclared" (a symbol used but neither a token nor a nonterminal with a rule; the
// generator takes it for a nonterminal without rules), "no-sentence" (a nonterminal that derives
// no finite sentence; an error for the start symbol), "redeclared" (a token, type or precedence
// declared twice, the first declaration its related place),
// "unreachable" (a nonterminal no rule reaches from the start symbol), "dollar" ($N past the
// end of its alternative), "unused-token" (declared but never used); across a pair
// "unknown-token" (the scanner returns a token the grammar does not declare), "unreturned-token"
// (the grammar uses a token the scanner never returns), "unused-returned-token" (the scanner
// returns a token no rule uses), "unused-character" (the scanner returns a character the
// grammar never uses).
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

// The warnings on the grammar. With its scanner, a token no rule uses that the scanner
// mentions is "unused-returned", and a token the grammar uses that the scanner never mentions
// is "unreturned".
TMessageList CheckGrammar(const TGrammarSource& Grammar, const TGrammarSource* Scanner = nullptr);

// The code of "$N past the end", and the code of pyacc's "range error", which it gives for the
// same $N, on its number.
inline constexpr std::string_view DollarCode = "dollar";
inline constexpr std::string_view GeneratorRangeErrorCode = "206";

// The code of a nonterminal (or the start symbol) that derives no finite sentence.
inline constexpr std::string_view NoSentenceCode = "no-sentence";

// Whether the generator's messages on the same source already report the fault of the model's
// warning: a "range error" where the model finds a $N past its alternative's end; any error of
// the generator for a sentence never derived (the rules the model read are then a guess). A
// client that shows both leaves the warning out.
bool ReportedByGenerator(const TMessage& Warning, const TMessageList& Generator);

// The warnings on the scanner of a pair.
TMessageList CheckScanner(const TGrammarSource& Scanner, const TGrammarSource& Grammar);

// The scanner's own checks: a definition that cannot be a pattern (an unclosed [ class, an
// unbalanced parenthesis or quote, {NAME} of no definition) is an error of code "definition"
// on the definition's line at the byte that fails; one that ends with a lone \, which the
// generator takes, a warning of that code.
TMessageList CheckScannerAlone(const TGrammarSource& Scanner);

// Why the generator said what it said about Source: its errors get related places at the cause
// the model sees. A message on a scanner rule that uses a definition which cannot be a pattern
// points at the definition ("the definition D on line 3 is not closed"); the first error at or
// after an action, comment or block left open points at its opening ("this action is not
// closed"). The messages themselves stay where the generator put them.
void ExplainGeneratorMessages(TMessageList& Generator, const TGrammarSource& Source);

// The name of Names closest to Name for a "did you mean": one that differs only in case, else
// one at most two edits away (one for names of three or four bytes, none
// for shorter ones), nearest first, the
// earliest of equals; empty when none is close or Name is itself among them.
std::string ClosestName(std::string_view Name, const std::vector<std::string>& Names);

// The scanners a grammar's Pascal code names: the files of its include directives
// ({$I calclex.pas}, {$INCLUDE sqllex}) and the units of its uses clauses, as written.
struct TScannerReference {
  std::string Name;
  bool Unit = false;  // named in a uses clause
  int Line = 0;
  int Column = 0;
};
std::vector<TScannerReference> ScannerReferences(std::string_view GrammarText);

// Whether the scanner source is the grammar's scanner: the compiler, building the grammar's
// generated program, takes the scanner's generated unit (calclex.l gives calclex.pas), through
// an include directive ({$I calclex.pas} or {$I calclex}) or a uses clause naming the unit the
// scanner declares ("unit calclex;"). File names are found as the compiler finds them on a
// file system that tells case apart: the name as written, in lower case or in upper case, so
// {$I CalcLex} names CalcLex.l or calclex.l, never Calclex.l; unit names compare without regard
// to case, as Pascal's do. Paths are compared as written, made plain (no "." or ".." parts) but
// not resolved on disk.
// SearchFolders are the folders a compiler searches for include files and units besides the
// grammar's own (a build's search path): a name may resolve in any of them.
bool IsScannerOf(std::string_view GrammarText, std::string_view GrammarPath,
                 std::string_view ScannerText, std::string_view ScannerPath,
                 const std::vector<std::string>& SearchFolders = {});

// The scanner sources whose units the grammar's include directives and uses clauses can name,
// in the compiler's order: for each, NAME.l in the grammar's folder for each spelling of the
// rule above. For a client that looks for the pair on disk; IsScannerOf decides.
std::vector<std::string> ScannerCandidates(std::string_view GrammarText,
                                           std::string_view GrammarPath);
