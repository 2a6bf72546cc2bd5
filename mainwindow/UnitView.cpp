/*
 * Shows a file's text in a read-only editor window and puts the caret where a message points. Each
 * call reads the file again, replaces the text, turns the 1-based line and byte column into the
 * editor's 0-based row and character index, and brings the window to the front.
 */
#include "UnitView.h"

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
  // Reading comes first: if it throws, the window keeps its former text, name and title.
  const TSourceText Source = ReadSourceFile(Path);
  FFileName = Path;
  setWindowTitle(Path + QStringLiteral(" (read only)"));
  Text->setReadOnly(false);
  Text->setText(Source.Lines.join(QLatin1Char('\n')));
  Text->setReadOnly(true);
  const int Row = qBound(0, Line - 1, qMax(0, Text->lines() - 1));
  // The column counts bytes as the file holds them; the view counts characters.
  const QByteArray Bytes = Source.Encoding == TTextEncoding::teUtf8
                               ? Source.Lines.value(Row).toUtf8()
                               : Source.Lines.value(Row).toLatin1();
  // In a teUtf8 line "é = x", column 4 leaves 3 bytes before it, which decode to 2 characters, so
  // the index is 2, at the equals sign.
  const int Index = Column > 0 ? Source.Encoding == TTextEncoding::teUtf8
                                     ? QString::fromUtf8(Bytes.left(Column - 1)).size()
                                     : Column - 1
                               : 0;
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
