/*
 * Prepares a generator run for an editor's text and turns its result into that document's
 * messages. CheckRequestFor stores the generator's bytes in the input and DocumentFindings reads
 * them again, so the same TCheckInput goes through both in that order. ModelWarnings needs no run;
 * its list is handed to DocumentFindings, which merges both into one report.
 */
#include "LspCheck.h"

#include "CheckReport.h"
#include "CheckSession.h"
#include "CheckerGrammar.h"
#include "SourceBytes.h"

namespace {

std::string BaseName(const std::string& File) {
  // A name without a slash is returned whole; "a/b.y" gives "b.y".
  const std::size_t Slash = File.rfind('/');
  return Slash == std::string::npos ? File : File.substr(Slash + 1);
}

QString ToolOf(const TCheckInput& Input) {
  return Input.Grammar ? QStringLiteral("yacc") : QStringLiteral("lex");
}

}  // namespace

TCheckRequest CheckRequestFor(TCheckInput& Input, const QString& GeneratorDir, int TimeoutMs) {
  Input.GeneratorText = GeneratorTextOf(FileTextOf(Input.Text));
  TCheckRequest Request;
  Request.Tool = ToolOf(Input);
  Request.GeneratorDir = GeneratorDir;
  Request.SourceName = QString::fromStdString(BaseName(Input.File));
  Request.Text = QByteArray::fromStdString(Input.GeneratorText);
  Request.TimeoutMs = TimeoutMs;
  if (Input.Grammar) Request.Switches << QStringLiteral("-v");
  return Request;
}

TMessageList ModelWarnings(const TCheckInput& Input) {
  TMessageList Warnings = GrammarWarnings(Input.File, Input.Text, Input.Pair, Input.PairText);
  for (TMessage& Warning : Warnings) Warning.File.clear();
  return Warnings;
}

TCheckOutcome DocumentFindings(const TCheckInput& Input, const TCheckResult& Result,
                               TMessageList Warnings, int TimeoutMs) {
  const TCheckReport Checked =
      ReportCheck(Result, Input.GeneratorText, Input.Grammar, ToolOf(Input), TimeoutMs);
  TCheckOutcome Outcome;
  if (Checked.NotChecked) Outcome.Problem = Checked.Problem;
  Outcome.GeneratorMissing = Checked.End.Kind == TGeneratorEnd::geMissing;
  TDocumentReport Report;
  ApplyCheck(Report, Checked);
  Report.Set(TCheckSource::dsGrammar, PlainSourceMessages(std::move(Warnings)));
  Outcome.Messages = Report.Messages();
  // Cleared after the merge, so messages from the generator lose their file name just as the
  // model's did.
  for (TMessage& Message : Outcome.Messages) Message.File.clear();
  return Outcome;
}
