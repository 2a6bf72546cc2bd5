/*
 * Finds the folder of the running program, keeps it in a global, and decides whether work may be
 * done there. Folders carry a trailing "/", so prefix tests stop at whole path components.
 * IsWorkFolder resolves links first, then tests the system folders, then the owner.
 */
#include "AppDir.h"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

QString AppDir;

QString ExecutableDir(const char* Argv0) {
  std::error_code Error;
  std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
  // Without a readable /proc the path comes from Argv0, made absolute against the current
  // directory, so that directory must not have changed since the start.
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
  // An empty Dir stays empty; adding "/" would make it the root directory.
  if (!AppDir.isEmpty() && !AppDir.endsWith(QLatin1Char('/'))) AppDir += QLatin1Char('/');
}

QStringList SystemProgramFolders() {
  QStringList Folders{QStringLiteral("/usr/bin/"),       QStringLiteral("/usr/sbin/"),
                      QStringLiteral("/usr/local/bin/"), QStringLiteral("/usr/local/sbin/"),
                      QStringLiteral("/usr/games/"),     QStringLiteral("/usr/libexec/"),
                      QStringLiteral("/bin/"),           QStringLiteral("/sbin/"),
                      QStringLiteral("/snap/bin/")};
#ifdef ZARN_INSTALL_BINDIR
  Folders.append(QDir::cleanPath(QStringLiteral(ZARN_INSTALL_BINDIR)) + QLatin1Char('/'));
#endif
  return Folders;
}

bool InProgramFolders(const QString& Dir, const QStringList& Folders) {
  // With the slash added, "/usr/bin/x/" starts with "/usr/bin/" but "/usr/binary/" does not.
  const QString Clean = QDir::cleanPath(Dir) + QLatin1Char('/');
  for (const QString& Folder : Folders)
    if (Clean.startsWith(QDir::cleanPath(Folder) + QLatin1Char('/'))) return true;
  return false;
}

bool IsWorkFolder(const QString& ProgramDir) {
  if (ProgramDir.isEmpty()) return true;
  // The folder as the system has it: a link into a system folder counts as that folder.
  const QFileInfo Info(ProgramDir);
  // canonicalFilePath is empty for a folder that does not exist; the name as given is tested then.
  const QString Real = Info.canonicalFilePath().isEmpty() ? ProgramDir : Info.canonicalFilePath();
  if (InProgramFolders(Real, SystemProgramFolders())) return false;
  return !Info.exists() || Info.ownerId() == ::geteuid();
}
