/*
 * Sorts the program's arguments into files, the help and version options and the first unknown
 * option, and supplies the texts that help and version print. ParseProgramArguments reads the
 * whole line before it chooses an action, so --help wins even after an unknown option.
 */
#include "ProgramArguments.h"

#include <QFile>

TProgramArguments ParseProgramArguments(const QStringList& Arguments) {
  TProgramArguments Result;
  bool Help = false;
  bool Version = false;
  bool OptionsEnded = false;
  for (const QString& Argument : Arguments) {
    // An empty argument does not start with "-" and so counts as a file. After "--" this branch
    // takes everything, a second "--" too.
    if (OptionsEnded || Argument == QLatin1String("-") || !Argument.startsWith(QLatin1Char('-'))) {
      Result.Files.append(Argument);
    } else if (Argument == QLatin1String("--")) {
      OptionsEnded = true;
    } else if (Argument == QLatin1String("-h") || Argument == QLatin1String("--help")) {
      Help = true;
    } else if (Argument == QLatin1String("--version")) {
      Version = true;
    } else if (Result.Error.isEmpty()) {
      // Keeps the first complaint: "--frob --other" reports '--frob'.
      Result.Error = QStringLiteral("unknown option '%1'").arg(Argument);
    }
  }
  // The order of these tests is the precedence. Error may stay filled when help or version wins,
  // so Action is what tells the outcome.
  if (Help)
    Result.Action = TProgramArguments::paHelp;
  else if (Version)
    Result.Action = TProgramArguments::paVersion;
  else if (!Result.Error.isEmpty())
    Result.Action = TProgramArguments::paError;
  return Result;
}

QStringList RawArguments(int Argc, char** Argv) {
  QStringList Arguments;
  // Starts at 1 to leave out the program's name.
  for (int I = 1; I < Argc; ++I) Arguments.append(QFile::decodeName(Argv[I]));
  return Arguments;
}

QString HelpText() {
  return QStringLiteral(
      "Usage: zarn [OPTION]... [FILE]...\n"
      "A workbench for lex and yacc sources: edit them, colour them and compile them with the\n"
      "lex and yacc generators into Pascal units.\n"
      "\n"
      "Each FILE opens on its page: a lex source (*.l) on the Lex page, a yacc source (*.y) on\n"
      "the Yacc page.\n"
      "\n"
      "Options:\n"
      "  -h, --help     print this help and exit\n"
      "      --version  print the version and exit\n"
      "      --         take every argument after it as a FILE\n"
      "The toolkit's own options, such as -platform NAME, are understood as well.\n");
}

// ZARN_VERSION must be a string literal, because it is joined to its neighbours at compile time.
QString VersionText() { return QStringLiteral("zarn " ZARN_VERSION "\n"); }
