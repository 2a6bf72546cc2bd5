#include "DocumentLoad.h"

#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <new>

#include "BusyDialog.h"
#include "DCMemo.h"
#include "Dialogs.h"
#include "DocumentSlot.h"
#include "Errors.h"

namespace {

qint64 GProgressFrom = qint64(50) << 20;

// A slice of a long load reads, or hands over, an eighth of the size that calls for the
// indicator (about 6 MB, some tens of milliseconds), so that the indicator moves and takes a
// Cancel between the slices.
qsizetype SliceBytes() { return std::clamp<qint64>(GProgressFrom / 8, 4096, qint64(8) << 20); }
// A Latin-1 text is converted to UTF-8 in pieces of this size.
constexpr qsizetype PieceBytes = qsizetype(1) << 20;

// One load: the file read and decoded into Bytes, then the text handed to the editor.
class TSourceLoad {
 public:
  TSourceLoad(TDCMemo& Memo, const QString& Path) : FMemo(Memo), FReader(Path), FDecoder(FBytes) {}

  const TFileStamp& Stamp() const { return FReader.Stamp(); }

  // Reads at most Limit more bytes; true once the whole file is read and decoded.
  bool Read(qsizetype Limit) {
    if (!FRead) {
      const bool More = FReader.ReadSome(FBytes, Limit);
      FDecoder.Decode(!More);
      // A NUL ends the text: what follows it is never looked at.
      FRead = !More || FDecoder.Ended();
      if (FRead) FDecoder.Decode(true);
    }
    return FRead;
  }

  // Hands at most Limit more bytes of the text to the editor engine (once it is all read); true
  // once all of it is there.
  bool Hand(qsizetype Limit) {
    const QByteArrayView Text = FDecoder.Text();
    const bool Latin1 = FDecoder.Encoding() == TTextEncoding::teLatin1;
    if (!FLoad) FLoad.emplace(FMemo, FDecoder.Utf8Size());
    while (FHanded < Text.size() && Limit > 0) {
      qsizetype End =
          FHanded + std::min({Limit, Text.size() - FHanded, Latin1 ? PieceBytes : Limit});
      // A character is never cut in two.
      if (!Latin1)
        while (End < Text.size() && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80) ++End;
      const QByteArrayView Piece = Text.sliced(FHanded, End - FHanded);
      if (Latin1) {
        FPiece.clear();
        Latin1ToUtf8(Piece, FPiece);
        FLoad->Append(FPiece);
      } else {
        FLoad->Append(Piece);
      }
      Limit -= End - FHanded;
      FHanded = End;
    }
    return FHanded == Text.size();
  }

  // How far the load has got, of 100: reading is the first half, handing over the second.
  int Percent() const {
    const qint64 Size = std::max<qint64>(1, FReader.Stamp().Size);
    if (!FRead) return static_cast<int>(std::min<qint64>(FBytes.size(), Size) * 50 / Size);
    const qsizetype Text = std::max<qsizetype>(1, FDecoder.Text().size());
    return 50 + static_cast<int>(qint64(FHanded) * 50 / Text);
  }

  TLoadedSource Commit(bool AsEdit) {
    if (AsEdit)
      FLoad->CommitAsEdit();
    else
      FLoad->Commit();
    const int NulLine = FDecoder.Ended() ? static_cast<int>(FDecoder.Text().count('\n')) + 1 : 0;
    return {FDecoder.Encoding(), FDecoder.Breaks(), FReader.Stamp(), NulLine};
  }

 private:
  TDCMemo& FMemo;
  TFileReader FReader;
  QByteArray FBytes;
  TSourceDecoder FDecoder;
  bool FRead = false;
  std::optional<TDCMemo::TLoad> FLoad;
  qsizetype FHanded = 0;
  QByteArray FPiece;
};

// Runs the load in slices under the indicator; true when it got to the end and was not
// cancelled.
bool LoadWithProgress(TSourceLoad& Load, TDCMemo& Memo, const QString& Path) {
  TBusyDialog Busy(Memo.window(), QStringLiteral("Opening..."),
                   QStringLiteral("Opening \"%1\"...").arg(FilePart(Path)));
  Busy.setObjectName(QStringLiteral("OpenBusyDialog"));
  Busy.SetProgress(0);
  bool Ready = false;
  std::exception_ptr Error;
  QTimer Slices;
  Slices.setInterval(0);
  QObject::connect(&Slices, &QTimer::timeout, &Busy, [&] {
    try {
      Ready = Load.Read(SliceBytes()) && Load.Hand(SliceBytes());
      Busy.SetProgress(Load.Percent());
    } catch (...) {
      Error = std::current_exception();
    }
    if (Ready || Error) {
      Slices.stop();
      if (Error)
        Busy.reject();
      else
        Busy.accept();
    }
  });
  Slices.start();
  Dialogs().ExecModal(Busy);
  Slices.stop();
  if (Error) std::rethrow_exception(Error);
  return Ready && Busy.result() == QDialog::Accepted;
}

}  // namespace

qint64 ProgressFrom() { return GProgressFrom; }
void SetProgressFrom(qint64 Bytes) { GProgressFrom = Bytes; }

namespace {

std::optional<TLoadedSource> LoadInto(TDCMemo& Memo, const QString& Path, bool AsEdit) {
  try {
    TSourceLoad Load(Memo, Path);
    if (Load.Stamp().Size > GProgressFrom) {
      if (!LoadWithProgress(Load, Memo, Path)) return std::nullopt;
    } else {
      const qsizetype All = std::numeric_limits<qsizetype>::max();
      while (!Load.Read(All)) {
      }
      Load.Hand(All);
    }
    return Load.Commit(AsEdit);
  } catch (const std::bad_alloc&) {
    throw EFOpenError(QStringLiteral("Cannot open file %1: %2").arg(Path, SystemReason(ENOMEM)));
  }
}

}  // namespace

std::optional<TLoadedSource> LoadSourceFile(TDCMemo& Memo, const QString& Path) {
  return LoadInto(Memo, Path, false);
}

std::optional<TLoadedSource> ReloadSourceFile(TDCMemo& Memo, const QString& Path) {
  return LoadInto(Memo, Path, true);
}
