/*
 * Runs the parser of the Yacc page's grammar on the Run panel's input and shows the recorded parse
 * as a tree, a list of steps and the stack after a chosen step. Refresh copies the sources and
 * input on the window's thread, a worker builds and runs the parser, and Show receives the
 * resulting snapshot back on the window's thread. One reading runs at a time: a newer request
 * cancels it through FCancel and sets FAgain, so that Show starts the next. The views share the
 * snapshot, and FFollowing keeps the links between tree and caret from answering each other.
 * SaveTree writes the snapshot that is shown as a picture or as text.
 */
#include "ParseTreeFeature.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTextBlock>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include "AppDir.h"
#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "FpcBuild.h"
#include "GeneratorCheck.h"
#include "PanelKeys.h"
#include "ParseTreeText.h"
#include "RunFeature.h"
#include "RunPanel.h"
#include "ZarnMain.h"

namespace {

// The program's run on each input: the Run panel's programs get no more.
constexpr int RunTimeoutMs = 10000;

// Gives the page's text as bytes in its own encoding, Latin-1 or else UTF-8. Characters that
// Latin-1 lacks do not survive the first conversion.
QByteArray SlotBytes(const TDocumentSlot& Slot) {
  const QString Text = Slot.Memo->text();
  return Slot.Encoding == TTextEncoding::teLatin1 ? Text.toLatin1() : Text.toUtf8();
}

// The steps as a lazy list.
class TStepsModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  // The reset brackets the change because every row may differ. Only the pointer is taken, and a
  // row's text is made when the view asks for it.
  void SetSnapshot(std::shared_ptr<const TParseSnapshot> Snapshot) {
    beginResetModel();
    FSnapshot = std::move(Snapshot);
    endResetModel();
  }
  int rowCount(const QModelIndex& Parent = {}) const override {
    // A list has no rows below a row, and a snapshot without a model counts as empty because
    // StepText needs the model's tables.
    if (Parent.isValid() || !FSnapshot || !FSnapshot->Model) return 0;
    return static_cast<int>(FSnapshot->Outcome.Result.Steps.size());
  }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole || !FSnapshot || !FSnapshot->Model) return {};
    const auto& Steps = FSnapshot->Outcome.Result.Steps;
    if (Index.row() < 0 || Index.row() >= static_cast<int>(Steps.size())) return {};
    return QStringLiteral("%1. ").arg(Index.row() + 1) +
           QString::fromStdString(StepText(FSnapshot->Model->Tables(), FSnapshot->Outcome.Tokens,
                                           Steps[static_cast<size_t>(Index.row())]));
  }

 private:
  std::shared_ptr<const TParseSnapshot> FSnapshot;
};

// The character index in Edit of a place in the input (bytes of its line, from 1).
int InputPosition(const QPlainTextEdit& Edit, const TParseToken& Token) {
  const TInputPlace Place = Token.Place;
  const QTextBlock Block = Edit.document()->findBlockByNumber(Place.Line - 1);
  // The input may have been edited since the run, so the token's line can be gone; callers must
  // check for -1.
  if (!Block.isValid()) return -1;
  const QByteArray Line = Block.text().toUtf8();
  // A column past the end of a line that has since become shorter is pulled back to the line's
  // end.
  const int Bytes = std::clamp(Place.Column.Value, 0, static_cast<int>(Line.size()));
  // The bytes before the token are decoded again to count characters. On the line "é+1" a column
  // value of 2 takes the two bytes of "é", which is one character, so the result is the block's
  // position plus 1.
  return Block.position() + static_cast<int>(QString::fromUtf8(Line.left(Bytes)).size());
}

}  // namespace

// Replaces the whole tree. The top nodes are worked out once here, since index() and rowCount()
// need them for every request about the root level.
void TParseTreeModel::SetSnapshot(std::shared_ptr<const TParseSnapshot> Snapshot) {
  beginResetModel();
  FSnapshot = std::move(Snapshot);
  FTops = FSnapshot && FSnapshot->Model ? FSnapshot->Outcome.Result.Tops() : std::vector<int>{};
  endResetModel();
}

// Each index carries its node's number as the internal id, so going from an index to a node needs
// no search. An invalid index, which stands for the root, gives -1.
int TParseTreeModel::NodeOf(const QModelIndex& Index) const {
  return Index.isValid() ? static_cast<int>(Index.internalId()) : -1;
}

// Makes the same index that index() would make for the node, using the row kept in the snapshot.
// The two must agree, or the view would treat one node as two different items.
QModelIndex TParseTreeModel::IndexOfNode(int Node) const {
  if (!FSnapshot || Node < 0 || Node >= static_cast<int>(FSnapshot->Row.size())) return {};
  return createIndex(FSnapshot->Row[static_cast<size_t>(Node)], 0, static_cast<quintptr>(Node));
}

QModelIndex TParseTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (!FSnapshot || Column != 0 || Row < 0) return {};
  // An invalid parent means the root level, whose children are the top nodes; otherwise they are
  // the node's own children.
  const std::vector<int>& Children =
      Parent.isValid()
          ? FSnapshot->Outcome.Result.Nodes[static_cast<size_t>(NodeOf(Parent))].Children
          : FTops;
  if (Row >= static_cast<int>(Children.size())) return {};
  return createIndex(Row, 0, static_cast<quintptr>(Children[static_cast<size_t>(Row)]));
}

