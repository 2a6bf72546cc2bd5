// Check bench: the latency of one check through RunCheck (private folder, the generator script,
// the generator, its output read into messages, the folder removed) beside the generator's own
// run time on the same text (pyacc or plex started directly on a file already in place), both
// in the same run, rounds interleaved so that the machine's noise falls on both alike; and the
// whole zarn-check program started on the same file (its fixed cost: its start, the generator
// script, the private folder) against the same generator run.
//
//   zarn-check-bench [--rounds N] [FILE...]
//
// Without files: tply-pas.y and thinksql-Sql.y of the grammar corpus in ZARN_CORPUS (default
// /work/shared/corpus). Prints the medians and their ratio (check / generator) per file.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchMain.h"
#include "BenchQt.h"
#include "GeneratorCheck.h"
#include "GeneratorOutput.h"

namespace {

// The folder holding the generators' templates, as the generator script finds it.
QString FreePascalDir() {
  if (qEnvironmentVariableIsSet("FPCDIR")) return qEnvironmentVariable("FPCDIR");
  for (const QString& Dir : QDir(QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc/%1/lexyacc").arg(Dir)))
      return QStringLiteral("/usr/lib/x86_64-linux-gnu/fpc/") + Dir;
  return {};
}

int Bench(int Argc, char** Argv) {
  QCoreApplication App(Argc, Argv);
  int Rounds = 21;
  QStringList Files;
  const QStringList Args = App.arguments().mid(1);
  for (int I = 0; I < Args.size(); ++I) {
    if (Args[I] == QStringLiteral("--rounds") && I + 1 < Args.size())
      Rounds = std::max(1, Args[++I].toInt());
    else if (IsOption(Args[I].toStdString()))
      throw EBenchUsage("no such option, or no value after it: " + Args[I].toStdString());
    else
      Files << Args[I];
  }
  if (Files.isEmpty()) {
    const QString Corpus =
        qEnvironmentVariable("ZARN_CORPUS", QStringLiteral("/work/shared/corpus"));
    Files << Corpus + QStringLiteral("/yacc/tply-pas.y")
          << Corpus + QStringLiteral("/yacc/thinksql-Sql.y");
  }

  const QString GeneratorDir =
      FindGeneratorDir(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
  const QString FpcDir = FreePascalDir();
  if (GeneratorDir.isEmpty() || FpcDir.isEmpty()) {
    std::fprintf(stderr, "zarn-check-bench: generator scripts or Free Pascal tree not found\n");
    return 2;
  }

  const QString Checker =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zarn-check"));
  std::printf("%-20s %8s %12s %10s %8s %9s %15s %8s\n", "file", "bytes", "generator ms", "check ms",
              "ratio", "messages", "zarn-check ms", "ratio");
  for (const QString& Path : Files) {
    const std::string Bytes = ReadBenchFile(Path.toStdString());
    const QByteArray Text(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    const QString Name = QFileInfo(Path).fileName();
    const bool Lex = Name.endsWith(QStringLiteral(".l"));

    // The generator alone: the source already in its folder, the program started directly.
    QTemporaryDir Folder;
    QFile Copy(Folder.filePath(Name));
    if (!Copy.open(QIODevice::WriteOnly) || Copy.write(Text) != Text.size()) return 2;
    Copy.close();
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("FPCDIR"), FpcDir);
    const QString Generator =
        QStandardPaths::findExecutable(Lex ? QStringLiteral("plex") : QStringLiteral("pyacc"));

    TCheckRequest Request;
    Request.Tool = Lex ? QStringLiteral("lex") : QStringLiteral("yacc");
    Request.GeneratorDir = GeneratorDir;
    Request.SourceName = Name;
    Request.Text = Text;
    Request.TimeoutMs = 60000;

    std::vector<double> Direct, Checked, Program;
    std::size_t Messages = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
      QElapsedTimer Timer;
      Timer.start();
      QProcess Process;
      Process.setProcessEnvironment(Environment);
      Process.setWorkingDirectory(Folder.path());
      Process.setProcessChannelMode(QProcess::MergedChannels);
      Process.start(Generator, {Name});
      Process.waitForFinished(60000);
      Process.readAll();
      Direct.push_back(Ms(Timer));

      Timer.start();
      const TCheckResult Result = RunCheck(Request);
      Messages = ParseGeneratorOutput(Result.Output.toStdString()).Messages.size();
      Checked.push_back(Ms(Timer));
      // The whole program on the same file, as a user starts it (the same environment).
      Timer.start();
      QProcess Whole;
      Whole.setProcessEnvironment(Environment);
      Whole.setWorkingDirectory(Folder.path());
      Whole.setProcessChannelMode(QProcess::MergedChannels);
      Whole.start(Checker, {Name});
      Whole.waitForFinished(60000);
      Whole.readAll();
      Program.push_back(Ms(Timer));
      if (Result.Status != TCheckResult::csFinished) {
        std::fprintf(stderr, "zarn-check-bench: %s: %s\n", qPrintable(Name),
                     qPrintable(Result.Problem));
        return 2;
      }
    }
    const double D = Median(Direct);
    const double C = Median(Checked);
    const double P = Median(Program);
    std::printf("%-20s %8lld %12.2f %10.2f %8.2f %9zu %15.2f %8.2f\n", qPrintable(Name),
                static_cast<long long>(Text.size()), D, C, D > 0 ? C / D : 0, Messages, P,
                D > 0 ? P / D : 0);
  }
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-check-bench", "zarn-check-bench [--rounds N] [FILE...]", Argc, Argv,
                   [&] { return Bench(Argc, Argv); });
}
