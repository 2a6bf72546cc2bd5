/*
 * Translates check severities and fold ranges into the editor's own types, one fold for each range
 * in the same order.
 */
#include "EditorMarks.h"

TMarkSeverity MarkSeverity(TSeverity Severity) {
  switch (Severity) {
    case TSeverity::svError:
      return TMarkSeverity::msError;
    case TSeverity::svWarning:
      return TMarkSeverity::msWarning;
    case TSeverity::svNote:
      // Leaves the switch for the return below, which also catches any value not listed.
      break;
  }
  return TMarkSeverity::msNote;
}

std::vector<TMemoFold> MemoFolds(const std::vector<TFoldRange>& Ranges) {
  std::vector<TMemoFold> Folds;
  Folds.reserve(Ranges.size());
  for (const TFoldRange& Range : Ranges)
    Folds.push_back({Range.FirstLine, Range.LastLine,
                     Range.Kind == TFoldKind::fkSection || Range.Kind == TFoldKind::fkScope});
  return Folds;
}
