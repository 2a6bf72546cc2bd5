/*
 * Serves lex and yacc sources to an editor over a JSON-RPC channel. Receive parses incoming frames
 * into FPending, ProcessSome works them off in short slices, and Dispatch routes them to the
 * handlers that Register stored. Open buffers live in FDocuments; requests are answered from their
 * parsed models, often together with the matching scanner or grammar found by PairOf. Edits
 * restart a timer that leads through Enqueue, Pump and StartCheck to a generator run, whose result
 * CheckFinished publishes as diagnostics. FEpoch and Generation tell when remembered pairs, models
 * and check results are out of date.
 */
#include "LspServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "CheckerGrammar.h"
#include "Errors.h"
#include "FileLayer.h"
#include "GrammarChecks.h"
#include "LspCodeActions.h"
#include "SourceBytes.h"

namespace {

// JSON-RPC's and the protocol's error codes.
enum TErrorCode {
  ecParseError = -32700,
  ecInvalidRequest = -32600,
  ecMethodNotFound = -32601,
  ecInvalidParams = -32602,
  ecInternalError = -32603,
  ecServerNotInitialized = -32002,
  ecRequestFailed = -32803,
  ecRequestCancelled = -32800,
};

// A request that cannot be answered, with its code and its reason.
struct TRequestError : std::runtime_error {
  // The reason is stored as UTF-8, and Dispatch turns it back with fromStdString, so text outside
  // ASCII survives the trip through what().
  TRequestError(int Code, const QString& Message)
      : std::runtime_error(Message.toStdString()), Code(Code) {}
  int Code;
};

// Requests kept waiting before the reader is left to fill its own bounded queue.
constexpr std::size_t PendingLimit = 20000;
// The work done in one go before the event loop runs again (timers, checks, new input).
constexpr int SliceMs = 20;
// Handed to each WorkspaceSymbols call together with the one array that all of them append to.
constexpr int WorkspaceSymbolLimit = 1000;

// A bare value cannot be a QJsonDocument, so the id is wrapped in an array. The text also keeps
// types apart: the number 1 gives [1] and the string "1" gives ["1"], so cancelling one does not
// cancel the other.
QString IdKey(const QJsonValue& Id) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{Id}).toJson(QJsonDocument::Compact));
}

// A line on standard error, which a client may never read: a hundred at most, so that a client
// sending fault after fault cannot make the server wait on a full pipe.
void Log(const QString& Text) {
  static int Lines = 0;
  if (++Lines > 100) return;
  const QByteArray Line =
      "zarn-lsp: " + Text.toUtf8() + (Lines == 100 ? "\nzarn-lsp: (no more of these)\n" : "\n");
  std::fwrite(Line.constData(), 1, static_cast<std::size_t>(Line.size()), stderr);
  std::fflush(stderr);
}

