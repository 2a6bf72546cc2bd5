// Compiles when things go wrong: two program instances at once, a generator that fails, no
// generator scripts, a symbolic link at the temporary name, a disk that fails the copies, a
// document its Latin-1 cannot hold.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include "CompileFixture.h"
#include "CompileLock.h"
#include "FaultyFileCalls.h"

namespace {

using CompileFaults = CompileFixture;

// Two instances of the program compile in the same folder at once, with the same base name and
// a generator that takes a second: the second waits for the first, and each gets its own unit
// and output.
TEST_F(CompileFaults, TwoProgramsCompilingAtOnceEachGetTheirOwnResults) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("slow"));
  ASSERT_TRUE(LinkFakeGenerators(ProgramDir + QStringLiteral("generators")));
  const QString First = Tmp.path() + QStringLiteral("/one/calc.l");
  const QString Second = Tmp.path() + QStringLiteral("/two/calc.l");
  ASSERT_TRUE(QDir().mkpath(Tmp.path() + QStringLiteral("/one")));
  ASSERT_TRUE(QDir().mkpath(Tmp.path() + QStringLiteral("/two")));

  QProcess A, B;
  for (QProcess* P : {&A, &B}) P->setProgram(QStringLiteral(ZARN_COMPILE_HELPER));
  A.setArguments({ProgramDir, First, QStringLiteral("alpha")});
  B.setArguments({ProgramDir, Second, QStringLiteral("beta")});
  A.start();
  // The first one is in its run once its temporary source is there.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QFile::exists(InProgram(QStringLiteral("$calc.l"))); }, 20000));
  B.start();
  for (QProcess* P : {&A, &B}) {
    ASSERT_TRUE(P->waitForFinished(30000));
    EXPECT_EQ(P->exitCode(), 0) << P->readAllStandardError().toStdString();
  }
  const QByteArray Pane = "fakegen: compiling $calc.l\nfakegen: done\n\n$calc.lst:\n";
  EXPECT_EQ(A.readAllStandardOutput(), Pane);
  EXPECT_EQ(B.readAllStandardOutput(), Pane);
  EXPECT_EQ(ReadBytes(Tmp.path() + QStringLiteral("/one/calc.pas")), QByteArray("alpha"));
  EXPECT_EQ(ReadBytes(Tmp.path() + QStringLiteral("/two/calc.pas")), QByteArray("beta"));
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
}

// Holds the compile folder's lock as another window's compile would.
class TOtherCompile {
 public:
  explicit TOtherCompile(const QString& Folder) {
    QDir().mkpath(TCompileLock::LockFolder());
    FFd = ::open(QFile::encodeName(TCompileLock::LockPath(Folder)).constData(), O_RDWR | O_CREAT,
                 0666);
    EXPECT_EQ(::flock(FFd, LOCK_EX), 0);
  }
  ~TOtherCompile() { End(); }
  void End() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }

 private:
  int FFd = -1;
};

TEST_F(CompileFaults, ACompileWaitsForAnotherOneAndCancelGivesUp) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  TOtherCompile Other(ProgramDir);
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("text")});
  Form->MemoLexMsg->SetLines({QStringLiteral("report of the last compile")});
  QString Title, Text;
  const auto Look = [&](QDialog& Dialog) {
    Title = Dialog.windowTitle();
    const QLabel* Label = Dialog.findChild<QLabel*>(QStringLiteral("BusyLabel"));
    Text = Label ? Label->text() : QString();
  };
  Script.AnswerModal([&](QDialog& Dialog) {
    Look(Dialog);
    return int(mrCancel);
  });
  Form->CompileLexButton->click();
  EXPECT_EQ(Title, QStringLiteral("Compiling..."));
  EXPECT_EQ(Text, QStringLiteral("Waiting for another compile to finish..."));
  // Given up: nothing was written, run or cleared.
  EXPECT_EQ(Form->MemoLexMsg->Lines(), QStringList{QStringLiteral("report of the last compile")});
  EXPECT_TRUE(Form->CommandExec->Parameters.isEmpty());
  EXPECT_TRUE(ProgramFiles().isEmpty());

  // The other compile ends while this one waits: this one goes on by itself.
  Script.AnswerModal([&](QDialog& Dialog) {
    Look(Dialog);
    QTimer::singleShot(TCompileLock::PollMs * 2, [&] { Other.End(); });
    return Dialog.exec();
  });
  Form->CompileLexButton->click();
  EXPECT_EQ(Text, QStringLiteral("Waiting for another compile to finish..."));
  EXPECT_EQ(Form->MemoLexMsg->Lines().first(), QStringLiteral("fakegen: compiling $calc.l"));
  EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.pas"))), QByteArray("text"));
}

