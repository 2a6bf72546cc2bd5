#include "DCMemo.h"

#include "ErrorReport.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscidocument.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QUuid>
#include <algorithm>
#include <new>

#include "MemoColourer.h"
#include "MemoFolding.h"
#include "MemoFont.h"
#include "MemoIndent.h"
#include "MemoJump.h"
#include "MemoMarkers.h"
#include "MemoOccurrences.h"
#include "MemoPlaces.h"
#include "MemoSearch.h"

// ---------------------------------------------------------------------------------------------
// Shared state of all editors: the insert/overwrite mode, and the accessibility hook-up.

namespace {

QList<TDCMemo*>& AllMemos() {
  static QList<TDCMemo*> Memos;
  return Memos;
}

bool GOverwrite = false;

// Whether a screen reader (an accessibility client) is listening, as the platform last said.
bool GScreenReader = false;

// While no screen reader is active an editor gets a plain widget interface, which keeps
// QScintilla's own text interface (and its per-update cost) away. With a screen reader active
// the query falls through to QScintilla's factory.
QAccessibleInterface* MemoAccessibleFactory(const QString& ClassName, QObject* Object) {
  if (ClassName == QLatin1String("TDCMemo") && Object && Object->isWidgetType() && !GScreenReader)
    return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::EditableText);
  return nullptr;
}

const QColor clWhite(255, 255, 255), clBlack(0, 0, 0), clNavy(0, 0, 128), clBtnFace(240, 240, 240);

QImage BookmarkImage(int Number) {
  QImage Image(14, 14, QImage::Format_ARGB32);
  Image.fill(Qt::transparent);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(clNavy);
  Painter.setBrush(QColor(0, 128, 128));
  Painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 2, 2);
  QFont Font(QStringLiteral("DejaVu Sans"));
  Font.setPixelSize(Number == 10 ? 8 : 10);
  Font.setBold(true);
  Painter.setFont(Font);
  Painter.setPen(clWhite);
  Painter.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QString::number(Number));
  return Image;
}

constexpr int BookmarkMask = 0x3FF << (TDCMemo::BookmarkMarker + 1);
// The message marks share the bookmarks' margin; the engine draws higher markers over lower
// ones, so a bookmark hides a message's symbol on its line (the message stays underlined).
static_assert(TDCMemo::BookmarkMarker + 1 > TMemoMarkers::FirstMarker + 2);

// Scintilla sizes its fonts in points; a font sized in pixels (13 pixels high, as designed)
// is handed over in the points that give those pixels on the editor's screen.
QFont ForScintilla(QFont Font, int Dpi) {
  Font = FixedPitch(Font);
  // QScintilla passes the family on by name: name the face that is really used.
  Font.setFamily(QFontInfo(Font).family());
  if (Font.pixelSize() > 0) Font.setPointSizeF(Font.pixelSize() * 72.0 / std::max(Dpi, 1));
  return Font;
}

}  // namespace

class TMemoAccessObserver : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool Active) override {
    GScreenReader = Active;
    for (TDCMemo* Memo : AllMemos()) Memo->UpdateEventMask();
  }
};

// ---------------------------------------------------------------------------------------------

