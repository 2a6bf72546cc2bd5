// Finding one's way in the grammars, in the window: go to definition on a page and across the
// pair, Back, references, the symbol at the caret highlighted, folding, the outline, and the
// grammar model's warnings on both pages.
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

#include "CompileFixture.h"
#include "Diagnostics.h"
#include "FeatureAccess.h"
#include "GrammarModels.h"
#include "GrammarNavigation.h"
#include "LiveCheck.h"
#include "MemoFolding.h"
#include "MemoKeyMap.h"
#include "MemoMarkers.h"
#include "MemoOccurrences.h"
#include "OutlinePanel.h"
#include "ReferencesPanel.h"
#include "SearchOptions.h"
#include "SourceFile.h"

namespace {

using SB = QsciScintillaBase;
using TPlace = std::pair<int, int>;  // 0-based line, byte index

QString SourceTree() { return qEnvironmentVariable("ZARN_SOURCE_DIR"); }
QString Corpus() {
  return qEnvironmentVariable("ZARN_CORPUS", QStringLiteral("/work/shared/corpus"));
}
// A grammar and its scanner of the analysis tests: calc.y includes calclex.pas.
QStringList Golden(const QString& Name) {
  return ReadSourceFile(SourceTree() + QStringLiteral("/tests/analysis/golden/") + Name).Lines;
}

const QStringList SmallGrammar{
    "%token NUM",            // 0
    "%left '+'",             // 1
    "%%",                    // 2
    "expr : expr '+' term",  // 3
    "     | term",           // 4
    "     ;",                // 5
    "term : NUM",            // 6
    "     | '(' expr ')'",   // 7
    "     ;",                // 8
};

// A grammar taller than the editor: a code block of 120 lines, then 100 rules of four lines,
// each with an action of two lines. Rule K's first line is RuleLine(K).
QStringList TallGrammar() {
  QStringList Lines{"%{"};
  for (int I = 0; I < 120; ++I) Lines << QStringLiteral("  { code line %1 }").arg(I);
  Lines << "%}"
        << "%token A B"
        << "%%"
        << "s : r0 ;";
  for (int K = 0; K < 100; ++K)
    Lines << QStringLiteral("r%1 : A").arg(K) << QStringLiteral("   { x := %1;").arg(K)
          << QStringLiteral("     y := %1; }").arg(K)
          << (K < 99 ? QStringLiteral("   | B r%1 ;").arg(K + 1) : QStringLiteral("   | B ;"));
  return Lines;
}
constexpr int RuleLine(int K) { return 125 + 4 * K; }

class Navigation : public CompileFixture {
 protected:
  void ShowForm() {
    MakeForm(gNone);
    // The generator is not what these tests are about.
    Feature<TMessagesFeature>(*Form).SetLiveChecking(false);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  TGrammarModels& Models() const { return *Feature<TGrammarFeature>(*Form).GrammarModels; }
  // The models of both pages built and taken in.
  void Settle() {
    Models().BuildNow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Models().Busy(); }, 10000));
  }
  // The n-th place of Needle in the editor's text, plus Offset bytes.
  static TPlace Find(const TDCMemo* Memo, const QString& Needle, int Nth = 0, int Offset = 0) {
    for (int Line = 0; Line < Memo->lines(); ++Line) {
      const QByteArray Text = Memo->text(Line).toUtf8();
      for (qsizetype At = Text.indexOf(Needle.toUtf8()); At >= 0;
           At = Text.indexOf(Needle.toUtf8(), At + 1))
        if (Nth-- == 0) return {Line, static_cast<int>(At) + Offset};
    }
    ADD_FAILURE() << "no " << Needle.toStdString();
    return {0, 0};
  }
  static TPlace Caret(const TDCMemo* Memo) {
    int Line = 0, Index = 0;
    Memo->getCursorPosition(&Line, &Index);
    return {Line, Index};
  }
  void Show(TDocumentSlot& Slot, TPlace At) {
    Form->PageControl1->setCurrentWidget(Slot.Page);
    Slot.Memo->setCursorPosition(At.first, At.second);
  }
  void Press(QKeyCombination Key) {
    QTest::keyClick(QApplication::focusWidget(), Key.key(), Key.keyboardModifiers());
  }
  // The page shown and its caret.
  std::pair<QWidget*, TPlace> Where() const {
    return {Form->PageControl1->currentWidget(), Caret(ActiveSlot(*Form).Memo)};
  }
  // Puts the scanner and the grammar of a pair on their pages, as files of one folder.
  void OpenPair(const QString& LexFolder = QString()) {
    const QString Lex = (LexFolder.isEmpty() ? SourceDir : LexFolder) + "calclex.l";
    SetDocument(Form->LexSlot, Lex, Golden("calclex.l"));
    SetDocument(Form->YaccSlot, InSource("calc.y"), Golden("calc.y"));
    Settle();
  }
  // The row of the editor's view a 0-based line stands on (-1 above the view).
  static long Row(TDCMemo* Memo, int Line) {
    return Memo->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, Line) -
           Memo->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
  }
  static bool InView(TDCMemo* Memo, int Line) {
    const long R = Row(Memo, Line);
    return !Memo->Folding().LineHidden(Line) && R >= 0 &&
           R < Memo->SendScintilla(SB::SCI_LINESONSCREEN);
  }
  QStringList Warnings(TDocumentSlot& Slot) const {
    QStringList Out;
    for (const TMessage& M : DiagnosticsOf(Slot).MessagesOf(TDiagnosticSource::dsGrammar))
      Out << QStringLiteral("%1:%2 %3")
                 .arg(M.Line)
                 .arg(M.Column)
                 .arg(QString::fromStdString(M.Code));
    return Out;
  }
};