// The size is compared first because the subtraction would wrap for a text shorter than the tail,
// and compare would then throw.
bool EndsWith(const std::string& Text, std::string_view Tail) {
  return Text.size() >= Tail.size() &&
         Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// ASCII letters, digits and underscore, whatever the locale. CheckFinished uses it to stretch a
// reported column to a whole word.
bool IsWordByte(unsigned char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}

// Reads a file on disk as zarn-check does: a regular file only, its text without a UTF-8
// byte order mark. False when it cannot be read.
bool ReadDisk(const std::string& Path, std::string& Text, bool& Utf8) {
  // Opening and reading report their failures by throwing. Whatever is thrown becomes a plain
  // false here, so callers treat an unreadable file like a missing one.
  try {
    QByteArray Bytes;
    TFileReader Reader(QByteArray::fromStdString(Path), QString::fromLocal8Bit(Path));
    Reader.ReadAll(Bytes);
    // FileTextOf works on a view of Bytes, which end with this block; the assign below gives the
    // caller a copy of its own.
    const TFileText Source =
        FileTextOf(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
    Text.assign(Source.Text);
    Utf8 = Source.Utf8();
    return true;
  } catch (...) {
    return false;
  }
}

// ReadDisk without the encoding flag, in the shape that PairedSource takes as its reader.
bool ReadDiskText(const std::string& Path, std::string& Text) {
  bool Utf8 = false;
  return ReadDisk(Path, Text, Utf8);
}

// A missing position reads as an empty object whose members are undefined, so it fails the number
// test like a malformed one. The exception reaches Dispatch, which answers with the invalid-params
// code.
TLspPosition PositionOf(const QJsonObject& Params) {
  const QJsonObject Position = Params.value(QStringLiteral("position")).toObject();
  const QJsonValue Line = Position.value(QStringLiteral("line"));
  const QJsonValue Character = Position.value(QStringLiteral("character"));
  if (!Line.isDouble() || !Character.isDouble())
    throw TRequestError(ecInvalidParams, QStringLiteral("the request has no position"));
  return {Line.toInt(), Character.toInt()};
}

// The lenient counterpart of PositionOf, for the ranges of didChange: a notification gets no reply
// to carry an error, so a missing number counts as 0.
TLspPosition PositionJson(const QJsonValue& Value) {
  const QJsonObject Position = Value.toObject();
  return {Position.value(QStringLiteral("line")).toInt(),
          Position.value(QStringLiteral("character")).toInt()};
}

}  // namespace

// One open buffer, owned by FDocuments through a unique_ptr. Its address must stay fixed while it
// is open, because FWaiting and the signal handlers made in DidOpen hold raw pointers to it.
struct TLspServer::TDocument {
  QString Uri;
  std::string Path;  // empty for a URI that is no file
  std::string Name;  // the checked name: the file's, or one made from the URI
  // Decided once in DidOpen. An unsupported document still has its text kept up to date, but it is
  // not checked and DocumentOf refuses requests on it.
  bool Supported = false;
  // True for yacc, false for lex; it picks the parser in ModelOf and the direction of the search
  // in PairOf.
  bool Grammar = true;
  // The client's own number, sent back with the diagnostics. Staleness is judged by Generation
  // instead.
  int Version = 0;
  TLspText Text;
  // Raised by each didChange. It starts at 1 while ModelGeneration starts at 0, and it also tags
  // the check so that a result for older text can be told apart.
  quint64 Generation = 1;
  std::unique_ptr<TGrammarModel> Model;
  quint64 ModelGeneration = 0;
  TGeneratorCheck Check;
  QTimer Timer;
  TCheckInput Input;      // what the running check checks
  bool Checking = false;  // a check of it runs
  TMessageList Warnings;  // the model's warnings on Input
  // The pair found last, valid while nothing changed (FEpoch).
  quint64 PairEpoch = 0;
  // Empty while PairEpoch equals FEpoch means that a search was made and found nothing, which is
  // worth remembering too.
  std::string PairPath;
};

// A file read from disk and parsed, kept in FDisk under its path. Size and Modified record the
// state it was read in; when either differs from the file, DiskSource reads it again.
struct TLspServer::TDiskSource {
  qint64 Size = -1;
  qint64 Modified = 0;
  QString Uri;
  std::string Name;
  TLspText Text;
  std::unique_ptr<TGrammarModel> Model;
};

TLspServer::TLspServer(TStdioChannel& Channel, TLspOptions Options, QObject* Parent)
    : QObject(Parent), FChannel(Channel), FOptions(std::move(Options)) {
  Register();
  connect(&FChannel, &TStdioChannel::Received, this, &TLspServer::Receive);
  // The counterpart of the Congested test in ProcessSome: work that stopped because the client was
  // not reading goes on from here.
  connect(&FChannel, &TStdioChannel::Drained, this, &TLspServer::ProcessSome);
  connect(&FChannel, &TStdioChannel::InputEnded, this, [this] {
    // What was read before the end is still answered.
    Receive();
    ProcessSome();
    // Evaluated after the queue was worked on, so a shutdown read just before the end still counts
    // and gives exit code 0. If an exit message already ended the server, this call does nothing.
    Finish(FShutdown ? 0 : 1);
  });
  connect(&FChannel, &TStdioChannel::OutputFailed, this, [this] {
    Log(QStringLiteral("the client no longer reads; ending"));
    Finish(1);
  });
}

// Defined here, where TDocument and TDiskSource are complete types; the unique_ptr members could
// not delete them from a place that sees just their declarations.
TLspServer::~TLspServer() = default;

// --- Reading ---------------------------------------------------------------------------------

void TLspServer::Receive() {
  if (FPending.size() >= PendingLimit) return;  // taken once the queue has room
  // The limit is tested before the batch is taken, not for each frame, so one batch may carry the
  // queue past PendingLimit.
  for (TFrameReader::TFrame& Frame : FChannel.Take()) {
    TIncoming Incoming;
    if (!Frame.Error.empty()) {
      // A framing fault takes its place in the queue like a message, so its error reply goes out
      // in the order of arrival.
      Incoming.Error = Frame.Error;
      FPending.push_back(std::move(Incoming));
      continue;
    }
    QJsonParseError Error;
    QJsonDocument Document = QJsonDocument::fromJson(Frame.Body, &Error);
    if (Error.error == QJsonParseError::IllegalUTF8String) {
      // Bytes that are no UTF-8 stand for replacement characters, as an editor shows them.
      Log(QStringLiteral("a message with bytes that are not UTF-8; they are read as U+FFFD"));
      // fromUtf8 puts U+FFFD where the bytes are invalid, and toUtf8 then yields valid input. The
      // second parse overwrites Error, so the test below judges the repaired text.
      Document = QJsonDocument::fromJson(QString::fromUtf8(Frame.Body).toUtf8(), &Error);
    }
    if (Error.error != QJsonParseError::NoError) {
      Incoming.Error = "the message is no JSON: " + Error.errorString().toStdString() +
                       " at offset " + std::to_string(Error.offset);
    } else if (!Document.isObject()) {
      // A stand-alone array or the like becomes an object with neither method, result, error nor
      // id, which Dispatch answers with ecInvalidRequest and a null id.
      Incoming.Message = QJsonObject{{QStringLiteral("invalid"), true}};
    } else {
      Incoming.Message = Document.object();
      // A cancellation is heard at once, before the requests queued ahead of it run.
      if (Incoming.Message.value(QStringLiteral("method")).toString() ==
          QLatin1String("$/cancelRequest")) {
        // The id is just noted; the queue is not searched. Dispatch takes the note away when it
        // reaches the request and answers that it was cancelled.
        FCancelled.insert(IdKey(Incoming.Message.value(QStringLiteral("params"))
                                    .toObject()
                                    .value(QStringLiteral("id"))));
        // A cancellation that arrives after its request was answered finds no taker and would stay
        // in the set, so the set is bounded. Dropping a note that was still wanted means that its
        // request is answered in the normal way.
        if (FCancelled.size() > PendingLimit) FCancelled.clear();
        continue;
      }
    }
    FPending.push_back(std::move(Incoming));
  }
  // FScheduled keeps at most one zero timer outstanding. Handlers thus start from the event loop
  // and not from within Receive.
  if (!FScheduled && !FPending.empty()) {
    FScheduled = true;
    QTimer::singleShot(0, this, &TLspServer::ProcessSome);
  }
}

void TLspServer::ProcessSome() {
  // This run uses up the scheduled wake-up, so the flag is cleared before anything below may
  // schedule another.
  FScheduled = false;
  QElapsedTimer Slice;
  Slice.start();
  // The return on congestion leaves no timer behind; Drained calls this method again once the
  // client has read.
  while (!FPending.empty() && !FFinished) {
    // A client that does not read makes the server wait, not grow.
    if (FChannel.Congested()) return;
    TIncoming Incoming = std::move(FPending.front());
    FPending.pop_front();
    if (!Incoming.Error.empty()) {
      // The body could not be read, so the request's id is unknown and JSON-RPC asks for a null
      // one.
      RespondError(QJsonValue::Null, ecParseError, QString::fromStdString(Incoming.Error));
    } else {
      Dispatch(Incoming.Message);
    }
    // Tested after a message, so a slice makes progress even if a single request takes longer than
    // SliceMs.
    if (Slice.elapsed() >= SliceMs) break;
  }
  if (FFinished) return;
  // Takes the frames that were left in the channel while the queue was full. Receive schedules the
  // next slice itself, except when it returns early because the queue is still full; the test
  // below covers that case.
  Receive();
  if (!FPending.empty() && !FScheduled) {
    FScheduled = true;
    QTimer::singleShot(0, this, &TLspServer::ProcessSome);
  }
}

// Sorts a message by its shape first: without a method it is a response or a fault, without an id
// a notification, otherwise a request. The order of the tests after that decides which error a
// request gets, with exactly one reply per request.
void TLspServer::Dispatch(const QJsonObject& Message) {
  const QJsonValue MethodValue = Message.value(QStringLiteral("method"));
  // Presence counts, not value: an id of null makes this a request, which is then refused for its
  // id instead of being silently dropped as a notification.
  const bool Request = Message.contains(QStringLiteral("id"));
  const QJsonValue Id = Message.value(QStringLiteral("id"));
  if (!MethodValue.isString()) {
    // A response to a request of the server's (it sends none) is dropped; anything else is no
    // message of the protocol.
    if (Message.contains(QStringLiteral("result")) || Message.contains(QStringLiteral("error")))
      return;
    RespondError(Request ? Id : QJsonValue::Null, ecInvalidRequest,
                 QStringLiteral("the message has no method"));
    return;
  }
  const QString Method = MethodValue.toString();
  const QJsonObject Params = Message.value(QStringLiteral("params")).toObject();

  if (!Request) {
    // Handled ahead of the initialization test, so a client can end the server at any stage. The
    // code is 0 just when shutdown came first.
    if (Method == QLatin1String("exit")) {
      Finish(FShutdown ? 0 : 1);
      return;
    }
    if (!FInitialized) return;
    const auto Handler = FNotifications.constFind(Method);
    if (Handler == FNotifications.constEnd()) return;  // unknown notifications are dropped
    try {
      (*Handler)(Params);
    } catch (const std::exception& Error) {
      // A notification has no reply, so the reason goes to the log. A TRequestError thrown by
      // DidOpen ends up here as well.
      Log(Method + QStringLiteral(": ") + QString::fromStdString(Error.what()));
    }
    return;
  }

  if (!Id.isDouble() && !Id.isString()) {
    RespondError(QJsonValue::Null, ecInvalidRequest,
                 QStringLiteral("the request's id is no number or string"));
    return;
  }
  // The erase both tests and consumes the note, so a later request that uses the same id again is
  // not affected by it.
  if (FCancelled.erase(IdKey(Id)) > 0) {
    RespondError(Id, ecRequestCancelled, QStringLiteral("cancelled"));
    return;
  }
  // Kept out of FRequests because it is the one request that must pass before FInitialized is set,
  // and it may succeed just once. Initialize also settles FEncoding, on which every later position
  // depends.
  if (Method == QLatin1String("initialize")) {
    if (FInitialized) {
      RespondError(Id, ecInvalidRequest, QStringLiteral("the server is initialized already"));
      return;
    }
    Respond(Id, Initialize(Params));
    FInitialized = true;
    return;
  }
  if (!FInitialized) {
    RespondError(Id, ecServerNotInitialized, QStringLiteral("the server is not initialized"));
    return;
  }
  // A second shutdown is refused here too. Notifications do not come this way, so exit still works
  // and documents can still be closed.
  if (FShutdown) {
    RespondError(Id, ecInvalidRequest, QStringLiteral("the server is shutting down"));
    return;
  }
  const auto Handler = FRequests.constFind(Method);
  if (Handler == FRequests.constEnd()) {
    RespondError(Id, ecMethodNotFound, QStringLiteral("unknown method: ") + Method);
    return;
  }
  // TRequestError and bad_alloc both derive from std::exception, so their handlers must stand
  // before the general one, or the specific code and text would be lost.
  try {
    Respond(Id, (*Handler)(Params));
  } catch (const TRequestError& Error) {
    RespondError(Id, Error.Code, QString::fromStdString(Error.what()));
  } catch (const std::bad_alloc&) {
    RespondError(Id, ecInternalError, QStringLiteral("out of memory"));
  } catch (const std::exception& Error) {
    RespondError(Id, ecInternalError, QString::fromStdString(Error.what()));
  }
}

// May be reached from exit, from the end of input and from a failed output; the first call decides
// the exit code and Finished is emitted once.
void TLspServer::Finish(int ExitCode) {
  if (FFinished) return;
  // Set before the checks are stopped and the signal goes out, so that anything they set off finds
  // the server finished and starts nothing new.
  FFinished = true;
  // Every generator still running goes with the server.
  StopChecks();
  Q_EMIT Finished(ExitCode);
}

// --- Writing ---------------------------------------------------------------------------------

void TLspServer::Send(const QJsonObject& Message, const QString& Key) {
  FChannel.Send(QJsonDocument(Message).toJson(QJsonDocument::Compact), Key);
}

// A result comes either as a JSON value or as ready-made JSON text; non-empty text wins. The text
// is spliced in without being parsed, so it has to be one complete JSON value.
void TLspServer::Respond(const QJsonValue& Id, const TResult& Result) {
  if (Result.Json.isEmpty()) {
    Send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
          {QStringLiteral("id"), Id},
          {QStringLiteral("result"), Result.Value}});
    return;
  }
  // The id is written inside an array and the brackets are cut off again: for the id 7 the text
  // [7] has 3 bytes, and mid(1, 1) leaves 7. Strings keep their quotes and escapes this way.
  const QByteArray IdText = QJsonDocument(QJsonArray{Id}).toJson(QJsonDocument::Compact);
  FChannel.Send("{\"jsonrpc\":\"2.0\",\"id\":" + IdText.mid(1, IdText.size() - 2) +
                ",\"result\":" + Result.Json + '}');
}

