// zarn-lsp: the workbench's language server for lex (.l) and yacc (.y) sources, over standard
// input and output. The same engine as the window and zarn-check: the generators run in a
// private folder over the editor's text, the grammar model answers navigation and editing.
#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "GeneratorCheck.h"
#include "LspServer.h"
#include "LspTransport.h"

namespace {

const char Usage[] =
    "Usage: zarn-lsp [--stdio]\n"
    "The language server of the Zarn workbench for lex (.l) and yacc (.y) sources: it speaks the\n"
    "Language Server Protocol 3.17 over standard input and output. Start it from an editor's\n"
    "language client; it checks each open source with the generators in a private folder.\n"
    "\n"
    "  --stdio     talk over standard input and output (the only way; accepted for clients\n"
    "              that pass it)\n"
    "  --generator-dir=DIR  the folder of the workbench's lex and yacc scripts (by default\n"
    "              the one installed beside the program)\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n";

int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char Byte = 1;
  [[maybe_unused]] const ssize_t Wrote = ::write(SignalPipe[1], &Byte, 1);
}

}  // namespace

int main(int Argc, char** Argv) {
  QString GeneratorDir;
  for (int I = 1; I < Argc; ++I) {
    const std::string Argument = Argv[I];
    if (Argument == "--help" || Argument == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (Argument == "--version") {
      std::fputs("zarn-lsp " ZARN_VERSION "\n", stdout);
      return 0;
    }
    if (Argument == "--stdio") continue;
    if (Argument.starts_with("--generator-dir=")) {
      GeneratorDir = QString::fromLocal8Bit(Argument.substr(16));
      continue;
    }
    std::fprintf(stderr, "zarn-lsp: unknown option '%s'\n%s", Argument.c_str(), Usage);
    return 2;
  }
  // A client gone is heard as a failed write, not as a signal that ends the server unseen.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication App(Argc, Argv);

  TStdioChannel Channel(STDIN_FILENO, STDOUT_FILENO);
  TLspOptions Options;
  Options.GeneratorDir =
      GeneratorDir.isEmpty()
          ? FindGeneratorDir(QCoreApplication::applicationDirPath() + QLatin1Char('/'))
          : GeneratorDir;
  TLspServer Server(Channel, Options);
  QObject::connect(&Server, &TLspServer::Finished, &App, [&](int Code) {
    Channel.Flush(2000);
    QCoreApplication::exit(Code);
  });

  // Ended by a signal, the server still ends its generators first.
  if (::pipe2(SignalPipe, O_CLOEXEC) == 0) {
    auto* Notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &App);
    QObject::connect(Notifier, &QSocketNotifier::activated, &Server,
                     [&] { QCoreApplication::exit(1); });
    for (int Signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(Signal, OnSignal);
  }

  Channel.Start();
  const int Code = App.exec();
  Channel.Stop();
  return Code;
}
