/*
 * Builds the main window and connects its menus, buttons and editors to handlers, then decides
 * whether the window or the desktop session may end. The constructor runs the steps in a fixed
 * order: controls first, then the helpers that refer to them, then the signal wiring, and last the
 * parsers and stored settings. Both pages come from one building routine that writes the window's
 * own pointers, and a document slot per page gathers those pointers for the shared document code.
 * User actions wired here pass through Guard, whose result also tells the closing code whether a
 * step failed. Closing the window and ending the session use the same query and the same settings
 * saves.
 */
#include "ZarnMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "AppDir.h"
#include "DCMemo.h"
#include "ErrorReport.h"
#include "MessagePane.h"
#include "Splitter.h"

#include "DiskWatch.h"
#include "FileDrop.h"
#include "FileServices.h"
#include "GeneratorCheck.h"
#include "GrammarModels.h"
#include "GrammarNavigation.h"
#include "LMDIniCtrl.h"
#include "LMDStarter.h"
#include "LexColorParse.h"
#include "OutlinePanel.h"
#include "RecentFiles.h"
#include "ReferencesPanel.h"
#include "RunSession.h"
#include "TabToolTips.h"
#include "YaccColorParse.h"

// Set by the first window constructed and cleared by that same window's destructor; a second
// window would leave it alone in both places.
TZarnMainForm* ZarnMainForm = nullptr;

// The window's pictures live in a resource of the window library; a static library needs its
// resources registered explicitly.
static void InitZarnResources() { Q_INIT_RESOURCE(Zarn); }

