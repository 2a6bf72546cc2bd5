// The protocol's base layer: messages framed by a "Content-Length" header, read from one file
// descriptor and written to another by threads of their own, so that a client slow to read or
// to write never blocks the server's work. Both directions are bounded: the reader stops
// reading while the server has not taken what it read, and the writer keeps at most a bounded
// backlog, replacing a queued notification by a newer one of the same key.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Splits a byte stream into message bodies. Never throws; a fault is reported as a frame with
// an error, and the reader goes on at the next header.
class TFrameReader {
 public:
  struct TFrame {
    QByteArray Body;
    std::string Error;  // empty for a good frame; else why it was dropped
  };

  explicit TFrameReader(std::size_t MaxBody) : FMaxBody(MaxBody) {}
  // Takes Bytes and appends each frame completed by them to Frames.
  void Feed(const char* Bytes, std::size_t Size, std::vector<TFrame>& Frames);
  // Whether the stream ended inside a message.
  bool Pending() const { return !FHeader.empty() || FState != sHeader; }

 private:
  enum TState { sHeader, sBody, sSkip };
  bool ParseHeader(std::string& Error);

  std::size_t FMaxBody;
  TState FState = sHeader;
  std::string FHeader;  // the header lines read so far
  QByteArray FBody;
  std::size_t FLength = 0;     // of the body being read or skipped
  std::size_t FRemaining = 0;  // of the body being skipped
};

// Reads frames from InputFd and writes frames to OutputFd on two threads. Frames reach the
// server through Received on the thread the channel lives on.
class TStdioChannel : public QObject {
  Q_OBJECT
 public:
  static constexpr std::size_t MaxMessage = 128u * 1024 * 1024;
  // The writer's backlog beyond which the server is asked to wait (Congested) and below which
  // it may go on.
  static constexpr std::size_t HighWater = 32u * 1024 * 1024;
  static constexpr std::size_t LowWater = 8u * 1024 * 1024;

  TStdioChannel(int InputFd, int OutputFd, QObject* Parent = nullptr);
  ~TStdioChannel() override;

  void Start();
  // The frames read so far, handed over once; the reader goes on reading.
  std::vector<TFrameReader::TFrame> Take();
  // Queues Body as a frame. A non-empty Key replaces a frame with the same key still queued.
  void Send(const QByteArray& Body, const QString& Key = {});
  std::size_t Backlog() const { return FBacklog.load(); }
  bool Congested() const { return FBacklog.load() > HighWater; }
  // Waits at most TimeoutMs for the backlog to be written; false if it was not.
  bool Flush(int TimeoutMs);
  // Stops both threads (a read or write in progress ends within their poll interval).
  void Stop();

 Q_SIGNALS:
  // Queued from the reader thread: frames are waiting in Take.
  void Received();
  // The input ended (the client closed its end, or reading failed).
  void InputEnded();
  // Writing failed: the client no longer reads.
  void OutputFailed();
  // The backlog fell below LowWater after Congested.
  void Drained();

 private:
  void ReadLoop();
  void WriteLoop();

  struct TQueued {
    QByteArray Frame;
    QString Key;
  };

  int FInputFd;
  int FOutputFd;
  std::atomic<bool> FStop{false};
  std::thread FReader;
  std::thread FWriter;

  std::mutex FInLock;
  std::condition_variable FInSpace;
  std::vector<TFrameReader::TFrame> FIn;
  std::size_t FInBytes = 0;
  bool FInSignalled = false;

  std::mutex FOutLock;
  std::condition_variable FOutReady;
  std::condition_variable FOutEmpty;
  std::deque<TQueued> FOut;
  std::atomic<std::size_t> FBacklog{0};
  bool FWasCongested = false;
  bool FWriting = false;
};
