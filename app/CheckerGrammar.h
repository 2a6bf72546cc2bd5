// What zarn-check adds to the generators' messages from the grammar model: the model's
// warnings on each source, a grammar checked with its scanner and a scanner with its grammar
// when the pair is found on disk, and the outline of a source.
#pragma once

#include <string>

#include "Messages.h"

// Reads the whole of a source into Text; false when it cannot (missing, not a regular file).
using TSourceReader = bool (*)(const std::string& File, std::string& Text);

// The source that pairs with File (a .y or a .l) on disk, found by the pairing rule: for a
// grammar, the first scanner its include directives or uses clauses name (NAME.l in the folder
// they resolve to) that exists and is its scanner; for a scanner, the first grammar (by name)
// in the scanner's folder whose scanner it is. Empty when there is none. The candidates are read
// with Read.
std::string PairedSource(const std::string& File, const std::string& Text, TSourceReader Read);

// The grammar model's warnings on File (whose text is Text), with its pair when there is one;
// each message names File.
TMessageList GrammarWarnings(const std::string& File, const std::string& Text, TSourceReader Read);
// The same with the pair already found (Pair empty: none), for a client that looks for it
// elsewhere first (the language server, among its open documents).
TMessageList GrammarWarnings(const std::string& File, const std::string& Text,
                             const std::string& Pair, const std::string& PairText);