TDCMemo::TDCMemo(QWidget* Parent) : QsciScintilla(Parent) {
  static bool Installed = false;
  if (!Installed) {
    Installed = true;
    GScreenReader = QAccessible::isActive();
    QAccessible::installFactory(MemoAccessibleFactory);
    static TMemoAccessObserver Observer;
    QAccessible::installActivationObserver(&Observer);
  }
  AllMemos().append(this);

  FMemoFont = CourierNew13();
  FTheme = &MemoThemeFor(palette());
  setFont(ForScintilla(FMemoFont, logicalDpiY()));
  setColor(FTheme->Text);
  setPaper(FTheme->Paper);
  setUtf8(true);
  setEolMode(EolUnix);
  setWrapMode(WrapNone);
  setCaretLineVisible(false);
  setEdgeMode(EdgeNone);
  setContextMenuPolicy(Qt::NoContextMenu);
  setSelectionForegroundColor(FTheme->SelectionText);
  setSelectionBackgroundColor(FTheme->SelectionPaper);
  setCaretForegroundColor(FTheme->Caret);
  setIndentationsUseTabs(true);
  setTabWidth(FRack.Step());
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StyleGutter();
  SendScintilla(SCI_SETOVERTYPE, GOverwrite);
  for (int Number = 1; Number <= 10; ++Number)
    markerDefine(BookmarkImage(Number), BookmarkMarker + Number);
  FBookmarkHandles.fill(-1);
  ClearScintillaKeys();
  UpdateVirtualSpace();
  UpdateMargins();

  FColourer = new TMemoColourer(this);
  FSearch = std::make_unique<TMemoSearch>(*this);
  FMarkers = new TMemoMarkers(*this);
  FMarkers->ApplyTheme(*FTheme);
  FFolding = new TMemoFolding(*this);
  FFolding->ApplyTheme(*FTheme);
  connect(FFolding, &TMemoFolding::MarginChanged, this, [this] { UpdateMargins(); });
  FOccurrences = new TMemoOccurrences(*this);
  FPlaces = new TMemoPlaces(*this);
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int Position, int Type, const char*, int, int, int, int, int, int, int) {
            OnModified(Position, Type);
          });
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { UpdateMargins(); });
  // Zooming (Ctrl+wheel) widens the digits: the line-number margin is measured again.
  connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] {
    FNumberDigits = -1;
    UpdateMargins();
  });
  UpdateEventMask();
}

TDCMemo::~TDCMemo() { AllMemos().removeAll(this); }

// Every binding QScintilla installs is removed, one by one; the key map does the rest.
void TDCMemo::ClearScintillaKeys() {
  for (QsciCommand* Command : standardCommands()->commands()) {
    Command->setKey(0);
    Command->setAlternateKey(0);
  }
}

void TDCMemo::UpdateEventMask() {
  int Mask = SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE;
  if (GScreenReader) Mask |= SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT;
  SendScintilla(SCI_SETMODEVENTMASK, Mask);
}

void TDCMemo::OnModified(int Position, int ModificationType) {
  if (!(ModificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) return;
  FIndentIndex.Forget(static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, Position)));
  if (FColourer->Parser()) FColourer->NoteChange(Position);
  Q_EMIT OnChange();
}

// The line numbers in the editor's own font, black on white (on a dark palette the theme's
// gray on its dark gutter). A style without a font of its own
// is drawn in whichever font Scintilla happened to realise first (with colouring, a bold one),
// and taking the colourer away brings back Scintilla's gray gutter.
void TDCMemo::StyleGutter() {
  setMarginsFont(ForScintilla(FMemoFont, logicalDpiY()));
  setMarginsBackgroundColor(FTheme->MarginPaper);
  setMarginsForegroundColor(FTheme->MarginText);
  FNumberDigits = -1;  // measured again in the new font
}

void TDCMemo::UpdateMargins() {
  int Digits = 1;
  for (long Lines = LineCount(); Lines >= 10; Lines /= 10) ++Digits;
  Digits = std::max(Digits, 3);
  const bool Gutter = FOptions.testFlag(moDrawGutter);
  const bool Numbers = Gutter && FOptions.testFlag(moLineNumbers);
  const int Wanted = Numbers ? Digits : 0;
  if (Wanted != FNumberDigits || marginType(0) != NumberMargin) {
    FNumberDigits = Wanted;
    setMarginType(0, NumberMargin);
    setMarginWidth(0, Numbers ? QString(Digits + 1, QLatin1Char('9')) : QString());
    if (!Numbers) setMarginWidth(0, 0);
    setMarginLineNumbers(0, Numbers);
  }
  // The bookmarks and the message marks: one margin, as wide from the start as it stays, so
  // that marks coming and going never move the text.
  const int MarksWidth = Gutter ? 16 : 0;
  constexpr int MarksMask = BookmarkMask | TMemoMarkers::MarkerMask;
  if (marginWidth(1) != MarksWidth || marginMarkerMask(1) != MarksMask) {
    setMarginType(1, SymbolMargin);
    setMarginWidth(1, MarksWidth);
    setMarginMarkerMask(1, MarksMask);
    setMarginMarkerMask(0, 0);
    setMarginWidth(2, 0);
    setMarginMarkerMask(2, 0);
  }
  // The fold margin, after the marks', opens when the text is loaded or first has ranges to
  // fold, and stays until the text is replaced.
  const int FoldWidth =
      Gutter && FFolding && FFolding->MarginShown() ? TMemoFolding::MarginWidth : 0;
  if (marginWidth(TMemoFolding::Margin) != FoldWidth ||
      marginMarkerMask(TMemoFolding::Margin) != static_cast<int>(SC_MASK_FOLDERS)) {
    setMarginType(TMemoFolding::Margin, SymbolMargin);
    setMarginWidth(TMemoFolding::Margin, FoldWidth);
    setMarginMarkerMask(TMemoFolding::Margin, static_cast<int>(SC_MASK_FOLDERS));
    setMarginSensitivity(TMemoFolding::Margin, true);
  }
}