QModelIndex TParseTreeModel::parent(const QModelIndex& Child) const {
  const int Node = NodeOf(Child);
  if (!FSnapshot || Node < 0) return {};
  // A top node's parent is stored as -1, which IndexOfNode turns into the invalid index that Qt
  // expects for the root.
  return IndexOfNode(FSnapshot->Parent[static_cast<size_t>(Node)]);
}

int TParseTreeModel::rowCount(const QModelIndex& Parent) const {
  if (!FSnapshot) return 0;
  if (!Parent.isValid()) return static_cast<int>(FTops.size());
  return static_cast<int>(
      FSnapshot->Outcome.Result.Nodes[static_cast<size_t>(NodeOf(Parent))].Children.size());
}

QVariant TParseTreeModel::data(const QModelIndex& Index, int Role) const {
  const int Node = NodeOf(Index);
  if (!FSnapshot || !FSnapshot->Model || Node < 0) return {};
  const TParseNode& N = FSnapshot->Outcome.Result.Nodes[static_cast<size_t>(Node)];
  // The line is composed on request, so a large tree costs text only for the rows the view asks
  // about.
  if (Role == Qt::DisplayRole)
    return QString::fromStdString(NodeLine(FSnapshot->Model->Tables(), FSnapshot->Outcome.Tokens,
                                           FSnapshot->Model->Rules(), N));
  // A node that is both an error and the place of a conflict is shown in red, as the error is
  // tested first.
  if (Role == Qt::ForegroundRole && (N.Conflict >= 0 || N.IsError()))
    return QColor(N.IsError() ? Qt::red : Qt::darkMagenta);
  return {};
}

TParseTreePanel::TParseTreePanel(QWidget* Parent) : QDockWidget(Parent) {
  // TPanelLayoutFeature finds the dock by this name, and Qt's saved window state refers to it too,
  // so changing it loses the panel's place.
  setObjectName(QStringLiteral("ParseTreePanel"));
  setWindowTitle(QStringLiteral("Parse Tree"));
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(2, 2, 2, 2);
  StatusLabel = new QLabel(Body);
  StatusLabel->setObjectName(QStringLiteral("ParseTreeStatus"));
  StatusLabel->setWordWrap(true);
  Layout->addWidget(StatusLabel);
  auto* Split = new QSplitter(Qt::Horizontal, Body);
  TreeView = new QTreeView(Split);
  TreeView->setObjectName(QStringLiteral("ParseTreeView"));
  TreeView->setHeaderHidden(true);
  TreeView->setUniformRowHeights(true);  // rows laid out without asking each one
  Model = new TParseTreeModel(TreeView);
  TreeView->setModel(Model);
  auto* Right = new QWidget(Split);
  auto* RightLayout = new QVBoxLayout(Right);
  RightLayout->setContentsMargins(0, 0, 0, 0);
  StepsView = new QListView(Right);
  StepsView->setObjectName(QStringLiteral("ParseStepsView"));
  StepsView->setUniformItemSizes(true);
  // Show casts this view's model to TStepsModel without a check, so the view must keep this kind
  // of model.
  StepsView->setModel(new TStepsModel(StepsView));
  StackLabel = new QLabel(Right);
  StackLabel->setObjectName(QStringLiteral("ParseStack"));
  StackLabel->setWordWrap(true);
  StackLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  OtherLabel = new QLabel(Right);
  OtherLabel->setObjectName(QStringLiteral("ParseOtherStatus"));
  OtherLabel->setWordWrap(true);
  OtherView = new QTreeView(Right);
  OtherView->setObjectName(QStringLiteral("ParseOtherView"));
  OtherView->setHeaderHidden(true);
  OtherView->setUniformRowHeights(true);
  OtherModel = new TParseTreeModel(OtherView);
  OtherView->setModel(OtherModel);
  // The second reading belongs to a step with a conflict; ShowOtherReading shows and hides the
  // label and the tree together.
  OtherLabel->hide();
  OtherView->hide();
  RightLayout->addWidget(StepsView, 2);
  RightLayout->addWidget(StackLabel);
  RightLayout->addWidget(OtherLabel);
  RightLayout->addWidget(OtherView, 1);
  Layout->addWidget(Split, 1);
  setWidget(Body);
}

