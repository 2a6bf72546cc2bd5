/*
 * Ties the text in one edit to a document key and moves it to and from disk as that key changes.
 * DocumentIs drives this: it first has Keep write the shown text under the old key, then takes the
 * new key and loads what is stored for it. A pair of remembered values, key and bytes, says what
 * the disk holds, so an unchanged input is not written twice.
 */
#include "RunInputs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <optional>

#include "Errors.h"
#include "FileLayer.h"

namespace {

constexpr qint64 InputFileLimit = 16 * 1024 * 1024;

// The key is a full path, so it is hashed: 40 hex digits make a valid file name however long the
// path is and whatever separators it has.
QString InputFileOf(const QString& Key) {
  return TRunInputs::InputFolder() +
         QString::fromLatin1(
             QCryptographicHash::hash(Key.toUtf8(), QCryptographicHash::Sha1).toHex()) +
         QStringLiteral(".txt");
}

bool IsUtf8(const QByteArray& Bytes) {
  QStringDecoder Decoder(QStringDecoder::Utf8);
  const QString Text = Decoder(Bytes);
  // The error state is set by the decoding above, so the text has to be decoded even though it is
  // not used.
  return !Decoder.hasError();
}

}  // namespace

TRunInputs::TRunInputs(QPlainTextEdit& Edit, TNote Note) : FEdit(Edit), FNote(std::move(Note)) {}

QString TRunInputs::InputFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/zarn/run-input/");
}

QByteArray TRunInputs::Bytes() const {
  const QString Text = FEdit.toPlainText();
  return FLatin1 ? Text.toLatin1() : Text.toUtf8();
}

void TRunInputs::SetBytes(const QByteArray& Bytes) {
  FLatin1 = !IsUtf8(Bytes);
  FEdit.setPlainText(FLatin1 ? QString::fromLatin1(Bytes) : QString::fromUtf8(Bytes));
}

void TRunInputs::Keep() {
  if (FKey.isEmpty()) return;
  const QByteArray Input = Bytes();
  if (FKeptKey == FKey && FKeptInput == Input) return;  // on disk already
  const QString Stored = InputFileOf(FKey);
  if (Input.isEmpty()) {
    // An empty input is kept as no file at all.
    QFile File(Stored);
    if (File.exists() && !File.remove()) {
      FNote(QStringLiteral("The input could not be cleared in %1: %2")
                .arg(Stored, File.errorString()));
      return;
    }
  } else {
    QSaveFile File(Stored);
    const bool Kept = QDir().mkpath(InputFolder()) && File.open(QIODevice::WriteOnly) &&
                      File.write(Input) == Input.size() && File.flush() && File.commit();
    if (!Kept) {
      FNote(QStringLiteral("The input could not be kept in %1: %2")
                .arg(File.fileName(), File.errorString()));
      return;
    }
  }
  // Reached only after the write or removal worked. The failing paths return earlier, so the next
  // Keep tries again.
  FKeptKey = FKey;
  FKeptInput = Input;
}

void TRunInputs::DocumentIs(const QString& Key, bool SameDocument) {
  if (Key == FKey) return;
  Keep();
  const bool WasNamed = !FKey.isEmpty();
  FKey = Key;
  FKeptKey.clear();
  FKeptInput.clear();
  std::optional<QByteArray> Stored;
  if (!Key.isEmpty()) {
    const QString File = InputFileOf(Key);
    try {
      if (QFileInfo::exists(File)) Stored = ReadFileContents(File, InputFileLimit);
      FKeptKey = Key;
      // This is what the disk holds under the new key, not what is shown. When the shown input
      // stays, the next Keep finds the difference and writes it.
      FKeptInput = Stored.value_or(QByteArray());
    } catch (const EFOpenError& Error) {
      FNote(QStringLiteral("The kept input cannot be read: %1").arg(Error.Message()));
    }
  }
  // The same document under a new name takes its input along, and so does a document that had
  // none before its first name and finds nothing kept under it.
  if (SameDocument || (!WasNamed && !Stored)) return;
  SetBytes(Stored.value_or(QByteArray()));
}
