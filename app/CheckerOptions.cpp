/*
 * Turns the command line of zarn-check into a TCheckerOptions and builds the help text, both from
 * one table of options. For each argument the parser decides between file and option, looks the
 * option up, settles where its value comes from, and lets the row's Apply function store it.
 * Parsing stops at the first error. Rules that involve several options are tested after the loop,
 * so the order of the arguments does not matter to them. The usage text walks the same rows in
 * table order, so a new row shows up in both places.
 */
#include "CheckerOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// One row of the table. The views point at string literals, which live as long as the program.
// Value does two jobs: it is printed in the usage, and its being empty is what makes the parser
// treat the option as a flag.
struct TOption {
  std::string_view Long;   // "--format"
  std::string_view Short;  // "-h"; empty when none
  std::string_view Value;  // the value's name in the usage, "FORMAT"; empty for a flag
  std::string_view Help;   // its lines in the usage
  // Applies the option (with its value); false with Error for a bad value.
  bool (*Apply)(TCheckerOptions& Options, std::string_view Value, std::string& Error);
};

// The size has to follow the number of rows: one row too many does not compile, but one too few
// leaves a blank row at the end whose Apply is null. The lambdas capture nothing, which is what
// lets them convert to the plain function pointer in TOption.
const std::array<TOption, 11> Options{{
    {"--format", "", "FORMAT",
     "gnu (the default): a line FILE:LINE:COLUMN: SEVERITY: TEXT for each\n"
     "message; json: one JSON array (see JSON below), for --outline too",
     [](TCheckerOptions& O, std::string_view Value, std::string& Error) {
       // The comparison is exact, so "JSON" is refused, and "--format=" arrives here with an empty
       // value and is refused as well.
       if (Value == "gnu")
         O.Format = TOutputFormat::ofGnu;
       else if (Value == "json")
         O.Format = TOutputFormat::ofJson;
       else
         Error = "unknown format '" + std::string(Value) + "' (gnu or json)";
       // This works because ParseCheckerOptions clears Error before its loop and stops at the
       // first failure: Error can only be non-empty here if this call has just set it. The other
       // rows that take a value rely on the same rule.
       return Error.empty();
     }},
    {"--column-unit", "", "UNIT",
     "what a column counts, from 1: display (the default: the columns a\n"
     "terminal shows, a tab to the next multiple of 8, a wide character two;\n"
     "what Emacs' compilation mode and gcc count), char (characters, a tab\n"
     "one; what VS Code's problem matchers count) or byte (bytes of the line\n"
     "as the file holds them; what Vim's quickfix %c reads)",
     [](TCheckerOptions& O, std::string_view Value, std::string& Error) {
       if (Value == "display")
         O.ColumnUnit = TColumnUnit::cuDisplay;
       else if (Value == "char")
         O.ColumnUnit = TColumnUnit::cuChar;
       else if (Value == "byte")
         O.ColumnUnit = TColumnUnit::cuByte;
       else
         Error = "unknown column unit '" + std::string(Value) + "' (display, char or byte)";
       return Error.empty();
     }},
    {"--stdin-name", "", "NAME",
     "the name the text of FILE '-' (standard input) is reported under: its\n"
     "extension gives its language, its folder is where its pair is looked\n"
     "for (without it: <stdin>, read as a grammar, its pair looked for in the\n"
     "current folder)",
     [](TCheckerOptions& O, std::string_view Value, std::string& Error) {
       // "--stdin-name=" passes the parser's test for a missing value, since the "=" is there, so
       // the empty name has to be caught here. An empty StdinName is also the field's default and
       // could not be told from the option not being given.
       if (Value.empty()) Error = "option '--stdin-name' needs a name";
       O.StdinName = Value;
       return Error.empty();
     }},
    {"--conflicts", "", "",
     "also a warning on a rule of each conflict of a yacc grammar (its kind,\n"
     "state and token, then indented lines with the other rules and an example\n"
     "input), and on each rule never reduced; the generator's summary lines of\n"
     "them are then left out, each conflict being listed",
     [](TCheckerOptions& O, std::string_view, std::string&) {
       // Flags ignore the value and the error, as the parser has already refused a value for them.
       // Giving a flag twice changes nothing.
       O.Conflicts = true;
       return true;
     }},
    {"--outline", "", "",
     "print the outline of each source instead of checking it: a line\n"
     "LINE:COLUMN KIND NAME for each section, code block, declaration and rule,\n"
     "those inside a section indented",
     [](TCheckerOptions& O, std::string_view, std::string&) {
       O.Outline = true;
       return true;
     }},
    {"--railroad", "", "OUT",
     "write the syntax diagram of every rule of one yacc grammar into OUT\n"
     "instead of checking it: one SVG (OUT ends in .svg) or one HTML page with\n"
     "an index of the rules (.html or .htm)",
     [](TCheckerOptions& O, std::string_view Value, std::string& Error) {
       // Just the presence of a name is tested; whether it ends in .svg, .html or .htm is not
       // looked at during parsing.
       if (Value.empty()) Error = "option '--railroad' needs a file name";
       O.Railroad = Value;
       return Error.empty();
     }},
    {"--states", "", "",
     "print the parser's states of each yacc grammar instead of checking it:\n"
     "each state's conflicts, items (the dot as •), actions, gotos and the\n"
     "states that lead to it; with --format=json one array of objects",
     [](TCheckerOptions& O, std::string_view, std::string&) {
       O.States = true;
       return true;
     }},
    {"--version", "", "", "print the version and exit",
     [](TCheckerOptions& O, std::string_view, std::string&) {
       O.Version = true;
       return true;
     }},
    {"--parse", "", "INPUT",
     "print how the generated parser of the one yacc grammar given reads INPUT:\n"
     "its parse tree, one node a line (an inner node its rule, a leaf its token,\n"
     "text and place), or with --format=json nested objects; built privately\n"
     "with the scanner the grammar pairs with; exit status 0 when accepted, 1 on\n"
     "a syntax error, 2 when the program cannot be built or run",
     [](TCheckerOptions& O, std::string_view Value, std::string& Error) {
       // The checks at the end of ParseCheckerOptions take a non-empty ParseInput as the sign that
       // --parse was given. An empty value let through here would switch those checks off without
       // a message.
       if (Value.empty()) Error = "option '--parse' needs an input file";
       O.ParseInput = std::string(Value);
       return Error.empty();
     }},
    {"--scanner", "", "FILE",
     "with --parse: the lex scanner (.l) to build the grammar's parser with",
     [](TCheckerOptions& O, std::string_view Value, std::string& Error) {
       // As with --parse, a non-empty Scanner stands for the option having been given, so an empty
       // one must fail here.
       if (Value.empty()) Error = "option '--scanner' needs a file";
       O.Scanner = std::string(Value);
       return Error.empty();
     }},
    {"--help", "-h", "", "print this help and exit",
     [](TCheckerOptions& O, std::string_view, std::string&) {
       O.Help = true;
       return true;
     }},
}};

