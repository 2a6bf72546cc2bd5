/*
 * Builds the default lists of token styles, one for each editor. Style turns a name, colours and
 * font flags into one entry, DefaultTextStyles lists the entries, and YaccTextStyles takes that
 * list and replaces one of them. The position in the list is the token kind, so the order of the
 * entries matters as much as their content.
 */
#include "TextStyles.h"

namespace {

// Bit flags: fsBold | fsItalic is 3 and turns on both in Style.
enum TFontStyle { fsRegular = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4 };

TTextStyle Style(const char* Name, QColor FontColor, int FontStyle, QColor Background = {}) {
  TTextStyle Result;
  Result.Name = QString::fromLatin1(Name);
  Result.Font = QFont(QStringLiteral("Courier New"));
  Result.Font.setStyleHint(QFont::TypeWriter);
  Result.Font.setPixelSize(13);
  Result.Font.setBold(FontStyle & fsBold);
  Result.Font.setItalic(FontStyle & fsItalic);
  Result.Font.setUnderline(FontStyle & fsUnderline);
  Result.FontColor = FontColor;
  // A default-constructed QColor is invalid and stands for no background of its own. Such a style
  // draws on the editor's background, and the white stored in Color is then not used.
  Result.UseMemoColor = !Background.isValid();
  Result.Color = Background.isValid() ? Background : QColor(Qt::white);
  return Result;
}

const QColor clBlack(0, 0, 0), clMaroon(128, 0, 0), clNavy(0, 0, 128), clRed(255, 0, 0),
    clGreen(0, 128, 0), clBlue(0, 0, 255), clPurple(128, 0, 128), clWhite(255, 255, 255);

}  // namespace

TTextStyles DefaultTextStyles() {
  return {
      Style("Whitespace", clBlack, fsRegular),
      Style("String", clMaroon, fsRegular),
      Style("Comment", clNavy, fsItalic),
      Style("Identifier", clBlack, fsRegular),
      Style("Integer", clRed, fsRegular),
      Style("Float", clGreen, fsRegular),
      Style("Reserved words", clBlack, fsBold),
      Style("Delimiters", clBlack, fsRegular),
      Style("Defines", clGreen, fsRegular),
      Style("Assembler", clGreen, fsRegular),
      Style("Html tags", clBlue, fsRegular),
      Style("Html params", clBlue, fsRegular),
      Style("Url", clBlue, fsUnderline),
      Style("BreakPoint", clWhite, fsRegular, clRed),
      Style("Error line", clWhite, fsRegular, clMaroon),
  };
}

TTextStyles YaccTextStyles() {
  TTextStyles Result = DefaultTextStyles();
  // Index 11 counts from 0 and must go on matching the place of "Html params" in
  // DefaultTextStyles; an entry inserted before it would shift the target.
  Result[11] = Style("Html params", clPurple, fsBold);
  return Result;
}