// ---------------------------------------------------------------------------------------------
// Lines

QStringList TDCMemo::Lines() const {
  const QString All = text();
  if (All.isEmpty()) return {};
  return All.split(QLatin1Char('\n'));
}

QByteArray TDCMemo::TextBytes() const {
  const long Length = SendScintilla(SCI_GETLENGTH);
  const char* Text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  return Text ? QByteArray(Text, Length) : QByteArray();
}

QByteArrayView TDCMemo::TextView() const {
  const long Length = SendScintilla(SCI_GETLENGTH);
  const char* Text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  return Text ? QByteArrayView(Text, Length) : QByteArrayView();
}

// The new text goes into a document of the engine's own that no editor shows, in a second
// engine that is never shown. An engine that runs out of memory half-way is left unusable (and
// may abort on the next paint): only a document that holds the whole text reaches the editor.
TDCMemo::TLoad::TLoad(TDCMemo& Memo, qsizetype Size) : FMemo(Memo) {
  FHost = std::make_unique<QsciScintilla>();
  FHost->setUtf8(true);
  // No notifications, no undo record of the text coming in.
  FHost->SendScintilla(SCI_SETMODEVENTMASK, 0UL);
  FHost->SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
  // One byte more than the text: a text that fills the room exactly would make the engine move
  // it to a larger block as it comes in. An engine without the room is given up.
  bool Room = false;
  try {
    FHost->SendScintilla(SCI_ALLOCATE,
                         static_cast<unsigned long>(std::max<qsizetype>(Size, 0) + 1));
    Room = FHost->SendScintilla(SCI_GETSTATUS) == SC_STATUS_OK;
  } catch (const std::bad_alloc&) {
    Room = false;
  }
  if (!Room) throw std::bad_alloc();
}

TDCMemo::TLoad::~TLoad() = default;

void TDCMemo::TLoad::Append(QByteArrayView Utf8) {
  if (Utf8.isEmpty()) return;
  bool Loaded = false;
  try {
    FHost->SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(Utf8.size()), Utf8.data());
    Loaded = FHost->SendScintilla(SCI_GETSTATUS) == SC_STATUS_OK;
  } catch (const std::bad_alloc&) {
    Loaded = false;
  }
  if (!Loaded) throw std::bad_alloc();
}

void TDCMemo::TLoad::Commit() {
  FHost->SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
  FHost->SendScintilla(SCI_EMPTYUNDOBUFFER);
  FMemo.setDocument(FHost->document());
  FHost.reset();
  FMemo.ApplyDocumentSettings();
  FMemo.FIndentIndex.Forget(0);
  FMemo.FBookmarkHandles.fill(-1);
  FMemo.FMarkers->Clear();
  // A new document of the engine: its lines have nothing folded or boxed.
  FMemo.FOccurrences->Clear();
  FMemo.FFolding->Forget();
  // A loaded text gets its fold margin now rather than with its ranges a moment later.
  if (FMemo.SendScintilla(SCI_GETLENGTH) > 0) FMemo.FFolding->OpenMargin();
  FMemo.FColourer->Invalidate();
  FMemo.UpdateMargins();
  Q_EMIT FMemo.TextReplaced();
  Q_EMIT FMemo.OnChange();
}

