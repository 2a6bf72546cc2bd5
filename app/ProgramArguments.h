#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "OpenFiles.h"

// The program's command line: options that print and exit, and the files to open.
//   zarn [OPTION]... [FILE]...   (FILE: NAME, NAME:LINE[:COLUMN], or +LINE[:COLUMN] NAME)
// "-h" / "--help" and "--version" win over everything else on the line; any other argument
// that starts with "-" (except "-" itself) is an unknown option; after "--" every argument is
// a file, taken as it is.
// A place, as compilers print it and terminals hand it on: "calc.y:18", "calc.y:18:5" (a
// colon after it too, as in grep's "calc.y:18:"), or "+18" / "+18:5" before the file's name,
// which is then taken as it is. A name that names an existing file as it stands is that file,
// colons and all; "calc.y:18:5", when no file of that name exists, is calc.y at line 18,
// column 5 (or the file "calc.y:18" at line 5, when only that one exists). Lines and columns
// count from 1; 0 counts as 1.
struct TProgramArguments {
  enum TAction { paStart, paHelp, paVersion, paError };
  TAction Action = paStart;
  QStringList Files;         // in the order given, as named (relative names stay relative)
  QList<TFilePlace> Places;  // the same files with their places (Line 0 for none)
  QString Error;             // paError: the complaint, for example "unknown option '--frob'"
};

// Arguments are the command line without the program's own name; Exists tells whether a name
// (relative to the working directory) names something on disk.
TProgramArguments ParseProgramArguments(
    const QStringList& Arguments, const std::function<bool(const QString& Name)>& Exists = nullptr);

// argv[1..] as text, decoded the way the system decodes file names.
QStringList RawArguments(int Argc, char** Argv);

// What --help and --version print, each ending in a line break.
QString HelpText();
QString VersionText();
