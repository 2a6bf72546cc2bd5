#include "ProcessGuard.h"

#include "GuardSignal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

// Code that runs in a started child before its exec shares the workbench's memory and stack, so
// the address sanitizer must not mark stack memory there.
#if defined(__SANITIZE_ADDRESS__)
#define ZARN_NO_ADDRESS_MARKS __attribute__((no_sanitize_address))
#else
#define ZARN_NO_ADDRESS_MARKS
#endif

namespace {

// A file of /proc read whole (a bounded amount); empty when it cannot be read.
QByteArray ReadProc(const char* Path, qsizetype Most = 1 << 20) {
  const int Fd = ::open(Path, O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return {};
  QByteArray Bytes;
  char Buffer[16384];
  while (Bytes.size() < Most) {
    const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    Bytes.append(Buffer, Got);
  }
  ::close(Fd);
  return Bytes;
}

// The start time of a process (field 22 of its stat, after the command's closing parenthesis);
// empty when it does not run.
QByteArray StartTime(pid_t Pid) {
  const QByteArray Stat = ReadProc(QByteArray("/proc/" + QByteArray::number(Pid) + "/stat"));
  const qsizetype Close = Stat.lastIndexOf(')');
  if (Close < 0) return {};
  const QList<QByteArray> Fields = Stat.mid(Close + 2).split(' ');
  // Fields[0] is the state (field 3): the start time is field 22.
  return Fields.size() > 19 ? Fields[19] : QByteArray();
}

// The value of the mark in an environment block; empty when it holds none.
QByteArray MarkIn(const QByteArray& Environment) {
  const QByteArray Name = QByteArray(TProcessGuard::Variable) + '=';
  for (qsizetype At = 0; At < Environment.size();) {
    qsizetype End = Environment.indexOf('\0', At);
    if (End < 0) End = Environment.size();
    if (End - At > Name.size() && Environment.mid(At, Name.size()) == Name)
      return Environment.mid(At + Name.size(), End - At - Name.size());
    At = End + 1;
  }
  return {};
}

// Calls Each(pid, mark) for every process of the user's that carries a mark, this one aside.
template <typename TEach>
void ForEachMarked(TEach Each) {
  DIR* Proc = ::opendir("/proc");
  if (!Proc) return;
  const pid_t Self = ::getpid();
  while (const dirent* Entry = ::readdir(Proc)) {
    char* End = nullptr;
    const long Pid = std::strtol(Entry->d_name, &End, 10);
    if (Pid <= 0 || *End != '\0' || Pid == Self) continue;
    const QByteArray Mark =
        MarkIn(ReadProc(QByteArray("/proc/" + QByteArray::number(Pid) + "/environ")));
    if (!Mark.isEmpty()) Each(static_cast<pid_t>(Pid), Mark);
  }
  ::closedir(Proc);
}

// Processes killed here that may come to this process to be reaped (an orphan of a run whose
// parent was the subreaper, or becomes one when its parent ends). Only these are waited for:
// every other child belongs to whoever started it.
std::mutex GReapLock;
std::set<pid_t> GToReap;

void ReapKilled();

void ReapLater(int Tries) {
  QCoreApplication* App = QCoreApplication::instance();
  if (!App || QThread::currentThread() != App->thread() || Tries <= 0) return;
  QTimer::singleShot(100, App, [Tries] {
    ReapKilled();
    const std::lock_guard Lock(GReapLock);
    if (!GToReap.empty()) ReapLater(Tries - 1);
  });
}

// Reaps the killed processes that have come here; true when none is left to wait for.
bool ReapPass() {
  const std::lock_guard Lock(GReapLock);
  for (auto It = GToReap.begin(); It != GToReap.end();) {
    int Status = 0;
    const pid_t Got = ::waitpid(*It, &Status, WNOHANG);
    const bool Done =
        Got == *It || (Got < 0 && errno == ECHILD && ::kill(*It, 0) != 0 && errno == ESRCH);
    It = Done ? GToReap.erase(It) : std::next(It);
  }
  return GToReap.empty();
}

void ReapKilled() {
  // A killed process ends within moments; a parent that ends hands its children over.
  for (int I = 0; I < 100 && !ReapPass(); ++I) {
    const timespec Pause{0, 2'000'000};
    ::nanosleep(&Pause, nullptr);
  }
  bool Left = false;
  {
    const std::lock_guard Lock(GReapLock);
    Left = !GToReap.empty();
  }
  if (Left) ReapLater(50);
}

void KillMarked(const QList<pid_t>& Pids) {
  const std::lock_guard Lock(GReapLock);
  for (const pid_t Pid : Pids) {
    ::kill(Pid, SIGKILL);
    GToReap.insert(Pid);
  }
}

std::once_flag GFirstGuard;

// The guard program: beside the workbench (the build tree), with the generator scripts (an
// installed tree), or, from a test or bench folder of the build tree, in bin/ beside it; empty
// when there is none. Found before any child is started: the child only reads it.
const std::string& GuardProgram() {
  static const std::string Path = [] {
    const QString Self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir Folder = QFileInfo(Self).absoluteDir();
    for (const QString& Candidate : {Folder.filePath(QStringLiteral("zarn-guard")),
                                     Folder.filePath(QStringLiteral("../libexec/zarn/zarn-guard")),
                                     Folder.filePath(QStringLiteral("../bin/zarn-guard"))}) {
      const QFileInfo Info(Candidate);
      if (!Self.isEmpty() && Info.isFile() && Info.isExecutable())
        return Info.canonicalFilePath().toStdString();
    }
    return std::string();
  }();
  return Path;
}

// A decimal number into Out (room for 24); returns the end. Called in the started child while it
// still shares the workbench's memory and stack: no sanitizer marks are made there (they would
// stay on the workbench's stack after the child's exec).
ZARN_NO_ADDRESS_MARKS char* Decimal(long Value, char* Out) {
  char Digits[24];
  int N = 0;
  do {
    Digits[N++] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  } while (Value > 0);
  while (N > 0) *Out++ = Digits[--N];
  *Out = '\0';
  return Out;
}

}  // namespace

namespace {
// Each guard of this process has a number of its own.
std::atomic<quint64> GGuardSerial{0};
}  // namespace

TProcessGuard::TProcessGuard()
    : FToken(ProcessStamp() + '.' + QByteArray::number(++GGuardSerial)) {}

QByteArray TProcessGuard::ProcessStamp() {
  static const QByteArray Stamp = QByteArray::number(::getpid()) + '.' + StartTime(::getpid());
  return Stamp;
}

bool TProcessGuard::StampAlive(const QByteArray& Stamp) {
  const QList<QByteArray> Parts = Stamp.split('.');
  if (Parts.size() < 2) return false;
  bool Number = false;
  const long Pid = Parts[0].toLong(&Number);
  if (!Number || Pid <= 0) return false;
  const QByteArray Started = StartTime(static_cast<pid_t>(Pid));
  return !Started.isEmpty() && Started == Parts[1];
}

pid_t TProcessGuard::Parent() { return ::getpid(); }

void TProcessGuard::Prepare(QProcess& Process) {
  std::call_once(GFirstGuard, [] {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    GuardProgram();
    EndLeftovers();
  });
  QProcessEnvironment Environment = Process.processEnvironment();
  if (Environment.isEmpty()) Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QLatin1String(Variable), QString::fromLatin1(FToken));
  Process.setProcessEnvironment(Environment);
}

