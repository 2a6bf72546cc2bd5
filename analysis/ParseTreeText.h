// A parse tree as text, one node a line, each child indented two spaces below its parent: an
// inner node as its alternative written in the grammar with its rule's number and line, a leaf
// as its token's name, the text the scanner matched and its place in the input.
//
//   input : expr  (rule 1, line 19)
//     expr : NUM  (rule 8, line 27)
//       NUM "2"  1:1
#pragma once

#include <string>
#include <vector>

#include "ParseDriver.h"
#include "RulePlaces.h"

// One node's line, without its indentation.
std::string NodeLine(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                     const std::vector<TSourcePlace>& Rules, const TParseNode& Node);

// The trees of Result (the root, or the partial trees after an error), then, when the parse was
// not accepted, a line saying why.
std::string TreeText(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                     const std::vector<TSourcePlace>& Rules, const TParseResult& Result);

// A token's text as a quoted C-like string: "a\"b\n".
std::string QuotedText(const std::string& Text);