TEST_F(Navigation, TheItemsAndPanelsComeAfterTheDesignedOnesOnFreeKeys) {
  ShowForm();
  QStringList Go;
  for (QAction* Item : MenuOf(*Form, TFeatureMenu::fmGo)->actions())
    Go << (Item->isSeparator() ? "-" : Item->text());
  EXPECT_EQ(Go, (QStringList{"&Next Message", "&Previous Message", "-", "Go to &Definition",
                             "Find &References", "&Back", "&Forward", "-", "&Link the Pages", "-",
                             "Re&name Symbol...", "&Complete", "&Quick Fix..."}));
  EXPECT_TRUE(Feature<TGrammarFeature>(*Form).LinkPages1->isCheckable());
  EXPECT_FALSE(Feature<TGrammarFeature>(*Form).LinkPages1->isChecked());
  EXPECT_TRUE(Feature<TGrammarFeature>(*Form).Outline1->isCheckable());
  EXPECT_TRUE(Feature<TGrammarFeature>(*Form).OutlinePanel->isHidden());
  EXPECT_TRUE(Feature<TGrammarFeature>(*Form).ReferencesPanel->isHidden());
  // An empty editor has no fold margin: the window looks as designed.
  EXPECT_EQ(Form->MemoLex->marginWidth(TMemoFolding::Margin), 0);
  EXPECT_EQ(Form->MemoYacc->marginWidth(TMemoFolding::Margin), 0);

  // No other item of the window has the new keys, and the editor's key map leaves them free.
  QList<QAction*> New{Feature<TGrammarFeature>(*Form).FoldAll1,
                      Feature<TGrammarFeature>(*Form).UnfoldAll1,
                      Feature<TGrammarFeature>(*Form).FoldAtCaret1,
                      Feature<TGrammarFeature>(*Form).UnfoldAtCaret1,
                      Feature<TGrammarFeature>(*Form).GoToDefinition1,
                      Feature<TGrammarFeature>(*Form).FindReferences1,
                      Feature<TGrammarFeature>(*Form).Back1,
                      Feature<TGrammarFeature>(*Form).Forward1};
  QList<QKeySequence> Keys;
  for (QAction* Item : New) Keys += Item->shortcuts();
  EXPECT_EQ(Keys.size(), 12);
  for (QAction* Item : Form->findChildren<QAction*>()) {
    if (New.contains(Item)) continue;
    for (const QKeySequence& Key : Item->shortcuts())
      EXPECT_FALSE(Keys.contains(Key)) << Item->objectName().toStdString();
  }
  TMemoKeyMap Map;
  for (const QKeySequence& Key : Keys) {
    const QKeyEvent Event(QEvent::KeyPress, Key[0].key(), Key[0].keyboardModifiers());
    EXPECT_EQ(Map.Peek(Event).Kind, TMemoKeyMap::TAction::akUnbound)
        << Key.toString().toStdString();
  }
}