void TLspServer::RespondError(const QJsonValue& Id, int Code, const QString& Message) {
  Send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), Id},
        {QStringLiteral("error"),
         QJsonObject{{QStringLiteral("code"), Code}, {QStringLiteral("message"), Message}}}});
}

void TLspServer::Notify(const QString& Method, const QJsonValue& Params, const QString& Key) {
  Send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("method"), Method},
        {QStringLiteral("params"), Params}},
       Key);
}

// --- Lifecycle -------------------------------------------------------------------------------

void TLspServer::Register() {
  FRequests.insert(QStringLiteral("shutdown"), [this](const QJsonObject&) -> TResult {
    // The flag goes up before the checks stop, since ScheduleCheck, Enqueue and Pump look at it
    // before they start anything.
    FShutdown = true;
    StopChecks();
    return QJsonValue(QJsonValue::Null);
  });
  FNotifications.insert(QStringLiteral("initialized"), [](const QJsonObject&) {});
  FNotifications.insert(QStringLiteral("textDocument/didOpen"),
                        [this](const QJsonObject& P) { DidOpen(P); });
  FNotifications.insert(QStringLiteral("textDocument/didChange"),
                        [this](const QJsonObject& P) { DidChange(P); });
  FNotifications.insert(QStringLiteral("textDocument/didClose"),
                        [this](const QJsonObject& P) { DidClose(P); });
  FNotifications.insert(QStringLiteral("workspace/didChangeWatchedFiles"),
                        [this](const QJsonObject& P) { DidChangeWatchedFiles(P); });

  // The features: each takes the document and its pair.
  // A feature that answers from the document alone is not given its pair (which may mean
  // reading the grammars of a scanner's folder after each change).
  const auto Feature = [this](auto Answer, bool WithPair = true) {
    // Wraps a feature as a request handler. Pair lives in this call's frame and Context.Pair
    // points into it, so an answer must be complete when it returns and may not keep the context.
    return [this, Answer, WithPair](const QJsonObject& Params) -> TResult {
      TDocument& Document = DocumentOf(Params);
      std::optional<TLspSource> Pair;
      const TLspContext Context = ContextOf(Document, WithPair ? &Pair : nullptr);
      return Answer(Context, Params);
    };
  };
  FRequests.insert(QStringLiteral("textDocument/definition"),
                   Feature([](const TLspContext& C, const QJsonObject& P) {
                     return Definition(C, PositionOf(P));
                   }));
  FRequests.insert(QStringLiteral("textDocument/references"),
                   Feature([](const TLspContext& C, const QJsonObject& P) -> QJsonValue {
                     // A client that leaves the flag out gets the declaration along with the uses.
                     const bool Declaration = P.value(QStringLiteral("context"))
                                                  .toObject()
                                                  .value(QStringLiteral("includeDeclaration"))
                                                  .toBool(true);
                     return References(C, PositionOf(P), Declaration);
                   }));
  FRequests.insert(
      QStringLiteral("textDocument/documentHighlight"),
      Feature([](const TLspContext& C,
                 const QJsonObject& P) -> QJsonValue { return Highlights(C, PositionOf(P)); },
              false));
  FRequests.insert(QStringLiteral("textDocument/documentSymbol"),
                   Feature([](const TLspContext& C,
                              const QJsonObject&) -> TResult { return DocumentSymbolsJson(C); },
                           false));
  FRequests.insert(QStringLiteral("textDocument/foldingRange"),
                   Feature([](const TLspContext& C,
                              const QJsonObject&) -> QJsonValue { return FoldingRanges(C); },
                           false));
  FRequests.insert(
      QStringLiteral("textDocument/hover"),
      Feature([](const TLspContext& C, const QJsonObject& P) { return Hover(C, PositionOf(P)); }));
  FRequests.insert(QStringLiteral("textDocument/completion"),
                   Feature([](const TLspContext& C, const QJsonObject& P) {
                     return Completion(C, PositionOf(P));
                   }));
  FRequests.insert(QStringLiteral("textDocument/prepareRename"),
                   Feature([](const TLspContext& C, const QJsonObject& P) {
                     return PrepareRename(C, PositionOf(P));
                   }));
  FRequests.insert(QStringLiteral("textDocument/rename"),
                   Feature([](const TLspContext& C, const QJsonObject& P) {
                     QString Error;
                     // Rename gives its refusal through Error, not by throwing; it is turned into
                     // a request failure so that the user sees the reason instead of an empty
                     // edit.
                     const QJsonValue Edit = Rename(
                         C, PositionOf(P), P.value(QStringLiteral("newName")).toString(), Error);
                     if (!Error.isEmpty()) throw TRequestError(ecRequestFailed, Error);
                     return Edit;
                   }));
  FRequests.insert(QStringLiteral("textDocument/semanticTokens/full"),
                   Feature([](const TLspContext& C,
                              const QJsonObject&) -> TResult { return SemanticTokensJson(C); },
                           false));
  FRequests.insert(QStringLiteral("textDocument/codeAction"),
                   Feature([](const TLspContext& C, const QJsonObject& P) -> QJsonValue {
                     return CodeActions(C, P.value(QStringLiteral("context"))
                                               .toObject()
                                               .value(QStringLiteral("diagnostics"))
                                               .toArray());
                   }));
  FRequests.insert(
      QStringLiteral("workspace/symbol"), [this](const QJsonObject& Params) -> TResult {
        const QString Query = Params.value(QStringLiteral("query")).toString();
        QJsonArray Symbols;
        // A pair may be open itself, or belong to several documents. With a grammar and its
        // scanner both open, the first one visited adds both, and the second finds both URIs
        // already here.
        std::set<QString> Seen;
        for (auto& [Uri, Document] : FDocuments) {
          if (!Document->Supported) continue;
          if (Seen.insert(Uri).second)
            WorkspaceSymbols(SourceOf(*Document), Query, FEncoding, WorkspaceSymbolLimit, Symbols);
          const std::optional<TLspSource> Pair = PairOf(*Document);
          if (Pair && Seen.insert(Pair->Uri).second)
            WorkspaceSymbols(*Pair, Query, FEncoding, WorkspaceSymbolLimit, Symbols);
        }
        return QJsonValue(Symbols);
      });
}

