/*
 * Adds the print, PDF export and zoom commands to the menus and runs each on the slot that is
 * active when it is triggered. Print and ExportPdf both build a TMemoPrinter titled by the
 * document and end in the same Print call on the slot's editor; they differ in where the target
 * comes from, a print dialog or a save dialog. When the target is a file, WriteProblem tries it
 * first, so a bad path is reported with the system's reason. Failures leave as exceptions, while a
 * cancelled dialog simply returns.
 */
#include "PrintAndZoom.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QPrintDialog>

#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "Errors.h"
#include "MemoPrint.h"
#include "ZarnMain.h"

namespace {

// The menu shows the editor's key beside the item; the editor answers the key itself (the
// item's own shortcut counts only while its menu has the keyboard).
void ShowKey(QAction* Action, QKeySequence Key) {
  Action->setShortcut(Key);
  Action->setShortcutContext(Qt::WidgetShortcut);
}

// Why Path cannot be written, in the system's words; empty when it can.
QString WriteProblem(const QString& Path) {
  // Asked before the open, because opening for append creates a missing file and the answer would
  // then be yes in either case.
  const bool Existed = QFileInfo::exists(Path);
  QFile Probe(Path);
  // Append leaves the contents of an existing file as they are; WriteOnly alone would truncate it
  // before the user's output is even made.
  if (!Probe.open(QIODevice::Append)) return Probe.errorString();
  Probe.close();
  // Only a file the probe itself made is removed; one that was there before stays.
  if (!Existed) Probe.remove();
  return {};
}

}  // namespace

TPrintZoomFeature::TPrintZoomFeature(TFeatureHost& Owner) : TFeature(Owner) {
  PrintSeparator = AddMenuSeparator(Form.File1, "PrintSeparator");
  Print1 = AddMenuItem(Form.File1, "Print1", "&Print...");
  ExportPdf1 = AddMenuItem(Form.File1, "ExportPdf1", "Export as &PDF...");
  QMenu* View = &Host.Menu(TFeatureMenu::fmView);
  ZoomSeparator = AddMenuSeparator(View, "ZoomSeparator");
  ZoomIn1 = AddMenuItem(View, "ZoomIn1", "Zoom &In");
  ShowKey(ZoomIn1, QKeySequence(Qt::CTRL | Qt::Key_Plus));
  ZoomOut1 = AddMenuItem(View, "ZoomOut1", "Zoom &Out");
  ShowKey(ZoomOut1, QKeySequence(Qt::CTRL | Qt::Key_Minus));
  ResetZoom1 = AddMenuItem(View, "ResetZoom1", "&Reset Zoom");

  On(Print1, [this] { Print(); });
  On(ExportPdf1, [this] { ExportPdf(); });
  // The slot is looked up at each trigger, not kept from construction, so the zoom follows the
  // page shown at that moment.
  On(ZoomIn1, [this] { Host.ActiveSlot().Memo->zoomIn(); });
  On(ZoomOut1, [this] { Host.ActiveSlot().Memo->zoomOut(); });
  On(ResetZoom1, [this] { Host.ActiveSlot().Memo->zoomTo(0); });
}

QString TPrintZoomFeature::Title() const {
  const QString& Name = Host.ActiveSlot().FileName();
  return Name.isEmpty() ? QStringLiteral("Untitled") : FilePart(Name);
}

void TPrintZoomFeature::Print() {
  TDocumentSlot& Slot = Host.ActiveSlot();
  TMemoPrinter Printer(Title());
  QPrintDialog Dialog(&Printer, &Form);
  Dialog.setObjectName(QStringLiteral("PrintDialog"));
  Dialog.setWindowTitle(QStringLiteral("Print"));
  if (Dialogs().ExecModal(Dialog) != QDialog::Accepted) return;
  // A name is set here only when the output goes to a file; a real printer leaves it empty and has
  // no path to try.
  if (!Printer.outputFileName().isEmpty()) {
    const QString Problem = WriteProblem(Printer.outputFileName());
    if (!Problem.isEmpty())
      throw Exception(QStringLiteral("Cannot print to \"%1\": %2")
                          .arg(QDir::toNativeSeparators(Printer.outputFileName()), Problem));
  }
  if (!Printer.Print(*Slot.Memo))
    throw Exception(QStringLiteral("The printer \"%1\" did not print \"%2\"")
                        .arg(Printer.printerName(), Title()));
}

void TPrintZoomFeature::ExportPdf() {
  TDocumentSlot& Slot = Host.ActiveSlot();
  TFileRequest Request;
  Request.Kind = TFileRequest::fkSave;
  Request.Name = QStringLiteral("ExportPdfDialog");
  Request.Filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
  Request.OverwritePrompt = true;
  if (!Slot.FileName().isEmpty()) {
    const QFileInfo Source(Slot.FileName());
    Request.InitialDir = Source.absolutePath();
    // Only the last suffix is dropped: "calc.y" suggests "calc.pdf" and "calc.tab.y" suggests
    // "calc.tab.pdf". A document without a name suggests neither folder nor file.
    Request.FileName = Source.completeBaseName() + QStringLiteral(".pdf");
  }
  if (!Dialogs().ExecuteFileDialog(Request)) return;
  QString Path = Request.FileName;
  if (QFileInfo(Path).suffix().isEmpty()) Path += QStringLiteral(".pdf");
  const QString Problem = WriteProblem(Path);
  if (!Problem.isEmpty())
    throw Exception(
        QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(Path), Problem));
  TMemoPrinter Printer(Title());
  // Set outright, since the user may type a name with another suffix, from which Qt would not
  // choose PDF by itself.
  Printer.setOutputFormat(QPrinter::PdfFormat);
  Printer.setOutputFileName(Path);
  if (!Printer.Print(*Slot.Memo))
    throw Exception(QStringLiteral("Cannot write \"%1\"").arg(QDir::toNativeSeparators(Path)));
}
