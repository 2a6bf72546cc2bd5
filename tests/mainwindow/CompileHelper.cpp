// A second program instance for the tests of compiles running at once: compiles one lex
// document in a program directory and prints the message pane, one line each.
//   zarn_compile_helper PROGRAM-DIR DOCUMENT TEXT
// or builds one yacc document (Run, Build) and prints the Run panel's output:
//   zarn_compile_helper --build PROGRAM-DIR DOCUMENT TEXT
// Message boxes are answered OK and written to standard error; modal forms (the compile's
// indicator) run as they do in the program, their text written to standard error first.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <cstdio>

#include "AppDir.h"
#include "DCMemo.h"
#include "Dialogs.h"
#include "Feature.h"
#include "MessagePane.h"
#include "RunFeature.h"
#include "RunPanel.h"
#include "RunSession.h"
#include "ZarnMain.h"

namespace {

class THelperDialogs : public TDialogs {
 public:
  int MessageDlg(const TMessageRequest& Request) override {
    std::fprintf(stderr, "message: %s\n", Request.Text.toUtf8().constData());
    return mrOk;
  }
  bool ExecuteFileDialog(TFileRequest&) override { return false; }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  int ExecModal(QDialog& Dialog) override {
    const QLabel* Label = Dialog.findChild<QLabel*>(QStringLiteral("BusyLabel"));
    std::fprintf(stderr, "modal: %s\n", Label ? Label->text().toUtf8().constData() : "");
    return Dialog.exec();
  }
};

}  // namespace

int main(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(Argc, Argv);
  const bool Build = Argc == 5 && QByteArray(Argv[1]) == "--build";
  if (Build) {
    --Argc;
    ++Argv;
  }
  if (Argc != 4) return 2;
  THelperDialogs Answers;
  const TDialogsOverride Override(Answers);
  if (Build) {
    SetAppDir(QString::fromLocal8Bit(Argv[1]));
    TZarnMainForm Form;
    Form.YaccSlot.OpenDialog->SetFileName(QString::fromLocal8Bit(Argv[2]));
    Form.MemoYacc->SetLines(QString::fromLocal8Bit(Argv[3]).split(QLatin1Char('\n')));
    Form.Features->Get<TRunFeature>().RunSession->Build();
    while (Form.Features->Get<TRunFeature>().RunSession->Busy())
      App.processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%s",
                Form.Features->Get<TRunFeature>().RunPanel->OutputText().toUtf8().constData());
    return 0;
  }
  SetAppDir(QString::fromLocal8Bit(Argv[1]));
  TZarnMainForm Form;
  Form.LexSlot.OpenDialog->SetFileName(QString::fromLocal8Bit(Argv[2]));
  Form.MemoLex->SetLines({QString::fromLocal8Bit(Argv[3])});
  Form.CompileLexButtonClick(&Form);
  for (const QString& Line : Form.MemoLexMsg->Lines())
    std::printf("%s\n", Line.toUtf8().constData());
  return 0;
}