QJsonValue TLspServer::Initialize(const QJsonObject& Params) {
  const QJsonArray Encodings = Params.value(QStringLiteral("capabilities"))
                                   .toObject()
                                   .value(QStringLiteral("general"))
                                   .toObject()
                                   .value(QStringLiteral("positionEncodings"))
                                   .toArray();
  // UTF-16 is the protocol's default, so UTF-8 is chosen just when the client lists it. The choice
  // is told back in positionEncoding below.
  FEncoding = Encodings.contains(QStringLiteral("utf-8")) ? TPositionEncoding::peUtf8
                                                          : TPositionEncoding::peUtf16;
  const QJsonObject Options = Params.value(QStringLiteral("initializationOptions")).toObject();
  const QJsonValue Delay = Options.value(QStringLiteral("checkDelayMs"));
  // A negative or non-numeric delay leaves the start-up option as it was; a large one is cut, so
  // 90000 becomes 60000.
  if (Delay.isDouble() && Delay.toInt() >= 0)
    FOptions.CheckDelayMs = std::min(Delay.toInt(), 60000);

  // What is offered here must match the handlers in Register, since clients send requests
  // according to this list. A change value of 2 asks for incremental edits, which is why DidChange
  // applies ranges.
  const QJsonObject Capabilities{
      {QStringLiteral("positionEncoding"),
       FEncoding == TPositionEncoding::peUtf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16")},
      {QStringLiteral("textDocumentSync"),
       QJsonObject{{QStringLiteral("openClose"), true}, {QStringLiteral("change"), 2}}},
      {QStringLiteral("definitionProvider"), true},
      {QStringLiteral("referencesProvider"), true},
      {QStringLiteral("documentHighlightProvider"), true},
      {QStringLiteral("documentSymbolProvider"), true},
      {QStringLiteral("foldingRangeProvider"), true},
      {QStringLiteral("codeActionProvider"),
       QJsonObject{{QStringLiteral("codeActionKinds"), QJsonArray{QStringLiteral("quickfix")}}}},
      {QStringLiteral("workspaceSymbolProvider"), true},
      {QStringLiteral("hoverProvider"), true},
      {QStringLiteral("renameProvider"), QJsonObject{{QStringLiteral("prepareProvider"), true}}},
      {QStringLiteral("completionProvider"),
       QJsonObject{{QStringLiteral("triggerCharacters"),
                    QJsonArray{QStringLiteral("%"), QStringLiteral("{"), QStringLiteral("<")}}}},
      {QStringLiteral("semanticTokensProvider"),
       QJsonObject{{QStringLiteral("legend"),
                    QJsonObject{{QStringLiteral("tokenTypes"), SemanticTokenTypes()},
                                {QStringLiteral("tokenModifiers"), QJsonArray{}}}},
                   {QStringLiteral("full"), true}}},
  };
  return QJsonObject{{QStringLiteral("capabilities"), Capabilities},
                     {QStringLiteral("serverInfo"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("zarn-lsp")},
                                  {QStringLiteral("version"), QStringLiteral(ZARN_VERSION)}}}};
}

