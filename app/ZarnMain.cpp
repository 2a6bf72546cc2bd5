/*
 * Builds the main window of the workbench and carries it from start to close. The constructor
 * creates the menus, the status bar and two pages from one shared page builder, gives the controls
 * to the document slots, connects signals to handlers, builds the features and then runs the
 * start-up step. The order matters, because the menus and pages fill the pointer members that the
 * later steps read. Handlers run under Guard, so an error ends one action and not the window. On
 * close the query comes first and the settings are saved after it.
 */
#include "ZarnMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "AppDir.h"
#include "DCMemo.h"
#include "ErrorReport.h"
#include "MessagePane.h"
#include "Splitter.h"

#include "Feature.h"
#include "FileServices.h"
#include "GeneratorCheck.h"
#include "LMDIniCtrl.h"
#include "LMDStarter.h"
#include "LexColorParse.h"
#include "YaccColorParse.h"

// Set by the first window constructed and cleared by that same window's destructor, so it is null
// before and after its life.
TZarnMainForm* ZarnMainForm = nullptr;

// The window's pictures live in a resource of the window library; a static library needs its
// resources registered explicitly.
static void InitZarnResources() { Q_INIT_RESOURCE(Zarn); }

namespace {

// The position in this list is the image number passed to AddButton, so the order is part of the
// code: 6 is the picture of a New button, 5 and 3 are the Switch2 pictures of the Lex and Yacc
// pages. A new picture belongs at the end.
const char* const ImageFiles[] = {"0-open.svg",    "1-save.svg",     "2-verbose.svg", "3-debug.svg",
                                  "4-compile.svg", "5-optimize.svg", "6-new.svg"};

// The window's members that hold one page's controls; BuildPage fills them.
struct TPageControls {
  // Each field is a reference to a pointer member of the window, so an assignment in BuildPage
  // lands in the window itself. The fields are filled by position: two of the same type swapped in
  // the initializer still compile, and put a control in the wrong member.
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
  // Also filled by position, and nearly all fields have one type, so the compiler does not notice
  // a wrong order.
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
  // With Switch2Image, this is what differs between the pages' toolbars apart from object names:
  // the second switch is Optimize on one page and Debug on the other.
  const char* Switch2Hint;
  int Switch2Image;
};

// Image must be a valid index into Images, which is not checked here. A null Hint leaves the tool
// tip unset, as for the New buttons. The toolbar owns the button.
QToolButton* AddButton(QToolBar* Bar, const char* Name, const QList<QIcon>& Images, int Image,
                       const char* Hint, bool Check) {
  auto* Button = new QToolButton(Bar);
  Button->setObjectName(QLatin1String(Name));
  Button->setIcon(Images[Image]);
  Button->setIconSize(QSize(16, 16));
  Button->setFixedSize(23, 22);
  Button->setAutoRaise(true);
  // A click leaves the keyboard focus where it was, so the user can go on typing in the editor.
  Button->setFocusPolicy(Qt::NoFocus);
  Button->setCheckable(Check);
  if (Hint) Button->setToolTip(QLatin1String(Hint));
  Bar->addWidget(Button);
  return Button;
}

// A toolbar separator is an action and not a widget, which is why the window keeps these as
// QAction pointers. The toolbar owns it.
QAction* AddSeparator(QToolBar* Bar, const char* Name) {
  QAction* Separator = Bar->addSeparator();
  Separator->setObjectName(QLatin1String(Name));
  return Separator;
}

// Builds one page from top to bottom: the toolbar, then a splitter with the editor above the
// message pane. Each control has a parent inside the page, so the page deletes them all and the
// window's pointers do not own them. C is const, yet the pointers it refers to are still written.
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
  C.Bar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
  C.Bar->setFixedHeight(22);
  C.NewButton = AddButton(C.Bar, Names.NewButton, Images, 6, nullptr, false);
  C.OpenButton = AddButton(C.Bar, Names.OpenButton, Images, 0, "Open", false);
  C.SaveButton = AddButton(C.Bar, Names.SaveButton, Images, 1, "Save", false);
  // Starts disabled like the Save1 menu item; the document slot gets both in Attach.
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
  C.Splitter->addWidget(C.Memo);
  C.Splitter->addWidget(C.Pane);
  // The index is the position in the splitter: 0 is the memo and 1 the pane, in the order of the
  // addWidget calls. These settings need the widgets to be in place already.
  C.Splitter->setCollapsible(0, true);
  C.Splitter->setCollapsible(1, true);
  // When the window grows, the extra height goes to the editor and the message pane keeps its own.
  C.Splitter->setStretchFactor(0, 1);
  C.Splitter->setStretchFactor(1, 0);
  C.Splitter->setSizes({202, 152});
  Layout->addWidget(C.Splitter, 1);