namespace {

// The position in this list is the image number passed to AddButton, and the digit in each file
// name repeats it: Images[4] is 4-compile.svg. Inserting a file in the middle would shift the
// icons of the buttons after it.
const char* const ImageFiles[] = {"0-open.svg",    "1-save.svg",     "2-verbose.svg", "3-debug.svg",
                                  "4-compile.svg", "5-optimize.svg", "6-new.svg"};

// The window's members that hold one page's controls; BuildPage fills them.
struct TPageControls {
  // These are references to pointers, so an assignment such as C.Memo = ... in BuildPage sets the
  // window's own MemoLex or MemoYacc. The braces in CreateControls bind them by position; two
  // neighbours of the same type, such as Switch1 and Switch2, could be swapped there without a
  // compile error.
  QWidget*& Sheet;
  QToolBar*& Bar;
  QToolButton*& NewButton;
  QToolButton*& OpenButton;
  QToolButton*& SaveButton;
  QAction*& Separator1;
  QToolButton*& Switch1;
  QToolButton*& Switch2;
  QAction*& Separator2;
  QToolButton*& CompileButton;
  TDCMemo*& Memo;
  TSplitter*& Splitter;
  TMessagePane*& Pane;
};

// The names a page's controls carry, in the order of TPageControls.
struct TPageNames {
  const char* Sheet;
  const char* Bar;
  const char* NewButton;
  const char* OpenButton;
  const char* SaveButton;
  const char* Separator1;
  const char* Switch1;
  const char* Switch2;
  const char* Separator2;
  const char* CompileButton;
  const char* Memo;
  const char* Splitter;
  const char* Pane;
  // The second switch is where the two toolbars differ in hint and picture: "Optimize" with image
  // 5 on the Lex page, "Debug" with image 3 on the Yacc page.
  const char* Switch2Hint;
  int Switch2Image;
};

// Image must be a valid index into Images. A null Hint sets no tooltip, as for the New buttons.
// The button is a child of Bar, which deletes it.
QToolButton* AddButton(QToolBar* Bar, const char* Name, const QList<QIcon>& Images, int Image,
                       const char* Hint, bool Check) {
  auto* Button = new QToolButton(Bar);
  Button->setObjectName(QLatin1String(Name));
  Button->setIcon(Images[Image]);
  Button->setIconSize(QSize(16, 16));
  Button->setFixedSize(23, 22);
  Button->setAutoRaise(true);
  // Without focus on a click, the keyboard stays in the editor while the toolbar is used.
  Button->setFocusPolicy(Qt::NoFocus);
  Button->setCheckable(Check);
  if (Hint) Button->setToolTip(QLatin1String(Hint));
  Bar->addWidget(Button);
  return Button;
}

// A toolbar separator is an action and not a widget, which is why the window keeps ToolButton8 and
// its like as QAction pointers.
QAction* AddSeparator(QToolBar* Bar, const char* Name) {
  QAction* Separator = Bar->addSeparator();
  Separator->setObjectName(QLatin1String(Name));
  return Separator;
}

// Builds one page from the outside in: the sheet, its toolbar, then a splitter with the editor
// above the message pane. Every control has a parent inside the page, and addTab hands the sheet
// to Pages, so nothing here needs deleting by hand.
void BuildPage(QTabWidget* Pages, const QString& Title, const TPageNames& Names,
               const QList<QIcon>& Images, const TPageControls& C) {
  C.Sheet = new QWidget(Pages);
  C.Sheet->setObjectName(QLatin1String(Names.Sheet));
  auto* Layout = new QVBoxLayout(C.Sheet);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  C.Bar = new QToolBar(C.Sheet);
  C.Bar->setObjectName(QLatin1String(Names.Bar));
  C.Bar->setMovable(false);
  C.Bar->setFloatable(false);
  C.Bar->setIconSize(QSize(16, 16));
  C.Bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The buttons are 22 pixels high and the bar is fixed at 22 as well, so a border or padding
  // would take room from them.
  C.Bar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
  C.Bar->setFixedHeight(22);
  C.NewButton = AddButton(C.Bar, Names.NewButton, Images, 6, nullptr, false);
  C.OpenButton = AddButton(C.Bar, Names.OpenButton, Images, 0, "Open", false);
  C.SaveButton = AddButton(C.Bar, Names.SaveButton, Images, 1, "Save", false);
  // Save starts disabled here and in the File menu, as a new window has nothing to save. Both
  // controls are handed to the page's document slot.
  C.SaveButton->setEnabled(false);
  C.Separator1 = AddSeparator(C.Bar, Names.Separator1);
  C.Switch1 = AddButton(C.Bar, Names.Switch1, Images, 2, "Verbose", true);
  C.Switch2 = AddButton(C.Bar, Names.Switch2, Images, Names.Switch2Image, Names.Switch2Hint, true);
  C.Separator2 = AddSeparator(C.Bar, Names.Separator2);
  C.CompileButton = AddButton(C.Bar, Names.CompileButton, Images, 4, "Compile", false);
  Layout->addWidget(C.Bar);

  C.Splitter = new TSplitter(Qt::Vertical, C.Sheet);
  C.Splitter->setObjectName(QLatin1String(Names.Splitter));
  C.Splitter->setHandleWidth(4);
  C.Splitter->SetMinSize(30);
  C.Memo = new TDCMemo(C.Splitter);
  C.Memo->setObjectName(QLatin1String(Names.Memo));
  C.Pane = new TMessagePane(C.Splitter);
  C.Pane->setObjectName(QLatin1String(Names.Pane));
  // The order of these two calls makes the editor index 0 and the pane index 1, which the
  // collapse, stretch and size settings below rely on.
  C.Splitter->addWidget(C.Memo);
  C.Splitter->addWidget(C.Pane);
  C.Splitter->setCollapsible(0, true);
  C.Splitter->setCollapsible(1, true);
  // When the window grows or shrinks, the editor takes the difference and the pane keeps its
  // height.
  C.Splitter->setStretchFactor(0, 1);
  C.Splitter->setStretchFactor(1, 0);
  // The numbers act as weights when their sum, 354, is not the height at hand: about 57 parts go
  // to the editor and 43 to the pane.
  C.Splitter->setSizes({202, 152});
  Layout->addWidget(C.Splitter, 1);

  Pages->addTab(C.Sheet, Title);
}

// An empty Shortcut leaves the item without a key. The item does nothing until WireHandlers
// connects it.
QAction* AddItem(QMenu* Menu, const char* Name, const char* Caption, QKeySequence Shortcut = {}) {
  QAction* Item = Menu->addAction(QLatin1String(Caption));
  Item->setObjectName(QLatin1String(Name));
  if (!Shortcut.isEmpty()) Item->setShortcut(Shortcut);
  return Item;
}

QAction* AddMenuSeparator(QMenu* Menu, const char* Name) {
  QAction* Separator = Menu->addSeparator();
  Separator->setObjectName(QLatin1String(Name));
  return Separator;
}

// Qt flips the check mark before it emits triggered, so a handler that reads isChecked sees the
// new state.
QAction* AddCheckItem(QMenu* Menu, const char* Name, const char* Caption) {
  QAction* Item = AddItem(Menu, Name, Caption);
  Item->setCheckable(true);
  return Item;
}

}  // namespace