TParseTreeFeature::TParseTreeFeature(TFeatureHost& Owner) : TFeature(Owner) {
  // Ctrl+Shift+F9 is free in the window's menus and in the editors' keyboard map, beside the
  // run's F9 keys.
  QMenu* Menu = &Host.Menu(TFeatureMenu::fmRun);
  RunParseTree = AddMenuItem(Menu, "RunParseTree", "Parse &Tree",
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9)});
  RunSaveTree = AddMenuItem(Menu, "RunSaveTree", "Save Tr&ee...");
  Panel = Own(new TParseTreePanel(&Form));
  Host.AddDock(Panel, Qt::BottomDockWidgetArea);
  QAction* Item = Host.AddPanelItem("ParseTree1", "Parse T&ree");
  // The tree is the widget that takes the keyboard when the panel is opened or reached with F6.
  Host.Get<TPanelKeysFeature>().Add(*Panel, *Panel->TreeView, *Item);
  FGeneratorDir = FindGeneratorDir(AppDir);

  // Each start() sets the single-shot timer back to its full interval, so a run of keystrokes
  // leads to one reading after the last of them.
  FPause.setSingleShot(true);
  FPause.setInterval(PauseMs);
  connect(&FPause, &QTimer::timeout, this, [this] {
    // The panel may have been closed during the pause, and a closed panel starts no build or run.
    if (Panel->isVisible()) Refresh();
  });
  On(RunParseTree, [this] {
    Panel->show();
    Panel->raise();
    Refresh();
  });
  On(RunSaveTree, [this] { SaveTree(); });
  connect(Panel, &QDockWidget::visibilityChanged, this, [this](bool Shown) {
    // Opening the panel for the first time fills it without a command. Once a snapshot is there,
    // showing the panel again, for instance by choosing its tab, does not start another reading.
    if (Shown && !Panel->Model->Snapshot()) FPause.start();
  });
  connect(Panel->TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) { NodeChosen(Panel->Model->NodeOf(Current)); });
  connect(Panel->StepsView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) { StepChosen(Current.row()); });
  // The input: the tree follows a pause in the typing; the caret selects the leaf it is in.
  if (TRunPanel* Run = RunPanel()) {
    connect(Run->InputEdit, &QPlainTextEdit::textChanged, this, [this] {
      if (Panel->isVisible()) FPause.start();
    });
    connect(Run->InputEdit, &QPlainTextEdit::cursorPositionChanged, this,
            &TParseTreeFeature::CaretMoved);
  }
  // The sources: a change marks the tree out of date; the next reading rebuilds first.
  for (TDocumentSlot* Slot : {&Form.YaccSlot, &Form.LexSlot})
    connect(Slot->Memo, &TDCMemo::OnChange, this, [this] {
      if (!Panel->isVisible()) return;
      FPause.start();
    });
}

// The worker has its own share of the flag, so the request to stop still reaches it after this
// object is gone. Its result is then dropped through the QPointer.
TParseTreeFeature::~TParseTreeFeature() {
  if (FCancel) *FCancel = true;
}

// Gives null when the run feature is not there, so each caller checks before it touches the input
// field.
TRunPanel* TParseTreeFeature::RunPanel() const {
  TRunFeature* Run = Host.Find<TRunFeature>();
  return Run ? Run->RunPanel : nullptr;
}

// Collects what the parser is built from, as copies that a worker can use while the user goes on
// typing.
TParseSources TParseTreeFeature::Sources() const {
  TParseSources S;
  S.GeneratorDir = FGeneratorDir;
  S.GrammarFile = Form.YaccSlot.FileName();
  S.Grammar = SlotBytes(Form.YaccSlot);
  // The Lex page's scanner when the grammar names its unit (an include or a uses clause).
  const QString Lex = Form.LexSlot.FileName();
  if (!Lex.isEmpty()) {
    QString Base = FilePart(Lex);
    // For "calc.l" the base is "calc". A name without a dot is kept whole, because left(-1)
    // returns the entire string.
    Base = Base.left(Base.lastIndexOf(QLatin1Char('.')));
    // The name is looked for anywhere in the grammar's text and in any case, not only in a
    // particular clause.
    if (!Base.isEmpty() && QString::fromUtf8(S.Grammar).contains(Base, Qt::CaseInsensitive)) {
      S.ScannerFile = Lex;
      S.Scanner = SlotBytes(Form.LexSlot);
    }
  }
  return S;
}

