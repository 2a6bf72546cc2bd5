#pragma once

// A main window with a program directory of its own and a folder for the test's documents,
// both temporary; every dialog it shows is answered by Script.
#include <gtest/gtest.h>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "AppDir.h"
#include "DocumentSlot.h"
#include "ScriptedDialogs.h"
#include "ZarnMain.h"

class TWindowFixture : public testing::Test {
 protected:
  void SetUp() override {
    SetAppDir(ProgramDir.path());
    Form = std::make_unique<TZarnMainForm>();
  }
  void TearDown() override {
    Form.reset();
    SetAppDir(QString());
  }
  QString Path(const char* Name) const { return QDir(Work.path()).filePath(QLatin1String(Name)); }
  // File, Open on Slot's page, the file dialog answered with File.
  void Open(TDocumentSlot& Slot, const QString& File) {
    Script.ChooseFile(File);
    Slot.Open();
  }

  QTemporaryDir ProgramDir;
  QTemporaryDir Work;
  TScriptedDialogs Script;  // outlives the window
  std::unique_ptr<TZarnMainForm> Form;
};