// --- Documents -------------------------------------------------------------------------------

TLspServer::TDocument& TLspServer::DocumentOf(const QJsonObject& Params) {
  const QString Uri = Params.value(QStringLiteral("textDocument"))
                          .toObject()
                          .value(QStringLiteral("uri"))
                          .toString();
  // The key is the URI exactly as didOpen gave it; another spelling of the same file's URI counts
  // as a different document.
  const auto Found = FDocuments.find(Uri);
  if (Found == FDocuments.end())
    throw TRequestError(ecInvalidParams, QStringLiteral("the document is not open: ") + Uri);
  if (!Found->second->Supported)
    throw TRequestError(ecRequestFailed,
                        QStringLiteral("not a lex (.l) or yacc (.y) source: ") + Uri);
  return *Found->second;
}

// Builds the document completely before it enters FDocuments. An item without a URI throws, which
// Dispatch logs.
void TLspServer::DidOpen(const QJsonObject& Params) {
  const QJsonObject Item = Params.value(QStringLiteral("textDocument")).toObject();
  const QString Uri = Item.value(QStringLiteral("uri")).toString();
  if (Uri.isEmpty()) throw TRequestError(ecInvalidParams, QStringLiteral("didOpen without a uri"));
  auto Document = std::make_unique<TDocument>();
  Document->Uri = Uri;
  const QUrl Url(Uri);
  if (Url.isLocalFile()) {
    // Paths are later compared as plain strings in PairOf and ScheduleNeighbours, so redundant
    // parts such as a/../ are removed first.
    Document->Path = QFile::encodeName(QDir::cleanPath(Url.toLocalFile())).toStdString();
    Document->Name = Document->Path;
  } else {
    // A buffer with no file: its check gets a name of its own, never a place on disk.
    const QString Last = Url.path().section(QLatin1Char('/'), -1);
    Document->Name = Last.isEmpty() ? std::string("untitled") : Last.toStdString();
  }
  const QString Language = Item.value(QStringLiteral("languageId")).toString();
  // The file's ending outranks the language the client names. When the language decides, the
  // matching ending is added to Name alone: /a/gram.yy opened as bison is checked as /a/gram.yy.y,
  // while Path stays /a/gram.yy.
  if (EndsWith(Document->Name, ".y") || EndsWith(Document->Name, ".Y")) {
    Document->Supported = true;
    Document->Grammar = true;
  } else if (EndsWith(Document->Name, ".l") || EndsWith(Document->Name, ".L")) {
    Document->Supported = true;
    Document->Grammar = false;
  } else if (Language == QLatin1String("yacc") || Language == QLatin1String("bison")) {
    Document->Supported = true;
    Document->Grammar = true;
    Document->Name += ".y";
  } else if (Language == QLatin1String("lex") || Language == QLatin1String("flex")) {
    Document->Supported = true;
    Document->Grammar = false;
    Document->Name += ".l";
  }
  Document->Version = Item.value(QStringLiteral("version")).toInt();
  Document->Text.Assign(Item.value(QStringLiteral("text")).toString().toStdString());
  Document->Timer.setSingleShot(true);
  // The handlers below capture this pointer. Timer and Check are members of the document, so the
  // connections vanish together with what they point to.
  TDocument* Raw = Document.get();
  connect(&Document->Timer, &QTimer::timeout, this, [this, Raw] { Enqueue(*Raw); });
  connect(&Document->Check, &TGeneratorCheck::Finished, this,
          [this, Raw](const TCheckResult& Result) { CheckFinished(*Raw, Result); });
  // Opened again: the old one's check and place in the queue go with it.
  if (const auto Old = FDocuments.find(Uri); Old != FDocuments.end()) CancelCheck(*Old->second);
  // Destroys an older document of the same URI, which is why it was taken out of the waiting queue
  // just before.
  FDocuments[Uri] = std::move(Document);
  // Any document may now find another pair, so all remembered ones expire at once.
  ++FEpoch;
  if (Raw->Supported) {
    ScheduleCheck(*Raw);
    ScheduleNeighbours(*Raw);
  }
}

