#include "DCMemo.h"

#include <QFont>

TDCMemo::TDCMemo(QWidget* Parent) : QsciScintilla(Parent) {
  QFont Font(QStringLiteral("Courier New"));
  Font.setStyleHint(QFont::TypeWriter);
  Font.setPixelSize(13);
  setFont(Font);
  setUtf8(true);
  setEolMode(EolUnix);
  connect(this, &QsciScintilla::textChanged, this, &TDCMemo::OnChange);
}

QStringList TDCMemo::Lines() const {
  const QString All = text();
  if (All.isEmpty()) return {};
  return All.split(QLatin1Char('\n'));
}

void TDCMemo::SetLines(const QStringList& NewLines) {
  setText(NewLines.join(QLatin1Char('\n')));
  Q_EMIT OnChange();
}

void TDCMemo::ClearLines() {
  clear();
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  Q_EMIT OnChange();
}