ZARN_NO_ADDRESS_MARKS void TProcessGuard::InChild(pid_t Parent) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, GuardDeathSignal());
  // The workbench died between the fork and the line above: nobody would end this one.
  if (::getppid() != Parent) ::_exit(127);
  // This child shares the workbench's memory until it runs a program: it starts the program
  // in a process of its own and becomes the guard (a program of its own), which stays
  // between the two. The program goes on from here, and its start or its failure to start
  // reaches the starter as if it were this child.
  const std::string& Program = GuardProgram();
  const pid_t Guard = ::getpid();
  // The guard takes the program's orphans from the program's first instruction on: the
  // setting outlives the guard's exec, and the program may start children before that exec.
  if (!Program.empty()) ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t Child = Program.empty() ? -1 : ::fork();
  if (Child > 0) {
    char Workbench[24];
    char Started[24];
    Decimal(Parent, Workbench);
    Decimal(Child, Started);
    char* const Arguments[] = {const_cast<char*>("zarn-guard"), Workbench, Started, nullptr};
    ::execve(Program.c_str(), Arguments, environ);
    // No guard after all: the program must not run unwatched.
    ::kill(Child, SIGKILL);
    ::_exit(127);
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (Child == 0 && ::getppid() != Guard) ::_exit(127);
}

QList<pid_t> TProcessGuard::Carrying(const QByteArray& Token) {
  QList<pid_t> Found;
  ForEachMarked([&](pid_t Pid, const QByteArray& Mark) {
    if (Mark == Token) Found << Pid;
  });
  return Found;
}

int TProcessGuard::EndLeftovers() {
  QList<pid_t> Stale;
  ForEachMarked([&](pid_t Pid, const QByteArray& Mark) {
    // "<pid>.<start time>.<serial>": the workbench that started it, and whether it still runs.
    const qsizetype Last = Mark.lastIndexOf('.');
    if (Last > 0 && !StampAlive(Mark.left(Last))) Stale << Pid;
  });
  KillMarked(Stale);
  if (!Stale.isEmpty()) ReapKilled();
  return static_cast<int>(Stale.size());
}

void TProcessGuard::End() {
  if (FRoot > 0) ::kill(-FRoot, SIGKILL);
  // Rounds until nothing carries the mark: a process killed while it forked leaves a child
  // that the next round finds. A killed process shows no environment once it has ended.
  for (int Round = 0; Round < 200; ++Round) {
    QList<pid_t> Found = Carrying(FToken);
    if (Found.isEmpty()) break;
    // The root is its starter's to reap; it is killed only while it still carries the mark
    // (once reaped, its number may be another process's).
    if (FRoot > 0 && Found.removeAll(FRoot) > 0) ::kill(FRoot, SIGKILL);
    KillMarked(Found);
    const timespec Pause{0, 1'000'000};
    ::nanosleep(&Pause, nullptr);
  }
  ReapKilled();
}
