#pragma once

#include <QDockWidget>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTimer>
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
// and of the program on the right. The output view shows at most LineShownLimit characters of
// a line, then a note of how many more there are (brought up to date a few times a second
// while the line grows), so that a program printing one endless line never has the view lay
// out more than that; the output keeps every character for Save Output (the run bounds what it
// delivers).
class TRunPanel : public QDockWidget {
  Q_OBJECT
 public:
  // What a stretch of the output is.
  enum TOutputKind { okProgram, okError, okNote, okMessage };

  static constexpr int LineShownLimit = 4000;
  static constexpr int HiddenNoteMs = 250;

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
  // The whole output, every line in full, as Save Output writes it.
  QString OutputText() const { return FKept; }
  // What the view shows.
  QString ShownText() const;
  // The kind of the output's character at Position.
  TOutputKind KindAt(int Position) const;
  // Runs the follow action of the output's line Block; false when it has none.
  bool FollowLine(int Block);

 private:
  void Insert(const QString& Text, TOutputKind Kind);
  void Show(const QString& Text, TOutputKind Kind);
  // Writes or brings up to date the note of the hidden part of the view's last line.
  void NoteHidden();

  std::map<int, std::function<void()>> FFollow;
  QStringDecoder FOutputDecoder;
  QStringDecoder FErrorDecoder;
  bool FAtLineStart = true;
  QString FKept;
  int FLineShown = 0;      // characters of the view's last line that are shown
  qint64 FLineHidden = 0;  // characters of that line past LineShownLimit
  int FNoteStart = -1;     // where its note begins in the view; -1: it has none
  QTimer FHiddenNote;
};
