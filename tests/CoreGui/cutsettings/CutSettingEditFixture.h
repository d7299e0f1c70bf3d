/*
 * Provides the shared ground for the cut settings editor tests: a protocol with switchable
 * capabilities, a repaint counter and a fixture that owns the editor. SetUp swaps GlobalPrefs for
 * the fixture's own preferences and sets display units to 0; TearDown destroys the editor first
 * and then puts both back. A test makes layers with layer(), passes raw pointers to open(), and
 * reaches the controls by object name through w() and its shortcuts. The layers stay owned by the
 * test and have to outlive their use by the dialog.
 */
#pragma once

#include "CutLayer.h"
#include "CutSetting.h"
#include "CutSettingEdit.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "LaserEvent.h"
#include "NamedChild.h"
#include "Prefs.h"
#include "Protocol.h"
#include "Resources.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A device that answers every capability question of the editor as set.
class CapabilityProtocol : public Protocol
{
public:
    void SetConnection(Connection *c) override { connection = c; }
    bool Start() override { return true; }
    QString DeviceTypeName() override { return type; }
    bool GetPosition(float &, float &, float &, float &) override { return false; }
    bool MoveX(float, float, float, bool) override { return true; }
    bool MoveY(float, float, float, bool) override { return true; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool Home(float) override { return true; }
    QString JobFileType() override { return QStringLiteral("Test"); }
    QStringList JobFileFilters() override { return {}; }
    int SendJob(const QByteArray &, int, bool) override { return TransferDone; }
    bool GenerateCuts(CutBuilder *, const JobParameters &, QByteArray &, bool) override { return true; }

    bool SupportsZ() override { return z; }
    bool SupportsUAxis() override { return uAxis; }
    bool SupportsConstantPowerOption() override { return constantPower; }
    bool SupportsCutThrough() override { return cutThrough; }
    bool SupportsStartEndDelays() override { return startEndPause; }
    bool SupportsDotMode() override { return dotMode; }
    bool SupportsOverscan() override { return overscan; }
    bool SupportsMinPower() override { return minPower; }
    bool SupportsFrequency() override { return frequency; }
    bool SupportsPPI() override { return ppi; }
    bool SupportsAirAssistPower() override { return airAssistPower; }
    bool SupportsAutoAirAssist() override { return autoAirAssist; }
    bool SupportsDefaultSpeed() override { return defaultSpeed; }
    bool SupportsDefaultPower() override { return defaultPower; }
    bool SupportsFloodFill() override { return floodFill; }
    bool IsGalvo() override { return galvo; }
    bool SupportsPulseWidth() override { return pulseWidth; }
    bool FinePulseWidth() override { return finePulseWidth; }
    bool PowerAdjustable() override { return powerAdjustable; }
    bool SupportsSecondLaserOption() override { return secondLaserOption; }
    bool HasSecondLaser() override { return secondLaser; }
    int LaserCount() override { return lasers; }
    int LaserMask() override { return mask; }

    // Everything on: every control of the editor is shown and stored.
    void enableAll()
    {
        // Galvo, pulse width, adjustable power and the second-laser options are not touched here;
        // a test that needs them sets them itself.
        z = uAxis = constantPower = cutThrough = startEndPause = dotMode = overscan = minPower = true;
        frequency = ppi = airAssistPower = autoAirAssist = defaultSpeed = defaultPower = floodFill = true;
        lasers = 2;
        // Two lasers, so the two lowest bits of the mask are set: 1 + 2 = 3.
        mask = 3;
    }

    QString type = QStringLiteral("Test");
    bool z = false, uAxis = false, constantPower = false, cutThrough = false, startEndPause = false;
    bool dotMode = false, overscan = false, minPower = false, frequency = false, ppi = false;
    bool airAssistPower = false, autoAirAssist = false, defaultSpeed = false, defaultPower = false;
    // Flood fill and adjustable power are the capabilities that start out on; a test for their
    // absence has to switch them off.
    bool floodFill = true;
    bool galvo = false;
    bool pulseWidth = false;
    bool finePulseWidth = false;
    bool powerAdjustable = true;
    bool secondLaserOption = false;
    bool secondLaser = false;
    int lasers = 1;
    int mask = 1;
};

// Sets a box as a user's typing would end: the value, then editing finished.
inline void typeAndFinish(QDoubleSpinBox *box, double value)
{
    box->setValue(value);
    // setValue() from code does not emit editingFinished, so handlers bound to that signal run
    // only because it is sent here.
    emit box->editingFinished();
}

// The image interval a DPI of 254 shows in each display unit (inches in 2 and 3; 4 and 5 keep
// millimetres for intervals).
struct ImageIntervalRow
{
    int units;
    double interval;
};
// One inch is 25.4 mm, so 254 DPI gives 25.4 / 254 = 0.1 mm, and 0.1 / 25.4 in the inch units.
constexpr ImageIntervalRow imageIntervalRows[] = {
    {0, 0.1}, {1, 0.1}, {2, 0.1 / 25.4}, {3, 0.1 / 25.4}, {4, 0.1}, {5, 0.1},
};

// Stands in for the main window: counts the repaints the editor asks for.
class Repaints : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == LE_Repaint) {
            ++count;
            // Returning true marks the repaint as handled; other events take the normal QObject
            // path.
            return true;
        }
        return QObject::event(e);
    }
    int count = 0;
};

