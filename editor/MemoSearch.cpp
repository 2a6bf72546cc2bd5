#include "MemoSearch.h"

#include <Qsci/qsciscintilla.h>
#include <QAccessible>
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>

#include "Dialogs.h"
#include "Errors.h"
#include "MemoJump.h"
#include "SearchDialogs.h"
#include "SearchHistory.h"

TSearchOptions& SharedSearchOptions() {
  static TSearchOptions Options;
  return Options;
}

namespace {

using Sci = QsciScintillaBase;

// A character that belongs to a word: a letter or digit of any script, or the underscore.
bool IsWordChar(const QString& Char) {
  const QList<uint> Codes = Char.toUcs4();
  if (Codes.isEmpty()) return false;
  return Codes.first() == '_' || QChar::isLetterOrNumber(static_cast<char32_t>(Codes.first()));
}

// A run of replacements made without asking. QScintilla's accessibility support counts the
// characters from the start of the text on every insertion and deletion it is told of, which
// would make a replace all of many matches in a large file quadratic. Unless a screen reader is
// listening, the run is made with only the "before" notifications on (the source editor's
// colouring and change signal use them, and they cost nothing) and the change signals are raised
// once at the end. The source editor keeps that mask anyway; this serves any editor.
class TQuietEdits {
 public:
  explicit TQuietEdits(QsciScintilla& Editor) : FEditor(Editor) {}
  ~TQuietEdits() { End(); }
  TQuietEdits(const TQuietEdits&) = delete;
  TQuietEdits& operator=(const TQuietEdits&) = delete;

  void Begin() {
    if (FSavedMask >= 0 || QAccessible::isActive()) return;
    const long Mask = FEditor.SendScintilla(Sci::SCI_GETMODEVENTMASK);
    // Scintilla passes a notification when any of its flags is in the mask, and the flags of an
    // insertion include SC_PERFORMED_USER: only the "before" flags may stay.
    if ((Mask & ~KeptEvents) == 0) return;  // nothing to silence
    FSavedMask = Mask;
    FLinesBefore = FEditor.lines();
    FEditor.SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(Mask & KeptEvents));
  }
  void Changed() { FChanged = FChanged || FSavedMask >= 0; }
  void End() {
    if (FSavedMask < 0) return;
    FEditor.SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(FSavedMask));
    FSavedMask = -1;
    if (!FChanged) return;
    FChanged = false;
    Q_EMIT FEditor.textChanged();
    if (FEditor.lines() != FLinesBefore) Q_EMIT FEditor.linesChanged();
  }

 private:
  static constexpr long KeptEvents = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
  QsciScintilla& FEditor;
  long FSavedMask = -1;
  int FLinesBefore = 0;
  bool FChanged = false;
};

}  // namespace

TMemoSearch::TMemoSearch(QsciScintilla& Editor) : FEditor(Editor) {
  FEditor.SendScintilla(Sci::SCI_INDICSETSTYLE, ScopeIndicator, Sci::INDIC_HIDDEN);
}

void TMemoSearch::KeepScope(const TSearchOptions& Options) {
  const long Length = FEditor.SendScintilla(Sci::SCI_GETLENGTH);
  FEditor.SendScintilla(Sci::SCI_SETINDICATORCURRENT, ScopeIndicator);
  FEditor.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0, Length);
  if (!Options.SelectedOnly) return;
  const long Low = FEditor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long High = FEditor.SendScintilla(Sci::SCI_GETSELECTIONEND);
  if (High > Low)
    FEditor.SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(Low), High - Low);
}

bool TMemoSearch::KeptScope(TRange& Range) const {
  const long Length = FEditor.SendScintilla(Sci::SCI_GETLENGTH);
  // The first run that holds the indicator: at 0, or where the run without it ends.
  long Start = 0;
  if (FEditor.SendScintilla(Sci::SCI_INDICATORVALUEAT, ScopeIndicator, 0L) == 0)
    Start = FEditor.SendScintilla(Sci::SCI_INDICATOREND, ScopeIndicator, 0L);
  if (Start >= Length ||
      FEditor.SendScintilla(Sci::SCI_INDICATORVALUEAT, ScopeIndicator, Start) == 0)
    return false;
  Range.Low = Start;
  Range.High = FEditor.SendScintilla(Sci::SCI_INDICATOREND, ScopeIndicator, Start);
  return Range.High > Range.Low;
}

QByteArray TMemoSearch::ToBytes(const QString& Text) const {
  return FEditor.isUtf8() ? Text.toUtf8() : Text.toLatin1();
}

QString TMemoSearch::TextAtCursor() const {
  const long SelStart = FEditor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long SelEnd = FEditor.SendScintilla(Sci::SCI_GETSELECTIONEND);
  if (SelStart != SelEnd) {
    if (FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(SelStart)) !=
        FEditor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(SelEnd)))
      return {};
    return FEditor.text(static_cast<int>(SelStart), static_cast<int>(SelEnd));
  }
  const auto Caret = static_cast<unsigned long>(FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS));
  const long WordStart = FEditor.SendScintilla(Sci::SCI_WORDSTARTPOSITION, Caret, 1L);
  const long WordEnd = FEditor.SendScintilla(Sci::SCI_WORDENDPOSITION, Caret, 1L);
  if (WordStart >= WordEnd) return {};
  return FEditor.text(static_cast<int>(WordStart), static_cast<int>(WordEnd));
}

