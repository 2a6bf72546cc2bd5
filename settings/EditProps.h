#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TLMDSpinEdit;

// The Editor Properties form. It has no behaviour of its own: the main window fills the
// controls, shows the form modally through Dialogs().ExecModal() and reads the controls back.
// Ok closes with mrOk; Cancel, Esc and the close box close with mrCancel.
class TEditPropsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TEditPropsForm(QWidget* Parent = nullptr);

  void reject() override;

  QGroupBox* GroupBox1;
  QCheckBox* HighlightBox;
  QLabel* Label1;
  TLMDSpinEdit* TabSpin;
  QPushButton* BitBtn2;  // Ok
  QPushButton* BitBtn1;  // Cancel
};

// The one instance, created by the program entry right after the main window.
extern TEditPropsForm* EditPropsForm;
