// What the bench programs that drive a window share.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

// Milliseconds on a timer, with its nanoseconds.
inline double Ms(const QElapsedTimer& Timer) {
  return static_cast<double>(Timer.nsecsElapsed()) / 1e6;
}

// The folder of sample grammars and scanners (ZARN_CORPUS, or the shared one).
inline QString Corpus() {
  return qEnvironmentVariable("ZARN_CORPUS", QStringLiteral("/work/shared/corpus"));
}
