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

namespace {

QAction* Item(QMenu& Menu, const char* Name, const char* Caption) {
  QAction* Action = Menu.addAction(QLatin1String(Caption));
  Action->setObjectName(QLatin1String(Name));
  return Action;
}

QAction* Separator(QMenu& Menu, const char* Name) {
  QAction* Action = Menu.addSeparator();
  Action->setObjectName(QLatin1String(Name));
  return Action;
}

// The menu shows the editor's key beside the item; the editor answers the key itself (the
// item's own shortcut counts only while its menu has the keyboard).
void ShowKey(QAction* Action, QKeySequence Key) {
  Action->setShortcut(Key);
  Action->setShortcutContext(Qt::WidgetShortcut);
}

// Why Path cannot be written, in the system's words; empty when it can.
QString WriteProblem(const QString& Path) {
  const bool Existed = QFileInfo::exists(Path);
  QFile Probe(Path);
  if (!Probe.open(QIODevice::Append)) return Probe.errorString();
  Probe.close();
  if (!Existed) Probe.remove();
  return {};
}

}  // namespace

TPrintAndZoom::TPrintAndZoom(QMenu& File, QMenu& View, std::function<TDocumentSlot&()> ShownSlot,
                             QWidget& Window)
    : QObject(&Window), FShownSlot(std::move(ShownSlot)), FWindow(Window) {
  PrintSeparator = Separator(File, "PrintSeparator");
  Print1 = Item(File, "Print1", "&Print...");
  ExportPdf1 = Item(File, "ExportPdf1", "Export as &PDF...");
  ZoomSeparator = Separator(View, "ZoomSeparator");
  ZoomIn1 = Item(View, "ZoomIn1", "Zoom &In");
  ShowKey(ZoomIn1, QKeySequence(Qt::CTRL | Qt::Key_Plus));
  ZoomOut1 = Item(View, "ZoomOut1", "Zoom &Out");
  ShowKey(ZoomOut1, QKeySequence(Qt::CTRL | Qt::Key_Minus));
  ResetZoom1 = Item(View, "ResetZoom1", "&Reset Zoom");

  const auto On = [this](QAction* Action, std::function<void()> Handler) {
    connect(Action, &QAction::triggered, this, [Handler] { Guard(Handler); });
  };
  On(Print1, [this] { Print(); });
  On(ExportPdf1, [this] { ExportPdf(); });
  On(ZoomIn1, [this] { FShownSlot().Memo->zoomIn(); });
  On(ZoomOut1, [this] { FShownSlot().Memo->zoomOut(); });
  On(ResetZoom1, [this] { FShownSlot().Memo->zoomTo(0); });
}

QString TPrintAndZoom::Title() const {
  const QString& Name = FShownSlot().FileName();
  return Name.isEmpty() ? QStringLiteral("Untitled") : FilePart(Name);
}

void TPrintAndZoom::Print() {
  TDocumentSlot& Slot = FShownSlot();
  TMemoPrinter Printer(Title());
  QPrintDialog Dialog(&Printer, &FWindow);
  Dialog.setObjectName(QStringLiteral("PrintDialog"));
  Dialog.setWindowTitle(QStringLiteral("Print"));
  if (Dialogs().ExecModal(Dialog) != QDialog::Accepted) return;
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

void TPrintAndZoom::ExportPdf() {
  TDocumentSlot& Slot = FShownSlot();
  TFileRequest Request;
  Request.Kind = TFileRequest::fkSave;
  Request.Name = QStringLiteral("ExportPdfDialog");
  Request.Filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
  Request.OverwritePrompt = true;
  if (!Slot.FileName().isEmpty()) {
    const QFileInfo Source(Slot.FileName());
    Request.InitialDir = Source.absolutePath();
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
  Printer.setOutputFormat(QPrinter::PdfFormat);
  Printer.setOutputFileName(Path);
  if (!Printer.Print(*Slot.Memo))
    throw Exception(QStringLiteral("Cannot write \"%1\"").arg(QDir::toNativeSeparators(Path)));
}