// The pointers to the designed controls have no initial value, so nothing may read them before
// CreateControls has run. The recent-file lists take the tab widget, the slots and the Reopen
// menus by reference and must come after it. FormCreate is last, since it loads settings into what
// the earlier steps made.
TZarnMainForm::TZarnMainForm(QWidget* Parent)
    : QMainWindow(Parent),
      OpenLexDialog(QStringLiteral("OpenLexDialog"), QStringLiteral("Lex Source Files (*.l)|*.l")),
      OpenYaccDialog(QStringLiteral("OpenYaccDialog"),
                     QStringLiteral("Yacc Source Files (*.y)|*.y")),
      SaveLexDialog(QStringLiteral("SaveLexDialog"), QStringLiteral("Lex Source Files (*.l)|*.l")),
      SaveYaccDialog(QStringLiteral("SaveYaccDialog"),
                     QStringLiteral("Yacc Source Files (*.y)|*.y")) {
  if (!ZarnMainForm) ZarnMainForm = this;
  // Must come before CreateControls, which loads its icons from the :/images/ paths of this
  // resource.
  InitZarnResources();
  CreateControls();
  CommandExec = std::make_unique<TLMDStarter>(this);
  CommandExec->StartOption = soSW_HIDE;
  CommandExec->Wait = true;
  LMDIniCtrl = std::make_unique<TLMDIniCtrl>(QStringLiteral("Software\\Zarn"));
  LexRecent = std::make_unique<TRecentFiles>(*PageControl1, LexSlot, *LexReopen,
                                             QStringLiteral("LexRecent"));
  YaccRecent = std::make_unique<TRecentFiles>(*PageControl1, YaccSlot, *YaccReopen,
                                              QStringLiteral("YaccRecent"));
  CreateDiagnostics();
  CreateConflicts();
  WireHandlers();
  CreateRunControls();
  CreateGrammarControls();
  CreatePanelKeys();
  // An error in FormCreate is reported and the window still comes up, but the steps after the
  // failing one are skipped.
  Guard([this] { FormCreate(this); });
}

// Members held by unique_ptr are destroyed right after this body, while the child widgets live on
// until the base class destructor. Whatever a child still reads from such a member has to be cut
// loose here. Deleting a panel by hand is fine, because a QObject takes itself off its parent's
// list.
TZarnMainForm::~TZarnMainForm() {
  // The panels that read the grammar models go before them.
  delete OutlinePanel;
  delete ReferencesPanel;
  // The scanners go before the editors that use them.
  MemoLex->SetSyntaxParser(nullptr);
  MemoYacc->SetSyntaxParser(nullptr);
  if (ZarnMainForm == this) ZarnMainForm = nullptr;
}