TEST_F(Navigation, GoToDefinitionOnThePageAndBackAgain) {
  ShowForm();
  TDCMemo* Yacc = Form->MemoYacc;
  Form->YaccSlot.Memo->SetLines(SmallGrammar);
  const struct {
    TPlace From;
    TPlace To;
  } Yaccs[] = {
      {Find(Yacc, "term", 0), {6, 0}},     // a nonterminal to its rule
      {Find(Yacc, "NUM", 1), {0, 7}},      // a token to its %token
      {Find(Yacc, "'+'", 1, 1), {1, 6}},   // a literal to its %left
      {Find(Yacc, "expr", 2, 4), {3, 0}},  // just after the name
  };
  std::vector<TPlace> Starts;
  for (const auto& Case : Yaccs) {
    Show(Form->YaccSlot, Case.From);
    Starts.push_back(Case.From);
    Press(Qt::Key_F12);
    EXPECT_EQ(Caret(Yacc), Case.To) << Case.From.first << ":" << Case.From.second;
  }
  // Back returns through every jump, the last first.
  for (auto Start = Starts.rbegin(); Start != Starts.rend(); ++Start) {
    Press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(Caret(Yacc), *Start);
  }
  EXPECT_EQ(Feature<TGrammarFeature>(*Form).GrammarNavigator->BackCount(), 0);
  Press(Qt::ALT | Qt::Key_Left);
  EXPECT_EQ(QToolTip::text(), "No place to go back to");
  // Forward goes the same way again, to each place Back left, then no further.
  const std::vector<TPlace> Ahead{Starts[1], Starts[2], Starts[3], Yaccs[3].To};
  for (const TPlace& Place : Ahead) {
    Press(Qt::ALT | Qt::Key_Right);
    EXPECT_EQ(Caret(Yacc), Place);
  }
  Press(Qt::ALT | Qt::Key_Right);
  EXPECT_EQ(QToolTip::text(), "No place to go forward to");
  // Back once, then a new jump: nothing is ahead any more.
  Press(Qt::ALT | Qt::Key_Left);
  EXPECT_EQ(Caret(Yacc), Starts.back());
  EXPECT_EQ(Feature<TGrammarFeature>(*Form).GrammarNavigator->ForwardCount(), 1);
  Show(Form->YaccSlot, Find(Yacc, "term", 0));
  Press(Qt::Key_F12);
  EXPECT_EQ(Feature<TGrammarFeature>(*Form).GrammarNavigator->ForwardCount(), 0);
  while (Feature<TGrammarFeature>(*Form).GrammarNavigator->BackCount() > 0)
    Press(Qt::ALT | Qt::Key_Left);

  // At the definition itself, and on no symbol: a word at the caret, nothing moves.
  Show(Form->YaccSlot, {6, 1});
  Press(Qt::Key_F12);
  EXPECT_EQ(Caret(Yacc), TPlace(6, 1));
  EXPECT_EQ(QToolTip::text(), "This is the definition of term");
  Show(Form->YaccSlot, {5, 1});
  Press(Qt::Key_F12);
  EXPECT_EQ(QToolTip::text(), "No symbol at the caret");

  // The model counts bytes; the caret after characters of two bytes still finds its name.
  Yacc->SetLines({"%token NUM", "%%", "s : /* \u00e9\u00e9 */ NUM ;"});
  const TPlace Num = Find(Yacc, "NUM", 1, 1);
  Yacc->SendScintilla(SB::SCI_GOTOPOS,
                      Yacc->SendScintilla(SB::SCI_POSITIONFROMLINE, 2) + Num.second);
  Press(Qt::Key_F12);
  EXPECT_EQ(Caret(Yacc), TPlace(0, 7));

  // A scanner: {NAME} to its definition, <S> and start(S) to the start condition.
  TDCMemo* Lex = Form->MemoLex;
  Form->LexSlot.Memo->SetLines(Golden("calclex.l"));
  const TPlace Definition = Find(Lex, "NUM ");
  const TPlace Comment = Find(Lex, "COMMENT");
  for (const auto& [From, To] : {std::pair{Find(Lex, "{NUM}", 0, 1), Definition},
                                 std::pair{Find(Lex, "{D}", 1, 2), Find(Lex, "D ")},
                                 std::pair{Find(Lex, "<COMMENT>", 1, 3), Comment},
                                 std::pair{Find(Lex, "start(COMMENT)", 0, 8), Comment}}) {
    Show(Form->LexSlot, From);
    Press(Qt::Key_F12);
    EXPECT_EQ(Caret(Lex), To) << From.first << ":" << From.second;
  }

  // The name touching the caret on either side: before its first byte, after its last, and
  // between a scanner's return( and its token; on no name, nothing moves.
  Form->LexSlot.Memo->SetLines({"%%", "select  return(kwSELECT);"});
  Form->YaccSlot.Memo->SetLines({"%token kwSELECT", "%%", "s : kwSELECT ;"});
  Feature<TGrammarFeature>(*Form).LinkPages1->trigger();
  for (const TPlace& From :
       {Find(Form->MemoLex, "kwSELECT", 0, 0), Find(Form->MemoLex, "kwSELECT", 0, 8)}) {
    Show(Form->LexSlot, From);
    Press(Qt::Key_F12);
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetYacc) << From.second;
    EXPECT_EQ(Caret(Form->MemoYacc), TPlace(0, 7)) << From.second;
  }
  Show(Form->LexSlot, Find(Form->MemoLex, "(kwSELECT", 0, 0));  // between "return" and "("
  Press(Qt::Key_F12);
  EXPECT_EQ(QToolTip::text(), "No symbol at the caret");
  Feature<TGrammarFeature>(*Form).LinkPages1->trigger();
}

TEST_F(Navigation, AcrossThePairOfPagesByTheIncludeOrTheLink) {
  ShowForm();
  OpenPair();
  TDCMemo* Lex = Form->MemoLex;
  TDCMemo* Yacc = Form->MemoYacc;
  const TPlace Returned = Find(Lex, "return(NUM)", 0, 7);
  const TPlace Declared = Find(Yacc, "NUM");

  // A token the scanner returns to its %token, and from there to the scanner's return.
  Show(Form->LexSlot, Returned);
  Press(Qt::Key_F12);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Declared));
  Press(Qt::Key_F12);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetLex, Returned));
  // Ctrl+click on a token in a rule.
  const TPlace Letter = Find(Yacc, "LETTER", 1, 2);
  Show(Form->YaccSlot, {Letter.first, 0});
  const long Position = Yacc->SendScintilla(SB::SCI_POSITIONFROMLINE, Letter.first) + Letter.second;
  const QPoint Point(
      static_cast<int>(Yacc->SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, Position)) + 1,
      static_cast<int>(Yacc->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, Position)) + 3);
  QTest::mouseClick(Yacc->viewport(), Qt::LeftButton, Qt::ControlModifier, Point);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Yacc, "LETTER")));
  // Back: to the click, to the Yacc declaration, to the scanner's return.
  Press(Qt::ALT | Qt::Key_Left);
  EXPECT_EQ(Where().second, Letter);
  Press(Qt::ALT | Qt::Key_Left);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Declared));
  Press(Qt::ALT | Qt::Key_Left);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetLex, Returned));

  // A scanner in another folder is not the one the grammar includes, until the pages are
  // linked.
  const QString Elsewhere = Tmp.path() + "/other/";
  ASSERT_TRUE(QDir().mkpath(Elsewhere));
  OpenPair(Elsewhere);
  Show(Form->LexSlot, Returned);
  Press(Qt::Key_F12);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetLex, Returned));
  EXPECT_EQ(QToolTip::text(), "No definition of NUM");
  Feature<TGrammarFeature>(*Form).LinkPages1->trigger();
  Press(Qt::Key_F12);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Declared));
}

