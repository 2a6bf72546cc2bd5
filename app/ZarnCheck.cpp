// zarn-check FILE...: runs the right generator over each lex (.l) and yacc (.y) source in a
// private folder and prints the messages in the form of GNU tools, or as JSON. A client of the
// check session and the report builder, like the window: a document's messages are decided
// there; it needs no widgets.
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include <unistd.h>

#include "CheckReport.h"
#include "CheckSession.h"
#include "CheckerGrammar.h"
#include "CheckerOptions.h"
#include "CheckerOutput.h"
#include "CheckerParse.h"
#include "CheckerPictures.h"
#include "FileLayer.h"
#include "GeneratorCheck.h"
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

// Reads a source's bytes: a regular file only (never waiting on a FIFO, never reading a
// device). False, with Why, when it cannot be read.
bool ReadBytes(const std::string& File, QByteArray& Bytes, std::string& Why) {
  try {
    TFileReader Reader(QByteArray::fromStdString(File), QString::fromLocal8Bit(File));
    Reader.ReadAll(Bytes);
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

// The whole of standard input.
bool ReadStandardInput(QByteArray& Bytes, std::string& Why) {
  try {
    char Buffer[65536];
    for (;;) {
      const ssize_t Got = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
      if (Got == 0) return true;
      if (Got < 0) {
        if (errno == EINTR) continue;
        Why = std::strerror(errno);
        return false;
      }
      Bytes.append(Buffer, Got);
    }
  } catch (const std::bad_alloc&) {
    Why = std::strerror(ENOMEM);
    return false;
  }
}

// Reads a source as the window reads it: its text up to a NUL byte, without a UTF-8 file's
// byte order mark, in the encoding the window decides for it.
bool ReadSource(const std::string& File, std::string& Text, TTextEncoding& Encoding,
                std::string& Why) {
  QByteArray Bytes;
  if (!ReadBytes(File, Bytes, Why)) return false;
  const TFileText Source =
      FileTextOf(std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size())));
  Text.assign(Source.Text);
  Encoding = Source.Encoding;
  return true;
}

// The reader of the sources that pair with a checked one.
bool ReadPairedSource(const std::string& File, std::string& Text) {
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  std::string Why;
  return ReadSource(File, Text, Encoding, Why);
}

// A source to check: its name as reported and as its language and pair are found, and where
// its bytes come from.
struct TSource {
  std::string Name;      // reported under this name
  std::string PairName;  // its language by extension; its folder is where its pair is looked for
  bool Stdin = false;
};

class TChecker {
 public:
  TChecker(QString GeneratorDir, bool Conflicts, TColumnUnit Unit)
      : FGeneratorDir(std::move(GeneratorDir)), FConflicts(Conflicts), FUnit(Unit) {}

  // The messages about a source; a source that could not be checked gives none, and its
  // reason on standard error.
  TMessageList Check(const TSource& Source) {
    const std::string& File = Source.Name;
    const QString Tool = ToolFor(Source.PairName);
    if (Tool.isEmpty()) return NotChecked(File + ": not a lex (.l) or yacc (.y) source");
    std::string Bytes;
    TFileText Text;
    if (!Read(Source, Bytes, Text)) return {};

    TCheckRequest Request;
    Request.Tool = Tool;
    Request.GeneratorDir = FGeneratorDir;
    const std::size_t Slash = Source.PairName.rfind('/');
    Request.SourceName = QString::fromLocal8Bit(
        Slash == std::string::npos ? Source.PairName : Source.PairName.substr(Slash + 1));
    // The bytes the window hands the generator for the same file.
    Request.Text = QByteArray::fromStdString(GeneratorTextOf(Text));
    Request.TimeoutMs = CheckTimeoutMs;
    const bool WantsListing = FConflicts && Tool == QLatin1String("yacc");
    const TCheckReport Checked = CheckAndReport(Request, WantsListing);

    switch (Checked.End.Kind) {
      case TGeneratorEnd::geExited:
      case TGeneratorEnd::geSignalled:
        break;
      case TGeneratorEnd::geMissing:
        // Once, however many files wanted it.
        if (FProblems.insert(Checked.Problem.toStdString()).second)
          Print(stderr, Checked.Problem.toStdString() + "\n");
        FStatus = esNotChecked;
        return {};
      case TGeneratorEnd::geNotStarted:
        return NotChecked(File + ": " + Checked.Problem.toStdString());
      case TGeneratorEnd::geTimedOut:
        return NotChecked(File + ": the " + Tool.toStdString() + " generator did not finish in " +
                          std::to_string(CheckTimeoutMs / 1000) + " s");
    }
    TDocumentReport Report;
    ApplyCheck(Report, Checked);
    if (!Checked.ConflictProblem.empty()) Complain(File + ": " + Checked.ConflictProblem);
    // The grammar model's warnings, with the pair when there is one; they change no status.
    TMessageList Warnings =
        GrammarWarnings(Source.PairName, std::string(Text.Text), ReadPairedSource);
    // All about this source, as the generator's are.
    for (TMessage& Warning : Warnings) Warning.File.clear();
    Report.Set(TCheckSource::dsGrammar, PlainSourceMessages(std::move(Warnings)));
    TMessageList Messages = Report.Messages();
    for (TMessage& Message : Messages) Message.File = File;
    // A generator that ended without a message of a place: the file could not be checked.
    if (Checked.Generator.Failed)
      FStatus = esNotChecked;
    else if (Report.Count().Errors > 0 && FStatus == esClean)
      FStatus = esErrors;
    // Every message counts the bytes of the text; a reader counts in the unit asked for.
    ToColumnUnit(Messages, Text, FUnit);
    return Messages;
  }