void TLspServer::DidChange(const QJsonObject& Params) {
  const QJsonObject Item = Params.value(QStringLiteral("textDocument")).toObject();
  const auto Found = FDocuments.find(Item.value(QStringLiteral("uri")).toString());
  if (Found == FDocuments.end()) return;
  TDocument& Document = *Found->second;
  // The changes apply in order, and each range refers to the text left by the one before.
  // Inserting "a" at the start and then "b" at the start gives "ba".
  for (const QJsonValue& Value : Params.value(QStringLiteral("contentChanges")).toArray()) {
    const QJsonObject Change = Value.toObject();
    const std::string Text = Change.value(QStringLiteral("text")).toString().toStdString();
    if (!Change.contains(QStringLiteral("range"))) {
      Document.Text.Assign(Text);
      continue;
    }
    const QJsonObject Range = Change.value(QStringLiteral("range")).toObject();
    const std::size_t Begin =
        Document.Text.Offset(PositionJson(Range.value(QStringLiteral("start"))), FEncoding);
    const std::size_t End =
        Document.Text.Offset(PositionJson(Range.value(QStringLiteral("end"))), FEncoding);
    // A range whose end lies before its start is treated as an insertion at the start; without the
    // max the length would come out negative.
    Document.Text.Replace(Begin, std::max(Begin, End), Text);
  }
  // A change without a version keeps the number known so far.
  Document.Version = Item.value(QStringLiteral("version")).toInt(Document.Version);
  // One step for the whole batch. It makes both the parsed model and the result of a check already
  // under way out of date.
  ++Document.Generation;
  ++FEpoch;
  if (!Document.Supported) return;
  ScheduleCheck(Document);
  ScheduleNeighbours(Document);
}

void TLspServer::DidClose(const QJsonObject& Params) {
  const QString Uri = Params.value(QStringLiteral("textDocument"))
                          .toObject()
                          .value(QStringLiteral("uri"))
                          .toString();
  const auto Found = FDocuments.find(Uri);
  if (Found == FDocuments.end()) return;
  // The object is moved out so that it outlives its map entry: the calls below still read its
  // path, while the search for pairs no longer finds it among the open documents.
  std::unique_ptr<TDocument> Document = std::move(Found->second);
  FDocuments.erase(Found);
  ++FEpoch;
  Document->Timer.stop();
  CancelCheck(*Document);
  if (Document->Supported) {
    // An empty list removes the diagnostics the client still shows. The version -1 is left out of
    // the message, as there is no open text to refer to.
    Publish(Uri, {}, -1);
    // Its pair is read from disk now.
    ScheduleNeighbours(*Document);
  }
}

void TLspServer::DidChangeWatchedFiles(const QJsonObject&) {
  // A file created, changed or deleted on disk may be a pair: every check is made again.
  ++FEpoch;
  // FDisk needs no clearing here, because DiskSource compares size and time with the file at each
  // use.
  for (auto& [Uri, Document] : FDocuments)
    if (Document->Supported) ScheduleCheck(*Document);
}

// --- Checks ----------------------------------------------------------------------------------

void TLspServer::ScheduleCheck(TDocument& Document) {
  if (FShutdown || FFinished) return;
  // A check of an older text ends now; the newest text is checked once the typing pauses.
  CancelCheck(Document);
  // Starting a running timer begins its wait anew. With a delay of 500 ms, edits at 0 and 300 ms
  // lead to one check, at 800 ms.
  Document.Timer.start(FOptions.CheckDelayMs);
}

void TLspServer::Enqueue(TDocument& Document) {
  if (FShutdown || FFinished) return;
  // A document waits in the queue once at most; the check reads its text when it starts, so a
  // single place is enough.
  if (std::find(FWaiting.begin(), FWaiting.end(), &Document) == FWaiting.end())
    FWaiting.push_back(&Document);
  Pump();
}

// At most MaxChecks generators at once: a workspace opened at once is checked a few at a time.
void TLspServer::Pump() {
  // StartCheck raises FRunning, which ends the loop when all places are taken. The pointers in the
  // queue are valid because CancelCheck removes a document from it before the document is
  // destroyed.
  while (FRunning < MaxChecks && !FWaiting.empty() && !FShutdown && !FFinished) {
    TDocument* Next = FWaiting.front();
    FWaiting.pop_front();
    StartCheck(*Next);
  }
}

// Undoes whichever stage the document has reached, waiting or running. Checking is true exactly
// for the documents counted in FRunning, so the two must change together.
void TLspServer::CancelCheck(TDocument& Document) {
  std::erase(FWaiting, &Document);
  if (!Document.Checking) return;
  Document.Check.Cancel();
  Document.Checking = false;
  --FRunning;
  // The freed place is filled from the event loop, not here: callers such as DidOpen are still in
  // the middle of changing the documents, and a check started now would pair with the old state.
  QTimer::singleShot(0, this, &TLspServer::Pump);
}

// Both callers raise FShutdown or FFinished first, so nothing stopped here is started again. The
// count is reset as a whole, and no Pump follows.
void TLspServer::StopChecks() {
  FWaiting.clear();
  for (auto& [Uri, Document] : FDocuments) {
    Document->Timer.stop();
    Document->Check.Cancel();
    Document->Checking = false;
  }
  FRunning = 0;
}

// The documents whose pair Document may be: those of the other language in its folder.
void TLspServer::ScheduleNeighbours(const TDocument& Document) {
  if (Document.Path.empty()) return;
  // The slash stays on the end: /src/a/gram.y gives /src/a/. Then /src/a/scan.l matches, while
  // /src/a/sub/scan.l has a further slash and is passed over, and so is a sibling folder /src/ab.
  const std::string Folder = Document.Path.substr(0, Document.Path.rfind('/') + 1);
  for (auto& [Uri, Other] : FDocuments) {
    if (Other.get() == &Document || !Other->Supported || Other->Grammar == Document.Grammar ||
        Other->Path.empty())
      continue;
    if (Other->Path.compare(0, Folder.size(), Folder) == 0 &&
        Other->Path.find('/', Folder.size()) == std::string::npos)
      ScheduleCheck(*Other);
  }
}

// Takes a snapshot of the document and its pair, open or from disk, so that the generator, the
// model's warnings and the final merge all work from the same input.
void TLspServer::StartCheck(TDocument& Document) {
  if (FShutdown || FFinished) return;
  TCheckInput Input;
  Input.File = Document.Name;
  Input.Text = Document.Text.Text();
  Input.Grammar = Document.Grammar;
  if (const std::optional<TLspSource> Pair = PairOf(Document)) {
    Input.Pair = Pair->Path;
    Input.PairText = Pair->Text->Text();
  }
  // Built before Input is moved into the document on the lines below.
  TCheckRequest Request = CheckRequestFor(Input, FOptions.GeneratorDir, FOptions.CheckTimeoutMs);
  // Comes back in the result, where CheckFinished compares it with the Generation of that moment.
  Request.Tag = Document.Generation;
  Document.Input = std::move(Input);
  // The place is counted before the start, so a result finds the bookkeeping complete however soon
  // it arrives.
  Document.Checking = true;
  ++FRunning;
  Document.Check.Start(Request);
  // The model's warnings are worked out while the generator runs.
  Document.Warnings = ModelWarnings(Document.Input);
}

