/*
 * Stands in for the program's dialogs by taking prepared answers from a queue. The test queues
 * answers in the order it expects the dialogs; each dialog call records what was shown, then asks
 * Next for an answer of its own kind. Missing, mismatched and leftover answers all fail the
 * running test.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <QDialog>

TScriptedDialogs::TScriptedDialogs() : FOverride(*this) {}

TScriptedDialogs::~TScriptedDialogs() {
  // Leftover answers mean that a dialog the test expected never appeared.
  EXPECT_TRUE(FAnswers.empty()) << FAnswers.size() << " scripted answer(s) were not used";
}

TScriptedDialogs& TScriptedDialogs::AnswerMessage(int Result) {
  FAnswers.emplace_back(Result);
  return *this;
}

TScriptedDialogs& TScriptedDialogs::ChooseFile(const QString& Path) {
  FAnswers.emplace_back(TFileAnswer{true, Path});
  return *this;
}

TScriptedDialogs& TScriptedDialogs::CancelFile() {
  FAnswers.emplace_back(TFileAnswer{false, {}});
  return *this;
}

TScriptedDialogs& TScriptedDialogs::AnswerInput(const QString& Text) {
  FAnswers.emplace_back(TInputAnswer{true, Text});
  return *this;
}

TScriptedDialogs& TScriptedDialogs::CancelInput() {
  FAnswers.emplace_back(TInputAnswer{false, {}});
  return *this;
}

TScriptedDialogs& TScriptedDialogs::AnswerModal(std::function<int(QDialog&)> Answer) {
  FAnswers.emplace_back(std::move(Answer));
  return *this;
}

// Takes the front answer if it holds a T. Otherwise it reports a failure, leaves Out alone and
// returns false, so the caller can cancel.
template <class T>
bool TScriptedDialogs::Next(T& Out, const char* What) {
  if (FAnswers.empty()) {
    ADD_FAILURE() << "unexpected " << What << " (no scripted answer left)";
    return false;
  }
  // The mismatched answer stays in the queue, so later dialogs meet it too.
  if (!std::holds_alternative<T>(FAnswers.front())) {
    ADD_FAILURE() << "unexpected " << What << " (the script expected another kind of dialog)";
    return false;
  }
  Out = std::get<T>(FAnswers.front());
  FAnswers.pop_front();
  return true;
}

int TScriptedDialogs::MessageDlg(const TMessageRequest& Request) {
  TShown Shown{TShown::skMessage, Request, {}, {}, {}, {}, {}};
  // Recorded before an answer is sought, so unexpected dialogs are listed too.
  FShown.push_back(Shown);
  int Result = Request.EscapeResult;
  if (!Next(Result, ("message box \"" + Request.Text.toStdString() + "\"").c_str()))
    return Request.EscapeResult;
  return Result;
}

bool TScriptedDialogs::ExecuteFileDialog(TFileRequest& Request) {
  // Copies the request before the chosen path is written into it.
  FShown.push_back(TShown{TShown::skFile, {}, Request, {}, {}, {}, {}});
  TFileAnswer Answer{false, {}};
  if (!Next(Answer, ("file dialog " + Request.Name.toStdString()).c_str())) return false;
  // On cancel the caller's file name stays as it was.
  if (Answer.Confirmed) Request.FileName = Answer.Path;
  return Answer.Confirmed;
}

bool TScriptedDialogs::InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
  // Value is still the preset text here; a confirmed answer replaces it below.
  FShown.push_back(TShown{TShown::skInput, {}, {}, Caption, Prompt, Value, {}});
  TInputAnswer Answer{false, {}};
  if (!Next(Answer, ("input box " + Caption.toStdString()).c_str())) return false;
  if (Answer.Confirmed) Value = Answer.Text;
  return Answer.Confirmed;
}

int TScriptedDialogs::ExecModal(QDialog& Dialog) {
  FShown.push_back(
      TShown{TShown::skModal, {}, {}, Dialog.windowTitle(), {}, {}, Dialog.objectName()});
  std::function<int(QDialog&)> Answer;
  if (!Next(Answer, ("modal form " + Dialog.windowTitle().toStdString()).c_str())) return mrCancel;
  // The answer has already left the queue, so dialogs opened while it runs get the answers that
  // follow it.
  return Answer(Dialog);
}

QStringList TScriptedDialogs::MessageTexts() const {
  QStringList Texts;
  for (const TShown& Shown : FShown)
    if (Shown.Kind == TShown::skMessage) Texts << Shown.Message.Text;
  return Texts;
}
