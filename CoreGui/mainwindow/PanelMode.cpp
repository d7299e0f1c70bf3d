/*
 * Decides what the Laser window offers from the protocol's abilities and simple mode, and carries
 * out the parts that need real widgets. startChoices and controls only return data for a caller to
 * apply, while applySimpleChoices and foldToolBars look up widgets by object name and change them,
 * skipping names they do not find. showsOrigin is the shared rule for the placement controls, so
 * the controls that are hidden and the start mode forced in their place agree. A null protocol is
 * accepted throughout.
 */
#include "PanelMode.h"

#include "DeviceProfile.h"
#include "MainWindowTr.h"
#include "Protocol.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

namespace {

// A bool passed for visible or enabled arrives as 0 or 1. The value -1 is used by rows that decide
// only the other property.
ControlState row(const char *name, int visible, int enabled = -1)
{
    ControlState s;
    s.name = QLatin1String(name);
    s.visible = visible;
    s.enabled = enabled;
    return s;
}

} // namespace

// Builds one of four lists. A controller start mode puts its own entry first and overrides the
// stored mode with 3; start-from support adds the three ordinary modes. With neither, a single
// disabled entry remains and the mode becomes 2.
PanelMode::StartChoices PanelMode::startChoices(Protocol *p, int projectCutOrigin)
{
    StartChoices c;
    c.cutOrigin = projectCutOrigin;
    const bool controllerOrigin = p && p->HasControllerStartMode();
    if (controllerOrigin) {
        c.cutOrigin = 3;
        c.items.append({tr("Controller Setting"), 3});
    }
    if (p && p->SupportsStartFrom()) {
        c.items.append({tr("Current Position"), 0});
        c.items.append({tr("User Origin"), 1});
        c.items.append({tr("Absolute Coords"), 2});
        // List position and mode number are different things. Stored mode 1 selects index 1 in the
        // plain list, but with the controller entry in front mode 3 is selected at index 0 and
        // mode 1 sits at index 2.
        for (int k = 0; k < c.items.size(); ++k)
            if (c.items.at(k).mode == c.cutOrigin)
                c.current = k;
    } else if (!controllerOrigin) {
        c.items.append({tr("Absolute Coords"), 2});
        c.enabled = false;
        c.cutOrigin = 2;
    }
    return c;
}

ControlStates PanelMode::controls(Protocol *p, bool simple, const DeviceProfile *profile)
{
    const bool comms = p && p->AllowsComms();
    const bool galvo = p && p->IsGalvo();
    const bool files = p && p->CanSaveJobFile();
    const bool upload = p && p->HasFileStorage();
    const bool showOrigin = showsOrigin(p, simple);
    const bool full = !simple;
    // Moving the head needs a connected device that is not a galvo; the Move dock and the move
    // commands below all hang on this.
    const bool moveOK = p && !galvo && comms;
    bool disableStart = false;
    if (profile)
        profile->GetBool("DisableStart", disableStart);
    ControlStates rows;
    for (const char *name : {"cbOptimize", "cbCutSelected", "pbShowLaserPos", "pbOptimizationSettings"})
        rows << row(name, full);
    for (const char *name : {"lblStartPos", "cbCutOrigin", "lblJobOrigin", "owJobOrigin", "cbSelectionOrigin"})
        rows << row(name, showOrigin);
    // Simple mode hides the run and save buttons but leaves their enabled state to the device's
    // abilities alone.
    rows << row("pbGotoUserOrigin", p && p->SupportsUserOrigin() && showOrigin)
         << row("pbRunFile", full && files && comms, files && comms) << row("pbSaveToUFile", full && files, files)
         << row("pbSendFile", upload, upload) << row("dwMove", moveOK, moveOK);
    for (const char *name : {"pbOFrame", "pbShowLaserPos", "pbFrame", "pbPause", "pbStop"})
        rows << row(name, comms, comms);
    rows << row("dwCamera", -1, comms) << row("lsLaserStatus", comms);
    // Moving the head to the selection needs a head that moves and a connection to move it.
    // Without any device the commands stay and say that no device is selected.
    if (p) {
        rows << row("menuMove_Laser_to_Selection", -1, moveOK);
        for (const char *name :
             {"actionMove_Laser_to_Selection_Center", "actionMove_Laser_to_Upper_Left_of_Selection",
              "actionMove_Laser_to_Upper_Right_of_Selection", "actionMove_Laser_to_Lower_Left_of_Selection",
              "actionMove_Laser_to_Lower_Right_of_Selection", "actionMove_Laser_to_Top_of_Selection",
              "actionMove_Laser_to_Bottom_of_Selection", "actionMove_Laser_to_Left_of_Selection",
              "actionMove_Laser_to_Right_of_Selection", "actionMove_to_Laser_Position", "actionPosition_Laser"})
            rows << row(name, moveOK);
        rows << row("menuPrint_and_Cut", -1, comms && moveOK) << row("actionPrint_and_Cut", comms && moveOK)
             << row("actionCenter_Finder", comms && moveOK);
    }
    // Start is hidden on a device with file storage if it queues job files or the profile sets
    // DisableStart; without file storage the flag has no effect. Since upload is true only with a
    // protocol, p is not dereferenced when null.
    rows << row("pbStart", comms && !(upload && (p->QueuesJobFiles() || disableStart)))
         << row("actionRepeat_Marking", galvo, galvo) << row("menuCalibrate_Galvo_Lens", galvo, galvo)
         << row("pbHome", showOrigin && comms) << row("pbHomeAlternate", !showOrigin && !galvo);
    for (const char *name : {"actionStart_Points", "actionMirror_Across_Line", "actionDistribute_Horizontally",
                             "actionDistribute_Horizontal_Centered", "actionDistribute_Horizontal_Spaced",
                             "actionDistribute_Vertically", "actionDistribute_Vertical_Centered",
                             "actionDistribute_Vertical_Spaced", "actionAddTabs"})
        rows << row(name, full);
    return rows;
}