  Pages->addTab(C.Sheet, Title);
}

// The designed menus.
void BuildMenu(TZarnMainForm& Form) {
  Form.MainMenu1 = new QMenuBar(&Form);
  Form.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  Form.setMenuBar(Form.MainMenu1);

  Form.File1 = AddMenu(Form.MainMenu1, "File1", "&File");
  Form.New1 = AddMenuItem(Form.File1, "New1", "&New", {QKeySequence(Qt::CTRL | Qt::Key_N)});
  Form.Open1 = AddMenuItem(Form.File1, "Open1", "&Open", {QKeySequence(Qt::CTRL | Qt::Key_O)});
  Form.Save1 = AddMenuItem(Form.File1, "Save1", "&Save", {QKeySequence(Qt::CTRL | Qt::Key_S)});
  // One menu item serves both pages, so the two document slots are given this same action.
  Form.Save1->setEnabled(false);
  Form.SaveAs1 = AddMenuItem(Form.File1, "SaveAs1", "Save &As...");
  Form.N5 = AddMenuSeparator(Form.File1, "N5");
  Form.Compile1 =
      AddMenuItem(Form.File1, "Compile1", "&Compile", {QKeySequence(Qt::CTRL | Qt::Key_F9)});
  Form.N6 = AddMenuSeparator(Form.File1, "N6");
  Form.Options2 = AddMenuItem(Form.File1, "Options2", "Options...");

  Form.Options1 = AddMenu(Form.MainMenu1, "Options1", "&Lex");
  Form.LexCompile = AddMenuItem(Form.Options1, "LexCompile", "&Compile");
  Form.N3 = AddMenuSeparator(Form.Options1, "N3");
  Form.Verbose1 = AddMenuItem(Form.Options1, "Verbose1", "&Verbose", {}, true);
  Form.Optimize1 = AddMenuItem(Form.Options1, "Optimize1", "&Optimize", {}, true);

  Form.YaccOptions1 = AddMenu(Form.MainMenu1, "YaccOptions1", "&Yacc");
  Form.YaccCompile = AddMenuItem(Form.YaccOptions1, "YaccCompile", "&Compile");
  Form.N4 = AddMenuSeparator(Form.YaccOptions1, "N4");
  Form.Verbose2 = AddMenuItem(Form.YaccOptions1, "Verbose2", "&Verbose", {}, true);
  Form.Debug1 = AddMenuItem(Form.YaccOptions1, "Debug1", "&Debug", {}, true);
}