void TDCMemo::TLoad::CommitAsEdit() {
  const auto* New = reinterpret_cast<const char*>(FHost->SendScintilla(SCI_GETCHARACTERPOINTER));
  const long NewLength = FHost->SendScintilla(SCI_GETLENGTH);
  const auto* Old = reinterpret_cast<const char*>(FMemo.SendScintilla(SCI_GETCHARACTERPOINTER));
  const long OldLength = FMemo.SendScintilla(SCI_GETLENGTH);
  // What both share at the start and at the end, cut back to whole UTF-8 characters.
  const auto Continuation = [](char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; };
  long Head = 0;
  const long Shorter = std::min(NewLength, OldLength);
  while (Head < Shorter && New[Head] == Old[Head]) ++Head;
  while (Head > 0 && Head < Shorter && Continuation(Old[Head])) --Head;
  long Tail = 0;
  while (Tail < Shorter - Head && New[NewLength - 1 - Tail] == Old[OldLength - 1 - Tail]) ++Tail;
  while (Tail > 0 && Tail < OldLength - Head && Continuation(Old[OldLength - Tail])) --Tail;
  const std::string Middle(New + Head, static_cast<size_t>(NewLength - Head - Tail));
  FHost.reset();  // the copy of the text goes before the step needs room
  if (Head != OldLength - Tail || !Middle.empty()) {
    FMemo.SendScintilla(SCI_BEGINUNDOACTION);
    FMemo.SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(Head), OldLength - Tail);
    FMemo.SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(Middle.size()),
                        Middle.c_str());
    FMemo.SendScintilla(SCI_ENDUNDOACTION);
    if (FMemo.SendScintilla(SCI_GETSTATUS) != SC_STATUS_OK) {
      FMemo.SendScintilla(SCI_SETSTATUS, SC_STATUS_OK);
      throw std::bad_alloc();
    }
  }
  FMemo.FIndentIndex.Forget(0);
  FMemo.FMarkers->Clear();
  FMemo.FOccurrences->Clear();
  FMemo.FFolding->SetRanges({});
  if (FMemo.SendScintilla(SCI_GETLENGTH) > 0) FMemo.FFolding->OpenMargin();
  FMemo.UpdateMargins();
  Q_EMIT FMemo.TextReplaced();
  Q_EMIT FMemo.OnChange();
}

void TDCMemo::SetLines(const QStringList& NewLines) {
  const QByteArray Text = NewLines.join(QLatin1Char('\n')).toUtf8();
  TLoad Load(*this, Text.size());
  Load.Append(Text);
  Load.Commit();
}

void TDCMemo::ApplyDocumentSettings() {
  setTabWidth(FRack.Step());
  setIndentationsUseTabs(true);
  setEolMode(EolUnix);
}

void TDCMemo::ClearLines() {
  FMarkers->Clear();
  FOccurrences->Clear();
  FFolding->SetRanges({});
  FFolding->Forget();
  clear();
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  Q_EMIT TextReplaced();
  Q_EMIT OnChange();
}

long TDCMemo::LineCount() const { return SendScintilla(SCI_GETLINECOUNT); }

long TDCMemo::LineStart(long Line) const { return SendScintilla(SCI_POSITIONFROMLINE, Line); }

std::string_view TDCMemo::LineText(long Line) const {
  if (Line < 0 || Line >= LineCount()) return {};
  const long Start = LineStart(Line);
  const long End = SendScintilla(SCI_GETLINEENDPOSITION, Line);
  if (End <= Start) return {};
  const char* Text =
      reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, Start, End - Start));
  return Text ? std::string_view(Text, static_cast<size_t>(End - Start)) : std::string_view();
}

