#pragma once

#include <QString>
#include <QStringList>

// The program directory: the directory of the running executable, with its trailing "/".
// Set before the application object exists and emptied when the program ends.
extern QString AppDir;

// The directory of the running executable itself (not of the working directory), with a
// trailing "/". Argv0 is used only where the system cannot tell the executable's path.
QString ExecutableDir(const char* Argv0);

// Sets AppDir; a test gives the window a program directory of its own this way.
void SetAppDir(const QString& Dir);

// The folders where programs are installed for the whole system: the package's and the usual
// install prefixes' (/usr/bin, /usr/local/bin, /bin, the sbin folders, ...) and the one this
// build installs into. Each with its trailing "/".
QStringList SystemProgramFolders();
// Whether Dir (with or without its trailing "/") is one of Folders, or inside one of them.
bool InProgramFolders(const QString& Dir, const QStringList& Folders);
// Whether the program folder may serve as the folder the window works in (compiles, the first
// Open dialog): not when it is one of the system's program folders or belongs to another user.
// A program run from its build tree works beside itself, as designed. An empty folder counts as
// a work folder (the current folder is used then).
bool IsWorkFolder(const QString& ProgramDir);
