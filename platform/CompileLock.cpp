/*
 * Tries the lock once without blocking; if it is taken, a timer retries inside the waiting
 * dialog's event loop, and the descriptor is kept only when the lock was won.
 */
#include "CompileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QFile>
#include <QTimer>
#include <cerrno>

#include "BusyDialog.h"
#include "Dialogs.h"

namespace {

bool TryLock(int Fd) {
  while (::flock(Fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

bool TCompileLock::Acquire(const QString& Folder, QWidget* Owner) {
  // flock treats separately opened descriptors as rivals, so a lock still held here would make
  // this object wait for itself.
  Release();
  const QByteArray Name = QFile::encodeName(Folder + QLatin1String(FileName));
  const int Fd = ::open(Name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (Fd < 0) return true;
  if (!TryLock(Fd)) {
    TBusyDialog Waiting(Owner, QStringLiteral("Compiling..."),
                        QStringLiteral("Waiting for another compile to finish..."));
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Waiting, [&] {
      if (TryLock(Fd)) {
        Poll.stop();
        Waiting.accept();
      }
    });
    Poll.start(PollMs);
    Dialogs().ExecModal(Waiting);
    Poll.stop();
    // The indicator may have been closed by the user in the same moment the lock came free.
    if (!TryLock(Fd) || Waiting.result() != QDialog::Accepted) {
      ::close(Fd);
      // Closing Fd also drops a lock won just as the user cancelled.
      return false;
    }
  }
  FFd = Fd;
  return true;
}

void TCompileLock::Release() {
  if (FFd < 0) return;
  ::flock(FFd, LOCK_UN);
  ::close(FFd);
  FFd = -1;
}
