// The editors' themes: the designed colours on a light palette, a dark set on a dark one, every
// text style readable on its background in both, and the colouring switch alike in both.
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "LexColorParse.h"
#include "MemoColourer.h"
#include "MemoFixture.h"
#include "MemoMarkers.h"
#include "MemoTheme.h"
#include "TextStyles.h"

namespace {

using SB = QsciScintillaBase;

long Sci(const QColor& Colour) { return Colour.red() | Colour.green() << 8 | Colour.blue() << 16; }

// The background a style's text is drawn on.
QColor PaperOf(const TTextStyle& Style, const TMemoTheme& Theme) {
  return Style.UseMemoColor ? Theme.Paper : Style.Color;
}

// The designed pure red (numbers, and the background of a breakpoint line) reaches 4.0 on
// white; the light theme keeps the designed colours, the dark one reads at 4.5 everywhere.
TEST(MemoTheme, EveryTextStyleReadsOnItsBackgroundInBothThemes) {
  const struct {
    const char* Style;
    double Light;  // the least ratio on the light theme
  } Rows[] = {
      {"Whitespace", 21}, {"String", 10.9},     {"Comment", 16},        {"Identifier", 21},
      {"Integer", 3.99},  {"Float", 5.1},       {"Reserved words", 21}, {"Delimiters", 21},
      {"Defines", 5.1},   {"Assembler", 5.1},   {"Html tags", 8.5},     {"Html params", 8.5},
      {"Url", 8.5},       {"BreakPoint", 3.99}, {"Error line", 10.9},
  };
  for (const TTextStyles& Designed : {DefaultTextStyles(), YaccTextStyles()}) {
    const TTextStyles Light = ThemedTextStyles(Designed, LightMemoTheme());
    const TTextStyles Dark = ThemedTextStyles(Designed, DarkMemoTheme());
    ASSERT_EQ(Light.size(), std::size(Rows));
    ASSERT_EQ(Dark.size(), std::size(Rows));
    for (qsizetype I = 0; I < Designed.size(); ++I) {
      SCOPED_TRACE(Designed[I].Name.toStdString());
      EXPECT_EQ(Designed[I].Name, Rows[I].Style);
      EXPECT_EQ(Light[I].FontColor, Designed[I].FontColor);  // as designed
      EXPECT_EQ(Light[I].Color, Designed[I].Color);
      EXPECT_GE(ContrastRatio(Light[I].FontColor, PaperOf(Light[I], LightMemoTheme())),
                Rows[I].Light);
      EXPECT_GE(ContrastRatio(Dark[I].FontColor, PaperOf(Dark[I], DarkMemoTheme())), 4.5);
      // Styles that differ in colour as designed differ on the dark theme too.
      for (qsizetype J = 0; J < I; ++J)
        EXPECT_TRUE(Designed[I].FontColor == Designed[J].FontColor ||
                    Dark[I].FontColor != Dark[J].FontColor)
            << Designed[J].Name.toStdString();
    }
  }
  // The gutter's numbers and the selection read in both; a colour of no designed origin is
  // made readable on the dark background.
  for (const TMemoTheme* Theme : {&LightMemoTheme(), &DarkMemoTheme()}) {
    EXPECT_GE(ContrastRatio(Theme->MarginText, Theme->MarginPaper), 4.5);
    EXPECT_GE(ContrastRatio(Theme->SelectionText, Theme->SelectionPaper), 4.5);
    EXPECT_GE(ContrastRatio(Theme->Text, Theme->Paper), 4.5);
  }
  TTextStyles Odd = DefaultTextStyles();
  Odd[3].FontColor = QColor(60, 40, 40);
  Odd[13].Color = QColor(250, 250, 120);  // a light background of its own, white text on it
  const TTextStyles Dark = ThemedTextStyles(Odd, DarkMemoTheme());
  EXPECT_GE(ContrastRatio(Dark[3].FontColor, DarkMemoTheme().Paper), 4.5);
  EXPECT_GE(ContrastRatio(Dark[13].FontColor, Dark[13].Color), 4.5);
}

TEST(MemoTheme, APaletteIsDarkWhenItsTextIsLighterThanItsBase) {
  QPalette Light;
  Light.setColor(QPalette::Base, Qt::white);
  Light.setColor(QPalette::Text, Qt::black);
  QPalette Dark;
  Dark.setColor(QPalette::Base, QColor(42, 42, 42));
  Dark.setColor(QPalette::Text, QColor(230, 230, 230));
  EXPECT_FALSE(IsDarkPalette(Light));
  EXPECT_TRUE(IsDarkPalette(Dark));
  EXPECT_EQ(&MemoThemeFor(Dark), &DarkMemoTheme());
}

// The palette of the Fusion style's usual dark set-up, put on the whole application.
QPalette FusionDark() {
  const std::unique_ptr<QStyle> Fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette Palette = Fusion->standardPalette();
  Palette.setColor(QPalette::Window, QColor(53, 53, 53));
  Palette.setColor(QPalette::WindowText, Qt::white);
  Palette.setColor(QPalette::Base, QColor(35, 35, 35));
  Palette.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
  Palette.setColor(QPalette::Text, Qt::white);
  Palette.setColor(QPalette::Button, QColor(53, 53, 53));
  Palette.setColor(QPalette::ButtonText, Qt::white);
  Palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
  Palette.setColor(QPalette::HighlightedText, Qt::black);
  return Palette;
}

class TMemoThemes : public TMemoFixture {
 protected:
  void TearDown() override {
    QApplication::setPalette(Before);
    TMemoFixture::TearDown();
  }
  // The window takes a new palette when its event comes.
  void SetPalette(const QPalette& Palette) {
    QApplication::setPalette(Palette);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window->palette().color(QPalette::Base) == Palette.color(QPalette::Base); }));
  }
  long Fore(int Style) const { return Memo->SendScintilla(SB::SCI_STYLEGETFORE, Style); }
  long Back(int Style) const { return Memo->SendScintilla(SB::SCI_STYLEGETBACK, Style); }
  // What the editor draws: its text, each style, the gutter, the caret, the underlines.
  void ExpectDrawnIn(const TMemoTheme& Theme, bool Coloured) {
    const TTextStyles Styles = ThemedTextStyles(DefaultTextStyles(), Theme);
    for (int Style : {0, 1, 2, 4, 6, 12, 13, 14}) {
      SCOPED_TRACE(Style);
      const bool Own = Coloured && !Styles[Style].UseMemoColor;
      EXPECT_EQ(Fore(Style), Sci(Coloured ? Styles[Style].FontColor : Theme.Text));
      EXPECT_EQ(Back(Style), Sci(Own ? Styles[Style].Color : Theme.Paper));
    }
    EXPECT_EQ(Back(SB::STYLE_DEFAULT), Sci(Theme.Paper));
    EXPECT_EQ(Fore(SB::STYLE_LINENUMBER), Sci(Theme.MarginText));
    EXPECT_EQ(Back(SB::STYLE_LINENUMBER), Sci(Theme.MarginPaper));
    EXPECT_EQ(Memo->SendScintilla(SB::SCI_GETCARETFORE), Sci(Theme.Caret));
    EXPECT_EQ(Memo->SendScintilla(SB::SCI_INDICGETFORE, TMemoMarkers::FirstIndicator),
              Sci(Theme.Error));
    EXPECT_EQ(&Memo->Theme(), &Theme);
  }

  QPalette Before = QApplication::palette();
  TLexParser Parser;
};

