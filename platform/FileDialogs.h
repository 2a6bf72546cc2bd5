#pragma once

#include <QString>

// The open and save dialogs as the window keeps them: each remembers its file name and its
// initial directory between showings. Showing goes through Dialogs().
class TFileDialog {
 public:
  TFileDialog(QString Name, QString Filter, bool IsSave, bool OverwritePrompt);

  const QString& Name() const { return FName; }
  const QString& Filter() const { return FFilter; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& FileName) { FFileName = FileName; }
  const QString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& Dir) { FInitialDir = Dir; }
  bool OverwritePrompt() const { return FOverwritePrompt; }

  // Shows the dialog with the current file name and initial directory. On confirmation the
  // chosen path becomes the file name and true is returned; on cancel nothing changes.
  bool Execute();

 private:
  QString FName;
  QString FFilter;
  bool FIsSave;
  bool FOverwritePrompt;
  QString FFileName;
  QString FInitialDir;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog(QString Name, QString Filter)
      : TFileDialog(std::move(Name), std::move(Filter), false, false) {}
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog(QString Name, QString Filter)
      : TFileDialog(std::move(Name), std::move(Filter), true, true) {}
};
