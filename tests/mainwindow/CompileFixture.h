#pragma once

// A main window with a program directory of its own, in a temporary folder:
//   <tmp>/bin/             the program directory (AppDir)
//   <tmp>/bin/generators/  the generators: the fake one, or the real scripts of the build
//   <tmp>/src/             where the tests keep their documents
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "AppDir.h"
#include "CompileLock.h"
#include "DCMemo.h"
#include "DocumentSlot.h"
#include "FileDialogs.h"
#include "GeneratorFixture.h"
#include "LMDStarter.h"
#include "MessagePane.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "ZarnMain.h"

class CompileFixture : public testing::Test {
 protected:
  enum TGenerators { gFake, gReal, gNone };

  void SetUp() override {
    ASSERT_TRUE(Tmp.isValid());
    FOldCurrent = QDir::currentPath();
    ProgramDir = Tmp.path() + QStringLiteral("/bin/");
    SourceDir = Tmp.path() + QStringLiteral("/src/");
    ASSERT_TRUE(QDir().mkpath(ProgramDir));
    ASSERT_TRUE(QDir().mkpath(SourceDir));
  }

  void TearDown() override {
    Form.reset();
    SetAppDir(QString());
    QDir::setCurrent(FOldCurrent);
  }

  void MakeForm(TGenerators Generators = gFake) {
    const QString Dir = ProgramDir + QStringLiteral("generators");
    if (Generators == gFake) {
      ASSERT_TRUE(LinkFakeGenerators(Dir));
    } else if (Generators == gReal) {
      ASSERT_TRUE(QFile::link(BuiltGeneratorDir(), Dir));
    }
    SetAppDir(ProgramDir);
    Form = std::make_unique<TZarnMainForm>();
  }

  // Puts a document in a slot as if it had been opened from Path (empty: untitled); the text
  // counts as a change, so the document is modified.
  static void SetDocument(TDocumentSlot& Slot, const QString& Path, const QStringList& Lines) {
    const QString Before = Slot.FileName();
    Slot.OpenDialog->SetFileName(Path);
    Slot.Memo->SetLines(Lines);
    if (Path != Before) Q_EMIT Slot.NameChanged(TNameChange::ncOtherDocument);
  }

  QString InProgram(const QString& Name) const { return ProgramDir + Name; }
  QString InSource(const QString& Name) const { return SourceDir + Name; }
  // The files a compile left in the program directory (its lock lives elsewhere).
  QStringList ProgramFiles() const {
    QStringList Files =
        QDir(ProgramDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    Files.sort();
    return Files;
  }

  QTemporaryDir Tmp;
  QString ProgramDir;
  QString SourceDir;
  TScriptedDialogs Script;  // outlives the window
  std::unique_ptr<TZarnMainForm> Form;

 private:
  QString FOldCurrent;
};
