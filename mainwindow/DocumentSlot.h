#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "CheckReport.h"
#include "FileLayer.h"
#include "SourceFile.h"

class QAction;
class QToolButton;
class QWidget;
class TDCMemo;
class TMessagePane;
class TOpenDialog;
class TSaveDialog;

// How a page's document came to have another name.
enum class TNameChange {
  ncOtherDocument,  // another document took the page: New, or a file was read into it
  ncSavedAs,        // the same document, given a name just chosen for it by Save As
};

// The controls of the window that hold one document's state (see TDocumentSlot).
struct TSlotControls {
  QWidget* Page = nullptr;
  TDCMemo* Memo = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  QToolButton* SaveButton = nullptr;
  QAction* Save1 = nullptr;  // the File menu's Save item, shared by both slots
  QString KindWord;          // "lex" or "yacc", as the save prompt names the document
  TMessagePane* MessagePane = nullptr;
  QToolButton* Switch1 = nullptr;  // Verbose
  QToolButton* Switch2 = nullptr;  // Optimize (lex) or Debug (yacc)
  QToolButton* CompileButton = nullptr;
  // Whether the open dialog drops its initial directory after the first confirmed Open.
  bool ForgetsOpenDirectory = false;
};

// One document of the window and the controls that hold its state: the text lives in the
// editor, the file name in the open dialog, the modified flag in the Save button's enabled
// state (mirrored by the File menu's Save item while the page is shown). The Lex page and the
// Yacc page each have one; every file command is written once, here, over a slot. What
// happens to the document is told by the signals below, which any number of the window's
// features follow.
class TDocumentSlot : public QObject, public TSlotControls {
  Q_OBJECT
 public:
  TDocumentSlot() = default;
  // Takes the window's controls for the document.
  void Attach(const TSlotControls& Controls) { static_cast<TSlotControls&>(*this) = Controls; }

  // The encoding the text was read in; Save writes it back in the same one.
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  // The line breaks the file was read with (a new document's: LF). Save writes them back when
  // KeepLineEnds is on, and the designed format (CR LF, no final break) when it is off.
  TLineBreaks Breaks{TLineEnd::leLf, false};
  bool KeepLineEnds = false;
  // The file as the document last read or wrote it, and as it was last looked at since (so that
  // one change on disk is taken up once). Path is empty when the document has no file.
  struct TDiskState {
    QString Path;
    TFileStamp Synced;
    TFileStamp Noticed;
    // The file vanished while the document was not modified: it was marked modified only for
    // that, and has not been edited since.
    bool ModifiedByVanish = false;
    // A NUL byte in this line (from 1) ended the text when the file was read, so the document
    // holds only what stood before it; 0 when it holds the whole file.
    int NulLine = 0;
  } Disk{};

  const QString& FileName() const;
  bool Modified() const;
  // The document's file was there when it was read or saved and is gone now (deleted or moved
  // by another program): Save writes it again.
  bool FileVanished() const;
  // Sets or clears the modified flag; Save1 takes the same state, whichever page is shown.
  void SetModified(bool Value);
  // Whether the slot's page is the one its page control shows (a page outside one counts as
  // shown).
  bool Shown() const;

  void New();
  // Takes the chosen file's name only once its text is in the editor; a file that cannot be
  // read or held (memory runs out) leaves text, name and flag as they were.
  void Open();
  // Open without the dialog: the save prompt, then Path is read as if chosen in the dialog.
  // Returns false when the prompt or the read (a large file's) was cancelled; a failed read
  // raises as Open's does.
  bool OpenFile(const QString& Path);
  // Reads the document's file again, without a question; the caret stays on its line. False
  // when the user cancelled the read (the document is then as it was).
  bool Reload();
  // Whether the document was written; false when the user declined to store it as UTF-8.
  bool Save();
  // True when a path was chosen and the document saved to it.
  bool SaveAs();
  // Offers to save a modified document: mrYes (also when there is nothing to save), mrNo or
  // mrCancel.
  int QuerySave();
  void TextChanged();

 Q_SIGNALS:
  // The editor's text was replaced as a whole: cleared by New, read from a file (Open, a
  // reload).
  void TextReplaced();
  // The document's name has changed, once its text and its name are in place (New, Open and
  // every other way of reading a file into the page, Save As).
  void NameChanged(TNameChange Change);
  // The file name, once the document has been read from a file or saved under a name just
  // chosen for it (the recent-files lists follow it).
  void FileNamed(const QString& Path);
  // The document was written to its file.
  void Saved();
  // The modified flag was set or cleared.
  void ModifiedChanged(bool Modified);
  // The document has been read from its file or written to it, or has lost its file (New): the
  // watch on the files follows.
  void DiskSynced();
  // A compile of the document showed OutputLines (the tool's output) in the message pane;
  // Listing is the listing the tool wrote, none when it wrote none; End how the tool's run ended.
  void Compiled(const QStringList& OutputLines, const std::optional<QByteArray>& Listing,
                const TGeneratorEnd& End);

 private:
  // A document read as Latin-1 that holds a character Latin-1 cannot store: asks whether to
  // store it as UTF-8 (Yes: the document is UTF-8 from then on). Whether to go on writing.
  bool MayStore(const QStringList& Lines);
  // Reads the file the open dialog names into the editor; on failure or Cancel the dialog gets
  // back the name it had before the choice (Previous). Whether it was read.
  bool ReadChosenFile(const QString& Previous);
  // The file as it is now differs from the one the document was read from or saved to: asks
  // whether to overwrite it. Whether to go on writing.
  bool MayOverwrite();
  // The file was cut at a NUL byte when it was read: asks whether writing the document over it,
  // which drops what followed the NUL, is meant. Whether to go on writing.
  bool MayDropPastNul();
  // Tells that the file just read was cut at a NUL byte.
  void TellNulCut(const QString& Path, int Line);
  // The bytes Save writes; false when the user declined to store the text as UTF-8.
  bool Encode(QByteArray& Bytes);
  // The document has just been read from or written to Path, which was then as Stamp says.
  void Synced(const QString& Path, const TFileStamp& Stamp);
  // Tells NameChanged when the name is no longer Before.
  void TellNameChanged(const QString& Before, TNameChange Change);
};

// The question before a Latin-1 document is stored as UTF-8, naming the file, the character and
// its place.
// What a document read from a file cut at a NUL byte is told, and asked before it is saved over
// that file.
QString NulNotice(const QString& Name, int Line);
QString NulQuestion(const QString& Name, int Line);

QString EncodingQuestion(const QString& Name, const QString& Line, const TTextPlace& Place);
// The question before Save overwrites a file that changed on disk since the document was read
// or saved (Kind: "lex" or "yacc").
QString OverwriteQuestion(const QString& Name, const QString& Kind);

// The file part of a path: everything after its last "/".
QString FilePart(const QString& Path);
// The directory part of a path, up to and including its last "/"; empty when it has none.
QString DirectoryPart(const QString& Path);
