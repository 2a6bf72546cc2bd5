#pragma once

#include <QString>
#include <QStringList>

// The program's command line: options that print and exit, and the files to open.
//   zarn [OPTION]... [FILE]...
// "-h" / "--help" and "--version" win over everything else on the line; any other argument
// that starts with "-" (except "-" itself) is an unknown option; after "--" every argument is
// a file.
struct TProgramArguments {
  enum TAction { paStart, paHelp, paVersion, paError };
  TAction Action = paStart;
  QStringList Files;  // in the order given, as given (relative names stay relative)
  QString Error;      // paError: the complaint, for example "unknown option '--frob'"
};

// Arguments are the command line without the program's own name.
TProgramArguments ParseProgramArguments(const QStringList& Arguments);

// argv[1..] as text, decoded the way the system decodes file names.
QStringList RawArguments(int Argc, char** Argv);

// What --help and --version print, each ending in a line break.
QString HelpText();
QString VersionText();
