// Printing the shown page (on a printer chosen in the print dialog, or into a PDF file) and
// zooming its editor.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "DCMemo.h"
#include "FeatureAccess.h"
#include "MemoTheme.h"
#include "PrintAndZoom.h"
#include "TestFiles.h"
#include "WindowFixture.h"

namespace {

QStringList Captions(const QMenu* Menu) {
  QStringList Texts;
  for (const QAction* Item : Menu->actions())
    Texts.append(Item->isSeparator() ? QStringLiteral("-") : Item->text());
  return Texts;
}

class PrintZoom : public TWindowFixture {
 protected:
  void SetUp() override {
    TWindowFixture::SetUp();
    Form->resize(800, 600);
    Form->show();
    Unit = &Feature<TPrintZoomFeature>(*Form);
    Grammar = Path("calc.y");
    QByteArray Text = "%token NUM /* numbers */\n%%\n";
    for (int I = 0; I < 90; ++I) Text += "rule" + QByteArray::number(I) + " : NUM ;\n";
    WriteBytes(Grammar, Text + "last : NUM ; /* the end */");
    Form->PageControl1->setCurrentWidget(Form->SheetYacc);
    ASSERT_TRUE(Form->YaccSlot.OpenFile(Grammar));
  }
  // The PDF's text as pdftotext reads it; its first bytes when pdftotext is not installed.
  static QString PdfText(const QString& Pdf) {
    QFile File(Pdf);
    if (!File.open(QIODevice::ReadOnly)) return {};
    const QByteArray Head = File.read(5);
    if (Head != "%PDF-") return QString::fromLatin1(Head);
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (Tool.isEmpty()) return QStringLiteral("%PDF-");
    QProcess Run;
    Run.start(Tool, {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    EXPECT_TRUE(Run.waitForFinished(30000));
    return QString::fromUtf8(Run.readAllStandardOutput());
  }
  // The first page as pdftoppm draws it; a null image without pdftoppm.
  QImage FirstPage(const QString& Pdf) const {
    const QString Tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (Tool.isEmpty()) return {};
    QProcess Run;
    Run.start(Tool, {"-r", "120", "-f", "1", "-l", "1", "-png", Pdf, Path("page")});
    EXPECT_TRUE(Run.waitForFinished(30000));
    const QStringList Pages = QDir(Work.path()).entryList({"page*.png"}, QDir::Files);
    EXPECT_EQ(Pages.size(), 1);
    QImage Page(Path(Pages.value(0).toUtf8().constData()));
    for (const QString& Name : Pages) QFile::remove(Path(Name.toUtf8().constData()));
    return Page;
  }
  // White paper, and the comment in the designed navy.
  void ExpectTheDesignedColoursOn(const QString& Pdf) const {
    const QImage Page = FirstPage(Pdf);
    if (Page.isNull()) return;
    EXPECT_EQ(Page.pixelColor(Page.width() / 2, Page.height() - 5), QColor(Qt::white));
    int Navy = 0, Dark = 0;
    for (int Y = 0; Y < Page.height(); ++Y)
      for (int X = 0; X < Page.width(); ++X) {
        const QColor C = Page.pixelColor(X, Y);
        Navy += C.blue() > 90 && C.red() < 70 && C.green() < 70;
        Dark += C.lightness() < 60;
      }
    EXPECT_GT(Navy, 20);
    EXPECT_LT(Dark, Page.width() * Page.height() / 20);  // text, not a dark background
  }
  // A PDF that holds the grammar: its first and last lines with their numbers, the title and
  // the pages' numbers.
  static void ExpectTheGrammarIn(const QString& Text) {
    if (Text == QStringLiteral("%PDF-")) return;  // no pdftotext: a PDF at least
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("\\b1 +%token NUM /\\* numbers"))))
        << Text.left(400).toStdString();
    EXPECT_TRUE(
        Text.contains(QRegularExpression(QStringLiteral("\\b93 +last : NUM ; /\\* the end"))));
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("calc\\.y +1\\n"))));
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("calc\\.y +2\\n"))));  // two pages
  }

  TPrintZoomFeature* Unit = nullptr;
  QString Grammar;
};

TEST_F(PrintZoom, TheItemsFollowTheirMenusOwnSeparators) {
  const QStringList File = Captions(Form->File1);
  ASSERT_GE(File.size(), 3);
  EXPECT_EQ(File.mid(File.size() - 3), (QStringList{"-", "&Print...", "Export as &PDF..."}));
  const QStringList View = Captions(MenuOf(*Form, TFeatureMenu::fmView));
  const qsizetype Zoom = View.indexOf("Zoom &In");
  ASSERT_GE(Zoom, 1);
  EXPECT_EQ(View.mid(Zoom - 1, 4), (QStringList{"-", "Zoom &In", "Zoom &Out", "&Reset Zoom"}));
  EXPECT_EQ(Unit->ZoomIn1->shortcut().toString(), "Ctrl++");
  EXPECT_EQ(Unit->ZoomOut1->shortcut().toString(), "Ctrl+-");
}

