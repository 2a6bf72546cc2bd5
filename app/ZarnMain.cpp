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

TZarnMainForm* ZarnMainForm = nullptr;

// The window's pictures live in a resource of the window library; a static library needs its
// resources registered explicitly.
static void InitZarnResources() { Q_INIT_RESOURCE(Zarn); }

namespace {

const char* const ImageFiles[] = {"0-open.svg",    "1-save.svg",     "2-verbose.svg", "3-debug.svg",
                                  "4-compile.svg", "5-optimize.svg", "6-new.svg"};

// The window's members that hold one page's controls; BuildPage fills them.
struct TPageControls {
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
  const char* Switch2Hint;
  int Switch2Image;
};

QToolButton* AddButton(QToolBar* Bar, const char* Name, const QList<QIcon>& Images, int Image,
                       const char* Hint, bool Check) {
  auto* Button = new QToolButton(Bar);
  Button->setObjectName(QLatin1String(Name));
  Button->setIcon(Images[Image]);
  Button->setIconSize(QSize(16, 16));
  Button->setFixedSize(23, 22);
  Button->setAutoRaise(true);
  Button->setFocusPolicy(Qt::NoFocus);
  Button->setCheckable(Check);
  if (Hint) Button->setToolTip(QLatin1String(Hint));
  Bar->addWidget(Button);
  return Button;
}

QAction* AddSeparator(QToolBar* Bar, const char* Name) {
  QAction* Separator = Bar->addSeparator();
  Separator->setObjectName(QLatin1String(Name));
  return Separator;
}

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
  C.Splitter->setCollapsible(0, true);
  C.Splitter->setCollapsible(1, true);
  C.Splitter->setStretchFactor(0, 1);
  C.Splitter->setStretchFactor(1, 0);
  C.Splitter->setSizes({202, 152});
  Layout->addWidget(C.Splitter, 1);

  Pages->addTab(C.Sheet, Title);
}

}  // namespace

TZarnMainForm::TZarnMainForm(QWidget* Parent)
    : QMainWindow(Parent),
      OpenLexDialog(QStringLiteral("OpenLexDialog"), QStringLiteral("Lex Source Files (*.l)|*.l")),
      OpenYaccDialog(QStringLiteral("OpenYaccDialog"),
                     QStringLiteral("Yacc Source Files (*.y)|*.y")),
      SaveLexDialog(QStringLiteral("SaveLexDialog"), QStringLiteral("Lex Source Files (*.l)|*.l")),
      SaveYaccDialog(QStringLiteral("SaveYaccDialog"),
                     QStringLiteral("Yacc Source Files (*.y)|*.y")) {
  if (!ZarnMainForm) ZarnMainForm = this;
  InitZarnResources();
  CreateControls();
  CommandExec = std::make_unique<TLMDStarter>(this);
  CommandExec->StartOption = soSW_HIDE;
  CommandExec->Wait = true;
  LMDIniCtrl = std::make_unique<TLMDIniCtrl>(QStringLiteral("Software\\Zarn"));
  WireHandlers();
  Features = std::make_unique<TFeatureHost>(*this);
  Features->Build();
  Guard([this] { FormCreate(this); });
}

TZarnMainForm::~TZarnMainForm() {
  // The features go before the controls they are attached to.
  Features.reset();
  // The scanners go before the editors that use them.
  MemoLex->SetSyntaxParser(nullptr);
  MemoYacc->SetSyntaxParser(nullptr);
  if (ZarnMainForm == this) ZarnMainForm = nullptr;
}

void TZarnMainForm::CreateControls() {
  setObjectName(QStringLiteral("ZarnMainForm"));
  setWindowTitle(QStringLiteral("ZARN 2.0 - GUI for Lexx and Yacc with Delphi"));
  QFont FormFont(QStringLiteral("Arial"));
  FormFont.setPixelSize(11);
  setFont(FormFont);
  for (const char* File : ImageFiles)
    ImageList1.append(QIcon(QStringLiteral(":/images/") + QLatin1String(File)));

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
  PageControl1->setCurrentWidget(SheetLex);
  MemoLex->setFocus();
  // The designed client area is not imposed: like a window placed by the system, the first
  // window takes a share of the screen it opens on.
  if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
    const QSize Available = Screen->availableSize();
    resize(qMax(415, Available.width() * 2 / 3), qMax(428, Available.height() * 2 / 3));
  }

  OpenLexDialog.SetFileName(QString());
  LexSlot.Attach({SheetLex, MemoLex, &OpenLexDialog, &SaveLexDialog, SaveLexButton, Save1,
                  QStringLiteral("lex"), MemoLexMsg, LexVerbose, LexOptimize, CompileLexButton,
                  true});
  YaccSlot.Attach({SheetYacc, MemoYacc, &OpenYaccDialog, &SaveYaccDialog, SaveYaccButton, Save1,
                   QStringLiteral("yacc"), MemoYaccMsg, Verbose, Debug, CompileYaccButton, false});
}

