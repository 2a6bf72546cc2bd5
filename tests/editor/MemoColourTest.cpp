// The colouring adapter: lazy per-line colouring through the scanner, the line-to-line state,
// the colouring in idle time, the text styles, and colouring switched off and on.
#include <cstdlib>
#include <functional>
#include <memory>

#include "LexColorParse.h"
#include "MemoColourer.h"
#include "MemoFixture.h"
#include "SimpleParser.h"
#include "YaccColorParse.h"

namespace {

using SB = QsciScintillaBase;

// QScintilla keeps Qt's font weight negated in the style.
bool Bold(const TDCMemo& Memo, int Style) {
  return std::abs(Memo.SendScintilla(SB::SCI_STYLEGETWEIGHT, Style)) >= 600;
}

// A small scanner: "(*" .. "*)" is a comment (kind 2) that may run over lines (state 2),
// digits are integers (kind 4), "@" gets kind 200, which is no style's index.
class TCommentParser : public TSimpleParser {
 public:
  int32_t ParseLine(std::string_view Line, int32_t State, uint8_t* ColorData) override {
    for (size_t I = 0; I < Line.size(); ++I) {
      if (State == 2) {
        ColorData[I] = 2;
        if (Line[I] == '*' && I + 1 < Line.size() && Line[I + 1] == ')') {
          ColorData[++I] = 2;
          State = 0;
        }
      } else if (Line[I] == '(' && I + 1 < Line.size() && Line[I + 1] == '*') {
        ColorData[I] = ColorData[I + 1] = 2;
        ++I;
        State = 2;
      } else if (Line[I] >= '0' && Line[I] <= '9') {
        ColorData[I] = 4;
      } else if (Line[I] == '@') {
        ColorData[I] = 200;
      }
    }
    return State;
  }
  void ChangeWords() {
    if (OnChange) OnChange();
  }
};

class TMemoColour : public TMemoFixture {
 protected:
  // The style of every byte of a line, one character per byte: 0-9, a-v (31 = "v").
  QString Styles(int Line) {
    const long Start = Memo->SendScintilla(SB::SCI_POSITIONFROMLINE, Line);
    const long End = Memo->SendScintilla(SB::SCI_GETLINEENDPOSITION, Line);
    Memo->SendScintilla(SB::SCI_COLOURISE, 0, End);
    QString Result;
    for (long P = Start; P < End; ++P)
      Result += QString::number(Memo->SendScintilla(SB::SCI_GETSTYLEAT, P), 32);
    return Result;
  }
  void Paint() { Memo->viewport()->repaint(); }
  long Scanned() const { return Memo->Colourer()->ScannedLines(); }

  TCommentParser Parser;
};

TEST_F(TMemoColour, StylesFollowTheKindsByteByByte) {
  Memo->SetSyntaxParser(&Parser);
  Memo->SetLines({QStringLiteral("x(*c*)1@ 2"), QString::fromUtf8("\xc3\xa9(*")});
  EXPECT_EQ(Styles(0), QStringLiteral("0222224v04"));
  EXPECT_EQ(Styles(1), QStringLiteral("0022"));  // two bytes of one character, then the opener
  EXPECT_EQ(Memo->Colourer()->EndState(1), 2);
}

TEST_F(TMemoColour, CommentOverLinesAndDeletingTheOpener) {
  Memo->SetSyntaxParser(&Parser);
  Memo->SetLines({QStringLiteral("a (* open"), QStringLiteral("middle 1"), QString(),
                  QStringLiteral("close *) 5"), QStringLiteral("after 5")});
  EXPECT_EQ(Styles(1), QStringLiteral("22222222"));
  EXPECT_EQ(Styles(3), QStringLiteral("2222222204"));
  EXPECT_EQ(Styles(4), QStringLiteral("0000004"));
  EXPECT_EQ(Memo->Colourer()->EndState(2), 2);  // an empty line passes its start state on
  // Delete the opener: the lines below revert.
  SetMarked(Memo->text().insert(4, QLatin1Char('|')));
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Memo->Lines().at(0), QStringLiteral("a  open"));
  EXPECT_EQ(Styles(1), QStringLiteral("00000004"));
  EXPECT_EQ(Styles(3), QStringLiteral("0000000004"));
  // Type it again at the top: the lines below become comment again.
  Type("(*");
  EXPECT_EQ(Styles(1), QStringLiteral("22222222"));
  EXPECT_EQ(Styles(4), QStringLiteral("0000004"));
}

