// zarn-guard: stands between the workbench and a program it started, so that nothing the
// program starts outlives the workbench.
//
//   zarn-guard WORKBENCH-PID PROGRAM-PID
//
// The workbench's started child forks the program and then becomes this program, with the
// program as its only child. It is the subreaper of everything the program starts (orphans
// come here and are reaped as they end, also those in a session of their own), and it ends
// with the program's exit status or by the program's signal. When the workbench dies (the
// system tells it with a signal), it kills every process below it at once, reaps them and
// ends. Termination signals sent to it are passed on to the program. It holds no descriptor:
// the program's streams and terminals are the program's alone.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "GuardSignal.h"

namespace {

// Signals passed on to the program as they come.
constexpr int Forwarded[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGWINCH};

// The parent of a running process, from its stat; 0 when it is gone.
pid_t ParentOf(const char* Pid) {
  char Path[64];
  std::snprintf(Path, sizeof Path, "/proc/%s/stat", Pid);
  const int Fd = ::open(Path, O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return 0;
  char Text[1024];
  ssize_t Got;
  do Got = ::read(Fd, Text, sizeof Text - 1);
  while (Got < 0 && errno == EINTR);
  ::close(Fd);
  if (Got <= 0) return 0;
  Text[Got] = '\0';
  // "pid (command) S ppid ...": the command may hold anything, so from its last ')'.
  const char* Close = std::strrchr(Text, ')');
  if (!Close || Close + 4 >= Text + Got) return 0;
  return static_cast<pid_t>(std::strtol(Close + 4, nullptr, 10));
}

struct TLink {
  pid_t Pid;
  pid_t Parent;
};

std::vector<TLink> ReadLinks() {
  std::vector<TLink> Links;
  const int Proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Proc < 0) return Links;
  alignas(8) char Buffer[32768];
  for (;;) {
    const long Got = ::syscall(SYS_getdents64, Proc, Buffer, sizeof Buffer);
    if (Got <= 0) break;
    for (long At = 0; At < Got;) {
      // struct linux_dirent64: inode (8), offset (8), length (2), type (1), name.
      unsigned short Length;
      std::memcpy(&Length, Buffer + At + 16, sizeof Length);
      const char* Name = Buffer + At + 19;
      At += Length;
      char* End = nullptr;
      const long Pid = std::strtol(Name, &End, 10);
      if (Pid <= 0 || *End != '\0') continue;
      if (const pid_t Parent = ParentOf(Name); Parent > 0)
        Links.push_back({static_cast<pid_t>(Pid), Parent});
    }
  }
  ::close(Proc);
  return Links;
}

// Kills every process below this one, all at once (a parent and its children alike, so none
// has the time to start another); returns how many it found.
int KillDescendants() {
  std::vector<TLink> Links = ReadLinks();
  const pid_t Self = ::getpid();
  // The descendants gather at the front, level by level.
  size_t Found = 0;
  for (bool More = true; More;) {
    More = false;
    for (size_t I = Found; I < Links.size(); ++I) {
      bool Descends = Links[I].Parent == Self;
      for (size_t J = 0; J < Found && !Descends; ++J) Descends = Links[I].Parent == Links[J].Pid;
      if (!Descends) continue;
      std::swap(Links[I], Links[Found++]);
      More = true;
    }
  }
  for (size_t I = 0; I < Found; ++I) ::kill(Links[I].Pid, SIGKILL);
  return static_cast<int>(Found);
}

// Ends everything below and reaps it, until no child is left; a program reaped here leaves its
// status in Status.
void EndBelow(pid_t Program, int& Status, bool& Ended) {
  for (;;) {
    // No child left, none below: every process below whose parent ended has come here.
    siginfo_t Peek{};
    if (::waitid(P_ALL, 0, &Peek, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD) return;
    const int Found = KillDescendants();
    int Got = 0;
    const pid_t Reaped = ::waitpid(-1, &Got, Found > 0 ? 0 : WNOHANG);
    if (Reaped == Program) {
      Status = Got;
      Ended = true;
    }
    if (Reaped < 0 && errno == ECHILD) {
      if (Found == 0) return;
    } else if (Reaped == 0) {
      // A child not seen in /proc a moment ago: look again shortly.
      const timespec Pause{0, 1'000'000};
      ::nanosleep(&Pause, nullptr);
    }
  }
}

// Ends as the program ended: with its exit status, or by the same signal (without a core of
// its own).
[[noreturn]] void EndAs(int Status) {
  if (WIFSIGNALED(Status)) {
    const int Signal = WTERMSIG(Status);
    const rlimit NoCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &NoCore);
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    ::sigaction(Signal, &Default, nullptr);
    sigset_t Only;
    sigemptyset(&Only);
    sigaddset(&Only, Signal);
    ::kill(::getpid(), Signal);
    ::sigprocmask(SIG_UNBLOCK, &Only, nullptr);
    ::_exit(128 + Signal);
  }
  ::_exit(WIFEXITED(Status) ? WEXITSTATUS(Status) : 127);
}

}  // namespace

int main(int Count, char** Arguments) {
  if (Count == 2 && std::strcmp(Arguments[1], "--help") == 0) {
    std::puts(
        "Usage: zarn-guard WORKBENCH-PID PROGRAM-PID\n"
        "Started by the workbench between itself and a program it runs: ends every process\n"
        "the program started when the workbench ends, and ends as the program ended.");
    return 0;
  }
  if (Count != 3) {
    std::fputs("zarn-guard: started by the workbench only (see --help)\n", stderr);
    return 2;
  }
  const pid_t Workbench = static_cast<pid_t>(std::atol(Arguments[1]));
  const pid_t Program = static_cast<pid_t>(std::atol(Arguments[2]));
  // The program must be this one's child, or there is nothing to guard.
  if (Workbench <= 0 || Program <= 0 || ParentOf(Arguments[2]) != ::getpid()) {
    std::fputs("zarn-guard: started by the workbench only (see --help)\n", stderr);
    return 2;
  }

  sigset_t Watched;
  sigemptyset(&Watched);
  for (const int Signal : Forwarded) sigaddset(&Watched, Signal);
  for (const int Signal : {SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGALRM})
    sigaddset(&Watched, Signal);
  sigaddset(&Watched, GuardDeathSignal());
  ::sigprocmask(SIG_BLOCK, &Watched, nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  ::prctl(PR_SET_PDEATHSIG, GuardDeathSignal());
  // Nothing of the workbench's stays open here.
  if (::syscall(SYS_close_range, 0U, ~0U, 0U) != 0)
    for (int Fd = 0; Fd < 1024; ++Fd) ::close(Fd);
  if (::chdir("/") != 0) {
    // The folder the program runs in is held by the program alone either way.
  }

  int Status = 0;
  bool Ended = false;
  for (;;) {
    // The program, or an orphan that came here and ended by itself.
    for (;;) {
      int Got = 0;
      const pid_t Reaped = ::waitpid(-1, &Got, WNOHANG);
      if (Reaped <= 0) break;
      if (Reaped == Program) {
        Status = Got;
        Ended = true;
      }
    }
    if (Ended) {
      // What the program left running ends with it.
      EndBelow(Program, Status, Ended);
      EndAs(Status);
    }
    if (::getppid() != Workbench) {
      // The workbench is gone: everything below goes with it.
      EndBelow(Program, Status, Ended);
      return 128 + SIGKILL;
    }
    siginfo_t Info{};
    const int Signal = ::sigwaitinfo(&Watched, &Info);
    for (const int Passed : Forwarded)
      if (Signal == Passed) ::kill(Program, Signal);
  }
}