// Names match whole, without abbreviations: "--form" is unknown. The result points into the static
// table and stays valid; it is null for an unknown name. The test of Short keeps an empty name
// from matching the rows that have no short form.
const TOption* Find(std::string_view Name) {
  for (const TOption& Option : Options)
    if (Name == Option.Long || (!Option.Short.empty() && Name == Option.Short)) return &Option;
  return nullptr;
}

}  // namespace

bool ParseCheckerOptions(const std::vector<std::string>& Arguments, TCheckerOptions& Result,
                         std::string& Error) {
  // Apply reports failure through Error being non-empty, so text left from an earlier call would
  // make the first good option with a value fail. Result is not reset: options and files are added
  // to what the caller passes in.
  Error.clear();
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    const std::string_view Argument = Arguments[I];
    // A lone "-" is too short to be an option and counts as a file, as does an empty argument.
    // After "--" everything is a file, so "-- -x.y" names the file "-x.y".
    if (OptionsEnded || Argument.size() < 2 || Argument.front() != '-') {
      // The first "-" finds a count of 0 and is added below; a second one finds 1 and is refused,
      // because standard input is used up by the first read.
      if (Argument == "-" && !OptionsEnded &&
          std::count(Result.Files.begin(), Result.Files.end(), "-") > 0) {
        Error = "standard input ('-') can be read only once";
        return false;
      }
      Result.Files.emplace_back(Argument);
      continue;
    }
    if (Argument == "--") {
      OptionsEnded = true;
      continue;
    }
    // "--name=value", "--name value", or a flag.
    const std::size_t Equals = Argument.starts_with("--") ? Argument.find('=') : Argument.npos;
    // For "--format=json" Equals is 8, which gives the name "--format" and the value "json". The
    // first "=" splits, so a value may hold further ones. Without an "=" Equals is npos and substr
    // takes the whole argument; that is also the case for "-h=x", which is then unknown under its
    // full text.
    const std::string_view Name = Argument.substr(0, Equals);
    const TOption* Option = Find(Name);
    if (!Option) {
      Error = "unknown option '" + std::string(Name) + "'";
      return false;
    }
    std::string_view Value;
    if (Option->Value.empty()) {
      // Even "--help=" is refused: the test is for the "=" itself and not for text after it.
      if (Equals != Argument.npos) {
        Error = "option '" + std::string(Name) + "' takes no value";
        return false;
      }
    } else if (Equals != Argument.npos) {
      Value = Argument.substr(Equals + 1);
    } else if (I + 1 < Arguments.size()) {
      Value = Arguments[++I];
    } else {
      Error = "option '" + std::string(Name) + "' needs a value";
      return false;
    }
    // Options take effect in the order given, so for a repeated one the last value holds:
    // "--format=gnu --format=json" gives JSON.
    if (!Option->Apply(Result, Value, Error)) return false;
  }
  // This has to wait for the end of the loop, since --scanner may come before --parse.
  if (!Result.Scanner.empty() && Result.ParseInput.empty()) {
    Error = "option '--scanner' goes with '--parse'";
    return false;
  }
  // Files given before and after the option all count, so this too needs the complete list. Only
  // the number is tested here, not whether the file is a grammar.
  if (!Result.ParseInput.empty() && Result.Files.size() != 1) {
    Error = "option '--parse' takes one yacc grammar";
    return false;
  }
  if (!Result.Help && !Result.Version && Result.Files.empty()) {
    Error = "no file to check";
    return false;
  }
  return true;
}

