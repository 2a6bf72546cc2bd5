// The quick fixes the server offers for its own diagnostics, as code actions. Each fix is one
// function of a diagnostic (its code and place) and the sources; Fixes in LspCodeActions.cpp
// is the one list they are registered in, by the diagnostic code they mend.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include "LspFeatures.h"

// The code actions for the diagnostics a client sends back with a codeAction request.
QJsonArray CodeActions(const TLspContext& Context, const QJsonArray& Diagnostics);
