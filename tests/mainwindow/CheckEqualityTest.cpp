// The window and zarn-check decide a document's messages in one place: for every source of the
// corpus, broken samples, a generator that fails without a message and a file that is UTF-8 up
// to a NUL and then holds a byte that is not, the window's messages (its marks where the
// editor placed them, the Problems panel's texts) and those of zarn-check --format=json are the
// same in number, place, severity and text.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "CompileFixture.h"
#include "DCMemo.h"
#include "Diagnostics.h"
#include "FeatureAccess.h"
#include "GrammarConflicts.h"
#include "GrammarFeature.h"
#include "GrammarModels.h"
#include "LiveCheck.h"
#include "MemoMarkers.h"

namespace {

constexpr int WaitMs = 60000;

struct TSample {
  QString Name;
  QByteArray Bytes;
  QByteArray FakeGenerator;  // a script that stands for the generator; empty: the real one
};

// The samples of the messages tests: each kind of fault, and the encodings.
QList<TSample> BrokenSamples() {
  return {
      {"broken.y", "%token NUM\n%%\nexpr : expr + NUM\n     | NUM ;\n", {}},
      {"broken.l", "%%\n[0-9+   return(1);\n", {}},
      {"conflicts.y", "%token NUM\n%%\ne : e '+' e | NUM ;\n", {}},
      {"never.y", "%token NUM\n%%\ns : NUM ;\nx : NUM ;\n", {}},
      {"dollar.y", "%token A B\n%%\ns : A B { $$ := $3; } ;\n", {}},
      {"undeclared.y", "%token A\n%%\ns : A b c\t'\xe6\xbc\xa2' d ;\n", {}},
      {"utf8.y", "%token A\n%%\ns : A '\xc3\xa9\xc3\xa9\xc3\xa9' ) ;\n", {}},
      {"latin1.y", "%token A\n%%\ns : A '\xe9\xe9\xe9' ) ;\n", {}},
      {"tab.y", "%token A\n%%\ns :\tA '\xc3\xa9\xc3\xa9\xc3\xa9' ) ;\n", {}},
      {"bom.y", "\xef\xbb\xbf%token A ) \n%%\ns : A ;\n", {}},
      {"crlf.l", "%%\r\n\"a\t\xc3\xa9\r\n", {}},
      {"nul.y", QByteArray("%token A\n%%\ns : A '\xc3\xa9\xc3\xa9' ) ;\n\0\xff\n", 29), {}},
      {"failing.y", "%token A\n%%\ns : A ;\n", "echo some words; exit 1"},
      {"silent.y", "%token A\n%%\ns : A ;\n", "exit 0"},
  };
}

class CheckEquality : public CompileFixture {
 protected:
  // "LINE:COLUMN severity text", columns in characters from 1; 0 for none.
  static QString Row(int Line, int Column, const QString& Severity, const QString& Text) {
    return QStringLiteral("%1:%2 %3 %4").arg(Line).arg(Column).arg(Severity, Text);
  }

  QStringList ZarnCheckRows(const QString& File, const QByteArray& Fake) {
    QProcess Process;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    if (!Fake.isEmpty()) Env.insert(QStringLiteral("ZARN_YACC"), FakePath());
    Process.setProcessEnvironment(Env);
    Process.setWorkingDirectory(QFileInfo(File).path());
    Process.start(QDir(qEnvironmentVariable("ZARN_TEST_BIN")).filePath("zarn-check"),
                  {"--conflicts", "--format=json", "--column-unit=char", File});
    if (!Process.waitForFinished(WaitMs)) return {"zarn-check did not finish"};
    QStringList Rows;
    for (const QJsonValue& Value :
         QJsonDocument::fromJson(Process.readAllStandardOutput()).array()) {
      const QJsonObject M = Value.toObject();
      Rows << Row(M["line"].toInt(), M["column"].toInt(), M["severity"].toString(),
                  M["text"].toString());
    }
    Rows.sort();
    return Rows;
  }

