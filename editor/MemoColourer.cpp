/*
 * Turns scanner output into Scintilla style bytes, one line at a time. A styling request and the
 * idle timer both first match the line records to the text, then run the same line loop, which
 * scans what is stale and skips what still holds. The loop carries each line's end state into the
 * next, so lines must be handled from the top down. Progress is kept in Scintilla's own styling
 * mark, which is where an idle slice resumes; the timer is armed again while text remains beyond
 * it.
 */
#include "MemoColourer.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <algorithm>
#include <chrono>
#include <string_view>

#include "SimpleParser.h"

TMemoColourer::TMemoColourer(QObject* Parent) : QsciLexerCustom(Parent) {
  FIdle.setSingleShot(true);
  FIdle.setInterval(0);
  connect(&FIdle, &QTimer::timeout, this, &TMemoColourer::ColourInIdle);
}

// The scanner is not owned and may be gone before the editor: it is not touched here.
TMemoColourer::~TMemoColourer() = default;

QString TMemoColourer::description(int Style) const {
  if (Style == PlainStyle) return QStringLiteral("Editor");
  if (Style >= 0 && Style < PlainStyle) return QStringLiteral("Kind %1").arg(Style);
  return {};
}

// Needs an attached editor: the callers test editor() first, and ColourLines and FlushRun rely on
// that test too.
long TMemoColourer::SendEditor(unsigned Message, unsigned long WParam, long LParam) const {
  return editor()->SendScintilla(Message, WParam, LParam);
}

// The previous scanner is written to here, so it must still exist when it is replaced or detached.
// The new one's callback holds a QPointer and does nothing once the colourer is gone.
void TMemoColourer::SetParser(TSimpleParser* Parser) {
  if (FParser) FParser->OnChange = nullptr;
  FParser = Parser;
  if (!FParser) FIdle.stop();
  if (FParser)
    FParser->OnChange = [Guard = QPointer<TMemoColourer>(this)] {
      if (Guard) Guard->Invalidate();
    };
  Invalidate();
}

void TMemoColourer::Invalidate() {
  for (TLineRecord& Record : FRecords) Record.Current = false;
  if (!editor()) return;
  // Move Scintilla's "styled up to here" mark to the top; the lines are scanned as shown.
  SendEditor(QsciScintillaBase::SCI_STARTSTYLING, 0, 0);
  editor()->viewport()->update();
}

// Reconcile must come first: it settles the previous change while the line count still shows that
// change alone. Only then may FPendingLine be overwritten.
void TMemoColourer::NoteChange(long Position) {
  Reconcile();
  if (!editor()) return;
  FPendingLine = static_cast<int>(SendEditor(QsciScintillaBase::SCI_LINEFROMPOSITION, Position));
  if (FPendingLine < static_cast<int>(FRecords.size())) FRecords[FPendingLine].Current = false;
  // A change below the view is coloured in idle time too, not only once it is shown.
  if (FParser) FIdle.start();
}

void TMemoColourer::Reconcile() {
  if (!editor()) return;
  const long Lines = SendEditor(QsciScintillaBase::SCI_GETLINECOUNT);
  const long Delta = Lines - static_cast<long>(FRecords.size());
  if (Delta == 0) {
    FPendingLine = -1;
    return;
  }
  // Lines were added or removed below the changed line.
  const long At = std::clamp<long>(FPendingLine + 1, 0, static_cast<long>(FRecords.size()));
  if (Delta > 0)
    FRecords.insert(FRecords.begin() + At, static_cast<size_t>(Delta), TLineRecord{});
  else
    FRecords.erase(
        FRecords.begin() + At,
        FRecords.begin() + std::min<long>(At - Delta, static_cast<long>(FRecords.size())));
  if (FPendingLine >= 0 && FPendingLine < static_cast<int>(FRecords.size()))
    FRecords[FPendingLine].Current = false;
  FPendingLine = -1;
  FRecords.resize(static_cast<size_t>(Lines));
}

int32_t TMemoColourer::EndState(int Line) const {
  return Line >= 0 && Line < static_cast<int>(FRecords.size()) ? FRecords[Line].EndState : 0;
}

void TMemoColourer::styleText(int Start, int End) {
  if (!editor()) return;
  if (!FParser) {
    startStyling(Start);
    setStyling(End - Start, PlainStyle);
    return;
  }
  Reconcile();
  const int FirstLine =
      static_cast<int>(SendEditor(QsciScintillaBase::SCI_LINEFROMPOSITION, Start));
  // End is exclusive, so End - 1 keeps a range that stops at a line's start from taking that line
  // in; max covers an empty range.
  const int LastLine = static_cast<int>(
      SendEditor(QsciScintillaBase::SCI_LINEFROMPOSITION, std::max(Start, End - 1)));
  ColourLines(FirstLine, LastLine, false);
  ScheduleIdle();
}

void TMemoColourer::ScheduleIdle() {
  if (FParser && editor() && !FIdle.isActive() &&
      SendEditor(QsciScintillaBase::SCI_GETENDSTYLED) <
          SendEditor(QsciScintillaBase::SCI_GETLENGTH))
    FIdle.start();
}

void TMemoColourer::ColourInIdle() {
  if (!FParser || !editor()) return;
  Reconcile();
  const long Styled = SendEditor(QsciScintillaBase::SCI_GETENDSTYLED);
  if (Styled >= SendEditor(QsciScintillaBase::SCI_GETLENGTH)) return;
  const int FirstLine =
      static_cast<int>(SendEditor(QsciScintillaBase::SCI_LINEFROMPOSITION, Styled));
  ColourLines(FirstLine, static_cast<int>(FRecords.size()) - 1, true);
  ScheduleIdle();
}

