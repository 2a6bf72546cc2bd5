#pragma once

#include <QColor>

#include "MemoMarkers.h"
#include "TextStyles.h"

class QPalette;

// The colours of an editor besides its text styles: its text and background, the selection,
// the caret, the gutter, the fold margin's signs and the message marks' underlines. The light
// theme is the designed look; the dark one is used when the editor's palette is dark (the
// platform's dark theme, or a dark palette set on the application), so the editor looks like
// the window around it.
struct TMemoTheme {
  bool Dark = false;
  QColor Text, Paper;
  QColor SelectionText, SelectionPaper;
  QColor Caret;
  QColor MarginText, MarginPaper;
  QColor FoldSign, FoldBox;  // the boxes' fill and signs, their outlines and lines
  QColor Error, Warning, Note;

  QColor SeverityColour(TMarkSeverity Severity) const;
};

const TMemoTheme& LightMemoTheme();
const TMemoTheme& DarkMemoTheme();

// Whether a palette is dark: its text is lighter than the background it is drawn on.
bool IsDarkPalette(const QPalette& Palette);
const TMemoTheme& MemoThemeFor(const QPalette& Palette);

// The styles as Theme draws them: as they are on the light theme; on the dark one each designed
// colour is given its dark counterpart (a colour of another origin is lightened until it reads
// on the dark background), so every style keeps its look among the others.
TTextStyles ThemedTextStyles(const TTextStyles& Styles, const TMemoTheme& Theme);

// The contrast ratio of two colours as WCAG 2 defines it: from 1 (the same) to 21 (black and
// white); text of the ratio 4.5 or more reads well.
double ContrastRatio(const QColor& A, const QColor& B);
