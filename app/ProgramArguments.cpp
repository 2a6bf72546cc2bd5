/*
 * Turns the command line into an action and a list of files with the places to open them at. One
 * pass sorts each argument into a place for the next file, a file or an option; names with numbers
 * after them are split with the help of a test for existing files. The action is settled only
 * after the pass, so the order of the options does not matter, except that "--" makes files of all
 * that follows.
 */
#include "ProgramArguments.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <optional>

namespace {

// A line or column: digits only; a number too large for an int counts as the largest.
std::optional<int> PlaceNumber(QStringView Text) {
  // No digits is not a number, so "calc.y::5" cannot be read as having an empty line number.
  if (Text.isEmpty()) return std::nullopt;
  long long Value = 0;
  for (const QChar C : Text) {
    if (C < QLatin1Char('0') || C > QLatin1Char('9')) return std::nullopt;
    // Capped at every digit, so Value never exceeds INT_MAX before it is multiplied and long long
    // cannot overflow, however many digits come.
    Value = std::min<long long>(Value * 10 + (C.unicode() - '0'), INT_MAX);
  }
  return static_cast<int>(Value);
}

// "+LINE" or "+LINE:COLUMN".
std::optional<TFilePlace> PlusPlace(const QString& Argument) {
  if (!Argument.startsWith(QLatin1Char('+'))) return std::nullopt;
  const QStringView Rest = QStringView(Argument).mid(1);
  const qsizetype Colon = Rest.indexOf(QLatin1Char(':'));
  const std::optional<int> Line = PlaceNumber(Colon < 0 ? Rest : Rest.left(Colon));
  const std::optional<int> Column =
      Colon < 0 ? std::optional<int>(0) : PlaceNumber(Rest.mid(Colon + 1));
  if (!Line || !Column) return std::nullopt;
  return TFilePlace{QString(), std::max(*Line, 1), Colon < 0 ? 0 : std::max(*Column, 1)};
}

// FILE, FILE:LINE or FILE:LINE:COLUMN, each with a colon after it or not.
TFilePlace NamedPlace(const QString& Argument,
                      const std::function<bool(const QString& Name)>& Exists) {
  // The whole name is tried first, so an existing file called "a:5" is never split.
  if (Exists(Argument)) return {Argument};
  QStringView Text(Argument);
  if (Text.endsWith(QLatin1Char(':'))) Text.chop(1);
  // The readings, the most numbers first: its name is Text up to a colon, numbers after it.
  TFilePlace Readings[2];
  int Count = 0;
  QStringView Name = Text;
  std::optional<int> Numbers[2];
  for (int Taken = 0; Taken < 2; ++Taken) {
    const qsizetype Colon = Name.lastIndexOf(QLatin1Char(':'));
    // A colon at the very start would leave an empty name, so ":5" stays a file name.
    if (Colon <= 0) break;
    Numbers[Taken] = PlaceNumber(Name.mid(Colon + 1));
    if (!Numbers[Taken]) break;
    Name = Name.left(Colon);
    if (Taken == 0)
      Readings[Count++] = {Name.toString(), std::max(*Numbers[0], 1), 0};
    else
      Readings[Count++] = {Name.toString(), std::max(*Numbers[1], 1), std::max(*Numbers[0], 1)};
  }
  // The argument goes back as it was given, with any colon at its end.
  if (Count == 0) return {Argument};
  // The reading whose file exists, the one with the column first; none exists: that one too,
  // so that the complaint names the file without the place.
  for (int I = Count - 1; I >= 0; --I)
    if (Exists(Readings[I].Path)) return Readings[I];
  return Readings[Count - 1];
}

}  // namespace

TProgramArguments ParseProgramArguments(const QStringList& Arguments,
                                        const std::function<bool(const QString& Name)>& Exists) {
  const std::function<bool(const QString&)> OnDisk =
      Exists ? Exists : [](const QString& Name) { return QFileInfo::exists(Name); };
  TProgramArguments Result;
  bool Help = false;
  bool Version = false;
  bool OptionsEnded = false;
  std::optional<TFilePlace> Pending;  // a "+LINE" waiting for its file
  QString PendingText;
  for (const QString& Argument : Arguments) {
    if (OptionsEnded || Argument == QLatin1String("-") || !Argument.startsWith(QLatin1Char('-'))) {
      std::optional<TFilePlace> Place;
      // After "--" even "+5" is a file name. An argument that starts with a plus but holds no
      // valid place is treated as a file too.
      if (!OptionsEnded && (Place = PlusPlace(Argument))) {
        // A second place before any file replaces the first.
        Pending = Place;
        PendingText = Argument;
        continue;
      }
      TFilePlace File = OptionsEnded ? TFilePlace{Argument} : NamedPlace(Argument, OnDisk);
      if (Pending) {
        File = *Pending;
        File.Path = Argument;
        Pending.reset();
      }
      // Both lists grow together, so the same index means the same file in each.
      Result.Files.append(File.Path);
      Result.Places.append(File);
    } else if (Argument == QLatin1String("--")) {
      OptionsEnded = true;
    } else if (Argument == QLatin1String("-h") || Argument == QLatin1String("--help")) {
      Help = true;
    } else if (Argument == QLatin1String("--version")) {
      Version = true;
    } else if (Result.Error.isEmpty()) {
      // Only the first unknown option is reported; the loop goes on, as a later --help still has
      // to be seen.
      Result.Error = QStringLiteral("unknown option '%1'").arg(Argument);
    }
  }
  // A place left over at the end had no file to belong to; an earlier error is kept instead.
  if (Pending && Result.Error.isEmpty())
    Result.Error = QStringLiteral("no file after the place '%1'").arg(PendingText);
  // Help comes before version, and both before an error. Error may then still hold text, so
  // callers should go by Action.
  if (Help)
    Result.Action = TProgramArguments::paHelp;
  else if (Version)
    Result.Action = TProgramArguments::paVersion;
  else if (!Result.Error.isEmpty())
    Result.Action = TProgramArguments::paError;
  return Result;
}

// Starts at 1 to leave out the program's name.
QStringList RawArguments(int Argc, char** Argv) {
  QStringList Arguments;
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
      "the Yacc page. FILE:LINE, FILE:LINE:COLUMN, or +LINE or +LINE:COLUMN before FILE, put\n"
      "the caret there (lines and columns from 1); a file whose name holds a colon opens as\n"
      "it is named when it exists.\n"
      "\n"
      "Options:\n"
      "  -h, --help     print this help and exit\n"
      "      --version  print the version and exit\n"
      "      --         take every argument after it as a FILE\n"
      "The toolkit's own options, such as -platform NAME, are understood as well.\n");
}

// ZARN_VERSION has to be a macro for a string literal, because it is joined to its neighbours at
// compile time.
QString VersionText() { return QStringLiteral("zarn " ZARN_VERSION "\n"); }
