#pragma once

#include <QString>

// The program directory: the directory of the running executable, with its trailing "/".
// Set before the application object exists and emptied when the program ends.
extern QString AppDir;

// The directory of the running executable itself (not of the working directory), with a
// trailing "/". Argv0 is used only where the system cannot tell the executable's path.
QString ExecutableDir(const char* Argv0);

// Sets AppDir; a test gives the window a program directory of its own this way.
void SetAppDir(const QString& Dir);