TEST_F(TMemoThemes, TheEditorFollowsThePaletteWithTheColouringSwitchAlike) {
  Memo->SetSyntaxParser(&Parser);
  Memo->SetLines({QStringLiteral("(* c *) begin 1")});
  ExpectDrawnIn(LightMemoTheme(), true);
  EXPECT_EQ(Fore(2), 128 << 16);  // the designed navy comments

  SetPalette(FusionDark());
  ExpectDrawnIn(DarkMemoTheme(), true);
  Memo->SetOptions(Memo->Options() & ~TMemoOptions(moColorSyntax));
  ExpectDrawnIn(DarkMemoTheme(), false);
  EXPECT_FALSE(Memo->SendScintilla(SB::SCI_STYLEGETITALIC, 2));
  Memo->SetOptions(Memo->Options() | moColorSyntax);
  ExpectDrawnIn(DarkMemoTheme(), true);
  EXPECT_TRUE(Memo->SendScintilla(SB::SCI_STYLEGETITALIC, 2));

  // Back to the light palette: the designed look, off and on.
  SetPalette(Before);
  ExpectDrawnIn(LightMemoTheme(), true);
  Memo->SetOptions(Memo->Options() & ~TMemoOptions(moColorSyntax));
  ExpectDrawnIn(LightMemoTheme(), false);
}

TEST_F(TMemoThemes, AnEditorMadeUnderADarkPaletteStartsDark) {
  SetPalette(FusionDark());
  TDCMemo Later(Window.get());
  EXPECT_EQ(&Later.Theme(), &DarkMemoTheme());
  EXPECT_EQ(Later.SendScintilla(SB::SCI_STYLEGETBACK, SB::STYLE_DEFAULT),
            Sci(DarkMemoTheme().Paper));
  EXPECT_EQ(Later.SendScintilla(SB::SCI_STYLEGETBACK, SB::STYLE_LINENUMBER),
            Sci(DarkMemoTheme().MarginPaper));
  Later.SetSyntaxParser(&Parser);
  EXPECT_EQ(Later.SendScintilla(SB::SCI_STYLEGETFORE, 2),
            Sci(ThemedTextStyles(DefaultTextStyles(), DarkMemoTheme())[2].FontColor));
  Later.SetSyntaxParser(nullptr);
}

}  // namespace
