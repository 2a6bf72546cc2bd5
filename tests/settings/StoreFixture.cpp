/*
 * Creates, removes and reads the one store file that the settings tests share, resolving its path
 * at every call so that a changed configuration folder takes effect at once.
 */
#include "StoreFixture.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "TestFiles.h"

QString StorePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("Zarn/Zarn.conf"));
}

void RemoveStore() {
  QDir(QFileInfo(StorePath()).absolutePath()).removeRecursively();
  ASSERT_FALSE(QFileInfo::exists(StorePath()));
}

void PrepareStore(const QByteArray& Content) {
  static int Generation = 0;
  ASSERT_TRUE(QDir().mkpath(QFileInfo(StorePath()).absolutePath()));
  WriteBytes(StorePath(), Content);
  QFile File(StorePath());
  ASSERT_TRUE(File.open(QIODevice::ReadWrite));
  // Stamped after the writing, which would set the current time. The first call gives 00:01, the
  // second 00:02.
  const QDateTime Stamp =
      QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * ++Generation);
  ASSERT_TRUE(File.setFileTime(Stamp, QFileDevice::FileModificationTime));
}

QByteArray StoreBytes() {
  if (!QFileInfo::exists(StorePath())) return {};
  return ReadBytes(StorePath());
}

QByteArray DesignedStoreBytes() {
  QByteArray Kept;
  bool InWorkbench = false;
  for (const QByteArray& Line : StoreBytes().split('\n')) {
    // A group lasts until the next header, so any other header switches copying back on.
    if (Line.startsWith('[')) InWorkbench = Line == "[Workbench]";
    if (!InWorkbench) Kept += Line + '\n';
  }
  Kept.chop(1);  // split() gave one piece more than there are line ends
  while (Kept.endsWith("\n\n")) Kept.chop(1);  // the blank line before the group
  return Kept;
}
