#pragma once

#include <csignal>

// The signal the system sends the guard of a started program when the workbench that started
// it ends (or the thread that started it: the guard then asks whether its parent is still the
// same process). Shared by the workbench, which asks for it in the started child, and by
// zarn-guard, which waits for it.
inline int GuardDeathSignal() { return SIGRTMIN + 2; }