TEST_F(Navigation, ReferencesOnBothPagesAreListedAndFollowed) {
  ShowForm();
  OpenPair();
  TDCMemo* Yacc = Form->MemoYacc;
  Show(Form->YaccSlot, Find(Yacc, "NUM", 1));
  Press(Qt::SHIFT | Qt::Key_F12);
  TReferencesPanel& Panel = *Feature<TGrammarFeature>(*Form).ReferencesPanel;
  ASSERT_TRUE(Panel.isVisible());
  EXPECT_TRUE(Feature<TGrammarFeature>(*Form).References1->isChecked());
  EXPECT_EQ(Panel.Title->text(), "NUM: 3 references");
  QStringList Rows;
  for (int I = 0; I < Panel.List->topLevelItemCount(); ++I) {
    QStringList Cells;
    for (int C = 0; C < 3; ++C) Cells << Panel.List->topLevelItem(I)->text(C);
    Rows << Cells.join(' ');
  }
  const TPlace Returned = Find(Form->MemoLex, "return(NUM)", 0, 7);
  EXPECT_EQ(
      Rows,
      (QStringList{
          "Yacc 12:15 declaration", "Yacc 52:10 use",
          QStringLiteral("Lex %1:%2 return").arg(Returned.first + 1).arg(Returned.second + 1)}));
  EXPECT_EQ(Panel.List->topLevelItem(2)->text(3), "return(NUM);");

  // Enter on the scanner's row shows its page with the caret there; Back returns.
  Panel.List->setFocus();
  Panel.List->setCurrentItem(Panel.List->topLevelItem(2));
  QTest::keyClick(Panel.List, Qt::Key_Return);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetLex, Returned));
  EXPECT_TRUE(Form->MemoLex->hasFocus());
  Press(Qt::ALT | Qt::Key_Left);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Yacc, "NUM", 1)));
}

// The places the References panel and Back lead to move with the edits since they were kept,
// and go with their text when it is replaced.
TEST_F(Navigation, ReferencesAndBackFollowTheEditsAndGoWithTheirText) {
  ShowForm();
  OpenPair();
  TDCMemo* Yacc = Form->MemoYacc;
  Show(Form->YaccSlot, Find(Yacc, "NUM", 1));
  Press(Qt::Key_F12);              // to the declaration; Back keeps the use
  Press(Qt::SHIFT | Qt::Key_F12);  // the references of NUM
  TReferencesPanel& Panel = *Feature<TGrammarFeature>(*Form).ReferencesPanel;
  ASSERT_EQ(Panel.List->topLevelItemCount(), 3);
  Yacc->insertAt(QStringLiteral("{ two }\n{ lines }\n"), 0, 0);
  Panel.Choose(Panel.List->topLevelItem(1));  // the use, two lines further down now
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Yacc, "NUM", 1)));
  Press(Qt::ALT | Qt::Key_Left);  // where the choice started: the declaration
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Yacc, "NUM", 0)));
  Press(Qt::ALT | Qt::Key_Left);  // where F12 started, kept before the edit
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Yacc, "NUM", 1)));

  // A new text on the page: its rows go, and Back passes over its places.
  Press(Qt::Key_F12);
  Form->YaccSlot.Memo->SetLines(SmallGrammar);
  EXPECT_EQ(Panel.Title->text(), "NUM: 1 reference");
  EXPECT_EQ(Panel.List->topLevelItem(0)->text(0), "Lex");
  const TPlace Before = Caret(Yacc);
  Press(Qt::ALT | Qt::Key_Left);
  EXPECT_EQ(QToolTip::text(), "No place to go back to");
  EXPECT_EQ(Caret(Yacc), Before);
}

TEST_F(Navigation, TheSymbolAtTheCaretIsHighlightedWhereverItIs) {
  ShowForm();
  TDCMemo* Yacc = Form->MemoYacc;
  Yacc->SetLines(SmallGrammar);
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Settle();
  const TMemoOccurrences& Boxes = Yacc->Occurrences();
  const auto At = [Yacc](TPlace P) {
    return Yacc->SendScintilla(SB::SCI_POSITIONFROMLINE, P.first) + P.second;
  };
  Yacc->setCursorPosition(3, 8);  // in "expr" after the colon
  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes.Count() == 3; })) << Boxes.Count();
  for (int Nth = 0; Nth < 3; ++Nth) {
    EXPECT_TRUE(Boxes.HighlightedAt(At(Find(Yacc, "expr", Nth))));
    EXPECT_TRUE(Boxes.HighlightedAt(At(Find(Yacc, "expr", Nth, 3))));
    EXPECT_FALSE(Boxes.HighlightedAt(At(Find(Yacc, "expr", Nth, 4))));
  }
  EXPECT_FALSE(Boxes.HighlightedAt(At(Find(Yacc, "term"))));
  // Off the symbols, none.
  Yacc->setCursorPosition(5, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes.Count() == 0; })) << Boxes.Count();
  // After an edit, the new model highlights again.
  Yacc->setCursorPosition(6, 8);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes.Count() == 2; })) << Boxes.Count();
  Yacc->insertAt(QStringLiteral("     | NUM NUM\n"), 8, 0);
  Settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes.Count() == 4; })) << Boxes.Count();
}

