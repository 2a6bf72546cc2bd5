#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "CompileLock.h"
#include "FpcBuild.h"
#include "Messages.h"
#include "ProgramRun.h"
#include "RunInputs.h"
#include "UnitMap.h"
#include "UnitView.h"

class TDocumentSlot;
enum class TNameChange;
class TRunPanel;
class QWidget;

// A page of the window as a build sees it.
struct TRunPage {
  TDocumentSlot* Slot = nullptr;
  TSourceKind Kind = TSourceKind::skYacc;
  QString Name;                   // "Yacc" or "Lex", as the build's lines name the page
  std::function<void()> Compile;  // the designed compile of the page's document
};

// The compiler's messages of the last build: those placed on a page's scanner or grammar, per
// page (File empty, Line and Column on the page's source), and the rest as the compiler placed
// them (File the full path of the file it named, or empty).
struct TBuildMessages {
  struct TPage {
    TDocumentSlot* Slot = nullptr;
    TMessageList Messages;
  };
  std::vector<TPage> Pages;
  TMessageList Unmapped;

  TMessageList ForSlot(const TDocumentSlot* Slot) const;
};

// Build and run of the grammar, behind the "&Run" menu and the Run panel:
// - Build compiles each page whose document is needed through the designed compile (the Yacc
//   page's, then the Lex page's when the program uses it or the Yacc page holds none), then
//   runs fpc on the unit that is a main program, in the per-user build folder; the program's
//   path is shown.
// - Run builds when the texts, the switches or the program changed since the last build, then
//   starts the program with the panel's input on its standard input.
// - Stop ends the compiler or the program and everything it started.
// - Builds of one grammar (the document on the pages) take turns across windows and program
//   instances: a build holds the grammar's lock (TCompileLock) from its first compile until
//   fpc has ended, or the program it runs next has started; one that finds the lock held says
//   so and waits, and can be cancelled.
// Nothing here waits on the window's thread for fpc or the program.
class TRunSession : public QObject {
  Q_OBJECT
 public:
  // Pages in the order they are compiled and searched for the main program: Yacc, then Lex.
  TRunSession(std::vector<TRunPage> Pages, TRunPanel& Panel,
              std::function<void(TDocumentSlot&)> ShowPage, QWidget* Window);
  ~TRunSession() override;

  void Build();
  void Run();
  void Stop();
  // The panel's input from a file chosen through Dialogs(); errors are thrown. Both dialogs
  // start in the folder last chosen in either, at first the folder of the pages' document.
  void InputFromFile();
  // The output into a file chosen through Dialogs(); errors are thrown.
  void SaveOutput();
  // The panel's input belongs to the document on the pages (the Yacc page's, or else the Lex
  // page's), kept per document under its full path. When that name changes, the input shown is
  // kept under the old name and the one kept under the new name is shown; with SameDocument
  // (the document saved under a new name) the input shown stays and is the new name's from now
  // on. Nothing is kept for a document whose input is empty.
  void DocumentsChanged(bool SameDocument = false);
  // A page's document got another name.
  void DocumentNamed(TNameChange Change);

  bool Busy() const { return FFpc.Running() || FProgram.Running(); }
  const TBuildMessages& Messages() const { return FMessages; }
  // The program of the last build that worked; empty when there is none.
  const QString& Executable() const { return FBuilt.Executable; }
  TUnitView* UnitView() const { return FUnitView; }

  // Where the inputs are kept: "<data>/zarn/run-input/", one file per document.
  static QString InputFolder();

 Q_SIGNALS:
  void BusyChanged(bool Busy);
  void BuildMessagesChanged(const TBuildMessages& Messages);
  // A build, or a run, has ended.
  void Finished();

 private:
  struct TBuilt {
    QByteArray Stamp;
    QString Executable;
    QString RunDir;
    qint64 Size = -1;
    QDateTime Modified;
  };

  void StartBuild(bool ThenRun);
  void FpcFinished(const TRunResult& Result);
  void StartProgram();
  void ProgramFinished(const TRunResult& Result);
  bool UpToDate() const;
  QByteArray Stamp() const;
  void Note(const QString& Text);
  void Follow(const TFpcLine& Line);
  void ShowUnit(const QString& Path, int Line, int Column);
  QString InputKey() const;
  // Where the run's file dialogs start; Chosen is a file one of them returned.
  QString DialogDir() const;
  void DialogChose(const QString& Chosen);

  std::vector<TRunPage> FPages;
  TRunPanel& FPanel;
  std::function<void(TDocumentSlot&)> FShowPage;
  QWidget* FWindow;
  TProgramRun FFpc;
  TProgramRun FProgram;
  QByteArray FFpcOutput;
  std::vector<TBuiltUnit> FUnits;
  QString FBuildDir;
  QStringList FLinks;  // the source folders behind the build folder's links
  QString FPendingExecutable;
  QString FPendingRunDir;
  QByteArray FPendingStamp;
  bool FRunAfterBuild = false;
  TBuilt FBuilt;
  TBuildMessages FMessages;
  TRunInputs FInputs;
  TCompileLock FBuildLock;
  QPointer<TUnitView> FUnitView;
  QString FDialogDir;
};
