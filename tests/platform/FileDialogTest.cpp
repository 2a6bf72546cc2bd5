// The real file dialog with names typed into its name field.
#include <gtest/gtest.h>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "QtFileDialog.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

namespace {

// Works the dialog's own widgets as a user would. Script stands ready for the questions a dialog
// may ask, and its record shows whether one was asked.
class FileDialog : public testing::Test {
 protected:
  // Shows a dialog on the folder, types Name and presses its accept button's action.
  bool TypeAndAccept(TQtFileDialog& Dialog, const QString& Name) {
    Dialog.setDirectory(Dir.path());
    Dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    // Found by the object name that Qt's widget dialog gives its name field; a native dialog would
    // have no such child.
    auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(Edit, nullptr);
    // EXPECT_NE records a failure but goes on, so the null pointer has to be caught here.
    if (!Edit) return false;
    Edit->setText(Name);
    Dialog.accept();
    // accept() may also keep the dialog open, to enter a folder or after a refused question, so
    // both the result and the visibility are checked.
    return Dialog.result() == QDialog::Accepted && !Dialog.isVisible();
  }
  QString Path(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }

  QTemporaryDir Dir;
  TScriptedDialogs Script;
};

TEST_F(FileDialog, ATypedNameIsOneFileNameWhateverItHolds) {
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sub\"dir"))));
  WriteBytes(Path(QStringLiteral("dq\"uote.l")), "x");
  // QFileDialog by itself takes double quotes as marks around several names. Here they belong to
  // the name: "a.l" "b.l" is one file whose name has four quotes and a blank.
  const struct {
    QFileDialog::AcceptMode Mode;
    QString Typed;
    QString Chosen;
  } Cases[] = {
      {QFileDialog::AcceptSave, QStringLiteral("my\"file.l"), Path(QStringLiteral("my\"file.l"))},
      {QFileDialog::AcceptSave, QStringLiteral("\"a.l\" \"b.l\""),
       Path(QStringLiteral("\"a.l\" \"b.l\""))},
      {QFileDialog::AcceptOpen, QStringLiteral("dq\"uote.l"), Path(QStringLiteral("dq\"uote.l"))},
      {QFileDialog::AcceptOpen, QStringLiteral("sub\"dir/x\"y.l"),
       Path(QStringLiteral("sub\"dir/x\"y.l"))},
      {QFileDialog::AcceptSave, QStringLiteral("plain.l"), Path(QStringLiteral("plain.l"))},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Typed.toStdString());
    TQtFileDialog Dialog;
    Dialog.setAcceptMode(Case.Mode);
    // AnyFile also admits names that do not exist, which the open case sub"dir/x"y.l relies on.
    Dialog.setFileMode(QFileDialog::AnyFile);
    ASSERT_TRUE(TypeAndAccept(Dialog, Case.Typed));
    EXPECT_EQ(QDir::cleanPath(Dialog.ChosenFile()), QDir::cleanPath(Case.Chosen));
  }
  // None of the names to save existed, so no question about replacing was due.
  EXPECT_TRUE(Script.Shown().empty());
}

TEST_F(FileDialog, ATypedQuotedNameOfAFolderOpensItAndAnExistingFileAsksFirst) {
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("sub\"dir"))));
  {
    TQtFileDialog Dialog;
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Naming a folder moves the dialog into it and leaves it open, hence false.
    EXPECT_FALSE(TypeAndAccept(Dialog, QStringLiteral("sub\"dir")));
    // Canonical paths are compared because the temporary folder may be reached through a link.
    EXPECT_EQ(QDir(Dialog.directory()).canonicalPath(),
              QDir(Path(QStringLiteral("sub\"dir"))).canonicalPath());
  }
  WriteBytes(Path(QStringLiteral("my\"file.l")), "old");
  for (int Answer : {mrNo, mrYes}) {
    TQtFileDialog Dialog;
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setWindowTitle(QStringLiteral("Save As"));
    // Drops the first round's message, so that the checks below see this round's alone.
    Script.Clear();
    Script.AnswerMessage(Answer);
    EXPECT_EQ(TypeAndAccept(Dialog, QStringLiteral("my\"file.l")), Answer == mrYes);
    EXPECT_EQ(
        Script.MessageTexts(),
        QStringList{QStringLiteral("my\"file.l already exists.\nDo you want to replace it?")});
    // No is the default, so merely confirming the question does not replace the file.
    EXPECT_EQ(Script.Shown()[0].Message.DefaultResult, mrNo);
  }
}

}  // namespace
