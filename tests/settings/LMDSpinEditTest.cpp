/*
 * Drives a TLMDSpinEdit through its public calls and through key, wheel and focus events, then
 * compares the text in its inner line edit with its value. The tests separate three behaviours:
 * setting a value or stepping clamps to the range, typed text may stay outside it, and losing the
 * focus brings it back inside unless the whole window was deactivated.
 */
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "LMDSpinEdit.h"

namespace {

class SpinEditTest : public testing::Test {
 protected:
  void SetUp() override {
    Spin.show();
    Spin.activateWindow();
    Spin.setFocus();
  }
  // Reads the inner editor directly, because Value() can itself rewrite the text.
  QString Text() const { return Spin.findChild<QLineEdit*>()->text(); }
  // Bypasses the key filter, so tests can plant text that typing would refuse.
  void SetText(const QString& Text) { Spin.findChild<QLineEdit*>()->setText(Text); }
  // Sends one wheel event to the middle of the control. Delta is in eighths of a degree, so 120 is
  // one notch of 15 degrees.
  void Wheel(int Delta) {
    const QPointF At(Spin.width() / 2.0, Spin.height() / 2.0);
    QWheelEvent Event(At, Spin.mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Spin, &Event);
  }
  TLMDSpinEdit Spin;
};

}  // namespace

TEST_F(SpinEditTest, StartsAtZeroInTheRangeZeroToHundred) {
  EXPECT_EQ(Spin.MinValue(), 0);
  EXPECT_EQ(Spin.MaxValue(), 100);
  EXPECT_EQ(Spin.Value(), 0);
  EXPECT_EQ(Text(), QStringLiteral("0"));
}

TEST_F(SpinEditTest, ValuesSetFromCodeAreClamped) {
  Spin.SetValue(42);
  EXPECT_EQ(Text(), QStringLiteral("42"));
  Spin.SetValue(101);
  EXPECT_EQ(Spin.Value(), 100);
  Spin.SetValue(-1);
  EXPECT_EQ(Spin.Value(), 0);
}

TEST_F(SpinEditTest, KeysAndWheelStepAndClamp) {
  // Arrows and wheel notches step by 1, page keys by 10. From 95, PageUp would give 105 and stops
  // at 100.
  struct TStep {
    int From;
    Qt::Key Key;  // Qt::Key_unknown: the wheel, one notch up (Delta > 0) or down
    int Delta;
    int To;
  } const Steps[] = {
      {5, Qt::Key_Up, 0, 6},         {5, Qt::Key_Down, 0, 4},          {5, Qt::Key_PageUp, 0, 15},
      {15, Qt::Key_PageDown, 0, 5},  {0, Qt::Key_Down, 0, 0},          {100, Qt::Key_Up, 0, 100},
      {95, Qt::Key_PageUp, 0, 100},  {5, Qt::Key_PageDown, 0, 0},      {5, Qt::Key_unknown, 120, 6},
      {5, Qt::Key_unknown, -120, 4}, {100, Qt::Key_unknown, 120, 100},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(testing::Message() << Step.From << " key " << Step.Key << " wheel " << Step.Delta);
    Spin.SetValue(Step.From);
    if (Step.Key == Qt::Key_unknown)
      Wheel(Step.Delta);
    else
      QTest::keyClick(&Spin, Step.Key);
    EXPECT_EQ(Text(), QString::number(Step.To));
  }
}

TEST_F(SpinEditTest, StepsFromTypedTextOutsideTheRangeLandInsideIt) {
  // One step down from 150 is 149, still out of range, so the result is 100; likewise -7 steps up
  // to -6 and becomes 0.
  SetText(QStringLiteral("150"));
  QTest::keyClick(&Spin, Qt::Key_Down);
  EXPECT_EQ(Text(), QStringLiteral("100"));
  SetText(QStringLiteral("-7"));
  QTest::keyClick(&Spin, Qt::Key_Up);
  EXPECT_EQ(Text(), QStringLiteral("0"));
}

TEST_F(SpinEditTest, TypingTakesDigitsAndSignsAndRefusesTheRestWithABeep) {
  QSignalSpy Refused(&Spin, &TLMDSpinEdit::OnRefused);
  SetText(QString());
  // Of nine characters five are kept, signs in any position included; the text need not be a
  // number while it is typed.
  QTest::keyClicks(&Spin, QStringLiteral("1a2 .x-+3"));
  EXPECT_EQ(Text(), QStringLiteral("12-+3"));
  EXPECT_EQ(Refused.count(), 4);  // "a", " ", ".", "x"

  // Digits of other scripts (an Arabic layout, a full-width input method) do not convert.
  for (const QString& Digit : {QStringLiteral("\u0663"), QStringLiteral("\uff13")}) {
    // The event carries the digit as its text with no known key code, so the filter has to judge
    // the text.
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Digit);
    QApplication::sendEvent(&Spin, &Press);
  }
  EXPECT_EQ(Text(), QStringLiteral("12-+3"));
  EXPECT_EQ(Refused.count(), 6);

  // Editing keys are not typing.
  QTest::keyClick(&Spin, Qt::Key_Backspace);
  QTest::keyClick(&Spin, Qt::Key_Home);
  QTest::keyClick(&Spin, Qt::Key_Delete);
  // Backspace takes the 3 from the end, Home moves to the start and Delete takes the 1.
  EXPECT_EQ(Text(), QStringLiteral("2-+"));
  EXPECT_EQ(Refused.count(), 6);
}

TEST_F(SpinEditTest, ValueReadsTheTextUnclamped) {
  // Shown is the text after Value() was called: text that converts stays as typed, even "007",
  // while text that does not reads as 0 and is replaced by "0". 99999999999 does not fit a 32-bit
  // int.
  struct TRead {
    const char* Text;
    int Value;
    const char* Shown;
  } const Reads[] = {
      {"150", 150, "150"}, {"-3", -3, "-3"}, {"+7", 7, "+7"}, {"007", 7, "007"},
      {"", 0, "0"},        {"-", 0, "0"},    {"1-2", 0, "0"}, {"99999999999", 0, "0"},
  };
  for (const TRead& Read : Reads) {
    SCOPED_TRACE(Read.Text);
    SetText(QString::fromLatin1(Read.Text));
    // Has to come before the text check, which looks at what this call leaves behind.
    EXPECT_EQ(Spin.Value(), Read.Value);
    EXPECT_EQ(Text(), QString::fromLatin1(Read.Shown));
  }
}

TEST_F(SpinEditTest, TypedTextIsClampedWhenTheFieldLosesTheFocus) {
  QLineEdit Other;
  Other.show();
  const struct {
    const char* Typed;
    const char* After;
  } Cases[] = {{"150", "100"}, {"-5", "0"}, {"+42", "42"}, {"-", "0"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    Spin.activateWindow();
    Spin.setFocus();
    SetText(QString::fromLatin1(Case.Typed));
    // Sent directly, so the test does not depend on a window system moving the focus.
    QFocusEvent Out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&Spin, &Out);
    EXPECT_EQ(Text(), QString::fromLatin1(Case.After));
  }
}

TEST_F(SpinEditTest, TheFormLosingTheActivationKeepsTheTypedText) {
  SetText(QStringLiteral("150"));
  // Only the reason differs from the test above, and it alone keeps 150 from becoming 100.
  QFocusEvent Out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&Spin, &Out);
  EXPECT_EQ(Text(), QStringLiteral("150"));
  EXPECT_EQ(Spin.Value(), 150);
}
