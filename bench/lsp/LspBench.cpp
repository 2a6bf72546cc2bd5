// zarn-lsp bench: the server as an editor meets it, through its pipes.
//  1. Change to diagnostics: a change of thinksql-Sql.y sent, until its diagnostics are
//     published, beside the generator's own run (pyacc -v, the run the server asks for, started
//     directly on a file already in place), rounds interleaved. Measured with the pause after
//     typing set to 0 (the pipeline itself) and, once, with the default pause of 400 ms.
//  2. Requests on thinksql-Sql.y grown to 200,000 lines: definition, references, hover and
//     completion, each answered after the model is built (the first request builds it).
//
//   zarn-lsp-bench [--rounds N] [FILE]
//
// Prints the medians in ms and the ratios (server / generator; request / 20 ms target).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchMain.h"
#include "BenchQt.h"

namespace {

// Values comes in by copy, so the sort leaves the caller's list in its order. With an even count
// the upper of the two middle values is taken: four values give index 2, the third smallest. An
// empty list gives 0.
double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// FPCDIR, when set, is taken as it is, without looking for lexyacc below it. Otherwise the first
// version directory that has a lexyacc entry wins. An empty result means no tree was found, and
// Bench stops on it.
QString FreePascalDir() {
  if (qEnvironmentVariableIsSet("FPCDIR")) return qEnvironmentVariable("FPCDIR");
  for (const QString& Dir : QDir(QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc/%1/lexyacc").arg(Dir)))
      return QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc/") + Dir;
  return {};
}

// A client of the server: frames out, messages in.
class TClient {
 public:
  TClient() {
    // The server is taken from the bench's own directory, not from the search path, so both come
    // from the same build directory.
    FProcess.start(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zarn-lsp")),
        QStringList{});
    if (!FProcess.waitForStarted(10000)) throw std::runtime_error("zarn-lsp does not start");
  }
  ~TClient() {
    Request(QStringLiteral("shutdown"), QJsonObject{});
    // The protocol wants shutdown answered before exit is sent, which is why the line above is a
    // request that waits and this is a plain message.
    Send(QJsonObject{{"jsonrpc", "2.0"}, {"method", "exit"}});
    FProcess.waitForFinished(10000);
  }
  void Send(const QJsonObject& Message) {
    // The header counts bytes, not characters, so the length is taken from the encoded body. A
    // text with non-ASCII letters would otherwise be announced too short.
    const QByteArray Body = QJsonDocument(Message).toJson(QJsonDocument::Compact);
    FProcess.write("Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body);
  }
  QJsonObject Request(const QString& Method, const QJsonValue& Params) {
    // Ids count up from 1. A message without an id reads as -1 below and so can't pass for the
    // answer.
    const int Id = ++FId;
    Send({{"jsonrpc", "2.0"}, {"id", Id}, {"method", Method}, {"params", Params}});
    return Wait([Id](const QJsonObject& M) { return M.value("id").toInt(-1) == Id; });
  }
  void Notify(const QString& Method, const QJsonValue& Params) {
    Send({{"jsonrpc", "2.0"}, {"method", Method}, {"params", Params}});
  }
  // Reads frames until one satisfies Match and returns it. Frames passed over on the way are
  // dropped, so a later Wait can't find them again. Throws when nothing has matched after 120
  // seconds.
  QJsonObject Wait(const std::function<bool(const QJsonObject&)>& Match) {
    const QDeadlineTimer Deadline(120000);
    for (;;) {
      for (;;) {
        const qsizetype End = FBuffer.indexOf("\r\n\r\n");
        if (End < 0) break;
        // 16 is the length of "Content-Length: ", which has to be the only header. For
        // "Content-Length: 52" End is 18, the two characters from 16 on give 52, and the whole
        // frame takes 18 + 4 + 52 = 74 bytes.
        const qsizetype Length = FBuffer.mid(16, End - 16).toLongLong();
        // The body has not fully arrived: the buffer stays untouched and the header is read again
        // after the next chunk.
        if (FBuffer.size() < End + 4 + Length) break;
        const QJsonObject Message = QJsonDocument::fromJson(FBuffer.mid(End + 4, Length)).object();
        // Removed before Match is asked, so a returned message is gone from the buffer while the
        // bytes behind it stay for the next call.
        FBuffer.remove(0, End + 4 + Length);
        if (Match(Message)) return Message;
      }
      // Tested only once the buffered frames are used up, so a message that has already been read
      // still counts after the deadline.
      if (Deadline.hasExpired()) throw std::runtime_error("zarn-lsp did not answer");
      FProcess.waitForReadyRead(static_cast<int>(Deadline.remainingTime()));
      FBuffer += FProcess.readAllStandardOutput();
    }
  }

 private:
  QProcess FProcess;
  // Output read but not yet taken apart. It outlives a single Wait, since one read can bring
  // several frames or part of one.
  QByteArray FBuffer;
  int FId = 0;
};

QJsonObject Document(const QString& Uri) { return {{"uri", Uri}}; }
// Line and Character count from 0, as the protocol has it.
QJsonObject At(const QString& Uri, int Line, int Character) {
  return {{"textDocument", Document(Uri)},
          {"position", QJsonObject{{"line", Line}, {"character", Character}}}};
}

// The change to diagnostics of one session with the given pause: the median over Rounds.
// HoverMs, when given, gets the median time of a hover sent right after each change, answered
// while that change's check is under way.
double ChangeToDiagnostics(const QString& Uri, const QString& Text, int DelayMs, int Rounds,
                           const std::function<void()>& Between, double* HoverMs = nullptr) {
  TClient Client;
  // The pause travels with initialize, so each call of this function runs a server of its own,
  // which ends when Client goes out of scope.
  Client.Request(QStringLiteral("initialize"),
                 QJsonObject{{"capabilities", QJsonObject{}},
                             {"initializationOptions", QJsonObject{{"checkDelayMs", DelayMs}}}});
  Client.Notify(QStringLiteral("initialized"), QJsonObject{});
  Client.Notify(
      QStringLiteral("textDocument/didOpen"),
      QJsonObject{
          {"textDocument",
           QJsonObject{{"uri", Uri}, {"languageId", "yacc"}, {"version", 1}, {"text", Text}}}});
  // Builds the condition for one version of the text. Comparing the version keeps diagnostics of
  // an earlier text from ending a round too soon.
  const auto Published = [&Uri](int Version) {
    return [&Uri, Version](const QJsonObject& M) {
      return M.value("method") == QLatin1String("textDocument/publishDiagnostics") &&
             M["params"]["uri"].toString() == Uri && M["params"]["version"].toInt() == Version;
    };
  };
  // The check that opening the document sets off must be over before the first round, or its time
  // would count there.
  Client.Wait(Published(1));
  std::vector<double> Times, Hovers;
  for (int Round = 0; Round < Rounds; ++Round) {
    // The opening was version 1, so round 0 sends version 2 and waits for exactly that. The blanks
    // are added to the original Text, one in round 0 and two in round 1, so each text differs from
    // the one before.
    const int Version = Round + 2;
    QElapsedTimer Timer;
    Timer.start();
    // A blank typed at the end: a new text, the same grammar.
    Client.Notify(
        QStringLiteral("textDocument/didChange"),
        QJsonObject{
            {"textDocument", QJsonObject{{"uri", Uri}, {"version", Version}}},
            {"contentChanges",
             QJsonArray{QJsonObject{{"text", Text + QString(Round + 1, QLatin1Char(' '))}}}}});
    if (HoverMs) {
      // This second timer runs inside the span of Timer, so the wait for the hover is also part of
      // the change-to-diagnostics time.
      QElapsedTimer Hover;
      Hover.start();
      Client.Request(QStringLiteral("textDocument/hover"), At(Uri, 0, 0));
      Hovers.push_back(Ms(Hover));
    }
    Client.Wait(Published(Version));
    Times.push_back(Ms(Timer));
    // Runs after the round's time is taken, so the generator's run alternates with the server's
    // without being counted in it.
    if (Between) Between();
  }
  if (HoverMs) *HoverMs = Median(Hovers);
  return Median(Times);
}

int Bench(int Argc, char** Argv) {
  QCoreApplication App(Argc, Argv);
  int Rounds = 7;
  QString Path = Corpus() + QStringLiteral("/yacc/thinksql-Sql.y");
  const QStringList Args = App.arguments().mid(1);
  for (int I = 0; I < Args.size(); ++I) {
    // Without a value after it, --rounds falls through to the option test and ends as a usage
    // error. A value that is no number reads as 0 and becomes 1.
    if (Args[I] == QStringLiteral("--rounds") && I + 1 < Args.size())
      Rounds = std::max(1, Args[++I].toInt());
    else if (IsOption(Args[I].toStdString()))
      throw EBenchUsage("no such option, or no value after it: " + Args[I].toStdString());
    else
      Path = Args[I];
  }
  const std::string Bytes = ReadBenchFile(Path.toStdString());
  const QString Text = QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  const QString Name = QFileInfo(Path).fileName();
  const QString FpcDir = FreePascalDir();
  const QString Generator = QStandardPaths::findExecutable(QStringLiteral("pyacc"));
  if (FpcDir.isEmpty() || Generator.isEmpty()) {
    std::fprintf(stderr, "zarn-lsp-bench: pyacc or the Free Pascal tree not found\n");
    return 2;
  }

  // 1. Change to diagnostics against the generator's own run, interleaved.
  QTemporaryDir Folder;
  QFile Copy(Folder.filePath(Name));
  if (!Copy.open(QIODevice::WriteOnly) ||
      Copy.write(Bytes.data(), static_cast<qint64>(Bytes.size())) < 0)
    return 2;
  // Closing writes out what is still buffered; the generator opens this file by name.
  Copy.close();
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QStringLiteral("FPCDIR"), FpcDir);
  std::vector<double> Direct;
  // Times one run from process start to the output read, and adds it to Direct. Passed as Between,
  // it runs once per round.
  const auto RunGenerator = [&] {
    QElapsedTimer Timer;
    Timer.start();
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.setWorkingDirectory(Folder.path());
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(Generator, {Name, QStringLiteral("-v")});
    Process.waitForFinished(60000);
    Process.readAll();
    Direct.push_back(Ms(Timer));
  };
  const QString Uri = QStringLiteral("untitled:") + Name;
  double HoverMs = 0;
  const double Pipeline = ChangeToDiagnostics(Uri, Text, 0, Rounds, RunGenerator, &HoverMs);
  // A third of the rounds is enough for a fixed pause: 7 gives 2. Without Between no generator
  // runs are added, so both server rows are compared with the same Direct.
  const double Paused = ChangeToDiagnostics(Uri, Text, 400, std::max(1, Rounds / 3), {});
  const double D = Median(Direct);
  std::printf("%-28s %12s %12s %8s\n", "change to diagnostics", "generator ms", "server ms",
              "ratio");
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "  pause 0 (the pipeline)", D, Pipeline, Pipeline / D);
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "  pause 400 ms (default)", D, Paused, Paused / D);
  std::printf("%-28s %12s %12.1f %8.2f\n", "  hover during the check", "", HoverMs, HoverMs / D);

  // 2. Requests on the grammar grown to 200,000 lines: its rules section again and again.
  const qsizetype RulesBegin = Text.indexOf(QStringLiteral("\n%%")) + 3;
  const qsizetype RulesEnd = Text.indexOf(QStringLiteral("\n%%"), RulesBegin);
  // Starts right behind the first %%, with that line's end, so an added copy begins on a new line.
  const QString Rules = Text.mid(RulesBegin, RulesEnd - RulesBegin);
  // Everything up to the second %%. Whole copies of the rules follow, so the final count can pass
  // 200,000 and is taken anew for the printout.
  QString Grown = Text.left(RulesEnd);
  while (Grown.count(QLatin1Char('\n')) < 200000) Grown += Rules;
  Grown += Text.mid(RulesEnd);
  // Needed before PlaceOf searches: "\n  sql\n" would not match a line that ends in CR LF.
  Grown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the file's lines end in CR LF
  const int GrownLines = static_cast<int>(Grown.count(QLatin1Char('\n')));
  // A use of a nonterminal (sql) and of a token (pSEMICOLON) deep in the file.
  const auto PlaceOf = [&Grown](const QString& Needle, int Shift) {
    // Searches backwards from nine tenths of the text. Shift leads from the start of the match to
    // the first letter of the name: 3 skips the line feed and two blanks before sql.
    const qsizetype At = Grown.lastIndexOf(Needle, Grown.size() * 9 / 10) + Shift;
    // The line feeds before the place give the line, counted from 0. For sql the letter s is in
    // column 2, and the added 1 makes it 3, so the position lies inside the name and not at its
    // edge.
    return std::pair{static_cast<int>(Grown.left(At).count(QLatin1Char('\n'))),
                     static_cast<int>(At - Grown.lastIndexOf(QLatin1Char('\n'), At) - 1) + 1};
  };
  const auto [DeepLine, DeepColumn] = PlaceOf(QStringLiteral("\n  sql\n"), 3);
  const auto [TokenLine, TokenColumn] = PlaceOf(QStringLiteral("| pSEMICOLON"), 2);
  TClient Client;
  Client.Request(QStringLiteral("initialize"), QJsonObject{{"capabilities", QJsonObject{}}});
  const QString GrownUri = QStringLiteral("untitled:grown-") + Name;
  Client.Notify(QStringLiteral("textDocument/didOpen"),
                QJsonObject{{"textDocument", QJsonObject{{"uri", GrownUri},
                                                         {"languageId", "yacc"},
                                                         {"version", 1},
                                                         {"text", Grown}}}});
  QElapsedTimer Build;
  Build.start();
  // Opening has no answer, so this hover's reply shows that the model is there. The time also
  // holds sending the text, since QProcess passes queued data on while it waits.
  Client.Request(QStringLiteral("textDocument/hover"), At(GrownUri, 0, 0));
  const double BuildMs = Ms(Build);
  std::printf("\nrequests on %s grown to %d lines (model built in %.0f ms); target 20 ms\n",
              qPrintable(Name), GrownLines, BuildMs);
  std::printf("%-28s %12s %8s %10s\n", "request", "median ms", "ratio", "answer");
  QJsonObject References = At(GrownUri, TokenLine, TokenColumn);
  References.insert("context", QJsonObject{{"includeDeclaration", true}});
  const struct {
    const char* Name;
    const char* Method;
    QJsonObject Params;
  } Requests[] = {
      {"definition", "textDocument/definition", At(GrownUri, DeepLine, DeepColumn)},
      {"references", "textDocument/references", References},
      {"hover", "textDocument/hover", At(GrownUri, DeepLine, DeepColumn)},
      {"completion", "textDocument/completion", At(GrownUri, DeepLine, DeepColumn)},
      // Whole-document answers, for comparison (no target of their own).
      {"documentSymbol (whole)", "textDocument/documentSymbol",
       QJsonObject{{"textDocument", Document(GrownUri)}}},
      {"semanticTokens (whole)", "textDocument/semanticTokens/full",
       QJsonObject{{"textDocument", Document(GrownUri)}}},
  };
  for (const auto& Request : Requests) {
    std::vector<double> Times;
    qsizetype Size = 0;
    // At least five rounds, even when --rounds asks for fewer.
    for (int Round = 0; Round < std::max(Rounds, 5); ++Round) {
      QElapsedTimer Timer;
      Timer.start();
      const QJsonObject Answer =
          Client.Request(QString::fromLatin1(Request.Method), Request.Params);
      Times.push_back(Ms(Timer));
      // Measured after the time is taken. It is the whole reply written compactly again, with its
      // id and envelope, not just the result.
      Size = QJsonDocument(Answer).toJson(QJsonDocument::Compact).size();
    }
    const double M = Median(Times);
    std::printf("%-28s %12.2f %8.2f %9lldB\n", Request.Name, M, M / 20.0,
                static_cast<long long>(Size));
  }
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-lsp-bench", "zarn-lsp-bench [--rounds N] [FILE]", Argc, Argv,
                   [&] { return Bench(Argc, Argv); });
}
