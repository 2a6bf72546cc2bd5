/*
 * Builds an application-modal dialog whose bar runs without an end until the first progress report
 * turns it into a percentage; Cancel ends it through reject.
 */
#include "BusyDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TBusyDialog::TBusyDialog(QWidget* Owner, const QString& Title, const QString& Text)
    : QDialog(Owner) {
  setObjectName(QStringLiteral("StarterBusyDialog"));
  setWindowTitle(Title);
  setWindowModality(Qt::ApplicationModal);
  auto* Layout = new QVBoxLayout(this);
  auto* Label = new QLabel(Text, this);
  Label->setObjectName(QStringLiteral("BusyLabel"));
  Layout->addWidget(Label);
  FBar = new QProgressBar(this);
  FBar->setObjectName(QStringLiteral("BusyBar"));
  // An equal minimum and maximum put the bar into Qt's busy mode.
  FBar->setRange(0, 0);
  FBar->setTextVisible(false);
  Layout->addWidget(FBar);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  Buttons->setObjectName(QStringLiteral("BusyButtons"));
  Layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TBusyDialog::SetProgress(int Percent) {
  // Leaves busy mode; later calls set the same range again without effect.
  FBar->setRange(0, 100);
  FBar->setValue(Percent);
}
