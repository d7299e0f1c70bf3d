#pragma once

#include "DeviceWindowFixture.h"

#include "FakeJobProtocol.h"

#include <functional>
#include <string>
#include <vector>

class CutLibraryWidget;
class DialogSurvey;

// A machine type the docks are laid out for, and dialogs its docks' buttons must open.
struct DockMachine
{
    const char *type;
    std::vector<const char *> dialogs;
};
// "Console" or "Galvo", after the machine's type.
std::string dockMachineName(const testing::TestParamInfo<DockMachine> &info);

// The real window with a machine of the test's types ("Window Fits Console", with a console;
// "Window Fits Galvo Head", a galvo head from the start; "Window Fits Galvo", made a galvo once
// chosen), and the roads to every dialog its menus and its docks' buttons open.
class EveryDialogWindowTest : public DeviceWindowTest
{
protected:
    void TearDown() override;

    // The window shown with a machine of the type and a 40 x 20 mm rectangle on the bed, in
    // layer 1; null when the machine was not made or the window not shown.
    FakeJobProtocol *showWithRectangle(const QString &type);
    FakeJobProtocol *chooseGalvo();
    // The layers listed, the first chosen, as the library's buttons act on it, and the cut
    // library dock shown with an empty library.
    CutLibraryWidget *showLibraryForTheLayer();
    // Select All, which the commands that act on a selection need.
    void selectAll();

    // The editors opened from the window's own controls (a double-click on a layer, the device
    // list, the preview) and every menu command but those that end or start a program, go to
    // the network or turn the debug log on. beforePreview runs just ahead of the preview.
    void surveyWindowCommands(DialogSurvey &survey, const std::function<void()> &beforePreview = {});
    // The cut library given an entry of the layer, saved to libraryFile as the user does, so that
    // its editor and the merge of its file open; then every enabled button of every dock pressed
    // but those that move or fire the head, run a job or a machine's file, change a running job,
    // run a macro or search the network; and each macro button right-clicked. The names of the
    // buttons pressed go to pressed.
    void surveyDockButtons(DialogSurvey &survey, const QString &libraryFile, QStringList *pressed);
};
