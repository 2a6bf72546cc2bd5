/*
 * Draws a grammar in one of two ways and returns an exit status. Syntax diagrams come from parsing
 * the grammar's text in this process and go to a single file. Parser states come from running the
 * yacc generator on each grammar and parsing the listing it makes, then go to standard output as
 * text or as one JSON array. Both get the source text through the reader in the context.
 * RunPictures chooses the way and expects that WantsPictures was true.
 */
#include "CheckerPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

#include "CheckerOutput.h"
#include "GeneratorCheck.h"
#include "GeneratorOutput.h"
#include "GrammarModel.h"
#include "ParserStates.h"
#include "Railroad.h"
#include "TextColumns.h"

namespace {

enum { esDone = 0, esErrors = 1, esFailed = 2 };

constexpr int StatesTimeoutMs = 60000;

void Print(std::FILE* To, const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), To); }
void Complain(const std::string& Text) { Print(stderr, "zarn-check: " + Text + "\n"); }

// Only Text is folded to lower case, and only its ASCII letters, so Suffix must be given in lower
// case: "CALC.Y" ends with ".y", but nothing with a capital in its last letters could match ".Y".
bool EndsWith(const std::string& Text, std::string_view Suffix) {
  if (Text.size() < Suffix.size()) return false;
  for (size_t I = 0; I < Suffix.size(); ++I) {
    char C = Text[Text.size() - Suffix.size() + I];
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    if (C != Suffix[I]) return false;
  }
  return true;
}

bool IsGrammar(const std::string& File) { return EndsWith(File, ".y"); }

std::string BaseName(const std::string& File) {
  const size_t Slash = File.rfind('/');
  return Slash == std::string::npos ? File : File.substr(Slash + 1);
}

// Only the last extension goes: "src/calc.tab.y" gives "calc.tab". A name whose only dot comes
// first, such as ".y", is kept whole rather than becoming empty.
std::string Stem(const std::string& File) {
  std::string Name = BaseName(File);
  const size_t Dot = Name.rfind('.');
  return Dot == std::string::npos || Dot == 0 ? Name : Name.substr(0, Dot);
}

// The request is checked in full before the grammar is read, so a wrong extension or a second file
// leaves the target untouched.
int Railroad(const TCheckerOptions& Options, const TPictureContext& Context) {
  const bool Html = EndsWith(Options.Railroad, ".html") || EndsWith(Options.Railroad, ".htm");
  if (!Html && !EndsWith(Options.Railroad, ".svg")) {
    Complain(Options.Railroad + ": the diagrams are written as .svg or .html");
    return esFailed;
  }
  if (Options.Files.size() != 1 || !IsGrammar(Options.Files.front())) {
    Complain("--railroad takes one yacc grammar (.y)");
    return esFailed;
  }
  const std::string& File = Options.Files.front();
  std::string Text, Why;
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  if (!Context.Read(File, Text, Encoding, Why)) {
    Complain(File + ": " + Why);
    return esFailed;
  }
  // Faults in the grammar do not stop the work: they stay in the model, the diagrams are written
  // from the rules that were read, and the errors are reported afterwards.
  const TGrammarModel Grammar = ParseYaccGrammar(Text);
  TRailPageOptions Page;
  Page.Title = Stem(File);
  const std::string Out = Html ? RailGrammarHtml(Grammar, Page) : RailGrammarSvg(Grammar, Page);
  // Through a file beside the target, renamed over it: a failure leaves no cut file.
  QSaveFile Target(QString::fromLocal8Bit(Options.Railroad));
  // The tests run from left to right, so commit is reached only after a complete write. Leaving
  // without it discards the temporary file and keeps an older target as it was.
  if (!Target.open(QIODevice::WriteOnly) ||
      Target.write(Out.data(), static_cast<qint64>(Out.size())) !=
          static_cast<qint64>(Out.size()) ||
      !Target.commit()) {
    Complain(Options.Railroad + ": cannot be written: " + Target.errorString().toStdString());
    return esFailed;
  }
  // The reader's errors, in the form and the columns of every message.
  TMessageList Errors;
  // Warnings are dropped here; they neither print nor change the status.
  for (const TMessage& Fault : Grammar.Faults)
    if (Fault.Severity == TSeverity::svError) Errors.push_back(Fault);
  ToColumnUnit(Errors, TFileText{Text, Encoding}, Options.ColumnUnit);
  for (TMessage& Error : Errors) {
    Error.File = File;
    Print(stderr, GnuLines(Error));
  }
  if (!Errors.empty())
    Complain(File + ": the grammar has errors: the diagrams show the rules read before them");
  // Status 1 therefore does not mean that the file is missing: it has been written by now.
  return Errors.empty() ? esDone : esErrors;
}