void TZarnMainForm::CreateControls() {
  setObjectName(QStringLiteral("ZarnMainForm"));
  setWindowTitle(QStringLiteral("ZARN 2.0 - GUI for Lexx and Yacc with Delphi"));
  QFont FormFont(QStringLiteral("Arial"));
  // A size in pixels does not follow the screen's font DPI; the toolbars and the status bar have
  // fixed pixel heights too.
  FormFont.setPixelSize(11);
  setFont(FormFont);
  for (const char* File : ImageFiles)
    ImageList1.append(QIcon(QStringLiteral(":/images/") + QLatin1String(File)));

  // The menu comes before the slots at the end of this method, because both of them store Save1.
  CreateMenu();

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFixedHeight(19);
  StatusText =
      new QLabel(QStringLiteral("Zarn 2.0 by the Zarn developers - zarn@example.org"), StatusBar1);
  QFont StatusFont(QStringLiteral("MS Sans Serif"));
  StatusFont.setPixelSize(11);
  StatusText->setFont(StatusFont);
  StatusBar1->addWidget(StatusText, 1);
  setStatusBar(StatusBar1);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  setCentralWidget(PageControl1);

  BuildPage(
      PageControl1, QStringLiteral("Lex"),
      {"SheetLex", "ToolBar2", "NewLexButton", "OpenLexButton", "SaveLexButton", "ToolButton8",
       "LexVerbose", "LexOptimize", "ToolButton4", "CompileLexButton", "MemoLex", "Splitter1",
       "MemoLexMsg", "Optimize", 5},
      ImageList1,
      {SheetLex, ToolBar2, NewLexButton, OpenLexButton, SaveLexButton, ToolButton8, LexVerbose,
       LexOptimize, ToolButton4, CompileLexButton, MemoLex, Splitter1, MemoLexMsg});
  BuildPage(PageControl1, QStringLiteral("Yacc"),
            {"SheetYacc", "ToolBar1", "NewYaccButton", "OpenYaccButton", "SaveYaccButton",
             "ToolButton7", "Verbose", "Debug", "ToolButton1", "CompileYaccButton", "MemoYacc",
             "Splitter2", "MemoYaccMsg", "Debug", 3},
            ImageList1,
            {SheetYacc, ToolBar1, NewYaccButton, OpenYaccButton, SaveYaccButton, ToolButton7,
             Verbose, Debug, ToolButton1, CompileYaccButton, MemoYacc, Splitter2, MemoYaccMsg});
  MemoYacc->UseYaccTextStyles();
  // The page signals are not connected until WireHandlers, so adding the tabs and choosing this
  // one runs no handler.
  PageControl1->setCurrentWidget(SheetLex);
  MemoLex->setFocus();
  // The designed client area is not imposed: like a window placed by the system, the first
  // window takes a share of the screen it opens on.
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    // Two thirds of the available screen, with a lower limit: 1920 x 1080 gives 1280 x 720, while
    // 600 x 600 would give 400 x 400 and is raised to 415 x 428.
    const QSize Available = Screen->availableSize();
    resize(qMax(415, Available.width() * 2 / 3), qMax(428, Available.height() * 2 / 3));
  }

  OpenLexDialog.SetFileName(QString());
  // The fields are filled by position from pointers that BuildPage and CreateMenu have set by now.
  // The dialogs are members of the window, so their addresses stay good as long as the slots do.
  // Both slots hold the same Save1, since the File menu has one Save item for two pages.
  LexSlot = TDocumentSlot{SheetLex,      MemoLex,     &OpenLexDialog,        &SaveLexDialog,
                          SaveLexButton, Save1,       QStringLiteral("lex"), MemoLexMsg,
                          LexVerbose,    LexOptimize, CompileLexButton,      true};
  YaccSlot = TDocumentSlot{SheetYacc,      MemoYacc, &OpenYaccDialog,        &SaveYaccDialog,
                           SaveYaccButton, Save1,    QStringLiteral("yacc"), MemoYaccMsg,
                           Verbose,        Debug,    CompileYaccButton,      false};
}