TDCMemo::TCaret TDCMemo::Caret() const {
  const long Position = SendScintilla(SCI_GETCURRENTPOS);
  TCaret Result;
  Result.Line = SendScintilla(SCI_LINEFROMPOSITION, Position);
  Result.Index = Position - LineStart(Result.Line);
  Result.Virtual =
      SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, SendScintilla(SCI_GETMAINSELECTION));
  return Result;
}

void TDCMemo::MoveToColumn(long Line, int Column) {
  const std::string_view Text = LineText(Line);
  const int EndColumn = FRack.ColumnAt(Text, Text.size());
  const long Start = LineStart(Line);
  if (Column <= EndColumn || FStringsOptions.testFlag(soLimitEOL)) {
    SendScintilla(SCI_GOTOPOS, Start + static_cast<long>(FRack.IndexAtColumn(Text, Column)));
    return;
  }
  SendScintilla(SCI_GOTOPOS, Start + static_cast<long>(Text.size()));
  SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, Column - EndColumn);
  SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, Column - EndColumn);
}

void TDCMemo::RealizeVirtualSpace() {
  const TCaret At = Caret();
  if (At.Virtual <= 0 || HasSelection()) return;
  const std::string_view Text = LineText(At.Line);
  const long Start = LineStart(At.Line);
  const int Column = FRack.ColumnAt(Text, Text.size()) + static_cast<int>(At.Virtual);
  // A blank line is indented as Enter indents; text is followed by plain blanks.
  const bool Blank = std::all_of(Text.begin(), Text.end(), MemoIndent::IsBlank);
  const std::string Fill = Blank ? FRack.Fill(Column, FStringsOptions.testFlag(soUseTabCharacter) &&
                                                          FStringsOptions.testFlag(soOptimalFill))
                                 : std::string(static_cast<size_t>(At.Virtual), ' ');
  const long From = Blank ? Start : Start + static_cast<long>(Text.size());
  ReplaceRange(From, Start + static_cast<long>(Text.size()), Fill);
  SendScintilla(SCI_GOTOPOS, From + static_cast<long>(Fill.size()));
}

bool TDCMemo::HasSelection() const {
  return SendScintilla(SCI_GETSELECTIONSTART) != SendScintilla(SCI_GETSELECTIONEND);
}

void TDCMemo::SelectionLines(long& First, long& Last) const {
  First = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONSTART));
  Last = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONEND));
}

void TDCMemo::ReplaceRange(long Start, long End, const std::string& Text) {
  SendScintilla(SCI_SETTARGETSTART, Start);
  SendScintilla(SCI_SETTARGETEND, End);
  SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(Text.size()), Text.c_str());
}

// Typed or inserted text: it replaces the selection (soOverwriteBlocks) or goes in at the caret.
void TDCMemo::InsertText(const std::string& Text) {
  RealizeVirtualSpace();
  if (HasSelection()) {
    if (!FStringsOptions.testFlag(soOverwriteBlocks))
      SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
    else {
      SendScintilla(SCI_REPLACESEL, 0UL, Text.c_str());
      return;
    }
  }
  SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(Text.size()), Text.c_str());
  SendScintilla(SCI_SCROLLCARET);
}

// ---------------------------------------------------------------------------------------------
// Options, tab stops, styles, parser

void TDCMemo::SetOptions(TMemoOptions NewOptions) {
  const bool ColourChanged = NewOptions.testFlag(moColorSyntax) != FOptions.testFlag(moColorSyntax);
  FOptions = NewOptions;
  UpdateMargins();
  if (ColourChanged) ApplyTextStyles();
}

void TDCMemo::SetStringsOptions(TStringsOptions NewOptions) {
  FStringsOptions = NewOptions;
  UpdateVirtualSpace();
}

void TDCMemo::UpdateVirtualSpace() {
  SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, FStringsOptions.testFlag(soLimitEOL)
                                                ? SCVS_NONE
                                                : SCVS_USERACCESSIBLE | SCVS_NOWRAPLINESTART);
}

void TDCMemo::SetSpacesInTab(int Value) { FSpacesInTab = Value >= 1 && Value <= 10 ? Value : 8; }

void TDCMemo::SetTabStops(const QString& Text) {
  FRack = TTabRack::Parse(Text);  // throws before anything changes
  FTabStops = Text;
  setTabWidth(FRack.Step());
}

