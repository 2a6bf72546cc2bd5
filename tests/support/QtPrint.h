#pragma once

#include <QString>
#include <ostream>

// Readable test output for texts (and, through them, for lists of texts).
inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}
