/*
 * Shows build and program output as coloured text, with an input edit beside it. Text from
 * AppendLine and AppendProgramOutput passes through Insert, which stores it in full, cuts long
 * lines for the view and leaves the rest to Show and NoteHidden. The counters for the last line,
 * the start of its note and the follow actions all refer to the view's present content, so text
 * must not be put into the view by another way, and ClearOutput resets them together.
 */
#include "RunPanel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each inserted stretch carries its kind in its character format, where KindAt reads it back.
constexpr int KindProperty = QTextFormat::UserProperty + 1;

QTextCharFormat FormatOf(TRunPanel::TOutputKind Kind) {
  QTextCharFormat Format;
  Format.setProperty(KindProperty, static_cast<int>(Kind));
  switch (Kind) {
    case TRunPanel::okError:
      Format.setForeground(QColor(0xb0, 0x00, 0x00));
      break;
    case TRunPanel::okNote:
      Format.setForeground(QColor(0x60, 0x60, 0x60));
      Format.setFontItalic(true);
      break;
    case TRunPanel::okMessage:
      Format.setForeground(QColor(0x00, 0x00, 0xa0));
      break;
    case TRunPanel::okProgram:
      break;
  }
  return Format;
}

QWidget* Titled(const QString& Title, QWidget* Content, QWidget* Parent) {
  auto* Box = new QWidget(Parent);
  auto* Layout = new QVBoxLayout(Box);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(2);
  auto* Label = new QLabel(Title, Box);
  Label->setBuddy(Content);
  Layout->addWidget(Label);
  // Adding Content to the layout also makes it a child of Box, so the edits first created under
  // the splitter end up inside their titled boxes.
  Layout->addWidget(Content, 1);
  return Box;
}

}  // namespace

TRunOutputView::TRunOutputView(QWidget* Parent) : QPlainTextEdit(Parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Selection by keyboard gives the read-only view a caret, which keyPressEvent needs to know the
  // line for Enter.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TRunOutputView::mouseDoubleClickEvent(QMouseEvent* Event) {
  QPlainTextEdit::mouseDoubleClickEvent(Event);
  // Block numbers count from 0, like the keys of FFollow.
  Q_EMIT LineActivated(cursorForPosition(Event->position().toPoint()).blockNumber());
}

void TRunOutputView::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    Q_EMIT LineActivated(textCursor().blockNumber());
    return;
  }
  QPlainTextEdit::keyPressEvent(Event);
}

TRunPanel::TRunPanel(QWidget* Parent)
    : QDockWidget(QStringLiteral("Run"), Parent),
      FOutputDecoder(QStringDecoder::System),
      FErrorDecoder(QStringDecoder::System) {
  setObjectName(QStringLiteral("RunPanel"));
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(2);

  auto* Buttons = new QHBoxLayout;
  Buttons->setSpacing(2);
  const auto Button = [&](const char* Name) {
    auto* B = new QToolButton(Body);
    B->setObjectName(QLatin1String(Name));
    B->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Buttons->addWidget(B);
    return B;
  };
  BuildButton = Button("RunBuildButton");
  RunButton = Button("RunRunButton");
  StopButton = Button("RunStopButton");
  Buttons->addSpacing(8);
  InputFromFileButton = Button("RunInputFromFileButton");
  SaveOutputButton = Button("RunSaveOutputButton");
  Buttons->addStretch(1);
  Layout->addLayout(Buttons);

  const QFont Fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* Split = new QSplitter(Qt::Horizontal, Body);
  InputEdit = new QPlainTextEdit(Split);
  InputEdit->setObjectName(QStringLiteral("RunInput"));
  InputEdit->setFont(Fixed);
  InputEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  InputEdit->setTabChangesFocus(true);
  OutputView = new TRunOutputView(Split);
  OutputView->setObjectName(QStringLiteral("RunOutput"));
  OutputView->setFont(Fixed);
  Split->addWidget(Titled(QStringLiteral("&Input"), InputEdit, Split));
  Split->addWidget(Titled(QStringLiteral("Ou&tput"), OutputView, Split));
  Split->setStretchFactor(0, 1);
  Split->setStretchFactor(1, 2);
  Layout->addWidget(Split, 1);
  setWidget(Body);

  connect(OutputView, &TRunOutputView::LineActivated, this,
          [this](int Block) { FollowLine(Block); });
  FHiddenNote.setSingleShot(true);
  FHiddenNote.setInterval(HiddenNoteMs);
  connect(&FHiddenNote, &QTimer::timeout, this, &TRunPanel::NoteHidden);
}

// Block numbers and note positions mean nothing once the text is gone. The decoders are reset as
// well, so half a character left from one run cannot spoil the start of the next.
void TRunPanel::ClearOutput() {
  OutputView->clear();
  FFollow.clear();
  FOutputDecoder.resetState();
  FErrorDecoder.resetState();
  FAtLineStart = true;
  FKept.clear();
  FLineShown = 0;
  FLineHidden = 0;
  FNoteStart = -1;
  FHiddenNote.stop();
}

