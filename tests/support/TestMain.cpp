// The main of every test executable: a QApplication on the offscreen platform (unless a
// platform was chosen), with its own XDG configuration, cache, data and state folders so that no
// test ever reads or writes the real user's files.
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "Application.h"

int main(int Argc, char** Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir Home(QDir::tempPath() + QStringLiteral("/zarn-test-XXXXXX"));
  qputenv("XDG_CONFIG_HOME", QDir(Home.path()).filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_CACHE_HOME", QDir(Home.path()).filePath(QStringLiteral("cache")).toUtf8());
  qputenv("XDG_DATA_HOME", QDir(Home.path()).filePath(QStringLiteral("data")).toUtf8());
  qputenv("XDG_STATE_HOME", QDir(Home.path()).filePath(QStringLiteral("state")).toUtf8());
  testing::InitGoogleTest(&Argc, Argv);
  TApplication App(Argc, Argv);
  return RUN_ALL_TESTS();
}
