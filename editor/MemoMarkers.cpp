/*
 * Shows messages on an editor's text and keeps track of them while the text is edited. SetMarks
 * clamps each message to the text, gives its line a margin symbol and fills an indicator range
 * whose value is the mark's index in FMarks plus one. Places reads these values back to learn
 * where each underline starts now, and PlaceOf turns to the symbol's line when the underline is
 * gone. The tooltips find their marks the same way. Since the values refer to FMarks by index, old
 * underlines must be cleared whenever that list is replaced.
 */
#include "MemoMarkers.h"

#include "MemoTheme.h"

#include <Qsci/qsciscintilla.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QToolTip>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

using SB = QsciScintillaBase;

// Index of a severity among the marks' markers and indicators.
int MarkerOf(TMarkSeverity Severity) {
  // The numbers rise with the severity because Scintilla draws a higher marker over a lower one.
  switch (Severity) {
    case TMarkSeverity::msError:
      return TMemoMarkers::FirstMarker + 2;
    case TMarkSeverity::msWarning:
      return TMemoMarkers::FirstMarker + 1;
    case TMarkSeverity::msNote:
      break;
  }
  return TMemoMarkers::FirstMarker;
}

// Runs the opposite way to MarkerOf, with the error first, so the offsets of the two cannot be
// exchanged.
int IndicatorOf(TMarkSeverity Severity) {
  switch (Severity) {
    case TMarkSeverity::msError:
      return TMemoMarkers::FirstIndicator;
    case TMarkSeverity::msWarning:
      return TMemoMarkers::FirstIndicator + 1;
    case TMarkSeverity::msNote:
      break;
  }
  return TMemoMarkers::FirstIndicator + 2;
}

const QColor ErrorColour(220, 0, 0), WarningColour(230, 140, 0), NoteColour(30, 100, 210);

QColor ColourOf(TMarkSeverity Severity) {
  switch (Severity) {
    case TMarkSeverity::msError:
      return ErrorColour;
    case TMarkSeverity::msWarning:
      return WarningColour;
    case TMarkSeverity::msNote:
      break;
  }
  return NoteColour;
}

// An error is a red disc with a white cross, a warning an amber triangle with "!", a note a
// blue disc with "i".
QImage SymbolImage(TMarkSeverity Severity) {
  // The coordinates below are meant for this size: the cross runs from 3.8 to 8.2 around the
  // centre 6. Another size needs new figures.
  constexpr int Size = 12;
  QImage Image(Size, Size, QImage::Format_ARGB32);
  Image.fill(Qt::transparent);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(ColourOf(Severity));
  if (Severity == TMarkSeverity::msWarning) {
    QPainterPath Triangle;
    Triangle.moveTo(Size / 2.0, 0.5);
    Triangle.lineTo(Size - 0.5, Size - 0.5);
    Triangle.lineTo(0.5, Size - 0.5);
    Triangle.closeSubpath();
    Painter.drawPath(Triangle);
  } else {
    Painter.drawEllipse(QRectF(0.5, 0.5, Size - 1, Size - 1));
  }
  // The round cap makes drawPoint leave a round dot as wide as the pen, which forms the dots of
  // "!" and "i".
  QPen Pen(Qt::white, 1.6);
  Pen.setCapStyle(Qt::RoundCap);
  Painter.setPen(Pen);
  switch (Severity) {
    case TMarkSeverity::msError:
      Painter.drawLine(QPointF(3.8, 3.8), QPointF(8.2, 8.2));
      Painter.drawLine(QPointF(8.2, 3.8), QPointF(3.8, 8.2));
      break;
    case TMarkSeverity::msWarning:
      Painter.drawLine(QPointF(6, 4.2), QPointF(6, 7.4));
      Painter.drawPoint(QPointF(6, 9.6));
      break;
    case TMarkSeverity::msNote:
      Painter.drawPoint(QPointF(6, 3.4));
      Painter.drawLine(QPointF(6, 5.6), QPointF(6, 8.8));
      break;
  }
  return Image;
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters, so a name with an
// accented letter stays one token.
bool IsWordByte(unsigned char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' ||
         C >= 0x80;
}

// UTF-8 continuation bytes have 10 as their top bits: 0xA9 passes, the lead byte 0xC3 does not.
bool IsContinuation(unsigned char C) { return (C & 0xC0) == 0x80; }

}  // namespace

