// The pictures of a grammar in the window: the Syntax Diagram panel following the caret and
// the edits, a click on a box going to its rule, declaration or the scanner's return, the
// diagrams saved as a page; the States panel from the conflicts' listing (the real pyacc),
// going to a conflict's state, to a typed state, and from an item to its rule.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include "CompileFixture.h"
#include "ConflictsPanel.h"
#include "FaultAlloc.h"
#include "FeatureAccess.h"
#include "GrammarConflicts.h"
#include "GrammarModels.h"
#include "LiveCheck.h"
#include "OutlinePanel.h"
#include "PicturesFeature.h"
#include "StatesPanel.h"
#include "SyntaxDiagramPanel.h"

namespace {

constexpr int WaitMs = 20000;

const QStringList Grammar{"%token NUM ID",                   // 0
                          "%%",                              // 1
                          "list : list ',' item",            // 2
                          "     | item",                     // 3
                          "     ;",                          // 4
                          "item : NUM { writeln; } ID | ;",  // 5
                          "%%"};                             // 6

class Pictures : public CompileFixture {
 protected:
  void Build(TGenerators Generators = gFake) {
    MakeForm(Generators);
    Unit = &Feature<TPicturesFeature>(*Form);
    Form->PageControl1->setCurrentWidget(Form->SheetYacc);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // The caret moves on Scintilla's next update: waits until the diagram shows Rule.
  bool Shows(const QString& Rule) const {
    return QTest::qWaitFor([&] { return Diagram().RuleName() == Rule; }, WaitMs);
  }
  TSyntaxDiagramPanel& Diagram() const { return *Unit->DiagramPanel; }
  TStatesPanel& States() const { return *Unit->StatesPanel; }
  void Caret(int Line, int Index = 0) const { Form->MemoYacc->setCursorPosition(Line, Index); }
  std::pair<int, int> CaretAt(TDocumentSlot& Slot) const {
    int Line = 0, Index = 0;
    Slot.Memo->getCursorPosition(&Line, &Index);
    return {Line, Index};
  }
  // Clicks the diagram's first box that shows Text.
  bool ClickBox(const std::string& Text) {
    const TRailLayout& Layout = Diagram().View->Layout();
    for (const TRailBox& Box : Layout.Boxes) {
      if (Box.Text != Text) continue;
      const QPointF At =
          Diagram().View->ToWidget(Box.X + Box.Width / 2.0, Box.Y + Box.Height / 2.0);
      Diagram().Scroll->ensureVisible(static_cast<int>(At.x()), static_cast<int>(At.y()));
      QTest::mouseClick(Diagram().View, Qt::LeftButton, Qt::NoModifier, At.toPoint());
      return true;
    }
    return false;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> Texts;
    for (const TRailBox& Box : Diagram().View->Layout().Boxes) Texts.push_back(Box.Text);
    return Texts;
  }

  TPicturesFeature* Unit = nullptr;
};

TEST_F(Pictures, TheDiagramFollowsTheCaretTheEditsAndTheClicks) {
  Build();
  SetDocument(Form->YaccSlot, InSource("list.y"), Grammar);
  EXPECT_FALSE(Diagram().isVisible());  // hidden at start
  Caret(3);
  Unit->SyntaxDiagram1->trigger();
  ASSERT_TRUE(Diagram().isVisible());
  EXPECT_EQ(Diagram().RuleName(), "list");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"item", "','"}));  // the loop with its separator
  // The names are drawn inside the boxes (dark pixels within the frame).
  const QImage Image = Diagram().View->grab().toImage();
  const TRailBox& First = Diagram().View->Layout().Boxes.front();
  int Dark = 0;
  for (int X = First.X + 5; X < First.X + First.Width - 5; ++X)
    for (int Y = First.Y + 5; Y < First.Y + First.Height - 5; ++Y)
      Dark += qGray(Image.pixel(X, Y)) < 128;
  EXPECT_GT(Dark, 20);
  Caret(5, 3);
  ASSERT_TRUE(Shows("item"));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"NUM", "{…}", "ID"}));

  // A nonterminal's box goes to its rule, a token's to its declaration; the diagram follows
  // the caret into a rule and stays while it is on a declaration.
  Caret(2);
  ASSERT_TRUE(Shows("list"));
  ASSERT_TRUE(ClickBox("item"));
  EXPECT_EQ(CaretAt(Form->YaccSlot), std::make_pair(5, 0));
  ASSERT_TRUE(Shows("item"));
  ASSERT_TRUE(ClickBox("ID"));
  EXPECT_EQ(CaretAt(Form->YaccSlot), std::make_pair(0, 11));
  Unit->FollowCaret();  // what the caret's move calls
  EXPECT_EQ(Diagram().RuleName(), "item");

  // With the keyboard: Right and Left go from box to box, Enter follows the current one.
  Caret(2);
  ASSERT_TRUE(Shows("list"));
  Diagram().View->setFocus();
  for (Qt::Key Key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left})
    QTest::keyClick(Diagram().View, Key);
  EXPECT_EQ(Diagram().View->Current(), 0);  // item
  QTest::keyClick(Diagram().View, Qt::Key_Return);
  EXPECT_EQ(CaretAt(Form->YaccSlot), std::make_pair(5, 0));

  // The rule chosen in the Outline.
  Feature<TGrammarFeature>(*Form).Outline1->trigger();
  TOutlinePanel& Outline = *Feature<TGrammarFeature>(*Form).OutlinePanel;
  Outline.Refresh();
  const QModelIndex Rules = Outline.Model().index(1, 0);  // declarations, rules, code
  ASSERT_EQ(Outline.Model().rowCount(Rules), 2);
  Outline.Choose(Outline.Model().index(0, 0, Rules));
  ASSERT_TRUE(Shows("list"));

  // An edit: the diagram follows once the model is built anew.
  Caret(5);
  ASSERT_TRUE(Shows("item"));
  Caret(5, 7);
  Form->MemoYacc->insert(QStringLiteral("ID "));
  ASSERT_TRUE(QTest::qWaitFor([&] { return BoxTexts().size() == 4; }, WaitMs));
  EXPECT_EQ(BoxTexts().front(), "ID");

  // Zoom and fit.
  const QSize Before = Diagram().View->size();
  Diagram().ZoomInButton->click();
  EXPECT_GT(Diagram().View->width(), Before.width());
  Diagram().resize(120, 300);
  Diagram().FitButton->click();
  EXPECT_LE(Diagram().View->width(), Diagram().Scroll->viewport()->width());
}

