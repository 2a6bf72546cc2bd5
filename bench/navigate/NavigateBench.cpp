// Navigation bench, in the real main window (offscreen unless a platform is chosen), on a
// grammar grown to N lines (its rules section repeated; 200,000 by default):
//  1. keystrokes in the middle of the text while the model is built beside them, against
//     keystrokes with no build running, alternately;
//  2. the window thread's share of a build (copying the text, taking the model, the warnings
//     and the fold ranges in) against the build's own time on its thread, with the Outline
//     panel hidden and shown;
//  3. go to definition with the model current, and right after an edit (the model is read on
//     the spot), find references of a much-used nonterminal (first pressed after another
//     symbol's list, and pressed again over its own), Fold All and Unfold All, each beside
//     the build's own time.
//
//   zarn-navigate-bench [--lines N] [--rounds N] [GRAMMAR]
//
// Without a grammar: thinksql-Sql.y of ZARN_CORPUS (default /work/shared/corpus).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "AppDir.h"
#include "BenchMain.h"
#include "BenchQt.h"
#include "DCMemo.h"
#include "Dialogs.h"
#include "Feature.h"
#include "GrammarFeature.h"
#include "GrammarModels.h"
#include "GrammarNavigation.h"
#include "LiveCheck.h"
#include "MemoFolding.h"
#include "MessagesFeature.h"
#include "OutlinePanel.h"
#include "SourceFile.h"
#include "SymbolHelpFeature.h"
#include "ZarnMain.h"

namespace {

using SB = QsciScintillaBase;

// The grammar with its rules section repeated until it has Lines lines.
QStringList Grown(const QStringList& Source, int Lines) {
  const qsizetype First = Source.indexOf(QStringLiteral("%%"));
  if (First < 0) return Source;
  qsizetype Second = Source.indexOf(QStringLiteral("%%"), First + 1);
  if (Second < 0) Second = Source.size();
  const QStringList Rules = Source.mid(First + 1, Second - First - 1);
  QStringList Out = Source.mid(0, First + 1);
  const QStringList Tail = Source.mid(Second);
  while (Out.size() + Tail.size() < Lines && !Rules.isEmpty()) Out += Rules;
  return Out + Tail;
}

void WaitIdle(TGrammarModels& Models) {
  (void)QTest::qWaitFor([&Models] { return !Models.Busy(); }, 60000);
}

double Timed(const std::function<void()>& Work) {
  QElapsedTimer Timer;
  Timer.start();
  Work();
  return Ms(Timer);
}

void Row(const char* Case, double Ours, const char* Base, double Baseline) {
  std::printf("| %-58s | %9.2f ms | %-34s | %9.2f ms | %6.2f |\n", Case, Ours, Base, Baseline,
              Baseline > 0 ? Ours / Baseline : 0.0);
}

int Bench(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir Home;
  qputenv("XDG_CONFIG_HOME", QDir(Home.path()).filePath(QStringLiteral("config")).toUtf8());
  QApplication App(Argc, Argv);
  int Lines = 200000, Rounds = 15;
  QString Grammar = QDir(Corpus()).filePath(QStringLiteral("yacc/thinksql-Sql.y"));
  const QStringList Args = App.arguments().mid(1);
  for (int I = 0; I < Args.size(); ++I) {
    const auto Next = [&] { return I + 1 < Args.size() ? Args[++I].toInt() : 0; };
    if (Args[I] == QLatin1String("--lines"))
      Lines = std::max(1000, Next());
    else if (Args[I] == QLatin1String("--rounds"))
      Rounds = std::max(3, Next());
    else if (IsOption(Args[I].toStdString()))
      throw EBenchUsage("no such option: " + Args[I].toStdString());
    else
      Grammar = Args[I];
  }
  const QStringList Text = Grown(ReadSourceFile(Grammar).Lines, Lines);

  SetAppDir(QCoreApplication::applicationDirPath());
  TZarnMainForm Form;
  Form.resize(900, 700);
  Form.show();
  (void)QTest::qWaitForWindowExposed(&Form);
  // The generator's check is measured by its own bench.
  Form.Features->Get<TMessagesFeature>().SetLiveChecking(false);
  Form.PageControl1->setCurrentWidget(Form.SheetYacc);
  TDCMemo& Memo = *Form.MemoYacc;
  TGrammarModels& Models = *Form.Features->Get<TGrammarFeature>().GrammarModels;
  Memo.SetLines(Text);
  Memo.setFocus();
  Models.BuildNow();
  WaitIdle(Models);
  const TSnapshotPtr First = Models.Latest(Form.YaccSlot);
  std::printf(
      "navigate bench: %s grown to %lld lines, %zu occurrences, %zu fold ranges, platform "
      "%s\n\n",
      qPrintable(QFileInfo(Grammar).fileName()), static_cast<long long>(Text.size()),
      First ? First->Model.Occurrences.size() : 0, First ? First->Model.Folds.size() : 0,
      qPrintable(QGuiApplication::platformName()));
  std::printf("| %-58s | %12s | %-34s | %12s | %6s |\n", "case", "measured", "baseline", "baseline",
              "ratio");
  std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(60, '-').constData(),
              QByteArray(14, '-').constData(), QByteArray(36, '-').constData(),
              QByteArray(14, '-').constData(), QByteArray(8, '-').constData());

