#pragma once

#include <QFileDialog>
#include <QString>

// Qt's own file dialog (not the desktop's), with one change: a name typed into its name field
// is one file name, whatever characters it holds. Qt's dialog takes a typed name with a double
// quote in it as a list of quoted names (my"file.l would be file.l).
class TQtFileDialog : public QFileDialog {
 public:
  explicit TQtFileDialog(QWidget* Parent = nullptr);

  // The full path chosen: the name typed (relative to the folder shown) or the file selected.
  QString ChosenFile() const;

  // A typed name with a double quote is taken whole: a folder of that name is opened, an
  // existing file asks (through Dialogs()) before it is replaced, as Qt's dialog does.
  void accept() override;

 private:
  QString FTyped;  // the path of a typed name that Qt's dialog would have split
};