TEST_F(Pictures, ATokenTheScannerReturnsLeadsToTheScanner) {
  Build();
  SetDocument(Form->LexSlot, InSource("listlex.l"),
              {"%%", "[0-9]+  return(NUM);", "[a-z]+  return(ID);"});
  SetDocument(Form->YaccSlot, InSource("list.y"), Grammar);
  Feature<TGrammarFeature>(*Form).LinkPages1->trigger();
  Unit->SyntaxDiagram1->trigger();
  Caret(5);
  ASSERT_TRUE(Shows("item"));
  ASSERT_TRUE(ClickBox("ID"));
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->SheetLex);
  EXPECT_EQ(CaretAt(Form->LexSlot).first, 2);
}

TEST_F(Pictures, SavesEveryDiagramOrSaysWhyNot) {
  Build();
  SetDocument(Form->YaccSlot, InSource("list.y"), Grammar);
  const QString Page = InSource("list-rules");  // no extension: a page
  Script.ChooseFile(Page);
  Unit->SaveSyntaxDiagrams1->trigger();
  ASSERT_EQ(Script.Shown().size(), 1u);
  EXPECT_EQ(Script.Shown()[0].File.FileName, "list.html");  // offered beside the grammar
  EXPECT_EQ(QDir(Script.Shown()[0].File.InitialDir), QDir(SourceDir));
  QFile Written(Page + ".html");
  ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
  QXmlStreamReader Reader(&Written);
  QStringList Ids;
  while (!Reader.atEnd())
    if (Reader.readNext() == QXmlStreamReader::StartElement &&
        Reader.attributes().hasAttribute("id"))
      Ids << Reader.attributes().value("id").toString();
  EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  EXPECT_TRUE(Ids.contains("rule-list") && Ids.contains("rule-item") && Ids.contains("token-NUM"));

  Script.Clear();
  const QString Nowhere = InSource("missing/folder/rules.svg");
  Script.ChooseFile(Nowhere).AnswerMessage(mrOk);
  Unit->SaveSyntaxDiagrams1->trigger();
  ASSERT_EQ(Script.MessageTexts().size(), 1);
  EXPECT_TRUE(Script.MessageTexts()[0].startsWith("Cannot write " + Nowhere + ": "))
      << Script.MessageTexts()[0].toStdString();
  EXPECT_FALSE(QFile::exists(Nowhere));
}