std::string CheckerUsage() {
  std::string Text =
      "Usage: zarn-check [OPTION]... FILE...\n"
      "Checks lex scanners (.l) and yacc grammars (.y) with the workbench's generators and\n"
      "prints their messages, in a form editors read without setup, followed by the\n"
      "grammar model's warnings (a grammar checked with the scanner it includes or uses\n"
      "in its folder, a scanner with the grammar of its folder that includes it).\n"
      "Nothing is written beside the files.\n"
      "\n";
  // The column where the help texts start, counted from 0; continuation lines are indented by the
  // same number of blanks.
  constexpr std::size_t HelpColumn = 20;
  for (const TOption& Option : Options) {
    std::string Names = "  ";
    if (!Option.Short.empty()) Names += std::string(Option.Short) + ", ";
    Names += Option.Long;
    if (!Option.Value.empty()) Names += "=" + std::string(Option.Value);
    // At least two blanks follow the names. "  --format=FORMAT" has 17 characters and is padded to
    // 20; "  --column-unit=UNIT" has 20 and grows to 22, so its first help line starts two columns
    // further right than the rest.
    Names.resize(std::max(Names.size() + 2, HelpColumn), ' ');
    std::string_view Help = Option.Help;
    // One turn for each line of the help text, the names going before the first. A row with an
    // empty Help would not appear in the usage at all, as the loop would not run.
    for (bool First = true; !Help.empty(); First = false) {
      const std::size_t End = Help.find('\n');
      Text +=
          (First ? Names : std::string(HelpColumn, ' ')) + std::string(Help.substr(0, End)) + "\n";
      // The last line has no line break after it, so find gives npos and the empty view ends the
      // loop. Adding 1 to npos would wrap to 0 and repeat that line for ever.
      Help = End == Help.npos ? std::string_view() : Help.substr(End + 1);
    }
  }
  Text +=
      "\n"
      "FILE '-' reads the text from standard input (see --stdin-name).\n"
      "\n"
      "Lines and columns count from 1, columns in the unit --column-unit chooses. A file is\n"
      "read as the workbench's editor reads it: its text ends at a NUL byte; when all its\n"
      "bytes up to there form valid UTF-8 each UTF-8 character is one character (a byte order\n"
      "mark at the start is not part of the text), in any other file each byte is one.\n"
      "Of each kind of message (severity and code) a file shows the first 100, then one\n"
      "message without a place that counts the rest.\n"
      "\n"
      "JSON of the messages: an array of objects, one a line, with the fields\n"
      "  file        the file's name as given (a string)\n"
      "  file_bytes  only when that name is not valid UTF-8: its bytes in hexadecimal\n"
      "  line        from 1; null for a message without a place\n"
      "  column      from 1, in the column unit; null without a place or column\n"
      "  severity    \"error\", \"warning\" or \"note\"\n"
      "  code        the tool's code (\"104\", \"FATAL\", \"conflict\", \"undeclared\",\n"
      "              \"exit\" for a generator that failed without saying why), or \"\"\n"
      "  text        the message without place or code\n"
      "  details     only when there are any: an array of further lines\n"
      "  related     only when there are any: an array of further places the message is\n"
      "              about (a conflict's other rules, the cause of an error: a definition\n"
      "              that is no pattern, an action left open), each {file, line, column,\n"
      "              end_line, end_column, text}, columns in the column unit; the text\n"
      "              output prints each as FILE:LINE:COLUMN: note: TEXT after its message\n"
      "  omitted     only on a message that counts those of its kind left out: how many\n"
      "\n"
      "JSON of --outline: an array of the entries at the top of each file's outline, in\n"
      "file order, each {file, kind, name, line, column, end_line, end_column, children}:\n"
      "  file        the file's name (and file_bytes as above); on the top entries only\n"
      "  kind        as in the text outline: \"section\", \"code\", \"token\", \"rule\", ...\n"
      "  name        the entry's name\n"
      "  line, column          where the entry starts\n"
      "  end_line, end_column  its last character: the last one that is not blank before\n"
      "              the next entry of its level (or the end of its section or file)\n"
      "  children    the entries inside a section, as entries; [] for any other entry\n"
      "\n"
      "In JSON a file name that is not valid UTF-8 shows each byte that is not part of UTF-8\n"
      "as the character of the same number (\\u0080 to \\u00ff) in file, which may then read\n"
      "as another name; file_bytes gives the name's exact bytes in hexadecimal.\n"
      "\n"
      "Only regular files are read; a folder, a FIFO or a device is not checked.\n"
      "\n"
      "Exit status: 0 when no file has an error, 1 when one has, 2 when a file could not be\n"
      "checked (missing, not a .l or .y, no generator, or a generator that ended without a\n"
      "message of a place: an exit status other than 0, a signal, no output) or the command\n"
      "line is wrong.\n";
  return Text;
}

// ZARN_VERSION must be a macro for a string literal: the three pieces are joined at compile time.
std::string CheckerVersion() { return "zarn-check " ZARN_VERSION "\n"; }
