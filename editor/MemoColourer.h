#pragma once

#include <Qsci/qscilexercustom.h>
#include <cstdint>
#include <vector>

#include "TextStyles.h"

class TSimpleParser;

// Colours an editor's lines through its scanner, lazily: Scintilla asks for the lines about to
// be shown, from its "styled up to here" mark on. Each line keeps a record (the state it was
// scanned from, the state it ended in, whether its colours are current); a line is scanned
// again only when its text changed or the state it starts from changed.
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

 private:
  struct TLineRecord {
    int32_t StartState = 0;
    int32_t EndState = 0;
    bool Current = false;
  };
  void Reconcile();
  long SendEditor(unsigned Message, unsigned long WParam = 0, long LParam = 0) const;

  TSimpleParser* FParser = nullptr;
  std::vector<TLineRecord> FRecords;
  int FPendingLine = -1;  // the line of the change last announced, not yet reconciled
  uint8_t FStyleOfKind[256] = {};
  std::vector<uint8_t> FColorData;
  long FScannedLines = 0;
};
