#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "CheckReport.h"
#include "GeneratorOutput.h"
#include "MemoMarkers.h"
#include "Messages.h"
#include "Positions.h"
#include "ProblemCount.h"
#include "SourceFile.h"

class TDCMemo;
class TDocumentSlot;
struct TMemoMark;

// Who said something about a document (CheckReport.h): the report builder's sources.
using TDiagnosticSource = TCheckSource;

// One message of a document, as the window shows it.
struct TDiagnostic {
  TDiagnosticSource Source = TDiagnosticSource::dsGenerator;
  // Its line is where the message stands now: edits since it arrived move it with its mark.
  TMessage Message;
  int Mark = -1;   // the editor's mark for it (TMemoMarkers); -1 for a message without a place
  int Index = -1;  // its place in its source's list
};

// The messages about one document slot's text, from every source: they drive the editor's
// marks, the order of Next and Previous Message, and the Problems panel. Messages arrive in the
// tools' terms (1-based lines, byte columns of the source as written) and are placed in the
// editor through the document's encoding; a place past the end of the text is clamped into it.
// Which messages are shown and what they count is the report builder's decision
// (TDocumentReport); this class places them in the editor.
class TDiagnostics : public QObject {
  Q_OBJECT
 public:
  TDiagnostics(TDocumentSlot& Slot, QObject* Parent = nullptr);

  // Replaces the messages of one source and what they count.
  void Set(TDiagnosticSource Source, const TMessageList& Messages, const TProblemCount& Count);
  // The same, as the report builder made them (ConflictSourceMessages, PlainSourceMessages).
  void Set(TDiagnosticSource Source, const TSourceMessages& Messages);
  // The source has nothing to say any more (it is no longer present).
  void Remove(TDiagnosticSource Source);
  // The generator's output as a compile showed it in the message pane (the pane's first lines),
  // whose lines can then be followed; or as a live check got it. End tells how the run ended:
  // one that ended without a message of a place is an error of its own (GeneratorMessages).
  void TakeCompileOutput(const QStringList& OutputLines, const TGeneratorEnd& End = {});
  void TakeCheckOutput(const QByteArray& Output, const TGeneratorEnd& End = {});
  // The generator's messages as the builder made them.
  void TakeGeneratorMessages(const TGeneratorMessages& Messages);
  // Every source's messages go (the text they were about was replaced).
  void Clear();
  // The messages one source gave last (none when it said nothing since the last Clear).
  const TMessageList& MessagesOf(TDiagnosticSource Source) const;

  // Placed messages by line and column, then those without a place, in the order of their
  // source and arrival.
  const std::vector<TDiagnostic>& Items() const { return FItems; }
  TProblemCount Count() const;
  // For each item, the column the Problems panel shows: the characters of its line before the
  // place where its mark is now, from 1, as zarn-check --column-unit=char counts them; 0 for an
  // item without a column or a place.
  std::vector<int> CharacterColumns() const;

  // What the sources have to say about the checking of this document ("The check was ended
  // after 5 seconds"), each source's line joined by "; "; empty when there is nothing to say.
  QString Notice() const;
  // The live check's line (the generator's source), and any source's.
  void SetNotice(const QString& Text) { SetNotice(TDiagnosticSource::dsGenerator, Text); }
  void SetNotice(TDiagnosticSource Source, const QString& Text);

  // Puts the caret on the item's place (where its mark is now), scrolls it into view and gives
  // the editor the keyboard. An item without a place only gives the keyboard.
  void GoTo(int Item);
  // Next Message (F8) and Previous Message (Shift+F8): errors first in the order of the text,
  // then warnings, then notes; from the caret, the nearest message after (before) it among
  // the errors, or among the messages of the severity it was last taken to while it stays on
  // that place; wrapping around. With none, a tooltip at the caret says "No messages".
  void GoNext(bool Backward);
  // A line of the message pane was chosen: when it belongs to a message of the compile that
  // wrote the pane, goes to that message's place. Returns whether it did.
  bool FollowPaneLine(int Line);

 Q_SIGNALS:
  // The messages or the notice changed.
  void Changed();

 private:
  // Where each message's mark has moved to through the edits since it arrived (the editor's
  // line and byte index), by source; empty while the text has not moved it.
  using TMoved = std::vector<std::optional<TMarkPlace>>;
  // Takes the places the marks have moved to into every source, before a source's messages
  // are replaced and all marks are set again: the other sources' marks stay with their text.
  void KeepPlaces();
  void Rebuild();
  void GoToPlace(int Line, int Column);
  // The encoding the tools read the text in, which their byte columns count.
  TTextEncoding ToolEncoding() const;

  TDocumentSlot& FSlot;
  TDocumentReport FReport;
  std::map<TDiagnosticSource, TMoved> FMoved;
  std::vector<TDiagnostic> FItems;
  TGeneratorMessages FPaneReport;  // the messages of the compile that wrote the message pane
  bool FGeneratorIsPane = false;   // the generator's messages are still that compile's
  std::map<TDiagnosticSource, QString> FNotices;
  // Where Next or Previous Message last put the caret, and the severity of what it found there.
  struct TVisit {
    int Line = 0;
    int Column = 0;
    int Rank = 0;
  };
  std::optional<TVisit> FLastVisit;
};

// The editor's byte index in a line (UTF-8) for a tool's 0-based byte column in the line as
// the file holds it: the same for a UTF-8 document, one character per byte for Latin-1. A
// column past the end gives the line's end; one inside a character, the character's start.
int EditorColumn(const QByteArray& Line, int ToolColumn, TTextEncoding Encoding);
// The same through a converter of that line (Positions.h), counting on along it.
int EditorColumnOn(TLineColumns& Columns, int LineSize, int ToolColumn, TTextEncoding Encoding);
