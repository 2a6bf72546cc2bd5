/*
 * Supplies the editor's light and dark colours, picks one set from a palette, and turns text
 * styles designed for white paper into styles for the dark one. ThemedTextStyles looks each colour
 * up in the two tables first; what they lack is worked out, by lightening text on the editor's
 * paper or darkening a style's own background, with ContrastRatio as the measure. The styles
 * passed in stay as they are, and the caller gets a changed copy.
 */
#include "MemoTheme.h"

#include <QPalette>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

TMemoTheme MakeLight() {
  TMemoTheme Theme;
  Theme.Dark = false;
  Theme.Text = QColor(0, 0, 0);
  Theme.Paper = QColor(255, 255, 255);
  Theme.SelectionText = QColor(255, 255, 255);
  Theme.SelectionPaper = QColor(0, 0, 128);
  Theme.Caret = QColor(0, 0, 0);
  Theme.MarginText = QColor(0, 0, 0);
  Theme.MarginPaper = QColor(255, 255, 255);
  Theme.FoldSign = QColor(255, 255, 255);
  Theme.FoldBox = QColor(128, 128, 128);
  Theme.Error = QColor(220, 0, 0);
  Theme.Warning = QColor(230, 140, 0);
  Theme.Note = QColor(30, 100, 210);
  return Theme;
}

TMemoTheme MakeDark() {
  TMemoTheme Theme;
  Theme.Dark = true;
  Theme.Text = QColor(0xD4, 0xD4, 0xD4);
  Theme.Paper = QColor(0x1E, 0x1E, 0x1E);
  Theme.SelectionText = QColor(255, 255, 255);
  Theme.SelectionPaper = QColor(0x26, 0x4F, 0x78);
  Theme.Caret = QColor(0xF0, 0xF0, 0xF0);
  Theme.MarginText = QColor(0x8E, 0x8E, 0x8E);
  Theme.MarginPaper = QColor(0x25, 0x25, 0x26);
  Theme.FoldSign = QColor(0x25, 0x25, 0x26);
  Theme.FoldBox = QColor(0x90, 0x90, 0x90);
  Theme.Error = QColor(0xFF, 0x5C, 0x5C);
  Theme.Warning = QColor(0xFF, 0xB0, 0x40);
  Theme.Note = QColor(0x6C, 0xA8, 0xFF);
  return Theme;
}

// The designed colours of the styles and their counterparts on the dark background.
const std::pair<QRgb, QRgb> DarkText[] = {
    {qRgb(0, 0, 0), qRgb(0xD4, 0xD4, 0xD4)},      // plain text, reserved words, delimiters
    {qRgb(128, 0, 0), qRgb(0xE8, 0xA2, 0x7C)},    // strings
    {qRgb(0, 0, 128), qRgb(0x7F, 0xAE, 0xEA)},    // comments
    {qRgb(255, 0, 0), qRgb(0xFF, 0x70, 0x70)},    // numbers
    {qRgb(0, 128, 0), qRgb(0x6C, 0xC6, 0x6C)},    // floats, defines
    {qRgb(0, 0, 255), qRgb(0x78, 0xAA, 0xFF)},    // tags, URLs
    {qRgb(128, 0, 128), qRgb(0xD6, 0x8F, 0xD6)},  // the Yacc page's parameters
    {qRgb(255, 255, 255), qRgb(255, 255, 255)},   // text on a background of its own
};
// The entry that maps a colour to itself still counts as found, which spares it the darkening that
// unlisted backgrounds get.
const std::pair<QRgb, QRgb> DarkBackground[] = {
    {qRgb(255, 0, 0), qRgb(0xB0, 0x00, 0x20)},
    {qRgb(128, 0, 0), qRgb(128, 0, 0)},
    {qRgb(255, 255, 255), qRgb(0x1E, 0x1E, 0x1E)},
};

