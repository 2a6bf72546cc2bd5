/*
 * Connects the grammar models and the conflict findings to two docks, and turns choices made in
 * those docks into caret jumps in the Lex and Yacc editors. The constructor builds the docks and
 * makes the signal connections; after that the work is driven by signals and by the save action.
 * Caret moves and model rebuilds lead to FollowCaret, while changed findings lead to TakeListing.
 * Drawing accepts the latest model even if it trails the text, but jumps and saved files ask for
 * the current one, since their positions and content must match the editor.
 */
#include "PicturesFeature.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

#include "ConflictsFeature.h"
#include "ConflictsPanel.h"
#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "GrammarConflicts.h"
#include "GrammarFeature.h"
#include "GrammarNavigation.h"
#include "MemoMarkers.h"
#include "PanelKeys.h"
#include "Railroad.h"
#include "StatesPanel.h"
#include "SyntaxDiagramPanel.h"
#include "ZarnMain.h"

namespace {

QString Text(const std::string& Value) {
  return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

// The model to draw from: the last one built (it follows the edits after their pause), or
// one read now when none was built yet.
TSnapshotPtr ModelOf(TGrammarModels& Models, TDocumentSlot& Slot) {
  TSnapshotPtr Latest = Models.Latest(Slot);
  return Latest ? Latest : Models.Current(Slot);
}

}  // namespace

// The base class comes first because the other initialisers go through Form and Host. The grammar
// and conflicts features must already be obtainable from the host here, and what they own is held
// by reference, so it has to outlive this object.
TPicturesFeature::TPicturesFeature(TFeatureHost& Owner)
    : TFeature(Owner),
      FLex(Form.LexSlot),
      FYacc(Form.YaccSlot),
      FModels(*Host.Get<TGrammarFeature>().GrammarModels),
      FNavigator(*Host.Get<TGrammarFeature>().GrammarNavigator),
      FConflicts(*Host.Get<TConflictsFeature>().Conflicts),
      FConflictsPanel(*Host.Get<TConflictsFeature>().ConflictsPanel) {
  TPanelKeysFeature& Keys = Host.Get<TPanelKeysFeature>();
  SyntaxDiagram1 = Host.AddPanelItem("SyntaxDiagram1", "S&yntax Diagram");
  DiagramPanel = Own(new TSyntaxDiagramPanel(&Form));
  Host.AddDock(DiagramPanel, Qt::RightDockWidgetArea);
  Keys.Add(*DiagramPanel, *DiagramPanel->View, *SyntaxDiagram1);
  States1 = Host.AddPanelItem("States1", "&States");
  StatesPanel = Own(new TStatesPanel(&Form));
  Host.AddDock(StatesPanel, Qt::RightDockWidgetArea);
  Keys.Add(*StatesPanel, *StatesPanel->List, *States1);
  AddMenuSeparator(&Host.Menu(TFeatureMenu::fmView), "PicturesSeparator");
  SaveSyntaxDiagrams1 = AddMenuItem(&Host.Menu(TFeatureMenu::fmView), "SaveSyntaxDiagrams1",
                                    "Save Syntax &Diagrams...");
  On(SaveSyntaxDiagrams1, [this] { SaveDiagrams(); });

  // A hidden diagram is not redrawn as the caret moves; the visibilityChanged connection below
  // catches up when the dock appears.
  connect(FYacc.Memo, &QsciScintilla::cursorPositionChanged, this, [this] {
    if (DiagramPanel->isVisible()) Guard([this] { FollowCaret(); });
  });
  // The caret signal alone is not enough: while typing, it draws from a model that may not hold
  // the edit yet. This redraws once the new model exists, and ignores rebuilds of the Lex page,
  // which the diagram does not use.
  connect(&FModels, &TGrammarModels::Rebuilt, this, [this](TDocumentSlot* Slot) {
    if (Slot == &FYacc && DiagramPanel->isVisible()) Guard([this] { FollowCaret(); });
  });
  connect(DiagramPanel, &QDockWidget::visibilityChanged, this, [this](bool Visible) {
    if (Visible) Guard([this] { FollowCaret(); });
  });
  // The snapshot travels with the symbol because the number is an index into that snapshot's
  // symbols and means nothing in another model.
  connect(DiagramPanel, &TSyntaxDiagramPanel::SymbolChosen, this,
          [this](const TSnapshotPtr& Snapshot, int Symbol) {
            Guard([&] { GoToSymbol(Snapshot, Symbol); });
          });
  connect(StatesPanel, &TStatesPanel::RuleChosen, this,
          [this](int Rule) { Guard([&] { GoToRule(Rule); }); });
  connect(&FConflicts, &TGrammarConflicts::Changed, this,
          [this] { Guard([this] { TakeListing(); }); });
  // The conflict the user chooses (a click, Enter, or moving through the list), not the row
  // the panel restores when the findings come anew.
  QTreeWidget* Chooser = FConflictsPanel.List;
  // Row is null when the list loses its current item, for instance on being cleared. The stored
  // number is checked against the present findings, since these can be replaced, and a finding
  // with a negative state has nothing to show in the States panel.
  const auto Chosen = [this](const QTreeWidgetItem* Row) {
    if (!Row) return;
    const int Finding = Row->data(0, Qt::UserRole).toInt();  // the panel's finding
    const auto& Findings = FConflicts.Findings();
    if (Finding < 0 || Finding >= static_cast<int>(Findings.size())) return;
    const TConflictMessage& Conflict = Findings[static_cast<size_t>(Finding)];
    if (Conflict.State >= 0) StatesPanel->ShowConflictAt(Conflict.State, Conflict.Token);
  };
  // A click on the row that is already current raises no currentItemChanged, so clicks need their
  // own connection. One click on another row can run Chosen twice, which only shows the same
  // conflict again.
  connect(Chooser, &QTreeWidget::itemClicked, this, Chosen);
  connect(Chooser, &QTreeWidget::itemActivated, this, Chosen);
  connect(Chooser, &QTreeWidget::currentItemChanged, this, [Chooser, Chosen](QTreeWidgetItem* Row) {
    if (Chooser->hasFocus()) Chosen(Row);
  });
  // The Changed signal reports later changes only, so the panel's first content is fetched here.
  TakeListing();
}

TPicturesFeature::~TPicturesFeature() = default;

void TPicturesFeature::FollowCaret() {
  const TSnapshotPtr Snapshot = ModelOf(FModels, FYacc);
  if (!Snapshot) return;
  int Line = 0, Index = 0;
  FYacc.Memo->getCursorPosition(&Line, &Index);
  int Symbol = RuleSymbolAtLine(Snapshot->Model, Line + 1);
  // The shown rule is looked up by name because its index may differ in the new model. If it was
  // renamed or removed, Symbol stays negative and the note appears instead.
  if (Symbol < 0 && DiagramPanel->Symbol() >= 0) {
    // Outside the rules the diagram shown stays, drawn from the new model.
    Symbol = FindSymbol(Snapshot->Model, DiagramPanel->RuleName().toStdString(),
                        TSymbolKind::skNonterminal);
  }
  if (Symbol >= 0)
    DiagramPanel->ShowRule(Snapshot, Symbol);
  else
    DiagramPanel->ShowNote(QStringLiteral("No rule at the caret"));
}

// Translates the clicked symbol from the drawn model to the current one by name, as edits can
// shift indexes: symbol 7 in the drawing may be 9 now. It then tries the scanner's return, the
// definition in the Yacc text and finally a message at the caret.
void TPicturesFeature::GoToSymbol(const TSnapshotPtr& Shown, int Symbol) {
  if (!Shown || Symbol < 0 || Symbol >= static_cast<int>(Shown->Model.Symbols.size())) return;
  // The places of the text as it is now.
  const TSnapshotPtr Yacc = FModels.Current(FYacc);
  const std::string Name = Shown->Model.Symbols[static_cast<size_t>(Symbol)].Name;
  const int Now = FindSymbol(Yacc->Model, Name);
  const TGrammarModel& Model = Yacc->Model;
  const auto Jump = [this](TDocumentSlot& Slot, const TGrammarModel& In, int Occurrence) {
    const TOccurrence& At = In.Occurrences[static_cast<size_t>(Occurrence)];
    FNavigator.JumpTo(Slot, At.Line - 1, At.Column - 1);
  };
  if (Now >= 0) {
    const TSymbol& Found = Model.Symbols[static_cast<size_t>(Now)];
    const bool Token = Found.Kind == TSymbolKind::skToken || Found.Kind == TSymbolKind::skLiteral;
    // Nonterminals and unpaired pages skip this step. A token with no counterpart or no return in
    // the scanner falls through to its definition below.
    if (Token && FModels.Paired()) {
      // A token the scanner returns: its first return there.
      const TSnapshotPtr Lex = FModels.Current(FLex);
      const int There = CounterpartSymbol(Model, Now, Lex->Model);
      if (There >= 0)
        for (size_t O = 0; O < Lex->Model.Occurrences.size(); ++O)
          if (Lex->Model.Occurrences[O].Symbol == There &&
              Lex->Model.Occurrences[O].Role == TOccurrenceRole::orReturn) {
            Jump(FLex, Lex->Model, static_cast<int>(O));
            return;
          }
    }
    const int Definition = DefinitionOf(Model, Now);
    if (Definition >= 0) {
      Jump(FYacc, Model, Definition);
      return;
    }
  }
  // Reached both when the name is gone from the current text and when the symbol exists but has no
  // definition there.
  FYacc.Memo->Markers().ShowAtCaret(QStringLiteral("No rule or declaration of %1").arg(Text(Name)));
}

void TPicturesFeature::GoToRule(int Rule) {
  const TSnapshotPtr Yacc = FModels.Current(FYacc);
  const std::vector<TSourcePlace> Places = RulePlaces(Yacc->Model);
  // Places is indexed by rule number and entry 0 is not a target: with 5 entries, rules 1 to 4
  // pass. The number comes from the listing but the places from the present text, so a rule may
  // have no line here.
  if (Rule <= 0 || Rule >= static_cast<int>(Places.size()) ||
      Places[static_cast<size_t>(Rule)].Line <= 0) {
    FYacc.Memo->Markers().ShowAtCaret(QStringLiteral("Rule %1 is not in the text").arg(Rule));
    return;
  }
  const TSourcePlace& Place = Places[static_cast<size_t>(Rule)];
  FNavigator.JumpTo(FYacc, Place.Line - 1, Place.Column - 1);
}

void TPicturesFeature::TakeListing() {
  const TGrammarConflicts* Conflicts = &FConflicts;
  switch (Conflicts->State()) {
    case TConflictState::stFound:
    case TConflictState::stListingUnusable:
      // Any listing text is shown, even in the unusable state; the problem message is for an empty
      // one.
      if (!Conflicts->Listing().isEmpty()) {
        StatesPanel->SetListing(Conflicts->Listing());
        return;
      }
      StatesPanel->SetProblem(QStringLiteral("The listing cannot be used: ") +
                              Conflicts->Problem());
      return;
    case TConflictState::stNotChecked:
      StatesPanel->SetProblem(
          QStringLiteral("No listing yet: the states come from the grammar's check or compile."));
      return;
    case TConflictState::stSearching:
      StatesPanel->SetProblem(QStringLiteral("The generator is writing the listing..."));
      return;
    case TConflictState::stGrammarErrors:
      StatesPanel->SetProblem(
          QStringLiteral("The grammar has errors: the generator made no states."));
      return;
    case TConflictState::stCheckFailed:
      StatesPanel->SetProblem(QStringLiteral("The last check failed: ") + Conflicts->Problem());
      return;
  }
}

bool TPicturesFeature::WriteDiagrams(const QString& Path, QString& Why) {
  const TSnapshotPtr Yacc = FModels.Current(FYacc);
  TRailPageOptions Options;
  const QString Document = FYacc.FileName();
  Options.Title = Document.isEmpty() ? std::string("Untitled")
                                     : QFileInfo(Document).completeBaseName().toStdString();
  // The ending alone picks the format, in any letter case; a path without .svg gets HTML.
  const bool Svg = Path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
  const std::string Out =
      Svg ? RailGrammarSvg(Yacc->Model, Options) : RailGrammarHtml(Yacc->Model, Options);
  // Through a file beside it, renamed over it: a failure leaves the old file as it was.
  QSaveFile File(Path);
  // The order matters: commit runs only after the open succeeded and the full byte count was
  // accepted. On an earlier failure the file object goes out of scope uncommitted and its
  // temporary file is dropped.
  if (!File.open(QIODevice::WriteOnly) ||
      File.write(Out.data(), static_cast<qint64>(Out.size())) != static_cast<qint64>(Out.size()) ||
      !File.commit()) {
    Why = File.errorString();
    return false;
  }
  return true;
}

void TPicturesFeature::SaveDiagrams() {
  TFileRequest Request;
  Request.Kind = TFileRequest::fkSave;
  Request.Name = QStringLiteral("SaveSyntaxDiagramsDialog");
  Request.Filter = QStringLiteral("HTML page (*.html)|*.html|SVG image (*.svg)|*.svg");
  Request.OverwritePrompt = true;
  const QString Document = FYacc.FileName();
  if (!Document.isEmpty()) {
    const QFileInfo Info(Document);
    Request.InitialDir = Info.absolutePath();
    Request.FileName = Info.completeBaseName() + QStringLiteral(".html");
  }
  if (!Dialogs().ExecuteFileDialog(Request)) return;
  // FileName carries the suggestion into the dialog and the chosen path out of it.
  QString Path = Request.FileName;
  // Other endings are kept and extended: "calc" becomes "calc.html" and "calc.txt" becomes
  // "calc.txt.html", while "calc.SVG" and "calc.htm" stay as typed.
  const QString Suffix = QFileInfo(Path).suffix().toLower();
  if (Suffix != QLatin1String("svg") && Suffix != QLatin1String("html") &&
      Suffix != QLatin1String("htm"))
    Path += QStringLiteral(".html");
  QString Why;
  if (WriteDiagrams(Path, Why)) return;
  TMessageRequest Message;
  Message.Caption = QStringLiteral("Save Syntax Diagrams");
  Message.Text = QStringLiteral("Cannot write %1: %2").arg(Path, Why);
  Message.Type = TMsgDlgType::mtError;
  Dialogs().MessageDlg(Message);
}
