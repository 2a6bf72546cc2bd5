// Placeholder until the compile pipeline lands: the handlers exist so that the window links.
#include "ZarnMain.h"

void TZarnMainForm::Compile1Click(QObject*) {}
void TZarnMainForm::LexCompileClick(QObject*) {}
void TZarnMainForm::YaccCompileClick(QObject*) {}
void TZarnMainForm::CompileLexButtonClick(QObject*) {}
void TZarnMainForm::CompileYaccButtonClick(QObject*) {}
void TZarnMainForm::RunLex(const QString&, bool, bool) {}
void TZarnMainForm::RunYacc(const QString&, bool, bool) {}
void TZarnMainForm::OptionClick(QObject*) {}
void TZarnMainForm::OptionItemClick(QObject*) {}
QString StripExtension(const QString& FileName) { return FileName; }
