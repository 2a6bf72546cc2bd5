/*
 * Cuts a byte stream into length-prefixed frames and moves frames between two descriptors and the
 * server's thread. The reader thread feeds what it reads to a TFrameReader, puts the frames in FIn
 * and posts Received; Take empties FIn and lets a waiting reader go on. Send queues a frame in
 * FOut, which the writer thread takes from the front and writes out. Each direction has its own
 * lock, and signals are posted to the channel's thread, never called from the two loops directly.
 */
#include "LspTransport.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The error text in Feed spells this number out, so the two have to change together.
constexpr std::size_t MaxHeader = 8192;
// The reader stops while this much it read is still to be taken.
constexpr std::size_t InLimit = 64u * 1024 * 1024;
// The longest a loop waits in poll before it looks at FStop again.
constexpr int PollMs = 100;

// Changes ASCII letters only and keeps the length, so ParseHeader can use an offset found in the
// lowered line on the original one.
std::string Lower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Text;
}

std::string Trimmed(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\r'))
    Text.remove_suffix(1);
  return std::string(Text);
}

}  // namespace

// The header block read so far (without its blank line): the last Content-Length field gives
// the body's length; lines that are no header field are a fault, but a good Content-Length
// after them still frames the message, so that the stream resynchronises.
bool TFrameReader::ParseHeader(std::string& Error) {
  bool Found = false;
  bool Junk = false;
  std::size_t Length = 0;
  std::size_t Begin = 0;
  while (Begin <= FHeader.size()) {
    std::size_t End = FHeader.find('\n', Begin);
    if (End == std::string::npos) End = FHeader.size();
    const std::string Line = Trimmed(std::string_view(FHeader).substr(Begin, End - Begin));
    Begin = End + 1;
    if (Line.empty()) continue;
    const std::string Low = Lower(Line);
    // The last match in the line is taken, so a header glued to stray bytes is still found:
    // "abcContent-Length: 12" gives Field 3, the value 12 and Junk.
    const std::size_t Field = Low.rfind("content-length:");
    if (Field == std::string::npos) {
      if (Line.find(':') == std::string::npos) Junk = true;
      continue;
    }
    if (Field != 0) Junk = true;
    const std::string Value = Trimmed(std::string_view(Line).substr(Field + 15));
    // Fifteen digits at most always fit the 64 bits of stoull, which would otherwise throw on
    // overflow.
    if (Value.empty() || Value.size() > 15 ||
        !std::all_of(Value.begin(), Value.end(), [](char C) { return C >= '0' && C <= '9'; })) {
      Error = "the header's Content-Length is not a number: " + Value.substr(0, 40);
      Found = false;
      continue;
    }
    Length = std::stoull(Value);
    Found = true;
    // A good length clears the fault of a bad one before it, while a bad one after a good one
    // resets Found: the last field decides.
    Error.clear();
  }
  if (!Found) {
    if (Error.empty()) Error = "a message without a Content-Length header";
    return false;
  }
  // Here Error is set although the result is true: Feed reports the junk as a frame of its own and
  // still reads the body that follows.
  if (Junk) Error = "bytes that are no header before a message";
  FLength = Length;
  return true;
}

