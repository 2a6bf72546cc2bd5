// What the language server publishes about one document: the one place where a check of the
// editor's text becomes the document's messages, through the check pipeline the window and
// zarn-check use (the check session and its report builder). Columns stay in bytes of the
// checked text; the server turns them into the client's positions.
#pragma once

#include <QString>
#include <string>

#include "GeneratorCheck.h"
#include "Messages.h"

struct TCheckInput {
  std::string File;  // the source's path, or a name ending in .y or .l for a buffer without one
  std::string Text;  // the editor's text
  bool Grammar = true;
  std::string Pair;  // the source it pairs with (empty: none) and that source's text
  std::string PairText;
  std::string GeneratorText;  // the bytes the generator reads, as the window hands them
};

struct TCheckOutcome {
  // The document's messages, each about the checked source (File empty); a conflict's
  // competing rules are its Related places.
  TMessageList Messages;
  // Why the generator gave no messages (missing, crashed, timed out, not started); empty when
  // it ran.
  QString Problem;
  bool GeneratorMissing = false;
};

// The check to run for Input (whose GeneratorText it sets): the generator over the text in a
// private folder, with the listing for a grammar's conflicts.
TCheckRequest CheckRequestFor(TCheckInput& Input, const QString& GeneratorDir, int TimeoutMs);

// The grammar model's warnings on Input, with its pair: they need no generator, so a client
// may work them out while the generator runs.
TMessageList ModelWarnings(const TCheckInput& Input);

// The messages of a finished check of Input, with the model's Warnings on it.
TCheckOutcome DocumentFindings(const TCheckInput& Input, const TCheckResult& Result,
                               TMessageList Warnings, int TimeoutMs);
