// The Settings command through its service: the jog values the dialog starts from, and what the
// window is told afterwards, in order, for each kind of change.
#include "PreferencesApply.h"

#include "DialogScript.h"
#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "MoveDockView.h"
#include "Prefs.h"
#include "ProjectDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the Move dock with fixed jog values that differ from the stored ones, so a test
// can tell whether a preference was filled from the dock.
class JogValues : public MoveDockView
{
public:
    // Only the speed depends on the axis: 40 for XY and 3 for Z. Swapped or missing calls
    // therefore show up as a wrong moveJogSpeed or moveJogZSpeed.
    void jogParameters(float *distance, float *speed, float *power, bool *fromAbsoluteZero, bool zAxis) override
    {
        *distance = 7.5f;
        *speed = zAxis ? 3.0f : 40.0f;
        *power = 0.0f;
        *fromAbsoluteZero = false;
    }
    float jogSpeed() override { return 40.0f; }
    bool isJogContinuous() override { return false; }
    bool isFireChecked() override { return false; }
    void setFireChecked(bool) override {}
    bool isFiring() override { return false; }
    float firePower() override { return 0.0f; }
    void moveTarget(float *x, float *y) override { *x = *y = 0.0f; }
    void setLaserPosition(float, float, float, float, bool) override {}
    void setLaserPositionXY(float, float, bool) override {}
    void setMarkerPosition(Point2) override {}
};

// Every action callback of the context appends one line to log, so a single list comparison checks
// which parts of the window were told and in what order.
class PreferencesApplyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The display unit is global to the program, so it is set here and put back in TearDown;
        // otherwise the unit test would leak its choice into later tests.
        SetDisplayUnits(0);
        prefs.setUnits(0);
        doc.materialHeight = 3.0f;
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.title.toStdString(); };
        PreferencesApply::Context c;
        c.prefs = &prefs;
        c.dialogAvailable = [this] { return haveDialog; };
        // Logs before inDialog edits prefs in place, so "dialog" comes first in every run. An
        // empty inDialog acts as a dialog that changes nothing.
        c.runDialog = [this] {
            log << QStringLiteral("dialog");
            if (inDialog)
                inDialog(prefs);
        };
        // The callbacks read the fixture's members when they are called, so a test may flip
        // withDock, withDocument or supportShown between runs without building a new service.
        c.moveDock = [this]() -> MoveDockView * { return withDock ? &dock : nullptr; };
        c.document = [this] { return withDocument ? &doc : nullptr; };
        c.sendEvent = [this](int event) { log << QStringLiteral("event %1").arg(event); };
        c.supportHeightShown = [this] { return supportShown; };
        // A missing material height is logged as "-", which keeps "no document" apart from a
        // height of 0.000.
        c.showHeights = [this](double support, std::optional<double> material) {
            log << QStringLiteral("heights %1 %2")
                       .arg(support, 0, 'f', 3)
                       .arg(material ? QString::number(*material, 'f', 3) : QStringLiteral("-"));
        };
        c.applyFontSize = [this](float pixels) { log << QStringLiteral("font %1").arg(pixels); };
        c.restartAutoSave = [this] { log << QStringLiteral("autosave"); };
        c.fillStartFromList = [this] { log << QStringLiteral("start from"); };
        c.modeChanged = [this](bool simple) { log << (simple ? QStringLiteral("simple") : QStringLiteral("full")); };
        c.updatePaletteIcons = [this] { log << QStringLiteral("palette"); };
        c.setToolbarIconSize = [this](int step) { log << QStringLiteral("icons %1").arg(step); };
        apply = std::make_unique<PreferencesApply>(std::move(c));
    }
    void TearDown() override { SetDisplayUnits(0); }

    // What every run tells the window, with the given lines where they come.
    QStringList expectedLog(const QStringList &afterStartFrom, const QString &heights,
                            const QStringList &afterDialog = {}) const
    {
        // For the font row this gives dialog, font 16, the two events, autosave, start from,
        // icons, heights. The icon step is read from prefs after the run, so a changed size would
        // be expected as changed.
        return QStringList{QStringLiteral("dialog")} + afterDialog
               + QStringList{QStringLiteral("event %1").arg(LE_ViewChanged),
                             QStringLiteral("event %1").arg(LE_DeviceChanged), QStringLiteral("autosave"),
                             QStringLiteral("start from")}
               + afterStartFrom + QStringList{QStringLiteral("icons %1").arg(prefs.toolButtonSize), heights};
    }

    Prefs prefs;
    ProjectDocument doc;
    JogValues dock;
    DialogScript script;
    QStringList log;
    bool haveDialog = true;
    bool withDock = true;
    bool withDocument = true;
    // A number in the current display unit, not always millimetres: 12.7 with unit 0, but 0.5 for
    // the same length with unit 2.
    double supportShown = 12.7;
    std::function<void(Prefs &)> inDialog;
    // Declared last so that it is destroyed first, while the members its callbacks point to still
    // exist.
    std::unique_ptr<PreferencesApply> apply;
};

} // namespace

