#pragma once

#include <QChar>
#include <QString>
#include <functional>

class TDocumentSlot;
class TLMDStarter;

// What sets the two generators apart; everything else about a compile is shared.
struct TGeneratorKind {
  QString Tool;                    // the generator the interpreter runs: "lex" or "yacc"
  QString SourceExtension;         // of the temporary source: ".l" or ".y"
  QChar SecondLetter;              // the second switch: 'O' (Optimize) or 'D' (Debug)
  bool DeletesSourceBeforeOutput;  // yacc deletes its temporary source before reading the output
};

extern const TGeneratorKind LexGenerator;
extern const TGeneratorKind YaccGenerator;

// The folder a compile works in: the program directory when it is a work folder (IsWorkFolder:
// not a system folder nor another user's) and can be written (tried with a probe file, once per
// call), otherwise the per-user cache folder "<cache>/zarn/", created when missing.
QString CompileDir(const QString& ProgramDir);

// The run of one generator: sets the starter's parameter line for the temporary source and the
// two switches, shows the hourglass while the starter runs and waits, and restores the cursor
// also when the run fails; errors pass on to the caller.
void RunGenerator(TLMDStarter& Starter, const TGeneratorKind& Kind, const QString& SourceName,
                  bool Verbose, bool SecondSwitch);

// The run step of a compile: temporary source name, verbose switch, second switch.
using TRunStep = std::function<void(const QString&, bool, bool)>;

// The whole compile of one document slot, in the program directory ProgramDir (or the folder
// CompileDir chooses for it), with Starter the program starter that Run uses:
//   0. refuse to run (EInOutError naming the folders) when the starter has no folder of
//   generator scripts;
//   1. make the folder current and take its compile lock (TCompileLock: a compile of another
//   window waits; when the user gives up waiting, nothing happens; a lock that cannot be
//   taken raises EInOutError and nothing runs); 2. clear the message pane;
//   3. derive the base name B and the source directory D from the document's file name;
//   4. write the editor text to a fresh "$B.l" ("$B.y") as Save writes a document (without a
//   byte order mark, and in UTF-8 when the document's Latin-1 cannot hold it); remove
//   "output.txt", "$B.pas" and "$B.lst" left by an earlier run; 5. run the generator (errors
//   dropped); 6. show "output.txt" in the pane and delete the temporary source (yacc: in the
//   other order), and hand the output to the slot's diagnostics (its messages become the
//   editor's marks), and with it the listing, when the tool wrote one, to the slot's conflicts
//   (which otherwise have one made privately); 7. copy "$B.pas" to D+B+".pas" and delete it; 8.
//   append an empty line and
//   "$B.lst:"; 9. when "$B.lst" exists, append its lines, copy it to D+B+".lst" and delete it;
//   10. append what the run wrote to standard error, and a line "lex ended with exit status N"
//   ("lex was cancelled", "lex was ended by a signal") unless it ended cleanly; 11. report the
//   first copy that could not be written ("Cannot create file ...").
// The document's file, its modified flag and the editor text stay as they were.
void CompileDocument(TDocumentSlot& Slot, const TGeneratorKind& Kind, const QString& ProgramDir,
                     TLMDStarter& Starter, const TRunStep& Run);
