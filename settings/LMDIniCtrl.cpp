#include "LMDIniCtrl.h"

#include <pwd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>

#include "Errors.h"
#include "FileLayer.h"

namespace {

const QString RootSection = QStringLiteral("#ROOT");

// The last non-empty component of a key path: "Software\Zarn" -> "Zarn".
QString KeyName(const QString& RegPath) {
  const QStringList Parts =
      RegPath.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
  if (!Parts.isEmpty()) return Parts.last();
  return QCoreApplication::applicationName();
}

// Opens the group a section names; the root section is the key itself.
void EnterSection(QSettings& Settings, const QString& Section) {
  if (!Section.isEmpty() && Section != RootSection) Settings.beginGroup(Section);
}

// Stored data that holds nothing reads as empty text, whatever its type.
bool IsEmptyData(const QVariant& Value) {
  if (!Value.isValid() || Value.isNull()) return true;
  switch (Value.typeId()) {
    case QMetaType::QByteArray:
      return Value.toByteArray().isEmpty();
    case QMetaType::QStringList:
      return Value.toStringList().isEmpty();
    case QMetaType::QVariantList:
      return Value.toList().isEmpty();
    default:
      return false;
  }
}

// The user's home folder as the platform defines it: $HOME, or the password database's entry
// for the user when HOME is unset or empty.
QString HomeFolder() {
  const QString Home = qEnvironmentVariable("HOME");
  if (!Home.isEmpty()) return Home;
  if (const passwd* Entry = ::getpwuid(::geteuid()); Entry && Entry->pw_dir && *Entry->pw_dir)
    return QFile::decodeName(Entry->pw_dir);
  return QDir::rootPath();
}

// Says Text once per process in the log (the same text twice is said once).
void LogOnce(const QString& Text) {
  static QSet<QString> Said;
  if (Said.contains(Text)) return;
  Said.insert(Text);
  qWarning("%s", qPrintable(Text));
}

QString TooLarge(const QString& File) {
  return QStringLiteral("the settings file %1 is larger than %L2 bytes")
      .arg(File)
      .arg(TLMDIniCtrl::MaxFileSize);
}

}  // namespace

TLMDIniCtrl::TLMDIniCtrl(QString RegPath) : FRegPath(std::move(RegPath)) {}

QString TLMDIniCtrl::FileName() const {
  const QString Name = KeyName(FRegPath);
  // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
  const QString Config = qEnvironmentVariable("XDG_CONFIG_HOME");
  const QString Base =
      QDir::isAbsolutePath(Config) ? Config : QDir(HomeFolder()).filePath(".config");
  return QDir(Base).filePath(Name + QLatin1Char('/') + Name + QStringLiteral(".conf"));
}

