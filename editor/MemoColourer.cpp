#include "MemoColourer.h"

#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <algorithm>
#include <string_view>

#include "SimpleParser.h"

TMemoColourer::TMemoColourer(QObject* Parent) : QsciLexerCustom(Parent) {}

// The scanner is not owned and may be gone before the editor: it is not touched here.
TMemoColourer::~TMemoColourer() = default;

QString TMemoColourer::description(int Style) const {
  if (Style == PlainStyle) return QStringLiteral("Editor");
  if (Style >= 0 && Style < PlainStyle) return QStringLiteral("Kind %1").arg(Style);
  return {};
}

long TMemoColourer::SendEditor(unsigned Message, unsigned long WParam, long LParam) const {
  return editor()->SendScintilla(Message, WParam, LParam);
}

void TMemoColourer::SetParser(TSimpleParser* Parser) {
  if (FParser) FParser->OnChange = nullptr;
  FParser = Parser;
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

void TMemoColourer::NoteChange(long Position) {
  Reconcile();
  if (!editor()) return;
  FPendingLine = static_cast<int>(SendEditor(QsciScintillaBase::SCI_LINEFROMPOSITION, Position));
  if (FPendingLine < static_cast<int>(FRecords.size())) FRecords[FPendingLine].Current = false;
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
  const int LastLine = static_cast<int>(
      SendEditor(QsciScintillaBase::SCI_LINEFROMPOSITION, std::max(Start, End - 1)));
  int32_t State = FirstLine > 0 ? FRecords[FirstLine - 1].EndState : 0;
  for (int Line = FirstLine; Line <= LastLine; ++Line) {
    TLineRecord& Record = FRecords[Line];
    if (Record.Current && Record.StartState == State) {
      State = Record.EndState;
      continue;
    }
    const long LineStart = SendEditor(QsciScintillaBase::SCI_POSITIONFROMLINE, Line);
    const long LineEnd = SendEditor(QsciScintillaBase::SCI_GETLINEENDPOSITION, Line);
    const long NextStart = SendEditor(QsciScintillaBase::SCI_POSITIONFROMLINE, Line + 1);
    const size_t Length = static_cast<size_t>(LineEnd - LineStart);
    FColorData.assign(Length, 0);
    const char* Text = reinterpret_cast<const char*>(
        SendEditor(QsciScintillaBase::SCI_GETRANGEPOINTER, LineStart, static_cast<long>(Length)));
    FParser->SetLineIndex(Line);
    const int32_t EndState = FParser->ParseLine(
        std::string_view(Text ? Text : "", Text ? Length : 0), State, FColorData.data());
    ++FScannedLines;
    for (uint8_t& Byte : FColorData) Byte = FStyleOfKind[Byte];
    SendEditor(QsciScintillaBase::SCI_STARTSTYLING, LineStart, 0);
    if (Length > 0)
      editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, Length,
                              reinterpret_cast<const char*>(FColorData.data()));
    if (NextStart > LineEnd)
      SendEditor(QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(NextStart - LineEnd),
                 FStyleOfKind[0]);
    Record.StartState = State;
    Record.EndState = EndState;
    Record.Current = true;
    State = EndState;
  }
  // Scintilla's mark goes to the end of the last line handled, scanned or not.
  const long Done = SendEditor(QsciScintillaBase::SCI_POSITIONFROMLINE, LastLine + 1);
  const long Length = SendEditor(QsciScintillaBase::SCI_GETLENGTH);
  SendEditor(QsciScintillaBase::SCI_STARTSTYLING, Done < 0 ? Length : Done, 0);
}

void TMemoColourer::ApplyStyles(const TTextStyles& Styles, bool Coloured, const QFont& MemoFont,
                                const QColor& MemoColor, const QColor& MemoPaper) {
  const int Valid = std::min<int>(static_cast<int>(Styles.size()), PlainStyle);
  for (int Kind = 0; Kind < 256; ++Kind)
    FStyleOfKind[Kind] = static_cast<uint8_t>(Kind < Valid ? Kind : PlainStyle);
  setDefaultFont(MemoFont);
  setDefaultColor(MemoColor);
  setDefaultPaper(MemoPaper);
  for (int Style = 0; Style <= PlainStyle; ++Style) {
    const bool Own = Coloured && Style < Valid && !Styles[Style].UseMemoFont;
    setFont(Own ? Styles[Style].Font : MemoFont, Style);
    setColor(Own ? Styles[Style].FontColor : MemoColor, Style);
    setPaper(Own && !Styles[Style].UseMemoColor ? Styles[Style].Color : MemoPaper, Style);
  }
}
