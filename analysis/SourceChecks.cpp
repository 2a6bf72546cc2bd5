/*
 * Runs the grammar's and the scanner's checks, across the two when they are a pair and both have
 * rules, and returns one warning list for each source.
 */
#include "SourceChecks.h"

#include <algorithm>

TSourceWarnings CheckSources(const TGrammarSource& Grammar, const TGrammarSource& Scanner,
                             bool Paired) {
  const bool Across = Paired && !Grammar.Model.Rules.empty() && !Scanner.Model.LexRules.empty();
  TSourceWarnings Out;
  Out.Grammar = CheckGrammar(Grammar, Across ? &Scanner : nullptr);
  Out.Scanner = CheckScannerAlone(Scanner);
  if (Across) {
    TMessageList Pair = CheckScanner(Scanner, Grammar);
    // The pair's warnings come after the scanner's own; the stable sort by place keeps that order
    // where two share a place.
    Out.Scanner.insert(Out.Scanner.end(), Pair.begin(), Pair.end());
    std::stable_sort(Out.Scanner.begin(), Out.Scanner.end(),
                     [](const TMessage& A, const TMessage& B) {
                       return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
                     });
  }
  return Out;
}