TEST_F(TMemoColour, ColoursLazilyAndOnlyWhatChanged) {
  Memo->SetSyntaxParser(&Parser);
  QStringList Lines;
  for (int I = 0; I < 5000; ++I) Lines << QStringLiteral("line %1 of text").arg(I);
  Memo->SetLines(Lines);
  Paint();
  const long FirstPaint = Scanned();
  EXPECT_GT(FirstPaint, 0);
  EXPECT_LT(FirstPaint, 200);  // the visible lines, not the file
  Key(Qt::Key_End, Qt::ControlModifier);
  Paint();
  Key(Qt::Key_Home, Qt::ControlModifier);
  Paint();
  const long AllSeen = Scanned();
  // A keystroke at the top that leaves the line's end state alone rescans one line, even after
  // a jump to the end.
  Type("x");
  Paint();
  Key(Qt::Key_End, Qt::ControlModifier);
  Paint();
  EXPECT_LT(Scanned() - AllSeen, 10);
  // An opener at the top changes every line's start state: all are scanned again when shown.
  Key(Qt::Key_Home, Qt::ControlModifier);
  Type("(*");
  Paint();
  Key(Qt::Key_End, Qt::ControlModifier);
  Paint();
  EXPECT_GE(Scanned() - AllSeen, 5000);
  EXPECT_EQ(Styles(4999), QString(Lines.last().size(), QLatin1Char('2')));
}

TEST_F(TMemoColour, ColouringOffDrawsTheEditorFontAndOnRestores) {
  Memo->SetSyntaxParser(&Parser);
  Memo->SetLines({QStringLiteral("(* c *) 1")});
  const auto Italic = [this](int Style) {
    return Memo->SendScintilla(SB::SCI_STYLEGETITALIC, Style);
  };
  const auto Fore = [this](int Style) { return Memo->SendScintilla(SB::SCI_STYLEGETFORE, Style); };
  const long Navy = 128 << 16, Red = 255, Black = 0;
  EXPECT_TRUE(Italic(2));
  EXPECT_EQ(Fore(2), Navy);
  EXPECT_EQ(Fore(4), Red);
  EXPECT_TRUE(Bold(*Memo, 6));
  Memo->SetOptions(Memo->Options() & ~TMemoOptions(moColorSyntax));
  for (int Style : {0, 2, 4, 6, 13, int(TMemoColourer::PlainStyle)}) {
    EXPECT_FALSE(Italic(Style)) << Style;
    EXPECT_FALSE(Bold(*Memo, Style)) << Style;
    EXPECT_EQ(Fore(Style), Black) << Style;
    EXPECT_EQ(Memo->SendScintilla(SB::SCI_STYLEGETBACK, Style), 0xFFFFFF) << Style;
  }
  EXPECT_EQ(Memo->SyntaxParser(), &Parser);  // the scanner stays attached
  Memo->SetOptions(Memo->Options() | moColorSyntax);
  EXPECT_TRUE(Italic(2));
  EXPECT_EQ(Fore(2), Navy);
  EXPECT_EQ(Styles(0), QStringLiteral("222222204"));
}

// The line numbers keep the editor's font, black on white, with a scanner attached and after.
TEST_F(TMemoColour, GutterKeepsTheEditorsFontAndColours) {
  const auto Font = [this](int Style) {
    char Name[128] = {};
    Memo->SendScintilla(SB::SCI_STYLEGETFONT, Style, Name);
    return QString::fromLatin1(Name);
  };
  for (TSimpleParser* Scanner :
       {static_cast<TSimpleParser*>(&Parser), static_cast<TSimpleParser*>(nullptr)}) {
    Memo->SetSyntaxParser(Scanner);
    EXPECT_EQ(Font(SB::STYLE_LINENUMBER), Font(SB::STYLE_DEFAULT));
    EXPECT_FALSE(Bold(*Memo, SB::STYLE_LINENUMBER));
    EXPECT_EQ(Memo->SendScintilla(SB::SCI_STYLEGETBACK, SB::STYLE_LINENUMBER), 0xFFFFFF);
    EXPECT_EQ(Memo->SendScintilla(SB::SCI_STYLEGETFORE, SB::STYLE_LINENUMBER), 0);
  }
}