void TFrameReader::Feed(const char* Bytes, std::size_t Size, std::vector<TFrame>& Frames) {
  std::size_t At = 0;
  while (At < Size) {
    if (FState == sHeader) {
      const char C = Bytes[At++];
      FHeader += C;
      const bool Ended = FHeader.ends_with("\r\n\r\n") || FHeader.ends_with("\n\n");
      if (!Ended) {
        // The header is cut to its last 64 bytes and the state stays sHeader, so an endless run of
        // junk costs bounded memory and gives one error for every further 8129 bytes.
        if (FHeader.size() > MaxHeader) {
          Frames.push_back({{}, "a header longer than 8192 bytes"});
          // Keep the tail, where the next header may already begin.
          FHeader.erase(0, FHeader.size() - 64);
        }
        continue;
      }
      std::string Error;
      const bool Good = ParseHeader(Error);
      FHeader.clear();
      if (!Error.empty()) Frames.push_back({{}, Error});
      if (!Good) continue;
      // The length is checked before anything is reserved for it. The skipped bytes are still
      // counted off, so that the next header is looked for right after them.
      if (FLength > FMaxBody) {
        Frames.push_back({{},
                          "a message of " + std::to_string(FLength) +
                              " bytes is over the limit of " + std::to_string(FMaxBody) +
                              " bytes; it is skipped"});
        FState = sSkip;
        FRemaining = FLength;
        continue;
      }
      FBody.clear();
      FBody.reserve(static_cast<qsizetype>(FLength));
      FState = sBody;
      // Reported at once, because the body branch below runs only when another byte arrives.
      if (FLength == 0) {
        Frames.push_back({{}, "an empty message"});
        FState = sHeader;
      }
      continue;
    }
    // A body may come in many pieces: for 10 bytes arriving as 4 and 6, Want is 10 and then 6.
    // Bytes beyond Want are left for the next turn of the loop, as the next header.
    const std::size_t Want =
        FState == sSkip ? FRemaining : FLength - static_cast<std::size_t>(FBody.size());
    const std::size_t Take = std::min(Want, Size - At);
    if (FState == sSkip) {
      FRemaining -= Take;
      if (FRemaining == 0) FState = sHeader;
    } else {
      FBody.append(Bytes + At, static_cast<qsizetype>(Take));
      if (static_cast<std::size_t>(FBody.size()) == FLength) {
        Frames.push_back({std::move(FBody), {}});
        FBody = QByteArray();
        FState = sHeader;
      }
    }
    At += Take;
  }
}

TStdioChannel::TStdioChannel(int InputFd, int OutputFd, QObject* Parent)
    : QObject(Parent), FInputFd(InputFd), FOutputFd(OutputFd) {}

// A std::thread destroyed while joinable ends the program, so both are joined first.
TStdioChannel::~TStdioChannel() { Stop(); }

// To be called once: assigning to a thread that is still joinable ends the program too.
void TStdioChannel::Start() {
  FReader = std::thread([this] { ReadLoop(); });
  FWriter = std::thread([this] { WriteLoop(); });
}

void TStdioChannel::Stop() {
  FStop = true;
  FInSpace.notify_all();
  FOutReady.notify_all();
  FOutEmpty.notify_all();
  if (FReader.joinable()) FReader.join();
  if (FWriter.joinable()) FWriter.join();
}

