/*
 * Turns a caught exception into one line of text and shows it through the dialogs in force. Guard
 * is the outer wrapper: it runs the body and hands whatever escapes to ReportCurrentException.
 */
#include "ErrorReport.h"

#include <QGuiApplication>
#include <exception>

#include "Dialogs.h"
#include "Errors.h"

QString ErrorReportText(const QString& Message) {
  // Compares character codes: "Out of memory" gains a full stop, while a text ending in ")" or "."
  // does not.
  if (!Message.isEmpty() && Message.back() > QLatin1Char('.')) return Message + QLatin1Char('.');
  return Message;
}

void ShowErrorReport(const QString& Message) {
  TMessageRequest Request;
  Request.Caption = QGuiApplication::applicationDisplayName();
  Request.Text = ErrorReportText(Message);
  Request.Type = TMsgDlgType::mtError;
  Request.Buttons = mbOK;
  Request.DefaultResult = mrOk;
  Request.EscapeResult = mrOk;
  Dialogs().MessageDlg(Request);
}

void ReportCurrentException() noexcept {
  QString Message = QStringLiteral("Unknown error");
  try {
    // Rethrowing lets the handlers below sort the error by type. Exception must come before
    // std::exception, its base, or its QString message would be replaced by what() decoded from
    // the local encoding.
    if (const std::exception_ptr Current = std::current_exception())
      std::rethrow_exception(Current);
  } catch (const Exception& E) {
    Message = E.Message();
  } catch (const std::bad_alloc&) {
    Message = QStringLiteral("Out of memory");
  } catch (const std::exception& E) {
    Message = QString::fromLocal8Bit(E.what());
  } catch (...) {
    Message = QStringLiteral("Unknown error");
  }
  try {
    ShowErrorReport(Message);
  } catch (...) {
    // Nothing more can be done for an error raised while reporting an error.
  }
}

bool Guard(const std::function<void()>& Body) noexcept {
  try {
    Body();
    return true;
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}
