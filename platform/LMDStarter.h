#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// How the started program's window is shown. Programs started here have no window of their
// own, so every start is hidden; the setting is kept for the window's design.
enum TStartOption { soSW_HIDE, soSW_SHOWNORMAL };

// Our program starter: starts Command with the parameter line Parameters and, with Wait, returns
// once the started program has ended.
//
// The command interpreter is the POSIX shell: a parameter line "/C <text>" runs the shell as
// `Command -c <text>`, so the rest of the line is the shell's command text. Any other parameter
// line is split into arguments the way a shell splits words.
//
// The wait keeps the window alive. A run that ends within ShowDelayMs shows nothing. A longer
// run shows a modal indicator (through Dialogs().ExecModal) that blocks every command of the
// window while it keeps painting; the indicator closes itself when the program ends, and its
// Cancel button ends the interpreter together with everything it started.
//
// A start that fails raises nothing: the starter records the failure (ErrorCode) and returns.
// What the started program writes to standard error is kept (StandardError).
class TLMDStarter {
 public:
  explicit TLMDStarter(QWidget* Owner = nullptr);
  ~TLMDStarter();
  TLMDStarter(const TLMDStarter&) = delete;
  TLMDStarter& operator=(const TLMDStarter&) = delete;

  QString Command;     // full path of the program to start
  QString Parameters;  // its parameter line
  QString DefaultDir;  // its working directory; empty: the current directory
  TStartOption StartOption = soSW_HIDE;
  bool Wait = true;
  // A folder put first on the started program's PATH (the generators); empty: PATH as it is.
  QString SearchDir;
  QWidget* Owner;         // the window the indicator belongs to
  int ShowDelayMs = 300;  // how long a run may take before the indicator shows
  QString BusyText = QStringLiteral("Compiling...");

  // Starts the program; with Wait, returns when it has ended or was cancelled.
  void Execute();

  // 0 after a start that worked; otherwise the system's code of the failure: 2 (the program
  // was not found) or 5 (it could not be run).
  int ErrorCode() const { return FErrorCode; }
  // Whether the last run was ended through the indicator's Cancel button.
  bool Cancelled() const { return FCancelled; }
  // The exit code of the last program that ended by itself.
  int ExitCode() const { return FExitCode; }
  // Whether the last program was ended by a signal that nobody here sent.
  bool Crashed() const { return FCrashed; }
  // What the last program wrote to standard error (its first MiB).
  const QByteArray& StandardError() const { return FStandardError; }

 private:
  int FErrorCode = 0;
  bool FCancelled = false;
  bool FCrashed = false;
  int FExitCode = 0;
  QByteArray FStandardError;
};
