#pragma once

#include <QStringList>

#include "Feature.h"

class QAction;
class QDockWidget;
class QTextBrowser;

// The text of the Help menu's example: a calculator whose grammar (calc.y) includes its
// scanner's unit (calclex.l gives calclex.pas) and holds the main program.
QStringList ExampleScannerLines();
QStringList ExampleGrammarLines();
// The language reference the Help panel shows, as HTML.
QString LanguageReferenceHtml();

// "&Help" after "&Run": a short reference of the scanner and grammar languages as plex and
// pyacc read them, in a read-only dock of our own (hidden at start), and an example to start
// from: "Example: a Calculator" puts a scanner and a grammar with its main program on the Lex
// and Yacc pages as untitled documents, through the pages' New (each save prompt first; a
// cancelled prompt leaves that page and the ones after it as they were).
class THelpFeature : public TFeature {
  Q_OBJECT
 public:
  explicit THelpFeature(TFeatureHost& Owner);

  // Shows the reference panel and gives it the keyboard.
  void ShowReference();
  // Puts the example on the pages; false when a save prompt was cancelled.
  bool PutExample();

  QAction* LanguageReference1;
  QAction* ExampleCalculator1;
  QDockWidget* ReferencePanel;
  QTextBrowser* ReferenceText;
};
