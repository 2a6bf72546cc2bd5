// The one place that decides a document's messages: what each check produced (the generator's
// output and how it ended, the conflicts read from its listing, the grammar model's warnings,
// the compiler's messages of a build) becomes the messages a user sees, with the rules of which
// source stands for which and the count. The window's diagnostics, zarn-check and the language
// server all read a document's messages from a TDocumentReport; none of them decides by itself.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ConflictMessages.h"
#include "GeneratorOutput.h"
#include "Messages.h"
#include "ProblemCount.h"

// Who said something about a document. Each source's messages replace only that source's
// earlier ones.
enum class TCheckSource {
  // The generator: a compile's messages and a check's are one source, the newest wins.
  dsGenerator,
  // The grammar's conflicts and rules never reduced, read from the generator's listing and
  // placed on their rules. While this source is present it stands for the generator's summary
  // lines about them ("6 shift/reduce conflicts"): those leave the list and the count, so each
  // conflict is counted once.
  dsConflicts,
  // The Free Pascal compiler's messages of the last build, placed back on the source.
  dsBuild,
  // The grammar model's checks of the text (and of the pair). A warning on a fault the
  // generator's messages report as well leaves the list and the count.
  dsGrammar,
};

// What one source said: its messages (capped per kind) and what they count.
struct TSourceMessages {
  TMessageList Messages;
  TProblemCount Count;
};

// How a generator run ended.
struct TGeneratorEnd {
  enum TKind {
    geExited,      // by itself; Status is its exit status
    geSignalled,   // by a signal
    geTimedOut,    // ended after the check's time limit
    geNotStarted,  // the private folder or the tool could not be started
    geMissing,     // no generator installed
  };
  TKind Kind = geExited;
  int Status = 0;
};

// The generator's messages of one run.
struct TGeneratorMessages : TSourceMessages {
  // For each message, the output lines it was read from (see TGeneratorReport); none for the
  // messages the builder adds (the failure, the counts of those left out).
  std::vector<TGeneratorReport::TOutputSpan> Spans;
  // The run ended without a message of a place to show for it: an exit status other than 0
  // with no error, a signal, nothing written at all. The messages hold one error that says so
  // ("the generator failed with status 1"), and the file could not be checked.
  bool Failed = false;
};

// What the generator's Output (standard output and error, as it wrote them) and its End make:
// the parsed messages, capped at PerKind of each kind, and an error of code "exit" when the run
// ended without a message of a place. A time-out, a missing generator and a run that could not
// start give no messages (the caller says why): nothing was checked.
TGeneratorMessages GeneratorMessages(std::string_view Output, const TGeneratorEnd& End,
                                     int PerKind = TMessageCap::DefaultPerKind);

// The causes the grammar model sees for the generator's errors, as related places on them
// (ExplainGeneratorMessages in GrammarChecks.h: the definition that cannot be a pattern, the
// action or comment left open). Text is the source as the generator read it; it is read only
// when there is a placed error to explain.
void AddCauses(TGeneratorMessages& Messages, std::string_view Text, bool Scanner);

// The conflicts and rules never reduced of a listing's report as warnings on their rules, the
// competing rules as their related places, the further lines as their details; what they count.
TSourceMessages ConflictSourceMessages(const std::vector<TConflictMessage>& Findings,
                                       int PerKind = TMessageCap::DefaultPerKind);
// What the findings count, without making their messages.
TProblemCount ConflictCount(const std::vector<TConflictMessage>& Findings);

// Messages of a source that counts its own (the grammar model, the compiler): capped, counted.
TSourceMessages PlainSourceMessages(TMessageList Messages,
                                    int PerKind = TMessageCap::DefaultPerKind);

// One document's messages from every source.
class TDocumentReport {
 public:
  // Replaces the messages of one source and what they count.
  void Set(TCheckSource Source, TSourceMessages Messages);
  // The source has nothing to say any more (it is no longer present).
  void Remove(TCheckSource Source);
  void Clear() { FSources.clear(); }
  bool Has(TCheckSource Source) const { return FSources.count(Source) > 0; }
  bool Empty() const { return FSources.empty(); }
  // The messages one source gave last (none when it said nothing since the last Clear).
  const TMessageList& MessagesOf(TCheckSource Source) const;
  // The same, for a client that moves the messages' lines with the edits of the text.
  TMessageList* EditMessagesOf(TCheckSource Source);

  // Whether another source stands for the message of Source (see dsConflicts and dsGrammar).
  bool Superseded(TCheckSource Source, const TMessage& Message) const;

  // A message shown: its source and its place in that source's list.
  struct TItem {
    TCheckSource Source = TCheckSource::dsGenerator;
    int Index = -1;
  };
  // The messages shown, in the order of their source and arrival.
  std::vector<TItem> Items() const;
  // The same, those without a place first, then the placed ones by line and column (their
  // byte column), each group in the order of source and arrival.
  std::vector<TItem> ItemsByPlace() const;
  const TMessage& MessageOf(const TItem& Item) const;
  // The shown messages themselves, in the order of Items.
  TMessageList Messages() const;
  // What the shown messages count ("2 errors, 6 shift/reduce conflicts").
  TProblemCount Count() const;

 private:
  std::map<TCheckSource, TSourceMessages> FSources;
};
