// A small client of the built zarn-lsp for the tests: it starts the server, frames and sends
// messages, and reads the server's messages as they come, keeping the notifications.
#pragma once

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <functional>
#include <vector>

// Runs the server as a child process and speaks JSON-RPC with it over its standard input and
// output. Outgoing messages are framed and written at once. Incoming bytes gather in FBuffer,
// ReadFrames cuts them into objects in FMessages, and Wait hands out the first one a caller's
// condition accepts. Output is parsed only inside Wait and ExitStatus, so messages nobody asked
// for stay stored in order of arrival. Initialize does the opening handshake and belongs before
// the other protocol calls.
class TLspClient {
 public:
  static QString ServerPath() {
    return QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath(QStringLiteral("zarn-lsp"));
  }

  explicit TLspClient(
      const QStringList& Arguments = {},
      const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment()) {
    FProcess.setProcessEnvironment(Environment);
    FProcess.start(ServerPath(), Arguments);
    // A failed start marks the test as failed but construction goes on, since the ASSERT macros
    // return and cannot be used in a constructor.
    EXPECT_TRUE(FProcess.waitForStarted(10000)) << FProcess.errorString().toStdString();
  }
  ~TLspClient() {
    // A server still running is killed rather than asked to shut down, so a test that stops early
    // leaves no process behind.
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(10000);
    }
  }

  // Initializes with the given capabilities and options; returns the result.
  QJsonObject Initialize(const QJsonObject& Capabilities = {}, const QJsonObject& Options = {}) {
    QJsonObject Params{{QStringLiteral("capabilities"), Capabilities}};
    // Empty options leave the key out altogether, so the server sees none rather than an empty
    // object.
    if (!Options.isEmpty()) Params.insert(QStringLiteral("initializationOptions"), Options);
    const QJsonObject Answer = Call(QStringLiteral("initialize"), Params);
    // The protocol wants this after the answer to initialize; Call has blocked until that answer
    // or its timeout.
    Notify(QStringLiteral("initialized"), QJsonObject{});
    return Answer.value(QStringLiteral("result")).toObject();
  }

  // Writes the bytes as they are, so a test can also send broken frames or a frame in pieces. The
  // wait pushes the data out without a running event loop.
  void SendRaw(const QByteArray& Bytes) {
    FProcess.write(Bytes);
    FProcess.waitForBytesWritten(30000);
  }
  static QByteArray Frame(const QJsonObject& Message) {
    // The length counts the bytes of the UTF-8 body, not its characters: {"id":1} is sent with
    // Content-Length 8.
    const QByteArray Body = QJsonDocument(Message).toJson(QJsonDocument::Compact);
    return "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
  }
  void Send(const QJsonObject& Message) { SendRaw(Frame(Message)); }
  static QJsonObject RequestMessage(int Id, const QString& Method, const QJsonValue& Params) {
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), Id},
            {QStringLiteral("method"), Method},
            {QStringLiteral("params"), Params}};
  }
  int Request(const QString& Method, const QJsonValue& Params = QJsonObject{}) {
    // Ids start at 1 and are not reused within a client, which lets Response tell the answers
    // apart.
    const int Id = ++FLastId;
    Send(RequestMessage(Id, Method, Params));
    return Id;
  }
  void Notify(const QString& Method, const QJsonValue& Params = QJsonObject{}) {
    Send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
          {QStringLiteral("method"), Method},
          {QStringLiteral("params"), Params}});
  }
  // The whole response (with "result" or "error") to request Id; empty on a timeout.
  QJsonObject Response(const QJsonValue& Id, int TimeoutMs = 60000) {
    return Wait(
        [&Id](const QJsonObject& M) {
          // A request from the server carries an id too, possibly the same number; only a response
          // has no method.
          return !M.contains(QStringLiteral("method")) && M.value(QStringLiteral("id")) == Id;
        },
        TimeoutMs);
  }
  QJsonObject Call(const QString& Method, const QJsonValue& Params = QJsonObject{}) {
    return Response(Request(Method, Params));
  }
  QJsonValue Result(const QString& Method, const QJsonValue& Params = QJsonObject{}) {
    const QJsonObject Answer = Call(Method, Params);
    // An error answer and a timeout both lack a result: the test is marked as failed and the value
    // returned is undefined.
    EXPECT_TRUE(Answer.contains(QStringLiteral("result")))
        << Method.toStdString() << ": " << QJsonDocument(Answer).toJson().toStdString();
    return Answer.value(QStringLiteral("result"));
  }

  // The first message read (now or before) that Match accepts; it is taken from the store.
  QJsonObject Wait(const std::function<bool(const QJsonObject&)>& Match, int TimeoutMs = 60000) {
    // One deadline covers the whole wait, so a stream of unrelated messages cannot prolong it.
    const QDeadlineTimer Deadline(TimeoutMs);
    for (;;) {
      for (std::size_t I = 0; I < FMessages.size(); ++I) {
        if (!Match(FMessages[I])) continue;
        const QJsonObject Found = FMessages[I];
        FMessages.erase(FMessages.begin() + static_cast<std::ptrdiff_t>(I));
        return Found;
      }
      // The time is checked after the store, so a message already read is found even when no time
      // is left. New bytes may hold only part of a message, hence the loop.
      if (Deadline.hasExpired() || !ReadMore(static_cast<int>(Deadline.remainingTime()))) return {};
    }
  }
  // The diagnostics published for Uri (for its version Version when not -1), waiting for them.
  QJsonArray Diagnostics(const QString& Uri, int Version = -1, int TimeoutMs = 60000) {
    // Takes the oldest match: without a version, diagnostics published before the latest change
    // may be the ones returned.
    const QJsonObject Message = Wait(
        [&](const QJsonObject& M) {
          const QJsonObject P = M.value(QStringLiteral("params")).toObject();
          return M.value(QStringLiteral("method")) ==
                     QLatin1String("textDocument/publishDiagnostics") &&
                 P.value(QStringLiteral("uri")).toString() == Uri &&
                 (Version < 0 || P.value(QStringLiteral("version")).toInt() == Version);
        },
        TimeoutMs);
    // Only a missing message fails here; an empty list of diagnostics is a valid answer.
    EXPECT_FALSE(Message.isEmpty()) << "no diagnostics for " << Uri.toStdString();
    return Message.value(QStringLiteral("params"))
        .toObject()
        .value(QStringLiteral("diagnostics"))
        .toArray();
  }
  // The messages read and not taken yet.
  std::vector<QJsonObject>& Messages() { return FMessages; }

  void Open(const QString& Uri, const QString& Language, const QByteArray& Text, int Version = 1) {
    Notify(QStringLiteral("textDocument/didOpen"),
           QJsonObject{{QStringLiteral("textDocument"),
                        QJsonObject{{QStringLiteral("uri"), Uri},
                                    {QStringLiteral("languageId"), Language},
                                    {QStringLiteral("version"), Version},
                                    {QStringLiteral("text"), QString::fromUtf8(Text)}}}});
  }
  void OpenFile(const QString& Path) {
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
    // Only the ending .l selects lex; any other name is opened as yacc.
    Open(Uri(Path),
         Path.endsWith(QLatin1String(".l")) ? QStringLiteral("lex") : QStringLiteral("yacc"),
         File.readAll());
  }
  static QString Uri(const QString& Path) {
    // Diagnostics compares URIs as strings, so a path is made absolute, cleaned and encoded the
    // same way each time: a/../b.y and b.y give one URI.
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(Path).absoluteFilePath()))
        .toString(QUrl::FullyEncoded);
  }
  // Line and Character count from 0, as the protocol does.
  static QJsonObject At(const QString& Uri, int Line, int Character) {
    return {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), Uri}}},
            {QStringLiteral("position"), QJsonObject{{QStringLiteral("line"), Line},
                                                     {QStringLiteral("character"), Character}}}};
  }

  void CloseInput() { FProcess.closeWriteChannel(); }
  // The exit status once the server ended by itself (-1: it did not, or it crashed).
  int ExitStatus(int TimeoutMs = 30000) {
    while (FProcess.state() != QProcess::NotRunning && FProcess.waitForFinished(TimeoutMs)) {
    }
    if (FProcess.state() != QProcess::NotRunning) return -1;
    // What the server wrote just before it ended is still unread; this puts it in the store for
    // later calls.
    ReadFrames();
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
  }
  QProcess& Process() { return FProcess; }

 private:
  bool ReadMore(int TimeoutMs) {
    // Bytes already buffered raise no new signal, so they are looked for before waiting. The wait
    // is at least 1 ms, because Qt takes a negative timeout as no limit.
    if (FProcess.bytesAvailable() == 0 && !FProcess.waitForReadyRead(std::max(TimeoutMs, 1)))
      return false;
    ReadFrames();
    return true;
  }
  // Splits what arrived into messages, strictly: every frame must be well formed.
  void ReadFrames() {
    FBuffer += FProcess.readAllStandardOutput();
    for (;;) {
      const qsizetype HeaderEnd = FBuffer.indexOf("\r\n\r\n");
      if (HeaderEnd < 0) return;
      const QByteArray Header = FBuffer.left(HeaderEnd);
      EXPECT_TRUE(Header.startsWith("Content-Length: ")) << Header.toStdString();
      // The number starts after the 16 characters of "Content-Length: ".
      const qsizetype Length = Header.mid(16).toLongLong();
      // An incomplete frame stays in the buffer until more arrives. With a header of 17 bytes and
      // a length of 8, the frame needs 17 + 4 + 8 = 29 bytes.
      if (FBuffer.size() < HeaderEnd + 4 + Length) return;
      QJsonParseError Error;
      const QJsonDocument Document =
          QJsonDocument::fromJson(FBuffer.mid(HeaderEnd + 4, Length), &Error);
      EXPECT_EQ(Error.error, QJsonParseError::NoError);
      FMessages.push_back(Document.object());
      // Drops just this frame; the next one may have come in the same read.
      FBuffer.remove(0, HeaderEnd + 4 + Length);
    }
  }

  QProcess FProcess;
  // Bytes not yet cut into messages; between reads it begins at the start of a frame.
  QByteArray FBuffer;
  std::vector<QJsonObject> FMessages;
  int FLastId = 0;
};