void TZarnMainForm::CreateMenu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  setMenuBar(MainMenu1);

  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  New1 = AddMenuItem(File1, "New1", "&New", {QKeySequence(Qt::CTRL | Qt::Key_N)});
  Open1 = AddMenuItem(File1, "Open1", "&Open", {QKeySequence(Qt::CTRL | Qt::Key_O)});
  Save1 = AddMenuItem(File1, "Save1", "&Save", {QKeySequence(Qt::CTRL | Qt::Key_S)});
  Save1->setEnabled(false);
  SaveAs1 = AddMenuItem(File1, "SaveAs1", "Save &As...");
  N5 = AddMenuSeparator(File1, "N5");
  Compile1 = AddMenuItem(File1, "Compile1", "&Compile", {QKeySequence(Qt::CTRL | Qt::Key_F9)});
  N6 = AddMenuSeparator(File1, "N6");
  Options2 = AddMenuItem(File1, "Options2", "Options...");

  Options1 = MainMenu1->addMenu(QStringLiteral("&Lex"));
  Options1->setObjectName(QStringLiteral("Options1"));
  LexCompile = AddMenuItem(Options1, "LexCompile", "&Compile");
  N3 = AddMenuSeparator(Options1, "N3");
  Verbose1 = AddMenuItem(Options1, "Verbose1", "&Verbose", {}, true);
  Optimize1 = AddMenuItem(Options1, "Optimize1", "&Optimize", {}, true);

  YaccOptions1 = MainMenu1->addMenu(QStringLiteral("&Yacc"));
  YaccOptions1->setObjectName(QStringLiteral("YaccOptions1"));
  YaccCompile = AddMenuItem(YaccOptions1, "YaccCompile", "&Compile");
  N4 = AddMenuSeparator(YaccOptions1, "N4");
  Verbose2 = AddMenuItem(YaccOptions1, "Verbose2", "&Verbose", {}, true);
  Debug1 = AddMenuItem(YaccOptions1, "Debug1", "&Debug", {}, true);
}

void TZarnMainForm::WireHandlers() {
  // Each control calls its handler through the error report, so an error stops the handler and
  // is shown, and the window stays usable.
  const auto On = [this](auto* Control, auto Signal, void (TZarnMainForm::*Handler)(QObject*)) {
    connect(Control, Signal, this,
            [this, Control, Handler] { Guard([&] { (this->*Handler)(Control); }); });
  };
  On(New1, &QAction::triggered, &TZarnMainForm::New1Click);
  On(Open1, &QAction::triggered, &TZarnMainForm::Open1Click);
  On(Save1, &QAction::triggered, &TZarnMainForm::Save1Click);
  On(SaveAs1, &QAction::triggered, &TZarnMainForm::SaveAs1Click);
  On(Compile1, &QAction::triggered, &TZarnMainForm::Compile1Click);
  On(Options2, &QAction::triggered, &TZarnMainForm::Options2Click);
  On(LexCompile, &QAction::triggered, &TZarnMainForm::LexCompileClick);
  On(YaccCompile, &QAction::triggered, &TZarnMainForm::YaccCompileClick);
  for (QAction* Item : {Verbose1, Optimize1, Verbose2, Debug1})
    On(Item, &QAction::triggered, &TZarnMainForm::OptionItemClick);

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
  On(PageControl1, &QTabWidget::currentChanged, &TZarnMainForm::PageControl1Change);
}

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

void TZarnMainForm::FormClose(QObject*) {
  SaveEditorSettings();
  Features->SaveSettings();
}

void TZarnMainForm::closeEvent(QCloseEvent* Event) {
  bool CanClose = true;
  if (!Guard([&] { FormCloseQuery(this, CanClose); })) CanClose = false;
  if (!CanClose) {
    Event->ignore();
    return;
  }
  // A settings store that cannot be written is reported (once), and the close goes on.
  if (Guard([&] { FormClose(this); })) Guard([&] { Features->SaveWorkbenchSettings(); });
  Event->accept();
}
