// zarn-lsp's server: the protocol's lifecycle, the documents the client opened, their checks
// and the requests, over a TStdioChannel. QtCore only.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "GeneratorCheck.h"
#include "GrammarModel.h"
#include "LspCheck.h"
#include "LspFeatures.h"
#include "LspText.h"
#include "LspTransport.h"

struct TLspOptions {
  QString GeneratorDir;
  int CheckDelayMs = 400;
  int CheckTimeoutMs = 60000;
};

class TLspServer : public QObject {
  Q_OBJECT
 public:
  TLspServer(TStdioChannel& Channel, TLspOptions Options, QObject* Parent = nullptr);
  ~TLspServer() override;

 Q_SIGNALS:
  // The server is done: the client sent exit, closed its end or stopped reading.
  void Finished(int ExitCode);

 private:
  struct TDocument;
  struct TDiskSource;
  struct TIncoming {
    QJsonObject Message;
    std::string Error;  // a frame that could not be read: answered with a parse error
  };
  // A request's result: a JSON value, or JSON text made by the feature itself (for answers of
  // megabytes, such as a large source's semantic tokens).
  struct TResult {
    TResult(const QJsonValue& Value) : Value(Value) {}
    TResult(const QJsonObject& Value) : Value(Value) {}
    TResult(const QJsonArray& Value) : Value(Value) {}
    TResult(QByteArray Json) : Json(std::move(Json)) {}
    QJsonValue Value;
    QByteArray Json;
  };
  using THandler = std::function<TResult(const QJsonObject& Params)>;

  // Reading.
  void Receive();
  void ProcessSome();
  void Dispatch(const QJsonObject& Message);
  void Finish(int ExitCode);

  // Writing.
  void Respond(const QJsonValue& Id, const TResult& Result);
  void RespondError(const QJsonValue& Id, int Code, const QString& Message);
  void Notify(const QString& Method, const QJsonValue& Params, const QString& Key = {});
  void Send(const QJsonObject& Message, const QString& Key = {});

  // Lifecycle and documents.
  QJsonValue Initialize(const QJsonObject& Params);
  void DidOpen(const QJsonObject& Params);
  void DidChange(const QJsonObject& Params);
  void DidClose(const QJsonObject& Params);
  void DidChangeWatchedFiles(const QJsonObject& Params);
  TDocument& DocumentOf(const QJsonObject& Params);

  // Checks.
  void ScheduleCheck(TDocument& Document);
  void ScheduleNeighbours(const TDocument& Document);
  void Enqueue(TDocument& Document);
  void Pump();
  void StartCheck(TDocument& Document);
  void CancelCheck(TDocument& Document);
  void StopChecks();
  void CheckFinished(TDocument& Document, const TCheckResult& Result);
  void Publish(const QString& Uri, const QJsonArray& Diagnostics, int Version);

  // Sources.
  const TGrammarModel& ModelOf(TDocument& Document);
  TLspSource SourceOf(TDocument& Document);
  // The pair of Document: among the open documents first, then on disk.
  std::optional<TLspSource> PairOf(TDocument& Document);
  TDiskSource* DiskSource(const std::string& Path);
  // The document's context; its pair is looked for, and kept in Pair, when Pair is given.
  TLspContext ContextOf(TDocument& Document, std::optional<TLspSource>* Pair);

  void Register();

  TStdioChannel& FChannel;
  TLspOptions FOptions;
  TPositionEncoding FEncoding = TPositionEncoding::peUtf16;
  QHash<QString, THandler> FRequests;
  QHash<QString, std::function<void(const QJsonObject&)>> FNotifications;
  std::deque<TIncoming> FPending;
  std::set<QString> FCancelled;  // ids, as JSON text, of requests the client cancelled
  bool FInitialized = false;
  bool FShutdown = false;
  bool FFinished = false;
  bool FScheduled = false;
  bool FToldMissing = false;
  quint64 FEpoch = 1;  // counts the opens, changes and closes of documents
  std::map<QString, std::unique_ptr<TDocument>> FDocuments;  // by URI
  // The checks: those whose pause is over wait here while MaxChecks run.
  static constexpr int MaxChecks = 4;
  std::deque<TDocument*> FWaiting;
  int FRunning = 0;
  std::map<std::string, std::unique_ptr<TDiskSource>> FDisk;  // by path
};
