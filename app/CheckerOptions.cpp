/*
 * Turns the command line into TCheckerOptions and writes the usage text, both from the table
 * Options. A row holds an option's names, its help and the function that stores its effect.
 * ParseCheckerOptions splits an argument into name and value, looks the name up with Find, uses
 * the row to decide whether a value belongs to it, and then calls Apply. Parsing stops at the
 * first error, and Result keeps what the arguments before it have set.
 */
#include "CheckerOptions.h"

#include <array>
#include <string_view>

namespace {

struct TOption {
  std::string_view Long;   // "--format"
  std::string_view Short;  // "-h"; empty when none
  // Steers the parsing too: a row with an empty Value refuses "=value", any other row demands a
  // value.
  std::string_view Value;  // the value's name in the usage, "FORMAT"; empty for a flag
  std::string_view Help;   // its lines in the usage
  // Applies the option (with its value); false with Error for a bad value.
  bool (*Apply)(TCheckerOptions& Options, std::string_view Value, std::string& Error);
};

// The size is written out, so a new row must raise it as well. The usage lists the rows in this
// order.
const std::array<TOption, 4> Options{{
    {"--format", "", "FORMAT",
     "gnu (the default): a line FILE:LINE:COLUMN: SEVERITY: TEXT for each\n"
     "message; json: one JSON array of objects with the fields file, line,\n"
     "column (from 1; null without a place), severity, code and text, and\n"
     "file_bytes when the file's name is not valid UTF-8",
     [](TCheckerOptions& O, std::string_view Value, std::string& Error) {
       if (Value == "gnu")
         O.Format = TOutputFormat::ofGnu;
       else if (Value == "json")
         O.Format = TOutputFormat::ofJson;
       else
         Error = "unknown format '" + std::string(Value) + "' (gnu or json)";
       // Relies on Error being empty on entry: ParseCheckerOptions clears it at the start and
       // stops at the first failure.
       return Error.empty();
     }},
    {"--conflicts", "", "",
     "also a warning on a rule of each conflict of a yacc grammar (its kind,\n"
     "state and token, then indented lines with the other rules and an example\n"
     "input), and on each rule never reduced",
     [](TCheckerOptions& O, std::string_view, std::string&) {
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
    {"--help", "-h", "", "print this help and exit",
     [](TCheckerOptions& O, std::string_view, std::string&) {
       O.Help = true;
       return true;
     }},
}};

const TOption* Find(std::string_view Name) {
  for (const TOption& Option : Options)
    if (Name == Option.Long || (!Option.Short.empty() && Name == Option.Short)) return &Option;
  return nullptr;
}

}  // namespace

bool ParseCheckerOptions(const std::vector<std::string>& Arguments, TCheckerOptions& Result,
                         std::string& Error) {
  Error.clear();
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < Arguments.size(); ++I) {
    // A view into Arguments, which does not change during the loop, so Name and Value stay valid
    // until Apply has run.
    const std::string_view Argument = Arguments[I];
    // A lone "-" and an empty argument are too short to be options and count as files, as does
    // everything after "--", including a second "--".
    if (OptionsEnded || Argument.size() < 2 || Argument.front() != '-') {
      Result.Files.emplace_back(Argument);
      continue;
    }
    if (Argument == "--") {
      OptionsEnded = true;
      continue;
    }
    // "--name=value", "--name value", or a flag.
    const std::size_t Equals = Argument.starts_with("--") ? Argument.find('=') : Argument.npos;
    // "--format=json" gives the name "--format" and the value "json". Without a "=" Equals is npos
    // and the name is the whole argument. A single-dash argument is not split, so "-h=x" is looked
    // up whole and is unknown.
    const std::string_view Name = Argument.substr(0, Equals);
    const TOption* Option = Find(Name);
    if (!Option) {
      Error = "unknown option '" + std::string(Name) + "'";
      return false;
    }
    std::string_view Value;
    if (Option->Value.empty()) {
      if (Equals != Argument.npos) {
        Error = "option '" + std::string(Name) + "' takes no value";
        return false;
      }
    } else if (Equals != Argument.npos) {
      // "--format=" leaves an empty value here, which counts as given; Apply then refuses it as an
      // unknown format.
      Value = Argument.substr(Equals + 1);
    } else if (I + 1 < Arguments.size()) {
      // Takes the next argument whatever it looks like and steps over it: in "--format --outline"
      // the text "--outline" becomes the format, which Apply refuses, and is not read as an
      // option.
      Value = Arguments[++I];
    } else {
      Error = "option '" + std::string(Name) + "' needs a value";
      return false;
    }
    if (!Option->Apply(Result, Value, Error)) return false;
  }
  // Tested after the loop so that --help may stand anywhere without a file. An unknown option
  // beside --help has already returned false above.
  if (!Result.Help && Result.Files.empty()) {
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
  constexpr std::size_t HelpColumn = 20;
  for (const TOption& Option : Options) {
    std::string Names = "  ";
    if (!Option.Short.empty()) Names += std::string(Option.Short) + ", ";
    Names += Option.Long;
    if (!Option.Value.empty()) Names += "=" + std::string(Option.Value);
    // Pads to column 20, or by two blanks after longer names. "  --format=FORMAT" has 17
    // characters, 17 + 2 is 19, so it grows to 20; names of 19 characters would grow to 21 and
    // push their first help line right.
    Names.resize(std::max(Names.size() + 2, HelpColumn), ' ');
    std::string_view Help = Option.Help;
    // Takes one line of Help per round: the first follows the names, later ones follow 20 blanks.
    // The last line has no line break, so End is npos and Help becomes empty, which ends the loop.
    for (bool First = true; !Help.empty(); First = false) {
      const std::size_t End = Help.find('\n');
      Text +=
          (First ? Names : std::string(HelpColumn, ' ')) + std::string(Help.substr(0, End)) + "\n";
      Help = End == Help.npos ? std::string_view() : Help.substr(End + 1);
    }
  }
  Text +=
      "\n"
      "Lines and columns count from 1. A column counts the characters of its line, a tab as\n"
      "one, as the workbench's editor does: in a file whose bytes all form valid UTF-8 each\n"
      "UTF-8 character is one (a byte order mark at the start is not part of the text), in\n"
      "any other file each byte is one.\n"
      "\n"
      "In JSON a file name that is not valid UTF-8 shows each byte that is not part of UTF-8\n"
      "as the character of the same number (\\u0080 to \\u00ff) in file, which may then read\n"
      "as another name; file_bytes gives the name's exact bytes in hexadecimal.\n"
      "\n"
      "Only regular files are read; a folder, a FIFO or a device is not checked.\n"
      "\n"
      "Exit status: 0 when no file has an error, 1 when one has, 2 when a file could not be\n"
      "checked (missing, not a .l or .y, no generator) or the command line is wrong.\n";
  return Text;
}
