/*
 * Runs the preferences dialog and brings the window into line with the result. Values shown in the
 * old display units are collected first, then the dialog runs, then the new units are set and the
 * dependent parts refreshed. Some refreshes happen only if their preference changed, the others
 * every time. The unit scales are shared globals, which is why the order matters.
 */
#include "PreferencesApply.h"

#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "LaunchCommands.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "MoveDockView.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "Version.h"

PreferencesApply::PreferencesApply(Context context) : m_ctx(std::move(context)) {}

// Needs non-null prefs, which run() has checked, and scales that still match what the dock shows.
void PreferencesApply::readJogValues()
{
    MoveDockView *dock = m_ctx.moveDock ? m_ctx.moveDock() : nullptr;
    if (!dock)
        return;
    float distance = 0, speed = 0, zSpeed = 0, power = 0;
    bool absolute = false;
    dock->jogParameters(&distance, &speed, &power, &absolute, false);
    dock->jogParameters(&distance, &zSpeed, &power, &absolute, true);
    // The dock shows two decimals: a value it shows unchanged keeps the stored one, so that a
    // change of units does not store the rounded inch figure back as millimetres.
    auto take = [](float &stored, float fromDock, float displayScale) {
        // Example with a scale of 0.03937 (inches): a stored 10 mm shows as 0.39, which reads back
        // as about 9.91 mm. Both round to 39, so 10 is kept. An entry of 0.40 gives 40 and is
        // stored.
        if (qRound(double(fromDock) * displayScale * 100.0) != qRound(double(stored) * displayScale * 100.0))
            stored = fromDock;
    };
    take(m_ctx.prefs->moveJogSpeed, speed, SpeedScale);
    take(m_ctx.prefs->moveJogZSpeed, zSpeed, SpeedScale);
    take(m_ctx.prefs->moveJogDistance, distance, DistanceScale);
}

void PreferencesApply::run()
{
    Prefs *prefs = m_ctx.prefs;
    if (!prefs || !m_ctx.dialogAvailable || !m_ctx.dialogAvailable())
        return;
    // Must precede the dialog and SetDisplayUnits, as the comparison uses the scales the boxes
    // were filled with.
    readJogValues();
    const double supportShown = m_ctx.supportHeightShown ? m_ctx.supportHeightShown() : 0.0;
    // Copied because SetDisplayUnits replaces the scale, and the support height read above is
    // still in the old unit.
    const float oldDistanceScale = DistanceScale;
    const bool simpleBefore = prefs->simpleMode;
    const bool cameraBefore = prefs->useDefaultCameraCapture;
    const bool labelsBefore = prefs->showPaletteLabels;
    const float fontBefore = prefs->displayFontHeight;

    if (m_ctx.runDialog)
        m_ctx.runDialog();

    // No result of the dialog is looked at, so this and the unconditional refreshes run however it
    // was closed.
    SetDisplayUnits(prefs->units());
    if (prefs->displayFontHeight != fontBefore && m_ctx.applyFontSize)
        m_ctx.applyFontSize(prefs->displayFontHeight);
    if (m_ctx.sendEvent) {
        m_ctx.sendEvent(LE_ViewChanged);
        m_ctx.sendEvent(LE_DeviceChanged);
    }
    if (m_ctx.restartAutoSave)
        m_ctx.restartAutoSave();
    if (m_ctx.fillStartFromList)
        m_ctx.fillStartFromList();
    if (prefs->simpleMode != simpleBefore && m_ctx.modeChanged)
        m_ctx.modeChanged(prefs->simpleMode);
    // This choice is only announced, not applied, since it takes effect at the next start.
    if (prefs->useDefaultCameraCapture != cameraBefore)
        ShowInfoMessage(tr("Camera system change"),
                        tr("The camera system change will not take effect until you restart %1")
                            .arg(QLatin1String(ProductName)),
                        false, true, m_ctx.parent);
    if (prefs->showPaletteLabels != labelsBefore && m_ctx.updatePaletteIcons)
        m_ctx.updatePaletteIcons();
    if (m_ctx.setToolbarIconSize)
        m_ctx.setToolbarIconSize(prefs->toolButtonSize);
    // The support height keeps its length in the new unit.
    const ProjectDocument *document = m_ctx.document ? m_ctx.document() : nullptr;
    // Stays empty without a document, which keeps a missing height distinct from a height of zero.
    std::optional<double> material;
    if (document)
        material = double(document->materialHeight * DistanceScale);
    // The material height comes from the document and only needs the new scale, while the support
    // height comes from the display and needs both scales.
    if (m_ctx.showHeights)
        m_ctx.showHeights(LaunchCommands::convertShownLength(supportShown, oldDistanceScale, DistanceScale), material);
}
