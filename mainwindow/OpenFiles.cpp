/*
 * Sorts files named from outside onto the Lex or Yacc page by extension and opens them through the
 * page's slot, at most one per page. The overload for plain paths wraps them as places and passes
 * them on. The loop keeps a state for each page and gathers refusals, which are shown together
 * once the files are done.
 */
#include "OpenFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTabWidget>
#include <algorithm>

#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"
#include "MemoJump.h"

TSourceKind SourceKindOf(const QString& Path) {
  const QString Name = FilePart(Path);
  // Only the ending counts: "PARSER.Y" is yacc, "scan.l.bak" is other.
  if (Name.endsWith(QLatin1String(".l"), Qt::CaseInsensitive)) return TSourceKind::skLex;
  if (Name.endsWith(QLatin1String(".y"), Qt::CaseInsensitive)) return TSourceKind::skYacc;
  return TSourceKind::skOther;
}

bool OpenOnItsPage(QTabWidget& Pages, TDocumentSlot& Slot, const QString& Path) {
  // Comes first, so that a save prompt is asked with its document in view.
  Pages.setCurrentWidget(Slot.Page);
  return Slot.OpenFile(Path);
}

void OpenSourceFiles(QTabWidget& Pages, TDocumentSlot& Lex, TDocumentSlot& Yacc,
                     const QStringList& Paths) {
  QList<TFilePlace> Places;
  // Line stays 0, so the caret is not moved after the read.
  for (const QString& Path : Paths) Places.append({Path});
  OpenSourceFiles(Pages, Lex, Yacc, Places);
}

void OpenSourceFiles(QTabWidget& Pages, TDocumentSlot& Lex, TDocumentSlot& Yacc,
                     const QList<TFilePlace>& Places) {
  // What became of each page: the file it took, or a save prompt the user cancelled.
  struct TPageState {
    TDocumentSlot* Slot;
    QString Taken;
    bool Declined = false;
  };
  TPageState States[] = {{&Lex, {}}, {&Yacc, {}}};
  QStringList Refused;
  QWidget* FirstRead = nullptr;
  for (const TFilePlace& Place : Places) {
    const QString& Given = Place.Path;
    // With "/w/sub" as working directory, "../a.l" becomes "/w/a.l", and the messages name the
    // full path.
    const QString Path = QDir::cleanPath(QFileInfo(Given).absoluteFilePath());
    const TSourceKind Kind = SourceKindOf(Path);
    if (Kind == TSourceKind::skOther) {
      Refused.append(QStringLiteral("\"%1\" was not opened: only lex sources (*.l) and yacc "
                                    "sources (*.y) can be opened.")
                         .arg(Path));
      continue;
    }
    TPageState& Page = States[Kind == TSourceKind::skLex ? 0 : 1];
    if (!Page.Taken.isEmpty()) {
      Refused.append(QStringLiteral("\"%1\" was not opened: the %2 page holds one document at "
                                    "a time, and \"%3\" came first.")
                         .arg(Path,
                              Page.Slot == &Lex ? QStringLiteral("Lex") : QStringLiteral("Yacc"),
                              Page.Taken));
      continue;
    }
    // The user chose to keep the page's document: the page's further files are not offered.
    if (Page.Declined) continue;
    // A file that cannot be read is reported, and the page waits for its next file.
    Guard([&] {
      if (!OpenOnItsPage(Pages, *Page.Slot, Path)) {
        Page.Declined = true;
        return;
      }
      // Reached only after a successful read. An exception leaves the lambda earlier with Taken
      // and Declined unset, so the page's next file gets its turn.
      Page.Taken = Path;
      if (!FirstRead) FirstRead = Page.Slot->Page;
      if (Place.Line > 0)
        ShowCharacterPlace(*Page.Slot->Memo, Place.Line - 1, std::max(Place.Column, 1) - 1);
    });
  }
  // Each open switched pages, so after a lex and then a yacc file the Yacc page would otherwise
  // stay in front.
  if (FirstRead) Pages.setCurrentWidget(FirstRead);

  if (Refused.isEmpty()) return;
  TMessageRequest Request;
  Request.Caption = QGuiApplication::applicationDisplayName();
  Request.Text = Refused.join(QLatin1Char('\n'));
  Request.Type = TMsgDlgType::mtWarning;
  Request.Buttons = mbOK;
  Request.DefaultResult = mrOk;
  Request.EscapeResult = mrOk;
  Dialogs().MessageDlg(Request);
}
