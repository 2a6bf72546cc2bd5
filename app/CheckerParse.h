// zarn-check --parse=INPUT GRAMMAR.y: how the grammar's generated parser reads INPUT, from a
// private build of the grammar (with the scanner it pairs with, or the one --scanner names),
// printed as an indented tree or as JSON.
#pragma once

#include <QString>
#include <string>

#include "CheckerOptions.h"

// Prints the tree and returns the exit status: 0 accepted, 1 a syntax error, 2 when the
// program could not be built or run (or ended before the parse did).
int CheckParse(const TCheckerOptions& Options, const QString& GeneratorDir);