  // The outline of a source; false (said on standard error) when it cannot be read.
  bool Outline(const TSource& Source, std::vector<TOutlineNode>& Tree) {
    if (ToolFor(Source.PairName).isEmpty()) {
      NotChecked(Source.Name + ": not a lex (.l) or yacc (.y) source");
      return false;
    }
    std::string Bytes;
    TFileText Text;
    if (!Read(Source, Bytes, Text)) return false;
    Tree = OutlineTreeOf(Text, Source.PairName, FUnit);
    return true;
  }

  TExitStatus Status() const { return FStatus; }

 private:
  // Bytes holds what Text views.
  bool Read(const TSource& Source, std::string& Bytes, TFileText& Text) {
    std::string Why;
    QByteArray Read;
    if (!(Source.Stdin ? ReadStandardInput(Read, Why) : ReadBytes(Source.Name, Read, Why))) {
      NotChecked(Source.Name + ": " + Why);
      return false;
    }
    Bytes.assign(Read.constData(), static_cast<size_t>(Read.size()));
    Text = FileTextOf(Bytes);
    return true;
  }

  TMessageList NotChecked(const std::string& Why) {
    Complain(Why);
    FStatus = esNotChecked;
    return {};
  }

  QString FGeneratorDir;
  bool FConflicts;
  TColumnUnit FUnit;
  std::set<std::string> FProblems;
  TExitStatus FStatus = esClean;
};

// Standard input without a name is reported as "<stdin>" and read as a grammar.
TSource SourceOf(const std::string& File, const TCheckerOptions& Options) {
  if (File != "-") return {File, File, false};
  if (Options.StdinName.empty()) return {"<stdin>", "stdin.y", true};
  return {Options.StdinName, Options.StdinName, true};
}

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
  if (Options.Version) {
    Print(stdout, CheckerVersion());
    return esClean;
  }

  if (!Options.ParseInput.empty())
    return CheckParse(Options,
                      FindGeneratorDir(QCoreApplication::applicationDirPath() + QLatin1Char('/')));
  if (WantsPictures(Options)) {
    const auto Read = [](const std::string& File, std::string& Text, TTextEncoding& Encoding,
                         std::string& Why) { return ReadSource(File, Text, Encoding, Why); };
    return RunPictures(
        Options,
        {FindGeneratorDir(QCoreApplication::applicationDirPath() + QLatin1Char('/')), Read});
  }
  TChecker Checker(FindGeneratorDir(QCoreApplication::applicationDirPath() + QLatin1Char('/')),
                   Options.Conflicts, Options.ColumnUnit);
  if (Options.Outline) {
    std::vector<TFileOutline> Outlines;
    for (const std::string& File : Options.Files) {
      const TSource Source = SourceOf(File, Options);
      std::vector<TOutlineNode> Tree;
      if (!Checker.Outline(Source, Tree)) continue;
      if (Options.Format == TOutputFormat::ofJson) {
        Outlines.push_back({Source.Name, std::move(Tree)});
        continue;
      }
      // Several sources: each outline under its file's name.
      if (Options.Files.size() > 1) Print(stdout, Source.Name + ":\n");
      std::vector<TOutlineEntry> Flat;
      for (const TOutlineNode& Node : Tree) {
        Flat.push_back(Node.Entry);
        for (const TOutlineNode& Child : Node.Children) Flat.push_back(Child.Entry);
      }
      Print(stdout, OutlineText(Flat));
    }
    if (Options.Format == TOutputFormat::ofJson) Print(stdout, JsonOutlines(Outlines));
    return Checker.Status();
  }
  TMessageList All;
  for (const std::string& File : Options.Files) {
    const TMessageList Messages = Checker.Check(SourceOf(File, Options));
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