// Starts a reading of the current input, or asks for one to follow when a reading is under way.
// The widgets are read here, before the thread starts, because Qt allows them to be used only on
// the window's thread.
void TParseTreeFeature::Refresh() {
  // A reading now makes a pending one moot.
  FPause.stop();
  if (FBusy) {
    // The reading going on is for an input or sources that are no more: it ends at once, and
    // this one follows it.
    if (FCancel) *FCancel = true;
    FAgain = true;
    return;
  }
  TRunPanel* Run = RunPanel();
  if (!Run) return;
  const TParseSources S = Sources();
  const QByteArray Input = Run->InputEdit->toPlainText().toUtf8();
  // The parser is built again only when the stamp of its sources has changed; a change of the
  // input alone just runs the parser already built.
  const bool Rebuild = !FBuild || FBuild->Stamp != ParseSourcesStamp(S);
  if (Rebuild && Panel->Model->Snapshot())
    Panel->StatusLabel->setText(Panel->StatusLabel->text() +
                                QStringLiteral(" (out of date: building)"));
  else
    Panel->StatusLabel->setText(QStringLiteral("Reading the input..."));
  FBusy = true;
  // Each reading gets a flag of its own, so cancelling one cannot stop the reading that follows
  // it.
  FCancel = std::make_shared<std::atomic<bool>>(false);
  const quint64 Generation = ++FGeneration;
  // A grammar that has no file name yet is built in the folder for "untitled.y".
  const QString Folder =
      BuildFolder(S.GrammarFile.isEmpty() ? QStringLiteral("untitled.y") : S.GrammarFile) +
      QStringLiteral("parse/");
  auto Build = Rebuild ? nullptr : FBuild;
  auto Model = Rebuild ? nullptr : FModel;
  auto Cancel = FCancel;
  // The feature may be destroyed while the worker runs, and the QPointer turns null when that
  // happens.
  QPointer<TParseTreeFeature> Self(this);
  // The sources, folder and input are captured by value, so the worker shares no changing state
  // with the window apart from the atomic flag. The lambda is mutable because it fills in its own
  // copies of Build and Model.
  QThread* Worker = QThread::create([=]() mutable {
    auto Snapshot = std::make_shared<TParseSnapshot>();
    if (!Build) {
      Build = std::make_shared<const TParserBuild>(BuildParser(S, Folder, Cancel.get()));
      if (Build->Ok())
        Model = std::make_shared<const TParserModel>(Build->Listing, Build->Unit, Build->Grammar);
    }
    Snapshot->Build = Build;
    if (!Build->Ok()) {
      Snapshot->Problem = QStringLiteral("The parser cannot be built: ") + Build->Problem;
    } else if (!Model->Error().empty()) {
      Snapshot->Problem = QString::fromStdString(Model->Error());
    } else {
      const TParserRun Run = RunParser(*Build, Input, RunTimeoutMs, Cancel.get());
      if (Run.Status == TParserRun::prNotStarted) {
        // The snapshot's model stays null here, as it does when the build or the model fails, and
        // that is how Show knows to keep the old tree.
        Snapshot->Problem = Run.Problem;
      } else {
        const TParseRecord Record = ReadParseRecord(
            std::string_view(Run.Record.constData(), static_cast<size_t>(Run.Record.size())));
        Snapshot->Model = Model;
        Snapshot->Outcome = Model->Read(Record);
        if (Record.Parses == 0)
          Snapshot->Problem =
              QStringLiteral("The program never called yyparse (%1)").arg(Run.StatusText());
        else if (!Record.Returned)
          Snapshot->RunStatus = QStringLiteral("the program ended in the middle of the parse: ") +
                                Run.StatusText() + QStringLiteral("; the trees it had built");
        const auto& Nodes = Snapshot->Outcome.Result.Nodes;
        // The children lists are turned round so that the tree model can find a parent and a row
        // without searching. If node 5 has the children 2 and 4, both get parent 5, with rows 0
        // and 1; a node that is no one's child keeps -1.
        Snapshot->Parent.assign(Nodes.size(), -1);
        Snapshot->Row.assign(Nodes.size(), 0);
        for (size_t N = 0; N < Nodes.size(); ++N)
          for (size_t C = 0; C < Nodes[N].Children.size(); ++C) {
            Snapshot->Parent[static_cast<size_t>(Nodes[N].Children[C])] = static_cast<int>(N);
            Snapshot->Row[static_cast<size_t>(Nodes[N].Children[C])] = static_cast<int>(C);
          }
        // Top nodes appear in no children list, so their rows come from their order among the
        // tops, the same order index() uses for the root level.
        const std::vector<int> Tops = Snapshot->Outcome.Result.Tops();
        for (size_t T = 0; T < Tops.size(); ++T)
          Snapshot->Row[static_cast<size_t>(Tops[T])] = static_cast<int>(T);
        // Leads from a token to its leaf for CaretMoved. A token that has no leaf in the trees
        // keeps -1.
        Snapshot->LeafOfToken.assign(Snapshot->Outcome.Tokens.size(), -1);
        for (size_t N = 0; N < Nodes.size(); ++N)
          if (Nodes[N].Token >= 0)
            Snapshot->LeafOfToken[static_cast<size_t>(Nodes[N].Token)] = static_cast<int>(N);
      }
    }
    // The call is queued on the application object, so it runs on the window's thread and does not
    // depend on the feature still being there. Self is tested inside that call, on the thread
    // where the feature lives, and not in the worker.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [Self, Snapshot, Generation] {
          if (Self) Self->Show(Snapshot, Generation);
        },
        Qt::QueuedConnection);
  });
  // Nothing else keeps the thread object, so it deletes itself once it has finished.
  connect(Worker, &QThread::finished, Worker, &QObject::deleteLater);
  Worker->start();
}

