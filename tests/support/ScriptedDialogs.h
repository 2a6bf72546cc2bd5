#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

#include "Dialogs.h"
#include "QtPrint.h"

// Dialogs that answer from a script and record what was shown. Install it with
// TScriptedDialogs Script; (it puts itself in force for its lifetime). An interaction that the
// script did not expect fails the running test and is answered with Cancel.
class TScriptedDialogs : public TDialogs {
 public:
  struct TShown {
    enum TKind { skMessage, skFile, skInput, skModal } Kind;
    TMessageRequest Message;  // skMessage
    TFileRequest File;        // skFile, as the program asked for it
    QString Caption;          // skInput, skModal (the dialog's window title)
    QString Prompt;           // skInput
    QString Value;            // skInput: the preset text
    QString ObjectName;       // skModal: the dialog's object name
  };

  TScriptedDialogs();
  ~TScriptedDialogs() override;

  // Answers, consumed in order.
  TScriptedDialogs& AnswerMessage(int Result);
  TScriptedDialogs& ChooseFile(const QString& Path);  // a file dialog confirmed with this path
  TScriptedDialogs& CancelFile();
  TScriptedDialogs& AnswerInput(const QString& Text);
  TScriptedDialogs& CancelInput();
  // A modal form: the function may fill its controls (found by object name) and returns the
  // dialog's result; it may also run the dialog's own loop (Dialog.exec()).
  TScriptedDialogs& AnswerModal(std::function<int(QDialog&)> Answer);

  int MessageDlg(const TMessageRequest& Request) override;
  bool ExecuteFileDialog(TFileRequest& Request) override;
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
  int ExecModal(QDialog& Dialog) override;

  const std::vector<TShown>& Shown() const { return FShown; }
  // The texts of the message boxes shown, in order.
  QStringList MessageTexts() const;
  size_t Pending() const { return FAnswers.size(); }
  void Clear() {
    FShown.clear();
    FAnswers.clear();
  }

 private:
  struct TFileAnswer {
    bool Confirmed;
    QString Path;
  };
  struct TInputAnswer {
    bool Confirmed;
    QString Text;
  };
  using TAnswer = std::variant<int, TFileAnswer, TInputAnswer, std::function<int(QDialog&)>>;
  template <class T>
  bool Next(T& Out, const char* What);

  std::deque<TAnswer> FAnswers;
  std::vector<TShown> FShown;
  TDialogsOverride FOverride;
};
