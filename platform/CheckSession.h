// A check session: runs a generator over a document's text in a private folder (RunCheck,
// TGeneratorCheck) and hands what it produced to the report builder (CheckReport.h), which
// decides the document's messages. The window's live check and compile, zarn-check and the
// language server take a check's messages from here. QtCore only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "CheckReport.h"
#include "GeneratorCheck.h"

// How the run of a check ended, for the builder.
TGeneratorEnd GeneratorEndOf(const TCheckResult& Result);

// What one check says about a document.
struct TCheckReport {
  // How the generator's run ended.
  TGeneratorEnd End;
  // The generator's messages; empty when nothing was checked (see Problem).
  TGeneratorMessages Generator;
  // The text could not be checked: the generator is missing, could not start, did not finish,
  // or ended without a message of a place (Generator.Failed).
  bool NotChecked = false;
  // Why nothing was checked, for a user to read ("The check was ended after 5 seconds", what
  // the missing generator needs); empty when it was.
  QString Problem;
  // With the listing asked for and a grammar without errors: its conflicts and rules never
  // reduced. HasConflicts is false when there were none to read (errors, no listing asked).
  bool HasConflicts = false;
  TSourceMessages Conflicts;
  // The listing could not be used: why ("the listing cannot be read: ...").
  std::string ConflictProblem;
};

// The report of a check's Result on Text (the bytes the generator read); the listing is read
// when Conflicts is set. TimeoutMs and Tool only word the problem of a check that did not finish.
TCheckReport ReportCheck(const TCheckResult& Result, std::string_view Text, bool Conflicts,
                         const QString& Tool, int TimeoutMs);

// Puts a check's messages into a document's report: the generator's, and the conflicts when
// they were read (otherwise the report's conflicts go, as they no longer hold).
void ApplyCheck(TDocumentReport& Report, const TCheckReport& Check);

// Runs one check of Request and reports it (the listing asked for with "-v" when Conflicts).
TCheckReport CheckAndReport(TCheckRequest Request, bool Conflicts);

// What a check that did not finish has to say: "The check was ended after 5 seconds",
// "The yacc generator stopped abnormally", the result's Problem; empty for one that finished.
QString CheckProblemText(const TCheckResult& Result, const QString& Tool, int TimeoutMs);