void TParseTreeFeature::Show(std::shared_ptr<TParseSnapshot> Snapshot, quint64 Generation) {
  // A result counts only when it carries the number of the latest reading.
  if (Generation != FGeneration) return;
  FBusy = false;
  if (Snapshot->Build && Snapshot->Build->Ok()) {
    FBuild = Snapshot->Build;
    if (Snapshot->Model) FModel = Snapshot->Model;
  }
  // A reading that was ended for a newer one is not shown: the newer one follows.
  if (FAgain) {
    FAgain = false;
    Refresh();
    return;
  }
  if (!Snapshot->Model) {
    // No tree: the old one stays, marked out of date.
    Panel->StatusLabel->setText(Snapshot->Problem +
                                (Panel->Model->Snapshot()
                                     ? QStringLiteral(" (the tree below is out of date)")
                                     : QString()));
  } else {
    // Both views get the same snapshot, so a step's node number is also valid in the tree.
    Panel->Model->SetSnapshot(Snapshot);
    static_cast<TStepsModel*>(Panel->StepsView->model())->SetSnapshot(Snapshot);
    const TParseResult& R = Snapshot->Outcome.Result;
    QString Status = R.Accepted && R.Errors == 0 ? QStringLiteral("Accepted")
                     : R.Accepted ? QStringLiteral("Accepted after %1 syntax errors").arg(R.Errors)
                                  : QStringLiteral("Not accepted");
    Status += QStringLiteral(": %1 tokens, %2 steps")
                  .arg(Snapshot->Outcome.Tokens.size())
                  .arg(R.Steps.size());
    if (!R.AbortReason.empty())
      Status += QStringLiteral("; ") + QString::fromStdString(R.AbortReason);
    if (!Snapshot->RunStatus.isEmpty()) Status += QStringLiteral("; ") + Snapshot->RunStatus;
    // Parted counts steps from 0 while the list numbers them from 1, so a value of 4 is reported
    // as step 5.
    if (Snapshot->Outcome.Parted >= 0)
      Status += QStringLiteral(
                    "; the program's own parse parts from the tables' at step %1 (an "
                    "action called yyabort, yyaccept, yyerror or yyerrok)")
                    .arg(Snapshot->Outcome.Parted + 1);
    if (R.FirstError >= 0) {
      const TParseToken& T = Snapshot->Outcome.Tokens[static_cast<size_t>(R.FirstError)];
      const QString Line = QStringLiteral("input:%1:%2: syntax error at %3")
                               .arg(T.Place.Line)
                               .arg(InputColumn(T))
                               .arg(QString::fromStdString(T.Symbol));
      Status += QStringLiteral("; ") + Line;
      // The error also goes to the Run panel's output as a note, in the same input:line:column
      // form.
      if (TRunPanel* Run = RunPanel()) Run->AppendLine(Line, TRunPanel::okNote);
    }
    Panel->StatusLabel->setText(Status);
    // A parse that ended early can leave many separate trees; these stay folded, and only a single
    // tree is opened to its upper levels.
    if (R.Tops().size() == 1) Panel->TreeView->expandToDepth(2);
    MarkError();
  }
  Q_EMIT TreeShown();
  if (FAgain) {
    FAgain = false;
    Refresh();
  }
}

// Underlines the first token in error in the input field, using the places of the snapshot shown.
void TParseTreeFeature::MarkError() {
  TRunPanel* Run = RunPanel();
  const TParseSnapshot* S = Panel->Model->Snapshot();
  if (!Run || !S) return;
  QList<QTextEdit::ExtraSelection> Marks;
  const int Error = S->Outcome.Result.FirstError;
  if (Error >= 0) {
    const TParseToken& T = S->Outcome.Tokens[static_cast<size_t>(Error)];
    const int At = InputPosition(*Run->InputEdit, T);
    if (At >= 0) {
      QTextEdit::ExtraSelection Mark;
      Mark.cursor = QTextCursor(Run->InputEdit->document());
      Mark.cursor.setPosition(At);
      // A token without text still asks for one character, since an empty selection would show no
      // underline.
      Mark.cursor.setPosition(
          At + std::max<int>(1, static_cast<int>(QString::fromUtf8(T.Text.c_str()).size())),
          QTextCursor::KeepAnchor);
      Mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      Mark.format.setUnderlineColor(Qt::red);
      Marks << Mark;
    }
  }
  // This is set even when the list is empty, which removes the mark of an earlier reading.
  Run->InputEdit->setExtraSelections(Marks);
}

void TParseTreeFeature::NodeChosen(int Node) {
  const TParseSnapshot* S = Panel->Model->Snapshot();
  if (FFollowing || !S || !S->Model || Node < 0) return;
  // NodeShown moves the input's caret, which calls CaretMoved at once. Without the flag that would
  // select the leaf under the caret in place of the node the user chose.
  FFollowing = true;
  NodeShown(*S, Node);
  FFollowing = false;
}

void TParseTreeFeature::NodeShown(const TParseSnapshot& Shown, int Node) {
  const TParseSnapshot* S = &Shown;
  const TParseNode& N = S->Outcome.Result.Nodes[static_cast<size_t>(Node)];
  // The alternative on the Yacc page.
  if (N.Rule >= 0 && N.Rule < static_cast<int>(S->Model->Rules().size())) {
    const TSourcePlace& P = S->Model->Rules()[static_cast<size_t>(N.Rule)];
    // Only an alternative with a known place in the grammar is selected; lines count from 1, so 0
    // or less means none.
    if (P.Line > 0) {
      Form.PageControl1->setCurrentWidget(Form.YaccSlot.Page);
      Form.MemoYacc->setSelection(P.Line - 1, P.Column - 1, P.EndLine - 1, P.EndColumn);
    }
  }
  // The input it covers.
  TRunPanel* Run = RunPanel();
  // A node that covers no tokens, as one for an empty alternative does, leaves the input's
  // selection alone.
  if (Run && N.FirstToken >= 0) {
    const TParseToken& First = S->Outcome.Tokens[static_cast<size_t>(N.FirstToken)];
    const TParseToken& Last = S->Outcome.Tokens[static_cast<size_t>(N.LastToken)];
    const int From = InputPosition(*Run->InputEdit, First);
    const int To = InputPosition(*Run->InputEdit, Last);
    if (From >= 0 && To >= 0) {
      QTextCursor Cursor(Run->InputEdit->document());
      Cursor.setPosition(From);
      // The selection runs from the start of the first token to the end of the last one's text, so
      // the spaces between them are included.
      Cursor.setPosition(To + static_cast<int>(QString::fromStdString(Last.Text).size()),
                         QTextCursor::KeepAnchor);
      Run->InputEdit->setTextCursor(Cursor);
    }
  }
}

