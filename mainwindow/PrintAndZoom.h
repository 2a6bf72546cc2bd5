#pragma once

#include <QString>

#include "Feature.h"

class QAction;

// Printing and zooming the shown page's editor. In the File menu, after a separator of their
// own: Print... (the printer chosen in the print dialog) and Export as PDF... (a file chosen in
// a save dialog, beside the document, named after it). Both print the whole text coloured as the
// editor colours it, in the designed colours on white, with line numbers, the document's name
// and the page's number atop each page. In the View menu: Zoom In and Zoom Out (the editor's
// own keys Ctrl++ and Ctrl+- do the same, as Ctrl+wheel does) and Reset Zoom; each editor keeps
// its zoom until the program ends. Every dialog goes through the dialog interface.
class TPrintZoomFeature : public TFeature {
  Q_OBJECT
 public:
  explicit TPrintZoomFeature(TFeatureHost& Host);

  void Print();
  void ExportPdf();

  QAction* PrintSeparator;
  QAction* Print1;
  QAction* ExportPdf1;
  QAction* ZoomSeparator;
  QAction* ZoomIn1;
  QAction* ZoomOut1;
  QAction* ResetZoom1;

 private:
  // The document's name as the pages' title: its file's name, or "Untitled".
  QString Title() const;
};