int TMemoColourer::ColourLines(int FirstLine, int LastLine, bool Slice) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(SliceMs);
  const long Length = SendEditor(QsciScintillaBase::SCI_GETLENGTH);
  const auto StartOf = [this, Length](int Line) {
    const long Position = SendEditor(QsciScintillaBase::SCI_POSITIONFROMLINE, Line);
    return Position < 0 || Position > Length ? Length : Position;
  };
  long Scanned = 0;
  int32_t State = FirstLine > 0 ? FRecords[FirstLine - 1].EndState : 0;
  long LineStart = -1;  // where line Line starts, once asked for
  int Line = FirstLine;
  for (; Line <= LastLine; ++Line) {
    TLineRecord& Record = FRecords[Line];
    bool LongLine = false;
    // A changed end state spreads downwards: if an edited line now ends in 5 instead of 0, the
    // next line is scanned again although its text is the same. Skipping resumes where the states
    // agree.
    if (Record.Current && Record.StartState == State) {
      // Nothing to scan: the colours Scintilla holds for the line stay.
      FlushRun();
      State = Record.EndState;
      LineStart = -1;
    } else {
      if (LineStart < 0) LineStart = StartOf(Line);
      const long NextStart = StartOf(Line + 1);
      // The line's text, and its whole length with the line break.
      const long LineEnd = SendEditor(QsciScintillaBase::SCI_GETLINEENDPOSITION, Line);
      const size_t Whole = static_cast<size_t>(NextStart - LineStart);
      const char* Text =
          LineEnd > LineStart
              ? reinterpret_cast<const char*>(SendEditor(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                         LineStart, LineEnd - LineStart))
              : nullptr;
      const size_t Size = Text ? static_cast<size_t>(LineEnd - LineStart) : 0;
      if (FRun.empty()) FRunStart = LineStart;
      const size_t At = FRun.size();
      // Whole counts the line break, Size does not. For "ab" with a CR LF break the scanner fills
      // 2 of 4 bytes, and the last 2 get the style of kind 0.
      FRun.resize(At + Whole);  // zero bytes, as the scanner expects them
      uint8_t* Colours = FRun.data() + At;
      FParser->SetLineIndex(Line);
      const int32_t EndState =
          FParser->ParseLine(std::string_view(Text ? Text : "", Size), State, Colours);
      ++FScannedLines;
      ++Scanned;
      // The scanner wrote kinds; they become style numbers in place.
      for (size_t I = 0; I < Size; ++I) Colours[I] = FStyleOfKind[Colours[I]];
      std::fill(Colours + Size, Colours + Whole, FStyleOfKind[0]);
      if (FRun.size() >= RunLimit) FlushRun();
      Record.StartState = State;
      Record.EndState = EndState;
      Record.Current = true;
      State = EndState;
      // The clock is read after every 64th line, or at once after a line of over 4096 bytes, which
      // may use up the slice by itself.
      LongLine = Whole > 4096;
      LineStart = NextStart;
    }
    // An idle slice ends after its share of lines or of time; at least one line is done.
    if (Slice && Line < LastLine &&
        (Scanned >= SliceLines ||
         ((LongLine || (Line - FirstLine) % 64 == 63) && Clock::now() >= Deadline)))
      break;
  }
  // A loop that ran to its end leaves Line at LastLine + 1.
  Line = std::min(Line, LastLine);
  FlushRun();
  // Scintilla's mark goes to the end of the last line handled, scanned or not.
  SendEditor(QsciScintillaBase::SCI_STARTSTYLING, LineStart < 0 ? StartOf(Line + 1) : LineStart, 0);
  return Line;
}

// The bytes are laid down contiguously from FRunStart, so the run must be flushed before a skipped
// line; otherwise later colours would land on that line.
void TMemoColourer::FlushRun() {
  if (FRun.empty()) return;
  SendEditor(QsciScintillaBase::SCI_STARTSTYLING, FRunStart, 0);
  editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, FRun.size(),
                          reinterpret_cast<const char*>(FRun.data()));
  FRun.clear();
}

// With 12 styles, kinds 0 to 11 keep their number and 12 to 255 become PlainStyle. The table is
// applied during scanning, so lines already coloured keep their style numbers until scanned again.
void TMemoColourer::ApplyStyles(const TTextStyles& Styles, bool Coloured, const QFont& MemoFont,
                                const QColor& MemoColor, const QColor& MemoPaper) {
  const int Valid = std::min<int>(static_cast<int>(Styles.size()), PlainStyle);
  for (int Kind = 0; Kind < 256; ++Kind)
    FStyleOfKind[Kind] = static_cast<uint8_t>(Kind < Valid ? Kind : PlainStyle);
  setDefaultFont(MemoFont);
  setDefaultColor(MemoColor);
  setDefaultPaper(MemoPaper);
  for (int Style = 0; Style <= PlainStyle; ++Style) {
    // The test against Valid must precede the indexing, as Styles may hold fewer entries than the
    // loop visits.
    const bool Own = Coloured && Style < Valid && !Styles[Style].UseMemoFont;
    setFont(Own ? Styles[Style].Font : MemoFont, Style);
    setColor(Own ? Styles[Style].FontColor : MemoColor, Style);
    setPaper(Own && !Styles[Style].UseMemoColor ? Styles[Style].Color : MemoPaper, Style);
  }
}