TEST_F(Navigation, FoldingHidesLinesButEveryCommandSeesTheWholeText) {
  ShowForm();
  const QString File = InSource("calc.y");
  const QStringList Lines = Golden("calc.y");
  WriteSourceFile(File, Lines, TTextEncoding::teUtf8);
  const QByteArray OnDisk = ReadBytes(File);
  ASSERT_TRUE(Form->YaccSlot.OpenFile(File));
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  TDCMemo* Yacc = Form->MemoYacc;
  Settle();
  TMemoFolding& Folding = Yacc->Folding();
  EXPECT_EQ(Yacc->marginWidth(TMemoFolding::Margin), TMemoFolding::MarginWidth);
  const QByteArray Text = Yacc->TextBytes();

  // A bookmark inside the division's action, then everything folded: the rules show their
  // first lines, the sections stay open.
  const TPlace Division = Find(Yacc, "division by zero");
  Yacc->setCursorPosition(Division.first, 0);
  Yacc->ToggleBookmark(1);
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus);
  const int Term = Find(Yacc, "term :").first;
  EXPECT_FALSE(Folding.LineHidden(Term));
  EXPECT_TRUE(Folding.LineHidden(Term + 1));
  EXPECT_TRUE(Folding.LineHidden(Division.first));
  EXPECT_FALSE(Folding.LineHidden(Find(Yacc, "%token <Real>").first));
  EXPECT_FALSE(Folding.LineHidden(Find(Yacc, "%%", 1).first));
  EXPECT_FALSE(Folding.LineHidden(Caret(Yacc).first));  // the caret left the folded lines

  // The text is the same; copy and save take all of it.
  EXPECT_EQ(Yacc->TextBytes(), Text);
  Press(Qt::CTRL | Qt::Key_A);
  Press(Qt::CTRL | Qt::Key_C);
  EXPECT_EQ(QApplication::clipboard()->text().toUtf8(), Text);
  Form->YaccSlot.Save();
  EXPECT_EQ(ReadBytes(File), OnDisk);

  // A jump to the bookmark lands in the folded action: it opens around the caret.
  Press(Qt::CTRL | Qt::Key_1);
  EXPECT_EQ(Caret(Yacc).first, Division.first);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Folding.LineHidden(Division.first); }));
  EXPECT_TRUE(Folding.LineHidden(Find(Yacc, "$$ := $1 - $3").first));  // other rules stay

  // A click on a first line's box folds it; Unfold All opens everything.
  const int Expr = Find(Yacc, "expr :").first;
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal);
  for (int Line = 0; Line < Yacc->lines(); ++Line) EXPECT_FALSE(Folding.LineHidden(Line)) << Line;
  int X = 0;
  for (int Margin = 0; Margin < TMemoFolding::Margin; ++Margin) X += Yacc->marginWidth(Margin);
  const long Start = Yacc->SendScintilla(SB::SCI_POSITIONFROMLINE, Expr);
  const QPoint Box(
      X + TMemoFolding::MarginWidth / 2,
      static_cast<int>(Yacc->SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, Start)) + 3);
  QTest::mouseClick(Yacc->viewport(), Qt::LeftButton, Qt::NoModifier, Box);
  EXPECT_TRUE(Folding.LineHidden(Expr + 1));
  EXPECT_FALSE(Folding.LineHidden(Expr));
  EXPECT_EQ(Yacc->TextBytes(), Text);
  // Deleting that first line leaves no line hidden without a folded range above it.
  Yacc->setCursorPosition(Expr, 0);
  Press(Qt::CTRL | Qt::Key_Y);
  for (int Line = Expr; Line < Expr + 5; ++Line) EXPECT_FALSE(Folding.LineHidden(Line)) << Line;

  // A new document has nothing to fold: the margin closes.
  Script.AnswerMessage(mrNo);
  Form->YaccSlot.New();
  EXPECT_EQ(Yacc->marginWidth(TMemoFolding::Margin), 0);
}

// Fold All and Unfold All keep the caret's line on its row of the view, also when the lines
// above it fold (the code block at the top); a caret inside a rule stands on the rule's first
// line, which keeps its row. A caret out of view keeps the top line on top.
TEST_F(Navigation, FoldingAllKeepsTheCaretsLineWhereItStands) {
  ShowForm();
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  TDCMemo* Yacc = Form->MemoYacc;
  Yacc->SetLines(TallGrammar());
  Settle();
  const struct {
    const char* Name;
    int Caret;  // the caret's line; the view shows it on row 10
    int Stays;  // the line that keeps its row
  } Cases[] = {{"first line of a rule", RuleLine(60), RuleLine(60)},
               {"inside a rule", RuleLine(60) + 2, RuleLine(60)}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal);
    Yacc->setCursorPosition(Case.Caret, 0);
    Yacc->setFirstVisibleLine(Case.Caret - 10);
    const long Before = Row(Yacc, Case.Stays);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus);
    ASSERT_TRUE(Yacc->Folding().LineHidden(RuleLine(59) + 1));  // folded indeed
    EXPECT_EQ(Caret(Yacc).first, Case.Stays);
    EXPECT_EQ(Row(Yacc, Case.Stays), Before);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal);
    EXPECT_EQ(Row(Yacc, Case.Stays), Before);
  }
  // The caret at the top, the view far below it.
  Yacc->setCursorPosition(0, 0);
  Yacc->setFirstVisibleLine(RuleLine(40));
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus);
  EXPECT_EQ(Yacc->SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, Yacc->firstVisibleLine()),
            RuleLine(40));
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal);
  EXPECT_EQ(Yacc->firstVisibleLine(), RuleLine(40));
}