TSimpleParser* TDCMemo::SyntaxParser() const { return FColourer->Parser(); }

void TDCMemo::SetSyntaxParser(TSimpleParser* Parser) {
  if (Parser) {
    if (lexer() != FColourer) {
      ApplyTextStyles();
      setLexer(FColourer);
    }
    FColourer->SetParser(Parser);
  } else {
    FColourer->SetParser(nullptr);
    if (lexer()) setLexer(nullptr);
    setFont(ForScintilla(FMemoFont, logicalDpiY()));
  }
  StyleGutter();
  UpdateEventMask();
  UpdateMargins();
}

void TDCMemo::SetTextStyles(const TTextStyles& Styles) {
  FTextStyles = Styles;
  ApplyTextStyles();
}

void TDCMemo::ApplyTextStyles() {
  TTextStyles Styles = ThemedTextStyles(FTextStyles, *FTheme);
  for (TTextStyle& Style : Styles) Style.Font = ForScintilla(Style.Font, logicalDpiY());
  FColourer->ApplyStyles(Styles, FOptions.testFlag(moColorSyntax),
                         ForScintilla(FMemoFont, logicalDpiY()), FTheme->Text, FTheme->Paper);
}

void TDCMemo::ForceTheme(const TMemoTheme* Theme) {
  FForcedTheme = Theme;
  ApplyTheme();
}

void TDCMemo::ApplyTheme(bool Always) {
  const TMemoTheme& Theme = FForcedTheme ? *FForcedTheme : MemoThemeFor(palette());
  if (FApplyingTheme || (&Theme == FTheme && !Always)) return;
  FApplyingTheme = true;
  FTheme = &Theme;
  setColor(Theme.Text);
  setPaper(Theme.Paper);
  setSelectionForegroundColor(Theme.SelectionText);
  setSelectionBackgroundColor(Theme.SelectionPaper);
  setCaretForegroundColor(Theme.Caret);
  setMarginsBackgroundColor(Theme.MarginPaper);
  setMarginsForegroundColor(Theme.MarginText);
  FMarkers->ApplyTheme(Theme);
  FFolding->ApplyTheme(Theme);
  ApplyTextStyles();
  FApplyingTheme = false;
}

