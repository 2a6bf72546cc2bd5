#include "OpenFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTabWidget>
#include <algorithm>

#include "Dialogs.h"
#include "DocumentSlot.h"
#include "ErrorReport.h"

TSourceKind SourceKindOf(const QString& Path) {
  const QString Name = FilePart(Path);
  if (Name.endsWith(QLatin1String(".l"), Qt::CaseInsensitive)) return TSourceKind::skLex;
  if (Name.endsWith(QLatin1String(".y"), Qt::CaseInsensitive)) return TSourceKind::skYacc;
  return TSourceKind::skOther;
}

bool OpenOnItsPage(QTabWidget& Pages, TDocumentSlot& Slot, const QString& Path) {
  Pages.setCurrentWidget(Slot.Page);
  return Slot.OpenFile(Path);
}

void OpenSourceFiles(QTabWidget& Pages, TDocumentSlot& Lex, TDocumentSlot& Yacc,
                     const QStringList& Paths) {
  struct TChoice {
    TDocumentSlot* Slot;
    QString Path;
  };
  QList<TChoice> Chosen;
  QStringList Refused;
  for (const QString& Given : Paths) {
    const QString Path = QDir::cleanPath(QFileInfo(Given).absoluteFilePath());
    const TSourceKind Kind = SourceKindOf(Path);
    if (Kind == TSourceKind::skOther) {
      Refused.append(QStringLiteral("\"%1\" was not opened: only lex sources (*.l) and yacc "
                                    "sources (*.y) can be opened.")
                         .arg(Path));
      continue;
    }
    TDocumentSlot* Slot = Kind == TSourceKind::skLex ? &Lex : &Yacc;
    const auto Taken = std::find_if(Chosen.cbegin(), Chosen.cend(),
                                    [Slot](const TChoice& C) { return C.Slot == Slot; });
    if (Taken != Chosen.cend()) {
      Refused.append(QStringLiteral("\"%1\" was not opened: the %2 page holds one document at "
                                    "a time, and \"%3\" came first.")
                         .arg(Path, Slot == &Lex ? QStringLiteral("Lex") : QStringLiteral("Yacc"),
                              Taken->Path));
      continue;
    }
    Chosen.append({Slot, Path});
  }

  QWidget* FirstRead = nullptr;
  for (const TChoice& Choice : Chosen)
    Guard([&] {
      if (OpenOnItsPage(Pages, *Choice.Slot, Choice.Path) && !FirstRead)
        FirstRead = Choice.Slot->Page;
    });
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