// Export as PDF, beside the document and named after it, with the line numbers the editor does
// not show; a dark screen still prints in the designed colours and the editor stays dark.
TEST_F(PrintZoom, ExportAsPdfWritesTheWholeColouredTextWithLineNumbers) {
  TDCMemo& Memo = *Form->MemoYacc;
  Memo.SetOptions(Memo.Options() & ~TMemoOptions(moLineNumbers));
  const int NumberWidth = Memo.marginWidth(0);
  const QString Pdf = Path("calc-printed");  // the dialog gave no extension
  Script.ChooseFile(Pdf);
  Unit->ExportPdf1->trigger();
  ASSERT_EQ(Script.Shown().size(), 1u);
  const TFileRequest& Asked = Script.Shown()[0].File;
  EXPECT_EQ(Asked.Kind, TFileRequest::fkSave);
  EXPECT_EQ(Asked.Filter, "PDF Files (*.pdf)|*.pdf");
  EXPECT_EQ(Asked.FileName, "calc.pdf");
  EXPECT_EQ(QDir(Asked.InitialDir), QDir(Work.path()));
  EXPECT_TRUE(Asked.OverwritePrompt);
  ExpectTheGrammarIn(PdfText(Pdf + ".pdf"));
  ExpectTheDesignedColoursOn(Pdf + ".pdf");
  EXPECT_EQ(Memo.marginWidth(0), NumberWidth);  // as it was

  QPalette Dark;
  Dark.setColor(QPalette::Base, QColor(30, 30, 30));
  Dark.setColor(QPalette::Text, QColor(230, 230, 230));
  Memo.setPalette(Dark);
  ASSERT_EQ(&Memo.Theme(), &DarkMemoTheme());
  Script.ChooseFile(Path("dark.pdf"));
  Unit->ExportPdf1->trigger();
  ExpectTheGrammarIn(PdfText(Path("dark.pdf")));
  ExpectTheDesignedColoursOn(Path("dark.pdf"));
  EXPECT_EQ(&Memo.Theme(), &DarkMemoTheme());
  // Cancelled: nothing is written.
  Script.CancelFile();
  Unit->ExportPdf1->trigger();
  EXPECT_EQ(QDir(Work.path()).entryList({"*.pdf"}, QDir::Files).size(), 2);
}

TEST_F(PrintZoom, APdfThatCannotBeWrittenIsReportedWithTheReason) {
  WriteBytes(Path("notes.txt"), "a file, not a folder");
  Script.ChooseFile(Path("notes.txt/calc.pdf"));
  Script.AnswerMessage(mrOk);
  Unit->ExportPdf1->trigger();
  ASSERT_EQ(Script.MessageTexts().size(), 1);
  EXPECT_TRUE(Script.MessageTexts()[0].startsWith(
      QStringLiteral("Cannot write \"%1\": ").arg(Path("notes.txt/calc.pdf"))))
      << Script.MessageTexts()[0].toStdString();
  EXPECT_EQ(Form->YaccSlot.FileName(), Grammar);
}

// Print goes through the print dialog; here the printer it offers is set to a PDF file.
TEST_F(PrintZoom, PrintPrintsOnThePrinterOfThePrintDialog) {
  const QString Pdf = Path("printer.pdf");
  Script.AnswerModal([&](QDialog& Dialog) {
    QPrinter& Printer = *static_cast<QPrintDialog&>(Dialog).printer();
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Pdf);
    return int(QDialog::Accepted);
  });
  Unit->Print1->trigger();
  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].ObjectName, "PrintDialog");
  EXPECT_EQ(Script.Shown()[0].Caption, "Print");
  ExpectTheGrammarIn(PdfText(Pdf));
  Script.AnswerModal([](QDialog&) { return int(QDialog::Rejected); });
  Unit->Print1->trigger();
  EXPECT_TRUE(Script.MessageTexts().isEmpty());
}

// The editor's keys and the menu's items zoom the shown page's editor; the zoom stays with a
// new text and the editor settings, and Ctrl+Shift+= stays Unfold All's.
TEST_F(PrintZoom, KeysAndItemsZoomTheShownEditorAndTheZoomStays) {
  TDCMemo& Memo = *Form->MemoYacc;
  QApplication::setActiveWindow(Form.get());
  Memo.setFocus();
  const auto Zoom = [&] { return Memo.SendScintilla(QsciScintillaBase::SCI_GETZOOM); };
  const QString Text = Memo.text();
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    long Zoom;
  } Steps[] = {
      {Qt::Key_Plus, Qt::ControlModifier, 1},                       // "+" of its own
      {Qt::Key_Equal, Qt::ControlModifier, 2},                      // "+" over "="
      {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 3},  // the keypad's
      {Qt::Key_Minus, Qt::ControlModifier, 2},
      {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 1},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1},  // Unfold All
  };
  for (const auto& Step : Steps) {
    QTest::keyClick(&Memo, Step.Key, Step.Modifiers);
    EXPECT_EQ(Zoom(), Step.Zoom) << Step.Key << " " << Step.Modifiers;
  }
  EXPECT_EQ(Memo.text(), Text);  // no key typed into the text
  Unit->ZoomIn1->trigger();
  EXPECT_EQ(Zoom(), 2);
  ASSERT_TRUE(Form->YaccSlot.OpenFile(Grammar));
  Memo.SetOptions(Memo.Options() & ~TMemoOptions(moColorSyntax));
  Memo.SetOptions(Memo.Options() | moColorSyntax);
  EXPECT_EQ(Zoom(), 2);
  EXPECT_EQ(Form->MemoLex->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);  // its own
  Unit->ZoomOut1->trigger();
  EXPECT_EQ(Zoom(), 1);
  Unit->ResetZoom1->trigger();
  EXPECT_EQ(Zoom(), 0);
}

}  // namespace
