/*
 * Turns a severity into its word, a literal, so the returned view stays valid.
 */
#include "Messages.h"

std::string_view SeverityName(TSeverity Severity) {
  switch (Severity) {
    case TSeverity::svError:
      return "error";
    case TSeverity::svWarning:
      return "warning";
    case TSeverity::svNote:
      return "note";
  }
  return "error";
}
