#pragma once

#include <QKeyCombination>
#include <QList>

class QKeyEvent;

// The editor's commands, as the keyboard map names them.
enum class TMemoCommand {
  None,
  Find,
  Replace,
  SearchAgain,
  GoToLine,
  ToggleBookmark,  // with the bookmark's number 1..10
  JumpToBookmark,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  DeleteSelection,
  DeleteLine,
  DeleteToEndOfLine,
  IndentBlock,
  UnindentBlock,
  ToggleInsertMode,
  Tab,
  BackTab,
  Enter,
  Backspace,
  DeleteChar,
  InsertGuid,
  ZoomIn,  // one point larger, as Ctrl+wheel
  ZoomOut,
  Scintilla,  // a cursor-movement, selection or scrolling message (Argument: SCI_ message)
};

// The keyboard map "Default": plain bindings and the three prefix keys Ctrl+K, Ctrl+Q and
// Ctrl+O. The key after a prefix is looked up among that prefix's bindings only and ends the
// prefix, whether it is bound there or not. Bookmark digits are matched by the physical digit
// key, so Ctrl+Shift+3 works whatever symbol the layout puts on the shifted 3.
class TMemoKeyMap {
 public:
  struct TAction {
    enum TKind {
      akUnbound,  // not the editor's: after a prefix nothing happens, else the parent may act
      akPrefix,   // a prefix key: the next key is looked up among its bindings
      akCommand,  // run Command
      akText,     // ordinary typing: the editor inserts the event's text
      akModifier  // a lone modifier key: the prefix stays pending
    } Kind = akUnbound;
    TMemoCommand Command = TMemoCommand::None;
    int Argument = 0;
  };

  // Looks the key up and moves the prefix state on.
  TAction Press(const QKeyEvent& Event);
  // Looks the key up without changing any state.
  TAction Peek(const QKeyEvent& Event) const;
  // Ends a pending prefix.
  void Reset() { FPrefix = 0; }
  bool PrefixPending() const { return FPrefix != 0; }

  // The digit 0..9 of the digit key pressed, or -1: the native virtual key (X11 keysym "0".."9"),
  // else the XKB key code of the top-row digit keys (10..19), else Qt's key code.
  static int DigitOf(const QKeyEvent& Event);

 private:
  TAction Lookup(const QKeyEvent& Event, int Prefix) const;
  int FPrefix = 0;  // 0, or the letter of the pending prefix: 'K', 'Q', 'O'
};
