#pragma once

#include <QString>
#include <optional>

#include "FileLayer.h"
#include "SourceFile.h"

class TDCMemo;

// Reading a source file into an editor at the engine's own speed: the file's bytes go into one
// block, are decoded there in one pass (TSourceDecoder: encoding, line breaks, the NUL that
// ends the text, the line end used most) and are handed to the editor engine as they are, with
// no list of lines on the way and no second copy of the text kept (a Latin-1 file is converted
// piece by piece as it is handed over).
//
// A file larger than ProgressFrom() bytes is read and handed over in slices while the modal
// indicator "Opening..." (through Dialogs().ExecModal) shows how far it got; its Cancel gives
// the load up and leaves the editor as it was.

// What the file was like: how its text was stored, and its stamp as it was read.
struct TLoadedSource {
  TTextEncoding Encoding = TTextEncoding::teUtf8;
  TLineBreaks Breaks;
  TFileStamp Stamp;
  // The line (from 1) of the NUL byte that ended the text; 0 when the whole file was read.
  int NulLine = 0;
};

// Replaces Memo's text with the text of the file Path (the undo history emptied, as SetLines
// does). Returns nothing when the user cancelled a long load. Raises EFOpenError "Cannot open
// file <Path>: <reason>" when the file cannot be read, or held (memory runs out); the editor is
// then as it was too.
std::optional<TLoadedSource> LoadSourceFile(TDCMemo& Memo, const QString& Path);
// The same as one step of the undo history (TDCMemo::TLoad::CommitAsEdit): a reload of the
// document's file, after which Undo brings the text before it back.
std::optional<TLoadedSource> ReloadSourceFile(TDCMemo& Memo, const QString& Path);

// The size from which a load shows its indicator: about 50 MB. Tests may lower it.
qint64 ProgressFrom();
void SetProgressFrom(qint64 Bytes);
