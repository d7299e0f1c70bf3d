/*
 * Supplies the common ground for tests of dialogs that cut, preview or frame a pattern. The dialog
 * under test calls the recording host as its PatternOutputHost, and the test reads the recorded
 * lists afterwards. The fixture points GlobalPrefs at its own Prefs object, so the flags stored
 * with a job are those in force at the moment of the call. The pointer and the bed size are
 * process-wide, so they are saved before a test and put back after it.
 */
#pragma once

#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "PatternOutputHost.h"
#include "Point2.h"
#include "Prefs.h"
#include "Rect2.h"
#include "WorkArea.h"

#include <QVector>

#include <gtest/gtest.h>

// The window's job output as the test dialogs see it: records each hand-over with the state
// of the preferences and check boxes at that moment.
class RecordingOutputHost : public PatternOutputHost
{
public:
    struct Output
    {
        int mode = -1;
        int shapeCount = 0;
        Rect2 bounds;
        // Without GlobalPrefs the three preference flags keep these defaults, so a recorded true
        // does not prove that a preference was on.
        bool optimize = true;
        bool showPosition = true;
        bool simple = true;
        bool cutSelected = true;
        bool optimizeChecked = true;
        QWidget *previewParent = nullptr;
    };
    struct Frame
    {
        Rect2 jobBounds;
        Rect2 frameRect;
        float speed = -1.0f;
        float power = -1.0f;
        bool fire = true;
    };

    bool outputShapes(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode,
                      QWidget *previewParent = nullptr) override
    {
        Output o;
        o.mode = mode;
        o.previewParent = previewParent;
        o.shapeCount = shapes.size();
        o.bounds = bounds;
        // The flags are copied during the call, because a dialog that changes them just for the
        // job may put them back once it returns.
        if (GlobalPrefs) {
            o.optimize = GlobalPrefs->optimizeOptimizeCuts;
            o.showPosition = GlobalPrefs->showLaserPosition;
            o.simple = GlobalPrefs->simpleMode;
        }
        o.cutSelected = cutSelected;
        o.optimizeChecked = optimizeChecked;
        outputs.append(o);
        return true;
    }
    bool frameBounds(const Rect2 &jobBounds, const Rect2 &frameRect, float speed, float powerPct,
                     bool fireAfterwards) override
    {
        frames.append({jobBounds, frameRect, speed, powerPct, fireAfterwards});
        return true;
    }
    bool setCutSelected(bool on) override
    {
        ++cutSelectedCalls;
        // Handing back the old state lets a caller restore it. From the initial true, passing
        // false returns true; passing that true back restores the state and leaves
        // cutSelectedCalls at 2.
        const bool was = cutSelected;
        cutSelected = on;
        return was;
    }
    bool setOptimizeChecked(bool on) override
    {
        const bool was = optimizeChecked;
        optimizeChecked = on;
        return was;
    }
    void frameShapesAdvanced(QWidget *, const QVector<Shape *> &shapes, bool *startRequested,
                             Point2 *offset) override
    {
        // A test sets the answer beforehand in advancedStart and advancedOffset. Both pointers are
        // written unconditionally, so the caller has to pass valid ones.
        advancedFrames.append(shapes.size());
        *startRequested = advancedStart;
        *offset = advancedOffset;
    }
    int startFromMode() const override { return startMode; }

    QVector<Output> outputs;
    QVector<Frame> frames;
    // The galvo framing dialog: shape counts it was given, and its answer.
    QVector<int> advancedFrames;
    bool advancedStart = false;
    Point2 advancedOffset{0.0f, 0.0f};
    int startMode = 2;
    bool cutSelected = true;
    bool optimizeChecked = true;
    int cutSelectedCalls = 0;
};

// A 400 x 300 mm bed, millimetre display, preferences of their own and a message script that
// fails the test on any question it did not expect.
class PatternDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousPrefs = GlobalPrefs;
        GlobalPrefs = &prefs;
        prefs.optimizeOptimizeCuts = true;
        prefs.showLaserPosition = true;
        prefs.simpleMode = false;
        WorkArea &area = WorkArea::instance();
        oldWidth = area.width;
        oldHeight = area.height;
        area.width = 400.0f;
        area.height = 300.0f;
        SetDisplayUnits(0);
        // ADD_FAILURE marks the test as failed but lets it run on, so later checks still report.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
        };
    }
    void TearDown() override
    {
        SetDisplayUnits(0);
        WorkArea::instance().width = oldWidth;
        WorkArea::instance().height = oldHeight;
        GlobalPrefs = previousPrefs;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const DialogScript::Question &q : script.questions())
            out << q.title;
        return out;
    }

    // GlobalPrefs points here from SetUp to TearDown, so the dialog and the host see the same
    // values.
    Prefs prefs;
    Prefs *previousPrefs = nullptr;
    float oldWidth = 0.0f;
    float oldHeight = 0.0f;
    DeviceProfile device;
    RecordingOutputHost host;
    DialogScript script;
};
