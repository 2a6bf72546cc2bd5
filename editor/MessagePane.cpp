/*
 * Holds message lines as the blocks of a plain-text document, so a block number doubles as the
 * index into Lines(). A document has at least one block even when empty, so HasLines tells an
 * empty pane from one holding an empty line; Clear(), SetLines() and AppendLine() keep it in step
 * with the text. A double click or a plain Enter ends in LineChosen with the block number.
 */
#include "MessagePane.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "MemoFont.h"

TMessagePane::TMessagePane(QWidget* Parent) : QPlainTextEdit(Parent) {
  setFont(FixedPitch(CourierNew13()));
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TMessagePane::Clear() {
  clear();
  HasLines = false;
}

void TMessagePane::SetLines(const QStringList& NewLines) {
  setPlainText(NewLines.join(QLatin1Char('\n')));
  HasLines = !NewLines.isEmpty();
}

void TMessagePane::AppendLine(const QString& Line) {
  // An empty pane holds one empty block; the first line takes its place. Every later line gets
  // a block of its own, also after empty lines (which appendPlainText would merge).
  QTextCursor Cursor(document());
  Cursor.movePosition(QTextCursor::End);
  if (HasLines) Cursor.insertBlock();
  Cursor.insertText(Line);
  HasLines = true;
}

QStringList TMessagePane::Lines() const {
  QStringList Result;
  if (!HasLines) return Result;
  for (QTextBlock Block = document()->begin(); Block.isValid(); Block = Block.next())
    Result.append(Block.text());
  return Result;
}

QSize TMessagePane::minimumSizeHint() const { return QSize(30, 30); }

void TMessagePane::mouseDoubleClickEvent(QMouseEvent* Event) {
  QPlainTextEdit::mouseDoubleClickEvent(Event);
  if (Event->button() != Qt::LeftButton || !HasLines) return;
  const QTextCursor At = cursorForPosition(Event->position().toPoint());
  Q_EMIT LineChosen(At.blockNumber());
}

void TMessagePane::keyPressEvent(QKeyEvent* Event) {
  const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  // Enter on the number pad carries KeypadModifier, so that bit is masked out first. With Shift,
  // Ctrl or Alt held the key goes to the base class.
  if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    Event->accept();
    if (HasLines) Q_EMIT LineChosen(textCursor().blockNumber());
    return;
  }
  QPlainTextEdit::keyPressEvent(Event);
}
