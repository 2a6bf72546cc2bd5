// The window's compile handlers: each is a call into the compile pipeline for its page.
#include "AppDir.h"
#include "CompilePipeline.h"
#include "ZarnMain.h"

// Whatever page is current other than the Lex one compiles the Yacc document.
void TZarnMainForm::Compile1Click(QObject*) {
  if (PageControl1->currentWidget() == SheetLex)
    CompileLexButtonClick(this);
  else
    CompileYaccButtonClick(this);
}

void TZarnMainForm::LexCompileClick(QObject*) { CompileLexButtonClick(this); }
void TZarnMainForm::YaccCompileClick(QObject*) { CompileYaccButtonClick(this); }

void TZarnMainForm::CompileLexButtonClick(QObject*) {
  // CompileDocument calls the lambda with the name of the temporary source, not the document's
  // own. RunLex must use the same CommandExec that is passed here, because CompileDocument reads
  // the exit status and standard error from it after the run.
  CompileDocument(LexSlot, LexGenerator, AppDir, *CommandExec,
                  [this](const QString& Name, bool Verbose, bool Optimize) {
                    RunLex(Name, Verbose, Optimize);
                  });
}

void TZarnMainForm::CompileYaccButtonClick(QObject*) {
  CompileDocument(
      YaccSlot, YaccGenerator, AppDir, *CommandExec,
      [this](const QString& Name, bool Verbose, bool Debug) { RunYacc(Name, Verbose, Debug); });
}

void TZarnMainForm::RunLex(const QString& FileName, bool Verbose, bool Optimize) {
  RunGenerator(*CommandExec, LexGenerator, FileName, Verbose, Optimize);
}

void TZarnMainForm::RunYacc(const QString& FileName, bool Verbose, bool Debug) {
  RunGenerator(*CommandExec, YaccGenerator, FileName, Verbose, Debug);
}

// Cuts at the last dot only, so "a.b.y" becomes "a.b". Folders are not recognised, which is why
// CompileDocument passes the name through FilePart first.
QString StripExtension(const QString& FileName) {
  const qsizetype Dot = FileName.lastIndexOf(QLatin1Char('.'));
  return Dot < 0 ? FileName : FileName.left(Dot);
}
