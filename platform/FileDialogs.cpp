/*
 * Each showing copies the remembered state into a fresh request, and only a confirmed one writes
 * anything back.
 */
#include "FileDialogs.h"

#include "Dialogs.h"

TFileDialog::TFileDialog(QString Name, QString Filter, bool IsSave, bool OverwritePrompt)
    : FName(std::move(Name)),
      FFilter(std::move(Filter)),
      FIsSave(IsSave),
      FOverwritePrompt(OverwritePrompt) {}

bool TFileDialog::Execute() {
  TFileRequest Request;
  Request.Kind = FIsSave ? TFileRequest::fkSave : TFileRequest::fkOpen;
  Request.Name = FName;
  Request.Filter = FFilter;
  Request.InitialDir = FInitialDir;
  Request.FileName = FFileName;
  Request.OverwritePrompt = FOverwritePrompt;
  if (!Dialogs().ExecuteFileDialog(Request)) return false;
  // The chosen path is offered as the starting name next time; the initial directory stays as it
  // was set.
  FFileName = Request.FileName;
  return true;
}
