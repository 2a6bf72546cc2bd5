/*
 * Stores each range in the text itself, as a run of a hidden indicator whose value is the range's
 * index plus one, so Scintilla moves it with the edits. Range finds a run again by that value, and
 * Highlight draws a second indicator over the runs it finds. The highlight is not tied to the
 * anchors afterwards: a new SetRanges leaves it standing.
 */
#include "MemoRanges.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <algorithm>

namespace {

using SB = QsciScintillaBase;

const QColor HighlightColour(255, 200, 60);
constexpr int HighlightAlpha = 90;

}  // namespace

TMemoRanges::TMemoRanges(QsciScintilla& Editor) : QObject(&Editor), FEditor(Editor) {
  Send(SB::SCI_INDICSETSTYLE, AnchorIndicator, SB::INDIC_HIDDEN);
  Send(SB::SCI_INDICSETSTYLE, HighlightIndicator, SB::INDIC_STRAIGHTBOX);
  FEditor.setIndicatorForegroundColor(HighlightColour, HighlightIndicator);
  Send(SB::SCI_INDICSETALPHA, HighlightIndicator, HighlightAlpha);
  Send(SB::SCI_INDICSETOUTLINEALPHA, HighlightIndicator, HighlightAlpha);
  Send(SB::SCI_INDICSETUNDER, HighlightIndicator, 1);
}

long TMemoRanges::Send(unsigned Message, unsigned long W, long L) const {
  return FEditor.SendScintilla(Message, W, L);
}

// Leaves Indicator as the current one, which the fills that follow in SetRanges and Highlight
// depend on.
void TMemoRanges::ClearIndicator(int Indicator) {
  Send(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(Indicator));
  Send(SB::SCI_INDICATORCLEARRANGE, 0, Send(SB::SCI_GETLENGTH));
}

void TMemoRanges::SetRanges(const std::vector<TMemoRange>& Ranges) {
  ClearIndicator(AnchorIndicator);
  // Counts empty ranges too, so indexes keep matching the caller's list.
  FCount = static_cast<int>(Ranges.size());
  const long Length = Send(SB::SCI_GETLENGTH);
  for (size_t I = 0; I < Ranges.size(); ++I) {
    const long From = std::clamp(Ranges[I].From, 0L, Length);
    const long To = std::clamp(Ranges[I].To, 0L, Length);
    if (To <= From) continue;
    // Zero means no indicator, hence the plus one: range 0 is stored as 1. Differing values also
    // keep two touching ranges apart as separate runs.
    Send(SB::SCI_SETINDICATORVALUE, I + 1);
    Send(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(From), To - From);
  }
}

TMemoRange TMemoRanges::Range(int Index) const {
  if (Index < 0 || Index >= FCount) return {};
  const unsigned long Indicator = AnchorIndicator;
  const long Length = Send(SB::SCI_GETLENGTH);
  // Run by run: each range is one run carrying its index plus one.
  for (long At = 0; At < Length;) {
    const long End = Send(SB::SCI_INDICATOREND, Indicator, At);
    if (Send(SB::SCI_INDICATORVALUEAT, Indicator, At) == Index + 1)
      return {At, End > At ? End : Length};
    // An end that does not advance would loop forever.
    if (End <= At) break;
    At = End;
  }
  return {};
}

void TMemoRanges::Highlight(const std::vector<int>& Indexes) {
  ClearIndicator(HighlightIndicator);
  Send(SB::SCI_SETINDICATORVALUE, 1);
  for (int Index : Indexes) {
    // Range only reads, so the highlight indicator and its value stay current for the next fill.
    const TMemoRange R = Range(Index);
    if (R.Found())
      Send(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(R.From), R.To - R.From);
  }
}

std::vector<TMemoRange> TMemoRanges::Highlighted() const {
  std::vector<TMemoRange> Runs;
  const unsigned long Indicator = HighlightIndicator;
  const long Length = Send(SB::SCI_GETLENGTH);
  for (long At = 0; At < Length;) {
    long End = Send(SB::SCI_INDICATOREND, Indicator, At);
    if (End <= At) End = Length;
    // All highlights share one value, so touching ranges come back joined: 10 to 20 and 20 to 30
    // give one run, 10 to 30.
    if (Send(SB::SCI_INDICATORVALUEAT, Indicator, At) != 0) Runs.push_back({At, End});
    At = End;
  }
  return Runs;
}
