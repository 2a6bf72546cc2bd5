// The language features over the grammar model: navigation (definition across a pair,
// references, highlights, symbols, folds), hover, completion, rename and the semantic tokens of
// the workbench's own colouring engine. Each takes the sources as the server holds them and
// answers in the protocol's JSON; no Qt beyond QtCore's JSON classes.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <string>
#include <vector>

#include "GrammarModel.h"
#include "LspText.h"

// A source as the features see it: an open document or the pair read from disk.
struct TLspSource {
  QString Uri;
  std::string Path;  // empty for a document that is no file
  std::string Name;  // the file's name, for the user
  const TLspText* Text = nullptr;
  const TGrammarModel* Model = nullptr;
};

struct TLspContext {
  TLspSource Source;
  const TLspSource* Pair = nullptr;  // null when the source has none
  TPositionEncoding Encoding = TPositionEncoding::peUtf16;
};

QJsonObject RangeJson(const TLspRange& Range);
QJsonObject LocationJson(const QString& Uri, const TLspRange& Range);
// The range of an occurrence of the model.
TLspRange OccurrenceRange(const TLspSource& Source, int Occurrence, TPositionEncoding Encoding);
// The occurrence at a position (or ending just before it), or -1.
int OccurrenceAtPosition(const TLspSource& Source, TLspPosition Position,
                         TPositionEncoding Encoding);

QJsonValue Definition(const TLspContext& Context, TLspPosition Position);
QJsonArray References(const TLspContext& Context, TLspPosition Position, bool Declaration);
QJsonArray Highlights(const TLspContext& Context, TLspPosition Position);
// The hierarchical document symbols as JSON text: the sections, each holding its entries.
QByteArray DocumentSymbolsJson(const TLspContext& Context);
QJsonArray FoldingRanges(const TLspContext& Context);
// The symbols of Source whose names hold Query (without regard to case), at most Limit.
void WorkspaceSymbols(const TLspSource& Source, const QString& Query, TPositionEncoding Encoding,
                      int Limit, QJsonArray& Into);
QJsonValue Hover(const TLspContext& Context, TLspPosition Position);
QJsonValue Completion(const TLspContext& Context, TLspPosition Position);

// Rename: the renamable symbol's range and name under Position, or null.
QJsonValue PrepareRename(const TLspContext& Context, TLspPosition Position);
// One workspace edit over the source and its pair; Error says why when there is none.
QJsonValue Rename(const TLspContext& Context, TLspPosition Position, const QString& NewName,
                  QString& Error);

// The token types of the legend, in the order the tokens' numbers refer to.
QJsonArray SemanticTokenTypes();
// The result of semanticTokens/full as JSON text: {"data":[...]}.
QByteArray SemanticTokensJson(const TLspContext& Context);