int TokenEnd(const QByteArray& Line, int Index) {
  const int Size = static_cast<int>(Line.size());
  if (Index < 0 || Index >= Size) return std::max(Index, 0);
  const auto At = [&Line](int I) { return static_cast<unsigned char>(Line[I]); };
  int End = Index;
  const unsigned char First = At(Index);
  if (IsWordByte(First)) {
    while (End < Size && IsWordByte(At(End))) ++End;
  } else if (First == '\'' || First == '"') {
    // A backslash takes the byte after it along, so an escaped quote does not close the literal:
    // in 'a\'b' the scan stands at 1, 2, 4 and 5, and the token ends at 6. Without a closing quote
    // the token runs to the end of the line.
    ++End;
    while (End < Size && At(End) != First) End += At(End) == '\\' && End + 1 < Size ? 2 : 1;
    if (End < Size) ++End;
  } else if (First == '%' && End + 1 < Size && (At(End + 1) == '%' || IsWordByte(At(End + 1)))) {
    // "%%" ends after these two bytes, while "%token" goes on from 2 to 6. A "%" followed by
    // anything else is a token of one byte.
    End += 2;
    if (At(Index + 1) != '%')
      while (End < Size && IsWordByte(At(End))) ++End;
  } else {
    ++End;
  }
  while (End < Size && IsContinuation(At(End))) ++End;
  return std::min(End, Size);
}

// The colour belongs to the indicator and not to the ranges filled with it, so marks already set
// change colour too.
void TMemoMarkers::ApplyTheme(const TMemoTheme& Theme) {
  for (TMarkSeverity Severity :
       {TMarkSeverity::msNote, TMarkSeverity::msWarning, TMarkSeverity::msError})
    FEditor.setIndicatorForegroundColor(Theme.SeverityColour(Severity), IndicatorOf(Severity));
}

// The editor becomes the QObject parent, so this object is deleted along with it at the latest.
TMemoMarkers::TMemoMarkers(QsciScintilla& Editor) : QObject(&Editor), FEditor(Editor) {
  for (TMarkSeverity Severity :
       {TMarkSeverity::msNote, TMarkSeverity::msWarning, TMarkSeverity::msError}) {
    FEditor.markerDefine(SymbolImage(Severity), MarkerOf(Severity));
    const int Indicator = IndicatorOf(Severity);
    Send(SB::SCI_INDICSETSTYLE, Indicator, SB::INDIC_SQUIGGLEPIXMAP);
    FEditor.setIndicatorForegroundColor(ColourOf(Severity), Indicator);
    Send(SB::SCI_INDICSETUNDER, Indicator, 1);
  }
  // Scintilla reports no dwelling until a time is set; here the mouse has to rest for half a
  // second.
  Send(SB::SCI_SETMOUSEDWELLTIME, 500);
  connect(&FEditor, &QsciScintillaBase::SCN_DWELLSTART, this,
          [this](int Position, int X, int Y) { DwellStart(Position, X, Y); });
  connect(&FEditor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
  // The note under the caret goes with the caret and with the text it was about.
  connect(&FEditor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
    // This notification also comes for mere scrolling, hence the comparison with the caret's place
    // when the note was shown.
    if (!FNote.isEmpty() && Send(SB::SCI_GETCURRENTPOS) != FNoteCaret) HideNote();
  });
  connect(&FEditor, &QsciScintillaBase::SCN_MODIFIED, this, [this] { HideNote(); });
}

// The point lies one text height below the top of the caret's line, so the tip does not cover that
// line. An empty Text hides the tooltip and leaves FNote empty, which stands for no note.
void TMemoMarkers::ShowAtCaret(const QString& Text) {
  const long Position = Send(SB::SCI_GETCURRENTPOS);
  const int X = static_cast<int>(Send(SB::SCI_POINTXFROMPOSITION, 0UL, Position));
  const int Y = static_cast<int>(Send(SB::SCI_POINTYFROMPOSITION, 0UL, Position) +
                                 Send(SB::SCI_TEXTHEIGHT, 0UL));
  QToolTip::showText(FEditor.viewport()->mapToGlobal(QPoint(X, Y)), Text, FEditor.viewport());
  FNote = Text;
  FNoteCaret = Position;
}

