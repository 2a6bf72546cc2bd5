#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <memory>

class QThread;

// A check runs one generator over a text in a private temporary folder of its own: never in
// the program folder, never beside the user's file, never through "output.txt". Nothing of the
// user's changes. Used in the background by the window's live checking, and synchronously by
// zarn-check. Needs QtCore only.

struct TCheckResult;

struct TCheckRequest {
  QString Tool;          // "lex" or "yacc": the generator script's name
  QString GeneratorDir;  // the folder holding the generator scripts (FindGeneratorDir)
  QString SourceName;    // the name the source has in the private folder, such as "calc.y"
  QByteArray Text;       // the source's bytes, as Save would write them
  QStringList Switches;  // given to the tool after the source name, such as {"-v"}
  int TimeoutMs = 5000;  // a run still going after this is ended; 0 or less: no limit
  quint64 Tag = 0;       // handed back in the result, so the caller can tell its checks apart
  // When set, makes Text on the check's own thread (in the background: off the caller's); an
  // Exception it throws ends the check as csNotStarted with its message as the Problem.
  std::function<QByteArray()> MakeText;
  // When set, runs on the check's thread after the run, with its result: work on what the tool
  // wrote (reading a listing) that would cost the caller's thread too much. What it returns
  // arrives with the result, as its Digested. It must not throw. Background checks only.
  std::function<std::any(const TCheckResult&)> Digest;
};

struct TCheckResult {
  enum TStatus {
    csFinished,          // the tool ended by itself; ExitCode holds its status
    csCrashed,           // the tool was ended by a signal
    csTimedOut,          // ended after TimeoutMs
    csNotStarted,        // the private folder or the tool could not be started; see Problem
    csGeneratorMissing,  // no generator: Problem says what to install
  };
  TStatus Status = csNotStarted;
  int ExitCode = 0;
  QByteArray Output;   // what the tool wrote to standard output and standard error
  QByteArray Listing;  // the listing "<base>.lst" the tool wrote; empty when none
  QString Problem;     // for csNotStarted and csGeneratorMissing: one line for the user
  quint64 Tag = 0;
  std::any Digested;  // what the request's Digest made of this result (empty without one)
};

// Runs one check and waits for it.
TCheckResult RunCheck(const TCheckRequest& Request);

// Checks in the background, one at a time: Start ends a check still running, whose result is
// then never delivered, so Finished only ever reports the newest request. Everything a check
// does (making the text, its private folder, starting, waiting for and ending the tool,
// removing the folder) happens on a thread of the check's own: Start and Cancel never wait.
class TGeneratorCheck : public QObject {
  Q_OBJECT
 public:
  explicit TGeneratorCheck(QObject* Parent = nullptr);
  ~TGeneratorCheck() override;

  void Start(const TCheckRequest& Request);
  // Ends the check in progress, if any; nothing is delivered for it.
  void Cancel();
  bool Running() const;

 Q_SIGNALS:
  void Finished(const TCheckResult& Result);

 private:
  class TRun;
  struct TTicket;
  friend TCheckResult RunCheck(const TCheckRequest& Request);
  QThread* FThread = nullptr;
  QObject* FWorker = nullptr;        // lives on FThread: what is handed to the thread runs there
  std::shared_ptr<TTicket> FTicket;  // the check in progress, if any
};

Q_DECLARE_METATYPE(TCheckResult)

// The private folders are named "zarn-check-<pid>.<start time>-XXXXXX" after the process that
// made them. Removes those in TempDir of the user's that a process no longer running left
// (killed during a check); the first check of a process does so in the temporary folder.
// Returns how many were removed.
int RemoveLeftCheckFolders(const QString& TempDir);

// The folders that may hold the generator scripts for a program directory (with its trailing
// "/"): "<ProgramDir>generators/" and "<ProgramDir>../libexec/zarn/" (cleaned), in that order.
QStringList GeneratorDirCandidates(const QString& ProgramDir);
// Whether Dir holds the generator script Tool ("lex" or "yacc"), a program that can run.
bool HoldsGeneratorScript(const QString& Dir, const QString& Tool);
// The first of those that holds a script, as a clean absolute path; empty when neither does.
// Each run looks for its own script there (HoldsGeneratorScript) and never elsewhere.
QString FindGeneratorDir(const QString& ProgramDir);
