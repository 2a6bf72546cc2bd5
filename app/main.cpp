// The program Zarn: a workbench for writing lex and yacc sources.
//   zarn [OPTION]... [FILE]...   (see HelpText)
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include "AppDir.h"
#include "Application.h"
#include "DesktopFeature.h"
#include "ErrorReport.h"
#include "Feature.h"
#include "ProgramArguments.h"
#include "ZarnMain.h"
#if __has_include("EditProps.h")
#include "EditProps.h"
#define ZARN_HAVE_EDITPROPS 1
#endif

namespace {

void Print(std::FILE* Stream, const QString& Text) {
  const QByteArray Bytes = Text.toLocal8Bit();
  std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), Stream);
  std::fflush(Stream);
}

}  // namespace

int main(int Argc, char** Argv) {
  // --help and --version need no display: they are answered before the toolkit starts.
  const TProgramArguments Early = ParseProgramArguments(RawArguments(Argc, Argv));
  if (Early.Action == TProgramArguments::paHelp) {
    Print(stdout, HelpText());
    return 0;
  }
  if (Early.Action == TProgramArguments::paVersion) {
    Print(stdout, VersionText());
    return 0;
  }

  SetAppDir(ExecutableDir(Argc > 0 ? Argv[0] : nullptr));
  int Result = 0;
  {
    TApplication Application(Argc, Argv);
    // The toolkit has taken its own options (-platform, -style, ...) off the line by now.
    const TProgramArguments Arguments = ParseProgramArguments(QCoreApplication::arguments().mid(1));
    if (Arguments.Action == TProgramArguments::paError) {
      Print(stderr, QStringLiteral("zarn: %1\nTry 'zarn --help' for more information.\n")
                        .arg(Arguments.Error));
      return 2;
    }
    Application.setWindowIcon(QIcon(QStringLiteral(":/images/zarn.svg")));
    TZarnMainForm MainForm;
#ifdef ZARN_HAVE_EDITPROPS
    TEditPropsForm PropsForm;
    EditPropsForm = &PropsForm;
#endif
    Guard([&] { MainForm.Features->LoadWorkbenchSettings(); });
    MainForm.show();
    // The files open once the window is up, so that any question about them has it behind.
    if (!Arguments.Files.isEmpty())
      QTimer::singleShot(0, &MainForm, [&] {
        Guard([&] { MainForm.Features->Get<TDesktopFeature>().OpenPlaces(Arguments.Places); });
      });
    Result = Application.exec();
#ifdef ZARN_HAVE_EDITPROPS
    EditPropsForm = nullptr;
#endif
  }
  AppDir.clear();
  return Result;
}
