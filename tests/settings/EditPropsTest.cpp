/*
 * Checks the Editor Properties form by itself: its designed look and starting values, the order in
 * which Tab visits its controls, and the result left by each way of closing it. The closing tests
 * show the form without exec, send it one click, key or close, and then read isVisible and result.
 * Ok and Enter must leave mrOk; Cancel, Esc and the close box must leave mrCancel.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Dialogs.h"
#include "EditProps.h"
#include "LMDSpinEdit.h"

TEST(EditPropsForm, LooksAsDesigned) {
  TEditPropsForm Form;
  EXPECT_EQ(Form.objectName(), QStringLiteral("EditPropsForm"));
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Editor Properties"));
  // QWidget::size leaves out the window frame, which accounts for the other 8 by 27 pixels.
  EXPECT_EQ(Form.size(), QSize(228, 138));  // inside a 236 x 165 frame
  EXPECT_EQ(Form.pos(), QPoint(718, 253));
  EXPECT_EQ(Form.font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(Form.font().pixelSize(), 11);
  const Qt::WindowFlags Flags = Form.windowFlags();
  EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(Flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(Flags & Qt::WindowMaximizeButtonHint);
  EXPECT_NE(Form.minimumSize(), Form.maximumSize());  // sizeable

  // Geometry is relative to the parent: HighlightBox at (10, 18) inside GroupBox1 at (0, 8) lies
  // at (10, 26) on the form.
  const struct {
    QWidget* Control;
    const char* Name;
    QRect Geometry;
    QWidget* Parent;
  } Controls[] = {
      {Form.GroupBox1, "GroupBox1", QRect(0, 8, 228, 41), &Form},
      {Form.HighlightBox, "HighlightBox", QRect(10, 18, 125, 17), Form.GroupBox1},
      {Form.Label1, "Label1", QRect(9, 68, 42, 13), &Form},
      {Form.TabSpin, "TabSpin", QRect(57, 63, 74, 21), &Form},
      {Form.BitBtn2, "BitBtn2", QRect(35, 104, 75, 25), &Form},
      {Form.BitBtn1, "BitBtn1", QRect(119, 104, 75, 25), &Form},
  };
  for (const auto& C : Controls) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Control->objectName(), QString::fromLatin1(C.Name));
    EXPECT_EQ(C.Control->geometry(), C.Geometry);
    EXPECT_EQ(C.Control->parentWidget(), C.Parent);
  }
  EXPECT_EQ(Form.GroupBox1->title(), QStringLiteral("Editor Options"));
  EXPECT_EQ(Form.HighlightBox->text(), QStringLiteral("Syntax Highlighting"));
  EXPECT_EQ(Form.Label1->text(), QStringLiteral("Tab Size"));
  EXPECT_EQ(Form.BitBtn2->text(), QStringLiteral("Ok"));
  EXPECT_EQ(Form.BitBtn1->text(), QStringLiteral("Cancel"));
  EXPECT_TRUE(Form.BitBtn2->isDefault());
  EXPECT_FALSE(Form.BitBtn1->isDefault());
  EXPECT_EQ(Form.TabSpin->Value(), 2);
  EXPECT_TRUE(Form.TabSpin->alignment() & Qt::AlignRight);
  EXPECT_EQ(Form.TabSpin->MinValue(), 0);
  EXPECT_EQ(Form.TabSpin->MaxValue(), 100);
}

TEST(EditPropsForm, TabOrderRunsFieldCancelOkCheckBox) {
  TEditPropsForm Form;
  // Children of a form that is not shown are not visible, so without this the collected order
  // would be empty.
  Form.show();
  QList<QWidget*> Order;
  QWidget* W = Form.TabSpin;
  do {
    // The focus chain also holds widgets that Tab does not stop at. One with a focus proxy is
    // passed over because its focus goes to another widget.
    if ((W->focusPolicy() & Qt::TabFocus) && W->isVisible() && W->window() == &Form &&
        !W->focusProxy())
      Order << W;
    // The chain is circular, so the walk comes back to TabSpin and ends there.
    W = W->nextInFocusChain();
  } while (W != Form.TabSpin);
  // Cancel is reached before Ok, although Ok stands to its left (x 35 against 119).
  const QList<QWidget*> Expected = {Form.TabSpin, Form.BitBtn1, Form.BitBtn2, Form.HighlightBox};
  EXPECT_EQ(Order, Expected);
}

namespace {

// Shows the form without a loop of its own and reports how it closed.
class EditPropsCloseTest : public testing::Test {
 protected:
  void SetUp() override {
    Form.show();
    Form.activateWindow();
    Form.TabSpin->setFocus();
  }
  TEditPropsForm Form;
};

}  // namespace

TEST_F(EditPropsCloseTest, OkButtonClosesWithOk) {
  // The click is delivered before mouseClick returns, so the result can be read at once.
  QTest::mouseClick(Form.BitBtn2, Qt::LeftButton);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), mrOk);
}

TEST_F(EditPropsCloseTest, CancelButtonClosesWithCancel) {
  QTest::mouseClick(Form.BitBtn1, Qt::LeftButton);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), mrCancel);
}

TEST_F(EditPropsCloseTest, EnterInTheFieldActsAsOkAndKeepsTheTypedText) {
  // Set directly on the inner line edit, past the field's maximum of 100. Enter must not clamp it:
  // Value has to read 150 afterwards.
  Form.findChild<QLineEdit*>()->setText(QStringLiteral("150"));
  QTest::keyClick(Form.TabSpin, Qt::Key_Return);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), mrOk);
  EXPECT_EQ(Form.TabSpin->Value(), 150);
}

TEST_F(EditPropsCloseTest, EscInTheFieldActsAsCancel) {
  // Sent to the field, not the form, so the form closes only if the field does not use the key up.
  QTest::keyClick(Form.TabSpin, Qt::Key_Escape);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), mrCancel);
}

TEST_F(EditPropsCloseTest, CloseBoxAnswersCancel) {
  EXPECT_TRUE(Form.close());
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), mrCancel);
}
