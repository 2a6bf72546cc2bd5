#pragma once

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "DocumentSlot.h"
#include "FileDialogs.h"

class QLabel;
class TDCMemo;
class TFeatureHost;
class TSplitter;
class TMessagePane;
class TLMDStarter;
class TLMDIniCtrl;
class TLexParser;
class TYaccParser;

// The main window of the workbench: two pages, "Lex" and "Yacc", each with a toolbar, a source
// editor and a message pane. Every designed user action is one of its handlers; each handler is
// a short call into the unit that owns the work (the document slots, the compile pipeline, the
// settings). Everything the workbench adds to the design is a feature (Feature.h) that the host
// in Features builds and that attaches itself to the controls below.
class TZarnMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TZarnMainForm(QWidget* Parent = nullptr);
  ~TZarnMainForm() override;

  // Window events.
  void FormCreate(QObject* Sender);
  void FormCloseQuery(QObject* Sender, bool& CanClose);
  void FormClose(QObject* Sender);

  // Documents and file commands.
  void PageControl1Change(QObject* Sender);
  void New1Click(QObject* Sender);
  void Open1Click(QObject* Sender);
  void Save1Click(QObject* Sender);
  void SaveAs1Click(QObject* Sender);
  void NewLexButtonClick(QObject* Sender);
  void OpenLexButtonClick(QObject* Sender);
  void SaveLexButtonClick(QObject* Sender);
  void NewYaccButtonClick(QObject* Sender);
  void OpenYaccButtonClick(QObject* Sender);
  void SaveYaccButtonClick(QObject* Sender);
  void MemoLexChange(QObject* Sender);
  void MemoYaccChange(QObject* Sender);
  int QuerySaveLex();
  int QuerySaveYacc();
  bool SaveLexAs();
  bool SaveYaccAs();

  // Compiling and the compiler switches.
  void Compile1Click(QObject* Sender);
  void LexCompileClick(QObject* Sender);
  void YaccCompileClick(QObject* Sender);
  void CompileLexButtonClick(QObject* Sender);
  void CompileYaccButtonClick(QObject* Sender);
  void RunLex(const QString& FileName, bool Verbose, bool Optimize);
  void RunYacc(const QString& FileName, bool Verbose, bool Debug);
  void OptionClick(QObject* Sender);
  void OptionItemClick(QObject* Sender);

  // Editor settings.
  void Options2Click(QObject* Sender);
  void LoadEditorSettings();
  void SaveEditorSettings();

  // Controls, with the names of the window's design.
  QStatusBar* StatusBar1;
  QLabel* StatusText;
  QTabWidget* PageControl1;
  QWidget* SheetLex;
  QWidget* SheetYacc;

  QToolBar* ToolBar2;  // Lex page
  QToolButton* NewLexButton;
  QToolButton* OpenLexButton;
  QToolButton* SaveLexButton;
  QAction* ToolButton8;
  QToolButton* LexVerbose;
  QToolButton* LexOptimize;
  QAction* ToolButton4;
  QToolButton* CompileLexButton;
  TDCMemo* MemoLex;
  TSplitter* Splitter1;
  TMessagePane* MemoLexMsg;

  QToolBar* ToolBar1;  // Yacc page
  QToolButton* NewYaccButton;
  QToolButton* OpenYaccButton;
  QToolButton* SaveYaccButton;
  QAction* ToolButton7;
  QToolButton* Verbose;
  QToolButton* Debug;
  QAction* ToolButton1;
  QToolButton* CompileYaccButton;
  TDCMemo* MemoYacc;
  TSplitter* Splitter2;
  TMessagePane* MemoYaccMsg;

  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* New1;
  QAction* Open1;
  QAction* Save1;
  QAction* SaveAs1;
  QAction* N5;
  QAction* Compile1;
  QAction* N6;
  QAction* Options2;
  QMenu* Options1;
  QAction* LexCompile;
  QAction* N3;
  QAction* Verbose1;
  QAction* Optimize1;
  QMenu* YaccOptions1;
  QAction* YaccCompile;
  QAction* N4;
  QAction* Verbose2;
  QAction* Debug1;
  QList<QIcon> ImageList1;
  TOpenDialog OpenLexDialog;
  TOpenDialog OpenYaccDialog;
  TSaveDialog SaveLexDialog;
  TSaveDialog SaveYaccDialog;
  std::unique_ptr<TLMDStarter> CommandExec;
  std::unique_ptr<TLMDIniCtrl> LMDIniCtrl;

  TDocumentSlot LexSlot;
  TDocumentSlot YaccSlot;
  std::unique_ptr<TLexParser> LexParser;
  std::unique_ptr<TYaccParser> YaccParser;

  // The features of the workbench beyond the design (Feature.h): built when the window is
  // created, gone before its controls.
  std::unique_ptr<TFeatureHost> Features;

 protected:
  // The platform's close: the window's OnCloseQuery and OnClose.
  void closeEvent(QCloseEvent* Event) override;
};

// The one main window of the program.
extern TZarnMainForm* ZarnMainForm;

// The document slot whose page is shown.
TDocumentSlot& ActiveSlot(TZarnMainForm& Form);

// A file name without its last extension.
QString StripExtension(const QString& FileName);
