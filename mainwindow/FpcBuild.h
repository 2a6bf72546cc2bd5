#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "Messages.h"
#include "UnitMap.h"

class TDocumentSlot;

// The Free Pascal compiler's part of a build: where it is, where it works, what it is given,
// and its messages placed back on the scanner or grammar they are about. QtCore only.

// The line a build shows when the compiler is missing.
QString FpcMissingText();
// The "fpc" on the PATH; empty when there is none.
QString FindFpc();

// The per-user build folder of the program whose main unit is generated from MainSource (a
// full path): "<cache>/zarn/build/<name>-<hash of the path>/". Never beside the sources.
QString BuildFolder(const QString& MainSource);

// The compiler works in the build folder on names that hold nothing it could misread (it
// splits search paths at ";" and expands "$" macros, and its linker script takes no quotes or
// line breaks): each source folder is reached through a link "sources/N" in the build folder,
// and the main unit through a link "sources/<program>.pas" named as the executable, so that
// its object files and the program get safe names too. Links records the folders behind the
// links.
struct TFpcCall {
  QStringList Arguments;
  QStringList Links;   // Links[N - 1] is the folder behind "sources/N"
  QString Executable;  // the program's full path, in the build folder
  QString MainLink;    // "sources/<program>.pas", relative to the build folder
  QString MainUnit;    // the unit behind it
};
// MainUnit is a unit beside its source; Folders lists the source folders to search, the main
// unit's first. Executable names the program (its characters fpc could misread replaced).
TFpcCall FpcCall(const QString& BuildDir, const QString& MainUnit, const QStringList& Folders);
// Makes the links of Call in BuildDir. Returns false when one cannot be made.
bool MakeSourceLinks(const QString& BuildDir, const TFpcCall& Call);

// A unit the build compiled, and the way back to the source it was generated from.
struct TBuiltUnit {
  TDocumentSlot* Slot = nullptr;
  QString UnitPath;    // the unit beside the source
  QString SourceName;  // the source's file name, as messages placed on it show it
  TUnitMap Map;
};

// One line of the compiler's output as the Run panel lists it.
struct TFpcLine {
  QString Text;  // a message placed in a unit that maps back names the source and its place
  bool IsMessage = false;
  // When IsMessage: with Slot set, placed on that page's source (File empty); otherwise as the
  // compiler placed it, File the full path of the file it named (empty for none).
  TMessage Message;
  TDocumentSlot* Slot = nullptr;
};
// WorkDir is the folder the compiler ran in, against which it names files; Links the folders
// behind its "sources/N" links, which the lines name by their real names.
std::vector<TFpcLine> ReadFpcLines(const QByteArray& Output, const std::vector<TBuiltUnit>& Units,
                                   const QString& WorkDir, const QStringList& Links);
