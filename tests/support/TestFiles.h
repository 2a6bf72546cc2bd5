#pragma once

#include <QByteArray>
#include <QString>

#include "QtPrint.h"

// Small helpers for tests that work with files.
QByteArray ReadBytes(const QString& Path);
void WriteBytes(const QString& Path, const QByteArray& Bytes);