void TParseTreeFeature::StepChosen(int Step) {
  const TParseSnapshot* S = Panel->Model->Snapshot();
  if (!S || !S->Model || Step < 0) return;
  const auto& Steps = S->Outcome.Result.Steps;
  // The stack after the step: the states and symbols, replayed from the start.
  std::vector<std::pair<int, std::string>> Stack{{0, ""}};
  for (int I = 0; I <= Step && I < static_cast<int>(Steps.size()); ++I) {
    const TParseStep& P = Steps[static_cast<size_t>(I)];
    switch (P.Kind) {
      case TStepKind::skShift:
        Stack.emplace_back(P.Target, S->Outcome.Tokens[static_cast<size_t>(P.Token)].Symbol);
        break;
      case TStepKind::skReduce:
        // Removes one entry for each symbol popped, but not the bottom one. With four entries and
        // three popped, one is left and the new state goes on top of it; an empty alternative pops
        // nothing.
        Stack.resize(Stack.size() -
                     std::min<size_t>(Stack.size() - 1, static_cast<size_t>(P.Popped)));
        Stack.emplace_back(P.Target, S->Outcome.Result.Nodes[static_cast<size_t>(P.Node)].Symbol);
        break;
      case TStepKind::skErrorPop:
        if (Stack.size() > 1) Stack.pop_back();
        break;
      case TStepKind::skErrorShift:
        Stack.emplace_back(P.Target, "error");
        break;
      default:
        break;
    }
  }
  QString Text = QStringLiteral("Stack:");
  // A shift of NUM to state 3 from the start reads "Stack: 0 NUM 3": each symbol is followed by
  // the state it led to.
  for (const auto& [State, Symbol] : Stack)
    Text += Symbol.empty()
                ? QStringLiteral(" %1").arg(State)
                : QStringLiteral(" %1 %2").arg(QString::fromStdString(Symbol)).arg(State);
  Panel->StackLabel->setText(Text);
  const TParseStep& P = Steps[static_cast<size_t>(Step)];
  ShowOtherReading(*S, Step);
  if (P.Node >= 0) {
    const QModelIndex Index = Panel->Model->IndexOfNode(P.Node);
    // Selecting the node goes on through NodeChosen, so choosing a step also selects the node's
    // alternative in the grammar and its text in the input.
    if (Index.isValid()) Panel->TreeView->setCurrentIndex(Index);
  }
}

// For a step where the tables had a conflict, works out how the parse would have gone with the
// other action and shows it beside the steps. For other steps it hides that part.
void TParseTreeFeature::ShowOtherReading(const TParseSnapshot& S, int Step) {
  const TParseStep& P = S.Outcome.Result.Steps[static_cast<size_t>(Step)];
  const bool At = P.Conflict >= 0;
  Panel->OtherLabel->setVisible(At);
  Panel->OtherView->setVisible(At);
  if (!At) {
    // Letting go of the snapshot frees the other reading's trees as soon as they are hidden.
    Panel->OtherModel->SetSnapshot(nullptr);
    return;
  }
  // This snapshot is made for the second tree only. It gets the model, tokens, result, parents and
  // rows that TParseTreeModel reads; LeafOfToken stays empty, since the caret follows only the
  // main tree.
  auto Other = std::make_shared<TParseSnapshot>();
  Other->Model = S.Model;
  Other->Outcome.Tokens = S.Outcome.Tokens;
  Other->Outcome.Result = OtherReading(S.Model->Tables(), S.Outcome.Tokens, S.Outcome.Result, Step);
  const TParseResult& R = Other->Outcome.Result;
  Other->Parent.assign(R.Nodes.size(), -1);
  Other->Row.assign(R.Nodes.size(), 0);
  for (size_t N = 0; N < R.Nodes.size(); ++N)
    for (size_t C = 0; C < R.Nodes[N].Children.size(); ++C) {
      Other->Parent[static_cast<size_t>(R.Nodes[N].Children[C])] = static_cast<int>(N);
      Other->Row[static_cast<size_t>(R.Nodes[N].Children[C])] = static_cast<int>(C);
    }
  // As in the worker, the rows of the top nodes must match their order in Tops().
  const std::vector<int> Tops = R.Tops();
  for (size_t T = 0; T < Tops.size(); ++T)
    Other->Row[static_cast<size_t>(Tops[T])] = static_cast<int>(T);
  QString Text = QString::fromStdString(ConflictNote(S.Model->Listing(), P.Conflict)) +
                 QStringLiteral(". The other action reads: ");
  if (R.Accepted) {
    Text += QStringLiteral("accepted, as below");
  } else if (R.FirstError >= 0) {
    const TParseToken& T = S.Outcome.Tokens[static_cast<size_t>(R.FirstError)];
    Text += QStringLiteral("a syntax error at %1 (input:%2:%3); the trees up to it below")
                .arg(QString::fromStdString(T.Symbol))
                .arg(T.Place.Line)
                .arg(InputColumn(T));
  } else {
    Text += QStringLiteral("not accepted: ") + QString::fromStdString(R.AbortReason);
  }
  Panel->OtherLabel->setText(Text);
  Panel->OtherModel->SetSnapshot(Other);
  Panel->OtherView->expandToDepth(2);
}