void TMemoMarkers::HideNote() {
  if (FNote.isEmpty()) return;
  // Only while the tooltip shown is still the note: the mouse may have brought another since.
  if (QToolTip::isVisible() && QToolTip::text() == FNote) QToolTip::hideText();
  FNote.clear();
}

long TMemoMarkers::Send(unsigned Message, unsigned long W, long L) const {
  return FEditor.SendScintilla(Message, W, L);
}

void TMemoMarkers::Clear() { SetMarks({}); }

void TMemoMarkers::SetMarks(const QList<TMemoMark>& Marks) {
  HideNote();
  for (int Number = FirstMarker; Number < FirstMarker + 3; ++Number)
    Send(SB::SCI_MARKERDELETEALL, static_cast<unsigned long>(Number));
  const long Length = Send(SB::SCI_GETLENGTH);
  for (int Indicator = FirstIndicator; Indicator < FirstIndicator + 3; ++Indicator) {
    // SCI_INDICATORCLEARRANGE works on the current indicator, so each one has to be made current
    // first.
    Send(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(Indicator));
    Send(SB::SCI_INDICATORCLEARRANGE, 0, Length);
  }
  FMarks.clear();
  if (Marks.isEmpty()) return;
  FMarks.reserve(static_cast<size_t>(Marks.size()));

  // Scintilla counts one line even in an empty text, so the upper bound Lines - 1 in the clamp
  // below is at least 0.
  const long Lines = Send(SB::SCI_GETLINECOUNT);
  // Marks of one severity on one line share its symbol, marks on one range its underline: so
  // many marks on one line cost no more than their number.
  std::map<std::pair<int, int>, int> Symbols;             // (line, marker) -> handle
  std::map<std::tuple<long, long, int>, int> Underlines;  // (from, to, indicator) -> mark
  for (const TMemoMark& Given : Marks) {
    TEntry Entry;
    Entry.Mark = Given;
    TMemoMark& M = Entry.Mark;
    M.Line = static_cast<int>(std::clamp<long>(M.Line, 0, Lines - 1));
    const long Start = Send(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(M.Line));
    const long End = Send(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(M.Line));
    const int LineLength = static_cast<int>(End - Start);
    M.Column = std::clamp(M.Column, 0, LineLength);
    // A column inside a character moves to the character's start.
    while (M.Column > 0 && M.Column < LineLength &&
           IsContinuation(static_cast<unsigned char>(Send(SB::SCI_GETCHARAT, Start + M.Column))))
      --M.Column;
    long From = Start + M.Column;
    long To = Start + std::min(M.EndColumn, LineLength);
    // On a line of 5 bytes "abcde", Column 2 with EndColumn 0 underlines [2, 3). Column 9 has been
    // clamped to 5 and underlines [4, 5). On an empty line From equals To, so the mark gets a
    // symbol but no underline.
    if (To <= From) {
      if (M.Column < LineLength) {
        To = Send(SB::SCI_POSITIONAFTER, static_cast<unsigned long>(From));
      } else {
        // The underline lies on the last character but the caret belongs after it; the flag tells
        // PlaceOf to use the line's end instead of the underline's start.
        Entry.CaretAtEnd = true;
        To = End;
        From = LineLength > 0 ? Send(SB::SCI_POSITIONBEFORE, static_cast<unsigned long>(End)) : End;
      }
      To = std::min(To, End);
    }
    M.EndColumn = static_cast<int>(To - Start);
    // A handle of -1 means that the pair was entered just now and its symbol is still to be added.
    const auto Symbol = Symbols.try_emplace({M.Line, MarkerOf(M.Severity)}, -1).first;
    if (Symbol->second < 0)
      Symbol->second = static_cast<int>(
          Send(SB::SCI_MARKERADD, static_cast<unsigned long>(M.Line), MarkerOf(M.Severity)));
    Entry.Handle = Symbol->second;
    if (To > From) {
      const int Indicator = IndicatorOf(M.Severity);
      const auto Shared =
          Underlines.try_emplace({From, To, Indicator}, static_cast<int>(FMarks.size())).first;
      // The map gives the index of the first mark on this range. If that is not the index this
      // entry is about to take, the range is underlined already: marks 0 and 3 on one range give
      // mark 3 the Leader 0. A leader has no leader itself, so one step is enough to reach the
      // underline.
      if (Shared->second != static_cast<int>(FMarks.size())) {
        Entry.Leader = Shared->second;
      } else {
        Send(SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(Indicator));
        // The value 0 means no underline, so index 0 is stored as 1. Where ranges of one severity
        // overlap, the later mark's value replaces the earlier one's.
        Send(SB::SCI_SETINDICATORVALUE, FMarks.size() + 1);
        Send(SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(From), To - From);
      }
    }
    FMarks.push_back(std::move(Entry));
  }
}

