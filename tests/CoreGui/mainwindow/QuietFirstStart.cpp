// The window tests drive the window themselves: no device manager comes up at the first show of
// a window made without devices, and no automatic update check goes out. A test of either puts
// it back for its own window.
#include "MainWindow.h"

namespace {
const bool quietFirstStart = [] {
    MainWindow::firstStartDevicePrompt = nullptr;
    MainWindow::automaticUpdateChecks = false;
    return true;
}();
} // namespace