// Changes Colour only when the table lists it, and returns whether it did. The match is exact, so
// a shade one step off is not found.
template <std::size_t N>
bool Counterpart(const std::pair<QRgb, QRgb> (&Table)[N], QColor& Colour) {
  for (const auto& [Light, Dark] : Table)
    if (Colour.rgb() == Light) {
      Colour = QColor(Dark);
      return true;
    }
  return false;
}

// Relative luminance, 0 for black to 1 for white. The channels are made linear before they are
// weighted: a channel of 0.5 counts as about 0.21.
double Luminance(const QColor& Colour) {
  const auto Linear = [](double C) {
    return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(Colour.redF()) + 0.7152 * Linear(Colour.greenF()) +
         0.0722 * Linear(Colour.blueF());
}

// A colour of no known origin on the dark background: its lightness mirrored, then raised
// until the text reads.
QColor Lightened(QColor Colour, const QColor& Paper) {
  float H = 0, S = 0, L = 0;
  Colour.getHslF(&H, &S, &L);
  // Hue and saturation stay: a lightness of 0.2 becomes 0.8, while one of 0.5 or more is kept.
  if (L < 0.5F) L = 1.0F - L;
  Colour = QColor::fromHslF(H, S, L);
  // The lightness rises by 0.05 a step and stops at 1, which is white, so the loop ends even if
  // the contrast is not reached.
  while (ContrastRatio(Colour, Paper) < 4.5 && L < 1.0F) {
    L = std::min(L + 0.05F, 1.0F);
    Colour = QColor::fromHslF(H, S, L);
  }
  return Colour;
}

}  // namespace

QColor TMemoTheme::SeverityColour(TMarkSeverity Severity) const {
  switch (Severity) {
    case TMarkSeverity::msError:
      return Error;
    case TMarkSeverity::msWarning:
      return Warning;
    case TMarkSeverity::msNote:
      break;
  }
  return Note;
}

const TMemoTheme& LightMemoTheme() {
  // Built at the first call and kept until the program ends, so callers may hold its address, as
  // the printer does when it forces this theme.
  static const TMemoTheme Theme = MakeLight();
  return Theme;
}

const TMemoTheme& DarkMemoTheme() {
  static const TMemoTheme Theme = MakeDark();
  return Theme;
}

// Compares the two colours instead of testing one against a fixed limit; equal lightness counts as
// light.
bool IsDarkPalette(const QPalette& Palette) {
  return Palette.color(QPalette::Active, QPalette::Base).lightness() <
         Palette.color(QPalette::Active, QPalette::Text).lightness();
}

const TMemoTheme& MemoThemeFor(const QPalette& Palette) {
  return IsDarkPalette(Palette) ? DarkMemoTheme() : LightMemoTheme();
}

TTextStyles ThemedTextStyles(const TTextStyles& Styles, const TMemoTheme& Theme) {
  if (!Theme.Dark) return Styles;
  TTextStyles Result = Styles;
  for (TTextStyle& Style : Result) {
    const bool OwnPaper = !Style.UseMemoColor;
    // An unlisted background is cut to half its brightness: a value of 200 becomes 100.
    if (OwnPaper && !Counterpart(DarkBackground, Style.Color))
      Style.Color = Style.Color.darker(200);
    // Text without a counterpart keeps its colour here; the contrast checks below then adjust the
    // text or, where the style has its own background, only that background.
    Counterpart(DarkText, Style.FontColor);
    if (!OwnPaper) {
      if (ContrastRatio(Style.FontColor, Theme.Paper) < 4.5)
        Style.FontColor = Lightened(Style.FontColor, Theme.Paper);
      continue;
    }
    // Text on a background of its own: the background darkens until the text reads on it.
    for (int Step = 0; Step < 40 && ContrastRatio(Style.FontColor, Style.Color) < 4.5; ++Step)
      Style.Color = Style.Color.darker(115);
  }
  return Result;
}

double ContrastRatio(const QColor& A, const QColor& B) {
  const double La = Luminance(A), Lb = Luminance(B);
  return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}
