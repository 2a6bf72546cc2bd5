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
class TSplitter;
class TMessagePane;
class TLMDStarter;
class TLMDIniCtrl;
class TLexParser;
class TYaccParser;
class TRecentFiles;
class TDiskWatch;
class TProblemsPanel;
class TConflictsPanel;
class TRunPanel;
class TRunSession;
class TGrammarModels;
class TGrammarNavigator;
class TOutlinePanel;
class TReferencesPanel;
class TPanelKeys;

// The main window of the workbench: two pages, "Lex" and "Yacc", each with a toolbar, a source
// editor and a message pane. Every user action is one of its handlers; each handler is a short
// call into the unit that owns the work (the document slots, the compile pipeline, the settings).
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
  // Files on disk: the line ends as read, kept per user.
  void KeepLineEnds1Click(QObject* Sender);
  void LoadFileSettings();
  void SaveFileSettings();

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

  // Building and running the grammar.
  void RunBuildClick(QObject* Sender);
  void RunRunClick(QObject* Sender);
  void RunStopClick(QObject* Sender);
  void RunInputFromFileClick(QObject* Sender);
  void RunSaveOutputClick(QObject* Sender);

  // Editor settings.
  void Options2Click(QObject* Sender);
  void LoadEditorSettings();
  void SaveEditorSettings();

  // Files from outside the window (the command line, the desktop, a drop) and the recent files
  // of each page.
  void OpenFiles(const QStringList& Paths);
  void ReopenLexClick(QObject* Sender);
  void ReopenYaccClick(QObject* Sender);

  // The window's placement and the recent files, kept per user: loaded once before the window
  // is first shown, saved when it closes.
  void LoadWorkbenchSettings();
  void SaveWorkbenchSettings();
  // Messages: following them, the Problems panel, checking while typing.
  void Problems1Click(QObject* Sender);
  void Conflicts1Click(QObject* Sender);
  void CheckWhileTyping1Click(QObject* Sender);
  void NextMessage1Click(QObject* Sender);
  void PreviousMessage1Click(QObject* Sender);
  void MemoLexMsgLineChosen(QObject* Sender, int Line);
  void MemoYaccMsgLineChosen(QObject* Sender, int Line);
  void LoadCheckSettings();
  void SaveCheckSettings();

  // Finding one's way in the grammars: the outline, go to definition, references, Back,
  // folding, and the link of the two pages.
  void Outline1Click(QObject* Sender);
  void References1Click(QObject* Sender);
  void FoldAll1Click(QObject* Sender);
  void UnfoldAll1Click(QObject* Sender);
  void GoToDefinition1Click(QObject* Sender);
  void FindReferences1Click(QObject* Sender);
  void Back1Click(QObject* Sender);
  void LinkPages1Click(QObject* Sender);
  void MemoLexCtrlClick(QObject* Sender, int Line, int Index);
  void MemoYaccCtrlClick(QObject* Sender, int Line, int Index);

  // The keyboard among the editor, the message pane and the panels.
  void NextPane1Click(QObject* Sender);
  void PreviousPane1Click(QObject* Sender);
  void RunShowPanelClick(QObject* Sender);

  // The desktop session is ending: the close prompt, and the settings when it allows the end.
  // Returns whether the session may end. A session that allows no interaction ends without a
  // question; the settings are written all the same (a failure goes to the log).
  bool QueryEndSession(bool MayInteract = true);

  // The document slot whose page is shown.
  TDocumentSlot& ActiveSlot();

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
  QAction* KeepLineEndsSeparator;  // the File menu's items of the workbench's own
  QAction* KeepLineEnds1;
  QMenu* Options1;
  QAction* LexCompile;
  QAction* N3;
  QAction* Verbose1;
  QAction* Optimize1;
  QAction* LexReopenSeparator;
  QMenu* LexReopen;
  QMenu* YaccOptions1;
  QAction* YaccCompile;
  QAction* N4;
  QAction* Verbose2;
  QAction* Debug1;
  QAction* YaccReopenSeparator;
  QMenu* YaccReopen;
  // Menus of the workbench's own, after the designed ones.
  QMenu* ViewMenu;
  QAction* Problems1;
  QAction* Conflicts1;
  QAction* N7;
  QAction* CheckWhileTyping1;
  QMenu* GoMenu;
  QAction* NextMessage1;
  QAction* PreviousMessage1;
  TProblemsPanel* ProblemsPanel = nullptr;
  TConflictsPanel* ConflictsPanel = nullptr;

  QList<QIcon> ImageList1;
  TOpenDialog OpenLexDialog;
  TOpenDialog OpenYaccDialog;
  TSaveDialog SaveLexDialog;
  TSaveDialog SaveYaccDialog;
  std::unique_ptr<TLMDStarter> CommandExec;
  std::unique_ptr<TLMDIniCtrl> LMDIniCtrl;

  TDocumentSlot LexSlot;
  TDocumentSlot YaccSlot;
  std::unique_ptr<TRecentFiles> LexRecent;
  std::unique_ptr<TRecentFiles> YaccRecent;
  // Watches the documents' files for changes made by others (a child of the window).
  TDiskWatch* DiskWatch = nullptr;

  // The "&Run" menu and the Run panel, hidden at start.
  QMenu* RunMenu = nullptr;
  QAction* RunBuild = nullptr;
  QAction* RunRun = nullptr;
  QAction* RunStop = nullptr;
  QAction* N8 = nullptr;
  QAction* RunInputFromFile = nullptr;
  QAction* RunSaveOutput = nullptr;
  QAction* RunShowPanel = nullptr;
  TRunPanel* RunPanel = nullptr;
  std::unique_ptr<TRunSession> RunSession;  // goes before the controls it uses

  // The grammar models of both pages, and what is made of them: the Outline and References
  // panels (hidden at start), the items of "&View" and "&Go" that reach them.
  QAction* Outline1 = nullptr;
  QAction* References1 = nullptr;
  QAction* N9 = nullptr;
  QAction* FoldAll1 = nullptr;
  QAction* UnfoldAll1 = nullptr;
  QAction* N10 = nullptr;
  QAction* GoToDefinition1 = nullptr;
  QAction* FindReferences1 = nullptr;
  QAction* Back1 = nullptr;
  QAction* N11 = nullptr;
  QAction* LinkPages1 = nullptr;
  TOutlinePanel* OutlinePanel = nullptr;
  TReferencesPanel* ReferencesPanel = nullptr;
  std::unique_ptr<TGrammarModels> GrammarModels;  // go before the controls they use
  std::unique_ptr<TGrammarNavigator> GrammarNavigator;

  // "&View": going round the editor, its message pane and the open panels.
  QAction* N12 = nullptr;
  QAction* NextPane1 = nullptr;
  QAction* PreviousPane1 = nullptr;
  TPanelKeys* PanelKeys = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void CreateDiagnostics();
  void CreateConflicts();
  void WireHandlers();
  void CreateRunControls();
  void CreateGrammarControls();
  void CreatePanelKeys();
  void CommitDataRequest(class QSessionManager& Manager);

  std::unique_ptr<TLexParser> LexParser;
  std::unique_ptr<TYaccParser> YaccParser;
};

// The one main window of the program.
extern TZarnMainForm* ZarnMainForm;

// A file name without its last extension.
QString StripExtension(const QString& FileName);