bool TLMDIniCtrl::OpenKey(QString* Why) const {
  const QString File = FileName();
  const QFileInfo Info(File);
  QString Reason;
  if (Info.exists()) {
    if (!Info.isDir()) return true;
    Reason = QStringLiteral("%1 is a folder").arg(File);
  } else {
    Reason = MakeFolders(Info.absolutePath());
    if (Reason.isEmpty()) {
      QFile Key(File);
      // Append never truncates a file that appeared in the meantime.
      if (Key.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
      Reason = QStringLiteral("%1: %2").arg(File, Key.errorString());
    }
  }
  if (Why) *Why = Reason;
  return false;
}

QString TLMDIniCtrl::ReadText(const QString& Section, const QString& Name, bool& Found) const {
  Found = false;
  // The open batch's last write of the value is what the value is now.
  for (auto It = FPending.rbegin(); It != FPending.rend(); ++It)
    if (It->Section == Section && It->Name == Name) {
      Found = !It->Text.isEmpty();
      return It->Text;
    }
  if (!OpenKey()) return QString();
  // A file past the bound is not parsed (that would take seconds on every read): the defaults
  // hold.
  if (FileStampOf(FileName()).Size > MaxFileSize) {
    LogOnce(QStringLiteral("Zarn: %1: not read, the defaults hold").arg(TooLarge(FileName())));
    return QString();
  }
  QSettings Settings(FileName(), QSettings::IniFormat);
  EnterSection(Settings, Section);
  const QVariant Value = Settings.value(Name);
  if (IsEmptyData(Value)) return QString();
  Found = true;
  // Text with commas in it ("4,5") is stored text all the same; the store reads it as a list.
  if (Value.typeId() == QMetaType::QStringList) return Value.toStringList().join(QLatin1Char(','));
  if (Value.typeId() != QMetaType::QString)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  return Value.toString();
}

void TLMDIniCtrl::WriteText(const QString& Section, const QString& Name, const QString& Text) {
  if (FBatching)
    FPending.push_back({Section, Name, Text});
  else
    Store({{Section, Name, Text}});
}

void TLMDIniCtrl::Store(const std::vector<TValue>& Values) {
  if (Values.empty()) return;
  QString Why;
  if (!OpenKey(&Why))
    throw ERegistryException(QStringLiteral("Failed to create key %1: %2").arg(FRegPath, Why));
  // A settings file the user made read-only stays as it is; the settings of this run are lost.
  if (IsReadOnlyFile(FileName())) {
    LogOnce(QStringLiteral("Zarn: the settings file %1 is read-only: settings are not saved")
                .arg(FileName()));
    return;
  }
  const QString SetData = QStringLiteral("Failed to set data for '%1'").arg(Values.front().Name);
  const auto CannotSetBecause = [&](const QString& Reason) {
    return ERegistryException(QStringLiteral("%1: %2").arg(SetData, Reason));
  };
  // QSettings tells no reason when it cannot write its copy.
  const auto CannotMake = [&](const QString& Copy) {
    return CannotSetBecause(
        QStringLiteral("%1: the new contents could not be made in %2").arg(FileName(), Copy));
  };
  // The store's own format is made on a private copy, which must read back with the new values;
  // only then does the file layer replace the key's file, checking every step, so that a store
  // that cannot be written is never left empty or half written. The copy is scratch: only the
  // key's own file needs to reach the disk.
  try {
    QTemporaryDir Scratch;
    if (!Scratch.isValid()) throw CannotSetBecause(Scratch.errorString());
    const QString Copy = Scratch.filePath(QStringLiteral("key.conf"));
    {
      if (FileStampOf(FileName()).Size > MaxFileSize) throw CannotSetBecause(TooLarge(FileName()));
      const QByteArray Old = ReadFileContents(FileName(), MaxFileSize);
      QFile File(Copy);
      if (!File.open(QIODevice::WriteOnly) || File.write(Old) != Old.size() || !File.flush())
        throw CannotSetBecause(QStringLiteral("%1: %2").arg(Copy, File.errorString()));
    }
    {
      QSettings Settings(Copy, QSettings::IniFormat);
      for (const TValue& Value : Values) {
        EnterSection(Settings, Value.Section);
        Settings.setValue(Value.Name, Value.Text);
        while (!Settings.group().isEmpty()) Settings.endGroup();
      }
      Settings.sync();
      if (Settings.status() != QSettings::NoError) throw CannotMake(Copy);
    }
    {
      QSettings Check(Copy, QSettings::IniFormat);
      if (Check.status() != QSettings::NoError) throw CannotMake(Copy);
      for (const TValue& Value : Values) {
        EnterSection(Check, Value.Section);
        const bool Stored = Check.value(Value.Name).toString() == Value.Text;
        while (!Check.group().isEmpty()) Check.endGroup();
        // A later write of the same value decides what it reads back as.
        const bool Overwritten =
            std::any_of(&Value + 1, Values.data() + Values.size(), [&Value](const TValue& Later) {
              return Later.Section == Value.Section && Later.Name == Value.Name;
            });
        if (!Stored && !Overwritten) throw CannotMake(Copy);
      }
    }
    WriteFileContents(FileName(), ReadFileContents(Copy));
  } catch (const EFOpenError& E) {
    throw CannotSetBecause(E.Message());
  } catch (const EFCreateError& E) {
    throw CannotSetBecause(E.Message());
  }
}

TLMDIniCtrl::TBatch::TBatch(TLMDIniCtrl& Store) : FStore(Store) {
  FStore.FBatching = true;
  FStore.FPending.clear();
}

TLMDIniCtrl::TBatch::~TBatch() {
  FStore.FBatching = false;
  FStore.FPending.clear();
}

void TLMDIniCtrl::TBatch::Commit() {
  std::vector<TValue> Values;
  Values.swap(FStore.FPending);
  FStore.FBatching = false;
  FStore.Store(Values);
}

int TLMDIniCtrl::ReadInteger(const QString& Section, const QString& Name, int Default) const {
  bool Found = false;
  const QString Text = ReadText(Section, Name, Found);
  if (!Found) return Default;
  bool Ok = false;
  const int Value = Text.trimmed().toInt(&Ok, 10);
  return Ok ? Value : Default;
}

bool TLMDIniCtrl::ReadBool(const QString& Section, const QString& Name, bool Default) const {
  return ReadInteger(Section, Name, Default ? 1 : 0) != 0;
}

void TLMDIniCtrl::WriteInteger(const QString& Section, const QString& Name, int Value) {
  WriteText(Section, Name, QString::number(Value));
}

void TLMDIniCtrl::WriteBool(const QString& Section, const QString& Name, bool Value) {
  WriteText(Section, Name, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TLMDIniCtrl::ReadString(const QString& Section, const QString& Name,
                                const QString& Default) const {
  bool Found = false;
  const QString Text = ReadText(Section, Name, Found);
  return Found && !Text.isEmpty() ? Text : Default;
}

void TLMDIniCtrl::WriteString(const QString& Section, const QString& Name, const QString& Value) {
  WriteText(Section, Name, Value);
}
