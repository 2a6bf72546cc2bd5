#include "Diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "DCMemo.h"
#include "DocumentSlot.h"
#include "EditorMarks.h"
#include "GrammarChecks.h"
#include "MemoJump.h"
#include "MemoMarkers.h"

namespace {

using SB = QsciScintillaBase;

// A line of the editor as bytes, without its line break.
QByteArray EditorLine(const TDCMemo& Memo, int Line) {
  QByteArray Text = Memo.text(Line).toUtf8();
  while (Text.endsWith('\n') || Text.endsWith('\r')) Text.chop(1);
  return Text;
}

}  // namespace

int EditorColumn(const QByteArray& Line, int ToolColumn, TTextEncoding Encoding) {
  TLineColumns Columns(std::string_view(Line.constData(), static_cast<size_t>(Line.size())),
                       TTextEncoding::teUtf8);
  return EditorColumnOn(Columns, static_cast<int>(Line.size()), ToolColumn, Encoding);
}

int EditorColumnOn(TLineColumns& Columns, int LineSize, int ToolColumn, TTextEncoding Encoding) {
  if (ToolColumn <= 0) return 0;
  // The converter reads the editor's UTF-8 line; a Latin-1 file holds one byte per character.
  const TEditorIndex Index = Encoding == TTextEncoding::teLatin1
                                 ? Columns.Convert<TEditorIndex>(TCharColumn(ToolColumn))
                                 : Columns.Convert<TEditorIndex>(TByteColumn(ToolColumn));
  return std::min(Index.Value, LineSize);
}

namespace {

// The editor's lines marks are placed on, each fetched once while the marks in a row are on
// it, with the editor's index of each of its characters for a Latin-1 file's columns: marks
// in order along one long line cost one pass over it, not one each.
class TMarkLines {
 public:
  TMarkLines(const TDCMemo& Memo, TTextEncoding ToolEncoding)
      : FMemo(Memo), FEncoding(ToolEncoding) {}

  int Count() const { return FMemo.lines(); }
  const QByteArray& Line(int Number) {
    if (Number != FNumber) {
      FNumber = Number;
      FText = EditorLine(FMemo, Number);
      FColumns.clear();
      FColumns.emplace_back(std::string_view(FText.constData(), static_cast<size_t>(FText.size())),
                            TTextEncoding::teUtf8);
    }
    return FText;
  }
  // EditorColumn on the line last asked for.
  int Column(int ToolColumn) {
    return EditorColumnOn(FColumns.front(), static_cast<int>(FText.size()), ToolColumn, FEncoding);
  }

 private:
  const TDCMemo& FMemo;
  const TTextEncoding FEncoding;
  int FNumber = -1;
  QByteArray FText;
  std::vector<TLineColumns> FColumns;  // the converter of the line (one), counting on along it
};

TMemoMark MarkFor(TMarkLines& Lines, const TMessage& Message,
                  const std::optional<TMarkPlace>& Moved) {
  TMemoMark Mark;
  Mark.Line = std::clamp(Moved ? Moved->Line : Message.Line - 1, 0, std::max(Lines.Count() - 1, 0));
  const QByteArray& Line = Lines.Line(Mark.Line);
  Mark.Column = Moved ? std::clamp(Moved->Column, 0, static_cast<int>(Line.size()))
                      : Lines.Column(Message.Column - 1);
  Mark.EndColumn = TokenEnd(Line, Mark.Column);
  Mark.Severity = MarkSeverity(Message.Severity);
  Mark.Text = QString::fromStdString(Message.Text);
  // The further lines (a conflict's other rules and example) show under it, indented.
  for (const std::string& Detail : Message.Details)
    Mark.Text += QStringLiteral("\n    ") + QString::fromStdString(Detail);
  // The places that say why ("line 3: the definition D on line 3 is not closed"); a message
  // with details (a conflict) names its related rules in them already.
  if (Message.Details.empty())
    for (const TRelatedPlace& Related : Message.Related)
      Mark.Text += QStringLiteral("\n    line %1: ").arg(Related.Line) +
                   QString::fromStdString(Related.Text);
  return Mark;
}

}  // namespace

TDiagnostics::TDiagnostics(TDocumentSlot& Slot, QObject* Parent) : QObject(Parent), FSlot(Slot) {
  // Places in the old text mean nothing in its replacement, so the messages of all sources go.
  connect(FSlot.Memo, &TDCMemo::TextReplaced, this, [this] { Clear(); });
}

