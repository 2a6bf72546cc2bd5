/*
 * Stateless wrappers over POSIX, Qt and the file layer; only the directory change outlasts its
 * call, for the whole process.
 */
#include "FileServices.h"

#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "Errors.h"
#include "FileLayer.h"

void SetCurrentDir(const QString& Dir) {
  if (::chdir(QFile::encodeName(Dir).constData()) == 0) return;
  // Saved first, since building the message may overwrite errno.
  const int Code = errno;
  throw EInOutError(QStringLiteral("Cannot change to directory %1: %2")
                        .arg(Dir, QString::fromLocal8Bit(std::strerror(Code))));
}

void CopyFileOver(const QString& Source, const QString& Target) {
  // Source is read whole before Target is touched, so a failed read leaves Target alone.
  WriteFileContents(Target, ReadFileContents(Source));
}

bool DeleteFile(const QString& Name) {
  const QByteArray Native = QFile::encodeName(Name);
  return ::unlink(Native.constData()) == 0;
}

bool FileExists(const QString& Name) {
  const QFileInfo Info(Name);
  // exists() follows symbolic links, so a dangling one gives false.
  return Info.exists() && !Info.isDir();
}

QString FindCommandInterpreter() { return QStandardPaths::findExecutable(QStringLiteral("sh")); }
