#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QDialog;
class QWidget;

// Dialog result codes, as the platform numbers them.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
};

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons of a message box, as a bit set.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAll = 1u << 4,
};
using TMsgDlgButtons = unsigned;

struct TMessageRequest {
  QString Caption;
  QString Text;
  TMsgDlgType Type = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  int DefaultResult = mrOk;     // the result of the default button
  int EscapeResult = mrCancel;  // what Esc and the close box answer
  bool CentreOnScreen = false;  // centred on the screen rather than on the active window
  // Captions in place of the standard ones ("&Restore" on mbYes); the results stay the buttons'.
  QList<std::pair<TMsgDlgBtn, QString>> ButtonTexts = {};
};

struct TFileRequest {
  enum TKind { fkOpen, fkSave };
  TKind Kind = fkOpen;
  QString Name;        // the dialog's own name, for example "OpenLexDialog"
  QString Filter;      // one entry in description|pattern form, "Lex Source Files (*.l)|*.l"
  QString InitialDir;  // empty: the dialog chooses the folder it starts in
  QString FileName;    // in: the name shown at start; out: the path chosen
  bool OverwritePrompt = false;
};

// Every modal interaction of the workbench goes through this one interface: message boxes,
// file dialogs, input boxes and the program's own modal forms. The real implementation shows
// Qt dialogs; a test installs one that answers from a script and records what was shown.
class TDialogs {
 public:
  virtual ~TDialogs() = default;
  virtual int MessageDlg(const TMessageRequest& Request) = 0;
  virtual bool ExecuteFileDialog(TFileRequest& Request) = 0;
  // An input box; returns false when cancelled. Value is the preset text in, the typed text out.
  virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;
  // A modal form of the program (find, replace, editor properties, compile progress).
  virtual int ExecModal(QDialog& Dialog) = 0;
};

// The dialogs in force. By default they are the real Qt dialogs.
TDialogs& Dialogs();

// Puts other dialogs in force for the lifetime of the object.
class TDialogsOverride {
 public:
  explicit TDialogsOverride(TDialogs& Replacement);
  ~TDialogsOverride();
  TDialogsOverride(const TDialogsOverride&) = delete;
  TDialogsOverride& operator=(const TDialogsOverride&) = delete;

 private:
  TDialogs* FPrevious;
};

// The real dialogs.
class TQtDialogs : public TDialogs {
 public:
  int MessageDlg(const TMessageRequest& Request) override;
  bool ExecuteFileDialog(TFileRequest& Request) override;
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
  int ExecModal(QDialog& Dialog) override;
};

// The width a small dialog needs so that a window manager's title bar shows Caption whole.
int CaptionWidth(const QString& Caption);

// "Lex Source Files (*.l)|*.l" in the form Qt's file dialog reads.
QString QtFileFilter(const QString& Filter);