void TStdioChannel::ReadLoop() {
  TFrameReader Reader(MaxMessage);
  std::vector<char> Buffer(1 << 16);
  std::vector<TFrameReader::TFrame> Frames;
  while (!FStop) {
    pollfd Poll{FInputFd, POLLIN, 0};
    const int Ready = ::poll(&Poll, 1, PollMs);
    if (Ready < 0 && errno == EINTR) continue;
    if (Ready == 0) continue;
    ssize_t Got = Ready < 0 ? -1 : ::read(FInputFd, Buffer.data(), Buffer.size());
    if (Got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A read of 0 bytes is the end of the input; it and a lasting error both leave the loop and
    // lead to InputEnded.
    if (Got <= 0) break;
    Frames.clear();
    Reader.Feed(Buffer.data(), static_cast<std::size_t>(Got), Frames);
    if (Frames.empty()) continue;
    std::unique_lock Lock(FInLock);
    for (TFrameReader::TFrame& Frame : Frames) {
      // The 64 added per frame makes error frames, which have no body, count towards InLimit as
      // well.
      FInBytes += static_cast<std::size_t>(Frame.Body.size()) + 64;
      FIn.push_back(std::move(Frame));
    }
    // One Received stands for all frames up to the next Take, which resets the flag under the same
    // lock; a frame added after that posts a new one.
    if (!FInSignalled) {
      FInSignalled = true;
      QMetaObject::invokeMethod(this, &TStdioChannel::Received, Qt::QueuedConnection);
    }
    // Bounded: wait until the server has taken what was read.
    FInSpace.wait(Lock, [this] { return FStop || FInBytes < InLimit; });
  }
  if (!FStop) QMetaObject::invokeMethod(this, &TStdioChannel::InputEnded, Qt::QueuedConnection);
}

std::vector<TFrameReader::TFrame> TStdioChannel::Take() {
  std::vector<TFrameReader::TFrame> Frames;
  {
    std::lock_guard Lock(FInLock);
    Frames.swap(FIn);
    FInBytes = 0;
    FInSignalled = false;
  }
  FInSpace.notify_all();
  return Frames;
}

// A replaced frame keeps its place in the queue but is emptied, and the writer passes over it
// without writing; the new frame goes to the end. The frame being written has already left FOut,
// so it is never replaced.
void TStdioChannel::Send(const QByteArray& Body, const QString& Key) {
  QByteArray Frame = "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body;
  std::lock_guard Lock(FOutLock);
  if (!Key.isEmpty()) {
    for (TQueued& Queued : FOut) {
      if (Queued.Key != Key) continue;
      FBacklog -= static_cast<std::size_t>(Queued.Frame.size());
      Queued.Key.clear();
      Queued.Frame.clear();
    }
  }
  FBacklog += static_cast<std::size_t>(Frame.size());
  // Remembered until the writer has brought the backlog below LowWater, so Drained comes once per
  // congestion and not at each crossing of HighWater.
  if (FBacklog > HighWater) FWasCongested = true;
  FOut.push_back({std::move(Frame), Key});
  FOutReady.notify_one();
}

bool TStdioChannel::Flush(int TimeoutMs) {
  std::unique_lock Lock(FOutLock);
  // An empty queue is not enough: the last frame leaves FOut before its bytes are written, and
  // FWriting covers that time.
  return FOutEmpty.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), [this] {
    return FStop || (FOut.empty() && !FWriting);
  }) && FOut.empty();
}

void TStdioChannel::WriteLoop() {
  for (;;) {
    QByteArray Frame;
    {
      std::unique_lock Lock(FOutLock);
      // Cleared only here, once the frame before is fully written. After a failed write the loop
      // returns with it still set, so Flush does not take the lost frame for a written one.
      FWriting = false;
      FOutEmpty.notify_all();
      FOutReady.wait(Lock, [this] { return FStop || !FOut.empty(); });
      if (FStop) return;
      Frame = std::move(FOut.front().Frame);
      FOut.pop_front();
      FWriting = true;
    }
    // Written in pieces no larger than a pipe takes at once once poll says it has room, so
    // that a write never blocks past the poll and Stop is always heard.
    qsizetype Done = 0;
    while (Done < Frame.size()) {
      if (FStop) return;
      pollfd Poll{FOutputFd, POLLOUT, 0};
      const int Ready = ::poll(&Poll, 1, PollMs);
      if (Ready < 0 && errno == EINTR) continue;
      if (Ready == 0) continue;
      if (Ready < 0 || (Poll.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        QMetaObject::invokeMethod(this, &TStdioChannel::OutputFailed, Qt::QueuedConnection);
        return;
      }
      const std::size_t Piece =
          std::min<std::size_t>(static_cast<std::size_t>(Frame.size() - Done), PIPE_BUF);
      const ssize_t Wrote = ::write(FOutputFd, Frame.constData() + Done, Piece);
      if (Wrote < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (Wrote <= 0) {
        QMetaObject::invokeMethod(this, &TStdioChannel::OutputFailed, Qt::QueuedConnection);
        return;
      }
      // A write may take less than Piece; the rest goes out after another poll.
      Done += Wrote;
    }
    bool Drain = false;
    {
      std::lock_guard Lock(FOutLock);
      // A frame counts in the backlog until its last byte is written, not just while it is queued.
      FBacklog -= static_cast<std::size_t>(Frame.size());
      if (FWasCongested && FBacklog < LowWater) {
        FWasCongested = false;
        Drain = true;
      }
    }
    if (Drain) QMetaObject::invokeMethod(this, &TStdioChannel::Drained, Qt::QueuedConnection);
  }
}