void TDiagnostics::Set(TDiagnosticSource Source, const TMessageList& Messages,
                       const TProblemCount& Count) {
  if (Source == TDiagnosticSource::dsGenerator) FGeneratorIsPane = false;
  KeepPlaces();
  // At most so many of a kind; the count stays what the source counted.
  FReport.Set(Source, TSourceMessages{CappedMessages(Messages), Count});
  FMoved.erase(Source);
  Rebuild();
}

void TDiagnostics::Set(TDiagnosticSource Source, const TSourceMessages& Messages) {
  if (Source == TDiagnosticSource::dsGenerator) FGeneratorIsPane = false;
  KeepPlaces();
  FReport.Set(Source, Messages);
  FMoved.erase(Source);
  Rebuild();
}

void TDiagnostics::KeepPlaces() {
  const std::vector<TMarkPlace> Places = FSlot.Memo->Markers().Places();
  for (const TDiagnostic& Item : FItems) {
    if (Item.Mark < 0 || Item.Mark >= static_cast<int>(Places.size())) continue;
    TMessageList* Messages = FReport.EditMessagesOf(Item.Source);
    if (!Messages || Item.Index < 0 || Item.Index >= static_cast<int>(Messages->size())) continue;
    TMoved& Moved = FMoved[Item.Source];
    Moved.resize(Messages->size());
    const TMarkPlace& Place = Places[static_cast<size_t>(Item.Mark)];
    Moved[static_cast<size_t>(Item.Index)] = Place;
    (*Messages)[static_cast<size_t>(Item.Index)].Line = Place.Line + 1;
  }
}

void TDiagnostics::TakeGeneratorMessages(const TGeneratorMessages& Messages) {
  FGeneratorIsPane = false;
  KeepPlaces();
  // The text the generator read, in its bytes, for the causes of its errors.
  TGeneratorMessages Explained = Messages;
  const QByteArray Bytes = FSlot.Memo->TextBytes();
  const QByteArray Text =
      ToolEncoding() == TTextEncoding::teLatin1 ? QString::fromUtf8(Bytes).toLatin1() : Bytes;
  AddCauses(Explained, std::string_view(Text.constData(), static_cast<size_t>(Text.size())),
            FSlot.KindWord == QLatin1String("lex"));
  FReport.Set(TDiagnosticSource::dsGenerator, std::move(Explained));
  FMoved.erase(TDiagnosticSource::dsGenerator);
  Rebuild();
}

void TDiagnostics::TakeCompileOutput(const QStringList& OutputLines, const TGeneratorEnd& End) {
  // The pane shows these lines as they are; the report's spans count the same lines.
  FPaneReport = GeneratorMessages(OutputLines.join(QLatin1Char('\n')).toStdString(), End);
  TakeGeneratorMessages(FPaneReport);
  FGeneratorIsPane = true;
}

void TDiagnostics::TakeCheckOutput(const QByteArray& Output, const TGeneratorEnd& End) {
  TakeGeneratorMessages(GeneratorMessages(
      std::string_view(Output.constData(), static_cast<size_t>(Output.size())), End));
}

void TDiagnostics::Remove(TDiagnosticSource Source) {
  if (!FReport.Has(Source)) return;
  KeepPlaces();
  FReport.Remove(Source);
  FMoved.erase(Source);
  Rebuild();
}

void TDiagnostics::Clear() {
  FPaneReport = TGeneratorMessages();
  if (FReport.Empty() && FItems.empty()) return;
  FReport.Clear();
  FMoved.clear();
  Rebuild();
}

const TMessageList& TDiagnostics::MessagesOf(TDiagnosticSource Source) const {
  return FReport.MessagesOf(Source);
}

TProblemCount TDiagnostics::Count() const { return FReport.Count(); }

