/*
 * Reads a grammar, an input and, where there is one, a scanner, has a parser built from them in a
 * temporary folder, runs it on the input and reports how the parse went. The data passes through
 * in one direction: the build gives the listing and tables for the model, the run gives a record,
 * and the model reads that record into the outcome that both output formats print. A step that
 * fails before there is a record ends the work with a complaint and status 2. Later troubles
 * become notes printed after the tree, so a run that broke off still shows what it parsed.
 */
#include "CheckerParse.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <new>

#include "CheckerGrammar.h"
#include "CheckerOutput.h"
#include "Conflicts.h"
#include "FileLayer.h"
#include "ParseRun.h"
#include "ParseTrace.h"
#include "ParseTreeText.h"

namespace {

enum { esAccepted = 0, esSyntaxError = 1, esNotRun = 2 };

// The command line waits longer than the window: a first build compiles the run-time units.
constexpr int BuildTimeoutMs = 300000;
constexpr int RunTimeoutMs = 30000;

// The size bounds the write, not a terminating NUL, so text with NUL bytes in it comes out whole.
void Print(std::FILE* To, const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), To); }
void Complain(const std::string& Text) { Print(stderr, "zarn-check: " + Text + "\n"); }

// A regular file's bytes up to Limit; false with Why when it cannot be read or is larger.
bool ReadBytes(const std::string& File, qint64 Limit, QByteArray& Bytes, std::string& Why) {
  try {
    TFileReader Reader(QByteArray::fromStdString(File), QString::fromLocal8Bit(File));
    Reader.ReadAll(Bytes);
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
  } catch (const std::bad_alloc&) {
    Why = "too large";
    return false;
  }
  // The size is compared once the whole file is in memory, which is why running out of memory has
  // its own answer above. A file of exactly Limit bytes passes.
  if (Bytes.size() > Limit) {
    Why = "larger than " + std::to_string(Limit / (1024 * 1024)) + " MiB";
    return false;
  }
  return true;
}

// Has the shape PairedSource wants for its reader: the reason for a failure is dropped, and a file
// that cannot be read just gives false.
bool ReadText(const std::string& File, std::string& Text) {
  QByteArray Bytes;
  std::string Why;
  if (!ReadBytes(File, 64 * 1024 * 1024, Bytes, Why)) return false;
  Text = Bytes.toStdString();
  return true;
}

// Writes parse trees as JSON text. It keeps references to the model and the outcome, so both must
// outlive it.
class TJsonTree {
 public:
  TJsonTree(const TParserModel& Model, const TParserModel::TOutcome& Outcome)
      : M(Model), O(Outcome) {}

  // The node and its subtree, written without recursion: a left-recursive rule makes a tree
  // as deep as its input is long.
  std::string Node(int Root, int BaseDepth) const {
    // Each frame is an object whose children's list is still open. For a root with two leaves, the
    // root is opened and pushed, each leaf is written complete without a push, and when Next
    // reaches 2 the list and object are closed and the frame popped. A root that is a leaf is
    // never pushed, as Open has already closed it.
    std::string J;
    struct TFrame {
      int Node;
      size_t Next;  // the next child to write
    };
    std::vector<TFrame> Stack;
    Open(J, Root);
    if (HasChildren(Root)) Stack.push_back({Root, 0});
    while (!Stack.empty()) {
      TFrame& Top = Stack.back();
      const TParseNode& N = O.Result.Nodes[static_cast<size_t>(Top.Node)];
      if (Top.Next == N.Children.size()) {
        J += "]}";
        Stack.pop_back();
        continue;
      }
      const int Child = N.Children[Top.Next];
      // Two spaces for each open ancestor, plus BaseDepth: a root's child is indented by 2 at base
      // depth 0 and by 4 at base depth 1.
      J += std::string(Top.Next ? "," : "") + "\n" +
           std::string(static_cast<size_t>(BaseDepth + static_cast<int>(Stack.size())) * 2, ' ');
      // Must come before the push below: that can move the stack's storage and leave Top dangling.
      ++Top.Next;
      Open(J, Child);
      if (HasChildren(Child)) Stack.push_back({Child, 0});
    }
    return J;
  }

  // Node and Open must both decide by this test, or the brackets would not match. It looks at the
  // kind of node, not at its list: a rule with an empty right side still counts and gets an empty
  // "children" array.
  bool HasChildren(int Index) const {
    const TParseNode& N = O.Result.Nodes[static_cast<size_t>(Index)];
    return N.Rule >= 0 || N.IsError();
  }

