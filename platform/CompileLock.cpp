/*
 * Lets one holder at a time work on a folder, by an flock on a file whose name is derived from the
 * folder's path. Acquire opens the file and tries the lock without blocking; if another holds it,
 * a timer tries again while a modal indicator runs. The descriptor is stored in FFd only on
 * success, and Release or the destructor gives it up.
 */
#include "CompileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "BusyDialog.h"
#include "Dialogs.h"
#include "Errors.h"

namespace {

// 1: taken; 0: held by another; -1: cannot be taken (errno says why).
int TryLock(int Fd) {
  // LOCK_NB makes the call return at once, so the window stays responsive; a call interrupted by a
  // signal is simply repeated.
  while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return 0;
    if (errno != EINTR) return -1;
  }
  return 1;
}

[[noreturn]] void Refuse(const QString& Lock, int Error) {
  throw EInOutError(QStringLiteral("Cannot take the compile lock %1: %2")
                        .arg(Lock, QString::fromLocal8Bit(::strerror(Error))));
}

}  // namespace

QString TCompileLock::LockFolder() {
  QString State = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative path is ignored, as it would give each working directory its own locks.
  if (State.isEmpty() || !QDir::isAbsolutePath(State))
    State = QDir::homePath() + QStringLiteral("/.local/state");
  return QDir::cleanPath(State) + QStringLiteral("/zarn/locks/");
}

QString TCompileLock::LockPath(const QString& Folder) {
  const QString Canonical = QFileInfo(Folder).canonicalFilePath();
  // The canonical path resolves links, so two ways to one folder share a lock. It is empty for a
  // path that does not exist, and the cleaned absolute path serves instead.
  const QString Key =
      Canonical.isEmpty() ? QDir::cleanPath(QFileInfo(Folder).absoluteFilePath()) : Canonical;
  // Hashing gives a short name without slashes however long the path is; 20 hex digits keep 80
  // bits of the hash.
  return LockFolder() + QStringLiteral("lock-") +
         QString::fromLatin1(
             QCryptographicHash::hash(QFile::encodeName(Key), QCryptographicHash::Sha1)
                 .toHex()
                 .left(20)) +
         QStringLiteral(".lock");
}

bool TCompileLock::Acquire(const QString& Folder, QWidget* Owner, const QString& Title,
                           const QString& Waiting) {
  // An flock belongs to the open file, so a lock still held here would block a second open of the
  // same file, even in this process.
  Release();
  const QString Lock = LockPath(Folder);
  if (!QDir().mkpath(LockFolder())) {
    // The reason is the first part of the path that is not a folder, or cannot be written.
    QString Part = LockFolder();
    while (!QFileInfo(Part).isDir() && Part.size() > 1)
      Part = QFileInfo(QDir::cleanPath(Part)).path();
    const int Error = QFileInfo(Part).isWritable() ? ENOTDIR : EACCES;
    Refuse(Lock, Error);
  }
  // O_NOFOLLOW refuses a link in the lock's place, and O_CLOEXEC keeps the descriptor out of
  // started programs, which could otherwise hold the lock after this process ends.
  const int Fd = ::open(QFile::encodeName(Lock).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (Fd < 0) Refuse(Lock, errno == ELOOP ? ELOOP : errno);
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    const int Error = errno ? errno : EINVAL;
    ::close(Fd);
    Refuse(Lock, S_ISDIR(Info.st_mode) ? EISDIR : Error);
  }
  int Taken = TryLock(Fd);
  if (Taken < 0) {
    // Saved first, because close may change errno.
    const int Error = errno;
    ::close(Fd);
    Refuse(Lock, Error);
  }
  if (Taken == 0) {
    TBusyDialog Indicator(Owner, Title, Waiting);
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Indicator, [&] {
      // Runs inside the modal loop below; both success and failure end the wait, and the code
      // after the loop tells them apart by Taken.
      Taken = TryLock(Fd);
      if (Taken != 0) {
        Poll.stop();
        Indicator.accept();
      }
    });
    Poll.start(PollMs);
    Dialogs().ExecModal(Indicator);
    Poll.stop();
    // The indicator may have been closed by the user in the same moment the lock came free.
    if (Taken == 0) Taken = TryLock(Fd);
    if (Taken < 0) {
      const int Error = errno;
      ::close(Fd);
      Refuse(Lock, Error);
    }
    // A cancel wins even when the lock has been taken meanwhile; closing the descriptor gives that
    // lock up.
    if (Taken == 0 || Indicator.result() != QDialog::Accepted) {
      ::close(Fd);
      return false;
    }
  }
  FFd = Fd;
  return true;
}

void TCompileLock::Release() {
  // Makes a repeated call harmless, such as the destructor's after an explicit Release. The lock
  // file itself stays: were it deleted, a waiter on the old file and a newcomer creating a new one
  // could both hold a lock.
  if (FFd < 0) return;
  ::flock(FFd, LOCK_UN);
  ::close(FFd);
  FFd = -1;
}
