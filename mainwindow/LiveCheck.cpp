#include "LiveCheck.h"

#include <new>

#include "CompilePipeline.h"
#include "DCMemo.h"
#include "Diagnostics.h"
#include "DocumentSlot.h"
#include "Errors.h"
#include "LMDIniCtrl.h"
#include "SourceFile.h"
#include "ZarnMain.h"

namespace {

const QString RootSection = QStringLiteral("#ROOT");
const QString CheckWhileTypingValue = QStringLiteral("CheckWhileTyping");

}  // namespace

TLiveCheck::TLiveCheck(TDocumentSlot& Slot, TDiagnostics& Diagnostics, const TGeneratorKind& Kind,
                       const QString& GeneratorDir, QObject* Parent)
    : QObject(Parent),
      FSlot(Slot),
      FDiagnostics(Diagnostics),
      FKind(Kind),
      FGeneratorDir(GeneratorDir) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(DefaultPauseMs);
  connect(&FTimer, &QTimer::timeout, this, &TLiveCheck::CheckNow);
  connect(&FCheck, &TGeneratorCheck::Finished, this, &TLiveCheck::Finished);
  connect(FSlot.Memo, &TDCMemo::OnChange, this, &TLiveCheck::TextChanged);
}

void TLiveCheck::TextChanged() {
  // Kept cheap: this runs on every keystroke. A check of the older text is ended right after
  // the keystroke has been handled, so that the typed character shows first.
  ++FVersion;
  if (!FEnabled || FGeneratorMissing) return;
  if (FCheck.Running() && !FEndPending) {
    FEndPending = true;
    QTimer::singleShot(0, this, &TLiveCheck::EndStaleCheck);
  }
  FTimer.start();
}

void TLiveCheck::EndStaleCheck() {
  FEndPending = false;
  if (FCheck.Running() && FRunningTag != FVersion) FCheck.Cancel();
}

void TLiveCheck::SetEnabled(bool On) {
  if (On == FEnabled && !FGeneratorMissing) return;
  FEnabled = On;
  FGeneratorMissing = false;
  if (On) {
    FTimer.start();
    return;
  }
  FTimer.stop();
  FCheck.Cancel();
  FDiagnostics.SetNotice(QString());
}

QString CheckSourceName(const TDocumentSlot& Slot, const TGeneratorKind& Kind) {
  // The check's own folder holds only this file: any name will do, so a plain one is taken.
  QString Base = StripExtension(FilePart(Slot.FileName()));
  for (QChar& C : Base)
    if (!(C.isLetterOrNumber() && C.unicode() < 128) && C != QLatin1Char('_') &&
        C != QLatin1Char('-'))
      C = QLatin1Char('_');
  if (Base.isEmpty()) Base = QStringLiteral("untitled");
  return Base + Kind.SourceExtension;
}

void TLiveCheck::CheckNow() {
  FTimer.stop();
  if (!FEnabled) return;
  if (FSlot.Memo->length() > FSizeLimit) {
    FCheck.Cancel();
    FDiagnostics.SetNotice(TooLargeText(FSizeLimit));
    return;
  }
  // Memory that runs out ends this check, never the editing: the next change tries again.
  try {
    Check();
  } catch (const std::bad_alloc&) {
    FCheck.Cancel();
    FDiagnostics.SetNotice(OutOfMemoryText(QStringLiteral("check")));
  }
}

void TLiveCheck::Check() {
  if (FSlot.Memo->length() == 0) {
    // Nothing written yet: nothing to say about it.
    FCheck.Cancel();
    FDiagnostics.Set(TDiagnosticSource::dsGenerator, {}, {});
    return;
  }
  TCheckRequest Request;
  Request.Tool = FKind.Tool;
  Request.GeneratorDir = FGeneratorDir;
  Request.SourceName = CheckSourceName(FSlot, FKind);
  Request.Switches = FSwitches;
  Request.TimeoutMs = FTimeoutMs;
  Request.Tag = FVersion;
  // The bytes a compile hands the generator, made on the check's thread: here the editor's
  // text is only copied. Text no encoding can store ends the check with the message Save
  // would give as well.
  const QByteArray Text = FSlot.Memo->TextBytes();
  Request.MakeText = [Text, Encoding = FSlot.Encoding, Name = Request.SourceName] {
    try {
      return GeneratorText(Text, Encoding, Name);
    } catch (const std::bad_alloc&) {
      throw Exception(OutOfMemoryText(QStringLiteral("check")));
    }
  };
  if (FDigest)
    Request.Digest = [Text, Encoding = FSlot.Encoding, Name = Request.SourceName,
                      Digest = FDigest](const TCheckResult& Result) {
      return Digest(Text, Encoding, Name, Result);
    };
  FRunningTag = Request.Tag;
  FCheck.Start(Request);
}

void TLiveCheck::Finished(const TCheckResult& Result) {
  if (Result.Tag != FVersion || !FEnabled) return;  // about an older text
  TDiagnostics& Diagnostics = FDiagnostics;
  // A run that ended by itself or by a signal has its messages (a failure without one is an
  // error of its own); a check that did not finish or start has none, and its notice says why.
  if (Result.Status == TCheckResult::csFinished || Result.Status == TCheckResult::csCrashed) {
    try {
      Diagnostics.TakeCheckOutput(Result.Output, GeneratorEndOf(Result));
    } catch (const std::bad_alloc&) {
      Diagnostics.SetNotice(OutOfMemoryText(QStringLiteral("check")));
      return;
    }
  }
  if (Result.Status == TCheckResult::csGeneratorMissing) FGeneratorMissing = true;
  Diagnostics.SetNotice(CheckProblemText(Result, FKind.Tool, FTimeoutMs));
  Q_EMIT Checked(Result);
}

QString OutOfMemoryText(const QString& Task) {
  return QStringLiteral(
             "The %1 ran out of memory and was ended; it is tried again after the "
             "next change")
      .arg(Task);
}

QString TooLargeText(qint64 Limit) {
  const QString Size = Limit >= (qint64(1) << 20) ? QStringLiteral("%1 MB").arg(Limit >> 20)
                                                  : QStringLiteral("%L1 bytes").arg(Limit);
  return QStringLiteral(
             "The document is larger than %1: it is not checked while you type "
             "(a compile checks it)")
      .arg(Size);
}

bool ReadCheckWhileTyping(const TLMDIniCtrl& Store) {
  return Store.ReadBool(RootSection, CheckWhileTypingValue, true);
}

void WriteCheckWhileTyping(TLMDIniCtrl& Store, bool On) {
  Store.WriteBool(RootSection, CheckWhileTypingValue, On);
}