  QStringList WindowRows(const QString& File, bool Lex) {
    TDocumentSlot& Slot = Lex ? Form->LexSlot : Form->YaccSlot;
    Script.ChooseFile(File);
    if (Lex)
      Form->OpenLexButtonClick(Form.get());
    else
      Form->OpenYaccButtonClick(Form.get());
    TLiveCheck& Check = LiveCheckOf(Slot);
    QSignalSpy Checked(&Check, &TLiveCheck::Checked);
    TGrammarModels& Models = *Feature<TGrammarFeature>(*Form).GrammarModels;
    Check.CheckNow();
    Models.BuildNow();
    const auto Settled = [&] {
      if (Checked.isEmpty() || Check.Running() || Check.Pending() || Models.Busy()) return false;
      if (Lex) return true;
      const TConflictState State = ConflictsOf(Slot).State();
      return State != TConflictState::stNotChecked && State != TConflictState::stSearching;
    };
    if (!QTest::qWaitFor(Settled, WaitMs)) return {"the window's check did not settle"};
    QStringList Rows;
    const TDiagnostics& Diagnostics = DiagnosticsOf(Slot);
    const TMemoMarkers& Markers = Slot.Memo->Markers();
    // The Problems panel's columns: characters of the line before where the mark is now.
    const std::vector<int> Columns = Diagnostics.CharacterColumns();
    for (size_t I = 0; I < Diagnostics.Items().size(); ++I) {
      const TDiagnostic& Item = Diagnostics.Items()[I];
      const QString Severity =
          QString::fromStdString(std::string(SeverityName(Item.Message.Severity)));
      const QString Text = QString::fromStdString(Item.Message.Text);
      const int Line = Item.Mark < 0 ? 0 : Markers.Place(Item.Mark).Line + 1;
      Rows << Row(Line, Columns[I], Severity, Text);
    }
    Rows.sort();
    return Rows;
  }

  QString FakePath() const { return Tmp.path() + QStringLiteral("/fake-yacc"); }

  void Compare(const TSample& Sample) {
    SCOPED_TRACE(Sample.Name.toStdString());
    // A folder of its own: no pair on disk for zarn-check, none in the window's other page.
    const QString Dir = SourceDir + QStringLiteral("case-") + Sample.Name;
    ASSERT_TRUE(QDir().mkpath(Dir));
    const QString File = Dir + QLatin1Char('/') + Sample.Name;
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Sample.Bytes);
    Out.close();
    if (Sample.FakeGenerator.isEmpty()) {
      MakeForm(gReal);
    } else {
      QFile Fake(FakePath());
      ASSERT_TRUE(Fake.open(QIODevice::WriteOnly));
      Fake.write("#!/bin/sh\n" + Sample.FakeGenerator + "\n");
      Fake.close();
      Fake.setPermissions(Fake.permissions() | QFileDevice::ExeOwner);
      const QString Generators = ProgramDir + QStringLiteral("generators");
      QDir(Generators).removeRecursively();
      QFile::remove(Generators);
      ASSERT_TRUE(QDir().mkpath(Generators));
      ASSERT_TRUE(QFile::copy(FakePath(), Generators + QStringLiteral("/yacc")));
      MakeForm(gNone);
    }
    const QStringList Window = WindowRows(File, Sample.Name.endsWith(QLatin1String(".l")));
    const QStringList Checker = ZarnCheckRows(File, Sample.FakeGenerator);
    EXPECT_EQ(Window, Checker);
    EXPECT_FALSE(Checker.isEmpty() && !Sample.FakeGenerator.isEmpty());
    Form.reset();
    const QString Generators = ProgramDir + QStringLiteral("generators");
    QFile::remove(Generators);
    QDir(Generators).removeRecursively();
  }
};

TEST_F(CheckEquality, TheWindowAndZarnCheckSayTheSameOfTheBrokenSamples) {
  for (const TSample& Sample : BrokenSamples()) Compare(Sample);
}

TEST_F(CheckEquality, TheWindowAndZarnCheckSayTheSameOfTheCorpus) {
  if (!QDir(QStringLiteral(ZARN_CORPUS_DIR "/yacc")).exists()) GTEST_SKIP() << "no corpus";
  int Sources = 0;
  for (const char* Kind : {"yacc", "lex"}) {
    QDirIterator It(QStringLiteral(ZARN_CORPUS_DIR "/") + Kind, QDir::Files);
    while (It.hasNext()) {
      const QString Path = It.next();
      QFile In(Path);
      ASSERT_TRUE(In.open(QIODevice::ReadOnly));
      Compare({QFileInfo(Path).fileName(), In.readAll(), {}});
      ++Sources;
    }
  }
  EXPECT_GT(Sources, 10);
}

}  // namespace
