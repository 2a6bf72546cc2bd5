/*
 * Reads and writes whole files for tests, reporting any failure to the running test.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <QFile>

QByteArray ReadBytes(const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << Path.toStdString();
    return {};
  }
  return File.readAll();
}

void WriteBytes(const QString& Path, const QByteArray& Bytes) {
  QFile File(Path);
  // ASSERT macros return from this function only; the calling test goes on.
  ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
  ASSERT_EQ(File.write(Bytes), Bytes.size());
}
