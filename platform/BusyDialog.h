#pragma once

#include <QDialog>
#include <QString>

// The modal "Compiling..." indicator: a line of text, a bar that runs without telling how far
// it is, and Cancel (the dialog's reject). Shown while a long compile runs and while a compile
// waits for another one to end.
class TBusyDialog : public QDialog {
 public:
  TBusyDialog(QWidget* Owner, const QString& Title, const QString& Text);
};