void TDCMemo::changeEvent(QEvent* Event) {
  QsciScintilla::changeEvent(Event);
  // A palette that changed around the editor (or QScintilla's own reaction to it, which takes
  // the selection's colours from it) is answered with the theme.
  if (Event->type() == QEvent::PaletteChange) {
    if (FApplyingTheme) return;
    if (&(FForcedTheme ? *FForcedTheme : MemoThemeFor(palette())) != FTheme) {
      ApplyTheme();
    } else {
      FApplyingTheme = true;
      setSelectionForegroundColor(FTheme->SelectionText);
      setSelectionBackgroundColor(FTheme->SelectionPaper);
      FApplyingTheme = false;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Insert / overwrite, shared by all editors

bool TDCMemo::OverwriteMode() { return GOverwrite; }

void TDCMemo::SetOverwriteMode(bool Overwrite) {
  GOverwrite = Overwrite;
  for (TDCMemo* Memo : AllMemos()) Memo->SendScintilla(SCI_SETOVERTYPE, Overwrite);
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

int TDCMemo::BookmarkLine(int Number) const {
  if (Number < 1 || Number > 10 || FBookmarkHandles[Number] < 0) return -1;
  return static_cast<int>(SendScintilla(SCI_MARKERLINEFROMHANDLE, FBookmarkHandles[Number]));
}

void TDCMemo::ToggleBookmark(int Number) {
  if (Number < 1 || Number > 10) return;
  const TCaret At = Caret();
  const int Line = BookmarkLine(Number);
  if (Line >= 0) markerDeleteHandle(FBookmarkHandles[Number]);
  FBookmarkHandles[Number] = -1;
  if (Line == At.Line) return;
  FBookmarkHandles[Number] = markerAdd(static_cast<int>(At.Line), BookmarkMarker + Number);
  FBookmarkIndex[Number] = At.Index;
}

void TDCMemo::JumpToBookmark(int Number) {
  const int Line = BookmarkLine(Number);
  if (Line >= 0) ShowLine(*this, Line, FBookmarkIndex[Number]);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TDCMemo::event(QEvent* Event) {
  if (Event->type() == QEvent::ShortcutOverride) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    const TMemoKeyMap::TAction Action = FKeyMap.Peek(*Key);
    using A = TMemoKeyMap::TAction;
    // The key after a prefix belongs to the prefix. Ctrl+O is the window's (File, Open).
    const bool Ours = Action.Kind == A::akCommand || Action.Kind == A::akText ||
                      (Action.Kind == A::akPrefix && Key->key() != Qt::Key_O) ||
                      (FKeyMap.PrefixPending() && Action.Kind != A::akModifier);
    if (Ours) {
      Key->accept();
      return true;
    }
    Key->ignore();
    return false;
  }
  return QsciScintilla::event(Event);
}

namespace {
// Commands that change the text; without soGroupUndo each is an undo step of its own.
bool IsEdit(TMemoCommand Command) {
  using C = TMemoCommand;
  switch (Command) {
    case C::Cut:
    case C::Paste:
    case C::DeleteSelection:
    case C::DeleteLine:
    case C::DeleteToEndOfLine:
    case C::IndentBlock:
    case C::UnindentBlock:
    case C::Tab:
    case C::BackTab:
    case C::Enter:
    case C::Backspace:
    case C::DeleteChar:
    case C::InsertGuid:
      return true;
    default:
      return false;
  }
}
}  // namespace

void TDCMemo::keyPressEvent(QKeyEvent* Event) {
  using A = TMemoKeyMap::TAction;
  const bool AfterPrefix = FKeyMap.PrefixPending();
  const A Action = FKeyMap.Press(*Event);
  // A key the map does not bind goes on to the parent (the page control turns pages with
  // Ctrl+PgDn); the key after a prefix is the prefix's, bound or not.
  if (Action.Kind == A::akUnbound && !AfterPrefix) {
    Event->ignore();
    return;
  }
  Event->accept();
  switch (Action.Kind) {
    case A::akText:
      if (!FStringsOptions.testFlag(soGroupUndo)) {
        beginUndoAction();
        QsciScintilla::keyPressEvent(Event);
        endUndoAction();
      } else {
        QsciScintilla::keyPressEvent(Event);
      }
      break;
    case A::akCommand: {
      const bool OneStep = !FStringsOptions.testFlag(soGroupUndo) && IsEdit(Action.Command);
      if (OneStep) beginUndoAction();
      // An error stops the command and is reported here, so that it never unwinds through the
      // toolkit's own event handling.
      Guard([&] { ExecuteCommand(Action.Command, Action.Argument); });
      if (OneStep) endUndoAction();
      break;
    }
    default:
      break;
  }
}

void TDCMemo::resizeEvent(QResizeEvent* Event) {
  // Where the caret stood in the view as it was (the size last seen: a hidden page's editor is
  // told of its new size only when it is shown again).
  const long Position = SendScintilla(SCI_GETCURRENTPOS);
  const long CaretRow =
      SendScintilla(SCI_VISIBLEFROMDOCLINE,
                    static_cast<unsigned long>(SendScintilla(SCI_LINEFROMPOSITION, Position)));
  const long First = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  const long RowHeight = std::max(SendScintilla(SCI_TEXTHEIGHT, 0UL), 1L);
  const long OldRows = std::max(static_cast<long>(FViewSize.height()) / RowHeight, 1L);
  long TextLeft = 0;
  for (int Margin = 0; Margin < 5; ++Margin) TextLeft += marginWidth(Margin);
  const long X = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, Position);
  const bool RowShown = FViewSize.isValid() && CaretRow >= First && CaretRow < First + OldRows;
  const bool ColumnShown = FViewSize.isValid() && X >= TextLeft && X < FViewSize.width();
  QsciScintilla::resizeEvent(Event);
  FViewSize = viewport()->size();
  if (RowShown) {
    const long Rows = SendScintilla(SCI_LINESONSCREEN);
    if (CaretRow >= First + Rows) SendScintilla(SCI_SETFIRSTVISIBLELINE, CaretRow - Rows + 1);
  }
  if (ColumnShown && X >= FViewSize.width()) {
    // The caret's column comes back in at the right edge, with a character to spare.
    const long Spare = SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, "M");
    SendScintilla(SCI_SETXOFFSET,
                  SendScintilla(SCI_GETXOFFSET) + X - FViewSize.width() + 2 * Spare);
  }
}

void TDCMemo::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::RightButton && !FOptions.testFlag(moDisableRightClickMove)) {
    const QPoint At = Event->position().toPoint();
    long Margins = 0;
    for (int Margin = 0; Margin < 5; ++Margin)
      Margins += SendScintilla(SCI_GETMARGINWIDTHN, Margin);
    if (At.x() >= Margins) {
      const long Position = SendScintilla(SCI_POSITIONFROMPOINT, At.x(), At.y());
      const long Start = SendScintilla(SCI_GETSELECTIONSTART);
      const long End = SendScintilla(SCI_GETSELECTIONEND);
      if (Start == End || Position < Start || Position > End) SendScintilla(SCI_GOTOPOS, Position);
    }
  }
  QsciScintilla::mousePressEvent(Event);
}