// The window's controls, with the settings of its design.
void BuildControls(TZarnMainForm& Form) {
  // Fills the window's control members, which have no value until then. The pictures come before
  // the pages because the buttons index them, and the menus come before the slots because these
  // take Save1.
  Form.setObjectName(QStringLiteral("ZarnMainForm"));
  Form.setWindowTitle(QStringLiteral("ZARN 2.0 - GUI for Lexx and Yacc with Delphi"));
  QFont FormFont(QStringLiteral("Arial"));
  FormFont.setPixelSize(11);
  Form.setFont(FormFont);
  for (const char* File : ImageFiles)
    Form.ImageList1.append(QIcon(QStringLiteral(":/images/") + QLatin1String(File)));

  BuildMenu(Form);

  Form.StatusBar1 = new QStatusBar(&Form);
  Form.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  Form.StatusBar1->setSizeGripEnabled(true);
  Form.StatusBar1->setFixedHeight(19);
  Form.StatusText = new QLabel(QStringLiteral("Zarn 2.0 by the Zarn developers - zarn@example.org"),
                               Form.StatusBar1);
  QFont StatusFont(QStringLiteral("MS Sans Serif"));
  StatusFont.setPixelSize(11);
  Form.StatusText->setFont(StatusFont);
  Form.StatusBar1->addWidget(Form.StatusText, 1);
  Form.setStatusBar(Form.StatusBar1);

  Form.PageControl1 = new QTabWidget(&Form);
  Form.PageControl1->setObjectName(QStringLiteral("PageControl1"));
  Form.PageControl1->setDocumentMode(true);
  Form.setCentralWidget(Form.PageControl1);

  // The names and the members stand in the same order in the two lists; a change to one needs the
  // same change in the other.
  BuildPage(
      Form.PageControl1, QStringLiteral("Lex"),
      {"SheetLex", "ToolBar2", "NewLexButton", "OpenLexButton", "SaveLexButton", "ToolButton8",
       "LexVerbose", "LexOptimize", "ToolButton4", "CompileLexButton", "MemoLex", "Splitter1",
       "MemoLexMsg", "Optimize", 5},
      Form.ImageList1,
      {Form.SheetLex, Form.ToolBar2, Form.NewLexButton, Form.OpenLexButton, Form.SaveLexButton,
       Form.ToolButton8, Form.LexVerbose, Form.LexOptimize, Form.ToolButton4, Form.CompileLexButton,
       Form.MemoLex, Form.Splitter1, Form.MemoLexMsg});
  BuildPage(Form.PageControl1, QStringLiteral("Yacc"),
            {"SheetYacc", "ToolBar1", "NewYaccButton", "OpenYaccButton", "SaveYaccButton",
             "ToolButton7", "Verbose", "Debug", "ToolButton1", "CompileYaccButton", "MemoYacc",
             "Splitter2", "MemoYaccMsg", "Debug", 3},
            Form.ImageList1,
            {Form.SheetYacc, Form.ToolBar1, Form.NewYaccButton, Form.OpenYaccButton,
             Form.SaveYaccButton, Form.ToolButton7, Form.Verbose, Form.Debug, Form.ToolButton1,
             Form.CompileYaccButton, Form.MemoYacc, Form.Splitter2, Form.MemoYaccMsg});
  Form.MemoYacc->UseYaccTextStyles();
  // Adding tabs and choosing the page change the current tab, but PageControl1Change is not
  // connected yet, so no handler runs while the slots are still unattached.
  Form.PageControl1->setCurrentWidget(Form.SheetLex);
  Form.MemoLex->setFocus();
  // The designed client area is not imposed: like a window placed by the system, the first
  // window takes a share of the screen it opens on.
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    // Two thirds of the free screen area, with a floor of 415 by 428. With 1920 by 1040 free the
    // window gets 1280 by 693; with 600 by 600 both results are 400, so the floor applies. Without
    // a screen the size is left alone.
    const QSize Available = Screen->availableSize();
    Form.resize(qMax(415, Available.width() * 2 / 3), qMax(428, Available.height() * 2 / 3));
  }

  Form.OpenLexDialog.SetFileName(QString());
  // The slot gets pointers to controls and dialogs that the window keeps, so this must follow
  // BuildMenu and both BuildPage calls.
  Form.LexSlot.Attach({Form.SheetLex, Form.MemoLex, &Form.OpenLexDialog, &Form.SaveLexDialog,
                       Form.SaveLexButton, Form.Save1, QStringLiteral("lex"), Form.MemoLexMsg,
                       Form.LexVerbose, Form.LexOptimize, Form.CompileLexButton, true});
  Form.YaccSlot.Attach({Form.SheetYacc, Form.MemoYacc, &Form.OpenYaccDialog, &Form.SaveYaccDialog,
                        Form.SaveYaccButton, Form.Save1, QStringLiteral("yacc"), Form.MemoYaccMsg,
                        Form.Verbose, Form.Debug, Form.CompileYaccButton, false});
}

