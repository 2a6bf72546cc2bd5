#pragma once

#include <QApplication>

// The application object. Any error that would leave an event handler is shown by the default
// error report instead of crossing Qt's event loop.
class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& Argc, char** Argv);
  bool notify(QObject* Receiver, QEvent* Event) override;
};
