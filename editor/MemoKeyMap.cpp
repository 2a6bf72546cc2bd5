/*
 * Translates key events into editor commands. Lookup depends only on the event and a prefix
 * letter: with a prefix it searches that prefix's bindings alone, otherwise it tries bookmark
 * digits, the prefix keys, the plain table and at last ordinary typing. Peek returns that answer
 * as it is, while Press also sets or clears FPrefix, the one piece of state kept between keys. A
 * two-key command therefore takes two calls of Press, and Reset between them drops the first.
 */
#include "MemoKeyMap.h"

#include <Qsci/qsciscintillabase.h>

#include <QKeyEvent>

namespace {

using TAction = TMemoKeyMap::TAction;
using C = TMemoCommand;
using SB = QsciScintillaBase;

constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;

// A row matches only when the key and the whole set of modifiers are equal, so Shift+F3 does not
// match the row for F3. Argument matters to the Scintilla rows, which carry their message in it.
struct TBinding {
  Qt::KeyboardModifiers Modifiers;
  int Key;
  TMemoCommand Command;
  int Argument = 0;
};

TAction Command(C Cmd, int Argument = 0) { return {TAction::akCommand, Cmd, Argument}; }

// The plain bindings of the map.
const TBinding PlainBindings[] = {
    {Ctrl, Qt::Key_F, C::Find},
    {Ctrl, Qt::Key_R, C::Replace},
    {None, Qt::Key_F3, C::SearchAgain},
    {Ctrl, Qt::Key_L, C::SearchAgain},
    {Ctrl, Qt::Key_E, C::SearchAgain},
    // Ctrl+O is also the File menu's Open, which wins; Go to line has Ctrl+G as well.
    {Ctrl, Qt::Key_G, C::GoToLine},
    {Ctrl, Qt::Key_Z, C::Undo},
    {Alt, Qt::Key_Backspace, C::Undo},
    {Ctrl | Shift, Qt::Key_Z, C::Redo},
    {Alt | Shift, Qt::Key_Backspace, C::Redo},
    {Ctrl, Qt::Key_X, C::Cut},
    {Shift, Qt::Key_Delete, C::Cut},
    {Ctrl, Qt::Key_C, C::Copy},
    {Ctrl, Qt::Key_Insert, C::Copy},
    {Ctrl, Qt::Key_V, C::Paste},
    {Shift, Qt::Key_Insert, C::Paste},
    {Ctrl, Qt::Key_A, C::SelectAll},
    {Ctrl, Qt::Key_Delete, C::DeleteSelection},
    {Ctrl, Qt::Key_Y, C::DeleteLine},
    {Ctrl | Shift, Qt::Key_Y, C::DeleteToEndOfLine},
    {Ctrl | Shift, Qt::Key_I, C::IndentBlock},
    {Ctrl | Shift, Qt::Key_U, C::UnindentBlock},
    {None, Qt::Key_Insert, C::ToggleInsertMode},
    {None, Qt::Key_Tab, C::Tab},
    {Ctrl, Qt::Key_I, C::Tab},
    {Shift, Qt::Key_Backtab, C::BackTab},
    {None, Qt::Key_Backtab, C::BackTab},
    {Shift, Qt::Key_Tab, C::BackTab},
    {Ctrl | Shift, Qt::Key_G, C::InsertGuid},
    // Zoom, as Ctrl+wheel: Ctrl++ where "+" is a key of its own (and on the keypad), Ctrl+= on
    // layouts that put "+" over "=" (Ctrl+Shift+= unfolds everything), Ctrl+-. Ctrl+0 is
    // bookmark 10.
    {Ctrl, Qt::Key_Plus, C::ZoomIn},
    {Ctrl, Qt::Key_Equal, C::ZoomIn},
    {Ctrl, Qt::Key_Minus, C::ZoomOut},
    {None, Qt::Key_Return, C::Enter},
    {None, Qt::Key_Enter, C::Enter},
    {Shift, Qt::Key_Return, C::Enter},
    {None, Qt::Key_Backspace, C::Backspace},
    {Shift, Qt::Key_Backspace, C::Backspace},
    {None, Qt::Key_Delete, C::DeleteChar},
    // Cursor movement, selection and scrolling. Ctrl+PgUp/PgDn and Ctrl+Tab stay unbound: they
    // go on to the page control, which turns the pages with them.
    {None, Qt::Key_Left, C::Scintilla, SB::SCI_CHARLEFT},
    {Shift, Qt::Key_Left, C::Scintilla, SB::SCI_CHARLEFTEXTEND},
    {Ctrl, Qt::Key_Left, C::Scintilla, SB::SCI_WORDLEFT},
    {Ctrl | Shift, Qt::Key_Left, C::Scintilla, SB::SCI_WORDLEFTEXTEND},
    {None, Qt::Key_Right, C::Scintilla, SB::SCI_CHARRIGHT},
    {Shift, Qt::Key_Right, C::Scintilla, SB::SCI_CHARRIGHTEXTEND},
    {Ctrl, Qt::Key_Right, C::Scintilla, SB::SCI_WORDRIGHT},
    {Ctrl | Shift, Qt::Key_Right, C::Scintilla, SB::SCI_WORDRIGHTEXTEND},
    {None, Qt::Key_Up, C::Scintilla, SB::SCI_LINEUP},
    {Shift, Qt::Key_Up, C::Scintilla, SB::SCI_LINEUPEXTEND},
    {Ctrl, Qt::Key_Up, C::Scintilla, SB::SCI_LINESCROLLUP},
    {None, Qt::Key_Down, C::Scintilla, SB::SCI_LINEDOWN},
    {Shift, Qt::Key_Down, C::Scintilla, SB::SCI_LINEDOWNEXTEND},
    {Ctrl, Qt::Key_Down, C::Scintilla, SB::SCI_LINESCROLLDOWN},
    {None, Qt::Key_Home, C::Scintilla, SB::SCI_HOME},
    {Shift, Qt::Key_Home, C::Scintilla, SB::SCI_HOMEEXTEND},
    {Ctrl, Qt::Key_Home, C::Scintilla, SB::SCI_DOCUMENTSTART},
    {Ctrl | Shift, Qt::Key_Home, C::Scintilla, SB::SCI_DOCUMENTSTARTEXTEND},
    {None, Qt::Key_End, C::Scintilla, SB::SCI_LINEEND},
    {Shift, Qt::Key_End, C::Scintilla, SB::SCI_LINEENDEXTEND},
    {Ctrl, Qt::Key_End, C::Scintilla, SB::SCI_DOCUMENTEND},
    {Ctrl | Shift, Qt::Key_End, C::Scintilla, SB::SCI_DOCUMENTENDEXTEND},
    {None, Qt::Key_PageUp, C::Scintilla, SB::SCI_PAGEUP},
    {Shift, Qt::Key_PageUp, C::Scintilla, SB::SCI_PAGEUPEXTEND},
    {None, Qt::Key_PageDown, C::Scintilla, SB::SCI_PAGEDOWN},
    {Shift, Qt::Key_PageDown, C::Scintilla, SB::SCI_PAGEDOWNEXTEND},
};

// Bindings after a prefix; letters count with or without Ctrl.
struct TPrefixBinding {
  int Prefix;
  int Key;
  TMemoCommand Command;
};
// Digits are missing here because Lookup handles them for 'K' and 'Q' before it walks this table;
// after 'O' a digit is unbound.
const TPrefixBinding PrefixBindings[] = {
    {'K', Qt::Key_Y, C::DeleteSelection}, {'K', Qt::Key_I, C::IndentBlock},
    {'K', Qt::Key_U, C::UnindentBlock},   {'Q', Qt::Key_F, C::Find},
    {'Q', Qt::Key_A, C::Replace},         {'Q', Qt::Key_Y, C::DeleteToEndOfLine},
    {'O', Qt::Key_G, C::GoToLine},
};

// Pressing Ctrl again for the second key of a sequence is a key event of its own. Recognising it
// here keeps Ctrl+K, Ctrl+Y from ending at that second Ctrl.
bool IsModifierKey(int Key) {
  return Key == Qt::Key_Shift || Key == Qt::Key_Control || Key == Qt::Key_Alt ||
         Key == Qt::Key_Meta || Key == Qt::Key_AltGr || Key == Qt::Key_CapsLock ||
         Key == Qt::Key_NumLock || Key == Qt::Key_Super_L || Key == Qt::Key_Super_R;
}

}  // namespace

