// zarn-lsp as a process among processes: the client closing its end ends the server and the
// generator it started; a client that never reads finds the server waiting, not growing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <fstream>

#include "LspClient.h"

namespace {

// A generator that never ends: the stand-in's "hang" writes its process id and waits.
QString HangingGenerators(const QTemporaryDir& Dir) {
  for (const char* Tool : {"lex", "yacc"}) {
    const QString Path = Dir.filePath(QString::fromLatin1(Tool));
    std::ofstream(Path.toStdString())
        << "#!/bin/sh\nZARN_FAKEGEN=hang exec '" << ZARN_FAKEGEN_PATH << "' \"$@\"\n";
    QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return Dir.path();
}

// Polls Ready until it holds or TimeoutMs pass.
bool WaitUntil(const std::function<bool()>& Ready, int TimeoutMs) {
  const QDeadlineTimer Deadline(TimeoutMs);
  while (!Ready()) {
    if (Deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

// The generator a check started, as its private folder in Temp tells: its process id, or 0.
pid_t RunningGenerator(const QTemporaryDir& Temp, QString& Folder) {
  QDirIterator It(Temp.path(), {QStringLiteral("fakegen.pid")}, QDir::Files,
                  QDirIterator::Subdirectories);
  if (!It.hasNext()) return 0;
  const QString PidFile = It.next();
  QFile File(PidFile);
  if (!File.open(QIODevice::ReadOnly)) return 0;
  Folder = QFileInfo(PidFile).path();
  return static_cast<pid_t>(File.readAll().trimmed().toInt());
}

bool Gone(pid_t Pid) {
  std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string Number, Name, State;
  return !(Stat >> Number >> Name >> State) || State == "Z";  // a zombie until it is reaped
}

// A check still running is ended by a newer change; the client closing its end ends the
// server and the generator it started, and their private folders go.
TEST(LspProcess, ChangesAndTheEndOfTheInputEndTheGenerators) {
  QTemporaryDir Generators, Temp;
  ASSERT_TRUE(Generators.isValid() && Temp.isValid());
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QStringLiteral("TMPDIR"), Temp.path());
  TLspClient Client({QStringLiteral("--generator-dir=") + HangingGenerators(Generators)},
                    Environment);
  Client.Initialize({}, QJsonObject{{QStringLiteral("checkDelayMs"), 0}});
  const QString Uri = QStringLiteral("file:///nowhere/hang.y");
  Client.Open(Uri, QStringLiteral("yacc"), "%%\ne : ;\n");
  QString Folder;
  pid_t First = 0;
  ASSERT_TRUE(WaitUntil([&] { return (First = RunningGenerator(Temp, Folder)) > 0; }, 30000));
  EXPECT_TRUE(Folder.contains(QStringLiteral("/zarn-check-"))) << Folder.toStdString();
  ASSERT_FALSE(Gone(First));

  Client.Notify(
      QStringLiteral("textDocument/didChange"),
      QJsonObject{{QStringLiteral("textDocument"),
                   QJsonObject{{QStringLiteral("uri"), Uri}, {QStringLiteral("version"), 2}}},
                  {QStringLiteral("contentChanges"),
                   QJsonArray{QJsonObject{{QStringLiteral("text"), "%%\nf : ;\n"}}}}});
  pid_t Second = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        Second = RunningGenerator(Temp, Folder);
        return Gone(First) && Second > 0 && Second != First;
      },
      30000));

  Client.CloseInput();
  EXPECT_EQ(Client.ExitStatus(), 1);
  EXPECT_TRUE(WaitUntil([&] { return Gone(Second); }, 10000));
  EXPECT_TRUE(QDir(Temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  // No diagnostics were published for a check that never ended.
  for (const QJsonObject& M : Client.Messages())
    EXPECT_NE(M.value(QStringLiteral("method")), QLatin1String("textDocument/publishDiagnostics"));
}

// Ended by a signal, as an editor ends a server that does not answer, the server still ends
// the generator it started.
TEST(LspProcess, ASignalEndsTheServerAndItsGenerator) {
  for (int Signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(Signal);
    QTemporaryDir Generators, Temp;
    ASSERT_TRUE(Generators.isValid() && Temp.isValid());
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("TMPDIR"), Temp.path());
    TLspClient Client({QStringLiteral("--generator-dir=") + HangingGenerators(Generators)},
                      Environment);
    Client.Initialize({}, QJsonObject{{QStringLiteral("checkDelayMs"), 0}});
    Client.Open(QStringLiteral("untitled:hang"), QStringLiteral("lex"), "%%\nx ;\n");
    QString Folder;
    pid_t Generator = 0;
    ASSERT_TRUE(WaitUntil([&] { return (Generator = RunningGenerator(Temp, Folder)) > 0; }, 30000));
    ::kill(static_cast<pid_t>(Client.Process().processId()), Signal);
    EXPECT_EQ(Client.ExitStatus(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Gone(Generator); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(Folder));
  }
}

long ResidentKiB(pid_t Pid) {
  std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
  std::string Word;
  while (Status >> Word)
    if (Word == "VmRSS:") {
      long KiB = 0;
      Status >> KiB;
      return KiB;
    }
  return -1;
}

long CpuTicks(pid_t Pid) {
  std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string Line;
  std::getline(Stat, Line);
  std::istringstream Fields(Line.substr(Line.rfind(')') + 2));
  std::string Field;
  long Ticks = 0;
  for (int I = 3; I <= 15 && Fields >> Field; ++I)
    if (I == 14 || I == 15) Ticks += std::stol(Field);
  return Ticks;
}

TEST(LspProcess, AClientThatNeverReadsKeepsTheServerBounded) {
  int In[2], Out[2];
  ASSERT_EQ(::pipe(In), 0);
  ASSERT_EQ(::pipe(Out), 0);
  const std::string Server = TLspClient::ServerPath().toStdString();
  const pid_t Pid = ::fork();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    ::dup2(In[0], 0);
    ::dup2(Out[1], 1);
    ::close(In[1]);
    ::close(Out[0]);
    // Under AddressSanitizer freed memory is held back for a while: keep that small, so that
    // what is measured is what the server keeps.
    std::string Asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    Asan += ":quarantine_size_mb=4:thread_local_quarantine_size_kb=64";
    ::setenv("ASAN_OPTIONS", Asan.c_str(), 1);
    ::execl(Server.c_str(), Server.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(In[0]);
  ::close(Out[1]);
  const auto Write = [&](const QJsonObject& Message) {
    const QByteArray Frame = TLspClient::Frame(Message);
    for (qsizetype Done = 0; Done < Frame.size();) {
      const ssize_t Wrote =
          ::write(In[1], Frame.constData() + Done, static_cast<size_t>(Frame.size() - Done));
      ASSERT_GT(Wrote, 0);
      Done += Wrote;
    }
  };
  // About 0.8 MB of tokens per answer, 300 answers: far more than the server may hold.
  QByteArray Source = "%token A B C\n%%\n";
  for (int Line = 0; Line < 10000; ++Line) Source += "e : A B C e 'x' ;\n";
  Write(TLspClient::RequestMessage(1, QStringLiteral("initialize"),
                                   QJsonObject{{QStringLiteral("capabilities"), QJsonObject{}}}));
  Write({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
         {QStringLiteral("method"), QStringLiteral("textDocument/didOpen")},
         {QStringLiteral("params"),
          QJsonObject{{QStringLiteral("textDocument"),
                       QJsonObject{{QStringLiteral("uri"), QStringLiteral("untitled:big")},
                                   {QStringLiteral("languageId"), QStringLiteral("yacc")},
                                   {QStringLiteral("version"), 1},
                                   {QStringLiteral("text"), QString::fromUtf8(Source)}}}}}});
  constexpr int Requests = 300;
  for (int Id = 2; Id < Requests + 2; ++Id)
    Write(TLspClient::RequestMessage(
        Id, QStringLiteral("textDocument/semanticTokens/full"),
        QJsonObject{{QStringLiteral("textDocument"),
                     QJsonObject{{QStringLiteral("uri"), QStringLiteral("untitled:big")}}}}));
  // Until the server stops working (it waits for the client), its memory stays bounded.
  long Peak = 0;
  long LastTicks = -1;
  int Still = 0;
  const QDeadlineTimer Deadline(60000);
  while (Still < 25 && !Deadline.hasExpired()) {
    Peak = std::max(Peak, ResidentKiB(Pid));
    const long Ticks = CpuTicks(Pid);
    Still = Ticks == LastTicks ? Still + 1 : 0;
    LastTicks = Ticks;
    QThread::msleep(20);
  }
  EXPECT_LT(Peak, 200 * 1024) << "KiB";
  // Read now: every request is answered.
  QByteArray Buffer;
  int Answers = 0;
  qsizetype Total = 0;
  char Chunk[1 << 16];
  while (Answers < Requests + 1) {
    pollfd Poll{Out[0], POLLIN, 0};
    ASSERT_GT(::poll(&Poll, 1, 60000), 0) << Answers << " answers";
    const ssize_t Got = ::read(Out[0], Chunk, sizeof Chunk);
    ASSERT_GT(Got, 0);
    Total += Got;
    Buffer.append(Chunk, Got);
    for (;;) {
      const qsizetype End = Buffer.indexOf("\r\n\r\n");
      if (End < 0) break;
      const qsizetype Length = Buffer.mid(16, End - 16).toLongLong();
      if (Buffer.size() < End + 4 + Length) break;
      Answers += Buffer.mid(End + 4, 40).contains("\"id\":");
      Buffer.remove(0, End + 4 + Length);
    }
  }
  EXPECT_GT(Total, qsizetype{200} * 1024 * 1024);  // more than the server was allowed to hold
  ::close(In[1]);
  int Status = 0;
  ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
  EXPECT_TRUE(WIFEXITED(Status));
  ::close(Out[0]);
}

}  // namespace
