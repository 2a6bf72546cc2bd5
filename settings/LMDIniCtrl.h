#pragma once

#include <QString>
#include <vector>

// The settings store: flag and integer values kept per user under a key path such as
// "Software\Zarn". On this platform the key is one configuration file under the user's XDG
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config), named after the last component
// of the path: "Software\Zarn" lives in Zarn/Zarn.conf. The section "#ROOT" addresses the
// key itself; any other section is a group inside it. Values are stored as decimal text.
//
// Every operation opens the key (creating it when missing), does its work and closes it again;
// nothing is cached between calls. Without XDG_CONFIG_HOME the folder is in the user's home,
// which with HOME unset is the one the password database gives.
//
// A key file past MaxFileSize is never parsed: reads give the defaults, writes fail, and the
// log says so once. A key file the user made read-only is never rewritten: writes store nothing
// and the log says so once.
class TLMDIniCtrl {
 public:
  // The largest key file that is read: 16 MB.
  static constexpr qint64 MaxFileSize = qint64(16) << 20;

  explicit TLMDIniCtrl(QString RegPath = QString());

  const QString& RegPath() const { return FRegPath; }
  void SetRegPath(const QString& Value) { FRegPath = Value; }

  // The file that holds the key.
  QString FileName() const;

  // Reading: missing values, empty text and text that is not an integer give Default. A value
  // that is stored as anything other than text raises ERegistryException
  // "Invalid data type for '<Name>'". A flag is on when its integer is not 0.
  bool ReadBool(const QString& Section, const QString& Name, bool Default) const;
  int ReadInteger(const QString& Section, const QString& Name, int Default) const;
  // Text as stored; missing or empty text gives Default.
  QString ReadString(const QString& Section, const QString& Name, const QString& Default) const;

  // Writing: a flag is stored as "1" or "0", an integer as its decimal text. Raises
  // ERegistryException "Failed to create key <RegPath>: <reason>" when the key cannot be opened
  // and "Failed to set data for '<Name>': <reason>" when the value cannot be stored, the reason
  // naming the file or folder and what the system said.
  void WriteBool(const QString& Section, const QString& Name, bool Value);
  void WriteInteger(const QString& Section, const QString& Name, int Value);
  void WriteString(const QString& Section, const QString& Name, const QString& Value);

  // Writes of many values at once: while a batch is open the writes are only collected (reads
  // see them), and Commit stores them all with one replacement of the key's file, or none of
  // them, raising the error of the first value. A batch that ends without Commit stores
  // nothing. Batches do not nest.
  class TBatch {
   public:
    explicit TBatch(TLMDIniCtrl& Store);
    ~TBatch();
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;
    void Commit();

   private:
    TLMDIniCtrl& FStore;
  };

 private:
  struct TValue {
    QString Section;
    QString Name;
    QString Text;
  };
  // Why: what went wrong, when it did.
  bool OpenKey(QString* Why = nullptr) const;
  QString ReadText(const QString& Section, const QString& Name, bool& Found) const;
  void WriteText(const QString& Section, const QString& Name, const QString& Text);
  // Stores the values with one replacement of the key's file.
  void Store(const std::vector<TValue>& Values);

  QString FRegPath;
  bool FBatching = false;
  std::vector<TValue> FPending;  // the open batch's writes, in order
};
