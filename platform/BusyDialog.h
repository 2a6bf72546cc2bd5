#pragma once

#include <QDialog>
#include <QString>

// The modal "Compiling..." indicator: a line of text, a bar that runs without telling how far
// it is, and Cancel (the dialog's reject). Shown while a long compile runs and while a compile
// waits for another one to end; with the bar telling how far it is, while a large file opens.
class QProgressBar;

class TBusyDialog : public QDialog {
 public:
  TBusyDialog(QWidget* Owner, const QString& Title, const QString& Text);
  // From the first call on, the bar tells how far the work has got: Percent of 100.
  void SetProgress(int Percent);

 private:
  QProgressBar* FBar;
};
