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
  auto* Bar = new QProgressBar(this);
  Bar->setRange(0, 0);
  Bar->setTextVisible(false);
  Layout->addWidget(Bar);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  Buttons->setObjectName(QStringLiteral("BusyButtons"));
  Layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
