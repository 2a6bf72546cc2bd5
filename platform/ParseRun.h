// The private build that shows how a grammar's generated parser reads an input: the grammar
// (and its scanner) generated again in a folder of the parse's own, the parser unit changed to
// keep a record of its tokens and steps (ParseTrace.h), compiled with fpc and run on the input.
// The user's files, the designed compile's outputs and the user's own build are never touched.
// QtCore only, synchronous: the window calls it from a worker thread, zarn-check directly; a
// flag set from another thread stops it.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <string>

struct TParseSources {
  QString GeneratorDir;  // the folder of the workbench's generator scripts
  QString GrammarFile;   // the grammar's file: its name and folder (for the units it uses)
  QByteArray Grammar;    // its text, as it is now
  QString ScannerFile;   // empty: the grammar brings its own yylex
  QByteArray Scanner;
};

// A stamp of everything a build is made from: a build is reused while the stamp is the same.
QByteArray ParseSourcesStamp(const TParseSources& Sources);

struct TParserBuild {
  QString Problem;  // empty when built; else one line for the user
  QString Executable;
  QString RecordPath;     // the file the program keeps its record in
  std::string Listing;    // the generator's listing
  std::string Unit;       // the generated parser unit, as the generator wrote it
  std::string Grammar;    // the grammar's text it was built from
  bool WithText = false;  // the tokens' texts and places are recorded
  QByteArray Stamp;
  QByteArray Messages;  // what the generators and fpc printed
  bool Ok() const { return Problem.isEmpty(); }
};

// Builds in WorkDir (made when missing; everything in it is the build's own). TimeoutMs bounds
// each tool's run.
TParserBuild BuildParser(const TParseSources& Sources, const QString& WorkDir,
                         const std::atomic<bool>* Cancel = nullptr, int TimeoutMs = 120000);

struct TParserRun {
  enum TStatus { prExited, prSignalled, prTimedOut, prStopped, prNotStarted, prFlooded };
  TStatus Status = prNotStarted;
  int ExitCode = 0;
  int Signal = 0;
  QString Problem;
  QByteArray Record;  // what the program recorded, up to the record's bound
  qint64 WallMs = 0;
  // "exit status 0", "ended by signal 11 (Segmentation fault)", "stopped", "still running after
  // 10 s: ended", "its record passed 64 MiB: ended".
  QString StatusText() const;
};

inline constexpr qint64 kParseRecordLimit = 64 * 1024 * 1024;
inline constexpr qint64 kParseInputLimit = 16 * 1024 * 1024;

// Runs the built program on Input (its standard input; its own output is dropped). The program
// and everything it started end when the run ends, however it ends.
TParserRun RunParser(const TParserBuild& Build, const QByteArray& Input, int TimeoutMs,
                     const std::atomic<bool>* Cancel = nullptr);