  // The node's own fields; an inner node is left open at its children's list.
  void Open(std::string& J, int Index) const {
    const TParseNode& N = O.Result.Nodes[static_cast<size_t>(Index)];
    J += "{\"symbol\": " + JsonString(N.Symbol);
    if (N.Rule >= 0) {
      J += ", \"rule\": " + std::to_string(N.Rule);
      const auto& Rules = M.Rules();
      // A rule number past the end of the model's rules has no source line; it is written as null,
      // like a line of 0.
      const int Line = N.Rule < static_cast<int>(Rules.size()) ? Rules[N.Rule].Line : 0;
      J += ", \"line\": " + (Line > 0 ? std::to_string(Line) : std::string("null"));
      J += ", \"alternative\": " + JsonString(ShownRuleText(M.Listing(), N.Rule));
    } else if (N.Token >= 0) {
      const TParseToken& T = O.Tokens[static_cast<size_t>(N.Token)];
      J += ", \"text\": " + (T.HasText ? JsonString(T.Text) : std::string("null"));
      J += ", \"input_line\": " + Place(T.Place.Line);
      J += ", \"input_column\": " + Place(InputColumn(T));
    }
    if (N.Conflict >= 0) J += ", \"conflict\": " + Conflict(N.Conflict);
    // An inner node stays open here, and Node adds the closing brackets after the last child.
    J += HasChildren(Index) ? ", \"children\": [" : "}";
  }

  std::string Conflict(int Index) const {
    const TListingConflict& C = M.Listing().Conflicts[static_cast<size_t>(Index)];
    return std::string("{\"kind\": \"") +
           (C.Kind == TConflictKind::ckShiftReduce ? "shift/reduce" : "reduce/reduce") +
           "\", \"state\": " + std::to_string(C.State) + ", \"token\": " + JsonString(C.Token) +
           ", \"note\": " + JsonString(ConflictNote(M.Listing(), Index)) + "}";
  }

  // Places count from 1, so zero or less means unknown and becomes null.
  static std::string Place(int Value) { return Value > 0 ? std::to_string(Value) : "null"; }

 private:
  const TParserModel& M;
  const TParserModel::TOutcome& O;
};

// The text is added only when it says more than the symbol: a NUMBER read from 12 shows both,
// while a token whose text equals its symbol shows it once.
std::string TokenShown(const TParseToken& Token) {
  std::string Text = Token.Symbol;
  if (Token.HasText && Token.Text != Token.Symbol) Text += " " + QuotedText(Token.Text);
  return Text;
}

}  // namespace

