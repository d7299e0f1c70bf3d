// The window tests drive the window themselves: no device manager comes up at the first show of
// a window made without devices. A test of that prompt puts it back for its own window.
#include "MainWindow.h"

namespace {
const bool quietFirstStart = [] {
    MainWindow::firstStartDevicePrompt = nullptr;
    return true;
}();
} // namespace
