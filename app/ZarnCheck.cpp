// zarn-check FILE...: runs the right generator over each lex (.l) and yacc (.y) source in a
// private folder and prints the messages in the form of GNU tools, or as JSON. A client of the
// message model and the generator check, like the window; it needs no widgets.
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "CheckerGrammar.h"
#include "CheckerOptions.h"
#include "CheckerOutput.h"
#include "ConflictMessages.h"
#include "FileLayer.h"
#include "GeneratorCheck.h"
#include "GeneratorOutput.h"
#include "GrammarChecks.h"
#include "GrammarOutline.h"
#include "TextColumns.h"

namespace {

// From the command line a large grammar may take its time; the window's limit is for typing.
constexpr int CheckTimeoutMs = 60000;

enum TExitStatus { esClean = 0, esErrors = 1, esNotChecked = 2 };

void Print(std::FILE* To, const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), To); }

void Complain(const std::string& Text) { Print(stderr, "zarn-check: " + Text + "\n"); }

// "lex" for "*.l", "yacc" for "*.y"; empty for any other name.
QString ToolFor(const std::string& File) {
  const std::size_t Dot = File.rfind('.');
  const std::size_t Slash = File.rfind('/');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return {};
  const std::string Extension = File.substr(Dot + 1);
  if (Extension == "l" || Extension == "L") return QStringLiteral("lex");
  if (Extension == "y" || Extension == "Y") return QStringLiteral("yacc");
  return {};
}

// Reads a source as the window reads it: a regular file only (never waiting on a FIFO, never
// reading a device), its text without a UTF-8 file's byte order mark, and whether its
// characters are UTF-8. False, with Why, when it cannot be read.
bool ReadSource(const std::string& File, std::string& Text, TTextEncoding& Encoding,
                std::string& Why) {
  try {
    QByteArray Bytes;
    TFileReader Reader(QByteArray::fromStdString(File), QString::fromLocal8Bit(File));
    Reader.ReadAll(Bytes);
    const TFileText Source =
        FileTextOf(std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size())));
    Text.assign(Source.Text);
    Encoding = Source.Encoding;
    return true;
  } catch (const std::bad_alloc&) {
    Why = std::strerror(ENOMEM);
    return false;
  } catch (const EFReadError& Error) {
    switch (Error.Failure()) {
      case TReadFailure::rfFolder:
        Why = "is a folder";
        break;
      case TReadFailure::rfNotRegular:
        Why = "not a regular file";
        break;
      case TReadFailure::rfSystem:
        Why = std::strerror(Error.Code());
        break;
    }
    return false;
  }
}

// The reader of the sources that pair with a checked one.
bool ReadPairedSource(const std::string& File, std::string& Text) {
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  std::string Why;
  return ReadSource(File, Text, Encoding, Why);
}

class TChecker {
 public:
  TChecker(QString GeneratorDir, bool Conflicts)
      : FGeneratorDir(std::move(GeneratorDir)), FConflicts(Conflicts) {}

  // The messages about File; a file that could not be checked gives none, and its reason
  // on standard error.
  TMessageList Check(const std::string& File) {
    const QString Tool = ToolFor(File);
    if (Tool.isEmpty()) return NotChecked(File + ": not a lex (.l) or yacc (.y) source");
    std::string Text;
    TTextEncoding Encoding = TTextEncoding::teUtf8;
    if (!Read(File, Text, Encoding)) return {};

    TCheckRequest Request;
    Request.Tool = Tool;
    Request.GeneratorDir = FGeneratorDir;
    const std::size_t Slash = File.rfind('/');
    Request.SourceName =
        QString::fromLocal8Bit(Slash == std::string::npos ? File : File.substr(Slash + 1));
    Request.Text = QByteArray::fromStdString(Text);
    Request.TimeoutMs = CheckTimeoutMs;
    const bool WantsListing = FConflicts && Tool == QLatin1String("yacc");
    if (WantsListing) Request.Switches << QStringLiteral("-v");
    const TCheckResult Result = RunCheck(Request);

    switch (Result.Status) {
      case TCheckResult::csFinished:
        break;
      case TCheckResult::csGeneratorMissing:
        // Once, however many files wanted it.
        if (FProblems.insert(Result.Problem.toStdString()).second)
          Print(stderr, Result.Problem.toStdString() + "\n");
        FStatus = esNotChecked;
        return {};
      case TCheckResult::csNotStarted:
        return NotChecked(File + ": " + Result.Problem.toStdString());
      case TCheckResult::csTimedOut:
        return NotChecked(File + ": the " + Tool.toStdString() + " generator did not finish in " +
                          std::to_string(CheckTimeoutMs / 1000) + " s");
      case TCheckResult::csCrashed:
        return NotChecked(File + ": the " + Tool.toStdString() + " generator crashed");
    }

    TMessageList Messages = ParseGeneratorOutput(Result.Output.toStdString()).Messages;
    bool Errors = false;
    for (TMessage& Message : Messages) {
      if (Message.File.empty()) Message.File = File;
      Errors = Errors || Message.Severity == TSeverity::svError;
    }
    // A failure the tool gave no message for is still a failure.
    if (Result.ExitCode != 0 && !Errors) {
      TMessage Failed;
      Failed.File = File;
      Failed.Code = "exit";
      Failed.Text = "the generator failed with status " + std::to_string(Result.ExitCode);
      Messages.push_back(Failed);
      Errors = true;
    }
    if (Errors && FStatus == esClean) FStatus = esErrors;
    // A grammar with errors has no automaton to explain: its listing holds the errors.
    if (WantsListing && !Errors) AddConflicts(File, Text, Result.Listing.toStdString(), Messages);
    // The grammar model's warnings change no status.
    // A fault the generator reported is not told twice.
    TMessageList Warnings = GrammarWarnings(File, Text, ReadPairedSource);
    std::erase_if(Warnings,
                  [&Messages](const TMessage& W) { return ReportedByGenerator(W, Messages); });
    Messages.insert(Messages.end(), Warnings.begin(), Warnings.end());
    // Every message counts the bytes of Text; a user counts characters, as the window does.
    ToCharacterColumns(Messages, TFileText{Text, Encoding});
    return Messages;
  }