int TMemoKeyMap::DigitOf(const QKeyEvent& Event) {
  const quint32 Native = Event.nativeVirtualKey();
  if (Native >= 0x30 && Native <= 0x39) return static_cast<int>(Native - 0x30);
  // The top row's digit keys, 1..9 then 0, whatever the layout prints on them.
  const quint32 Code = Event.nativeScanCode();
  // Code 10 gives 1, code 18 gives 9, and code 19 gives 10 % 10 = 0.
  if (Code >= 10 && Code <= 19) return static_cast<int>((Code - 9) % 10);
  // Qt's key code counts only for an event without native codes, such as one built by a program.
  // On X11 a keypad digit has native codes of its own, so it gives -1.
  if (Native == 0 && Code == 0 && Event.key() >= Qt::Key_0 && Event.key() <= Qt::Key_9)
    return Event.key() - Qt::Key_0;
  return -1;
}

TAction TMemoKeyMap::Lookup(const QKeyEvent& Event, int Prefix) const {
  const int Key = Event.key();
  if (IsModifierKey(Key)) return {TAction::akModifier};
  // Drops KeypadModifier, which Qt adds for keypad keys; with it left in, Ctrl and the keypad's
  // plus would not equal the ZoomIn row.
  const Qt::KeyboardModifiers Mods = Event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
  const int Digit = DigitOf(Event);
  if (Prefix != 0) {
    // Ctrl may still be held down from the prefix, so Ctrl+K, Ctrl+3 and Ctrl+K, 3 both give
    // ToggleBookmark with 3. Shift, Alt or Meta leaves the second key unbound.
    const bool CtrlOrNothing = Mods == None || Mods == Ctrl;
    if (Digit >= 0 && CtrlOrNothing && (Prefix == 'K' || Prefix == 'Q'))
      return Command(Prefix == 'K' ? C::ToggleBookmark : C::JumpToBookmark,
                     Digit == 0 ? 10 : Digit);
    if (CtrlOrNothing)
      for (const TPrefixBinding& B : PrefixBindings)
        if (B.Prefix == Prefix && B.Key == Key) return Command(B.Command);
    // Without this return a letter after a prefix would fall through to the code below and be
    // typed into the text.
    return {TAction::akUnbound};
  }
  // Ctrl+0 gives JumpToBookmark with 10. As this comes before the plain table, a top-row key that
  // prints "+" on some layout is still a bookmark digit under Ctrl and does not zoom.
  if (Digit >= 0 && (Mods == Ctrl || Mods == (Ctrl | Shift)))
    return Command(Mods == Ctrl ? C::JumpToBookmark : C::ToggleBookmark, Digit == 0 ? 10 : Digit);
  if (Mods == Ctrl && (Key == Qt::Key_K || Key == Qt::Key_Q || Key == Qt::Key_O))
    return {TAction::akPrefix};
  // The first match wins, so of two rows with the same key and modifiers the later one would have
  // no effect.
  for (const TBinding& B : PlainBindings)
    if (B.Modifiers == Mods && B.Key == Key) return Command(B.Command, B.Argument);
  const QString Text = Event.text();
  // A line feed or carriage return from a key that is not Return (the Linefeed keysym, say).
  if ((Text == QLatin1String("\n") || Text == QLatin1String("\r")) &&
      !(Mods & (Ctrl | Alt | Qt::MetaModifier)))
    return Command(C::Enter);
  // Control characters fail isPrint, and with Ctrl, Alt or Meta held a key that matched no row is
  // left to the parent instead of being typed.
  if (!Text.isEmpty() && Text.at(0).isPrint() && !(Mods & (Ctrl | Alt | Qt::MetaModifier)))
    return {TAction::akText};
  return {TAction::akUnbound};
}

TAction TMemoKeyMap::Peek(const QKeyEvent& Event) const { return Lookup(Event, FPrefix); }

// Ctrl+K sets FPrefix to 'K', a lone Ctrl leaves it so, and Y then gives DeleteSelection and sets
// it back to 0. The lookup has to come first, since it needs the prefix as it was before this key.
TAction TMemoKeyMap::Press(const QKeyEvent& Event) {
  TAction Action = Lookup(Event, FPrefix);
  if (Action.Kind == TAction::akModifier) return Action;
  if (Action.Kind == TAction::akPrefix) {
    // Lookup answers akPrefix for K, Q and O alone, so the last case can only be O.
    FPrefix = Event.key() == Qt::Key_K ? 'K' : Event.key() == Qt::Key_Q ? 'Q' : 'O';
    return Action;
  }
  FPrefix = 0;
  return Action;
}
