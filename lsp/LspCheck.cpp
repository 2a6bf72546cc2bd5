#include "LspCheck.h"

#include <algorithm>

#include "CheckerGrammar.h"
#include "ConflictMessages.h"
#include "GeneratorOutput.h"
#include "GrammarChecks.h"

namespace {

std::string BaseName(const std::string& File) {
  const std::size_t Slash = File.rfind('/');
  return Slash == std::string::npos ? File : File.substr(Slash + 1);
}

}  // namespace

TCheckRequest CheckRequestFor(const TCheckInput& Input, const QString& GeneratorDir,
                              int TimeoutMs) {
  TCheckRequest Request;
  Request.Tool = Input.Grammar ? QStringLiteral("yacc") : QStringLiteral("lex");
  Request.GeneratorDir = GeneratorDir;
  Request.SourceName = QString::fromStdString(BaseName(Input.File));
  Request.Text = QByteArray::fromStdString(Input.Text);
  Request.TimeoutMs = TimeoutMs;
  if (Input.Grammar) Request.Switches << QStringLiteral("-v");
  return Request;
}

TMessageList ModelWarnings(const TCheckInput& Input) {
  return GrammarWarnings(Input.File, Input.Text, Input.Pair, Input.PairText);
}

TCheckOutcome DocumentFindings(const TCheckInput& Input, const TCheckResult& Result,
                               TMessageList Warnings) {
  TCheckOutcome Outcome;
  const QString Tool = Input.Grammar ? QStringLiteral("yacc") : QStringLiteral("lex");
  TMessageList Messages;
  bool Errors = false;
  switch (Result.Status) {
    case TCheckResult::csFinished:
      break;
    case TCheckResult::csGeneratorMissing:
      Outcome.GeneratorMissing = true;
      Outcome.Problem = Result.Problem;
      break;
    case TCheckResult::csNotStarted:
      Outcome.Problem = Result.Problem;
      break;
    case TCheckResult::csTimedOut:
      Outcome.Problem = QStringLiteral("the %1 generator did not finish in time").arg(Tool);
      break;
    case TCheckResult::csCrashed:
      Outcome.Problem = QStringLiteral("the %1 generator crashed").arg(Tool);
      break;
  }
  if (Result.Status == TCheckResult::csFinished) {
    Messages = ParseGeneratorOutput(Result.Output.toStdString()).Messages;
    for (const TMessage& Message : Messages)
      Errors = Errors || Message.Severity == TSeverity::svError;
    // A failure the tool gave no message for is still a failure.
    if (Result.ExitCode != 0 && !Errors) {
      TMessage Failed;
      Failed.Code = "exit";
      Failed.Text = "the generator failed with status " + std::to_string(Result.ExitCode);
      Messages.push_back(Failed);
      Errors = true;
    }
  }
  for (const TMessage& Message : Messages) {
    Outcome.Findings.push_back({Message, {}});
    Outcome.Findings.back().Message.File.clear();
  }
  // A grammar with errors has no automaton to explain: its listing holds the errors.
  if (Input.Grammar && !Errors && !Result.Listing.isEmpty()) {
    TConflictReport Report = ConflictMessages(Input.Text, Result.Listing.toStdString());
    for (TConflictMessage& Conflict : Report.Messages) {
      TFinding Finding;
      Finding.Message = std::move(Conflict.Message);
      Finding.Message.File.clear();
      if (!Conflict.Places.empty()) Finding.Place = Conflict.Places[0];
      for (const std::string& Line : Conflict.Details) Finding.Message.Text += "\n" + Line;
      // The competing rules, the message's own first.
      for (std::size_t I = 1; I < Conflict.Places.size(); ++I) {
        if (Conflict.Places[I].Line <= 0) continue;
        std::string Text = "rule " + std::to_string(Conflict.Rules[I]);
        if (I < Conflict.RuleTexts.size()) Text += ": " + Conflict.RuleTexts[I];
        Finding.Related.push_back({{}, Conflict.Places[I], std::move(Text)});
      }
      Outcome.Findings.push_back(std::move(Finding));
    }
  }
  // The grammar model's warnings; a fault the generator reported is not told twice.
  std::erase_if(Warnings,
                [&Messages](const TMessage& W) { return ReportedByGenerator(W, Messages); });
  for (TMessage& Warning : Warnings) {
    Warning.File.clear();
    Outcome.Findings.push_back({std::move(Warning), {}});
  }
  return Outcome;
}