std::vector<int> TDiagnostics::CharacterColumns() const {
  std::vector<int> Columns(FItems.size(), 0);
  const std::vector<TMarkPlace> Places = FSlot.Memo->Markers().Places();
  // Each line read in place (the editor's own bytes, no copy: a line may be megabytes long)
  // while the items in a row are on it, its columns counted on along it.
  TDCMemo& Memo = *FSlot.Memo;
  int LineNumber = -1;
  std::vector<TLineColumns> Converter;
  for (size_t I = 0; I < FItems.size(); ++I) {
    const TDiagnostic& Item = FItems[I];
    if (Item.Mark < 0 || Item.Mark >= static_cast<int>(Places.size()) || Item.Message.Column <= 0)
      continue;
    const TMarkPlace& Place = Places[static_cast<size_t>(Item.Mark)];
    if (Place.Line != LineNumber) {
      LineNumber = Place.Line;
      const long Start =
          Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Place.Line));
      const long End =
          Memo.SendScintilla(SB::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(Place.Line));
      const auto* Bytes = reinterpret_cast<const char*>(Memo.SendScintilla(
          SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(Start), End - Start));
      Converter.clear();
      Converter.emplace_back(
          Bytes ? std::string_view(Bytes, static_cast<size_t>(std::max(End - Start, 0L)))
                : std::string_view(),
          TTextEncoding::teUtf8);
    }
    Columns[I] = Converter.front().Convert<TCharColumn>(TEditorIndex(Place.Column)).OneBased();
  }
  return Columns;
}

QString TDiagnostics::Notice() const {
  QStringList Lines;
  for (const auto& [Source, Text] : FNotices)
    if (!Text.isEmpty()) Lines << Text;
  return Lines.join(QStringLiteral("; "));
}

void TDiagnostics::SetNotice(TDiagnosticSource Source, const QString& Text) {
  // The lookup creates an empty text for a new source, so clearing a notice that was never set
  // emits nothing.
  if (Text == FNotices[Source]) return;
  FNotices[Source] = Text;
  Q_EMIT Changed();
}

TTextEncoding TDiagnostics::ToolEncoding() const {
  // Only a Latin-1 document can differ from the editor's own UTF-8.
  if (FSlot.Encoding != TTextEncoding::teLatin1) return TTextEncoding::teUtf8;
  // Even a Latin-1 document reaches the tool as UTF-8 when Latin-1 cannot hold its text, so the
  // present text has to be looked at.
  return GeneratorEncoding(FSlot.Memo->TextBytes(), FSlot.Encoding);
}

void TDiagnostics::Rebuild() {
  FItems.clear();
  for (const TDocumentReport::TItem& Item : FReport.ItemsByPlace())
    FItems.push_back({Item.Source, FReport.MessageOf(Item), -1, Item.Index});
  QList<TMemoMark> Marks;
  TMarkLines Lines(*FSlot.Memo, ToolEncoding());
  for (TDiagnostic& Item : FItems) {
    if (Item.Message.Line <= 0) continue;
    Item.Mark = static_cast<int>(Marks.size());
    const auto Moved = FMoved.find(Item.Source);
    const size_t Index = static_cast<size_t>(Item.Index);
    Marks.append(MarkFor(Lines, Item.Message,
                         Moved != FMoved.end() && Index < Moved->second.size()
                             ? Moved->second[Index]
                             : std::nullopt));
  }
  FSlot.Memo->Markers().SetMarks(Marks);
  Q_EMIT Changed();
}

void TDiagnostics::GoToPlace(int Line, int Column) {
  ShowLine(*FSlot.Memo, Line, Column);
  FSlot.Memo->setFocus(Qt::OtherFocusReason);
}

void TDiagnostics::GoTo(int Item) {
  if (Item < 0 || Item >= static_cast<int>(FItems.size())) return;
  const int Mark = FItems[static_cast<size_t>(Item)].Mark;
  // A message without a place only brings the focus to the editor.
  if (Mark < 0) {
    FSlot.Memo->setFocus(Qt::OtherFocusReason);
    return;
  }
  const TMarkPlace Place = FSlot.Memo->Markers().Place(Mark);
  GoToPlace(Place.Line, Place.Column);
}

