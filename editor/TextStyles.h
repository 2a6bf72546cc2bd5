#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

// How the editor draws one token kind. A token kind indexes the editor's TextStyles list.
struct TTextStyle {
  QString Name;
  QFont Font;  // family, pixel size, bold, italic, underline
  QColor FontColor;
  QColor Color;              // background, used when UseMemoColor is off
  bool UseMemoColor = true;  // draw on the editor's own background
  bool UseMemoFont = false;  // draw in the editor's own font and colour instead
};

using TTextStyles = QList<TTextStyle>;

// The 15 styles both editors carry (the Lex editor's list).
TTextStyles DefaultTextStyles();
// The Yacc editor's list: item 11 ("Html params") purple and bold.
TTextStyles YaccTextStyles();