void TRunPanel::Insert(const QString& Text, TOutputKind Kind) {
  FKept += Text;
  // Line by line: each shows up to the limit; the rest of a line is counted.
  QString Shown;
  for (qsizetype At = 0; At < Text.size();) {
    const qsizetype Break = Text.indexOf(QLatin1Char('\n'), At);
    const qsizetype End = Break < 0 ? Text.size() : Break;
    // Room is what the line may still show, also across calls. With 3990 characters shown and 25
    // more coming, 10 are taken and 15 are added to FLineHidden; after that Room is 0.
    const qsizetype Room = qMax<qsizetype>(0, LineShownLimit - FLineShown);
    const qsizetype Taken = qMin(Room, End - At);
    Shown += QStringView(Text).mid(At, Taken);
    FLineShown += static_cast<int>(Taken);
    FLineHidden += End - At - Taken;
    if (Break < 0) break;
    if (FLineHidden > 0) {
      // The shown part has to reach the view before the note, and the note has to be final before
      // the line break, since NoteHidden works at the end of the document.
      Show(Shown, Kind);
      Shown.clear();
      NoteHidden();
    }
    Shown += QLatin1Char('\n');
    FLineShown = 0;
    FLineHidden = 0;
    // The finished line keeps its note as plain text; forgetting the start keeps the next note
    // from replacing it.
    FNoteStart = -1;
    At = Break + 1;
  }
  if (!Shown.isEmpty()) Show(Shown, Kind);
  // A timer already running is left alone. Restarting it for each chunk would put the update off
  // for as long as output keeps coming.
  if (FLineHidden > 0 && !FHiddenNote.isActive()) {
    if (FNoteStart < 0)
      NoteHidden();  // at once the first time: the line is cut here
    else
      FHiddenNote.start();
  }
}

void TRunPanel::NoteHidden() {
  FHiddenNote.stop();
  if (FLineHidden <= 0) return;
  QTextCursor Cursor(OutputView->document());
  Cursor.movePosition(QTextCursor::End);
  if (FNoteStart >= 0) {
    // Selects from the end back to the start of the old note, so that insertText below replaces it
    // instead of adding a second one.
    Cursor.setPosition(FNoteStart, QTextCursor::KeepAnchor);
  } else {
    FNoteStart = Cursor.position();
  }
  Cursor.insertText(FLineHidden == 1
                        ? QStringLiteral(" \u2026 (1 more character)")
                        : QStringLiteral(" \u2026 (%L1 more characters)").arg(FLineHidden),
                    FormatOf(okNote));
}

QString TRunPanel::ShownText() const { return OutputView->toPlainText(); }

void TRunPanel::Show(const QString& Text, TOutputKind Kind) {
  QScrollBar* Bar = OutputView->verticalScrollBar();
  // Has to be asked before the insertion, which can raise the maximum. A reader who has scrolled
  // up is left in place.
  const bool AtBottom = Bar->value() == Bar->maximum();
  // A cursor of its own leaves the user's caret and selection in the view alone.
  QTextCursor Cursor(OutputView->document());
  Cursor.movePosition(QTextCursor::End);
  Cursor.insertText(Text, FormatOf(Kind));
  if (AtBottom) Bar->setValue(Bar->maximum());
}

void TRunPanel::AppendLine(const QString& Text, TOutputKind Kind, std::function<void()> Follow) {
  if (!FAtLineStart) Insert(QStringLiteral("\n"), okProgram);
  // Taken after an open line has been closed, so it is the number of the empty last block that
  // Text will fill: 0 in an empty view. If Text has several lines, the action belongs to the
  // first.
  const int Block = OutputView->document()->blockCount() - 1;
  Insert(Text + QLatin1Char('\n'), Kind);
  FAtLineStart = true;
  if (Follow) FFollow[Block] = std::move(Follow);
}

void TRunPanel::AppendProgramOutput(TProgramRun::TStream Stream, const QByteArray& Bytes) {
  const bool Error = Stream == TProgramRun::stError;
  // Each stream has its own decoder because a chunk may end inside a multibyte character; the
  // decoder holds those bytes until the same stream delivers the rest.
  const QString Text = (Error ? FErrorDecoder : FOutputDecoder)(Bytes);
  // A chunk with only the beginning of a character gives no text yet, and FAtLineStart must then
  // stay as it was.
  if (Text.isEmpty()) return;
  Insert(Text, Error ? okError : okProgram);
  FAtLineStart = Text.endsWith(QLatin1Char('\n'));
}

TRunPanel::TOutputKind TRunPanel::KindAt(int Position) const {
  QTextCursor Cursor(OutputView->document());
  // A cursor reports the format of the character before it, hence one past Position.
  Cursor.setPosition(Position + 1);
  const QVariant Kind = Cursor.charFormat().property(KindProperty);
  return Kind.isValid() ? static_cast<TOutputKind>(Kind.toInt()) : okProgram;
}

bool TRunPanel::FollowLine(int Block) {
  const auto Found = FFollow.find(Block);
  if (Found == FFollow.end()) return false;
  const std::function<void()> Follow = Found->second;  // may clear the output
  Follow();
  return true;
}
