/*
 * Locates the directory of the running executable and keeps the program directory ending in "/",
 * so that a file name can be appended directly.
 */
#include "AppDir.h"

#include <filesystem>
#include <system_error>

QString AppDir;

QString ExecutableDir(const char* Argv0) {
  std::error_code Error;
  std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
  // A relative Argv0 resolves against the working directory of this moment.
  if (Error || Exe.empty()) {
    Exe = std::filesystem::absolute(std::filesystem::path(Argv0 ? Argv0 : ""), Error);
    Exe = std::filesystem::weakly_canonical(Exe, Error);
  }
  QString Dir = QString::fromStdString(Exe.parent_path().string());
  if (!Dir.endsWith(QLatin1Char('/'))) Dir += QLatin1Char('/');
  return Dir;
}

void SetAppDir(const QString& Dir) {
  AppDir = Dir;
  if (!AppDir.isEmpty() && !AppDir.endsWith(QLatin1Char('/'))) AppDir += QLatin1Char('/');
}