// A lock that cannot be taken stops the compile with the lock's name and the reason; nothing
// runs unlocked. The lock lives in the per-user state folder, never beside the program.
TEST_F(CompileFaults, ALockThatCannotBeTakenStopsTheCompile) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  const QString Lock = TCompileLock::LockPath(ProgramDir);
  EXPECT_TRUE(Lock.startsWith(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/zarn/")))
      << Lock.toStdString();
  const QString Elsewhere = Tmp.path() + QStringLiteral("/elsewhere");
  WriteBytes(Elsewhere, "not a lock");
  const QString State = qEnvironmentVariable("XDG_STATE_HOME");
  struct TCase {
    const char* Name;
    std::function<void()> Put;
    QString Said;
  };
  const std::vector<TCase> Cases{
      {"a folder in its place", [&] { ASSERT_TRUE(QDir().mkpath(Lock)); },
       QStringLiteral("Cannot take the compile lock %1: Is a directory.").arg(Lock)},
      {"a link in its place",
       [&] {
         QDir().mkpath(TCompileLock::LockFolder());
         ASSERT_TRUE(QFile::link(Elsewhere, Lock));
       },
       QStringLiteral("Cannot take the compile lock %1: Too many levels of symbolic links.")
           .arg(Lock)},
      {"a file in place of its folder",
       [&] {
         QDir(State).removeRecursively();
         WriteBytes(State, "not a folder");
       },
       QStringLiteral("Cannot take the compile lock %1: Not a directory.").arg(Lock)},
  };
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("text")});
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QDir(State).removeRecursively();
    QFile::remove(State);
    Case.Put();
    Form->MemoLexMsg->SetLines({QStringLiteral("report of the last compile")});
    Script.Clear();
    Script.AnswerMessage(mrOk);
    Form->CompileLexButton->click();
    EXPECT_EQ(Script.MessageTexts(), QStringList{Case.Said});
    EXPECT_EQ(Form->MemoLexMsg->Lines(), QStringList{QStringLiteral("report of the last compile")});
    EXPECT_TRUE(Form->CommandExec->Parameters.isEmpty()) << "the generator ran";
    EXPECT_TRUE(ProgramFiles().isEmpty()) << ProgramFiles().join(' ').toStdString();
    EXPECT_EQ(ReadBytes(Elsewhere), QByteArray("not a lock"));
  }
  QFile::remove(State);
  QDir(State).removeRecursively();
  Form->CompileLexButton->click();
  EXPECT_EQ(Form->MemoLexMsg->Lines().first(), QStringLiteral("fakegen: compiling $calc.l"));
  EXPECT_TRUE(QFileInfo(Lock).isFile());
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
}

TEST_F(CompileFaults, AFailingGeneratorsStandardErrorAndExitStatusFollowTheOutput) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("stderr"));
  MakeForm();
  for (bool Lex : {true, false}) {
    TDocumentSlot& Slot = Lex ? Form->LexSlot : Form->YaccSlot;
    SetDocument(Slot, InSource(Lex ? QStringLiteral("calc.l") : QStringLiteral("calc.y")),
                {QStringLiteral("text")});
    (Lex ? Form->CompileLexButton : Form->CompileYaccButton)->click();
    const QString Tool = Lex ? QStringLiteral("lex") : QStringLiteral("yacc");
    EXPECT_EQ(
        Slot.MessagePane->Lines(),
        (QStringList{QStringLiteral("fakegen: compiling $calc") + (Lex ? ".l" : ".y"), QString(),
                     QStringLiteral("$calc.lst:"), QStringLiteral("fakegen: cannot go on"),
                     QStringLiteral("fakegen: giving up"),
                     Tool + QStringLiteral(" ended with exit status 1")}));
  }
  EXPECT_TRUE(Script.Shown().empty());
}

