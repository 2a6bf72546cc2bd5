/*
 * Builds the find dialog and, on top of it, the replace dialog, and carries search options into
 * their controls and back. The base constructor lays out fields, option groups and buttons; the
 * derived one then slots its own controls in through AddField, AddOption and AddButtonAfterOk.
 * SetOptions fills the controls, GetOptions reads them, and the buttons end the dialog through
 * done() with the result code that tells the caller which was chosen. UpdateButtons runs on each
 * change of the text to find and disables the confirming buttons while it is empty.
 */
#include "SearchDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "SearchHistory.h"

namespace {

QComboBox* NewHistoryCombo(const QString& Name, QWidget* Parent) {
  auto* Combo = new QComboBox(Parent);
  Combo->setObjectName(Name);
  Combo->setEditable(true);
  Combo->setInsertPolicy(QComboBox::NoInsert);  // the history is kept by TSearchHistory
  Combo->setMaxCount(TSearchHistory::MaxItems);
  // Together with the size policy below, this bases the width on 28 characters instead of the
  // longest entry, so a long text in the history does not widen the dialog.
  Combo->setMinimumContentsLength(28);
  Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Completing "abc" to "ABCD" would change what the user typed into another search.
  if (QCompleter* Completer = Combo->completer()) Completer->setCaseSensitivity(Qt::CaseSensitive);
  return Combo;
}

QCheckBox* NewCheckBox(const QString& Name, const QString& Text, QWidget* Parent) {
  auto* Box = new QCheckBox(Text, Parent);
  Box->setObjectName(Name);
  return Box;
}

// A group of two radio buttons; returns the group box.
QGroupBox* NewChoice(const QString& Name, const QString& Title, QRadioButton*& First,
                     const QString& FirstName, const QString& FirstText, QRadioButton*& Second,
                     const QString& SecondName, const QString& SecondText, QWidget* Parent) {
  // Radio buttons with the same parent exclude each other. Giving each pair its own group box as
  // parent keeps direction, scope and origin independent.
  auto* Group = new QGroupBox(Title, Parent);
  Group->setObjectName(Name);
  First = new QRadioButton(FirstText, Group);
  First->setObjectName(FirstName);
  Second = new QRadioButton(SecondText, Group);
  Second->setObjectName(SecondName);
  auto* Layout = new QVBoxLayout(Group);
  Layout->addWidget(First);
  Layout->addWidget(Second);
  Layout->addStretch();
  // One button of the pair is on from the start, and exclusion keeps it so; GetOptions can
  // therefore read a choice from one button alone.
  First->setChecked(true);
  return Group;
}

QPushButton* NewButton(const QString& Name, const QString& Text, QWidget* Parent) {
  auto* Button = new QPushButton(Text, Parent);
  Button->setObjectName(Name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and the focused one would
  // then take over the Enter key. Turned off, the default stays with OK.
  Button->setAutoDefault(false);
  return Button;
}

}  // namespace

// The text is saved first and put back last because clear() empties the edit line and filling an
// empty combo box selects its first item. With "foo" shown and a history of "bar" and "baz",
// addItems() would leave "bar" in the field; index -1 drops that selection and setEditText()
// brings "foo" back.
void SetComboHistory(QComboBox& Combo, const QStringList& History) {
  const QString Shown = Combo.currentText();
  Combo.clear();
  Combo.addItems(History);
  Combo.setCurrentIndex(-1);
  Combo.setEditText(Shown);
}

TSrchDialog::TSrchDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("SrchDialog"));
  setWindowTitle(QStringLiteral("Find Text"));
  setModal(true);

  auto* Main = new QVBoxLayout(this);
  FFields = new QGridLayout;
  Main->addLayout(FFields);
  FTextToFind = NewHistoryCombo(QStringLiteral("TextToFind"), this);
  AddField(QStringLiteral("&Text to find:"), FTextToFind);

  auto* Groups = new QGridLayout;
  Main->addLayout(Groups);
  auto* OptionsBox = new QGroupBox(QStringLiteral("Options"), this);
  OptionsBox->setObjectName(QStringLiteral("Options"));
  FOptions = new QVBoxLayout(OptionsBox);
  FCaseSensitive =
      NewCheckBox(QStringLiteral("CaseSensitive"), QStringLiteral("&Case sensitive"), OptionsBox);
  FWholeWords =
      NewCheckBox(QStringLiteral("WholeWords"), QStringLiteral("&Whole words only"), OptionsBox);
  FRegularExpressions = NewCheckBox(QStringLiteral("RegularExpressions"),
                                    QStringLiteral("Regular e&xpressions"), OptionsBox);
  FRegularExpressions->setEnabled(false);
  FOptions->addWidget(FCaseSensitive);
  FOptions->addWidget(FWholeWords);
  FOptions->addWidget(FRegularExpressions);
  Groups->addWidget(OptionsBox, 0, 0);
  Groups->addWidget(NewChoice(QStringLiteral("Direction"), QStringLiteral("Direction"), FForward,
                              QStringLiteral("Forward"), QStringLiteral("Forwar&d"), FBackward,
                              QStringLiteral("Backward"), QStringLiteral("&Backward"), this),
                    0, 1);
  Groups->addWidget(
      NewChoice(QStringLiteral("Scope"), QStringLiteral("Scope"), FGlobal, QStringLiteral("Global"),
                QStringLiteral("&Global"), FSelectedText, QStringLiteral("SelectedText"),
                QStringLiteral("&Selected text"), this),
      1, 0);
  Groups->addWidget(
      NewChoice(QStringLiteral("Origin"), QStringLiteral("Origin"), FFromCursor,
                QStringLiteral("FromCursor"), QStringLiteral("&From cursor"), FEntireScope,
                QStringLiteral("EntireScope"), QStringLiteral("&Entire scope"), this),
      1, 1);

  FButtons = new QHBoxLayout;
  Main->addLayout(FButtons);
  FButtons->addStretch();
  FOkButton = NewButton(QStringLiteral("OkButton"), QStringLiteral("OK"), this);
  FOkButton->setDefault(true);
  auto* CancelButton = NewButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"), this);
  FButtons->addWidget(FOkButton);
  FButtons->addWidget(CancelButton);
  connect(FOkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The lambda makes a virtual call, so in a finished replace dialog a change of this text updates
  // Replace All as well.
  connect(FTextToFind, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
  TSrchDialog::UpdateButtons();
}

// Controls added later take their place in the Tab order where they stand in the dialog, not at
// the end of it.
void TSrchDialog::AddField(const QString& Label, QComboBox* Field) {
  // An empty QGridLayout already counts one row, so the first field goes into row 1, finds nothing
  // above it and keeps its Tab place. The replace dialog's second field goes into row 2 and is put
  // after the first in the Tab order.
  const int Row = FFields->rowCount();
  auto* Caption = new QLabel(Label, this);
  Caption->setBuddy(Field);
  if (QLayoutItem* Above = Row > 0 ? FFields->itemAtPosition(Row - 1, 1) : nullptr)
    setTabOrder(Above->widget(), Field);
  FFields->addWidget(Caption, Row, 0);
  FFields->addWidget(Field, Row, 1);
}

// Needs at least one option already in the layout, as the last one is the anchor for the Tab
// order. Adding the box to the layout also makes the group box its parent, whatever parent it was
// created with.
void TSrchDialog::AddOption(QCheckBox* Box) {
  setTabOrder(FOptions->itemAt(FOptions->count() - 1)->widget(), Box);
  FOptions->addWidget(Box);
}

// Keeps the Tab order and the visible order alike. Behind the leading stretch OK has index 1, so
// the new button goes in at 2 and Cancel moves to 3.
void TSrchDialog::AddButtonAfterOk(QPushButton* Button) {
  setTabOrder(FOkButton, Button);
  FButtons->insertWidget(FButtons->indexOf(FOkButton) + 1, Button);
}

void TSrchDialog::UpdateButtons() { FOkButton->setEnabled(!FTextToFind->currentText().isEmpty()); }

void TSrchDialog::SetOptions(const TSearchOptions& Options) {
  FTextToFind->setEditText(Options.FindText);
  FTextToFind->lineEdit()->selectAll();
  FCaseSensitive->setChecked(Options.CaseSensitive);
  FWholeWords->setChecked(Options.WholeWords);
  (Options.Backward ? FBackward : FForward)->setChecked(true);
  (Options.SelectedOnly ? FSelectedText : FGlobal)->setChecked(true);
  (Options.EntireScope ? FEntireScope : FFromCursor)->setChecked(true);
  // Setting a text equal to the one shown emits no editTextChanged, so the button state is not
  // left to the signal.
  UpdateButtons();
}

// Overwrites only what this dialog shows: after a find, ReplaceText and PromptOnReplace in Options
// are as they were before.
void TSrchDialog::GetOptions(TSearchOptions& Options) const {
  Options.FindText = FTextToFind->currentText();
  Options.CaseSensitive = FCaseSensitive->isChecked();
  Options.WholeWords = FWholeWords->isChecked();
  Options.Backward = FBackward->isChecked();
  Options.SelectedOnly = FSelectedText->isChecked();
  Options.EntireScope = FEntireScope->isChecked();
}

// Refilling the list loses the selection in the edit line, so the text is selected again and
// typing replaces it, whether this is called before or after SetOptions.
void TSrchDialog::SetFindHistory(const QStringList& History) {
  SetComboHistory(*FTextToFind, History);
  FTextToFind->lineEdit()->selectAll();
}

// QDialog sends Esc and the close box here; the override gives them the same result as the Cancel
// button instead of QDialog::Rejected.
void TSrchDialog::reject() { done(mrCancel); }

TReplDialog::TReplDialog(QWidget* Parent) : TSrchDialog(Parent) {
  setObjectName(QStringLiteral("ReplDialog"));
  setWindowTitle(QStringLiteral("Replace Text"));
  FReplaceWith = NewHistoryCombo(QStringLiteral("ReplaceWith"), this);
  AddField(QStringLiteral("&Replace with:"), FReplaceWith);
  FPromptOnReplace =
      NewCheckBox(QStringLiteral("PromptOnReplace"), QStringLiteral("&Prompt on replace"), this);
  AddOption(FPromptOnReplace);
  // From here on the base class's signal reaches this class's UpdateButtons, which uses this
  // button. The text to find must therefore not change earlier in this constructor.
  FReplaceAllButton =
      NewButton(QStringLiteral("ReplaceAllButton"), QStringLiteral("Replace &All"), this);
  AddButtonAfterOk(FReplaceAllButton);
  connect(FReplaceAllButton, &QPushButton::clicked, this, [this] { done(mrAll); });
  // The base constructor could run only its own UpdateButtons, so Replace All gets its first state
  // here.
  TReplDialog::UpdateButtons();
}

void TReplDialog::SetOptions(const TSearchOptions& Options) {
  TSrchDialog::SetOptions(Options);
  FReplaceWith->setEditText(Options.ReplaceText);
  FPromptOnReplace->setChecked(Options.PromptOnReplace);
}

void TReplDialog::GetOptions(TSearchOptions& Options) const {
  TSrchDialog::GetOptions(Options);
  Options.ReplaceText = FReplaceWith->currentText();
  Options.PromptOnReplace = FPromptOnReplace->isChecked();
}

void TReplDialog::SetReplaceHistory(const QStringList& History) {
  SetComboHistory(*FReplaceWith, History);
}

// An empty replacement does not disable anything: only the text to find decides.
void TReplDialog::UpdateButtons() {
  TSrchDialog::UpdateButtons();
  FReplaceAllButton->setEnabled(!FTextToFind->currentText().isEmpty());
}
