#pragma once

#include <Qsci/qsciprinter.h>

#include <QString>

class TDCMemo;

// A printer of an editor's text, on a printer or into a PDF file (QPrinter::PdfFormat): the
// whole text coloured as the editor colours it, in the designed colours on white paper whatever
// the screen's theme, the line numbers beside it, and atop each page the title and the page's
// number.
class TMemoPrinter : public QsciPrinter {
 public:
  explicit TMemoPrinter(QString Title);
  // Prints every line of Memo; false when the printer could not start (a file that cannot be
  // written) or failed.
  bool Print(TDCMemo& Memo);

 protected:
  void formatPage(QPainter& Painter, bool Drawing, QRect& Area, int Page) override;

 private:
  QString FTitle;
};