// With the real generator: the check while typing writes the listing, the panel lists its
// states, and a conflict chosen in the Conflicts panel shows its state and its picture with
// the way from state 0 its example takes.
TEST_F(Pictures, TheStatesOfTheListingAndAConflictsState) {
  Build(gReal);
  const QString File = InSource("dangle.y");
  WriteSourceFile(File,
                  {"%token IF THEN ELSE X", "%%", "stmt : IF X THEN stmt",
                   "     | IF X THEN stmt ELSE stmt", "     | X", "     ;"},
                  TTextEncoding::teUtf8);
  Script.ChooseFile(File);
  Form->OpenYaccButtonClick(Form.get());
  const TGrammarConflicts& Conflicts = ConflictsOf(Form->YaccSlot);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Conflicts.State() == TConflictState::stFound; }, WaitMs));
  ASSERT_TRUE(States().States());
  EXPECT_EQ(States().Summary->text(),
            QStringLiteral("%1 states, 1 conflict").arg(States().States()->Count()));

  Unit->States1->trigger();
  ASSERT_TRUE(States().isVisible());
  EXPECT_EQ(States().List->count(), States().States()->Count());
  Feature<TConflictsFeature>(*Form).Conflicts1->trigger();
  QTreeWidget* List = Feature<TConflictsFeature>(*Form).ConflictsPanel->List;
  ASSERT_EQ(List->topLevelItemCount(), 1);
  States().ShowState(0);
  List->setCurrentItem(List->topLevelItem(0));  // as the panel restores its row: no choice
  EXPECT_EQ(States().CurrentState(), 0);
  List->setCurrentItem(nullptr);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier,
                    List->visualItemRect(List->topLevelItem(0)).center());
  EXPECT_EQ(States().CurrentState(), 6);
  // Its conflict, items with the dot, actions; the picture with the way there in blue.
  QStringList Lines;
  for (QTreeWidgetItemIterator It(States().Details); *It; ++It) Lines << (*It)->text(0);
  EXPECT_TRUE(Lines.contains("shift/reduce on ELSE: shift 7, reduce 1"))
      << Lines.join('\n').toStdString();
  EXPECT_TRUE(Lines.contains("stmt : IF X THEN stmt •   (rule 1)"));
  EXPECT_TRUE(Lines.contains("ELSE shift 7"));
  const TStatePicture& Picture = States().Graph->Picture();
  ASSERT_TRUE(Picture.Error.empty()) << Picture.Error;
  int OnPath = 0;
  for (const TPlacedEdge& Edge : Picture.Edges) OnPath += Edge.OnPath;
  // The example IF X THEN IF X THEN stmt • ELSE goes 0 2 4 5 2 4 5 6: five moves, one more
  // than the shortest way there.
  EXPECT_EQ(OnPath, 5);
  // The state's items are drawn in its box.
  const QImage Drawn = States().Graph->grab().toImage();
  const auto Six = std::find_if(Picture.States.begin(), Picture.States.end(),
                                [](const TPlacedState& S) { return S.State == 6; });
  ASSERT_NE(Six, Picture.States.end());
  int Ink = 0;
  for (int X = static_cast<int>(Six->X) + 4; X < static_cast<int>(Six->X + Six->Width) - 4; ++X)
    for (int Y = static_cast<int>(Six->Y) + 4; Y < static_cast<int>(Six->Y + Six->Height) - 4; ++Y)
      Ink += qGray(Drawn.pixel(X, Y)) < 128;
  EXPECT_GT(Ink, 50);

  // A state number typed into the filter goes to it; a click on a state of the picture too.
  States().Filter->setText("3");
  EXPECT_EQ(States().CurrentState(), 3);
  // Other text keeps the states whose items hold it, in any case.
  States().Filter->setText("else •");
  QList<int> Kept;
  for (int Row = 0; Row < States().List->count(); ++Row)
    if (!States().List->item(Row)->isHidden()) Kept << Row;
  EXPECT_EQ(Kept, QList<int>{7});
  States().Filter->clear();
  States().ShowState(6);
  const TStatePicture& Around = States().Graph->Picture();
  const auto Five = std::find_if(Around.States.begin(), Around.States.end(),
                                 [](const TPlacedState& S) { return S.State == 5; });
  ASSERT_NE(Five, Around.States.end());
  States().GraphScroll->ensureVisible(static_cast<int>(Five->X + Five->Width / 2),
                                      static_cast<int>(Five->Y + Five->Height / 2));
  QTest::mouseClick(States().Graph, Qt::LeftButton, Qt::NoModifier,
                    QPoint(static_cast<int>(Five->X + Five->Width / 2),
                           static_cast<int>(Five->Y + Five->Height / 2)));
  EXPECT_EQ(States().CurrentState(), 5);

  // An item goes to its rule.
  States().ShowState(6);
  QTreeWidgetItem* Item = nullptr;
  for (QTreeWidgetItemIterator It(States().Details); *It; ++It)
    if ((*It)->text(0).startsWith("stmt : IF X THEN stmt • ELSE")) Item = *It;
  ASSERT_TRUE(Item);
  Form->MemoYacc->setCursorPosition(0, 0);
  States().Details->setCurrentItem(Item);
  Q_EMIT States().Details->itemActivated(Item, 0);
  EXPECT_EQ(CaretAt(Form->YaccSlot), std::make_pair(3, 7));
}