// Selects the leaf of the token the caret is in or after, so that moving through the input also
// moves through the tree.
void TParseTreeFeature::CaretMoved() {
  TRunPanel* Run = RunPanel();
  const TParseSnapshot* S = Panel->Model->Snapshot();
  if (FFollowing || !Run || !S || !S->Model || !Panel->isVisible()) return;
  const QTextCursor Cursor = Run->InputEdit->textCursor();
  const QTextBlock Block = Cursor.block();
  const int Line = Block.blockNumber() + 1;
  // Token columns count bytes, so the text before the caret is measured in UTF-8. With the caret
  // just after a leading "é", one character is two bytes and the column is 3.
  const int Column =
      static_cast<int>(Block.text().left(Cursor.positionInBlock()).toUtf8().size()) + 1;
  // The last token that starts at or before the caret, on its line.
  const auto& Tokens = S->Outcome.Tokens;
  int Found = -1;
  for (size_t I = 0; I < Tokens.size(); ++I) {
    const TInputPlace P = Tokens[I].Place;
    // The tokens are in input order, so the search can end at the first one that starts after the
    // caret.
    if (P.Line > Line || (P.Line == Line && P.Column.OneBased() > Column)) break;
    // Number 0 is what a yacc scanner returns at the end of the input, which is no text the caret
    // could be in.
    if (P.Line == Line && Tokens[I].Number != 0) Found = static_cast<int>(I);
  }
  if (Found < 0 || S->LeafOfToken[static_cast<size_t>(Found)] < 0) return;
  // Selecting the leaf calls NodeChosen, which would otherwise select the token's text and so move
  // the caret the user has just placed.
  FFollowing = true;
  Panel->TreeView->setCurrentIndex(
      Panel->Model->IndexOfNode(S->LeafOfToken[static_cast<size_t>(Found)]));
  FFollowing = false;
}

namespace {

// A picture of the trees: each leaf a column of its own in the input's order, an inner node
// centred over its children, a level a row.
struct TTreeDrawing {
  // Both lists are indexed by node number, as Nodes is.
  std::vector<QPointF> At;
  std::vector<QString> Label;
  QSizeF Size;
};

// Computes a place and a label for each node under the tops. Children are placed before their
// parent, because the parent's x comes from theirs.
TTreeDrawing LayOut(const TParseSnapshot& S, const QFontMetrics& Metrics) {
  const auto& Nodes = S.Outcome.Result.Nodes;
  TTreeDrawing D;
  D.At.assign(Nodes.size(), {});
  D.Label.resize(Nodes.size());
  const double RowHeight = Metrics.height() * 3.0;
  double NextX = 0;
  double Bottom = 0;
  // Post-order without recursion.
  std::vector<std::pair<int, size_t>> Visit;
  for (const int Top : S.Outcome.Result.Tops()) {
    Visit.push_back({Top, 0});
    while (!Visit.empty()) {
      // Next is a reference into the stack's entry, so raising it records which child comes next
      // when the walk returns to this node.
      auto& [Node, Next] = Visit.back();
      const TParseNode& N = Nodes[static_cast<size_t>(Node)];
      // The stack holds the path from the top node to this one, so its size gives the depth: a top
      // node is alone on it and has depth 0.
      const int Depth = static_cast<int>(Visit.size()) - 1;
      if (Next < N.Children.size()) {
        // The child is read and Next raised before the entry is added. Adding may move the
        // vector's storage and leave Node and Next dangling, so the loop starts over at once.
        Visit.push_back({N.Children[Next++], 0});
        continue;
      }
      // An inner node shows its symbol and a leaf shows the text read, or its symbol when the
      // token has none. A node with neither rule nor token is labelled as an error.
      const QString Text =
          N.Rule >= 0 ? QString::fromStdString(N.Symbol)
          : N.Token >= 0
              ? QString::fromStdString(S.Outcome.Tokens[static_cast<size_t>(N.Token)].HasText
                                           ? S.Outcome.Tokens[static_cast<size_t>(N.Token)].Text
                                           : N.Symbol)
              : QStringLiteral("error");
      D.Label[static_cast<size_t>(Node)] = Text;
      // The 16 units of room are 8 more than Paint adds to its box, which leaves a gap between
      // neighbouring leaves.
      const double Width = Metrics.horizontalAdvance(Text) + 16;
      double X;
      if (N.Children.empty()) {
        X = NextX + Width / 2;
        NextX += Width;
      } else {
        // Two leaves 24 and 40 wide have their centres at 12 and 44, so their parent stands at 28.
        X = (D.At[static_cast<size_t>(N.Children.front())].x() +
             D.At[static_cast<size_t>(N.Children.back())].x()) /
            2;
        // A parent wider than its children pushes the next free column to the right, so that later
        // leaves start beyond its box.
        NextX = std::max(NextX, X + Width / 2);
      }
      D.At[static_cast<size_t>(Node)] = {X, RowHeight * (Depth + 0.5)};
      Bottom = std::max(Bottom, RowHeight * (Depth + 1));
      Visit.pop_back();
    }
  }
  D.Size = {NextX + 8, Bottom + 8};
  return D;
}

void Paint(QPainter& P, const TParseSnapshot& S, const TTreeDrawing& D) {
  P.setRenderHint(QPainter::Antialiasing);
  // A new QImage has undefined pixels, so the background is painted before anything else.
  P.fillRect(QRectF(QPointF(0, 0), D.Size), Qt::white);
  const auto& Nodes = S.Outcome.Result.Nodes;
  const QFontMetrics Metrics(P.font());
  P.setPen(Qt::gray);
  // The lines run from centre to centre and are drawn first, so that the filled boxes cover their
  // ends.
  for (size_t N = 0; N < Nodes.size(); ++N)
    for (const int C : Nodes[N].Children) P.drawLine(D.At[N], D.At[static_cast<size_t>(C)]);
  for (size_t N = 0; N < Nodes.size(); ++N) {
    if (D.Label[N].isEmpty()) continue;  // not part of the trees shown
    const double W = Metrics.horizontalAdvance(D.Label[N]) + 8;
    const QRectF Box(D.At[N].x() - W / 2, D.At[N].y() - Metrics.height() * 0.7, W,
                     Metrics.height() * 1.4);
    P.setPen(Nodes[N].Conflict >= 0 ? Qt::darkMagenta : Nodes[N].IsError() ? Qt::red : Qt::black);
    P.setBrush(Nodes[N].IsLeaf() ? QColor(0xe8, 0xf0, 0xff) : QColor(0xff, 0xff, 0xf0));
    P.drawRoundedRect(Box, 4, 4);
    P.drawText(Box, Qt::AlignCenter, D.Label[N]);
  }
}

}  // namespace

