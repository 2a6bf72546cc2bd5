#pragma once

#include <QString>

// Small file services of the compile pipeline. Relative names are resolved against the current
// directory.

// Makes Dir the current directory. Throws EInOutError naming the system's error.
void SetCurrentDir(const QString& Dir);

// Copies Source over Target through the file layer, replacing Target's contents when it exists
// (the old contents stay whole when the copy fails). Throws EFOpenError when Source cannot be
// read and EFCreateError "Cannot create file <Target>: <reason>" when Target cannot be written.
void CopyFileOver(const QString& Source, const QString& Target);

// Deletes a file (never a directory). Returns whether it worked.
bool DeleteFile(const QString& Name);

// Whether Name exists and is not a directory.
bool FileExists(const QString& Name);

// The full path of the command interpreter, the POSIX shell "sh" found on the PATH; empty when
// there is none.
QString FindCommandInterpreter();
