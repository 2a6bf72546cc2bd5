#pragma once

#include <QDockWidget>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <functional>
#include <map>

#include "ProgramRun.h"

class QToolButton;

// The output view: read-only, wrapped at its width (a long line, such as a note naming a path,
// is never cut at the panel's edge), without undo. A double click on a line, or Enter on
// the caret's line, follows it.
class TRunOutputView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TRunOutputView(QWidget* Parent = nullptr);

 Q_SIGNALS:
  void LineActivated(int Block);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
};

// The Run panel, shared by both pages: the sample input on the left, the output of the build
// and of the program on the right.
class TRunPanel : public QDockWidget {
  Q_OBJECT
 public:
  // What a stretch of the output is.
  enum TOutputKind { okProgram, okError, okNote, okMessage };

  explicit TRunPanel(QWidget* Parent = nullptr);

  QPlainTextEdit* InputEdit;   // "RunInput"
  TRunOutputView* OutputView;  // "RunOutput"
  QToolButton* BuildButton;
  QToolButton* RunButton;
  QToolButton* StopButton;
  QToolButton* InputFromFileButton;
  QToolButton* SaveOutputButton;

  void ClearOutput();
  // A line of its own; Follow, when given, runs when the line is followed.
  void AppendLine(const QString& Text, TOutputKind Kind, std::function<void()> Follow = {});
  // What the program wrote, as it comes: standard error marked.
  void AppendProgramOutput(TProgramRun::TStream Stream, const QByteArray& Bytes);
  QString OutputText() const;
  // The kind of the output's character at Position.
  TOutputKind KindAt(int Position) const;
  // Runs the follow action of the output's line Block; false when it has none.
  bool FollowLine(int Block);

 private:
  void Insert(const QString& Text, TOutputKind Kind);

  std::map<int, std::function<void()>> FFollow;
  QStringDecoder FOutputDecoder;
  QStringDecoder FErrorDecoder;
  bool FAtLineStart = true;
};