  // The outline of File as text; false (said on standard error) when it cannot be read.
  bool Outline(const std::string& File, std::string& Text) {
    if (ToolFor(File).isEmpty()) {
      NotChecked(File + ": not a lex (.l) or yacc (.y) source");
      return false;
    }
    std::string Source;
    TTextEncoding Encoding = TTextEncoding::teUtf8;
    if (!Read(File, Source, Encoding)) return false;
    Text = OutlineTextOf(TFileText{Source, Encoding}, File);
    return true;
  }

  TExitStatus Status() const { return FStatus; }

 private:
  bool Read(const std::string& File, std::string& Text, TTextEncoding& Encoding) {
    std::string Why;
    if (ReadSource(File, Text, Encoding, Why)) return true;
    NotChecked(File + ": " + Why);
    return false;
  }

  // The conflicts and rules never reduced, as warnings on their rules; they change no status.
  static void AddConflicts(const std::string& File, const std::string& Text,
                           const std::string& Listing, TMessageList& Messages) {
    TConflictReport Report = ConflictMessages(Text, Listing);
    if (!Report.Error.empty()) {
      Complain(File + ": " + Report.Error);
      return;
    }
    for (TConflictMessage& Finding : Report.Messages) {
      TMessage Message = std::move(Finding.Message);
      Message.File = File;
      Message.Details = std::move(Finding.Details);
      Messages.push_back(std::move(Message));
    }
  }

  TMessageList NotChecked(const std::string& Why) {
    Complain(Why);
    FStatus = esNotChecked;
    return {};
  }

  QString FGeneratorDir;
  bool FConflicts;
  std::set<std::string> FProblems;
  TExitStatus FStatus = esClean;
};

}  // namespace

int main(int Argc, char** Argv) {
  // The arguments byte for byte, before anything decodes them.
  const std::vector<std::string> Arguments(Argv + 1, Argv + Argc);
  QCoreApplication App(Argc, Argv);

  TCheckerOptions Options;
  std::string Error;
  if (!ParseCheckerOptions(Arguments, Options, Error)) {
    Complain(Error);
    Print(stderr, CheckerUsage());
    return esNotChecked;
  }
  if (Options.Help) {
    Print(stdout, CheckerUsage());
    return esClean;
  }

  TChecker Checker(FindGeneratorDir(QCoreApplication::applicationDirPath() + QLatin1Char('/')),
                   Options.Conflicts);
  if (Options.Outline) {
    // Several sources: each outline under its file's name.
    for (const std::string& File : Options.Files) {
      std::string Text;
      if (!Checker.Outline(File, Text)) continue;
      if (Options.Files.size() > 1) Print(stdout, File + ":\n");
      Print(stdout, Text);
    }
    return Checker.Status();
  }
  TMessageList All;
  for (const std::string& File : Options.Files) {
    const TMessageList Messages = Checker.Check(File);
    if (Options.Format == TOutputFormat::ofJson) {
      All.insert(All.end(), Messages.begin(), Messages.end());
      continue;
    }
    // Line by line as the files are checked, so that a reader sees them as they come.
    for (const TMessage& Message : Messages) Print(stdout, GnuLines(Message));
    std::fflush(stdout);
  }
  if (Options.Format == TOutputFormat::ofJson) Print(stdout, JsonMessages(All));
  return Checker.Status();
}