  // 1. Keystrokes while a build runs beside them, and without.
  const long Middle = Memo.lines() / 2;
  Memo.SendScintilla(SB::SCI_GOTOPOS, Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, Middle));
  std::vector<double> During, Quiet, Copy, Take, Build;
  for (int Round = 0; Round < 2 * Rounds; ++Round) {
    const bool Building = Round % 2 == 0;
    WaitIdle(Models);
    // A change, then (every other round) its build at once: the text is copied and read
    // beside the keystroke measured. Otherwise the pause is still running.
    QTest::keyClick(&Memo, Qt::Key_Y);
    if (Building) {
      Models.BuildNow();
      Copy.push_back(Models.LastTimes().CopyMs);
    }
    const double Key = Timed([&] {
      QTest::keyClick(&Memo, Qt::Key_X);
      Memo.viewport()->repaint();
    });
    (Building ? During : Quiet).push_back(Key);
    WaitIdle(Models);
  }
  Row("keystroke mid-text while a model is built (to the paint)", Median(During),
      "keystroke during the pause", Median(Quiet));

  // 2. The window thread's share of a build, panel hidden and shown.
  const auto Builds = [&](std::vector<double>& Thread, std::vector<double>& Worker) {
    for (int Round = 0; Round < Rounds; ++Round) {
      QTest::keyClick(&Memo, Qt::Key_Y);
      Models.BuildNow();
      const double Copied = Models.LastTimes().CopyMs;
      WaitIdle(Models);
      Thread.push_back(Copied + Models.LastTimes().TakeMs);
      Worker.push_back(Models.LastTimes().BuildMs);
    }
  };
  std::vector<double> Hidden, HiddenBuild, Shown, ShownBuild;
  Builds(Hidden, HiddenBuild);
  Form.Features->Get<TGrammarFeature>().Outline1->trigger();
  WaitIdle(Models);
  Builds(Shown, ShownBuild);
  const double BuildMs = Median(HiddenBuild);
  Row("window thread per build (copy, take in), outline hidden", Median(Hidden),
      "the build on its own thread", BuildMs);
  Row("window thread per build, outline shown", Median(Shown), "the build on its own thread",
      Median(ShownBuild));
  Form.Features->Get<TGrammarFeature>().Outline1->trigger();

  // 3. Commands.
  TGrammarNavigator& Navigator = *Form.Features->Get<TGrammarFeature>().GrammarNavigator;
  const TSnapshotPtr Now = Models.Current(Form.YaccSlot);
  // A use of the nonterminal with the most occurrences, far down the text.
  int Busiest = -1;
  size_t Most = 0;
  for (size_t S = 0; S < Now->Model.Symbols.size(); ++S)
    if (Now->OccurrencesOf(static_cast<int>(S)).size() > Most &&
        Now->Model.Symbols[S].Kind == TSymbolKind::skNonterminal) {
      Most = Now->OccurrencesOf(static_cast<int>(S)).size();
      Busiest = static_cast<int>(S);
    }
  const TOccurrence Use =
      Now->Model.Occurrences[static_cast<size_t>(Now->OccurrencesOf(Busiest).back())];
  // A symbol used once: its list stands before each first press of the busiest one.
  const auto Once = std::find_if(
      Now->Model.Occurrences.begin(), Now->Model.Occurrences.end(),
      [&Now](const TOccurrence& O) { return Now->OccurrencesOf(O.Symbol).size() == 1; });
  const TOccurrence Rare = Once != Now->Model.Occurrences.end() ? *Once : Use;
  std::vector<double> Fresh, Stale, References, Again, Fold, Unfold;
  for (int Round = 0; Round < Rounds; ++Round) {
    Memo.setCursorPosition(Use.Line - 1, Use.Column - 1);
    Fresh.push_back(Timed([&] { Navigator.GoToDefinition(Form.YaccSlot); }));
    Memo.setCursorPosition(Use.Line - 1, Use.Column - 1);
    Memo.SendScintilla(SB::SCI_INSERTTEXT, 0UL, " ");
    Stale.push_back(Timed([&] { Navigator.GoToDefinition(Form.YaccSlot); }));
    Memo.setCursorPosition(Rare.Line - 1, Rare.Column);
    Navigator.FindReferences(Form.YaccSlot);
    Memo.setCursorPosition(Use.Line - 1, Use.Column);
    References.push_back(Timed([&] { Navigator.FindReferences(Form.YaccSlot); }));
    Again.push_back(Timed([&] { Navigator.FindReferences(Form.YaccSlot); }));
    Fold.push_back(Timed([&] { Navigator.FoldAll(Form.YaccSlot); }));
    Unfold.push_back(Timed([&] { Navigator.UnfoldAll(Form.YaccSlot); }));
    WaitIdle(Models);
  }
  Row("go to definition, model current", Median(Fresh), "the build on its own thread", BuildMs);
  Row("go to definition right after an edit (model read at once)", Median(Stale),
      "the build on its own thread", BuildMs);
  char Name[96];
  std::snprintf(Name, sizeof Name, "find references (%zu occurrences), first press", Most);
  Row(Name, Median(References), "the build on its own thread", BuildMs);
  std::snprintf(Name, sizeof Name, "find references (%zu occurrences), pressed again", Most);
  Row(Name, Median(Again), "the build on its own thread", BuildMs);
  Row("fold all", Median(Fold), "the build on its own thread", BuildMs);
  Row("unfold all", Median(Unfold), "the build on its own thread", BuildMs);
  Row("copying the text for a build", Median(Copy), "keystroke during the pause", Median(Quiet));

  // 4. Help while writing, at the same use: hover, the completion list, and a rename up to its
  // preview (the preview cancelled).
  struct TPreviewOnly : TDialogs {
    int MessageDlg(const TMessageRequest&) override { return mrCancel; }
    bool ExecuteFileDialog(TFileRequest&) override { return false; }
    bool InputQuery(const QString&, const QString&, QString& Value) override {
      Value = QStringLiteral("renamed_symbol");
      return true;
    }
    int ExecModal(QDialog&) override { return mrCancel; }
  } PreviewOnly;
  TDialogsOverride Override(PreviewOnly);
  TSymbolHelpFeature& Help = Form.Features->Get<TSymbolHelpFeature>();
  std::vector<double> Hover, Completion, Preview;
  for (int Round = 0; Round < Rounds; ++Round) {
    WaitIdle(Models);
    Memo.setCursorPosition(Use.Line - 1, Use.Column);
    const long Position = Memo.SendScintilla(SB::SCI_GETCURRENTPOS);
    Hover.push_back(Timed([&] { (void)Help.HoverText(Form.YaccSlot, Position); }));
    Completion.push_back(Timed([&] { Help.Complete(Form.YaccSlot); }));
    Memo.SendScintilla(SB::SCI_AUTOCCANCEL);
    Preview.push_back(Timed([&] { Help.Rename(Form.YaccSlot); }));
  }
  std::snprintf(Name, sizeof Name, "hover on a nonterminal (%zu occurrences)", Most);
  Row(Name, Median(Hover), "the build on its own thread", BuildMs);
  std::snprintf(Name, sizeof Name, "completion list in a rule (%zu symbols)",
                Now->Model.Symbols.size());
  Row(Name, Median(Completion), "the build on its own thread", BuildMs);
  std::snprintf(Name, sizeof Name, "rename to its preview (%zu occurrences)", Most);
  Row(Name, Median(Preview), "the build on its own thread", BuildMs);
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  return BenchMain("zarn-navigate-bench", "zarn-navigate-bench [--lines N] [--rounds N] [GRAMMAR]",
                   Argc, Argv, [&] { return Bench(Argc, Argv); });
}