// Walks all the underlines for a single mark, so a loop over marks should call Places once
// instead. Index must lie in 0..Count() - 1; it is not checked.
TMarkPlace TMemoMarkers::Place(int Index) const { return Places()[static_cast<size_t>(Index)]; }

std::vector<TMarkPlace> TMemoMarkers::Places() const {
  // The underline carries the mark's number: where it now starts is where the mark is.
  const size_t Count = FMarks.size();
  std::vector<long> Starts(Count, -1);
  const long Length = Send(SB::SCI_GETLENGTH);
  for (int Indicator = FirstIndicator; Indicator < FirstIndicator + 3; ++Indicator) {
    const unsigned long Number = static_cast<unsigned long>(Indicator);
    // Goes from run to run, since SCI_INDICATOREND gives the end of the stretch around At, whether
    // it is underlined or not.
    for (long At = 0; At < Length;) {
      const long Value = Send(SB::SCI_INDICATORVALUEAT, Number, At);
      if (Value > 0 && static_cast<size_t>(Value) <= Count) {
        const size_t Mark = static_cast<size_t>(Value - 1);
        // A later underline inside an earlier one cuts it in two: [3, 5) laid over [0, 10) leaves
        // runs at 0 and 5 with the same value. The first run found is the start.
        if (Starts[Mark] < 0 && IndicatorOf(FMarks[Mark].Mark.Severity) == Indicator)
          Starts[Mark] = At;
      }
      const long Next = Send(SB::SCI_INDICATOREND, Number, At);
      // An answer that does not move forward would keep this loop running for ever.
      if (Next <= At) break;
      At = Next;
    }
  }
  std::vector<TMarkPlace> Result;
  Result.reserve(Count);
  std::map<int, long> HandleLines;
  for (size_t I = 0; I < Count; ++I) {
    // The number of a mark that shares an underline is nowhere in the text, so its start is read
    // from its leader.
    const int Leader = FMarks[I].Leader;
    const long Start = Leader >= 0 ? Starts[static_cast<size_t>(Leader)] : Starts[I];
    Result.push_back(PlaceOf(FMarks[I], Start, HandleLines));
  }
  return Result;
}

TMarkPlace TMemoMarkers::PlaceOf(const TEntry& Entry, long UnderlineStart,
                                 std::map<int, long>& HandleLines) const {
  long Line = -1;
  if (UnderlineStart >= 0) {
    Line = Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(UnderlineStart));
  } else {
    // The underline went with the text it was on: the symbol's line holds the place.
    const auto Known = HandleLines.try_emplace(Entry.Handle, -2).first;
    // -2 stands for a handle not asked about yet, as -1 is Scintilla's own answer for a symbol
    // that no longer exists.
    if (Known->second == -2)
      Known->second = Send(SB::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(Entry.Handle));
    Line = Known->second;
    // With the symbol gone too, the line given to SetMarks is used, held within the lines there
    // are now.
    if (Line < 0) Line = std::min<long>(Entry.Mark.Line, Send(SB::SCI_GETLINECOUNT) - 1);
  }
  const long Start = Send(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line));
  const long End = Send(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(Line));
  // With no underline left, the column as set is cut to the line's present length. Otherwise it is
  // counted from the line's start: an underline at 120 on a line starting at 100 gives 20.
  long Column = std::min<long>(Entry.Mark.Column, End - Start);
  if (Entry.CaretAtEnd)
    Column = End - Start;
  else if (UnderlineStart >= 0)
    Column = UnderlineStart - Start;
  return {static_cast<int>(Line), static_cast<int>(Column)};
}