void TDiagnostics::GoNext(bool Backward) {
  TDCMemo& Memo = *FSlot.Memo;
  const TMemoMarkers& Markers = Memo.Markers();
  if (Markers.Count() == 0) {
    Memo.setFocus(Qt::OtherFocusReason);
    Memo.Markers().ShowAtCaret(QStringLiteral("No messages"));
    return;
  }
  int Line = 0, Column = 0;
  {
    const long Position = Memo.SendScintilla(SB::SCI_GETCURRENTPOS);
    Line = static_cast<int>(
        Memo.SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Position)));
    Column = static_cast<int>(
        Position - Memo.SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(Line)));
  }
  // Errors first, then warnings, then notes, each in the order of the text: a place is keyed by
  // its severity and where its mark is now. The caret stands at the rank of the message it was
  // last taken to while it stays on its place, else among the errors.
  std::vector<int> RankOfMark(static_cast<size_t>(Markers.Count()), 0);
  for (const TDiagnostic& Item : FItems)
    if (Item.Mark >= 0 && Item.Mark < static_cast<int>(RankOfMark.size()))
      RankOfMark[static_cast<size_t>(Item.Mark)] = static_cast<int>(Item.Message.Severity);
  const bool OnLast = FLastVisit && FLastVisit->Line == Line && FLastVisit->Column == Column;
  const std::tuple<int, int, int> Caret{OnLast ? FLastVisit->Rank : 0, Line, Column};
  std::vector<std::pair<std::tuple<int, int, int>, int>> Places;
  const std::vector<TMarkPlace> Now = Markers.Places();
  Places.reserve(Now.size());
  for (size_t I = 0; I < Now.size(); ++I)
    Places.push_back({{I < RankOfMark.size() ? RankOfMark[I] : 0, Now[I].Line, Now[I].Column},
                      static_cast<int>(I)});
  std::stable_sort(Places.begin(), Places.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  auto Chosen = Places.end();
  if (!Backward) {
    Chosen = std::find_if(Places.begin(), Places.end(),
                          [&Caret](const auto& P) { return P.first > Caret; });
    if (Chosen == Places.end()) Chosen = Places.begin();
  } else {
    const auto Before = std::find_if(Places.rbegin(), Places.rend(),
                                     [&Caret](const auto& P) { return P.first < Caret; });
    Chosen = Before == Places.rend() ? Places.end() - 1 : std::prev(Before.base());
    // The first of the marks at that place.
    while (Chosen != Places.begin() && std::prev(Chosen)->first == Chosen->first) --Chosen;
  }
  const auto [Rank, ToLine, ToColumn] = Chosen->first;
  GoToPlace(ToLine, ToColumn);
  FLastVisit = TVisit{ToLine, ToColumn, Rank};
  // Every mark at the place, whatever its severity.
  QList<int> Here;
  for (size_t I = 0; I < Now.size(); ++I)
    if (Now[I].Line == ToLine && Now[I].Column == ToColumn) Here.append(static_cast<int>(I));
  Memo.Markers().ShowAtCaret(Markers.TextsOf(Here));
}

// Returns true when the line belongs to a message with a place and the caret was taken there.
// Lines outside every span, and messages without a line, give false.
bool TDiagnostics::FollowPaneLine(int Line) {
  const auto& Spans = FPaneReport.Spans;
  for (size_t I = 0; I < Spans.size() && I < FPaneReport.Messages.size(); ++I) {
    if (Line < Spans[I].First || Line > Spans[I].Last) continue;
    const TMessage& Message = FPaneReport.Messages[I];
    if (Message.Line <= 0) return false;
    // The same message still shown: its mark has moved with the edits since. While the
    // generator's messages are the compile's, it is the one at the same index; after a check
    // replaced them, the one saying the same nearest to where the compile put it.
    int Best = -1;
    for (size_t Item = 0; Item < FItems.size(); ++Item) {
      const TDiagnostic& D = FItems[Item];
      if (D.Source != TDiagnosticSource::dsGenerator || D.Mark < 0) continue;
      if (FGeneratorIsPane) {
        if (D.Index == static_cast<int>(I)) Best = static_cast<int>(Item);
        continue;
      }
      TMessage Same = D.Message;
      Same.Line = Message.Line;
      if (!(Same == Message)) continue;
      const auto Distance = [&Message](const TDiagnostic& Of) {
        return std::abs(Of.Message.Line - Message.Line);
      };
      if (Best < 0 || Distance(D) < Distance(FItems[static_cast<size_t>(Best)]))
        Best = static_cast<int>(Item);
    }
    if (Best >= 0) {
      GoTo(Best);
      return true;
    }
    // The message is no longer shown, so the place the compile gave is used, clamped to the
    // present text.
    TMarkLines Lines(*FSlot.Memo, ToolEncoding());
    const TMemoMark Mark = MarkFor(Lines, Message, std::nullopt);
    GoToPlace(Mark.Line, Mark.Column);
    return true;
  }
  return false;
}
