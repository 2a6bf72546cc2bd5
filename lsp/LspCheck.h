// What the language server publishes about one document: the one place where a check's result
// becomes the document's findings, from the same pieces zarn-check and the window use (the
// generator's output, the conflicts of its listing, the grammar model's warnings with the pair).
// Columns stay in bytes of the checked text; the server turns them into the client's positions.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "GeneratorCheck.h"
#include "Messages.h"
#include "RulePlaces.h"

struct TCheckInput {
  std::string File;  // the source's path, or a name ending in .y or .l for a buffer without one
  std::string Text;  // the editor's text
  bool Grammar = true;
  std::string Pair;  // the source it pairs with (empty: none) and that source's text
  std::string PairText;
};

// A place in another document (or this one) that belongs to a finding: a competing rule.
struct TRelatedPlace {
  std::string File;  // empty: the checked source
  TSourcePlace Place;
  std::string Text;
};

struct TFinding {
  TMessage Message;         // Message.File is empty: every finding is on the checked source
  TSourcePlace Place = {};  // the whole construct it is about (a conflict's rule), when known
  std::vector<TRelatedPlace> Related = {};
};

struct TCheckOutcome {
  std::vector<TFinding> Findings;
  // Why the generator gave no messages (missing, crashed, timed out, not started); empty when
  // it ran.
  QString Problem;
  bool GeneratorMissing = false;
};

// The check to run for Input: the generator over the text in a private folder, with the
// listing for a grammar's conflicts.
TCheckRequest CheckRequestFor(const TCheckInput& Input, const QString& GeneratorDir, int TimeoutMs);

// The grammar model's warnings on Input, with its pair: they need no generator, so a client
// may work them out while the generator runs.
TMessageList ModelWarnings(const TCheckInput& Input);

// The findings of a finished check of Input, with the model's Warnings on it.
TCheckOutcome DocumentFindings(const TCheckInput& Input, const TCheckResult& Result,
                               TMessageList Warnings);