bool PanelMode::showsOrigin(Protocol *p, bool simple)
{
    const bool galvo = p && p->IsGalvo();
    // False for a galvo in either mode, and false in simple mode for a protocol that asks for it.
    // Otherwise true, also without a protocol.
    return !(simple && p && p->HidesOriginWhenSimple()) && !galvo;
}

void PanelMode::applySimpleChoices(QMainWindow *w, Protocol *p, bool simple)
{
    if (!w)
        return;
    for (const char *name : {"showMoveBox", "showSizeBox", "showRotateBox", "showShearBox"}) {
        auto *box = w->findChild<QAbstractButton *>(QLatin1String(name));
        if (!box)
            continue;
        // Hiding does not stop the click below from working, as click() needs an enabled button,
        // not a visible one. The isChecked test matters because a click on a checked box would
        // switch it off.
        box->setVisible(!simple);
        // A click, so the canvas takes the switch as the user's.
        if (simple && !box->isChecked())
            box->click();
    }
    // Full mode stops here, so the choices simple mode made stay as they are until the user
    // changes them.
    if (!simple)
        return;
    // Sets the state without a clicked signal, unlike the click() calls around it.
    auto setChecked = [w](const char *name, bool on) {
        if (auto *b = w->findChild<QAbstractButton *>(QLatin1String(name)))
            b->setChecked(on);
    };
    // A click: the job road reads the preference the box's slot stores, not the box.
    auto *optimize = w->findChild<QAbstractButton *>(QStringLiteral("cbOptimize"));
    if (optimize && !optimize->isChecked())
        optimize->click();
    setChecked("cbCutSelected", false);
    setChecked("pbShowLaserPos", false);
    if (!showsOrigin(p, simple))
        if (auto *origin = w->findChild<QComboBox *>(QStringLiteral("cbCutOrigin"))) {
            // The entry is found by its stored mode, not its position, because the list differs by
            // device. A list with only the controller entry has no mode 2; findData then gives -1
            // and the selection is left alone.
            const int absolute = origin->findData(2);
            if (absolute >= 0)
                origin->setCurrentIndex(absolute);
        }
}

namespace {

// Inserts the folded action before the first of its commands, or takes it out again; nothing
// when the widget is already so.
void fold(QWidget *bar, QAction *folded, QAction *before, bool simple)
{
    if (!bar || !folded)
        return;
    const bool present = bar->actions().contains(folded);
    // A null anchor makes insertAction append, so the folded action still appears when the given
    // command is not on this widget. removeAction only detaches it; the action object lives on for
    // the next fold.
    if (simple && !present)
        bar->insertAction(bar->actions().contains(before) ? before : nullptr, folded);
    else if (!simple && present)
        bar->removeAction(folded);
}

} // namespace

// Can be called repeatedly with the same mode: each group is changed only if the presence of its
// folded action disagrees with the mode.
void PanelMode::foldToolBars(QMainWindow *w, bool simple)
{
    if (!w)
        return;
    auto action = [w](const char *name) { return w->findChild<QAction *>(QLatin1String(name)); };
    auto widget = [w](const char *name) { return w->findChild<QWidget *>(QLatin1String(name)); };

    QAction *booleans = action("actionBoolean_Tools");
    QWidget *boolBar = widget("tbBoolTools");
    // contains() gives true when already folded, so in simple mode a folded bar compares equal and
    // is skipped, as is an unfolded bar in full mode.
    if (boolBar && booleans && boolBar->actions().contains(booleans) != simple) {
        fold(boolBar, booleans, action("actionUnion"), simple);
        for (const char *name : {"actionUnion", "actionSubtract", "actionIntersection"})
            if (QAction *a = action(name))
                a->setVisible(!simple);
    }

    QAction *alignment = action("actionAlignment_Tools");
    QAction *centers = action("actionAlign_Centers");
    auto *alignMenu = w->findChild<QMenu *>(QStringLiteral("menuAlign"));
    QWidget *arrangeMenu = widget("menuAlignArrange");
    QWidget *bars[] = {widget("tbArrangeLong"), widget("tbArrangement")};
    // Visibility belongs to the action and so applies on every widget that holds it. The flag
    // gathers the result of both bars and the menu, and the commands are then switched once.
    bool changed = false;
    for (QWidget *bar : bars) {
        if (bar && alignment && bar->actions().contains(alignment) != simple) {
            fold(bar, alignment, centers, simple);
            changed = true;
        }
    }
    if (arrangeMenu && alignment && arrangeMenu->actions().contains(alignment) != simple) {
        // A submenu sits in its parent menu as its menuAction, so that is the anchor here and what
        // is hidden below.
        fold(arrangeMenu, alignment, alignMenu ? alignMenu->menuAction() : nullptr, simple);
        changed = true;
    }
    if (changed) {
        if (alignMenu)
            alignMenu->menuAction()->setVisible(!simple);
        for (const char *name : {"actionAlign_Centers", "actionAlign_Left", "actionAlign_Right", "actionAlign_Top",
                                 "actionAlign_Bottom", "actionAlign_Horizontal_Centers",
                                 "actionAlign_Vertical_Centers", "actionAlign_Vertically",
                                 "actionAlign_Horizontally"})
            if (QAction *a = action(name))
                a->setVisible(!simple);
    }

    // Outside the fold checks, so the minimum height is set on every call.
    if (auto *dock = w->findChild<QDockWidget *>(QStringLiteral("dwLaser")))
        dock->setMinimumHeight(simple ? 120 : 270);
}
