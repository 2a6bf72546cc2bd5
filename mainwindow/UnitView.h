#pragma once

#include <QString>
#include <QWidget>

class QsciScintilla;

// A window that shows a generated unit, or any file the compiler named, read only, with the
// caret on a line: for compiler messages that do not map back to a scanner or grammar.
class TUnitView : public QWidget {
  Q_OBJECT
 public:
  explicit TUnitView(QWidget* Parent = nullptr);

  // Shows Path (read afresh) with the caret on Line (1-based) at byte Column (1-based, 0 for
  // the line's start). Throws EFOpenError when the file cannot be read.
  void ShowFile(const QString& Path, int Line, int Column);
  const QString& FileName() const { return FFileName; }
  // The caret's line, 1-based.
  int CaretLine() const;

  QsciScintilla* Text;

 private:
  QString FFileName;
};
