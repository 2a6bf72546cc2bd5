#pragma once

#include <QChar>
#include <QString>

// The command line of one generator run, built without touching anything: the same inputs
// always give the same text.
//
// Two interpreters read it. The classic command interpreter ("command") takes
// "/C lex $calc.l -V -O > output.txt"; on POSIX systems the shell runs the text after "/C"
// ("lex '$calc.l' -V -O > output.txt"), where "$" starts a variable reference and so must be
// quoted.
enum class TCommandForm { cfCommandInterpreter, cfPosixShell };

struct TGeneratorRun {
  QString Tool;               // "lex" or "yacc"
  QString SourceName;         // the temporary source, for example "$calc.l"
  bool Verbose = false;       // adds " -V"
  bool SecondSwitch = false;  // Optimize for lex, Debug for yacc
  QChar SecondLetter;         // 'O' for lex, 'D' for yacc
};

// The name as one argument of the tool that none of its characters can break out of.
// Command interpreter: letters, digits, "$", ".", "_" and "-" stay as they are; any other name
// is put in double quotes. POSIX shell: letters, digits, ".", "_" and "-" stay as they are; any
// other name is put in single quotes, an embedded single quote written as '\''.
QString QuoteArgument(const QString& Name, TCommandForm Form);

// The command the interpreter runs: tool, quoted name, the switches that are on (" -V" before
// " -O" or " -D") and " > output.txt".
QString GeneratorCommandText(const TGeneratorRun& Run, TCommandForm Form);

// The starter's parameter line: "/C " followed by the command text.
QString GeneratorParameters(const TGeneratorRun& Run, TCommandForm Form);
