// The quick fixes of the model's messages: what each edits, on the page of the message and on
// its pair, as byte ranges with new text (SymbolHelp's TTextEdit). The window and the language
// server are two clients of it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Messages.h"
#include "SymbolHelp.h"

struct TQuickFix {
  std::string Title;
  // The edits of the message's page (0) and of its pair (1), in text order, each with its line
  // before and after.
  std::array<std::vector<TTextEdit>, 2> Edits;
};

// The fixes for a message of Page (its code and 1-based line and byte column). First, when its
// text ends "did you mean NAME?", that name in place of the one at the message; then by code:
//   undeclared      (grammar) declare the symbol as a token after the last %token line (or on
//                   a new line before the rules); add a rule for it at the end of the rules;
//   unknown-token   (scanner) declare the token in the paired grammar;
//   unused-token    (grammar) remove the token from its declaration (the line when it is the
//                   declaration's only name).
std::vector<TQuickFix> QuickFixesFor(const THelpPage& Page, const THelpPage* Pair,
                                     const TMessage& Message);
