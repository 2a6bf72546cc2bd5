// The outline of a grammar or scanner: its sections, code blocks, declarations and rules in
// file order, as the window's outline panel lists them and zarn-check --outline prints them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "GrammarModel.h"
#include "TextColumns.h"

enum class TOutlineKind {
  okSection,  // "declarations", "definitions", "rules", "code"
  okCode,     // a %{ %} block
  okToken,    // yacc: one entry per symbol a declaration names
  okLeft,
  okRight,
  okNonassoc,
  okPrecedence,
  okType,
  okNterm,
  okStart,
  okDirective,   // any other declaration (%union, %define, %expect, %type <T> alone): its directive
  okRule,        // yacc: the left side of a rule group; lex: the rule's pattern
  okDefinition,  // lex: a named expression
  okCondition,   // lex: a start condition where it is declared
};

struct TOutlineEntry {
  TOutlineKind Kind = TOutlineKind::okSection;
  std::string Name;
  int Line = 0;
  int Column = 0;

  bool operator==(const TOutlineEntry&) const = default;
};

// In file order; a section's entry comes before the entries inside it. A lex pattern longer
// than 60 bytes is cut to 57 and "..." follows.
std::vector<TOutlineEntry> GrammarOutline(const TGrammarModel& Model);

// "section", "code", "token", "left", "right", "nonassoc", "precedence", "type", "nterm",
// "start", "directive", "rule", "definition", "condition".
std::string_view OutlineKindName(TOutlineKind Kind);

// One line per entry, "LINE:COLUMN KIND NAME"; the entries inside a section are indented by
// two spaces. Bytes below 32 in names are shown as "?".
std::string OutlineText(const std::vector<TOutlineEntry>& Outline);

// The outline of a source's text, the language chosen by the file name (.l a scanner, else a
// grammar), its columns (1-based) in Unit.
std::vector<TOutlineEntry> OutlineOf(const TFileText& Text, std::string_view FileName,
                                     TColumnUnit Unit);
// An entry of the outline as a tree: a section holds the entries after it up to the next
// section. Its end is its last character that is not blank before the next entry of its level
// (or the end of its section or of the text); the same unit as Entry's column.
struct TOutlineNode {
  TOutlineEntry Entry;
  int EndLine = 0;
  int EndColumn = 0;
  std::vector<TOutlineNode> Children;
};
std::vector<TOutlineNode> OutlineTreeOf(const TFileText& Text, std::string_view FileName,
                                        TColumnUnit Unit);

// What zarn-check --outline prints for a source: OutlineText of OutlineOf.
std::string OutlineTextOf(const TFileText& Text, std::string_view FileName,
                          TColumnUnit Unit = TColumnUnit::cuChar);

// The symbol table as text: one line per symbol in order of first appearance,
// "NAME KIND", then "def L:C" when it has a definition, then each occurrence as "L:C role".
std::string SymbolTableText(const TGrammarModel& Model);