void TLspServer::CheckFinished(TDocument& Document, const TCheckResult& Result) {
  // The place is given back before the staleness test, since an outdated check occupied one as
  // well.
  if (Document.Checking) {
    Document.Checking = false;
    --FRunning;
    QTimer::singleShot(0, this, &TLspServer::Pump);
  }
  // Past this point the text is the one that was checked, so reported lines and columns can be
  // looked up in Document.Text.
  if (Result.Tag != Document.Generation || FFinished) return;
  const TCheckOutcome Outcome = DocumentFindings(
      Document.Input, Result, std::move(Document.Warnings), FOptions.CheckTimeoutMs);
  const TLspText& Text = Document.Text;
  const std::string& Bytes = Text.Text();
  QJsonArray Diagnostics;
  // A related place of the model: its end is its last byte.
  const auto PlaceRange = [&](const TRelatedPlace& Place) {
    // The protocol's end is exclusive, hence the + 1: a place covering columns 5 to 8 ends at
    // column 9. A place without an end keeps End equal to Start and gives an empty range.
    const TLspPosition Start = Text.FromByteColumn(Place.Line, Place.Column, FEncoding);
    TLspPosition End = Start;
    if (Place.EndLine >= Place.Line && Place.EndLine > 0)
      End = Text.FromByteColumn(Place.EndLine, Place.EndColumn + 1, FEncoding);
    return TLspRange{Start, End};
  };
  if (!Outcome.Problem.isEmpty()) {
    // The missing generator would fail every check, so the message box appears once per server,
    // while the diagnostic below goes to each document.
    if (Outcome.GeneratorMissing && !FToldMissing) {
      FToldMissing = true;
      Notify(
          QStringLiteral("window/showMessage"),
          QJsonObject{{QStringLiteral("type"), 1}, {QStringLiteral("message"), Outcome.Problem}});
    }
    // The default range puts the note at the top of the document, and severity 2 makes it a
    // warning.
    Diagnostics.append(QJsonObject{
        {QStringLiteral("range"), RangeJson({})},
        {QStringLiteral("severity"), 2},
        {QStringLiteral("source"), QStringLiteral("zarn")},
        {QStringLiteral("message"), QStringLiteral("not checked: ") + Outcome.Problem}});
  }
  for (const TMessage& Message : Outcome.Messages) {
    // Stays at its default for a message that names no line.
    TLspRange Range;
    if (Message.Line > 0) {
      const int Line = std::clamp(Message.Line - 1, 0, Text.LineCount() - 1);
      const std::size_t LineStart = Text.LineStart(Line);
      const std::size_t LineEnd = Text.LineEnd(Line);
      // Without a column the whole line is marked.
      std::size_t Begin = LineStart, End = LineEnd;
      // Columns count bytes from 1. If the line starts at offset 40 and the column is 5, Begin is
      // 44, and the word expr found there moves End to 48.
      if (Message.Column > 0) {
        // The word, the quoted literal or the character at the column.
        Begin = std::min(LineStart + static_cast<std::size_t>(Message.Column - 1), LineEnd);
        End = Begin;
        const auto At = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
        if (End < LineEnd && IsWordByte(At(End))) {
          while (End < LineEnd && IsWordByte(At(End))) ++End;
        } else if (End < LineEnd && (At(End) == '\'' || At(End) == '"')) {
          // The closing quote must be on the same line; otherwise just the opening quote is
          // marked.
          const std::size_t Close = Bytes.find(static_cast<char>(At(End)), End + 1);
          End = Close != std::string::npos && Close < LineEnd ? Close + 1 : End + 1;
        } else if (End < LineEnd) {
          // Takes all bytes of a UTF-8 character. The minimum of 1 keeps the range from being
          // empty, and the min below holds a sequence that is cut short within the line.
          End += std::max<std::size_t>(Utf8SequenceLength(Bytes, End), 1);
        }
        End = std::min(End, LineEnd);
      }
      Range = {Text.Position(Begin, FEncoding), Text.Position(End, FEncoding)};
    }
    // A conflict's example and readings follow its message.
    std::string Shown = Message.Text;
    for (const std::string& Line : Message.Details) Shown += "\n" + Line;
    // The protocol's numbers: 1 is an error, 2 a warning, 3 an information.
    QJsonObject Diagnostic{
        {QStringLiteral("range"), RangeJson(Range)},
        {QStringLiteral("severity"), Message.Severity == TSeverity::svError     ? 1
                                     : Message.Severity == TSeverity::svWarning ? 2
                                                                                : 3},
        {QStringLiteral("source"), QStringLiteral("zarn")},
        {QStringLiteral("message"), QString::fromStdString(Shown)}};
    if (!Message.Code.empty())
      Diagnostic.insert(QStringLiteral("code"), QString::fromStdString(Message.Code));
    QJsonArray Related;
    // Related places carry no file of their own here; they are located in this document.
    for (const TRelatedPlace& Place : Message.Related)
      Related.append(
          QJsonObject{{QStringLiteral("location"), LocationJson(Document.Uri, PlaceRange(Place))},
                      {QStringLiteral("message"), QString::fromStdString(Place.Text)}});
    if (!Related.isEmpty()) Diagnostic.insert(QStringLiteral("relatedInformation"), Related);
    Diagnostics.append(Diagnostic);
  }
  // Sent even when the list is empty, which is how fixed problems disappear from the editor.
  Publish(Document.Uri, Diagnostics, Document.Version);
}

void TLspServer::Publish(const QString& Uri, const QJsonArray& Diagnostics, int Version) {
  QJsonObject Params{{QStringLiteral("uri"), Uri}, {QStringLiteral("diagnostics"), Diagnostics}};
  if (Version >= 0) Params.insert(QStringLiteral("version"), Version);
  // A newer list for the same document replaces one the client has not read yet.
  Notify(QStringLiteral("textDocument/publishDiagnostics"), Params,
         QStringLiteral("diagnostics ") + Uri);
}

// --- Sources ---------------------------------------------------------------------------------

