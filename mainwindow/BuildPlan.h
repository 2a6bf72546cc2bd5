#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "FpcBuild.h"
#include "SourceFile.h"
#include "UnitMap.h"

class TDocumentSlot;

// A page's document as a build plans with it.
struct TPlanPage {
  TDocumentSlot* Slot = nullptr;
  TSourceKind Kind = TSourceKind::skYacc;
  QString Name;    // "Yacc" or "Lex", as the build's notes name the page
  QString Source;  // the document's file; empty when it has none
  QStringList Lines;
  TTextEncoding Encoding = TTextEncoding::teUtf8;
};

// The units a build compiles with fpc, Units[Main] the main program's.
struct TBuildPlan {
  std::vector<TBuiltUnit> Units;
  int Main = -1;
};

// The designed compile of a page (by its index) and the unit it made beside its source: its
// text, none when it made none (or the generator reported an error).
using TPlanCompile = std::function<std::optional<QByteArray>(size_t Page)>;
using TPlanNote = std::function<void(const QString& Text)>;

// Which pages a build compiles, in the pages' order (the grammar's page first): the first page
// with a document; a later one while no unit is a main program, or when the grammar includes or
// uses its scanner's unit through the build's search path (both sources' folders). A page
// without a file is passed over (with a note when it holds text). Nothing when the build cannot
// go on (two units that would be one file, a compile that made no unit, nothing to build, no
// main program): Note has been told why. Everything but Compile is decided from Pages alone.
std::optional<TBuildPlan> PlanBuild(const std::vector<TPlanPage>& Pages,
                                    const TPlanCompile& Compile, const TPlanNote& Note);

// The unit the designed compile of Source makes beside it.
QString UnitBeside(const QString& Source);
