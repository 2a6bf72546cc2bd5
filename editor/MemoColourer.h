#pragma once

#include <Qsci/qscilexercustom.h>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "TextStyles.h"

class TSimpleParser;

// Colours an editor's lines through its scanner, lazily: Scintilla asks for the lines about to
// be shown, from its "styled up to here" mark on. Each line keeps a record (the state it was
// scanned from, the state it ended in, whether its colours are current); a line is scanned
// again only when its text changed or the state it starts from changed.
//
// Below the lines shown, colouring goes on in idle time: after each styling request a
// zero-time timer colours the next lines from Scintilla's mark on, in slices short enough to
// keep the editor responsive, until the whole text is coloured. The lines are coloured exactly
// as a request for them would colour them, in order from the top.
//
// The editor tells the colourer of every change before it happens (NoteChange, from the
// SC_MOD_BEFOREINSERT / SC_MOD_BEFOREDELETE notifications). Between two such notifications
// exactly one change is made, so the records are brought in line with the line count at the
// next notification or styling call (Reconcile).
class TMemoColourer : public QsciLexerCustom {
  Q_OBJECT
 public:
  // Kinds that are not a valid index of the text styles are drawn in this style: the editor's
  // own font and colours.
  static constexpr int PlainStyle = 31;
  // An idle slice scans at most this many lines and stops after about SliceMs milliseconds
  // (a line is never split).
  static constexpr long SliceLines = 10000;
  static constexpr int SliceMs = 5;
  // Colours are handed to Scintilla in runs of at most this many bytes.
  static constexpr size_t RunLimit = 1 << 20;

  explicit TMemoColourer(QObject* Parent = nullptr);
  ~TMemoColourer() override;

  const char* language() const override { return "Zarn"; }
  QString description(int Style) const override;
  void styleText(int Start, int End) override;

  void SetParser(TSimpleParser* Parser);
  TSimpleParser* Parser() const { return FParser; }
  // Every line's colours become out of date; the view is coloured again as it is shown.
  void Invalidate();
  // Called before every change of the text, with the position it is made at.
  void NoteChange(long Position);
  // The looks of the styles: the text styles when Coloured, else the editor's plain font.
  void ApplyStyles(const TTextStyles& Styles, bool Coloured, const QFont& MemoFont,
                   const QColor& MemoColor, const QColor& MemoPaper);

  // For tests and the bench: how many lines have been scanned so far.
  long ScannedLines() const { return FScannedLines; }
  // The end state recorded for Line (0 when it has none yet).
  int32_t EndState(int Line) const;
  // Whether lines below the coloured ones are waiting for idle time.
  bool IdlePending() const { return FIdle.isActive(); }

 private:
  struct TLineRecord {
    int32_t StartState = 0;
    int32_t EndState = 0;
    bool Current = false;
  };
  // Brings lines FirstLine .. LastLine up to date, in order, and moves Scintilla's mark past
  // the last line handled. With a slice limit it stops early; returns the last line handled.
  int ColourLines(int FirstLine, int LastLine, bool Slice);
  // Hands the colours gathered in FRun to Scintilla.
  void FlushRun();
  void ColourInIdle();
  void ScheduleIdle();
  void Reconcile();
  long SendEditor(unsigned Message, unsigned long WParam = 0, long LParam = 0) const;

  TSimpleParser* FParser = nullptr;
  std::vector<TLineRecord> FRecords;
  int FPendingLine = -1;  // the line of the change last announced, not yet reconciled
  uint8_t FStyleOfKind[256] = {};
  // The styles of a run of consecutive scanned lines, line ends included, from FRunStart on.
  std::vector<uint8_t> FRun;
  long FRunStart = 0;
  long FScannedLines = 0;
  QTimer FIdle;
};
