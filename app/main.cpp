// The program Zarn: a workbench for writing lex and yacc sources.
#include <QIcon>

#include "AppDir.h"
#include "Application.h"
#include "ZarnMain.h"
#if __has_include("EditProps.h")
#include "EditProps.h"
#define ZARN_HAVE_EDITPROPS 1
#endif

int main(int Argc, char** Argv) {
  SetAppDir(ExecutableDir(Argc > 0 ? Argv[0] : nullptr));
  int Result = 0;
  {
    TApplication Application(Argc, Argv);
    Application.setWindowIcon(QIcon(QStringLiteral(":/images/zarn.svg")));
    TZarnMainForm MainForm;
#ifdef ZARN_HAVE_EDITPROPS
    TEditPropsForm PropsForm;
    EditPropsForm = &PropsForm;
#endif
    MainForm.show();
    Result = Application.exec();
#ifdef ZARN_HAVE_EDITPROPS
    EditPropsForm = nullptr;
#endif
  }
  AppDir.clear();
  return Result;
}
