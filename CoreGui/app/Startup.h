#pragma once

#include <functional>

class MainWindow;

// Runs once the main window is shown, inside the event loop; what it returns is not awaited, so
// a caller that wants the program to end calls QCoreApplication::quit itself.
using StartupShownHook = std::function<void(MainWindow &window)>;

// The program's run from its command line to the end of its event loop and its tear-down. The
// program's main() is one call of this; a test runs it in its own process with a hook.
int RunZentrel(int argc, char **argv, const StartupShownHook &whenShown = StartupShownHook());
