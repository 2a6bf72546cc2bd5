// The grammar model's warnings on a grammar and a scanner that may be a pair, as the window's
// pages and zarn-check show them.
#pragma once

#include "GrammarChecks.h"

struct TSourceWarnings {
  TMessageList Grammar;
  TMessageList Scanner;
};

// The grammar's checks, with its scanner when the two are a pair, and the scanner's checks
// against its grammar. A pair whose grammar or scanner has no rules yet is checked as two
// sources alone, so that a source just begun does not make every token of the other unknown or
// unreturned. A scanner's definitions are checked alone or paired (CheckScannerAlone).
TSourceWarnings CheckSources(const TGrammarSource& Grammar, const TGrammarSource& Scanner,
                             bool Paired);