// Each designed control calls its handler.
void WireHandlers(TZarnMainForm& Form) {
  // Each control calls its handler through the error report, so an error stops the handler and
  // is shown, and the window stays usable.
  const auto On = [&Form](auto* Control, auto Signal, void (TZarnMainForm::*Handler)(QObject*)) {
    // The lambda takes no parameters, so the checked state or index that a signal carries is
    // dropped; the handler gets the control as its Sender instead. The window is the context
    // object, so the connection ends with it.
    QObject::connect(Control, Signal, &Form,
                     [&Form, Control, Handler] { Guard([&] { (Form.*Handler)(Control); }); });
  };
  On(Form.New1, &QAction::triggered, &TZarnMainForm::New1Click);
  On(Form.Open1, &QAction::triggered, &TZarnMainForm::Open1Click);
  On(Form.Save1, &QAction::triggered, &TZarnMainForm::Save1Click);
  On(Form.SaveAs1, &QAction::triggered, &TZarnMainForm::SaveAs1Click);
  On(Form.Compile1, &QAction::triggered, &TZarnMainForm::Compile1Click);
  On(Form.Options2, &QAction::triggered, &TZarnMainForm::Options2Click);
  On(Form.LexCompile, &QAction::triggered, &TZarnMainForm::LexCompileClick);
  On(Form.YaccCompile, &QAction::triggered, &TZarnMainForm::YaccCompileClick);
  // The four items share one handler, which can tell them apart by Sender. The triggered signal
  // comes from a user's action and not from setChecked, so setting a check mark in code does not
  // start the handler.
  for (QAction* Item : {Form.Verbose1, Form.Optimize1, Form.Verbose2, Form.Debug1})
    On(Item, &QAction::triggered, &TZarnMainForm::OptionItemClick);

  On(Form.NewLexButton, &QToolButton::clicked, &TZarnMainForm::NewLexButtonClick);
  On(Form.OpenLexButton, &QToolButton::clicked, &TZarnMainForm::OpenLexButtonClick);
  On(Form.SaveLexButton, &QToolButton::clicked, &TZarnMainForm::SaveLexButtonClick);
  On(Form.CompileLexButton, &QToolButton::clicked, &TZarnMainForm::CompileLexButtonClick);
  On(Form.NewYaccButton, &QToolButton::clicked, &TZarnMainForm::NewYaccButtonClick);
  On(Form.OpenYaccButton, &QToolButton::clicked, &TZarnMainForm::OpenYaccButtonClick);
  On(Form.SaveYaccButton, &QToolButton::clicked, &TZarnMainForm::SaveYaccButtonClick);
  On(Form.CompileYaccButton, &QToolButton::clicked, &TZarnMainForm::CompileYaccButtonClick);
  for (QToolButton* Button : {Form.LexVerbose, Form.LexOptimize, Form.Verbose, Form.Debug})
    On(Button, &QToolButton::clicked, &TZarnMainForm::OptionClick);

  On(Form.MemoLex, &TDCMemo::OnChange, &TZarnMainForm::MemoLexChange);
  On(Form.MemoYacc, &TDCMemo::OnChange, &TZarnMainForm::MemoYaccChange);
  On(Form.PageControl1, &QTabWidget::currentChanged, &TZarnMainForm::PageControl1Change);
}

}  // namespace

