#pragma once

#include <QByteArray>
#include <QString>

#include "SearchOptions.h"

class QsciScintilla;
class TSrchDialog;

// Find, replace, search again and go to line for one editor. The search options and texts are
// shared by all editors of the process (SharedSearchOptions()); the dialogs' drop-down histories
// are kept per user by TSearchHistory. Every dialog and message goes through Dialogs().
//
// Searching:
// - Scope "Global" is the whole text, "Selected text" the selection (with nothing selected
//   there is nothing to search). Origin "From cursor" starts at the caret: forward the match
//   starts at or after it, backward it ends at or before it; in the whole text a selection
//   counts as the caret's place, so forward starts at its end and backward at its start.
//   "Entire scope" starts at the scope's start (backward: its end). In "Selected text" the
//   dialog's first search covers the whole block whatever the origin (the caret is at one of
//   the block's ends); search again goes on from the caret inside it.
// - "Whole words only" wants the match bounded by characters that are not identifier characters
//   (letters and digits of any script, underscore) or by the ends of the text.
// - A match found is selected, the caret at its end forward and at its start backward, and
//   scrolled into view, so that the next search in the same direction goes on past it.
// - Replace (OK) replaces the next match. With "Prompt on replace" each match is selected and
//   the user asked: Yes replaces it and ends, No goes on to the next match, All replaces this and
//   every further match without asking, Cancel ends. Replace All replaces every match of the
//   scope from the origin on (asking in the same way when prompting) as one undo step.
// - Search again repeats the last dialog's search, replace or replace all with the same texts
//   and options, from the cursor. In "Selected text" its scope is the block that was selected
//   when the dialog was confirmed in this editor (kept with the edits since, as a hidden
//   indicator), not the match the search selected; without such a block, the selection.
class TMemoSearch {
 public:
  explicit TMemoSearch(QsciScintilla& Editor);

  // The hidden indicator that keeps the block a "Selected text" search was confirmed on.
  static constexpr int ScopeIndicator = 14;  // below it the marks' and the highlights'

  void Find(bool TextAtCursor);
  void Replace(bool TextAtCursor);
  void SearchAgain();
  // Asks for a line number and moves the caret to the start of that line. Numbers below 1 go
  // to the first line, numbers past the end to the last line. Text that is not an integer
  // raises EConvertError and the caret stays.
  void GoToLine();

  // The text the dialogs open with when asked for the text at the cursor: the selection when it
  // lies on one line, else the word at (or just before) the caret; empty when there is none.
  QString TextAtCursor() const;

 private:
  struct TMatch {
    long Start = -1;
    long End = -1;
    bool Found() const { return Start >= 0; }
  };
  // The range a search covers, in bytes; Low <= High.
  struct TRange {
    long Low = 0;
    long High = 0;
  };

  bool RunDialog(TSrchDialog& Dialog, bool TextAtCursor, int& Result);
  void Execute(const TSearchOptions& Options, bool FromCursor);
  bool DoFind(const TSearchOptions& Options, bool FromCursor);
  bool DoReplace(const TSearchOptions& Options, bool FromCursor, bool All);
  bool SearchRange(const TSearchOptions& Options, bool FromCursor, TRange& Range) const;
  // Whether the dialog's first search starts at the caret.
  static bool FromCursor(const TSearchOptions& Options);
  // Keeps the selection as the scope of the searches to come (or forgets it for Global).
  void KeepScope(const TSearchOptions& Options);
  // The kept block, if any of it is left.
  bool KeptScope(TRange& Range) const;
  TMatch FindIn(const QByteArray& Pattern, const TSearchOptions& Options, TRange Range) const;
  bool IsWholeWord(long Start, long End) const;
  void SelectMatch(const TMatch& Match, bool Backward);
  void NotFound(const QString& Text);
  int AskReplace(const QString& Text);

  QByteArray ToBytes(const QString& Text) const;

  QsciScintilla& FEditor;
};
