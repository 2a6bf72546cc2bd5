#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QPlainTextEdit;

// The Run panel's input, kept per document under its full path in the per-user data folder
// (InputFolder(), one file per document, none for an empty input). The input shown belongs to
// the document on the pages; when that document changes, the input shown is kept under the old
// name and the one kept under the new name is shown. Text that is not UTF-8 (read from a file
// in another encoding) is shown as Latin-1 and given back byte for byte.
class TRunInputs {
 public:
  using TNote = std::function<void(const QString& Text)>;
  // Edit shows the input; Note tells what could not be kept or read.
  TRunInputs(QPlainTextEdit& Edit, TNote Note);

  // "<data>/zarn/run-input/".
  static QString InputFolder();

  // The input shown, as the program gets it, and an input to show.
  QByteArray Bytes() const;
  void SetBytes(const QByteArray& Bytes);
  // Writes the input shown under the document's name (not again while it is on disk as it is).
  void Keep();
  // The document on the pages is now Key (its full path; empty for none). With SameDocument (a
  // document saved under a new name) the input shown stays and is Key's from now on; so it
  // does for a document that had no name before and finds nothing kept under its first one.
  void DocumentIs(const QString& Key, bool SameDocument);

 private:
  QPlainTextEdit& FEdit;
  TNote FNote;
  QString FKey;
  QString FKeptKey;  // what is on disk for which document
  QByteArray FKeptInput;
  bool FLatin1 = false;  // the input came from a file that is not UTF-8: sent byte for byte
};