bool TMemoSearch::RunDialog(TSrchDialog& Dialog, bool TextAtCursor, int& Result) {
  TSearchOptions& Shared = SharedSearchOptions();
  TSearchOptions Shown = Shared;
  if (TextAtCursor) {
    const QString Word = this->TextAtCursor();
    if (!Word.isEmpty()) Shown.FindText = Word;
  }
  Dialog.SetFindHistory(TSearchHistory::FindTexts());
  Dialog.SetOptions(Shown);
  Result = Dialogs().ExecModal(Dialog);
  if (Result != mrOk && Result != mrAll) return false;
  TSearchOptions Chosen = Shared;
  Dialog.GetOptions(Chosen);
  if (Chosen.FindText.isEmpty()) return false;
  Shared = Chosen;
  TSearchHistory::AddFindText(Shared.FindText);
  return true;
}

void TMemoSearch::Find(bool TextAtCursor) {
  TSrchDialog Dialog(FEditor.window());
  int Result = mrCancel;
  if (!RunDialog(Dialog, TextAtCursor, Result) || Result != mrOk) return;
  TSearchOptions& Options = SharedSearchOptions();
  Options.LastWasReplace = false;
  Options.ReplaceAll = false;
  KeepScope(Options);
  DoFind(Options, FromCursor(Options));
}

void TMemoSearch::Replace(bool TextAtCursor) {
  TReplDialog Dialog(FEditor.window());
  Dialog.SetReplaceHistory(TSearchHistory::ReplaceTexts());
  int Result = mrCancel;
  if (!RunDialog(Dialog, TextAtCursor, Result)) return;
  TSearchOptions& Options = SharedSearchOptions();
  TSearchHistory::AddReplaceText(Options.ReplaceText);
  Options.LastWasReplace = true;
  Options.ReplaceAll = Result == mrAll;
  KeepScope(Options);
  DoReplace(Options, FromCursor(Options), Options.ReplaceAll);
}

bool TMemoSearch::FromCursor(const TSearchOptions& Options) {
  // The caret of a block just selected stands at one of its ends: from there on, one way
  // there is the whole block, the other way nothing. The block is what the user means.
  return !Options.EntireScope && !Options.SelectedOnly;
}

void TMemoSearch::SearchAgain() {
  const TSearchOptions& Options = SharedSearchOptions();
  if (Options.FindText.isEmpty()) {
    // Nothing was searched for yet: ask for it.
    Find(false);
    return;
  }
  if (Options.LastWasReplace)
    DoReplace(Options, true, Options.ReplaceAll);
  else
    DoFind(Options, true);
}

void TMemoSearch::GoToLine() {
  int Line = 0;
  int Index = 0;
  FEditor.getCursorPosition(&Line, &Index);
  QString Value = QString::number(Line + 1);
  if (!Dialogs().InputQuery(QStringLiteral("Go to line Number"),
                            QStringLiteral("&Enter new line number:"), Value))
    return;
  bool Ok = false;
  const int Number = Value.trimmed().toInt(&Ok, 10);
  if (!Ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Value));
  const int Target = std::clamp(Number, 1, std::max(FEditor.lines(), 1)) - 1;
  ShowLine(FEditor, Target);
}

bool TMemoSearch::SearchRange(const TSearchOptions& Options, bool FromCursor, TRange& Range) const {
  Range.Low = 0;
  Range.High = FEditor.SendScintilla(Sci::SCI_GETLENGTH);
  if (Options.SelectedOnly && !KeptScope(Range)) {
    Range.Low = FEditor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
    Range.High = FEditor.SendScintilla(Sci::SCI_GETSELECTIONEND);
    if (Range.Low == Range.High) return false;
  }
  if (FromCursor) {
    // In the whole text the search goes on past the selection (a match found before), so that
    // turning the direction does not find the same match again.
    const long From = Options.SelectedOnly ? FEditor.SendScintilla(Sci::SCI_GETCURRENTPOS)
                      : Options.Backward   ? FEditor.SendScintilla(Sci::SCI_GETSELECTIONSTART)
                                           : FEditor.SendScintilla(Sci::SCI_GETSELECTIONEND);
    (Options.Backward ? Range.High : Range.Low) = std::clamp(From, Range.Low, Range.High);
  }
  return true;
}

bool TMemoSearch::IsWholeWord(long Start, long End) const {
  // The whole characters on either side, which in UTF-8 text may take several bytes.
  const long Before =
      FEditor.SendScintilla(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(Start));
  const long After = FEditor.SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(End));
  if (Before < Start && IsWordChar(FEditor.text(static_cast<int>(Before), static_cast<int>(Start))))
    return false;
  if (After > End && IsWordChar(FEditor.text(static_cast<int>(End), static_cast<int>(After))))
    return false;
  return true;
}

