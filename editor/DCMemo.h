#pragma once

#include <Qsci/qsciscintilla.h>
#include <QStringList>

// The source editor: our own editor widget on QScintilla. The document's text is a list of
// lines; the widget never opens or writes files itself.
class TDCMemo : public QsciScintilla {
  Q_OBJECT
 public:
  explicit TDCMemo(QWidget* Parent = nullptr);

  // The text as lines. An editor holding no text has no lines.
  QStringList Lines() const;
  // Replaces the whole text; the undo history is emptied. Raises OnChange.
  void SetLines(const QStringList& NewLines);
  // Removes every line; the undo history is emptied. Raises OnChange.
  void ClearLines();

 Q_SIGNALS:
  // Raised on every change of the text: typing, deleting, pasting, undoing, loading, clearing.
  void OnChange();
};