void TZarnMainForm::CreateMenu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  setMenuBar(MainMenu1);

  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  New1 = AddItem(File1, "New1", "&New", QKeySequence(Qt::CTRL | Qt::Key_N));
  Open1 = AddItem(File1, "Open1", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O));
  Save1 = AddItem(File1, "Save1", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
  Save1->setEnabled(false);
  SaveAs1 = AddItem(File1, "SaveAs1", "Save &As...");
  N5 = AddMenuSeparator(File1, "N5");
  Compile1 = AddItem(File1, "Compile1", "&Compile", QKeySequence(Qt::CTRL | Qt::Key_F9));
  N6 = AddMenuSeparator(File1, "N6");
  Options2 = AddItem(File1, "Options2", "Options...");
  KeepLineEndsSeparator = AddMenuSeparator(File1, "KeepLineEndsSeparator");
  KeepLineEnds1 = AddCheckItem(File1, "KeepLineEnds1", "&Keep line ends as read");

  // Despite its name, Options1 is the whole Lex menu. Verbose1 and Optimize1 belong to it;
  // Verbose2 and Debug1 belong to the Yacc menu below.
  Options1 = MainMenu1->addMenu(QStringLiteral("&Lex"));
  Options1->setObjectName(QStringLiteral("Options1"));
  LexCompile = AddItem(Options1, "LexCompile", "&Compile");
  N3 = AddMenuSeparator(Options1, "N3");
  Verbose1 = AddCheckItem(Options1, "Verbose1", "&Verbose");
  Optimize1 = AddCheckItem(Options1, "Optimize1", "&Optimize");

  YaccOptions1 = MainMenu1->addMenu(QStringLiteral("&Yacc"));
  YaccOptions1->setObjectName(QStringLiteral("YaccOptions1"));
  YaccCompile = AddItem(YaccOptions1, "YaccCompile", "&Compile");
  N4 = AddMenuSeparator(YaccOptions1, "N4");
  Verbose2 = AddCheckItem(YaccOptions1, "Verbose2", "&Verbose");
  Debug1 = AddCheckItem(YaccOptions1, "Debug1", "&Debug");

  // Each page's recent files, after the designed items of its own menu.
  LexReopenSeparator = AddMenuSeparator(Options1, "LexReopenSeparator");
  LexReopen = Options1->addMenu(QStringLiteral("&Reopen"));
  LexReopen->setObjectName(QStringLiteral("LexReopen"));
  YaccReopenSeparator = AddMenuSeparator(YaccOptions1, "YaccReopenSeparator");
  YaccReopen = YaccOptions1->addMenu(QStringLiteral("&Reopen"));
  YaccReopen->setObjectName(QStringLiteral("YaccReopen"));
  ViewMenu = MainMenu1->addMenu(QStringLiteral("&View"));
  ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
  Problems1 = AddCheckItem(ViewMenu, "Problems1", "&Problems");
  Conflicts1 = AddCheckItem(ViewMenu, "Conflicts1", "&Conflicts");
  N7 = AddMenuSeparator(ViewMenu, "N7");
  CheckWhileTyping1 = AddCheckItem(ViewMenu, "CheckWhileTyping1", "Check while &typing");
  // The default until LoadCheckSettings runs. setChecked does not emit triggered, so setting the
  // mark from code does not call CheckWhileTyping1Click.
  CheckWhileTyping1->setChecked(true);

  GoMenu = MainMenu1->addMenu(QStringLiteral("&Go"));
  GoMenu->setObjectName(QStringLiteral("GoMenu"));
  NextMessage1 = AddItem(GoMenu, "NextMessage1", "&Next Message", QKeySequence(Qt::Key_F8));
  PreviousMessage1 = AddItem(GoMenu, "PreviousMessage1", "&Previous Message",
                             QKeySequence(Qt::SHIFT | Qt::Key_F8));
}