void TDCMemo::ExecuteCommand(TMemoCommand Command, int Argument) {
  using C = TMemoCommand;
  const bool TextAtCursor = FStringsOptions.testFlag(soFindTextAtCursor);
  long First = 0, Last = 0;
  switch (Command) {
    case C::None:
      break;
    case C::Find:
      FSearch->Find(TextAtCursor);
      break;
    case C::Replace:
      FSearch->Replace(TextAtCursor);
      break;
    case C::SearchAgain:
      FSearch->SearchAgain();
      break;
    case C::GoToLine:
      FSearch->GoToLine();
      break;
    case C::ToggleBookmark:
      ToggleBookmark(Argument);
      break;
    case C::JumpToBookmark:
      JumpToBookmark(Argument);
      break;
    case C::Undo:
      SendScintilla(SCI_UNDO);
      break;
    case C::Redo:
      SendScintilla(SCI_REDO);
      break;
    case C::Cut:
      if (HasSelection()) SendScintilla(SCI_CUT);
      break;
    case C::Copy:
      if (HasSelection()) SendScintilla(SCI_COPY);
      break;
    case C::Paste:
      if (HasSelection() && !FStringsOptions.testFlag(soOverwriteBlocks))
        SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
      SendScintilla(SCI_PASTE);
      break;
    case C::SelectAll:
      SendScintilla(SCI_SELECTALL);
      break;
    case C::DeleteSelection:
      if (HasSelection()) SendScintilla(SCI_CLEAR);
      break;
    case C::DeleteLine:
      DeleteLine();
      break;
    case C::DeleteToEndOfLine:
      SendScintilla(SCI_DELLINERIGHT);
      break;
    case C::IndentBlock:
      SelectionLines(First, Last);
      IndentLines(First, Last, std::string(static_cast<size_t>(std::max(0, FBlockIndent)), ' '));
      break;
    case C::UnindentBlock:
      SelectionLines(First, Last);
      UnindentLines(First, Last, FBlockIndent, false);
      break;
    case C::ToggleInsertMode:
      SetOverwriteMode(!OverwriteMode());
      break;
    case C::Tab:
      DoTab();
      break;
    case C::BackTab:
      DoBackTab();
      break;
    case C::Enter:
      DoEnter();
      break;
    case C::Backspace:
      DoBackspace();
      break;
    case C::DeleteChar:
      SendScintilla(SCI_CLEAR);
      break;
    case C::InsertGuid:
      InsertGuid();
      break;
    case C::ZoomIn:
      zoomIn();
      break;
    case C::ZoomOut:
      zoomOut();
      break;
    case C::Scintilla:
      SendScintilla(static_cast<unsigned>(Argument));
      break;
  }
}