// Options must hold at least one file; only the first is used.
int CheckParse(const TCheckerOptions& Options, const QString& GeneratorDir) {
  const std::string& File = Options.Files.front();
  const std::string& InputFile = Options.ParseInput;
  std::string Why;
  QByteArray Grammar, Input, Scanner;
  if (!ReadBytes(File, 64 * 1024 * 1024, Grammar, Why)) {
    Complain(File + ": " + Why);
    return esNotRun;
  }
  if (!ReadBytes(InputFile, kParseInputLimit, Input, Why)) {
    Complain(InputFile + ": " + Why);
    return esNotRun;
  }
  std::string ScannerFile = Options.Scanner;
  // A scanner named in the options wins over the paired one. If neither gives a name, the build
  // goes on without a scanner; a name that cannot be read stops the work.
  if (ScannerFile.empty()) ScannerFile = PairedSource(File, Grammar.toStdString(), ReadText);
  if (!ScannerFile.empty() && !ReadBytes(ScannerFile, 64 * 1024 * 1024, Scanner, Why)) {
    Complain(ScannerFile + ": " + Why);
    return esNotRun;
  }

  // The folder is deleted when Work goes out of scope, so it is declared at this level to outlast
  // both the build and the run.
  QTemporaryDir Work;
  if (!Work.isValid()) {
    Complain("no private folder for the parser's build: " + Work.errorString().toStdString());
    return esNotRun;
  }
  TParseSources Sources;
  Sources.GeneratorDir = GeneratorDir;
  Sources.GrammarFile = QFileInfo(QString::fromLocal8Bit(File)).absoluteFilePath();
  Sources.Grammar = Grammar;
  if (!ScannerFile.empty()) {
    Sources.ScannerFile = QFileInfo(QString::fromLocal8Bit(ScannerFile)).absoluteFilePath();
    Sources.Scanner = Scanner;
  }
  const TParserBuild Build = BuildParser(Sources, Work.path(), nullptr, BuildTimeoutMs);
  if (!Build.Ok()) {
    Complain(File + ": the parser cannot be built: " + Build.Problem.toStdString());
    return esNotRun;
  }
  const TParserModel Model(Build.Listing, Build.Unit, Build.Grammar);
  if (!Model.Error().empty()) {
    Complain(File + ": " + Model.Error());
    return esNotRun;
  }
  const TParserRun Run = RunParser(Build, Input, RunTimeoutMs);
  // Only a program that never started ends the work here. One that crashed or ran out of time may
  // have left a record worth showing.
  if (Run.Status == TParserRun::prNotStarted) {
    Complain(File + ": the parser cannot be run: " + Run.Problem.toStdString());
    return esNotRun;
  }
  const TParseRecord Record = ReadParseRecord(
      std::string_view(Run.Record.constData(), static_cast<size_t>(Run.Record.size())));
  const TParserModel::TOutcome Outcome = Model.Read(Record);
  const TParseResult& R = Outcome.Result;

  // A parse that recovered from errors and was then accepted still counts as a syntax error.
  int Status = R.Accepted && R.Errors == 0 ? esAccepted : esSyntaxError;
  std::string Notes;
  // The order matters: without a call of yyparse, or without its return, the result is no verdict
  // on the input and the status becomes 2. A program that fails after yyparse returned only earns
  // a note, since the parse itself was complete.
  if (Record.Parses == 0) {
    Notes += File + ": the program never called yyparse (" + Run.StatusText().toStdString() + ")\n";
    Status = esNotRun;
  } else if (!Record.Returned) {
    Notes += File +
             ": the program ended in the middle of the parse: " + Run.StatusText().toStdString() +
             "; the trees are those it had built\n";
    Status = esNotRun;
  } else if (Run.Status != TParserRun::prExited) {
    Notes += File + ": the program " + Run.StatusText().toStdString() + " after the parse\n";
  }
  // Parted counts from 0 and is negative when the two agree; a difference at index 0 is shown as
  // step 1.
  if (Outcome.Parted >= 0)
    Notes += File + ": the program's parse parts from the tables' at step " +
             std::to_string(Outcome.Parted + 1) + " (the program: \"" + Outcome.ProgramLine +
             "\", the tables: \"" + Outcome.TablesLine +
             "\"): an action called yyabort, yyaccept or yyerror\n";
  if (Record.Parses > 1)
    Notes += File + ": the program called yyparse again; shown is its first parse\n";

  std::string ErrorLine;
  // Gives the form "input:3:7: error: ...", where the line and the column are each left out when
  // not known.
  if (R.FirstError >= 0) {
    const TParseToken& Token = Outcome.Tokens[static_cast<size_t>(R.FirstError)];
    ErrorLine = InputFile;
    if (Token.Place.Line > 0) ErrorLine += ":" + std::to_string(Token.Place.Line);
    if (InputColumn(Token) > 0) ErrorLine += ":" + std::to_string(InputColumn(Token));
    ErrorLine += ": error: syntax error at " + TokenShown(Token) + "\n";
  }

  if (Options.Format == TOutputFormat::ofJson) {
    const TJsonTree Json(Model, Outcome);
    std::string J =
        std::string("{\"accepted\": ") + (R.Accepted ? "true" : "false") + ",\n\"tree\": ";
    // "tree" is one object for an accepted parse with a root, otherwise an array of the partial
    // trees, which is empty when there are none. A reader of the JSON has to expect both shapes.
    if (R.Accepted && R.Root >= 0) {
      J += Json.Node(R.Root, 0);
    } else {
      J += "[";
      for (size_t I = 0; I < R.Partial.size(); ++I)
        J += std::string(I ? "," : "") + "\n  " + Json.Node(R.Partial[I], 1);
      J += "]";
    }
    if (R.FirstError >= 0) {
      const TParseToken& Token = Outcome.Tokens[static_cast<size_t>(R.FirstError)];
      J += ",\n\"error\": {\"symbol\": " + JsonString(Token.Symbol) +
           ", \"text\": " + (Token.HasText ? JsonString(Token.Text) : std::string("null")) +
           ", \"input_line\": " + TJsonTree::Place(Token.Place.Line) +
           ", \"input_column\": " + TJsonTree::Place(InputColumn(Token)) + "}";
    }
    if (!R.AbortReason.empty()) J += ",\n\"aborted\": " + JsonString(R.AbortReason);
    J += "}\n";
    Print(stdout, J);
    // In JSON the message goes to standard error, so that standard output stays one valid
    // document; in text form it follows the tree on standard output.
    Print(stderr, ErrorLine);
  } else {
    Print(stdout, TreeText(Model.Tables(), Outcome.Tokens, Model.Rules(), R));
    Print(stdout, ErrorLine);
  }
  Print(stderr, Notes);
  return Status;
}