// Runs after the slots and the recent-file lists exist, because the callbacks set here use them.
void TZarnMainForm::WireHandlers() {
  // Each control calls its handler through the error report, so an error stops the handler and
  // is shown, and the window stays usable.
  const auto On = [this](auto* Control, auto Signal, void (TZarnMainForm::*Handler)(QObject*)) {
    // The lambda takes no parameters, so Qt drops the signal's own arguments, such as the checked
    // state or the page index. The control is captured by value and becomes the handler's Sender.
    connect(Control, Signal, this,
            [this, Control, Handler] { Guard([&] { (this->*Handler)(Control); }); });
  };
  On(New1, &QAction::triggered, &TZarnMainForm::New1Click);
  On(Open1, &QAction::triggered, &TZarnMainForm::Open1Click);
  On(Save1, &QAction::triggered, &TZarnMainForm::Save1Click);
  On(SaveAs1, &QAction::triggered, &TZarnMainForm::SaveAs1Click);
  On(Compile1, &QAction::triggered, &TZarnMainForm::Compile1Click);
  On(Options2, &QAction::triggered, &TZarnMainForm::Options2Click);
  On(KeepLineEnds1, &QAction::triggered, &TZarnMainForm::KeepLineEnds1Click);
  On(LexCompile, &QAction::triggered, &TZarnMainForm::LexCompileClick);
  On(YaccCompile, &QAction::triggered, &TZarnMainForm::YaccCompileClick);
  // One handler serves the four items and tells them apart by Sender; the toolbar switches below
  // share OptionClick in the same way. Neither triggered nor clicked is emitted by setChecked, so
  // a state can be copied between item and button without calling the handlers again.
  for (QAction* Item : {Verbose1, Optimize1, Verbose2, Debug1})
    On(Item, &QAction::triggered, &TZarnMainForm::OptionItemClick);
  On(Problems1, &QAction::triggered, &TZarnMainForm::Problems1Click);
  On(Conflicts1, &QAction::triggered, &TZarnMainForm::Conflicts1Click);
  On(CheckWhileTyping1, &QAction::triggered, &TZarnMainForm::CheckWhileTyping1Click);
  On(NextMessage1, &QAction::triggered, &TZarnMainForm::NextMessage1Click);
  On(PreviousMessage1, &QAction::triggered, &TZarnMainForm::PreviousMessage1Click);
  connect(MemoLexMsg, &TMessagePane::LineChosen, this,
          [this](int Line) { Guard([&] { MemoLexMsgLineChosen(MemoLexMsg, Line); }); });
  connect(MemoYaccMsg, &TMessagePane::LineChosen, this,
          [this](int Line) { Guard([&] { MemoYaccMsgLineChosen(MemoYaccMsg, Line); }); });

  On(NewLexButton, &QToolButton::clicked, &TZarnMainForm::NewLexButtonClick);
  On(OpenLexButton, &QToolButton::clicked, &TZarnMainForm::OpenLexButtonClick);
  On(SaveLexButton, &QToolButton::clicked, &TZarnMainForm::SaveLexButtonClick);
  On(CompileLexButton, &QToolButton::clicked, &TZarnMainForm::CompileLexButtonClick);
  On(NewYaccButton, &QToolButton::clicked, &TZarnMainForm::NewYaccButtonClick);
  On(OpenYaccButton, &QToolButton::clicked, &TZarnMainForm::OpenYaccButtonClick);
  On(SaveYaccButton, &QToolButton::clicked, &TZarnMainForm::SaveYaccButtonClick);
  On(CompileYaccButton, &QToolButton::clicked, &TZarnMainForm::CompileYaccButtonClick);
  for (QToolButton* Button : {LexVerbose, LexOptimize, Verbose, Debug})
    On(Button, &QToolButton::clicked, &TZarnMainForm::OptionClick);

  On(MemoLex, &TDCMemo::OnChange, &TZarnMainForm::MemoLexChange);
  On(MemoYacc, &TDCMemo::OnChange, &TZarnMainForm::MemoYaccChange);
  // Qt calls slots in the order of connection, so PageControl1Change runs before the editor of the
  // new page gets the focus further down.
  On(PageControl1, &QTabWidget::currentChanged, &TZarnMainForm::PageControl1Change);
  // Ctrl+Tab and Ctrl+Page Down show the next page, with Shift or Page Up the previous one.
  const auto Turn = [this](int Step) {
    // Adding the count keeps the left side of % from going negative. With two pages, a step of -1
    // from page 0 gives (0 - 1 + 2) % 2 = 1, and a step of 1 from page 1 gives (1 + 1 + 2) % 2 =
    // 0.
    PageControl1->setCurrentIndex((PageControl1->currentIndex() + Step + PageControl1->count()) %
                                  PageControl1->count());
  };
  for (const QKeySequence& Key :
       {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
    connect(new QShortcut(Key, this), &QShortcut::activated, this, [Turn] { Turn(1); });
  // Qt reports Tab pressed with Shift as Key_Backtab, so the backward shortcut has to name that
  // key.
  for (const QKeySequence& Key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                  QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
    connect(new QShortcut(Key, this), &QShortcut::activated, this, [Turn] { Turn(-1); });
  // The shown page's editor takes the keyboard, so typing goes on where the user looks.
  connect(PageControl1, &QTabWidget::currentChanged, this,
          [this] { ActiveSlot().Memo->setFocus(Qt::TabFocusReason); });

  // Additions: files dropped on the window or on an editor, the recent files, the tabs'
  // tooltips.
  auto* Drop = new TFileDrop(this, [this](const QStringList& Paths) { OpenFiles(Paths); });
  // Over a text area the drag events go to its viewport, so watching the window alone would not
  // cover the editors and message panes.
  for (QWidget* Target : {static_cast<QWidget*>(this), MemoLex->viewport(), MemoYacc->viewport(),
                          MemoLexMsg->viewport(), MemoYaccMsg->viewport()})
    Drop->Watch(Target);
  // Set after CreateControls, which assigns the slots as a whole; assigning a slot again would
  // lose this callback.
  LexSlot.OnFileNamed = [this](const QString& Path) { LexRecent->Add(Path); };
  YaccSlot.OnFileNamed = [this](const QString& Path) { YaccRecent->Add(Path); };
  // The menu's triggered signal passes the item that was chosen, and that item, not the menu,
  // becomes the handler's Sender.
  const auto OnReopen = [this](QMenu* Menu, void (TZarnMainForm::*Handler)(QObject*)) {
    connect(Menu, &QMenu::triggered, this,
            [this, Handler](QAction* Item) { Guard([&] { (this->*Handler)(Item); }); });
  };
  OnReopen(LexReopen, &TZarnMainForm::ReopenLexClick);
  OnReopen(YaccReopen, &TZarnMainForm::ReopenYaccClick);
  new TTabToolTips(*PageControl1, {&LexSlot, &YaccSlot});
  DiskWatch = new TDiskWatch(*this, {&LexSlot, &YaccSlot});

  // Ending the desktop session asks the same questions as closing the window.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager& Manager) { CommitDataRequest(Manager); });
}

// AppDir must be set before the window is constructed; main does so before it creates the
// application object. The window owns both parsers and gives the editors plain pointers, which the
// destructor takes back.
void TZarnMainForm::FormCreate(QObject*) {
  OpenLexDialog.SetInitialDir(AppDir);
  OpenYaccDialog.SetInitialDir(AppDir);
  CommandExec->Command = FindCommandInterpreter();
  CommandExec->SearchDir = FindGeneratorDir(AppDir);
  LexParser = std::make_unique<TLexParser>();
  MemoLex->SetSyntaxParser(LexParser.get());
  YaccParser = std::make_unique<TYaccParser>();
  MemoYacc->SetSyntaxParser(YaccParser.get());
  LoadEditorSettings();
  LoadCheckSettings();
  LoadFileSettings();
}

// An error in one save skips the saves after it and goes on to the caller, which then leaves out
// SaveWorkbenchSettings too. It can run twice, once when the session asks and again when the
// window closes.
void TZarnMainForm::FormClose(QObject*) {
  SaveEditorSettings();
  SaveCheckSettings();
  SaveFileSettings();
}

void TZarnMainForm::closeEvent(QCloseEvent* Event) {
  bool CanClose = true;
  // A query that fails counts as a refusal, even if it had already left CanClose true, so an error
  // keeps the window open.
  if (!Guard([&] { FormCloseQuery(this, CanClose); })) CanClose = false;
  if (!CanClose) {
    Event->ignore();
    return;
  }
  // A settings store that cannot be written is reported (once), and the close goes on.
  if (Guard([&] { FormClose(this); })) Guard([&] { SaveWorkbenchSettings(); });
  Event->accept();
}

// Without interaction the answer is true even when the settings cannot be written. Otherwise an
// open modal dialog gives false before anything is asked, and after that the user's answer
// decides.
bool TZarnMainForm::QueryEndSession(bool MayInteract) {
  if (!MayInteract) {
    // Nobody to tell: a store that cannot be written is only logged.
    try {
      FormClose(this);
      SaveWorkbenchSettings();
    } catch (const std::exception& E) {
      qWarning("%s", E.what());
    }
    return true;
  }
  // A compile or a dialog in progress cannot be interrupted by the save prompts: the session
  // is asked to wait, and nothing is lost.
  if (QApplication::activeModalWidget()) return false;
  bool CanClose = true;
  if (!Guard([&] { FormCloseQuery(this, CanClose); })) CanClose = false;
  // The session may end the program without closing its window: keep the settings now.
  if (CanClose && Guard([&] { FormClose(this); })) Guard([&] { SaveWorkbenchSettings(); });
  // A failed save of the settings does not change the answer; only the close query does.
  return CanClose;
}

// Runs while the session manager waits for the program. When no interaction is allowed, the result
// is ignored, as there is nobody to ask about cancelling the shutdown.
void TZarnMainForm::CommitDataRequest(QSessionManager& Manager) {
  if (!Manager.allowsInteraction()) {
    QueryEndSession(false);
    return;
  }
  const bool CanEnd = QueryEndSession();
  // A granted interaction has to be given back, as other programs may be waiting for their turn to
  // ask. It is released only after the prompts are done, and the shutdown is cancelled afterwards
  // if the user refused.
  Manager.release();
  if (!CanEnd) Manager.cancel();
}
