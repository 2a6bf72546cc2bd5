#include "FileServices.h"

#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Errors.h"

namespace {

std::filesystem::path NativePath(const QString& Name) {
  return std::filesystem::path(QFile::encodeName(Name).toStdString());
}

}  // namespace

void SetCurrentDir(const QString& Dir) {
  if (::chdir(QFile::encodeName(Dir).constData()) == 0) return;
  const int Code = errno;
  throw EInOutError(QStringLiteral("Cannot change to directory %1: %2")
                        .arg(Dir, QString::fromLocal8Bit(std::strerror(Code))));
}

bool CopyFileOver(const QString& Source, const QString& Target) {
  std::error_code Error;
  return std::filesystem::copy_file(NativePath(Source), NativePath(Target),
                                    std::filesystem::copy_options::overwrite_existing, Error) &&
         !Error;
}

bool DeleteFile(const QString& Name) {
  const QByteArray Native = QFile::encodeName(Name);
  return ::unlink(Native.constData()) == 0;
}

bool FileExists(const QString& Name) {
  const QFileInfo Info(Name);
  return Info.exists() && !Info.isDir();
}

QString FindCommandInterpreter() { return QStandardPaths::findExecutable(QStringLiteral("sh")); }