// No folder of the scripts, or one without them (an empty one, one that holds only the other
// script): the same error, and nothing from the PATH runs in their place.
TEST_F(CompileFaults, WithoutTheGeneratorScriptsNothingRunsAndTheFolderIsNamed) {
  // A "lex" on the PATH that must not be run in their place.
  const QString OnPath = Tmp.path() + QStringLiteral("/path");
  ASSERT_TRUE(LinkFakeGenerators(OnPath));
  TEnvVar Path("PATH", (OnPath + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  const QString Scripts = ProgramDir + QStringLiteral("generators");
  struct TCase {
    const char* Name;
    std::function<void()> Put;
  };
  const std::vector<TCase> Cases{
      {"no folder", [] {}},
      {"an empty folder", [&] { ASSERT_TRUE(QDir().mkpath(Scripts)); }},
      {"only the yacc script",
       [&] {
         ASSERT_TRUE(LinkFakeGenerators(Scripts));
         ASSERT_TRUE(QFile::remove(Scripts + QStringLiteral("/lex")));
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Form.reset();
    QDir(Scripts).removeRecursively();
    Case.Put();
    MakeForm(gNone);
    SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("text")});
    Form->MemoLexMsg->SetLines({QStringLiteral("report of the last compile")});
    Script.Clear();
    Script.AnswerMessage(mrOk);
    Form->CompileLexButton->click();
    EXPECT_EQ(Script.MessageTexts(),
              QStringList{QStringLiteral("Cannot run lex: the folder of the generator scripts is "
                                         "missing (neither %1generators/ nor %2/libexec/zarn/ "
                                         "holds the lex script)")
                              .arg(ProgramDir, Tmp.path())});
    EXPECT_EQ(Form->MemoLexMsg->Lines(), QStringList{QStringLiteral("report of the last compile")});
    EXPECT_TRUE(ProgramFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(InSource(QStringLiteral("calc.pas"))));
  }
}

TEST_F(CompileFaults, ASymbolicLinkAtTheTemporaryNameIsReplacedNotFollowed) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  const QString Secret = InSource(QStringLiteral("secret"));
  WriteBytes(Secret, "keep me");
  ASSERT_TRUE(QFile::link(Secret, InProgram(QStringLiteral("$calc.l"))));
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("editor text")});
  Form->CompileLexButton->click();
  EXPECT_EQ(ReadBytes(Secret), QByteArray("keep me"));
  EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.pas"))), QByteArray("editor text"));
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
}

TEST_F(CompileFaults, ACopyTheDiskFailsIsReportedAndTheOldUnitStaysWhole) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  const QString Unit = InSource(QStringLiteral("calc.pas"));
  WriteBytes(Unit, "the unit of an earlier compile");
  SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {QStringLiteral("text")});
  Script.AnswerMessage(mrOk);
  {
    TFaultyFileCalls Calls;
    Calls.FailNth(TFaultyFileCalls::fkSync, 2, ENOSPC);  // 1: the temporary source, 2: the unit
    Form->CompileLexButton->click();
    EXPECT_TRUE(Calls.Fired());
  }
  EXPECT_EQ(Script.MessageTexts(),
            QStringList{"Cannot create file " + Unit + ": No space left on device."});
  EXPECT_EQ(ReadBytes(Unit), QByteArray("the unit of an earlier compile"));
  EXPECT_EQ(Form->MemoLexMsg->Lines(), (QStringList{QStringLiteral("fakegen: compiling $calc.l"),
                                                    QStringLiteral("fakegen: done"), QString(),
                                                    QStringLiteral("$calc.lst:")}));
  EXPECT_EQ(ProgramFiles(), QStringList{QStringLiteral("output.txt")});
}

// The generator reads a copy it can hold: UTF-8 where the document's Latin-1 cannot store the
// text, and no byte order mark. Nothing is asked and the document stays as it was.
TEST_F(CompileFaults, TheTemporarySourceIsUtf8WhereLatin1CannotHoldTheText) {
  TEnvVar Mode("ZARN_FAKEGEN", QByteArray("unit"));
  MakeForm();
  const struct {
    TTextEncoding Encoding;
    QString Text;
    QByteArray Read;  // what the generator read
  } Cases[] = {
      {TTextEncoding::teLatin1, QStringLiteral("caf") + QChar(0xE9), "caf\xE9"},
      {TTextEncoding::teLatin1, QString(QChar(0xE9)) + QChar(0x20AC), "\xC3\xA9\xE2\x82\xAC"},
      {TTextEncoding::teUtf8Bom, QStringLiteral("%%"), "%%"},
  };
  for (const auto& Case : Cases) {
    SetDocument(Form->LexSlot, InSource(QStringLiteral("calc.l")), {Case.Text});
    Form->LexSlot.Encoding = Case.Encoding;
    Form->CompileLexButton->click();
    EXPECT_EQ(ReadBytes(InSource(QStringLiteral("calc.pas"))), Case.Read);
    EXPECT_EQ(Form->LexSlot.Encoding, Case.Encoding);
  }
  EXPECT_TRUE(Script.Shown().empty());
}

}  // namespace
