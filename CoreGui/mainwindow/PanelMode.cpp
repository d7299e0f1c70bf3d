#include "PanelMode.h"

#include "Protocol.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

ControlState row(const char *name, int visible, int enabled = -1)
{
    ControlState s;
    s.name = QLatin1String(name);
    s.visible = visible;
    s.enabled = enabled;
    return s;
}

} // namespace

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

ControlStates PanelMode::controls(Protocol *p, bool simple)
{
    const bool comms = p && p->AllowsComms();
    const bool galvo = p && p->IsGalvo();
    const bool files = p && p->CanSaveJobFile();
    const bool upload = p && p->HasFileStorage();
    const QString type = p ? p->DeviceTypeName() : QString();
    const bool showOrigin = !(simple && type.startsWith(QLatin1String("Kivlaser"))) && !galvo;
    const bool full = !simple;
    const bool moveOK = p && !galvo && comms;
    ControlStates rows;
    for (const char *name : {"cbOptimize", "cbCutSelected", "pbShowLaserPos", "pbOptimizationSettings"})
        rows << row(name, full);
    for (const char *name : {"lblStartPos", "cbCutOrigin", "lblJobOrigin", "owJobOrigin", "cbSelectionOrigin"})
        rows << row(name, showOrigin);
    rows << row("pbGotoUserOrigin", p && p->SupportsUserOrigin() && showOrigin)
         << row("pbRunFile", full && files && comms, files && comms) << row("pbSaveToUFile", full && files, files)
         << row("pbSendFile", upload, upload) << row("dwMove", moveOK, moveOK);
    for (const char *name : {"pbOFrame", "pbShowLaserPos", "pbFrame", "pbPause", "pbStop"})
        rows << row(name, comms, comms);
    rows << row("pbStart", comms && !(upload && type == QLatin1String("Kivlaser Pro")))
         << row("actionRepeat_Marking", galvo, galvo) << row("pbHome", showOrigin && comms)
         << row("pbHomeAlternate", !showOrigin && !galvo);
    return rows;
}
