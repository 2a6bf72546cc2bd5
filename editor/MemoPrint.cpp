/*
 * Prints an editor by changing its own look for the time of the print: Print forces the light
 * theme and a number margin, runs printRange, then puts the margin back and lifts the theme.
 * During printRange QScintilla calls formatPage for the pages, which puts the header in and takes
 * its height off the text area.
 */
#include "MemoPrint.h"

#include <QFontMetrics>
#include <QPainter>

#include "DCMemo.h"
#include "MemoTheme.h"

TMemoPrinter::TMemoPrinter(QString Title)
    : QsciPrinter(QPrinter::HighResolution), FTitle(std::move(Title)) {
  setDocName(FTitle);
  setWrapMode(QsciScintilla::WrapWord);
}

bool TMemoPrinter::Print(TDCMemo& Memo) {
  // Paper is white: the designed colours. Scintilla prints the line numbers of a number margin
  // that is shown; one is shown for the print when the editor shows none.
  Memo.ForceTheme(&LightMemoTheme());
  // Both values are read before any change, since they are what the margin is set back to after
  // printing.
  const int NumberWidth = Memo.marginWidth(0);
  const QsciScintilla::MarginType NumberType = Memo.marginType(0);
  if (NumberType != QsciScintilla::NumberMargin || NumberWidth == 0) {
    Memo.setMarginType(0, QsciScintilla::NumberMargin);
    Memo.setMarginWidth(0, QStringLiteral("99999"));
  }
  const bool Printed = printRange(&Memo) != 0;
  Memo.setMarginType(0, NumberType);
  Memo.setMarginWidth(0, NumberWidth);
  Memo.ForceTheme(nullptr);
  return Printed;
}

void TMemoPrinter::formatPage(QPainter& Painter, bool Drawing, QRect& Area, int Page) {
  QFont Font(QStringLiteral("DejaVu Sans"));
  Font.setPointSize(9);
  // Measured for the painter's device: 9 points are far more pixels on a high-resolution printer
  // than on a screen.
  const QFontMetrics Metrics(Font, Painter.device());
  const int Height = Metrics.height();
  if (Drawing) {
    Painter.save();
    Painter.setFont(Font);
    Painter.setPen(Qt::black);
    const QRect Line(Area.left(), Area.top(), Area.width(), Height);
    Painter.drawText(Line, Qt::AlignLeft | Qt::AlignVCenter,
                     Metrics.elidedText(FTitle, Qt::ElideMiddle, Area.width() * 4 / 5));
    Painter.drawText(Line, Qt::AlignRight | Qt::AlignVCenter, QString::number(Page));
    Painter.restore();
  }
  // Done when not drawing too, so that sizing a page and drawing it agree on the room left: a
  // height of 100 moves the top down by 150.
  Area.setTop(Area.top() + Height * 3 / 2);
}
