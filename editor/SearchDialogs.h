#pragma once

#include <QDialog>
#include <QStringList>

#include "SearchOptions.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;
class QRadioButton;

// The find dialog "Find Text". It is shown only through Dialogs().ExecModal; OK ends it with
// mrOk, Cancel (or Esc, or the close box) with mrCancel. Every control has an object name:
// TextToFind, CaseSensitive, WholeWords, RegularExpressions, Forward, Backward, Global,
// SelectedText, FromCursor, EntireScope, OkButton, CancelButton.
class TSrchDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TSrchDialog(QWidget* Parent = nullptr);

  // Shows these choices and texts.
  virtual void SetOptions(const TSearchOptions& Options);
  // Writes the texts and choices shown into Options.
  virtual void GetOptions(TSearchOptions& Options) const;
  // The drop-down list of "Text to find"; the text shown stays.
  void SetFindHistory(const QStringList& History);

  void reject() override;

 protected:
  void AddField(const QString& Label, QComboBox* Field);
  void AddOption(QCheckBox* Box);
  void AddButtonAfterOk(QPushButton* Button);
  virtual void UpdateButtons();

  QComboBox* FTextToFind;

 private:
  QGridLayout* FFields;
  QBoxLayout* FOptions;
  QBoxLayout* FButtons;
  QCheckBox* FCaseSensitive;
  QCheckBox* FWholeWords;
  QCheckBox* FRegularExpressions;
  QRadioButton* FForward;
  QRadioButton* FBackward;
  QRadioButton* FGlobal;
  QRadioButton* FSelectedText;
  QRadioButton* FFromCursor;
  QRadioButton* FEntireScope;
  QPushButton* FOkButton;
};

// The replace dialog "Replace Text": the find dialog plus ReplaceWith ("&Replace with:"),
// PromptOnReplace and ReplaceAllButton ("Replace &All", ending the dialog with mrAll).
class TReplDialog : public TSrchDialog {
  Q_OBJECT
 public:
  explicit TReplDialog(QWidget* Parent = nullptr);

  void SetOptions(const TSearchOptions& Options) override;
  void GetOptions(TSearchOptions& Options) const override;
  // The drop-down list of "Replace with"; the text shown stays.
  void SetReplaceHistory(const QStringList& History);

 protected:
  void UpdateButtons() override;

 private:
  QComboBox* FReplaceWith;
  QCheckBox* FPromptOnReplace;
  QPushButton* FReplaceAllButton;
};

// Fills an editable history combo box, keeping the text it shows.
void SetComboHistory(QComboBox& Combo, const QStringList& History);
