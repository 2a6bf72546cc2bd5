/*
 * Shows a file in a read-only editor window and puts the caret where a compiler message points.
 * ShowFile turns the 1-based line and byte column into the editor's 0-based row and UTF-16 index,
 * and CaretLine turns the row back into a 1-based line.
 */
#include "UnitView.h"

#include "Positions.h"

#include <Qsci/qsciscintilla.h>
#include <QFontDatabase>
#include <QVBoxLayout>

#include "SourceFile.h"

TUnitView::TUnitView(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setObjectName(QStringLiteral("GeneratedUnitView"));
  resize(720, 560);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Text = new QsciScintilla(this);
  Text->setObjectName(QStringLiteral("GeneratedUnitText"));
  Text->setUtf8(true);
  Text->setReadOnly(true);
  Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Text->setMarginType(0, QsciScintilla::NumberMargin);
  Text->setMarginWidth(0, QStringLiteral("000000"));
  Text->setCaretLineVisible(true);
  Layout->addWidget(Text);
}

void TUnitView::ShowFile(const QString& Path, int Line, int Column) {
  // Read before anything changes: if this throws, the window keeps its former text, title and file
  // name.
  const TSourceText Source = ReadSourceFile(Path);
  FFileName = Path;
  setWindowTitle(Path + QStringLiteral(" (read only)"));
  Text->setReadOnly(false);
  Text->setText(Source.Lines.join(QLatin1Char('\n')));
  Text->setReadOnly(true);
  const int Row = qBound(0, Line - 1, qMax(0, Text->lines() - 1));
  // The column counts bytes as the file holds them; the view counts UTF-16 units.
  const QByteArray Bytes = Source.Encoding == TTextEncoding::teLatin1
                               ? Source.Lines.value(Row).toLatin1()
                               : Source.Lines.value(Row).toUtf8();
  TLineColumns Columns(std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size())),
                       Source.Encoding);
  // In a UTF-8 line "éab" the "b" is at byte column 4, as "é" takes two bytes, but its index here
  // is 2.
  const int Index =
      Column > 0 ? Columns.Convert<TUtf16Column>(TByteColumn::FromOneBased(Column)).Value : 0;
  Text->setCursorPosition(Row, static_cast<int>(Index));
  Text->ensureLineVisible(Row);
  show();
  raise();
  activateWindow();
}

int TUnitView::CaretLine() const {
  int Line = 0;
  int Index = 0;
  Text->getCursorPosition(&Line, &Index);
  return Line + 1;
}