// Every command that sends the caret into folded lines opens them and shows the place.
TEST_F(Navigation, JumpsIntoFoldedTextShowThePlace) {
  ShowForm();
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  TDCMemo* Yacc = Form->MemoYacc;
  Yacc->SetLines(TallGrammar());
  Settle();
  TMessage Message;
  Message.Line = RuleLine(70) + 2;  // in rule 70's action
  Message.Column = 6;
  Message.Text = "a message";
  DiagnosticsOf(Form->YaccSlot).Set(TDiagnosticSource::dsGenerator, {Message}, {1});
  Yacc->setCursorPosition(RuleLine(50) + 1, 0);
  Yacc->ToggleBookmark(2);
  const auto Search = [](const char* Text, bool Replace) {
    TSearchOptions& Options = SharedSearchOptions();
    Options = TSearchOptions();
    Options.FindText = Text;
    Options.ReplaceText = "z";
    Options.LastWasReplace = Replace;
  };
  const struct {
    const char* Name;
    std::function<void()> Command;
    int Line;  // where the caret is to be
  } Cases[] = {
      {"Next Message", [&] { Press(Qt::Key_F8); }, RuleLine(70) + 1},
      {"a bookmark", [&] { Press(Qt::CTRL | Qt::Key_2); }, RuleLine(50) + 1},
      {"search again",
       [&] {
         Search("y := 80;", false);
         Press(Qt::Key_F3);
       },
       RuleLine(80) + 2},
      {"replace, asking",
       [&] {
         Search("x := 90;", true);
         Script.AnswerMessage(mrCancel);
         Press(Qt::Key_F3);
       },
       RuleLine(90) + 1},
      {"go to line",
       [&] {
         Script.AnswerInput(QString::number(RuleLine(30) + 3));
         Press(Qt::CTRL | Qt::Key_G);
       },
       RuleLine(30) + 2},
      {"Back into a rule",
       [&] {
         Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal);
         Yacc->setCursorPosition(RuleLine(20) + 3, 8);  // on r21
         Press(Qt::Key_F12);
         Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus);
         Press(Qt::ALT | Qt::Key_Left);
       },
       RuleLine(20) + 3},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Press(Qt::CTRL | Qt::Key_Home);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus);
    ASSERT_TRUE(Yacc->Folding().LineHidden(Case.Line));
    Case.Command();
    EXPECT_EQ(Script.Pending(), 0u);
    EXPECT_EQ(Caret(Yacc).first, Case.Line);
    EXPECT_TRUE(InView(Yacc, Case.Line)) << Row(Yacc, Case.Line);
  }
  // The replace was refused: the text is as it was.
  EXPECT_EQ(Yacc->Lines(), TallGrammar());
  SharedSearchOptions() = TSearchOptions();
}

// Ctrl+Shift+[ folds the innermost open range around the caret, again the next one out;
// Ctrl+Shift+] opens the folded range on the caret's line, the ranges inside it as they were.
TEST_F(Navigation, TheRangeAtTheCaretFoldsAndUnfoldsFromTheKeyboard) {
  ShowForm();
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  TDCMemo* Yacc = Form->MemoYacc;
  Yacc->SetLines(TallGrammar());
  Settle();
  TMemoFolding& Folding = Yacc->Folding();
  const int Rule = RuleLine(10), Action = Rule + 1;
  Yacc->setCursorPosition(Action + 1, 4);
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft);
  EXPECT_TRUE(Folding.LineHidden(Action + 1));
  EXPECT_FALSE(Folding.LineHidden(Rule + 3));
  EXPECT_EQ(Caret(Yacc).first, Action);
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft);
  EXPECT_TRUE(Folding.LineHidden(Action));
  EXPECT_EQ(Caret(Yacc).first, Rule);
  // Nothing folded on a line that heads nothing folded: no change.
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight);
  EXPECT_FALSE(Folding.LineHidden(Action));
  EXPECT_TRUE(Folding.LineHidden(Action + 1));  // the action stays folded
  Yacc->setCursorPosition(Rule + 3, 0);
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight);
  EXPECT_TRUE(Folding.LineHidden(Action + 1));
  EXPECT_EQ(Yacc->Lines(), TallGrammar());
}