TEST_F(TMemoColour, ReservedWordChangeAndAttachingRecolourEverything) {
  Memo->SetSyntaxParser(&Parser);
  Memo->SetLines({QStringLiteral("a"), QStringLiteral("b")});
  Paint();
  const long Before = Scanned();
  Paint();
  EXPECT_EQ(Scanned(), Before);
  Parser.ChangeWords();
  Paint();
  EXPECT_EQ(Scanned(), Before + 2);
  Memo->SetSyntaxParser(nullptr);
  EXPECT_EQ(Memo->lexer(), nullptr);
  EXPECT_EQ(Memo->SyntaxParser(), nullptr);
  Parser.ChangeWords();  // detached: nothing is recoloured
  EXPECT_EQ(Scanned(), Before + 2);
}

TEST_F(TMemoColour, RealScannersAndTheYaccStyleEleven) {
  TLexParser Lex;
  Memo->SetSyntaxParser(&Lex);
  Memo->SetLines({QStringLiteral("(* c *) begin")});
  EXPECT_EQ(Styles(0), QStringLiteral("2222222066666"));

  TYaccParser Yacc;
  TDCMemo YaccMemo;
  YaccMemo.UseYaccTextStyles();
  YaccMemo.SetSyntaxParser(&Yacc);
  YaccMemo.SetLines({QStringLiteral("a : b /* c */")});
  YaccMemo.SendScintilla(SB::SCI_COLOURISE, 0, -1);
  EXPECT_EQ(YaccMemo.SendScintilla(SB::SCI_GETSTYLEAT, 2), 11);
  EXPECT_EQ(YaccMemo.SendScintilla(SB::SCI_GETSTYLEAT, 7), 2);
  EXPECT_TRUE(Bold(YaccMemo, 11));
  EXPECT_EQ(YaccMemo.SendScintilla(SB::SCI_STYLEGETFORE, 11), (128 << 16) | 128);
  EXPECT_FALSE(Bold(*Memo, 11));
  EXPECT_TRUE(Bold(*Memo, 6));
  // The scanners go before the editors here, as a window's members go before its children.
}

// Colouring in idle time: after the first paint the lines below the view are coloured in
// slices, and the colours it leaves are those a scan of the whole text in one go gives.
struct TIdleCase {
  const char* Name;
  bool Yacc;
  // Line I of the text, of 25,000.
  std::function<QString(int I)> Line;
  // An edit made once the first idle colouring is done (none when empty).
  std::function<void(TDCMemo&)> Edit;
};

void PrintTo(const TIdleCase& Case, std::ostream* Out) { *Out << Case.Name; }

constexpr int IdleLines = 25000;

QString Grammar(int I) {
  return QStringLiteral("rule%1 : item '%2' { $$ = %1; } | \"s\" 1.5 %%left <t>").arg(I).arg(I % 7);
}

// Line I, or Text when I is At.
std::function<QString(int)> With(int At, const QString& Text) {
  return [At, Text](int I) { return I == At ? Text : Grammar(I); };
}
std::function<QString(int)> With(int At, const QString& Text, int At2, const QString& Text2) {
  return [=](int I) { return I == At ? Text : I == At2 ? Text2 : Grammar(I); };
}

void Insert(TDCMemo& Memo, int Line, const char* Text) {
  Memo.SendScintilla(SB::SCI_INSERTTEXT, Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, Line), Text);
}