// Saves the tree shown, in the format that the chosen name's suffix asks for. A suffix other than
// svg or png, or none, gives text.
void TParseTreeFeature::SaveTree() {
  const TParseSnapshot* S = Panel->Model->Snapshot();
  if (!S || !S->Model) {
    Dialogs().MessageDlg({QStringLiteral("Save Tree"), QStringLiteral("There is no tree to save."),
                          TMsgDlgType::mtInformation, mbOK});
    return;
  }
  TFileRequest Request;
  Request.Kind = TFileRequest::fkSave;
  Request.Name = QStringLiteral("ParseTreeDialog");
  Request.Filter = QStringLiteral("Parse Trees (*.svg *.png *.txt)|*.svg;*.png;*.txt");
  Request.OverwritePrompt = true;
  if (!Dialogs().ExecuteFileDialog(Request)) return;
  const QString File = Request.FileName;
  const QString Kind = QFileInfo(File).suffix().toLower();
  const bool Picture = Kind == QLatin1String("svg") || Kind == QLatin1String("png");
  QString Problem;
  // The limit holds for pictures only; the text form takes a tree of any number of nodes.
  if (Picture && S->Outcome.Result.Nodes.size() > PictureNodeLimit) {
    Problem = QStringLiteral(
                  "The tree has %1 nodes, too many for a picture (at most %2): save it "
                  "as text (.txt).")
                  .arg(S->Outcome.Result.Nodes.size())
                  .arg(PictureNodeLimit);
  } else if (Kind == QLatin1String("svg")) {
    QSvgGenerator Svg;
    Svg.setFileName(File);
    const TTreeDrawing D = LayOut(*S, QFontMetrics(Panel->font()));
    // The size, view box and title must be set before painting begins, since QSvgGenerator refuses
    // changes to them while it is active.
    Svg.setSize(D.Size.toSize());
    Svg.setViewBox(QRectF(QPointF(0, 0), D.Size));
    Svg.setTitle(QStringLiteral("Parse tree"));
    QPainter P;
    if (!P.begin(&Svg)) {
      Problem = QStringLiteral("%1 cannot be written.").arg(File);
    } else {
      P.setFont(Panel->font());
      Paint(P, *S, LayOut(*S, QFontMetrics(P.font())));
      P.end();
    }
  } else if (Kind == QLatin1String("png")) {
    const TTreeDrawing D = LayOut(*S, QFontMetrics(Panel->font()));
    QImage Image(D.Size.toSize(), QImage::Format_RGB32);
    // QImage comes out null when the size is too large or its memory cannot be had, and a painter
    // cannot work on a null image.
    if (Image.isNull()) {
      Problem = QStringLiteral("The picture is too large: save the tree as text (.txt).");
    } else {
      QPainter P(&Image);
      P.setFont(Panel->font());
      Paint(P, *S, D);
      // The painter has to let go of the image before the image is saved.
      P.end();
      if (!Image.save(File, "PNG")) Problem = QStringLiteral("%1 cannot be written.").arg(File);
    }
  } else {
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile Out(File);
    const std::string Text =
        TreeText(S->Model->Tables(), S->Outcome.Tokens, S->Model->Rules(), S->Outcome.Result);
    // A short write counts as a failure too, and the steps stop at the first one that fails, so
    // errorString() tells of that one.
    if (!Out.open(QIODevice::WriteOnly) ||
        Out.write(Text.data(), static_cast<qint64>(Text.size())) !=
            static_cast<qint64>(Text.size()) ||
        !Out.flush() || !Out.commit())
      Problem = QStringLiteral("%1 cannot be written: %2").arg(File, Out.errorString());
  }
  if (!Problem.isEmpty())
    Dialogs().MessageDlg({QStringLiteral("Save Tree"), Problem, TMsgDlgType::mtError, mbOK});
}