// An editor under test with its preferences, display units and a script for its questions.
class CutSettingEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Turns a question the script reports as unexpected into a test failure. ADD_FAILURE does
        // not stop the test, so the later checks still run.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << q.kind.toStdString() << ": " << q.title.toStdString();
        };
        RegisterResources();
        previousPrefs = GlobalPrefs;
        GlobalPrefs = &prefs;
        SetDisplayUnits(0);
    }
    void TearDown() override
    {
        // The editor was built on the fixture's preferences, so it goes before the global pointer
        // is changed back.
        dialog.reset();
        GlobalPrefs = previousPrefs;
        SetDisplayUnits(0);
    }

    CutSettingEdit &open(QVector<CutSetting *> layers, int index, Protocol *protocol)
    {
        // A second call replaces the editor: the new one is constructed first, then the assignment
        // destroys the old one. Pointers to controls of the earlier dialog are invalid from then
        // on.
        dialog = std::make_unique<CutSettingEdit>(&prefs);
        dialog->setLayers(layers, index, protocol);
        return *dialog;
    }

    // Takes the editor as a plain QObject so the same lookup serves the line-laser and the galvo
    // editor.
    template <typename T>
    static T *childOf(const QObject *editor, const char *name)
    {
        return namedChild<T>(editor, name);
    }
    template <typename T>
    T *w(const char *name)
    {
        return childOf<T>(dialog.get(), name);
    }
    // In either editor: DPI and image interval follow each other in every display unit, and so
    // do lines per inch and the line interval.
    void checkLinkedIntervals(const std::function<CutSettingEditBase &(CutSetting *)> &openEditor)
    {
        for (const auto &r : imageIntervalRows) {
            SCOPED_TRACE(r.units);
            SetDisplayUnits(r.units);
            auto s = layer(1, 4);
            // Starts away from 254, so that setting 254 below is a real change; a spin box emits
            // nothing when its value stays the same.
            s->dpi = 300.0f;
            CutSettingEditBase &editor = openEditor(s.get());
            childOf<QSpinBox>(&editor, "sbImgDPI")->setValue(254);
            EXPECT_NEAR(childOf<QDoubleSpinBox>(&editor, "sbImgInterval")->value(), r.interval, 1e-6);
            // The box takes display units. Units 4 and 5 show intervals in millimetres, so 0.3
            // goes in unscaled there; elsewhere DistanceScale converts it.
            const double scale = r.units == 4 || r.units == 5 ? 1.0 : DistanceScale;
            childOf<QDoubleSpinBox>(&editor, "sbImgInterval")->setValue(0.3 * scale);
            // The box holds whole numbers: 25.4 / 0.3 = 84.67 becomes 85, and OK stores that
            // rounded value rather than the exact one.
            EXPECT_EQ(childOf<QSpinBox>(&editor, "sbImgDPI")->value(), 85) << "84.67 rounded";
            childOf<QDialogButtonBox>(&editor, "buttonBox")->button(QDialogButtonBox::Ok)->click();
            EXPECT_FLOAT_EQ(editor.cutSettings[0].dpi, 85.0f);
        }
        SetDisplayUnits(0);
        auto fill = layer(1, 1);
        CutSettingEditBase &editor = openEditor(fill.get());
        // 25.4 / 127 = 0.2 mm one way, and 25.4 / 0.05 = 508 lines per inch the other way.
        childOf<QDoubleSpinBox>(&editor, "sbLinesPerInch")->setValue(127.0);
        EXPECT_NEAR(childOf<QDoubleSpinBox>(&editor, "sbInterval")->value(), 0.2, 1e-9);
        childOf<QDoubleSpinBox>(&editor, "sbInterval")->setValue(0.05);
        EXPECT_NEAR(childOf<QDoubleSpinBox>(&editor, "sbLinesPerInch")->value(), 508.0, 1e-9);
    }

    // Not hidden by the editor itself (pages and tabs not shown aside).
    bool shown(const char *name) { return !w<QWidget>(name)->isHidden(); }
    QDoubleSpinBox *dbox(const char *name) { return w<QDoubleSpinBox>(name); }
    QSpinBox *ibox(const char *name) { return w<QSpinBox>(name); }
    QTabBar *tabs() { return w<QTabBar>("tabCuts"); }
    void pressOk() { w<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    void pressCancel() { w<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel)->click(); }
    QStringList tabTexts()
    {
        QStringList texts;
        for (int i = 0; i < tabs()->count(); ++i)
            texts << tabs()->tabText(i);
        return texts;
    }

public:
    // A stand-alone layer on palette slot `slot`.
    static std::unique_ptr<CutSetting> layer(int slot, int type = 0)
    {
        auto s = std::make_unique<CutSetting>();
        // The slot also sets the red part of the colour, ten times its number, so slots up to 25
        // stay within QColor's limit of 255.
        s->setLayer(new CutLayer(slot, QColor(10 * slot, 20, 30), 1, true));
        // Padded to two digits: slot 7 gives "C07".
        s->name = QStringLiteral("C%1").arg(slot, 2, 10, QLatin1Char('0'));
        s->subLayers.first().type = type;
        return s;
    }

protected:
    DialogScript script;
    Prefs prefs;
    Prefs *previousPrefs = nullptr;
    std::unique_ptr<CutSettingEdit> dialog;
};