const TGrammarModel& TLspServer::ModelOf(TDocument& Document) {
  // Parses on demand and at most once per generation. The old model is freed when a new one
  // replaces it, so a reference from before a change must not be kept.
  if (!Document.Model || Document.ModelGeneration != Document.Generation) {
    Document.Model = std::make_unique<TGrammarModel>(
        ParseGrammarSource(Document.Text.Text(),
                           Document.Grammar ? TGrammarLanguage::glYacc : TGrammarLanguage::glLex));
    Document.ModelGeneration = Document.Generation;
  }
  return *Document.Model;
}

// The source borrows the document's text and model through pointers, so it holds until the
// document is changed, closed or opened again.
TLspSource TLspServer::SourceOf(TDocument& Document) {
  TLspSource Source;
  Source.Uri = Document.Uri;
  Source.Path = Document.Path;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  Source.Name = Document.Name.substr(Document.Name.rfind('/') + 1);
  Source.Text = &Document.Text;
  Source.Model = &ModelOf(Document);
  return Source;
}

// Returns an entry owned by FDisk, or null when the path is no readable regular file. The pointer
// holds until a later call for the same path finds the file changed or gone.
TLspServer::TDiskSource* TLspServer::DiskSource(const std::string& Path) {
  const QFileInfo Info(QFile::decodeName(QByteArray::fromStdString(Path)));
  const auto Found = FDisk.find(Path);
  // The entry is dropped with the file, so a vanished pair does not live on in memory.
  if (!Info.isFile()) {
    if (Found != FDisk.end()) FDisk.erase(Found);
    return nullptr;
  }
  const qint64 Modified = Info.lastModified().toMSecsSinceEpoch();
  // Same size and same modification time count as unchanged, which spares reading and parsing on
  // each request.
  if (Found != FDisk.end() && Found->second->Size == Info.size() &&
      Found->second->Modified == Modified)
    return Found->second.get();
  std::string Text;
  bool Utf8 = false;
  if (!ReadDisk(Path, Text, Utf8)) {
    if (Found != FDisk.end()) FDisk.erase(Found);
    return nullptr;
  }
  auto Source = std::make_unique<TDiskSource>();
  Source->Size = Info.size();
  Source->Modified = Modified;
  Source->Uri = QUrl::fromLocalFile(Info.absoluteFilePath()).toString(QUrl::FullyEncoded);
  Source->Name = Path.substr(Path.rfind('/') + 1);
  Source->Text = TLspText(std::move(Text), Utf8);
  Source->Model = std::make_unique<TGrammarModel>(
      ParseGrammarSource(Source->Text.Text(), LanguageOfFile(Path)));
  // Taken before the move below, which empties Source and destroys an older entry for this path.
  TDiskSource* Raw = Source.get();
  FDisk[Path] = std::move(Source);
  return Raw;
}

// Finds the grammar of a scanner or the scanner of a grammar. Open buffers go before files on
// disk, because they hold the newer text. A document without a path has no pair.
std::optional<TLspSource> TLspServer::PairOf(TDocument& Document) {
  if (Document.Path.empty() || !Document.Supported) return std::nullopt;
  const auto OpenAt = [this](const std::string& Path) -> TDocument* {
    for (auto& [Uri, Other] : FDocuments)
      if (Other->Supported && Other->Path == Path) return Other.get();
    return nullptr;
  };
  const auto FromDisk = [this](const std::string& Path) -> std::optional<TLspSource> {
    TDiskSource* Disk = DiskSource(Path);
    if (!Disk) return std::nullopt;
    return TLspSource{Disk->Uri, Path, Disk->Name, &Disk->Text, Disk->Model.get()};
  };
  const std::string& Text = Document.Text.Text();
  // The pair found last, while nothing was opened, changed or closed since.
  if (Document.PairEpoch == FEpoch) {
    if (Document.PairPath.empty()) return std::nullopt;
    if (TDocument* Open = OpenAt(Document.PairPath)) return SourceOf(*Open);
    if (std::optional<TLspSource> Disk = FromDisk(Document.PairPath)) return Disk;
  }
  std::optional<TLspSource> Found;
  if (Document.Grammar) {
    const std::vector<std::string> Candidates = ScannerCandidates(Text, Document.Path);
    // All candidates are tried among the open documents first, so an open scanner late in the list
    // beats a file on disk that stands earlier.
    for (const std::string& Candidate : Candidates) {
      TDocument* Open = OpenAt(Candidate);
      if (Open && !Open->Grammar &&
          IsScannerOf(Text, Document.Path, Open->Text.Text(), Candidate)) {
        Found = SourceOf(*Open);
        break;
      }
    }
    for (std::size_t I = 0; !Found && I < Candidates.size(); ++I) {
      // An open document at this path was already turned down above; its copy on disk is not tried
      // in its place.
      if (OpenAt(Candidates[I])) continue;
      std::optional<TLspSource> Disk = FromDisk(Candidates[I]);
      if (Disk && IsScannerOf(Text, Document.Path, Disk->Text->Text(), Candidates[I])) Found = Disk;
    }
  } else {
    // The search runs the other way round for a scanner: each open grammar with a path is asked
    // whether this text is its scanner, and the disk is searched when none claims it.
    for (auto& [Uri, Other] : FDocuments) {
      if (Other->Supported && Other->Grammar && !Other->Path.empty() &&
          IsScannerOf(Other->Text.Text(), Other->Path, Text, Document.Path)) {
        Found = SourceOf(*Other);
        break;
      }
    }
    if (!Found) {
      const std::string Path = PairedSource(Document.Path, Text, ReadDiskText);
      if (!Path.empty()) Found = FromDisk(Path);
    }
  }
  // Stored for a failed search as well, so a document without a pair does not search the folder
  // again until FEpoch moves.
  Document.PairEpoch = FEpoch;
  Document.PairPath = Found ? Found->Path : std::string();
  return Found;
}

// The caller provides the storage for the pair, since the context just points to it; a null Pair
// skips the search.
TLspContext TLspServer::ContextOf(TDocument& Document, std::optional<TLspSource>* Pair) {
  TLspContext Context;
  Context.Encoding = FEncoding;
  if (Pair) *Pair = PairOf(Document);
  Context.Source = SourceOf(Document);
  // Null both when no pair was asked for and when none was found; an answer cannot tell the two
  // apart.
  Context.Pair = Pair && *Pair ? &**Pair : nullptr;
  return Context;
}