// Takes the bytes as UTF-8; sequences that are not valid come out as replacement characters.
QString Q(const std::string& Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// Turns one state into a JSON object. The state's own items and actions are copied from the
// listing, while its conflicts and predecessors are looked up by its number.
QJsonObject StateJson(const TParserStates& States, const TListingState& State) {
  const TListing& Listing = States.Listing();
  QJsonArray Items, Actions, Gotos, Conflicts, From;
  for (const TListingItem& Item : State.Items) {
    QJsonArray Rhs;
    for (const std::string& Symbol : Item.Rhs) Rhs.append(Q(Symbol));
    Items.append(QJsonObject{{"rule", Item.Rule},
                             {"lhs", Q(Item.Lhs)},
                             {"rhs", Rhs},
                             {"dot", Item.Dot},
                             {"text", Q(ItemText(Item))}});
  }
  // Indexed by the value of TActionKind, so the order must follow that enum. "goto" is never taken
  // from here, as those entries leave the loop earlier, but it has to keep its place for the names
  // after it to be right.
  static const char* const Kinds[] = {"shift", "reduce", "goto", "accept", "error"};
  for (const TListingAction& Action : State.Actions) {
    QJsonObject Entry{{"symbol", Q(Action.Symbol)}};
    // Gotos get a list of their own and need no "action" field.
    if (Action.Kind == TActionKind::akGoto) {
      Entry.insert("target", Action.Target);
      Gotos.append(Entry);
      continue;
    }
    Entry.insert("action", Kinds[static_cast<int>(Action.Kind)]);
    // A negative target means that the action has none, and the field is left out.
    if (Action.Target >= 0) Entry.insert("target", Action.Target);
    Actions.append(Entry);
  }
  for (int Index : States.ConflictsOf(State.Number)) {
    const TListingConflict& Conflict = Listing.Conflicts[static_cast<size_t>(Index)];
    const bool Shift = Conflict.Kind == TConflictKind::ckShiftReduce;
    QJsonObject Entry{{"kind", Shift ? "shift/reduce" : "reduce/reduce"},
                      {"token", Q(Conflict.Token)}};
    // The meaning of First and Second depends on the kind: for shift/reduce they are the shift and
    // the reduce, for reduce/reduce both are reduces and are written as a pair.
    if (Shift) {
      Entry.insert("shift", Conflict.First);
      Entry.insert("reduce", Conflict.Second);
    } else {
      Entry.insert("reduce", QJsonArray{Conflict.First, Conflict.Second});
    }
    Conflicts.append(Entry);
  }
  for (int Number : States.Predecessors(State.Number)) From.append(Number);
  return QJsonObject{{"number", State.Number}, {"items", Items},         {"actions", Actions},
                     {"gotos", Gotos},         {"conflicts", Conflicts}, {"predecessors", From}};
}

// Each file is handled by itself: a failure is complained of and recorded in Status, and the loop
// goes on to the next file.
int States(const TCheckerOptions& Options, const TPictureContext& Context) {
  int Status = esDone;
  QJsonArray All;
  for (const std::string& File : Options.Files) {
    if (!IsGrammar(File)) {
      Complain(File + ": --states takes yacc grammars (.y)");
      Status = esFailed;
      continue;
    }
    std::string Text, Why;
    TTextEncoding Encoding = TTextEncoding::teUtf8;
    if (!Context.Read(File, Text, Encoding, Why)) {
      Complain(File + ": " + Why);
      Status = esFailed;
      continue;
    }
    TCheckRequest Request;
    Request.Tool = QStringLiteral("yacc");
    Request.GeneratorDir = Context.GeneratorDir;
    Request.SourceName = QString::fromLocal8Bit(BaseName(File));
    Request.Text = QByteArray::fromStdString(Text);
    // The -v switch makes yacc write the listing that is parsed below.
    Request.Switches = {QStringLiteral("-v")};
    Request.TimeoutMs = StatesTimeoutMs;
    const TCheckResult Result = RunCheck(Request);
    if (Result.Status != TCheckResult::csFinished) {
      Complain(File + ": " +
               (Result.Problem.isEmpty() ? std::string("the yacc generator did not finish")
                                         : Result.Problem.toStdString()));
      Status = esFailed;
      continue;
    }
    // Either sign is enough: a nonzero exit code, or an error among the messages even when the
    // exit code is 0.
    bool Errors = Result.ExitCode != 0;
    for (const TMessage& Message : ParseGeneratorOutput(Result.Output.toStdString()).Messages)
      Errors = Errors || Message.Severity == TSeverity::svError;
    if (Errors) {
      Complain(File +
               ": the grammar has errors, so the generator made no states"
               " (zarn-check FILE shows them)");
      // The worst status wins: an earlier file's 2 must not drop to 1 because this grammar has
      // errors.
      Status = std::max(Status, static_cast<int>(esErrors));
      continue;
    }
    TListingResult Read = ParseListing(
        std::string_view(Result.Listing.constData(), static_cast<size_t>(Result.Listing.size())));
    if (!Read.Ok()) {
      Complain(File + ": the listing cannot be read: " +
               (Read.ErrorLine > 0 ? "line " + std::to_string(Read.ErrorLine) + ": " : "") +
               Read.Error);
      Status = esFailed;
      continue;
    }
    // The listing is moved out of Read, so from here on it is reached through Parsed.
    const TParserStates Parsed(std::move(Read.Listing));
    if (Options.Format == TOutputFormat::ofJson) {
      QJsonArray StateList;
      for (const TListingState& State : Parsed.Listing().States)
        StateList.append(StateJson(Parsed, State));
      All.append(QJsonObject{{"file", QString::fromLocal8Bit(File)}, {"states", StateList}});
      // JSON is gathered and printed once after the loop, because one array per file would not
      // make a single document. Files that failed are absent from it, and if all failed the array
      // is empty.
      continue;
    }
    if (Options.Files.size() > 1) Print(stdout, File + ":\n");
    Print(stdout, StatesText(Parsed));
    // Flushed after each file, so that its states appear before the next generator run starts.
    std::fflush(stdout);
  }
  if (Options.Format == TOutputFormat::ofJson)
    Print(stdout, QJsonDocument(All).toJson(QJsonDocument::Indented).toStdString());
  return Status;
}

}  // namespace

bool WantsPictures(const TCheckerOptions& Options) {
  return !Options.Railroad.empty() || Options.States;
}

int RunPictures(const TCheckerOptions& Options, const TPictureContext& Context) {
  if (!Options.Railroad.empty() && Options.States) {
    Complain("--railroad and --states are asked for one at a time");
    return esFailed;
  }
  // When both are asked for, neither is done. With neither asked for, Railroad would refuse the
  // empty output name.
  return Options.States ? States(Options, Context) : Railroad(Options, Context);
}