QList<int> TMemoMarkers::MarksAt(long Position, bool WholeLine) const {
  QList<int> Result;
  if (FMarks.empty() || Position < 0) return Result;
  if (WholeLine) {
    const long Line = Send(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Position));
    const std::vector<TMarkPlace> All = Places();
    for (size_t I = 0; I < All.size(); ++I)
      if (All[I].Line == Line) Result.append(static_cast<int>(I));
    return Result;
  }
  // The underlines at the position, and the marks that share them.
  std::vector<bool> Under(FMarks.size(), false);
  bool Any = false;
  for (int Indicator = FirstIndicator; Indicator < FirstIndicator + 3; ++Indicator) {
    const long Value =
        Send(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(Indicator), Position);
    if (Value <= 0 || static_cast<size_t>(Value) > FMarks.size()) continue;
    if (IndicatorOf(FMarks[static_cast<size_t>(Value - 1)].Mark.Severity) != Indicator) continue;
    Under[static_cast<size_t>(Value - 1)] = true;
    Any = true;
  }
  if (!Any) return Result;
  // Walking FMarks by index, and not the indicators, keeps the marks in the order they were set
  // and brings in those that share an underline.
  for (size_t I = 0; I < FMarks.size(); ++I) {
    const int Leader = FMarks[I].Leader;
    if (Under[Leader >= 0 ? static_cast<size_t>(Leader) : I]) Result.append(static_cast<int>(I));
  }
  return Result;
}

QString TMemoMarkers::TextsOf(const QList<int>& Marks) const {
  QStringList Texts;
  QSet<QString> Seen;
  // Counts different texts and not marks: 25 marks with 23 different texts give 20 lines and then
  // "and 3 more messages".
  int Left = 0;
  for (int I : Marks) {
    const QString& Text = Mark(I).Text;
    if (Seen.contains(Text)) continue;
    Seen.insert(Text);
    if (Texts.size() < MostTexts)
      Texts.append(Text);
    else
      ++Left;
  }
  if (Left > 0)
    Texts.append(Left == 1 ? QStringLiteral("and 1 more message")
                           : QStringLiteral("and %1 more messages").arg(Left));
  return Texts.join(QLatin1Char('\n'));
}

QString TMemoMarkers::ToolTipAt(int X, int Y) const {
  if (FMarks.empty()) return {};
  long Margins = 0;
  for (int Number = 0; Number < 5; ++Number)
    Margins += Send(SB::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(Number));
  QList<int> Found;
  // Over the margins the tip covers all marks of the line, over the text only those whose
  // underline is under the mouse.
  if (X < Margins) {
    const long Height = Send(SB::SCI_TEXTHEIGHT, 0);
    if (Height <= 0 || Y < 0) return {};
    // With rows 16 pixels high, Y = 50 is 50 / 16 = 3 rows below the first visible one. The sum is
    // a display row, which the next call turns into a document line.
    const long Visible = Send(SB::SCI_GETFIRSTVISIBLELINE) + Y / Height;
    const long Line = Send(SB::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(Visible));
    if (Line < 0 || Visible >= Send(SB::SCI_GETLINECOUNT)) return {};
    Found = MarksAt(Send(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line)), true);
  } else {
    // Scintilla answers -1 for a point away from the text, and MarksAt returns an empty list for
    // it.
    Found = MarksAt(Send(SB::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(X), Y), false);
  }
  return TextsOf(Found);
}

// The position sent along is not used, as ToolTipAt works from the point, which serves the margins
// too. An empty text must not reach showText: that would hide a note still standing at the caret.
void TMemoMarkers::DwellStart(int, int X, int Y) {
  const QString Text = ToolTipAt(X, Y);
  if (!Text.isEmpty())
    QToolTip::showText(FEditor.viewport()->mapToGlobal(QPoint(X, Y)), Text, FEditor.viewport());
}
