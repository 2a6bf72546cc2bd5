#pragma once

// Helpers for tests that start generators: the fake generator built beside the tests, folders
// that hold it under the names "lex" and "yacc", the real generator scripts of the build.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "EnvVar.h"

#ifndef ZARN_FAKEGEN_PATH
#error "ZARN_FAKEGEN_PATH must name the fake generator"
#endif

inline QString FakeGenPath() { return QStringLiteral(ZARN_FAKEGEN_PATH); }

// The scripts "lex" and "yacc" as the build placed them.
inline QString BuiltGeneratorDir() {
  return QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath(QStringLiteral("generators"));
}

// Creates Dir (when needed) holding "lex" and "yacc" as links to the fake generator.
inline bool LinkFakeGenerators(const QString& Dir) {
  if (!QDir().mkpath(Dir)) return false;
  for (const char* Name : {"lex", "yacc"}) {
    const QString Link = QDir(Dir).filePath(QString::fromLatin1(Name));
    QFile::remove(Link);
    if (!QFile::link(FakeGenPath(), Link)) return false;
  }
  return true;
}

// Whether the process with the id in Pid is gone (a zombie nobody has reaped yet counts as gone).
inline bool ProcessGone(const QByteArray& Pid) {
  QFile Stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(Pid.trimmed())));
  if (!Stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray Line = Stat.readAll();
  const qsizetype Paren = Line.lastIndexOf(')');
  return Paren >= 0 && Line.mid(Paren + 2, 1) == "Z";
}
