#pragma once

// The Mvk rig of the window tests: the program started on the sandbox's square and quit once
// the test's body has run.
#include "DialogScript.h"
#include "MainWindow.h"
#include "MvkBoardSandbox.h"
#include "Startup.h"

#include <QCoreApplication>

struct MvkWindowRig : mvk_sandbox::MvkRig
{
    using mvk_sandbox::MvkRig::MvkRig;
    template <class Body>
    void run(Body body)
    {
        char **args = argv();
        RunZentrel(box.argc(), args, [&](MainWindow &window) {
            DialogScript script;
            body(window);
            QCoreApplication::quit();
        });
    }
};
