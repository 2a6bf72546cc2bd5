#include "CommandLine.h"

namespace {

bool IsPlainChar(QChar C, TCommandForm Form) {
  const char16_t U = C.unicode();
  if ((U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || (U >= u'0' && U <= u'9')) return true;
  if (U == u'.' || U == u'_' || U == u'-') return true;
  return Form == TCommandForm::cfCommandInterpreter && U == u'$';
}

bool IsPlainName(const QString& Name, TCommandForm Form) {
  if (Name.isEmpty()) return false;
  for (QChar C : Name)
    if (!IsPlainChar(C, Form)) return false;
  return true;
}

QString QuoteForCommandInterpreter(const QString& Name) {
  // Inside double quotes the interpreter takes blanks and the operators & | < > ^ ( ) literally.
  // A double quote is doubled, which the tool's argument parser reads as one quote character;
  // "%" and "!" would still start a variable reference, so they leave the quotes and are
  // escaped with "^".
  QString Result = QStringLiteral("\"");
  for (QChar C : Name) {
    if (C == u'"')
      Result += QStringLiteral("\"\"");
    else if (C == u'%' || C == u'!')
      Result += QStringLiteral("\"^") + C + QLatin1Char('"');
    else
      Result += C;
  }
  return Result + QLatin1Char('"');
}

QString QuoteForPosixShell(const QString& Name) {
  // Between single quotes the shell takes every byte literally, line breaks included; only a
  // single quote itself ends the quoted part, so it is written as quote, escaped quote, quote.
  QString Result = QStringLiteral("'");
  for (QChar C : Name) {
    if (C == u'\'')
      Result += QStringLiteral("'\\''");
    else
      Result += C;
  }
  return Result + QLatin1Char('\'');
}

}  // namespace

QString QuoteArgument(const QString& Name, TCommandForm Form) {
  if (IsPlainName(Name, Form)) return Name;
  return Form == TCommandForm::cfPosixShell ? QuoteForPosixShell(Name)
                                            : QuoteForCommandInterpreter(Name);
}

QString GeneratorCommandText(const TGeneratorRun& Run, TCommandForm Form) {
  QString Text = Run.Tool + QLatin1Char(' ') + QuoteArgument(Run.SourceName, Form);
  if (Run.Verbose) Text += QStringLiteral(" -V");
  if (Run.SecondSwitch) Text += QStringLiteral(" -") + Run.SecondLetter;
  return Text + QStringLiteral(" > output.txt");
}

QString GeneratorParameters(const TGeneratorRun& Run, TCommandForm Form) {
  return QStringLiteral("/C ") + GeneratorCommandText(Run, Form);
}
