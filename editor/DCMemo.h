#pragma once

#include <Qsci/qsciscintilla.h>
#include <QStringList>
#include <array>
#include <memory>
#include <string_view>

#include "MemoIndent.h"
#include "MemoKeyMap.h"
#include "MemoOptions.h"
#include "MemoTheme.h"
#include "TabRack.h"
#include "TextStyles.h"

class TSimpleParser;
class TMemoColourer;
class TMemoSearch;
class TMemoMarkers;
class TMemoFolding;
class TMemoOccurrences;
class TMemoPlaces;

// The source editor: our own editor widget on QScintilla. The document's text is a list of
// lines; the widget never opens or writes files itself.
//
// Keys: QScintilla's own bindings are all removed; the keyboard map "Default" (TMemoKeyMap)
// decides what every key does. Insert/overwrite is one mode for all editors of the process.
//
// Change notification: OnChange is raised synchronously as each change of the text is made
// (from Scintilla's "before insert"/"before delete" notifications, at the moment the change is
// about to be applied). Only these two notifications are asked of Scintilla while no screen
// reader is active, because QScintilla's accessibility support costs time proportional to the
// caret's distance from the top on every insert and delete it is told of.
struct TBlockSelection;

class TDCMemo : public QsciScintilla {
  Q_OBJECT
 public:
  explicit TDCMemo(QWidget* Parent = nullptr);
  ~TDCMemo() override;

  // The text as lines. An editor holding no text has no lines.
  QStringList Lines() const;
  // The text as the editor holds it: UTF-8, lines joined by LF; without copying it into lines.
  QByteArray TextBytes() const;
  // The same bytes without a copy: a view of the editor's own text, valid until it changes.
  QByteArrayView TextView() const;

  // A new text for the editor, handed over in pieces (UTF-8, lines joined by LF) while the
  // editor goes on showing its old one. Commit puts it in the old one's place, as SetLines
  // does; a load given up (destroyed without Commit) leaves the editor as it was, text, undo
  // history, bookmarks and marks.
  class TLoad {
   public:
    // Size: how many bytes are to come, as far as known (the engine makes room at once).
    TLoad(TDCMemo& Memo, qsizetype Size);
    ~TLoad();
    TLoad(const TLoad&) = delete;
    TLoad& operator=(const TLoad&) = delete;
    // Raises std::bad_alloc when the engine cannot hold the text; the editor is untouched.
    void Append(QByteArrayView Utf8);
    // Raises OnChange.
    void Commit();
    // Puts the new text in the old one's place as one step of the undo history instead (the
    // old text comes back with Undo): only the part that differs is replaced, so bookmarks on
    // the lines around it stay; the marks, folds and boxes go as with Commit. Raises
    // std::bad_alloc, the old text staying, when the engine cannot hold the step.
    void CommitAsEdit();

   private:
    TDCMemo& FMemo;
    std::unique_ptr<QsciScintilla> FHost;  // holds the new text until it is committed
  };
  // Replaces the whole text; the undo history, the bookmarks and the marks are emptied. Raises
  // OnChange. When the editor engine cannot hold the text (memory runs out) the old text stays,
  // with its history and bookmarks, and std::bad_alloc is raised.
  void SetLines(const QStringList& NewLines);
  // Removes every line; the undo history is emptied. Raises OnChange.
  void ClearLines();

  TMemoOptions Options() const { return FOptions; }
  void SetOptions(TMemoOptions NewOptions);
  TStringsOptions StringsOptions() const { return FStringsOptions; }
  // Without soLimitEOL the cursor may stand past the end of a line (in virtual space): text put
  // there is preceded by the blanks that reach it. The cursor never goes below the last line.
  void SetStringsOptions(TStringsOptions NewOptions);

  // The tab width for expanding tabs to spaces: 1..10 kept, anything else stored as 8.
  int SpacesInTab() const { return FSpacesInTab; }
  void SetSpacesInTab(int Value);
  // Comma-separated, strictly increasing columns; refused with "Invalid Tab Rack", leaving the
  // stops in force. Tabs are displayed up to the next stop (Scintilla draws every tab with the
  // rack's final step, so a list with uneven steps shows its last step throughout).
  QString TabStops() const { return FTabStops; }
  void SetTabStops(const QString& Text);
  const TTabRack& TabRack() const { return FRack; }
  int BlockIndent() const { return FBlockIndent; }
  void SetBlockIndent(int Value) { FBlockIndent = Value; }

  // The line scanner that colours the text (not owned; null for none). It may be destroyed
  // before the editor, but not while the editor still paints with it or colours with it in
  // idle time (between events); detaching it stops both.
  TSimpleParser* SyntaxParser() const;
  void SetSyntaxParser(TSimpleParser* Parser);
  // The looks of the token kinds, as designed (on a dark palette their dark counterparts are
  // drawn: ThemedTextStyles). After changing items through TextStyles(), call
  // ApplyTextStyles(); SetTextStyles does both.
  TTextStyles& TextStyles() { return FTextStyles; }
  void SetTextStyles(const TTextStyles& Styles);
  void ApplyTextStyles();
  // The Yacc editor's list (item 11 purple and bold).
  void UseYaccTextStyles() { SetTextStyles(YaccTextStyles()); }
  TMemoColourer* Colourer() const { return FColourer; }
  // The colours the editor is drawn in: the designed ones, or the dark set on a dark palette.
  const TMemoTheme& Theme() const { return *FTheme; }
  // Draws the editor in Theme whatever its palette (printing on paper uses the light one);
  // null goes back to the palette's.
  void ForceTheme(const TMemoTheme* Theme);

