/*
 * Names the application and wraps event delivery, so an exception from a handler is reported and
 * the event counts as unhandled.
 */
#include "Application.h"

#include "ErrorReport.h"

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
  setApplicationName(QStringLiteral("Zarn"));
  setOrganizationName(QStringLiteral("Zarn"));
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}