const TIdleCase IdleCases[] = {
    {"YaccCommentOpenedAndClosedFarBelow",
     true,
     With(12000, QStringLiteral("a /* opened"), 12040, QStringLiteral("closed */ b")),
     {}},
    {"YaccCommentNeverClosed", true, With(20000, QStringLiteral("a /* never closed")), {}},
    {"LexCommentOverSeveralSlices",
     false,
     With(3000, QStringLiteral("(* opened"), 24000, QStringLiteral("closed *) x")),
     {}},
    {"YaccOpenerTypedAtTheTopAfterwards", true, With(18000, QStringLiteral("closed */ b")),
     [](TDCMemo& Memo) { Insert(Memo, 1, "/* "); }},
    {"YaccCloserDeletedFarBelowAfterwards", true,
     With(12000, QStringLiteral("a /* opened"), 12040, QStringLiteral("closed */ b")),
     [](TDCMemo& Memo) {
       const long At = Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, 12040) + 7;
       Memo.SendScintilla(SB::SCI_DELETERANGE, At, 2);
     }},
    {"LexOpenerDeletedAfterwards", false,
     With(3000, QStringLiteral("(* opened"), 24000, QStringLiteral("closed *) x")),
     [](TDCMemo& Memo) {
       Memo.SendScintilla(SB::SCI_DELETERANGE, Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, 3000),
                          1);
     }},
};

class TIdleColouring : public TMemoFixture, public ::testing::WithParamInterface<TIdleCase> {
 protected:
  // The text and its styles, byte for byte.
  static QByteArray StyledText(TDCMemo& Editor) {
    struct {
      long Min, Max;
      char* Text;
    } Range{0, Editor.SendScintilla(SB::SCI_GETLENGTH), nullptr};
    QByteArray Result(2 * Range.Max + 2, '\0');
    Range.Text = Result.data();
    Editor.SendScintilla(SB::SCI_GETSTYLEDTEXT, 0UL, &Range);
    Result.chop(2);
    return Result;
  }
  // Lets the event loop run until the whole text is coloured; how many slices it took.
  int ColourInIdle() {
    Paint();
    EXPECT_TRUE(Memo->Colourer()->IdlePending());
    int Slices = 0;
    while (Memo->SendScintilla(SB::SCI_GETENDSTYLED) < Memo->SendScintilla(SB::SCI_GETLENGTH) &&
           Slices < 10000) {
      QCoreApplication::processEvents();
      ++Slices;
    }
    EXPECT_EQ(Memo->SendScintilla(SB::SCI_GETENDSTYLED), Memo->SendScintilla(SB::SCI_GETLENGTH));
    return Slices;
  }
  void Paint() { Memo->viewport()->repaint(); }
};

TEST_P(TIdleColouring, EqualsAScanOfTheWholeText) {
  const TIdleCase& Case = GetParam();
  std::unique_ptr<TSimpleParser> Parser, RefParser;
  const auto Make = [&Case]() -> std::unique_ptr<TSimpleParser> {
    if (Case.Yacc) return std::make_unique<TYaccParser>();
    return std::make_unique<TLexParser>();
  };
  Parser = Make();
  RefParser = Make();
  if (Case.Yacc) Memo->UseYaccTextStyles();
  Memo->SetSyntaxParser(Parser.get());
  QStringList Lines;
  for (int I = 0; I < IdleLines; ++I) Lines << Case.Line(I);
  Memo->SetLines(Lines);
  EXPECT_GE(ColourInIdle(), 3);  // slices of at most SliceLines lines
  if (Case.Edit) {
    Case.Edit(*Memo);
    ColourInIdle();
  }
  TDCMemo Reference;
  if (Case.Yacc) Reference.UseYaccTextStyles();
  Reference.SetSyntaxParser(RefParser.get());
  Reference.SetLines(Memo->Lines());
  Reference.SendScintilla(SB::SCI_COLOURISE, 0, -1);
  const QByteArray Ours = StyledText(*Memo), Full = StyledText(Reference);
  ASSERT_EQ(Ours.size(), Full.size());
  for (qsizetype I = 0; I < Ours.size(); I += 2)
    if (Ours[I + 1] != Full[I + 1])
      FAIL() << "byte " << I / 2 << " of line "
             << Memo->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(I / 2))
             << ": style " << int(Ours[I + 1]) << ", a full scan gives " << int(Full[I + 1]);
  Memo->SetSyntaxParser(nullptr);
  Reference.SetSyntaxParser(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Editor, TIdleColouring, ::testing::ValuesIn(IdleCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
