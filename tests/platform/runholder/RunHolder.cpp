// A stand-in for the workbench in the tests that kill it: runs its arguments as one program
// run (TProgramRun, as the Run panel does) and waits until the run ends or it is killed.
//
//   zarn_runholder PROGRAM [ARGUMENT...]
#include <QCoreApplication>

#include "ProgramRun.h"

int main(int Count, char** Arguments) {
  QCoreApplication App(Count, Arguments);
  QStringList Rest = App.arguments().mid(1);
  if (Rest.isEmpty()) return 2;
  TProgramRun Run;
  QObject::connect(&Run, &TProgramRun::Finished, &App, [](const TRunResult& Result) {
    QCoreApplication::exit(Result.Status == TRunResult::rsExited ? Result.ExitCode : 1);
  });
  const QString Program = Rest.takeFirst();
  Run.Start(Program, Rest, QString(), {});
  return App.exec();
}