TEST_F(Navigation, ThePairIsCheckedAndEachWarningStandsWhereTheFaultIs) {
  ShowForm();
  const QStringList Grammar{"%token NUM", "%token BAR",      "%%", "e : e '+' NUM | BAR | NUM ;",
                            "%%",         "{$I calclex.pas}"};
  const QStringList Scanner{"%%", "[0-9]+   return(NUM);", "\"+\"      returnc('+');",
                            "x        return(FOO);"};
  SetDocument(Form->YaccSlot, InSource("calc.y"), Grammar);
  SetDocument(Form->LexSlot, InSource("calclex.l"), Scanner);
  Settle();
  // The undeclared token on the scanner's line, the unreturned one on its %token line.
  EXPECT_EQ(Warnings(Form->LexSlot), QStringList{"4:17 unknown-token"});
  EXPECT_EQ(Warnings(Form->YaccSlot), QStringList{"2:8 unreturned-token"});
  ASSERT_EQ(Form->MemoLex->Markers().Count(), 1);
  EXPECT_EQ(Form->MemoLex->Markers().Mark(0).Line, 3);
  EXPECT_EQ(Form->MemoLex->Markers().Mark(0).Column, 16);
  EXPECT_EQ(Form->MemoLex->Markers().Mark(0).Severity, TMarkSeverity::msWarning);
  EXPECT_EQ(Form->MemoYacc->Markers().Mark(0).Line, 1);
  EXPECT_EQ(DiagnosticsOf(Form->YaccSlot).Count().Warnings, 1);

  // Typing the fix: both go after the pause.
  TDCMemo* Lex = Form->MemoLex;
  const TPlace Foo = Find(Lex, "FOO");
  Lex->SendScintilla(SB::SCI_SETSEL,
                     Lex->SendScintilla(SB::SCI_POSITIONFROMLINE, Foo.first) + Foo.second,
                     Lex->SendScintilla(SB::SCI_POSITIONFROMLINE, Foo.first) + Foo.second + 3);
  Lex->setFocus();
  QTest::keyClicks(Lex, "BAR");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Warnings(Form->LexSlot).isEmpty() && !Models().Busy(); }, 5000));
  EXPECT_TRUE(Warnings(Form->YaccSlot).isEmpty());
  EXPECT_EQ(Form->MemoLex->Markers().Count(), 0);

  // A scanner read as Latin-1, with a character before the token that is one byte on disk and
  // two in the editor: the warning counts the file's bytes, its mark stands on the token.
  const QString Latin = InSource("calclex.l");
  const QStringList Accented{"%%", "[0-9]+   return(NUM);", "\"+\"      returnc('+');",
                             "\"\u00e9\"      return(FOO);"};
  WriteBytes(Latin, EncodeSource(Accented, TTextEncoding::teLatin1, Latin));
  Script.AnswerMessage(mrNo);  // the typed fix is not kept
  ASSERT_TRUE(Form->LexSlot.OpenFile(Latin));
  ASSERT_EQ(Form->LexSlot.Encoding, TTextEncoding::teLatin1);
  Settle();
  EXPECT_EQ(Warnings(Form->LexSlot), QStringList{"4:17 unknown-token"});
  ASSERT_EQ(Form->MemoLex->Markers().Count(), 1);
  EXPECT_EQ(Form->MemoLex->Markers().Mark(0).Column, Find(Form->MemoLex, "FOO").second);

  // Alone, the grammar is checked on its own: a token nobody uses.
  SetDocument(Form->LexSlot, QString(), Scanner);
  Form->YaccSlot.Memo->SetLines({"%token NUM UNUSED", "%%", "e : NUM ;"});
  Settle();
  EXPECT_EQ(Warnings(Form->YaccSlot), QStringList{"1:12 unused-token"});
  EXPECT_TRUE(Warnings(Form->LexSlot).isEmpty());
}

TEST_F(Navigation, TheOutlineFollowsTheShownPageAndItsFilter) {
  ShowForm();
  OpenPair();
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Feature<TGrammarFeature>(*Form).Outline1->trigger();
  TOutlinePanel& Panel = *Feature<TGrammarFeature>(*Form).OutlinePanel;
  ASSERT_TRUE(Panel.isVisible());
  TOutlineModel& Model = Panel.Model();
  QStringList Sections;
  for (int Row = 0; Row < Model.rowCount(); ++Row)
    Sections << Model.index(Row, 0).data().toString();
  EXPECT_EQ(Sections, (QStringList{"declarations", "rules", "code"}));
  EXPECT_EQ(Model.rowCount(Model.index(1, 0)), 5);  // the five rules
  EXPECT_EQ(Model.index(0, TOutlineModel::ocKind, Model.index(1, 0)).data().toString(), "rule");

  // The filter keeps the entries that hold it, under their sections; Enter goes to the first.
  QTest::keyClicks(Panel.Filter, "TERM");
  ASSERT_EQ(Model.rowCount(), 2);
  EXPECT_EQ(Model.index(0, 0, Model.index(0, 0)).data().toString(), "term");  // %type
  EXPECT_EQ(Model.index(0, 0, Model.index(1, 0)).data().toString(), "term");  // its rule
  QTest::keyClick(Panel.Filter, Qt::Key_Return);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Form->MemoYacc, "term")));
  // Down and Up move through the list (the section rows too), Enter goes to the current entry.
  Panel.Filter->setFocus();
  for (Qt::Key Key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down})
    QTest::keyClick(Panel.Filter, Key);
  EXPECT_TRUE(Panel.Filter->hasFocus());
  QTest::keyClick(Panel.Filter, Qt::Key_Return);
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Form->MemoYacc, "term :")));
  EXPECT_TRUE(Form->MemoYacc->hasFocus());
  // Esc goes back to the editor.
  Panel.Filter->setFocus();
  QTest::keyClick(Panel.Filter, Qt::Key_Escape);
  EXPECT_TRUE(Form->MemoYacc->hasFocus());
  // A click on the rule.
  const QModelIndex Rule = Model.index(0, 0, Model.index(1, 0));
  QTest::mouseClick(Panel.List->viewport(), Qt::LeftButton, Qt::NoModifier,
                    Panel.List->visualRect(Rule).center());
  EXPECT_EQ(Where(), std::make_pair(Form->SheetYacc, Find(Form->MemoYacc, "term :")));

  // Typing in the list types into the filter; Backspace there takes a character back, and
  // the list's own keys still move in it.
  Panel.Filter->clear();
  Panel.List->setFocus();
  QTest::keyClicks(Panel.List, "ter");
  EXPECT_EQ(Panel.Filter->text(), "ter");
  EXPECT_TRUE(Panel.Filter->hasFocus());
  ASSERT_EQ(Model.rowCount(), 2);
  Panel.List->setFocus();
  QTest::keyClick(Panel.List, Qt::Key_Backspace);
  EXPECT_EQ(Panel.Filter->text(), "te");
  Panel.List->setFocus();
  QTest::keyClick(Panel.List, Qt::Key_Down);
  EXPECT_TRUE(Panel.List->hasFocus());
  EXPECT_EQ(Panel.Filter->text(), "te");

  // The Lex page shows the scanner's outline; a new text is listed after the pause.
  Panel.Filter->clear();
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  EXPECT_EQ(Model.index(0, 0).data().toString(), "definitions");
  Form->MemoLex->SetLines({"%%", "a  ;", "b  ;"});
  Settle();
  EXPECT_EQ(Model.rowCount(), 1);
  EXPECT_EQ(Model.rowCount(Model.index(0, 0)), 2);
  // Its own close button clears the item's check mark.
  Panel.close();
  EXPECT_FALSE(Feature<TGrammarFeature>(*Form).Outline1->isChecked());
}

