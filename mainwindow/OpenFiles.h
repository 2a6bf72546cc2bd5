#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTabWidget;
class TDocumentSlot;

// The page a file belongs on, by its extension (in any letter case): ".l" on the Lex page,
// ".y" on the Yacc page.
enum class TSourceKind { skLex, skYacc, skOther };
TSourceKind SourceKindOf(const QString& Path);

// Shows the slot's page and opens Path there through the slot's Open steps (the save prompt,
// then the read). Returns whether the file was read; a failed read raises as Open's does.
bool OpenOnItsPage(QTabWidget& Pages, TDocumentSlot& Slot, const QString& Path);

// A file named from outside with the place to show in it: Line and Column count from 1 (a
// column in characters of the line, a tab one, as zarn-check prints them); 0 for none.
struct TFilePlace {
  QString Path;
  int Line = 0;
  int Column = 0;
  bool operator==(const TFilePlace&) const = default;
};

// Opens files named from outside the window (the command line, the desktop, a drop) in their
// order, each through its page's Open steps, relative names taken from the working directory:
// the first lex source that opens takes the Lex page, the first yacc source that opens the Yacc
// page. A file that cannot be read is reported and leaves its page to the next file for it; a
// cancelled save prompt keeps the page's document, and the page's further files are not
// offered. Files of any other kind and further files for a page that took one are not opened:
// one message names them all. Afterwards the page of the first file read is shown.
void OpenSourceFiles(QTabWidget& Pages, TDocumentSlot& Lex, TDocumentSlot& Yacc,
                     const QStringList& Paths);
// The same, each file that is read showing its place: the caret on its line and column (the
// last line for a line past the end, the line's end for a column past it), the lines unfolded
// and in view.
void OpenSourceFiles(QTabWidget& Pages, TDocumentSlot& Lex, TDocumentSlot& Yacc,
                     const QList<TFilePlace>& Places);