TEST_F(Pictures, AListingThatCannotBeReadSaysWhy) {
  Build();
  const std::pair<QByteArray, QString> Cases[] = {
      {"", "The generator wrote no listing."},
      {"garbage\n", "The listing cannot be read: "},
      {"\nstate 0:\n\n\t$accept : _ s $end\n\nstate 5:\n", "The listing cannot be read: line 6: "},
  };
  for (const auto& [Listing, Start] : Cases) {
    States().SetListing(Listing);
    EXPECT_TRUE(States().Summary->text().startsWith(Start))
        << States().Summary->text().toStdString();
    EXPECT_FALSE(States().States());
    EXPECT_EQ(States().List->count(), 0);
    EXPECT_FALSE(States().ShowState(0));
  }
  // Memory that runs out while a large listing is read: said, and the next listing is read.
  QFile Large(qEnvironmentVariable("ZARN_SOURCE_DIR") +
              "/tests/analysis/listings/thinksql-Sql.lst");
  ASSERT_TRUE(Large.open(QIODevice::ReadOnly));
  const QByteArray Listing = Large.readAll();
  {
    TAllocationFault Fault(64 * 1024);
    States().SetListing(Listing);
  }
  EXPECT_EQ(States().Summary->text(), OutOfMemoryText("reading of the states"));
  EXPECT_FALSE(States().States());
  States().SetListing(Listing);
  ASSERT_TRUE(States().States());
  EXPECT_EQ(States().States()->Count(), 1264);
}

}  // namespace
