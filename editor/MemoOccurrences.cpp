/*
 * Draws boxes over given ranges with one Scintilla indicator and turns a Ctrl+left press on the
 * viewport into CtrlClicked. The constructor styles the indicator and hooks the viewport.
 * SetRanges clears the old boxes before it fills new ones, and FCount holds the number of fills,
 * so that Clear has nothing to do after an empty set. The event filter moves the caret before it
 * emits, so a receiver finds it at the click.
 */
#include "MemoOccurrences.h"

#include <Qsci/qsciscintilla.h>

#include <QMouseEvent>

namespace {

using SB = QsciScintillaBase;

}  // namespace

TMemoOccurrences::TMemoOccurrences(QsciScintilla& Editor) : QObject(&Editor), FEditor(Editor) {
  Send(SB::SCI_INDICSETSTYLE, Indicator, SB::INDIC_STRAIGHTBOX);
  FEditor.setIndicatorForegroundColor(QColor(90, 130, 200), Indicator);
  Send(SB::SCI_INDICSETALPHA, Indicator, 50);
  Send(SB::SCI_INDICSETOUTLINEALPHA, Indicator, 120);
  Send(SB::SCI_INDICSETUNDER, Indicator, 1);
  FViewport = FEditor.viewport();
  FViewport->installEventFilter(this);
}

long TMemoOccurrences::Send(unsigned Message, unsigned long W, long L) const {
  return FEditor.SendScintilla(Message, W, L);
}

void TMemoOccurrences::Clear() {
  if (FCount == 0) return;
  Send(SB::SCI_SETINDICATORCURRENT, Indicator);
  Send(SB::SCI_INDICATORCLEARRANGE, 0, Send(SB::SCI_GETLENGTH));
  FCount = 0;
}

void TMemoOccurrences::SetRanges(const std::vector<TRange>& Ranges) {
  Clear();
  Send(SB::SCI_SETINDICATORCURRENT, Indicator);
  const long Lines = Send(SB::SCI_GETLINECOUNT);
  for (const TRange& Range : Ranges) {
    if (Range.Line < 0 || Range.Line >= Lines || Range.Column < 0 || Range.Length <= 0) continue;
    const long Start = Send(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Range.Line));
    const long End = Send(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(Range.Line));
    const long From = Start + Range.Column;
    // Cuts a range at its line's end, before the line break: in a line at bytes 40 to 50, column 7
    // with length 6 gives 47 to 50, while column 10 gives an empty range, which is skipped.
    const long To = std::min(From + Range.Length, End);
    if (To <= From) continue;
    Send(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(From), To - From);
    ++FCount;
  }
}

bool TMemoOccurrences::HighlightedAt(long Position) const {
  return Send(SB::SCI_INDICATORVALUEAT, Indicator, Position) != 0;
}

bool TMemoOccurrences::eventFilter(QObject* Watched, QEvent* Event) {
  // Only the viewport known from the start is asked about: the editor may be on its way out.
  if (Event->type() != QEvent::MouseButtonPress || Watched != FViewport)
    return QObject::eventFilter(Watched, Event);
  auto* Mouse = static_cast<QMouseEvent*>(Event);
  // Shift or Alt held along with Ctrl fails this comparison, and returning false hands the press
  // on to the editor.
  if (Mouse->button() != Qt::LeftButton ||
      (Mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) !=
          Qt::ControlModifier)
    return false;
  const QPoint At = Mouse->position().toPoint();
  const long Position =
      Send(SB::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(At.x()), At.y());
  if (Position < 0) return false;  // the margins, or past the text: Scintilla's as before
  Send(SB::SCI_GOTOPOS, static_cast<unsigned long>(Position));
  const long Line = Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Position));
  const long Index = Position - Send(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line));
  FEditor.setFocus(Qt::MouseFocusReason);
  Q_EMIT CtrlClicked(static_cast<int>(Line), static_cast<int>(Index));
  // Consumes the press, so that Scintilla does not start its own Ctrl+click selection over the
  // caret just placed.
  return true;
}
