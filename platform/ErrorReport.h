#pragma once

#include <QString>
#include <functional>

// The default error report: a message box with the error's text, an error icon and OK,
// titled with the application's title. A handler that fails stops at the failing step; the
// report is shown and the window stays usable.

// The text as the report shows it: a full stop is added when the last character sorts after ".".
QString ErrorReportText(const QString& Message);

void ShowErrorReport(const QString& Message);

// Shows the error being handled; call it only inside a catch block.
void ReportCurrentException() noexcept;

// Runs Body and shows any error that leaves it in the report. Returns false when one did.
bool Guard(const std::function<void()>& Body) noexcept;
