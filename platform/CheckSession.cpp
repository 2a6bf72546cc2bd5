/*
 * Turns the raw result of a generator run into the messages and problem text of a document.
 * CheckAndReport runs the check and passes the result to ReportCheck, which maps how the run
 * ended, builds the generator's messages and, if asked and possible, reads the conflicts from the
 * listing. ApplyCheck then puts that report into the document's own.
 */
#include "CheckSession.h"

namespace {

QString SecondsText(int Ms) {
  // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2.
  const int Seconds = (Ms + 500) / 1000;
  return Seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(Seconds);
}

std::string_view View(const QByteArray& Bytes) {
  // The view borrows the bytes, so the array must outlive it and stay unchanged.
  return std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

}  // namespace

TGeneratorEnd GeneratorEndOf(const TCheckResult& Result) {
  switch (Result.Status) {
    case TCheckResult::csFinished:
      // Only a finished run has an exit code to pass on; the other ends carry 0.
      return {TGeneratorEnd::geExited, Result.ExitCode};
    case TCheckResult::csCrashed:
      return {TGeneratorEnd::geSignalled, 0};
    case TCheckResult::csTimedOut:
      return {TGeneratorEnd::geTimedOut, 0};
    case TCheckResult::csNotStarted:
      return {TGeneratorEnd::geNotStarted, 0};
    case TCheckResult::csGeneratorMissing:
      return {TGeneratorEnd::geMissing, 0};
  }
  return {TGeneratorEnd::geNotStarted, 0};
}

QString CheckProblemText(const TCheckResult& Result, const QString& Tool, int TimeoutMs) {
  switch (Result.Status) {
    case TCheckResult::csFinished:
      return {};
    case TCheckResult::csTimedOut:
      return QStringLiteral("The check was ended after %1").arg(SecondsText(TimeoutMs));
    case TCheckResult::csCrashed:
      return QStringLiteral("The %1 generator stopped abnormally").arg(Tool);
    case TCheckResult::csGeneratorMissing:
    case TCheckResult::csNotStarted:
      // Both cases fall to the end, where the result's own problem text is returned.
      break;
  }
  return Result.Problem;
}

TCheckReport ReportCheck(const TCheckResult& Result, std::string_view Text, bool Conflicts,
                         const QString& Tool, int TimeoutMs) {
  TCheckReport Report;
  const TGeneratorEnd End = GeneratorEndOf(Result);
  Report.End = End;
  Report.Generator = GeneratorMessages(View(Result.Output), End);
  AddCauses(Report.Generator, Text, Tool == QLatin1String("lex"));
  Report.Problem = CheckProblemText(Result, Tool, TimeoutMs);
  // A crash is not listed by its kind: it counts as not checked only when the builder has set
  // Failed.
  Report.NotChecked = Report.Generator.Failed || End.Kind == TGeneratorEnd::geTimedOut ||
                      End.Kind == TGeneratorEnd::geNotStarted ||
                      End.Kind == TGeneratorEnd::geMissing;
  // A grammar with errors has no automaton to explain: its listing holds the errors.
  if (Conflicts && !Report.NotChecked && Report.Generator.Count.Errors == 0) {
    TConflictReport Read = ConflictMessages(Text, View(Result.Listing));
    // With an unusable listing HasConflicts stays false, so ApplyCheck also removes the conflicts
    // of an earlier check.
    if (!Read.Error.empty()) {
      Report.ConflictProblem = Read.Error;
    } else {
      Report.HasConflicts = true;
      Report.Conflicts = ConflictSourceMessages(Read.Messages);
    }
  }
  return Report;
}

void ApplyCheck(TDocumentReport& Report, const TCheckReport& Check) {
  // The generator's messages are replaced even when nothing was checked, so those of the previous
  // run do not linger.
  Report.Set(TCheckSource::dsGenerator, Check.Generator);
  if (Check.HasConflicts)
    Report.Set(TCheckSource::dsConflicts, Check.Conflicts);
  else
    Report.Remove(TCheckSource::dsConflicts);
}

TCheckReport CheckAndReport(TCheckRequest Request, bool Conflicts) {
  // Request is a copy, so the added switch does not reach the caller's request.
  if (Conflicts) Request.Switches << QStringLiteral("-v");
  const TCheckResult Result = RunCheck(Request);
  // The text passed is the one the generator read, so that places in its messages match it.
  return ReportCheck(Result, View(Request.Text), Conflicts, Request.Tool, Request.TimeoutMs);
}
