/*
 * Turns the pages into the units fpc is to compile, in one pass over them. A clash of unit names
 * is refused before any compile runs. Then each page with a file is compiled through the caller's
 * Compile, and the text of its unit tells whether it is the main program. Once there is one, a
 * later page gets in only as the scanner of a yacc main. Every return without a plan comes after a
 * Note.
 */
#include "BuildPlan.h"

#include <QDir>
#include <QFileInfo>

#include "DocumentSlot.h"
#include "GrammarChecks.h"
#include "SourceFile.h"
#include "ZarnMain.h"

namespace {

std::string NativePath(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

// The view borrows the bytes, so the array must outlive it.
std::string_view View(const QByteArray& Bytes) {
  return {Bytes.constData(), static_cast<size_t>(Bytes.size())};
}

// Whether two paths name one file: the same name in the same folder, as the system finds it.
bool SameFile(const QString& A, const QString& B) {
  // The canonical path makes two routes to one folder, through a symbolic link say, compare equal.
  // It is empty for a folder that does not exist, and then the cleaned path is compared instead.
  const auto Folder = [](const QString& Path) {
    const QString Dir = DirectoryPart(Path);
    const QString Real = QFileInfo(Dir).canonicalFilePath();
    return Real.isEmpty() ? QDir::cleanPath(Dir) : Real;
  };
  return FilePart(A) == FilePart(B) && Folder(A) == Folder(B);
}

}  // namespace

// For "/src/calc.y" this gives "/src/calc.pas".
QString UnitBeside(const QString& Source) {
  return DirectoryPart(Source) + StripExtension(FilePart(Source)) + QStringLiteral(".pas");
}

std::optional<TBuildPlan> PlanBuild(const std::vector<TPlanPage>& Pages,
                                    const TPlanCompile& Compile, const TPlanNote& Note) {
  // Two pages whose units would be one file beside their sources: the second compile would
  // overwrite the first one's unit.
  const auto SourceOf = [&Pages](TSourceKind Kind) {
    for (const TPlanPage& Page : Pages)
      if (Page.Kind == Kind) return Page.Source;
    return QString();
  };
  const QString LexSource = SourceOf(TSourceKind::skLex);
  const QString YaccSource = SourceOf(TSourceKind::skYacc);
  // For example, calc.l and calc.y in one folder both give calc.pas. The note then proposes
  // calclex.l, whose unit would be calclex.pas.
  if (!LexSource.isEmpty() && !YaccSource.isEmpty() &&
      SameFile(UnitBeside(LexSource), UnitBeside(YaccSource))) {
    Note(QStringLiteral("The Lex and Yacc pages both generate %1; save the scanner under another "
                        "name, such as %2.")
             .arg(UnitBeside(YaccSource),
                  StripExtension(FilePart(YaccSource)) + QStringLiteral("lex.l")));
    return std::nullopt;
  }

  TBuildPlan Plan;
  // Points into Pages and is set together with Plan.Main, so it is not null wherever Plan.Main is
  // 0 or more.
  const TPlanPage* MainPage = nullptr;
  QByteArray MainSource;
  bool AnyDocument = false;
  for (size_t P = 0; P < Pages.size(); ++P) {
    const TPlanPage& Page = Pages[P];
    // A page passed over here leaves AnyDocument false, so when no page has a file the build ends
    // with the "Nothing to build" note.
    if (Page.Source.isEmpty()) {
      if (!Page.Lines.isEmpty())
        Note(QStringLiteral("The %1 page's document has no name yet, so it is not built: save it "
                            "to build it with the rest.")
                 .arg(Page.Name));
      continue;
    }
    AnyDocument = true;
    const QString UnitPath = UnitBeside(Page.Source);
    if (Plan.Main >= 0) {
      // The names that pair them are plain Pascal identifiers: any encoding of the text will do.
      const QByteArray Text = Page.Lines.join(QLatin1Char('\n')).toUtf8();
      // Only a yacc main takes in a lex page; with the scanner as the main program, a later page
      // is left out without a note.
      const bool TakenIn =
          MainPage->Kind == TSourceKind::skYacc && Page.Kind == TSourceKind::skLex &&
          IsScannerOf(View(MainSource), NativePath(MainPage->Source), View(Text),
                      NativePath(Page.Source), {NativePath(DirectoryPart(Page.Source))});
      if (!TakenIn) continue;
    }
    const QByteArray SourceText = EncodeSource(Page.Lines, Page.Encoding, Page.Source);
    // Compile takes the index in Pages, while Plan.Main counts in Units. If page 0 has no file and
    // page 1 makes the program, Compile gets 1 and Main becomes 0.
    const std::optional<QByteArray> UnitText = Compile(P);
    if (!UnitText) {
      Note(QStringLiteral("The %1 page's compile made no %2: see the messages on the %1 page.")
               .arg(Page.Name, FilePart(UnitPath)));
      return std::nullopt;
    }
    Plan.Units.push_back(TBuiltUnit{Page.Slot, UnitPath, FilePart(Page.Source),
                                    TUnitMap(Page.Kind, View(SourceText), View(*UnitText))});
    // The first program found stays the main one. Units compiled before it remain in the plan, so
    // Main may be 1.
    if (Plan.Main < 0 && IsPascalProgram(View(*UnitText))) {
      Plan.Main = static_cast<int>(Plan.Units.size()) - 1;
      MainPage = &Page;
      MainSource = SourceText;
    }
  }
  // Tested before the missing main program, because Plan.Main is negative in this case too and the
  // other note would mislead.
  if (!AnyDocument) {
    Note(
        QStringLiteral("Nothing to build: open or save the grammar on the Yacc page (or a "
                       "scanner with its main program on the Lex page) first."));
    return std::nullopt;
  }
  if (Plan.Main < 0) {
    Note(
        QStringLiteral("Neither generated unit is a main program: the grammar on the Yacc page "
                       "(or else the scanner on the Lex page) must hold one, with a main block "
                       "ending in \"end.\" after its second %%."));
    return std::nullopt;
  }
  return Plan;
}
