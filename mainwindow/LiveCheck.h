#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "CheckSession.h"
#include "GeneratorCheck.h"
#include "SourceFile.h"

class TDiagnostics;
class TDocumentSlot;
class TLMDIniCtrl;
struct TGeneratorKind;

// Checking while the user types, for one document slot: a pause of PauseMs after the last
// change of the text (a single-shot timer that every change restarts) starts the real generator
// on the text, encoded as Save would write it, in a private temporary folder in the background
// (TGeneratorCheck). Its messages replace the generator's in the slot's diagnostics. A change
// while a check runs ends that check; a result for an older text is dropped; a check still
// running after TimeoutMs is ended and the diagnostics' notice says so. Nothing here moves the
// caret, the selection or the scroll position, or touches the modified flag or any file of the
// user's.
class TLiveCheck : public QObject {
  Q_OBJECT
 public:
  static constexpr int DefaultPauseMs = 400;
  static constexpr int DefaultTimeoutMs = 5000;

  // GeneratorDir is read at each check: the window sets it when it is created.
  TLiveCheck(TDocumentSlot& Slot, TDiagnostics& Diagnostics, const TGeneratorKind& Kind,
             const QString& GeneratorDir, QObject* Parent = nullptr);

  // Off: no check is started and a running one is ended. On: the text is checked after the
  // pause, also when it has not changed since it was last checked.
  void SetEnabled(bool On);
  bool Enabled() const { return FEnabled; }
  void SetTimeoutMs(int Ms) { FTimeoutMs = Ms; }
  // A text of more bytes than this is not checked while the user types; the diagnostics'
  // notice says so (a compile still checks it).
  static constexpr qint64 DefaultSizeLimit = qint64(50) << 20;
  void SetSizeLimit(qint64 Bytes) { FSizeLimit = Bytes; }
  qint64 SizeLimit() const { return FSizeLimit; }
  // The pause after the last change (DefaultPauseMs unless set; tests shorten it).
  void SetPauseMs(int Ms) { FTimer.setInterval(Ms); }
  int PauseMs() const { return FTimer.interval(); }
  int TimeoutMs() const { return FTimeoutMs; }
  // Given to the generator after the source name (none by default).
  void SetSwitches(const QStringList& Switches) { FSwitches = Switches; }
  const QStringList& Switches() const { return FSwitches; }

  // Work on each check's result done on the check's thread (TCheckRequest::Digest), given the
  // editor's text that was checked, its encoding and the check's source name; it must not
  // throw, nor touch anything of the window's.
  using TDigest = std::function<std::any(const QByteArray& EditorText, TTextEncoding Encoding,
                                         const QString& SourceName, const TCheckResult& Result)>;
  void SetDigest(TDigest Digest) { FDigest = std::move(Digest); }

  // What the end of the pause does: checks the text as it is now.
  void CheckNow();
  // Whether the pause is running, and whether a check is.
  bool Pending() const { return FTimer.isActive(); }
  bool Running() const { return FCheck.Running(); }

 Q_SIGNALS:
  // A check of the current text ended and its result was taken in (also for a timeout or a
  // missing generator).
  void Checked(const TCheckResult& Result);

 private:
  void TextChanged();
  void Check();
  void EndStaleCheck();
  void Finished(const TCheckResult& Result);

  TDocumentSlot& FSlot;
  TDiagnostics& FDiagnostics;
  const TGeneratorKind& FKind;
  const QString& FGeneratorDir;
  TGeneratorCheck FCheck;
  QTimer FTimer;
  quint64 FVersion = 1;  // counts the changes of the text; a check carries it as its tag
  quint64 FRunningTag = 0;
  bool FEndPending = false;
  bool FEnabled = true;
  bool FGeneratorMissing = false;  // said once; no further checks until switched on again
  int FTimeoutMs = DefaultTimeoutMs;
  qint64 FSizeLimit = DefaultSizeLimit;
  QStringList FSwitches;
  TDigest FDigest;
};

// What the notice says when a background task of the document ran out of memory: the task
// was ended, the editing goes on; said until a check of the document succeeds again.
QString OutOfMemoryText(const QString& Task);
// What it says about a text past a background task's size limit.
QString TooLargeText(qint64 Limit);

// The name a check gives the slot's text in its private folder: the document's base name in
// plain letters, digits, "_" and "-" ("untitled" for a new one), with the kind's extension.
QString CheckSourceName(const TDocumentSlot& Slot, const TGeneratorKind& Kind);

// CheckProblemText: CheckSession.h.

// The persisted switch: the value "CheckWhileTyping" of the settings store, on by default.
bool ReadCheckWhileTyping(const TLMDIniCtrl& Store);
void WriteCheckWhileTyping(TLMDIniCtrl& Store, bool On);