// The filter belongs to its page: the other page has its own (kept while the panel is closed),
// and a page's new text, whichever page is shown, starts without one.
TEST_F(Navigation, EachPageHasItsOwnOutlineFilterUntilItsTextIsReplaced) {
  ShowForm();
  OpenPair();
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Feature<TGrammarFeature>(*Form).Outline1->trigger();
  TOutlinePanel& Panel = *Feature<TGrammarFeature>(*Form).OutlinePanel;
  TOutlineModel& Model = Panel.Model();
  QTest::keyClicks(Panel.Filter, "TERM");
  ASSERT_EQ(Model.rowCount(), 2);

  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  EXPECT_EQ(Panel.Filter->text(), "");
  EXPECT_EQ(Model.index(0, 0).data().toString(), "definitions");
  QTest::keyClicks(Panel.Filter, "NUM");
  Feature<TGrammarFeature>(*Form).Outline1->trigger();  // closed
  ASSERT_FALSE(Panel.isVisible());
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  Feature<TGrammarFeature>(*Form).Outline1->trigger();
  EXPECT_EQ(Panel.Filter->text(), "TERM");
  EXPECT_EQ(Model.rowCount(), 2);
  Form->PageControl1->setCurrentWidget(Form->SheetLex);
  EXPECT_EQ(Panel.Filter->text(), "NUM");

  // New text on the page not shown, then on the shown page: each loses its filter, and the
  // list shows the whole outline of the new text.
  Form->MemoYacc->SetLines({"%token A", "%%", "s : A ;", "t : s ;"});
  EXPECT_EQ(Panel.Filter->text(), "NUM");
  Form->MemoLex->SetLines({"%%", "a  ;", "b  ;"});
  EXPECT_EQ(Panel.Filter->text(), "");
  Settle();
  EXPECT_EQ(Model.rowCount(), 1);
  EXPECT_EQ(Model.rowCount(Model.index(0, 0)), 2);
  Form->PageControl1->setCurrentWidget(Form->SheetYacc);
  EXPECT_EQ(Panel.Filter->text(), "");
  Settle();
  EXPECT_EQ(Model.rowCount(Model.index(1, 0)), 2);  // both rules
}

// Every grammar and scanner of the corpus opens with an outline and folding; the TP grammars
// with their scanners, linked, give no warning that is not a true fault.
TEST_F(Navigation, TheCorpusOpensWithOutlinesFoldsAndNoFalseWarnings) {
  if (!QDir(Corpus()).exists("yacc")) GTEST_SKIP() << "no corpus at " << Corpus().toStdString();
  ShowForm();
  QDirIterator It(Corpus(), {"*.l", "*.y"}, QDir::Files, QDirIterator::Subdirectories);
  int Files = 0;
  while (It.hasNext()) {
    const QString Path = It.next();
    SCOPED_TRACE(Path.toStdString());
    TDocumentSlot& Slot = Path.endsWith(".l") ? Form->LexSlot : Form->YaccSlot;
    ASSERT_TRUE(Slot.OpenFile(Path));
    const TSnapshotPtr Snapshot = Models().Current(Slot);
    EXPECT_FALSE(GrammarOutline(Snapshot->Model).empty());
    EXPECT_FALSE(Slot.Memo->Folding().Ranges().empty());
    EXPECT_GT(Slot.Memo->marginWidth(TMemoFolding::Margin), 0);
    ++Files;
  }
  EXPECT_GE(Files, 30);

  // Each grammar with its scanner, linked; TP Yacc's own grammar alone.
  const struct {
    const char* Grammar;
    const char* Scanner;
    QStringList Warnings;
  } Pairs[] = {
      {"tply-pas.y", "tply-paslex.l", {}},
      {"tply-yacc.y", nullptr, {}},
      // True faults: two tokens no one uses, kwDIAGNOSTIC where the token is kwDIAGNOSTICS
      // (which the scanner returns), five nonterminals no rule uses.
      {"thinksql-Sql.y",
       "thinksql-Sqllex.l",
       {"31:8 unused-token", "48:8 unused-returned-token", "151:8 redeclared", "291:8 unused-token",
        "1198:3 undeclared", "2645:1 unreachable", "3381:1 unreachable", "3485:1 unreachable",
        "4566:1 unreachable", "4753:1 unreachable"}},
  };
  for (const auto& Pair : Pairs) {
    SCOPED_TRACE(Pair.Grammar);
    ASSERT_TRUE(Form->YaccSlot.OpenFile(Corpus() + "/yacc/" + Pair.Grammar));
    if (Pair.Scanner)
      ASSERT_TRUE(Form->LexSlot.OpenFile(Corpus() + "/lex/" + Pair.Scanner));
    else
      Form->LexSlot.New();
    if (Feature<TGrammarFeature>(*Form).LinkPages1->isChecked() != (Pair.Scanner != nullptr))
      Feature<TGrammarFeature>(*Form).LinkPages1->trigger();
    Settle();
    EXPECT_EQ(Warnings(Form->YaccSlot), Pair.Warnings);
    EXPECT_EQ(Warnings(Form->LexSlot), QStringList());
  }
}

}  // namespace
