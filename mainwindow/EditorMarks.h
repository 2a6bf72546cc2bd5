#pragma once

#include <vector>

#include "GrammarModel.h"
#include "MemoFolding.h"
#include "MemoMarkers.h"
#include "Messages.h"

// What the analysis says, in the editor's own terms: a message's severity as a mark's, the
// grammar model's fold ranges as the editor's folds (the ranges that group others, sections and
// scopes, are containers).
TMarkSeverity MarkSeverity(TSeverity Severity);
std::vector<TMemoFold> MemoFolds(const std::vector<TFoldRange>& Ranges);
