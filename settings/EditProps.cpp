#include "EditProps.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "Dialogs.h"
#include "LMDSpinEdit.h"

TEditPropsForm* EditPropsForm = nullptr;

TEditPropsForm::TEditPropsForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("EditPropsForm"));
  setWindowTitle(QStringLiteral("Editor Properties"));
  // Where the designed face is missing, a face of the same narrow metrics keeps the captions
  // inside their designed widths.
  QFont FormFont(QStringLiteral("MS Sans Serif"));
  FormFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                        QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("Nimbus Sans")});
  FormFont.setPixelSize(11);
  setFont(FormFont);
  setModal(true);
  // The form is 236 x 165 with its frame; Qt sizes the inside, which the designed frame
  // (4 pixels each side, a 19-pixel caption) leaves at 228 x 138.
  resize(228, 138);
  move(718, 253);

  GroupBox1 = new QGroupBox(QStringLiteral("Editor Options"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(0, 8, 228, 41);

  HighlightBox = new QCheckBox(QStringLiteral("Syntax Highlighting"), GroupBox1);
  HighlightBox->setObjectName(QStringLiteral("HighlightBox"));
  HighlightBox->setGeometry(10, 18, 125, 17);

  Label1 = new QLabel(QStringLiteral("Tab Size"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(9, 68, 42, 13);

  TabSpin = new TLMDSpinEdit(this);
  TabSpin->setObjectName(QStringLiteral("TabSpin"));
  TabSpin->setGeometry(57, 63, 74, 21);
  TabSpin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TabSpin->SetValue(2);

  BitBtn2 =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Ok"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(35, 104, 75, 25);
  BitBtn2->setDefault(true);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrOk); });

  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                            QStringLiteral("Cancel"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(119, 104, 75, 25);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });

  // Tab order: the field, Cancel, Ok, then the group with its check box.
  setTabOrder(TabSpin, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, HighlightBox);
  TabSpin->setFocus();
}

// Esc and the close box answer as the Cancel button does.
void TEditPropsForm::reject() { done(mrCancel); }
