#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A read-only pane of message lines (the generators' output beside each editor): fixed-pitch
// font, both scroll bars, long lines wrapped. Inside a splitter it may shrink to 30 pixels.
class TMessagePane : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TMessagePane(QWidget* Parent = nullptr);

  void Clear();
  void SetLines(const QStringList& NewLines);
  void AppendLine(const QString& Line);
  QStringList Lines() const;

  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // A double click on a line, or Enter while the pane has the keyboard (on the line of the
  // text cursor, where the user last clicked): the 0-based line, as Lines() counts them. The
  // text stays as it is.
  void LineChosen(int Line);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  bool HasLines = false;  // an empty document holds no line, or one empty line
};