// The resources must be registered before BuildControls loads the icons, CommandExec must exist
// before FormCreate sets its Command, and the features are built after the controls they attach to
// but before FormCreate loads their settings.
TZarnMainForm::TZarnMainForm(QWidget* Parent)
    : QMainWindow(Parent),
      OpenLexDialog(QStringLiteral("OpenLexDialog"), QStringLiteral("Lex Source Files (*.l)|*.l")),
      OpenYaccDialog(QStringLiteral("OpenYaccDialog"),
                     QStringLiteral("Yacc Source Files (*.y)|*.y")),
      SaveLexDialog(QStringLiteral("SaveLexDialog"), QStringLiteral("Lex Source Files (*.l)|*.l")),
      SaveYaccDialog(QStringLiteral("SaveYaccDialog"),
                     QStringLiteral("Yacc Source Files (*.y)|*.y")) {
  // A further window leaves the pointer at the first one.
  if (!ZarnMainForm) ZarnMainForm = this;
  InitZarnResources();
  BuildControls(*this);
  CommandExec = std::make_unique<TLMDStarter>(this);
  CommandExec->StartOption = soSW_HIDE;
  CommandExec->Wait = true;
  LMDIniCtrl = std::make_unique<TLMDIniCtrl>(QStringLiteral("Software\\Zarn"));
  WireHandlers(*this);
  Features = std::make_unique<TFeatureHost>(*this);
  Features->Build();
  // An error in here is reported and does not leave the constructor. The steps after the failing
  // one are skipped, so the window can open without its scanners or settings.
  Guard([this] { FormCreate(this); });
}

// Members such as LexParser are destroyed when this body ends, while the editors are child widgets
// that the base class deletes later still. Without the detaching, the editors would hold pointers
// to deleted scanners in between.
TZarnMainForm::~TZarnMainForm() {
  // The features go before the controls they are attached to.
  Features.reset();
  // The scanners go before the editors that use them.
  MemoLex->SetSyntaxParser(nullptr);
  MemoYacc->SetSyntaxParser(nullptr);
  // Compared first, so that destroying a second window does not clear the pointer to the first.
  if (ZarnMainForm == this) ZarnMainForm = nullptr;
}

// Uses AppDir, which the program sets before it creates the window. The window owns the scanners
// and the editors get plain pointers, so a scanner must be taken out of its editor before it is
// replaced or freed.
void TZarnMainForm::FormCreate(QObject*) {
  // A program folder of the system's or of another user's is no place to work in: the dialogs
  // start in the current folder then.
  const QString OpenDir = IsWorkFolder(AppDir) ? AppDir : QDir::currentPath() + QLatin1Char('/');
  OpenLexDialog.SetInitialDir(OpenDir);
  OpenYaccDialog.SetInitialDir(OpenDir);
  CommandExec->Command = FindCommandInterpreter();
  CommandExec->SearchDir = FindGeneratorDir(AppDir);
  LexParser = std::make_unique<TLexParser>();
  MemoLex->SetSyntaxParser(LexParser.get());
  YaccParser = std::make_unique<TYaccParser>();
  MemoYacc->SetSyntaxParser(YaccParser.get());
  LoadEditorSettings();
  Features->LoadSettings();
}

// Both saves run under one Guard in closeEvent, so an error in the first skips the second.
void TZarnMainForm::FormClose(QObject*) {
  SaveEditorSettings();
  Features->SaveSettings();
}

// Asks first and saves after: a refused close writes no settings.
void TZarnMainForm::closeEvent(QCloseEvent* Event) {
  bool CanClose = true;
  // A query that fails counts as a refusal, so an error while asking keeps the window open.
  if (!Guard([&] { FormCloseQuery(this, CanClose); })) CanClose = false;
  if (!CanClose) {
    Event->ignore();
    return;
  }
  // A settings store that cannot be written is reported (once), and the close goes on.
  if (Guard([&] { FormClose(this); })) Guard([&] { Features->SaveWorkbenchSettings(); });
  // Reached whether or not the saving worked. The workbench settings are tried only when FormClose
  // succeeded, which keeps a broken store from being reported twice.
  Event->accept();
}