TEST_F(PreferencesApplyTest, WithoutTheDialogNothingHappens)
{
    haveDialog = false;
    apply->run();
    EXPECT_TRUE(log.isEmpty());
    // The dock would have given 40, so 100 proves that its values are not copied before the dialog
    // is known to be available.
    EXPECT_EQ(prefs.moveJogSpeed, 100.0f) << "the jog values stay as they were";
}

// The dialog opens on the Move dock's jog values; unchanged preferences still refresh the window.
TEST_F(PreferencesApplyTest, TheDialogStartsFromTheJogValuesAndTheWindowIsRefreshed)
{
    // The checks run inside the dialog callback, because the jog values must be in place when the
    // dialog opens, not merely after the run.
    inDialog = [](Prefs &p) {
        EXPECT_EQ(p.moveJogSpeed, 40.0f);
        EXPECT_EQ(p.moveJogZSpeed, 3.0f);
        EXPECT_EQ(p.moveJogDistance, 7.5f);
    };
    apply->run();
    EXPECT_EQ(log, expectedLog({}, QStringLiteral("heights 12.700 3.000")));
    EXPECT_TRUE(script.questions().isEmpty());

    // Without a Move dock the stored jog values stand; without a document no material height.
    withDock = false;
    withDocument = false;
    prefs.moveJogSpeed = 55.0f;
    // The earlier callback expects a speed of 40 and would fail on the 55 set here.
    inDialog = nullptr;
    log.clear();
    apply->run();
    EXPECT_EQ(prefs.moveJogSpeed, 55.0f);
    EXPECT_EQ(log, expectedLog({}, QStringLiteral("heights 12.700 -")));
}

TEST_F(PreferencesApplyTest, EachChangeReachesItsPartOfTheWindow)
{
    const struct
    {
        const char *name;
        std::function<void(Prefs &)> change;
        QStringList afterDialog;    // before the events
        QStringList afterStartFrom; // after the start-from list
        bool restartNotice;
    } rows[] = {
        {"beginner mode", [](Prefs &p) { p.simpleMode = !p.simpleMode; }, {}, {QStringLiteral("simple")}, false},
        {"palette labels", [](Prefs &p) { p.showPaletteLabels = !p.showPaletteLabels; }, {}, {QStringLiteral("palette")},
         false},
        {"font size", [](Prefs &p) { p.displayFontHeight = 16.0f; }, {QStringLiteral("font 16")}, {}, false},
        {"camera system", [](Prefs &p) { p.useDefaultCameraCapture = !p.useDefaultCameraCapture; }, {}, {}, true},
        {"mode and labels", [](Prefs &p) {
             p.simpleMode = !p.simpleMode;
             p.showPaletteLabels = !p.showPaletteLabels;
         },
         {}, {QStringLiteral("simple"), QStringLiteral("palette")}, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Prefs fresh;
        // prefs is shared by the rows, so each one starts again from the defaults. Without this,
        // the beginner row would leave simpleMode true and the last row would toggle it to false
        // and log "full".
        prefs.simpleMode = fresh.simpleMode = false;
        prefs.showPaletteLabels = fresh.showPaletteLabels;
        prefs.displayFontHeight = fresh.displayFontHeight;
        prefs.useDefaultCameraCapture = fresh.useDefaultCameraCapture;
        inDialog = r.change;
        log.clear();
        // The script keeps its questions across rows, so only the difference belongs to this row.
        const int questionsBefore = script.questions().size();
        apply->run();
        EXPECT_EQ(log, expectedLog(r.afterStartFrom, QStringLiteral("heights 12.700 3.000"), r.afterDialog));
        const int notices = script.questions().size() - questionsBefore;
        EXPECT_EQ(notices, r.restartNotice ? 1 : 0);
        // The count is tested again because last() must not be called on an empty list.
        if (r.restartNotice && notices == 1)
            EXPECT_EQ(script.questions().last().title, QStringLiteral("Camera system change"));
    }
    // Back to full mode says so as well.
    prefs.simpleMode = true;
    // Full mode is logged only on a change, so prefs is put in beginner mode directly before the
    // dialog leaves it.
    inDialog = [](Prefs &p) { p.simpleMode = false; };
    log.clear();
    apply->run();
    EXPECT_TRUE(log.contains(QStringLiteral("full")));
}

// A new unit: the display follows, the support height keeps its length and the material height
// is shown from the document in the new unit.
TEST_F(PreferencesApplyTest, AnotherUnitKeepsTheLengthsShown)
{
    doc.materialHeight = 25.4f;
    inDialog = [](Prefs &p) { p.setUnits(2); };
    apply->run();
    EXPECT_EQ(DisplayUnitsIndex, 2);
    // The heights close every run, so the last line is enough: 12.7 / 25.4 = 0.500 and 25.4 / 25.4
    // = 1.000.
    EXPECT_EQ(log.last(), QStringLiteral("heights 0.500 1.000"));

    // And back: 0.5 in shown becomes 12.7 mm.
    supportShown = 0.5;
    inDialog = [](Prefs &p) { p.setUnits(0); };
    log.clear();
    apply->run();
    EXPECT_EQ(DisplayUnitsIndex, 0);
    EXPECT_EQ(log.last(), QStringLiteral("heights 12.700 25.400"));
}