  // Insert or overwrite, shared by every editor.
  static bool OverwriteMode();
  static void SetOverwriteMode(bool Overwrite);

  // Bookmarks 1..10: bookmark N is the marker BookmarkMarker + N. The line holding one, or -1.
  static constexpr int BookmarkMarker = 13;
  int BookmarkLine(int Number) const;
  void ToggleBookmark(int Number);
  void JumpToBookmark(int Number);

  // The marks of messages about the text (symbols, underlines, tooltips).
  TMemoMarkers& Markers() { return *FMarkers; }
  const TMemoMarkers& Markers() const { return *FMarkers; }
  // Folding by the ranges of the grammar model, and the places of the symbol at the caret.
  TMemoFolding& Folding() { return *FFolding; }
  const TMemoFolding& Folding() const { return *FFolding; }
  // Places that follow the edits, for the lists that lead back into the text.
  TMemoPlaces& Places() { return *FPlaces; }
  TMemoOccurrences& Occurrences() { return *FOccurrences; }
  const TMemoOccurrences& Occurrences() const { return *FOccurrences; }

  // Runs one command of the keyboard map.
  void ExecuteCommand(TMemoCommand Command, int Argument = 0);
  TMemoSearch& Search() { return *FSearch; }

  // Inside a splitter the editor may shrink to 30 pixels before it snaps closed.
  QSize minimumSizeHint() const override { return QSize(30, 30); }

 Q_SIGNALS:
  // Raised on every change of the text: typing, deleting, pasting, undoing, loading, clearing.
  void OnChange();
  // Raised before OnChange when SetLines or ClearLines replaced the whole text; the message
  // marks are gone with the old text.
  void TextReplaced();

 protected:
  bool event(QEvent* Event) override;
  // A palette that turns dark or light brings the editor's theme with it.
  void changeEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  // A right click in the text moves the cursor there, unless it falls inside the selection.
  void mousePressEvent(QMouseEvent* Event) override;
  // When the view shrinks (a dock opens, a splitter or the window moves), a caret that was in
  // view stays in view.
  void resizeEvent(QResizeEvent* Event) override;

 private:
  friend class TMemoAccessObserver;
  struct TCaret {
    long Line = 0;
    long Index = 0;    // bytes into the line
    long Virtual = 0;  // columns past the end of the line
  };
  TCaret Caret() const;
  // Puts the cursor at Column of Line: in the text, or past its end when the line is shorter.
  void MoveToColumn(long Line, int Column);
  // Fills the line up to a cursor that stands past its end, so that text can go in there.
  void RealizeVirtualSpace();
  // The bytes of a line, without its line break: a view of the editor's own text, valid until
  // the text changes or the next line is asked for.
  std::string_view LineText(long Line) const;
  long LineStart(long Line) const;
  long LineCount() const;
  void ReplaceRange(long Start, long End, const std::string& Text);
  bool HasSelection() const;
  void SelectionLines(long& First, long& Last) const;

  void DoTab();
  void DoBackTab();
  void DoEnter();
  void DoBackspace();
  void DeleteLine();
  TBlockSelection SaveBlockSelection() const;
  void RestoreBlockSelection(const TBlockSelection& Selection);
  void IndentLines(long First, long Last, const std::string& Indent);
  void UnindentLines(long First, long Last, int MaxBlanks, bool OneTab);
  void InsertText(const std::string& Text);
  void InsertGuid();

  // The settings the engine keeps per document, for a document that takes the old one's place.
  void ApplyDocumentSettings();
  void OnModified(int Position, int ModificationType);
  void UpdateEventMask();
  void UpdateVirtualSpace();
  void UpdateMargins();
  void StyleGutter();
  // Puts the theme of the editor's palette on the text, the gutter, the selection, the caret,
  // the colouring and the marks, when it is not there already.
  void ApplyTheme(bool Always = false);
  void ClearScintillaKeys();

  TMemoOptions FOptions = DefaultMemoOptions;
  TStringsOptions FStringsOptions = DefaultStringsOptions;
  int FSpacesInTab = 2;
  QString FTabStops = QStringLiteral("2");
  TTabRack FRack{2};
  int FBlockIndent = 1;
  TTextStyles FTextStyles = DefaultTextStyles();
  TMemoColourer* FColourer = nullptr;
  TMemoKeyMap FKeyMap;
  std::unique_ptr<TMemoSearch> FSearch;
  TMemoMarkers* FMarkers = nullptr;          // a child of the editor
  TMemoFolding* FFolding = nullptr;          // a child of the editor
  TMemoOccurrences* FOccurrences = nullptr;  // a child of the editor
  TMemoPlaces* FPlaces = nullptr;            // a child of the editor
  std::array<int, 11> FBookmarkHandles{};    // marker handles, index 1..10; -1 when unset
  std::array<long, 11> FBookmarkIndex{};     // the byte index in the line when set
  int FNumberDigits = 0;
  MemoIndent::TIndentIndex FIndentIndex;
  QFont FMemoFont;
  const TMemoTheme* FTheme = nullptr;
  const TMemoTheme* FForcedTheme = nullptr;
  bool FApplyingTheme = false;
  QSize FViewSize;  // the text area's size at the last resize
};
