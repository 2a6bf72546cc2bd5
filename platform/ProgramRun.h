#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "ProcessGuard.h"

class QProcess;

// What one run of a program came to.
struct TRunResult {
  enum TStatus {
    rsExited,      // the program ended by itself; ExitCode holds its status
    rsSignalled,   // a signal ended it; Signal holds the signal's number
    rsStopped,     // Stop ended it
    rsNotStarted,  // it could not be started; Problem says why
  };
  TStatus Status = rsNotStarted;
  int ExitCode = 0;
  int Signal = 0;
  qint64 WallMs = 0;        // from the start to the end
  qint64 BytesShown = 0;    // of standard output and standard error together
  qint64 BytesLeftOut = 0;  // written past the limit: counted, not delivered
  QString Problem;
};

// One program run without ever blocking the caller's thread: the program starts in a process
// group of its own with Input on its standard input, followed by the end of input; what it
// writes to standard output and standard error is delivered as it comes, up to ShownLimit
// bytes of both together (the rest is only counted). Stop, the end of the program and the
// end of the run object end everything the program started, also what left its process group
// or session (TProcessGuard); the program and all it started end with the workbench.
// Standard output and standard error are each a pseudo-terminal of their own (a pipe where
// the system gives none): run-time libraries write to a terminal line by line but keep a
// pipe's output until their buffer fills or the program ends, so a program stopped in a loop
// would take what it wrote before with it. The terminals pass the bytes as written (no line
// end translation).
class TProgramRun : public QObject {
  Q_OBJECT
 public:
  enum TStream { stOutput, stError };
  static constexpr qint64 DefaultShownLimit = 4 * 1024 * 1024;

  explicit TProgramRun(QObject* Parent = nullptr);
  ~TProgramRun() override;  // ends a run still going

  qint64 ShownLimit = DefaultShownLimit;

  // Starts Program (a path; never run through a shell) with Arguments in WorkingDir (empty:
  // the current one). A program that cannot start reports Finished with rsNotStarted, after
  // Start has returned. Returns false, doing nothing, while a run is going on.
  bool Start(const QString& Program, const QStringList& Arguments, const QString& WorkingDir,
             const QByteArray& Input);
  // Ends the program and everything it started; Finished follows with rsStopped.
  void Stop();
  bool Running() const { return FProcess != nullptr; }

  // A text for the user: "exit status 0", "ended by signal 11 (Segmentation fault)",
  // "stopped", or the problem of a start that failed.
  static QString StatusText(const TRunResult& Result);

 Q_SIGNALS:
  // The program runs: it has been loaded in place of the starting process.
  void Started();
  void Output(TProgramRun::TStream Stream, const QByteArray& Bytes);
  // The output has just passed ShownLimit (once a run, after the Output of its last shown
  // bytes): what follows is only counted.
  void LimitReached();
  void Finished(const TRunResult& Result);

 private:
  void Read(TStream Stream);
  // Delivers what a stream's terminal holds, at most Most bytes, and returns how many; an
  // ended terminal is read no more.
  qint64 ReadTerminal(TStream Stream, qint64 Most);
  static constexpr qint64 SliceBytes = 4096;
  // How long the end of a run waits for a terminal's last bytes: they follow their write by
  // far less; only a writer that left the process group keeps a terminal open that long.
  static constexpr qint64 EndWaitMs = 250;
  void Deliver(TStream Stream, const QByteArray& Bytes);
  void CloseTerminals();
  void Done(int ExitCode, bool Crashed);
  void EndGroup();

  struct TTerminal;
  std::unique_ptr<TTerminal> FTerminals[2];  // by TStream; null: the stream is a pipe
  QProcess* FProcess = nullptr;
  std::unique_ptr<TProcessGuard> FGuard;
  QByteArray FInput;
  QElapsedTimer FClock;
  TRunResult FResult;
  bool FStopping = false;
};
