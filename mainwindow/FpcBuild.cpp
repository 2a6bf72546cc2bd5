/*
 * Prepares a run of fpc in a private folder and turns its output back into lines about the user's
 * own files. BuildFolder picks the folder, FpcCall works out the arguments and link names, and
 * MakeSourceLinks creates those links, which must exist before the compiler starts. ReadFpcLines
 * then undoes the renaming with the same Links list, so its order must not change in between.
 * Folder paths are joined by plain concatenation, so BuildDir and WorkDir must end in "/".
 */
#include "FpcBuild.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "DocumentSlot.h"
#include "FpcOutput.h"
#include "OutputLines.h"

namespace {

// A name fpc reads as it is: letters, digits, "_", "-" and "."; anything else becomes "_".
QString SafeName(const QString& Name) {
  // Works on UTF-16 units, so an accented letter gives one "_" and a character outside the basic
  // plane gives two. Different names can therefore come out the same.
  QString Safe;
  for (const QChar C : Name) {
    const bool Plain = (C >= QLatin1Char('a') && C <= QLatin1Char('z')) ||
                       (C >= QLatin1Char('A') && C <= QLatin1Char('Z')) ||
                       (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C == QLatin1Char('_') ||
                       C == QLatin1Char('-') || C == QLatin1Char('.');
    Safe += Plain ? C : QLatin1Char('_');
  }
  return Safe;
}

// Cuts at the last dot only: "calc.tab.pas" gives "calc.tab", and ".pas" gives an empty name,
// which callers replace.
QString BaseName(const QString& Path) {
  const QString File = FilePart(Path);
  const qsizetype Dot = File.lastIndexOf(QLatin1Char('.'));
  return Dot < 0 ? File : File.left(Dot);
}

// canonicalFilePath resolves links but is empty for a file that does not exist, hence the fallback
// to the cleaned path.
QString Canonical(const QString& Path) {
  const QString Found = QFileInfo(Path).canonicalFilePath();
  return Found.isEmpty() ? QDir::cleanPath(Path) : Found;
}

// Has to match the form fpc prints, with the column left out when there is none, because
// ReadFpcLines also uses it to recognise the start of a line.
QString Place(int Line, int Column) {
  return Column > 0 ? QStringLiteral("(%1,%2)").arg(Line).arg(Column)
                    : QStringLiteral("(%1)").arg(Line);
}

}  // namespace

QString FpcMissingText() {
  return QStringLiteral(
      "fpc, the Free Pascal compiler, was not found: install the Debian package fp-compiler");
}

QString FindFpc() { return QStandardPaths::findExecutable(QStringLiteral("fpc")); }

QString BuildFolder(const QString& MainSource) {
  // Hashes the whole path before any character is replaced, so sources of the same name in
  // different folders get separate build folders.
  const QByteArray Hash =
      QCryptographicHash::hash(MainSource.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
  QString Name = SafeName(BaseName(MainSource));
  if (Name.isEmpty()) Name = QStringLiteral("program");
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
         QStringLiteral("/zarn/build/") + Name + QLatin1Char('-') + QString::fromLatin1(Hash) +
         QLatin1Char('/');
}

TFpcCall FpcCall(const QString& BuildDir, const QString& MainUnit, const QStringList& Folders) {
  TFpcCall Call;
  for (const QString& Folder : Folders) {
    const QString Clean = QDir::cleanPath(Folder);
    // A folder listed twice gets one link; the position in Links fixes the number N in
    // "sources/N".
    if (!Call.Links.contains(Clean)) Call.Links << Clean;
  }
  QString Program = SafeName(BaseName(MainUnit));
  if (Program.isEmpty() || Program.startsWith(QLatin1Char('.')))
    Program.prepend(QStringLiteral("program"));
  Call.Executable = BuildDir + Program;
  // -viwnb: information, warnings and notes, files named with their full paths.
  Call.Arguments << QStringLiteral("-viwnb") << QStringLiteral("-FU.") << QStringLiteral("-FE.")
                 << QStringLiteral("-o") + Program;
  for (qsizetype I = 0; I < Call.Links.size(); ++I) {
    const QString Link = QStringLiteral("sources/%1").arg(I + 1);
    Call.Arguments << QStringLiteral("-Fi") + Link << QStringLiteral("-Fu") + Link;
  }
  Call.MainUnit = MainUnit;
  Call.MainLink = QStringLiteral("sources/") + Program + QStringLiteral(".pas");
  Call.Arguments << Call.MainLink;
  return Call;
}

bool MakeSourceLinks(const QString& BuildDir, const TFpcCall& Call) {
  if (!QDir().mkpath(BuildDir + QStringLiteral("sources"))) return false;
  for (qsizetype I = 0; I < Call.Links.size(); ++I) {
    const QString Link = BuildDir + QStringLiteral("sources/%1").arg(I + 1);
    // QFile::link does not replace an existing name, so the link of an earlier build goes first;
    // removing it leaves the folder behind it alone.
    QFile::remove(Link);
    if (!QFile::link(Call.Links[I], Link)) return false;
  }
  if (Call.MainLink.isEmpty()) return true;
  QFile::remove(BuildDir + Call.MainLink);
  return QFile::link(Call.MainUnit, BuildDir + Call.MainLink);
}

std::vector<TFpcLine> ReadFpcLines(const QByteArray& Output, const std::vector<TBuiltUnit>& Units,
                                   const QString& WorkDir, const QStringList& Links) {
  std::vector<QString> UnitPaths;
  // Resolved once here so that they compare equal to the message paths below, which may come
  // through a "sources/N" link.
  for (const TBuiltUnit& Unit : Units) UnitPaths.push_back(Canonical(Unit.UnitPath));

  std::vector<TFpcLine> Lines;
  for (const std::string_view Raw :
       SplitOutputLines(std::string_view(Output.constData(), static_cast<size_t>(Output.size())))) {
    TFpcLine Line;
    Line.Text = QString::fromLocal8Bit(Raw.data(), static_cast<qsizetype>(Raw.size()));
    const TMessageList Found = ParseFpcOutput(Raw);
    // Lines that are no message, such as progress lines, only have link names replaced by real
    // ones. The "/" ending Link keeps "sources/1/" from matching inside "sources/10/".
    if (Found.empty()) {
      for (qsizetype I = 0; I < Links.size(); ++I) {
        const QString Link = QStringLiteral("sources/%1/").arg(I + 1);
        Line.Text.replace(WorkDir + Link, Links[I] + QLatin1Char('/'));
        Line.Text.replace(QRegularExpression(QStringLiteral("(^|\\s)") + Link),
                          QStringLiteral("\\1") + Links[I] + QLatin1Char('/'));
      }
      // The main unit's link, by the unit's own name.
      static const QRegularExpression MainLink(QStringLiteral("sources/[A-Za-z0-9_.-]+\\.pas"));
      for (const QRegularExpressionMatch& Found : MainLink.globalMatch(Line.Text)) {
        const QString Target = QFileInfo(WorkDir + Found.captured()).symLinkTarget();
        if (Target.isEmpty()) continue;
        const qsizetype At = Found.capturedStart();
        // With WorkDir "/b/" and "Compiling /b/sources/calc.pas", At is 13 and the three
        // characters before it are WorkDir, so the replacement starts at 10 and covers 19
        // characters.
        const bool Full =
            At >= WorkDir.size() && Line.Text.mid(At - WorkDir.size(), WorkDir.size()) == WorkDir;
        Line.Text.replace(Full ? At - WorkDir.size() : At,
                          Found.capturedLength() + (Full ? WorkDir.size() : 0), Target);
        break;  // the positions after this one have moved
      }
    } else {
      Line.IsMessage = true;
      Line.Message = Found.front();
      TMessage& M = Line.Message;
      if (!M.File.empty()) {
        const QString Named =
            QString::fromLocal8Bit(M.File.data(), static_cast<qsizetype>(M.File.size()));
        const QString Path = Canonical(QDir(WorkDir).absoluteFilePath(Named));
        const QString RawPlace = Named + Place(M.Line, M.Column);
        // What follows the place, normally the severity and text. It stays empty when the line
        // does not open with the file and place as parsed, and the line is then shown unchanged.
        const QString Rest =
            Line.Text.startsWith(RawPlace) ? Line.Text.mid(RawPlace.size()) : QString();
        M.File = Path.toLocal8Bit().toStdString();
        if (!Rest.isEmpty()) Line.Text = Path + Place(M.Line, M.Column) + Rest;
        // A message without a line cannot be mapped and keeps the file it named.
        for (size_t I = 0; I < Units.size() && M.Line > 0; ++I) {
          if (UnitPaths[I] != Path) continue;
          // A unit of this build: its name says enough.
          if (!Rest.isEmpty()) Line.Text = FilePart(Path) + Place(M.Line, M.Column) + Rest;
          const TUnitPlace Source = Units[I].Map.SourcePlace(M.Line, M.Column);
          // The map knows no source for this place, so the message stays on the generated unit,
          // with File still set and no Slot.
          if (Source.Line == 0) break;
          // From here the message belongs to the slot's page. If the map takes unit place (120,7)
          // to (14,3) and the source is "calc.y", the line now opens with "calc.y(14,3)".
          M.File.clear();
          M.Line = Source.Line;
          M.Column = Source.Column;
          Line.Slot = Units[I].Slot;
          if (!Rest.isEmpty()) Line.Text = Units[I].SourceName + Place(M.Line, M.Column) + Rest;
          break;
        }
      }
    }
    Lines.push_back(std::move(Line));
  }
  return Lines;
}
