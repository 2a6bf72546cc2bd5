/*
 * Runs the grammar's checks and the scanner's, each against the other source only when they are
 * paired and both hold rules.
 */
#include "SourceChecks.h"

TSourceWarnings CheckSources(const TGrammarSource& Grammar, const TGrammarSource& Scanner,
                             bool Paired) {
  const bool Across = Paired && !Grammar.Model.Rules.empty() && !Scanner.Model.LexRules.empty();
  TSourceWarnings Out;
  Out.Grammar = CheckGrammar(Grammar, Across ? &Scanner : nullptr);
  if (Across) Out.Scanner = CheckScanner(Scanner, Grammar);
  return Out;
}
