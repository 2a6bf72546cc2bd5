#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TDocumentSlot;

// Printing and zooming the shown page's editor. In the File menu, after a separator of their
// own: Print... (the printer chosen in the print dialog) and Export as PDF... (a file chosen in
// a save dialog, beside the document, named after it). Both print the whole text coloured as the
// editor colours it, in the designed colours on white, with line numbers, the document's name
// and the page's number atop each page. In the View menu: Zoom In and Zoom Out (the editor's
// own keys Ctrl++ and Ctrl+- do the same, as Ctrl+wheel does) and Reset Zoom; each editor keeps
// its zoom until the program ends. Every dialog goes through the dialog interface.
class TPrintAndZoom : public QObject {
  Q_OBJECT
 public:
  TPrintAndZoom(QMenu& File, QMenu& View, std::function<TDocumentSlot&()> ShownSlot,
                QWidget& Window);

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

  std::function<TDocumentSlot&()> FShownSlot;
  QWidget& FWindow;
};