TMemoSearch::TMatch TMemoSearch::FindIn(const QByteArray& Pattern, const TSearchOptions& Options,
                                        TRange Range) const {
  if (Pattern.isEmpty()) return {};
  FEditor.SendScintilla(
      Sci::SCI_SETSEARCHFLAGS,
      Options.CaseSensitive ? static_cast<unsigned long>(Sci::SCFIND_MATCHCASE) : 0UL);
  // Scintilla searches a target range, backward when the range is given end first; each
  // rejected candidate narrows the range past it.
  while (Range.Low < Range.High) {
    if (Options.Backward)
      FEditor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(Range.High),
                            Range.Low);
    else
      FEditor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(Range.Low),
                            Range.High);
    const long Start = FEditor.SendScintilla(
        Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(Pattern.size()), Pattern.constData());
    if (Start < 0) return {};
    const long End = FEditor.SendScintilla(Sci::SCI_GETTARGETEND);
    if (!Options.WholeWords || IsWholeWord(Start, End)) return {Start, End};
    if (Options.Backward) {
      const long Before =
          FEditor.SendScintilla(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(End));
      if (Before >= Range.High) return {};
      Range.High = Before;
    } else {
      const long After =
          FEditor.SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(Start));
      if (After <= Range.Low) return {};
      Range.Low = After;
    }
  }
  return {};
}

void TMemoSearch::SelectMatch(const TMatch& Match, bool Backward) {
  const long Anchor = Backward ? Match.End : Match.Start;
  const long Caret = Backward ? Match.Start : Match.End;
  ShowPlace(FEditor, Anchor, Caret);
}

void TMemoSearch::NotFound(const QString& Text) {
  TMessageRequest Request;
  Request.Caption = QGuiApplication::applicationDisplayName();
  Request.Text = QStringLiteral("Search string '%1' not found").arg(Text);
  Request.Type = TMsgDlgType::mtInformation;
  Request.Buttons = mbOK;
  Request.DefaultResult = mrOk;
  Request.EscapeResult = mrOk;
  Dialogs().MessageDlg(Request);
}

int TMemoSearch::AskReplace(const QString& Text) {
  TMessageRequest Request;
  Request.Caption = QGuiApplication::applicationDisplayName();
  Request.Text = QStringLiteral("Replace this occurence of '%1'?").arg(Text);
  Request.Type = TMsgDlgType::mtConfirmation;
  Request.Buttons = mbYes | mbNo | mbCancel | mbAll;
  Request.DefaultResult = mrYes;
  Request.EscapeResult = mrCancel;
  const int Answer = Dialogs().MessageDlg(Request);
  return Answer == mrYes || Answer == mrNo || Answer == mrAll ? Answer : mrCancel;
}

bool TMemoSearch::DoFind(const TSearchOptions& Options, bool FromCursor) {
  TRange Range;
  TMatch Match;
  if (SearchRange(Options, FromCursor, Range))
    Match = FindIn(ToBytes(Options.FindText), Options, Range);
  if (!Match.Found()) {
    NotFound(Options.FindText);
    return false;
  }
  SelectMatch(Match, Options.Backward);
  return true;
}

bool TMemoSearch::DoReplace(const TSearchOptions& Options, bool FromCursor, bool All) {
  TRange Range;
  if (!SearchRange(Options, FromCursor, Range)) {
    NotFound(Options.FindText);
    return false;
  }
  const QByteArray Pattern = ToBytes(Options.FindText);
  const QByteArray Replacement = ToBytes(Options.ReplaceText);
  bool Ask = Options.PromptOnReplace;
  bool Found = false;
  long Caret = -1;

  FEditor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
  TQuietEdits Quiet(FEditor);
  for (;;) {
    const TMatch Match = FindIn(Pattern, Options, Range);
    if (!Match.Found()) break;
    Found = true;
    if (Ask) {
      SelectMatch(Match, Options.Backward);
      const int Answer = AskReplace(Options.FindText);
      if (Answer == mrCancel) break;
      if (Answer == mrNo) {
        if (Options.Backward)
          Range.High = Match.Start;
        else
          Range.Low = Match.End;
        continue;
      }
      if (Answer == mrAll) {
        Ask = false;
        All = true;
      }
    }
    if (!Ask) Quiet.Begin();
    FEditor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(Match.Start),
                          Match.End);
    const long NewLength =
        FEditor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(Replacement.size()),
                              Replacement.constData());
    Quiet.Changed();
    if (Options.Backward) {
      Range.High = Match.Start;
      Caret = Match.Start;
    } else {
      Range.High += NewLength - (Match.End - Match.Start);
      Range.Low = Match.Start + NewLength;
      Caret = Range.Low;
    }
    if (!All) break;
  }
  Quiet.End();
  FEditor.SendScintilla(Sci::SCI_ENDUNDOACTION);

  if (!Found) {
    NotFound(Options.FindText);
    return false;
  }
  if (Caret >= 0) {
    ShowPlace(FEditor, Caret);
  }
  return true;
}
