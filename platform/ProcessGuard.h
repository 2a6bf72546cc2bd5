#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>

class QProcess;

// Everything one start of a program brings about, found again and ended, wherever it went:
// - the started program carries a mark in its environment (ZARN_RUN_TOKEN, unique to this
//   guard and naming the workbench's process), which every process it starts inherits, also
//   one that leaves its process group or session (setsid);
// - the workbench is the subreaper of its descendants (PR_SET_CHILD_SUBREAPER), so an orphan
//   of a run is reparented to it, not to init, and is reaped here once ended;
// - the program runs under zarn-guard (beside the workbench): the started child forks the
//   program and becomes zarn-guard, the subreaper of all the program starts, which reaps the
//   orphans as they end (so none stays a zombie of the workbench), ends as the program ended
//   (exit status or signal), and when the workbench dies (the system's death signal, even
//   after kill -9) kills everything below it at once and reaps it; the program asks to be
//   killed when the guard dies. Where zarn-guard is missing the started program asks the
//   system itself (PR_SET_PDEATHSIG), as the program's direct parent;
// - the first guard of a process ends what a workbench that is no longer running left behind
//   (a mark whose workbench is gone), should anything have been out of a guard's reach.
// End kills every process that carries the mark (after its process group), reaps those that
// came to the workbench, and repeats until none is left, so a program that forks while it is
// ended is caught as well. A process that clears its environment escapes the mark; the process
// group still reaches it unless it left the group too.
class TProcessGuard {
 public:
  TProcessGuard();
  TProcessGuard(const TProcessGuard&) = delete;
  TProcessGuard& operator=(const TProcessGuard&) = delete;

  // Marks Process's environment (the one it has, or the system's) and makes this process the
  // subreaper. Call before Process starts; then call InChild from its child process modifier.
  void Prepare(QProcess& Process);
  // What the started child does before it runs the program: a process group of its own, the
  // death signal, an end at once if the parent has died already, and the program forked under
  // zarn-guard, which this child becomes (it returns in the program's process only).
  // Async-signal-safe; Process's id is then the guard's, whose end is the program's.
  static void InChild(pid_t Parent);
  // The workbench's process id, as InChild expects it.
  static pid_t Parent();

  // Records the started program's process id (its process group).
  void Started(qint64 Pid) { FRoot = static_cast<pid_t>(Pid); }
  // Ends the root's process group and every process that carries this guard's mark.
  void End();

  const QByteArray& Token() const { return FToken; }
  static constexpr const char* Variable = "ZARN_RUN_TOKEN";

  // The processes that carry Token in their environment (the user's own processes only).
  static QList<pid_t> Carrying(const QByteArray& Token);
  // Ends the processes whose mark names a workbench process that no longer runs; done once
  // by the first guard of a process. Returns how many were ended.
  static int EndLeftovers();

  // "<pid>.<start time>": the name of this process among all that ran, for marks and folders.
  static QByteArray ProcessStamp();
  // Whether the process that ProcessStamp gave Stamp in still runs.
  static bool StampAlive(const QByteArray& Stamp);

 private:
  QByteArray FToken;
  pid_t FRoot = 0;
};
