/*
 * Tests the controller settings dialog against an in-memory protocol, together with its settings
 * files, automatic backups and calibration. Opening reads the controller from the event loop;
 * edits then change only the dialog's current values, and a write sends the differences and makes
 * them the controller's values. The dialog thus keeps two maps, and most checks compare them with
 * each other or with the protocol's record of reads and writes. The fixture owns the protocol and
 * preferences, so it must be declared before the dialog. Modal questions are answered by a script
 * that has to be set up before the action that raises them.
 */
#include "MachineSettings.h"

#include "AppFolders.h"
#include "BackupHandler.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "MachineBackupHandler.h"
#include "MachineSettingsFile.h"
#include "KeyboardModifiers.h"
#include "Prefs.h"
#include "PropertyBrowser.h"
#include "Protocol_Dummy.h"
#include "Resources.h"
#include "WheelTurn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTest>
#include <QScrollBar>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A controller whose parameter memory is a map; every write is kept.
class TableProtocol : public Protocol_Dummy
{
public:
    bool HasSettingsTable() override { return true; }
    void SettingsTable(QVector<MachineSetting> &rows) override { rows = table; }
    // Counts the attempt before it can fail, so tests can also see reads that gave no answer. On
    // failure the caller's map is left as it was.
    bool ReadSettings(QMap<int, QVariant> &v) override
    {
        ++reads;
        if (!readOk)
            return false;
        v = memory;
        return true;
    }
    // Every attempt is recorded, but memory takes the values only on success. Only the given ids
    // are replaced, so a write of two changed settings leaves the others in place.
    bool WriteSettings(const QMap<int, QVariant> &v) override
    {
        writes.append(v);
        if (writeOk)
            for (auto it = v.constBegin(); it != v.constEnd(); ++it)
                memory.insert(it.key(), it.value());
        return writeOk;
    }
    // Filling the axis map is all a test needs to do to turn calibration on.
    bool SupportsAxisCalibration() override { return !axes.isEmpty(); }
    QMap<QString, quint16> AxisMap(const QMap<int, QVariant> &) override { return axes; }
    bool CalibrationDivides() override { return divides; }

    // Describes the rows; the memory below holds the values. A row whose id is missing from memory
    // counts as not reported by the controller.
    QVector<MachineSetting> table;
    QMap<int, QVariant> memory;
    // One map for each call to WriteSettings, including failed and empty ones.
    QVector<QMap<int, QVariant>> writes;
    bool readOk = true;
    bool writeOk = true;
    int reads = 0;
    // Maps an axis name to the id of the setting that calibration adjusts for it.
    QMap<QString, quint16> axes;
    bool divides = false;
};

// Builds one table row. Groups, switches and text have no range, so both limits may stay at zero
// for them.
MachineSetting row(int id, const char *name, int kind, double lo = 0, double hi = 0, int decimals = 0)
{
    MachineSetting s;
    s.id = id;
    s.name = QString::fromLatin1(name);
    s.kind = kind;
    s.minimum = lo;
    s.maximum = hi;
    s.decimals = decimals;
    return s;
}

// Two plain groups, a vendor group with an axis sub-group, every kind of row.
TableProtocol *controller()
{
    // The caller takes ownership; the fixture puts the result straight into its unique_ptr.
    auto *p = new TableProtocol;
    MachineSetting choice = row(0x0010, "Laser Mode", MachineSetting::Enum);
    choice.choices = {{0, "Off"}, {8, "Eight"}, {16, "Sixteen"}};
    // Order gives the structure: rows belong to the group row before them. A group with id 0 is a
    // plain one, -2 marks the vendor group and -1 a sub-group within it. The id 0x2260001 is 0x226
    // shifted left by 16 bits plus 1, which ties that switch to register 0x0226.
    p->table = {
        row(0, "General", MachineSetting::Group),
        row(0x0001, "Homing", MachineSetting::Bool),
        row(0x0002, "Step pulse", MachineSetting::Int, 0, 10),
        row(0x0003, "Max speed", MachineSetting::Double, 0, 1000, 3),
        choice,
        row(0x0005, "Firmware", MachineSetting::Text),
        row(0x0006, "Not reported", MachineSetting::Int, 0, 100),
        row(-2, "Vendor Settings", MachineSetting::Group),
        row(0x0226, "Axis register", MachineSetting::Int, 0, 65535),
        row(-1, "X Axis Settings", MachineSetting::Group),
        row(0x2260001, "X Homing Direction", MachineSetting::Bool),
    };
    // Some values are awkward on purpose: 50 exceeds the limit of 10 for the step pulse, 99
    // matches no laser mode, and 0x0006 is missing so that its row counts as not reported.
    p->memory = {{0x0001, true},   {0x0002, 50},      {0x0003, 123.456}, {0x0010, 99},
                 {0x0005, "1.1h"}, {0x0226, 0x0200}, {0x2260001, false}};
    return p;
}

// Holds what the dialog points to. Tests declare the dialog after the fixture, so it is destroyed
// first, while the protocol, preferences and flag are still alive.
struct Fixture
{
    Fixture()
    {
        GlobalPrefs = &prefs;
        protocol.reset(controller());
    }
    // The global pointer refers to a member, so it must not stay set once the fixture is gone.
    ~Fixture() { GlobalPrefs = nullptr; }

    // The dialog as the window opens it: its first read runs from the event loop.
    std::unique_ptr<MachineSettings> open()
    {
        auto d = std::make_unique<MachineSettings>();
        d->setProtocol(protocol.get());
        d->setVendorWarningPending(&vendorWarningPending);
        d->setPrefs(&prefs);
        // Runs the read that the dialog has queued. The protocol and the warning flag are set
        // before this, since the read needs the one and laying out the vendor group the other.
        QCoreApplication::processEvents();
        return d;
    }
    static QtTreePropertyBrowser *browser(MachineSettings &d)
    {
        return d.findChild<QtTreePropertyBrowser *>(QStringLiteral("widget"));
    }
    static QString status(MachineSettings &d)
    {
        return d.findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
    }
    // The browser item of the first property with this label.
    static QtBrowserItem *item(MachineSettings &d, const QString &label)
    {
        // Goes through the tree level by level, so with equal labels the one nearest the top wins.
        // Returns null when no row has the label, which tests use to show that a row is absent.
        QList<QtBrowserItem *> todo = browser(d)->topLevelItems();
        while (!todo.isEmpty()) {
            QtBrowserItem *b = todo.takeFirst();
            if (b->property()->propertyName() == label)
                return b;
            todo += b->children();
        }
        return nullptr;
    }
    template <class T>
    static T *editor(MachineSettings &d, const QString &label)
    {
        // The cast gives null if the row's editor is of another kind, so asking for the expected
        // widget type also checks which editor the row got.
        return qobject_cast<T *>(browser(d)->editorOf(item(d, label)));
    }

    Prefs prefs;
    // The window's flag for the run.
    bool vendorWarningPending = true;
    // Owned here and only lent to the dialog.
    std::unique_ptr<TableProtocol> protocol;
};

// The switch pictures are scaled once, at the first boolean row: the program's pictures are
// there before any test makes one.
const bool switchPicturesRegistered = RegisterResources();

} // namespace

// Looks at single pixels of the switch icons, since the icon is the only sign of the value.
// "Homing" is reported as true and "X Homing Direction" as false, which gives one switch of each
// kind.
TEST(MachineSettings, BooleanRowsShowTheProgramsSwitches)
{
    ASSERT_TRUE(switchPicturesRegistered);
    Fixture f;
    auto d = f.open();
    auto *homing = Fixture::editor<QCheckBox>(*d, "Homing");
    auto *direction = Fixture::editor<QCheckBox>(*d, "X Homing Direction");
    ASSERT_NE(homing, nullptr);
    ASSERT_NE(direction, nullptr);
    auto shown = [](QCheckBox *box) {
        // Rendering at a fixed 16 by 16 in ARGB makes the pixel positions below meaningful and
        // keeps the alpha channel for the check of the corners.
        return box->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // The switch's lever, left of the knob when on, right of it when off; the knob is white.
    auto green = [](QRgb p) { return qAlpha(p) == 255 && qGreen(p) > qRed(p) + 80; };
    // Asks for an opaque pixel with a clear lead of 80 over the other colour, so smoothing from
    // the scaling does not upset the result.
    auto red = [](QRgb p) { return qAlpha(p) == 255 && qRed(p) > qGreen(p) + 80; };
    auto white = [](QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; };
    const QImage on = shown(homing);
    ASSERT_EQ(on.size(), QSize(16, 16));
    EXPECT_TRUE(green(on.pixel(4, 8)));
    EXPECT_TRUE(white(on.pixel(12, 8)));
    EXPECT_EQ(qAlpha(on.pixel(0, 0)), 0) << "transparent round the switch";
    const QImage off = shown(direction);
    EXPECT_TRUE(red(off.pixel(12, 8)));
    EXPECT_TRUE(white(off.pixel(4, 8)));
    EXPECT_EQ(qAlpha(off.pixel(15, 0)), 0);

    direction->setChecked(true);
    EXPECT_TRUE(green(shown(direction).pixel(4, 8))) << "the switch follows the value";
}

TEST(MachineSettings, OpeningReadsAndLaysTheTableOut)
{
    Fixture f;
    auto d = f.open();
    EXPECT_EQ(f.protocol->reads, 1) << "no button press needed";
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings read successfully"));

    // Groups stay even when empty of reported rows; an unreported row is left out.
    QtBrowserItem *general = Fixture::item(*d, "General");
    ASSERT_NE(general, nullptr);
    // The group has six rows in the table, and the one that is not reported is left out.
    EXPECT_EQ(general->children().size(), 5);
    EXPECT_EQ(Fixture::item(*d, "Not reported"), nullptr);
    QtBrowserItem *vendor = Fixture::item(*d, "Vendor Settings");
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->parent(), nullptr);
    QtBrowserItem *axis = Fixture::item(*d, "X Axis Settings");
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->parent(), vendor) << "a -1 group sits under the vendor group";
    EXPECT_EQ(Fixture::item(*d, "X Homing Direction")->parent(), axis);
    EXPECT_FALSE(Fixture::browser(*d)->isExpanded(vendor)) << "closed until the warning is accepted";

    // Shown clamped to the row's limits, held as the controller has it.
    EXPECT_EQ(Fixture::editor<QSpinBox>(*d, "Step pulse")->value(), 10);
    EXPECT_EQ(d->currentValues().value(0x0002).toInt(), 50);
    // Clamping 50 to 10 for display must not count as an edit; otherwise merely opening the dialog
    // would offer to write 10 to the controller.
    EXPECT_FALSE(d->hasChanges());
    EXPECT_EQ(Fixture::editor<QDoubleSpinBox>(*d, "Max speed")->decimals(), 3);
    // A value matching no choice shows the first one and stays as read.
    EXPECT_EQ(Fixture::editor<QComboBox>(*d, "Laser Mode")->currentIndex(), 0);
    EXPECT_EQ(d->currentValues().value(0x0010).toInt(), 99);
    EXPECT_TRUE(Fixture::editor<QLineEdit>(*d, "Firmware")->isReadOnly());
}

// A failed read and a read with nothing to show must both leave the dialog empty, but with
// different messages, so the user can tell a broken connection from a controller without settings.
TEST(MachineSettings, ReadFailuresLeaveAnEmptyTreeAndSaySo)
{
    struct Case
    {
        const char *name;
        bool readOk;
        bool emptyTable;
        bool emptyValues;
        const char *status;
    };
    const Case cases[] = {
        {"no answer", false, false, false, "Communication with controller failed"},
        {"no table", true, true, false, "No controller settings returned"},
        {"no values", true, false, true, "No controller settings returned"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.protocol->readOk = c.readOk;
        if (c.emptyTable)
            f.protocol->table.clear();
        if (c.emptyValues)
            f.protocol->memory.clear();
        auto d = f.open();
        EXPECT_EQ(Fixture::status(*d), QString::fromLatin1(c.status));
        EXPECT_TRUE(Fixture::browser(*d)->topLevelItems().isEmpty());
        // No values may be kept either, since a later write compares against them.
        EXPECT_TRUE(d->valuesInController().isEmpty());
    }
}

TEST(MachineSettings, EditsAreStoredAsControllerValuesAndWrittenWithTheirRegister)
{
    Fixture f;
    auto d = f.open();
    // A choice stores the choice's value, not its position.
    Fixture::editor<QComboBox>(*d, "Laser Mode")->setCurrentIndex(1);
    EXPECT_EQ(d->currentValues().value(0x0010).toInt(), 8);
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings changed"));
    // A bit of a register word takes the whole word with it.
    Fixture::editor<QCheckBox>(*d, "X Homing Direction")->setChecked(true);
    d->findChild<QPushButton *>(QStringLiteral("pbWrite"))->click();
    ASSERT_EQ(f.protocol->writes.size(), 1);
    const QMap<int, QVariant> w = f.protocol->writes.first();
    // The map's keys come sorted. Only two settings were edited; 0x0226 is there because the
    // switch is part of that register.
    EXPECT_EQ(w.keys(), (QList<int>{0x0010, 0x0226, 0x2260001}));
    EXPECT_EQ(w.value(0x0010).toInt(), 8);
    // The register goes out with the value that was read, 0x0200, while the new state of the
    // switch travels under its own id.
    EXPECT_EQ(w.value(0x0226).toInt(), 0x0200);
    EXPECT_TRUE(w.value(0x2260001).toBool());
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings written successfully"));
    EXPECT_FALSE(d->hasChanges());
    // After a successful write the sent values become the reference for the next comparison, which
    // is why hasChanges() is false again.
    EXPECT_EQ(d->valuesInController().value(0x0010).toInt(), 8);

    // Nothing changed: the write still goes, with an empty map.
    d->findChild<QPushButton *>(QStringLiteral("pbWrite"))->click();
    ASSERT_EQ(f.protocol->writes.size(), 2);
    EXPECT_TRUE(f.protocol->writes.last().isEmpty());
}

// A write that fails must leave the reference values as they were, so the edit still counts as a
// change and goes out again with the next click.
TEST(MachineSettings, AFailedWriteKeepsTheChangesForTheNextTry)
{
    Fixture f;
    auto d = f.open();
    f.protocol->writeOk = false;
    Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(7);
    d->findChild<QPushButton *>(QStringLiteral("pbWrite"))->click();
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings failed to write"));
    EXPECT_TRUE(d->hasChanges());
    EXPECT_EQ(d->valuesInController().value(0x0002).toInt(), 50);
    f.protocol->writeOk = true;
    d->findChild<QPushButton *>(QStringLiteral("pbWrite"))->click();
    ASSERT_EQ(f.protocol->writes.size(), 2);
    EXPECT_EQ(f.protocol->writes.last().value(0x0002).toInt(), 7);
}

// The memory still holds 50, so after the second read the edit to 3 is gone and the field again
// shows 50 clamped to 10.
TEST(MachineSettings, ASecondReadDropsUnsavedEdits)
{
    Fixture f;
    auto d = f.open();
    Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(3);
    d->findChild<QPushButton *>(QStringLiteral("pbRead"))->click();
    EXPECT_FALSE(d->hasChanges());
    EXPECT_EQ(d->currentValues().value(0x0002).toInt(), 50);
    EXPECT_EQ(Fixture::editor<QSpinBox>(*d, "Step pulse")->value(), 10);
}

TEST(MachineSettings, OkWithChangesAsksOnceAndCancelNever)
{
    struct Case
    {
        const char *name;
        bool ok;
        bool answer;
        int questions;
        int writes;
        bool closes; // only a write that fails returns to the dialog with the edits kept
        // Defaults to true, so only the case with the failing write has to name it.
        bool writeOk = true;
    };
    const Case cases[] = {
        {"OK, Yes writes", true, true, 1, 1, true},
        {"OK, No closes without writing", true, false, 1, 0, true},
        {"OK, Yes, the write fails: stays open", true, true, 1, 1, false, false},
        {"Cancel", false, true, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto d = f.open();
        // The test tells closing from staying open by visibility, so the dialog must really be
        // shown first.
        d->show();
        f.protocol->writeOk = c.writeOk;
        Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(4);
        // Set up before accept(), which does not return until its question is answered. In the
        // Cancel case the queued answer must remain unused.
        DialogScript script;
        script.answerMessage(c.answer);
        if (c.ok)
            d->accept();
        else
            d->reject();
        EXPECT_EQ(script.questions().size(), c.questions);
        if (c.questions)
            EXPECT_EQ(script.questions().first().title, QStringLiteral("Settings have changed"));
        EXPECT_EQ(f.protocol->writes.size(), c.writes);
        EXPECT_EQ(d->isVisible(), !c.closes);
        // "No" still ends in Accepted, as it declines the write and not the closing. Only Cancel
        // gives Rejected.
        if (c.closes)
            EXPECT_EQ(d->result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
        else
            EXPECT_TRUE(d->hasChanges());
    }
}

// The closing question names every setting Yes will write, with the value it gets.
TEST(MachineSettings, TheClosingQuestionNamesTheSettingsItWrites)
{
    Fixture f;
    auto d = f.open();
    d->show();
    // Three kinds of row are edited, so the text shows how each is worded: a number without
    // padding zeros, a choice by its name and a switch as on.
    Fixture::editor<QDoubleSpinBox>(*d, "Max speed")->setValue(250.5);
    Fixture::editor<QComboBox>(*d, "Laser Mode")->setCurrentIndex(1);
    Fixture::editor<QCheckBox>(*d, "X Homing Direction")->setChecked(true);
    DialogScript script;
    script.answerMessage(false);
    d->accept();
    ASSERT_EQ(script.questions().size(), 1);
    // The lines follow the order of the table. The exact comparison also shows that register
    // 0x0226 is not listed, although a write of the switch would carry it along.
    EXPECT_EQ(script.questions().first().text,
              QStringLiteral("One or more of the loaded settings are different than those in your controller.\n"
                             "Would you like to write the new settings?\n\n"
                             "Max speed: 250.5\nLaser Mode: Eight\nX Homing Direction: on"));
    EXPECT_TRUE(f.protocol->writes.isEmpty());
}

// A wheel turn over a field (a number or a choice) without the keyboard focus scrolls the list
// and changes no value; the field that has the focus takes it.
TEST(MachineSettings, TheWheelChangesOnlyTheFocusedField)
{
    Fixture f;
    auto d = f.open();
    // Small enough that the rows cannot all fit, so there is something to scroll.
    d->resize(320, 140);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QApplication::setActiveWindow(d.get());
    QTreeWidget *tree = Fixture::browser(*d)->treeWidget();
    QScrollBar *scroll = tree->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the list must be long enough to scroll";
    auto *speed = Fixture::editor<QDoubleSpinBox>(*d, "Max speed");
    ASSERT_NE(speed, nullptr);
    // Strong focus covers clicking and tabbing only; with wheel focus the first notch would give
    // the field the focus and the next would change its value.
    EXPECT_EQ(speed->focusPolicy(), Qt::StrongFocus) << "a wheel turn gives no focus";
    auto *mode = Fixture::editor<QComboBox>(*d, "Laser Mode");
    ASSERT_NE(mode, nullptr);
    const double before = speed->value();
    const int choice = mode->currentIndex();
    // The focus is moved to the tree explicitly, because showing and activating the window may
    // have given it to a field.
    speed->clearFocus();
    tree->setFocus();
    ASSERT_FALSE(speed->hasFocus());
    // Both a number and a choice are tried, since spin boxes and combo boxes handle the wheel
    // separately.
    turnWheel(speed, -3);
    turnWheel(mode, -1);
    EXPECT_DOUBLE_EQ(speed->value(), before);
    EXPECT_EQ(mode->currentIndex(), choice);
    EXPECT_FALSE(d->hasChanges());
    EXPECT_GT(scroll->value(), 0) << "the list scrolled instead";

    speed->setFocus();
    ASSERT_TRUE(speed->hasFocus());
    turnWheel(speed, 1);
    // One notch up is one step of 1.0, starting from the 123.456 that was read.
    EXPECT_DOUBLE_EQ(speed->value(), before + 1.0);
    EXPECT_TRUE(d->hasChanges());
}

// Goes through the warning's whole life: refused, asked again, accepted, then silent. Each
// question has its own script in its own block, so the counts do not run together.
TEST(MachineSettings, TheVendorGroupAsksUntilTheWarningIsAccepted)
{
    Fixture f;
    auto d = f.open();
    QtTreePropertyBrowser *b = Fixture::browser(*d);
    QtBrowserItem *vendor = Fixture::item(*d, "Vendor Settings");
    {
        DialogScript script;
        script.answerMessage(false);
        // Expanding the group raises the question at once, and its answer has been applied by the
        // time this call returns.
        b->setExpanded(vendor, true);
        ASSERT_EQ(script.questions().size(), 1);
        EXPECT_EQ(script.questions().first().title, QStringLiteral("Safety warning"));
        EXPECT_TRUE(script.questions().first().text.contains(QStringLiteral("safety rating. By choosing")))
            << "the sentences keep their space";
        EXPECT_FALSE(b->isExpanded(vendor)) << "No closes the group again";
    }
    {
        DialogScript script;
        script.answerMessage(true);
        b->setExpanded(vendor, true);
        EXPECT_EQ(script.questions().size(), 1) << "asked again after a No";
        EXPECT_TRUE(b->isExpanded(vendor));
        // The dialog clears the flag through the pointer it was given, so the answer outlasts the
        // dialog.
        EXPECT_FALSE(f.vendorWarningPending);
        EXPECT_FALSE(d->vendorWarningPending());
    }
    // Once accepted, a new read leaves the group open and expanding asks nothing.
    d->findChild<QPushButton *>(QStringLiteral("pbRead"))->click();
    // The read builds the rows anew, so the group is looked up again before it is used.
    vendor = Fixture::item(*d, "Vendor Settings");
    EXPECT_TRUE(b->isExpanded(vendor));
    DialogScript script;
    // Closing it first makes the next call a real change; expanding a group that is already open
    // would prove nothing.
    b->setExpanded(vendor, false);
    b->setExpanded(vendor, true);
    EXPECT_TRUE(script.questions().isEmpty());
}

// The answer lasts as long as the flag handed in: a later dialog of the same run asks nothing,
// one without the window's flag asks again.
TEST(MachineSettings, TheAcceptedWarningHoldsForEveryDialogSharingTheFlag)
{
    Fixture f;
    // Stands for a warning accepted earlier in the same run.
    f.vendorWarningPending = false;
    {
        auto d = f.open();
        DialogScript script;
        Fixture::browser(*d)->setExpanded(Fixture::item(*d, "Vendor Settings"), true);
        EXPECT_TRUE(script.questions().isEmpty());
        EXPECT_TRUE(Fixture::browser(*d)->isExpanded(Fixture::item(*d, "Vendor Settings")));
    }
    f.vendorWarningPending = true;
    auto own = f.open();
    // Without a shared flag the dialog falls back on its own, which starts as pending no matter
    // what the window's flag says.
    own->setVendorWarningPending(nullptr);
    EXPECT_TRUE(own->vendorWarningPending());
    DialogScript script;
    script.answerMessage(true);
    Fixture::browser(*own)->setExpanded(Fixture::item(*own, "Vendor Settings"), true);
    EXPECT_EQ(script.questions().size(), 1);
    EXPECT_FALSE(own->vendorWarningPending());
    EXPECT_TRUE(f.vendorWarningPending) << "the dialog's own answer leaves the window's flag alone";
}

// With no protocol set, neither the queued start nor the two buttons may do anything: no message,
// no rows and no crash.
TEST(MachineSettings, WithoutAProtocolNothingHappens)
{
    Fixture f;
    auto d = std::make_unique<MachineSettings>();
    d->setPrefs(&f.prefs);
    QCoreApplication::processEvents();
    d->findChild<QPushButton *>(QStringLiteral("pbRead"))->click();
    d->findChild<QPushButton *>(QStringLiteral("pbWrite"))->click();
    EXPECT_TRUE(Fixture::status(*d).isEmpty());
    EXPECT_TRUE(Fixture::browser(*d)->topLevelItems().isEmpty());
    // The window has to be shown before the button's visibility says anything, as a child of a
    // hidden window is never visible.
    d->show();
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("pbCalibrate"))->isVisible());
}

TEST(MachineSettings, WindowGeometryIsStoredOnCloseAndRestoredUnlessShiftIsHeld)
{
    Fixture f;
    {
        auto d = f.open();
        d->show();
        d->move(40, 50);
        d->resize(500, 620);
        d->reject();
    }
    EXPECT_FLOAT_EQ(f.prefs.machineSettingsSizeX, 500.0f);
    EXPECT_FLOAT_EQ(f.prefs.machineSettingsSizeY, 620.0f);
    // Changed by hand between the two dialogs, so the restored size can only have come from the
    // preferences.
    f.prefs.machineSettingsSizeX = 510;
    f.prefs.machineSettingsSizeY = 630;
    {
        auto d = f.open();
        d->show();
        EXPECT_EQ(d->size(), QSize(510, 630));
        d->reject();
    }
    f.prefs.machineSettingsSizeX = 520;
    // Held before the dialog is created and until it has been shown, so it is down whenever the
    // geometry would be restored.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    {
        auto d = f.open();
        d->show();
        EXPECT_NE(d->width(), 520) << "Shift keeps the default geometry";
        KeyboardModifiers::release();
        d->reject();
    }
    KeyboardModifiers::release();
}

// --- Settings files and backups -------------------------------------------------------------

namespace {

// Replaces the whole content of an existing file. The file is closed when the local object goes
// out of scope, so it is complete on return. The folder must already exist.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable file gives the same empty result as an empty one; the comparisons with expected
// content then fail in either case.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A ".ztset" for the test controller, with the given elements.
QByteArray settingsFile(const QString &name, const QJsonArray &elements)
{
    QJsonObject top;
    // A null name leaves the key out altogether, which is how a test gets a file that names no
    // controller.
    if (!name.isNull())
        top.insert(QStringLiteral("Name"), name);
    top.insert(QStringLiteral("Settings"), elements);
    return QJsonDocument(top).toJson();
}

// The id decides which setting is meant; tests use a wrong or missing id and a value of the wrong
// type to see which elements are skipped.
QJsonObject element(const char *id, const char *desc, const QJsonValue &value)
{
    return QJsonObject{{QStringLiteral("ID"), QLatin1String(id)}, {QStringLiteral("Desc"), QLatin1String(desc)},
                       {QStringLiteral("Value"), value}};
}

// A device of its own for each test, so each starts with an empty backup folder.
struct BackupFixture : Fixture
{
    // The id is random, so tests do not meet each other's backups. Tests write into the folder
    // straight away and rely on it existing from here on.
    BackupFixture()
    {
        device.GUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        folder = MachineSettingsBackupPath(device.GUID);
    }
    // Runs before the base destructor and clears away whatever the test left in the folder.
    ~BackupFixture() { QDir(folder).removeRecursively(); }
    std::unique_ptr<MachineSettings> openWithDevice()
    {
        auto d = open();
        // The device is set after the first read; only backups need it, and these are made later.
        d->setDevice(&device);
        return d;
    }
    // Lists only settings files, sorted by name. The names begin with a date and time stamp, so
    // this is also their order in age.
    QStringList backups() const { return QDir(folder).entryList({"*.ztset"}, QDir::Files, QDir::Name); }

    DeviceProfile device;
    QString folder;
};

QPushButton *button(MachineSettings &d, const char *name)
{
    return d.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

TEST(MachineSettingsFile, SavesOnlyReportedSettingsAsIndentedJsonInTableOrder)
{
    Fixture f;
    f.protocol->memory.insert(0x0003, 2.0); // a whole decimal is written as the number 2
    // Appended to the table, so it must come last in the file as well. The id 538 is 0x21a, which
    // contains a letter and so shows the case of the digits.
    f.protocol->table.append(row(538, "Hex id", MachineSetting::Int, 0, 1000));
    f.protocol->memory.insert(538, 7);
    auto d = f.open();
    QTemporaryDir tmp;
    const QString path = tmp.filePath("out.ztset");
    // The last argument chooses the source: false saves the values as edited in the dialog, true
    // those held by the controller.
    ASSERT_TRUE(d->saveSettingsFile(path, true, false));
    // Worked by hand from the table: groups, the read-only text and the unreported row are
    // left out; the unmatched choice value 99 is null.
    const QByteArray expected = R"({
    "Name": "No Machine",
    "Settings": [
        {
            "Desc": "Homing",
            "ID": "0x1",
            "Value": true
        },
        {
            "Desc": "Step pulse",
            "ID": "0x2",
            "Value": 50
        },
        {
            "Desc": "Max speed",
            "ID": "0x3",
            "Value": 2
        },
        {
            "Desc": "Laser Mode",
            "ID": "0x10",
            "Value": null
        },
        {
            "Desc": "Axis register",
            "ID": "0x226",
            "Value": 512
        },
        {
            "Desc": "X Homing Direction",
            "ID": "0x2260001",
            "Value": false
        },
        {
            "Desc": "Hex id",
            "ID": "0x21a",
            "Value": 7
        }
    ]
}
)";
    // Compares byte for byte, which covers the indentation, the order of keys and elements, and
    // the final line break. Register 0x0226 holds 0x0200 and is written as 512.
    EXPECT_EQ(readBytes(path), expected);
    // The folder is remembered and not the file, so that the next file dialog can open there.
    EXPECT_EQ(f.prefs.lastMachineSettingsPath, QDir(tmp.path()).absolutePath());

    // Saving again over a good file with a matching choice writes its text.
    Fixture::editor<QComboBox>(*d, "Laser Mode")->setCurrentIndex(2);
    ASSERT_TRUE(d->saveSettingsFile(path, false, false));
    EXPECT_TRUE(readBytes(path).contains("\"Value\": \"Sixteen\""));
    // The controller's values leave the unsent edit out.
    ASSERT_TRUE(d->saveSettingsFile(path, false, true));
    // The edit to "Sixteen" was never sent, so the controller still has 99, which matches no
    // choice and becomes null.
    EXPECT_TRUE(readBytes(path).contains("\"Value\": null"));
}

TEST(MachineSettingsFile, IdsAreLowerCaseHexAndUnreadableIdsAreRefused)
{
    EXPECT_EQ(MachineSettingsFile::idText(538), QStringLiteral("0x21a"));
    EXPECT_EQ(MachineSettingsFile::idText(0), QStringLiteral("0x0"));
    // Digits are read as hexadecimal with or without the prefix: 21a is 2 * 256 + 1 * 16 + 10 =
    // 538. Text that is only partly valid, such as "12g", must fail as a whole.
    const struct
    {
        const char *text;
        bool ok;
        int id;
    } cases[] = {{"0x21a", true, 538}, {"21a", true, 538}, {"0X21A", true, 538}, {"0x2260001", true, 0x2260001},
                 {"$0", false, 0},     {"", false, 0},     {"0x", false, 0},     {"12g", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int id = -1;
        EXPECT_EQ(MachineSettingsFile::parseId(QLatin1String(c.text), id), c.ok);
        if (c.ok)
            EXPECT_EQ(id, c.id);
    }
}

TEST(MachineSettingsFile, LoadReadsAgainAndAppliesWhatFitsOneElementAtATime)
{
    Fixture f;
    // Adds a real setting with id 0. If an unreadable id were taken as zero, the element "zz"
    // would turn its value from 10 into 5.
    f.protocol->table.append(row(0x0000, "Step pulse ($0)", MachineSetting::Int, 0, 255));
    f.protocol->memory.insert(0x0000, 10);
    auto d = f.open();
    QTemporaryDir tmp;
    const QString path = tmp.filePath("in.ztset");
    // Usable and unusable elements are mixed, so the test shows that a bad one is skipped alone
    // and does not stop those after it.
    writeBytes(path, settingsFile("No Machine",
                                  {element("0x1", "Homing", false), element("0x2", "Step pulse", 7),
                                   element("0x3", "Max speed", "fast"),       // wrong type: skipped
                                   element("0x10", "Laser Mode", "Eight"),    // the second choice holds 8
                                   element("zz", "Broken", 5),                // no id: not setting 0
                                   element("0x226", "Axis register", 512.5),  // no whole number
                                   element("0x99", "Unknown", 1),             // not in the controller
                                   QJsonValue(3), QJsonObject{{"ID", "0x5"}}}));
    ASSERT_TRUE(d->loadSettingsFile(path));
    EXPECT_EQ(f.protocol->reads, 2) << "the controller is read again first";
    EXPECT_TRUE(f.protocol->writes.isEmpty()) << "nothing goes to the controller until Write";
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings changed"));
    const QMap<int, QVariant> v = d->currentValues();
    EXPECT_FALSE(v.value(0x0001).toBool());
    EXPECT_EQ(v.value(0x0002).toInt(), 7);
    EXPECT_DOUBLE_EQ(v.value(0x0003).toDouble(), 123.456);
    // The file gives the choice by name, and the name is turned back into its value, 8, not its
    // position.
    EXPECT_EQ(v.value(0x0010).toInt(), 8);
    EXPECT_EQ(v.value(0x0000).toInt(), 10);
    EXPECT_EQ(v.value(0x0226).toInt(), 0x0200);
    EXPECT_EQ(f.prefs.lastMachineSettingsPath, QDir(tmp.path()).absolutePath());
}

TEST(MachineSettingsFile, ASavedFileLoadsBackWithoutChanges)
{
    Fixture f;
    // A whole number in a decimal setting is saved as plain 2, so loading must compare it as a
    // number or it would look like a change.
    f.protocol->memory.insert(0x0003, 2.0);
    auto d = f.open();
    QTemporaryDir tmp;
    const QString path = tmp.filePath("same.ztset");
    ASSERT_TRUE(d->saveSettingsFile(path, false, false));
    ASSERT_TRUE(d->loadSettingsFile(path));
    // The awkward values must survive too: 50 is above its limit, and the laser mode was saved as
    // null, which has to leave the 99 alone.
    EXPECT_FALSE(d->hasChanges());
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings read successfully"));
}

TEST(MachineSettingsFile, AFileThatCannotBeUsedSaysSoAndChangesNothing)
{
    QTemporaryDir tmp;
    QJsonArray many;
    // The comparison includes the limit, so there is one element more than allowed.
    for (int i = 0; i <= MachineSettingsFile::MaxElements; ++i)
        many.append(element("0x2", "Step pulse", 7));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
            {"another device type", settingsFile("Ruida", {element("0x2", "Step pulse", 7)})},
            {"no name", settingsFile(QString(), {element("0x2", "Step pulse", 7)})},
            {"not JSON", "{\"Name\": \"No Machine\", \"Settings\": ["},
            {"empty", QByteArray()},
            {"a list at the top", "[1, 2]"},
            {"too many elements", settingsFile("No Machine", many)},
            {"too large",
             settingsFile("No Machine", {element("0x2", "Step pulse", 7)}) +
                     QByteArray(int(MachineSettingsFile::MaxBytes), ' ')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto d = f.open();
        const QString path = tmp.filePath("bad.ztset");
        writeBytes(path, c.bytes);
        DialogScript script;
        EXPECT_FALSE(d->loadSettingsFile(path));
        ASSERT_EQ(script.questions().size(), 1);
        EXPECT_EQ(script.questions().first().text, QStringLiteral("This file holds no settings for this controller."));
        // Still the one read from opening: the file is judged before the controller is read again,
        // so a bad file costs the user no edits.
        EXPECT_EQ(f.protocol->reads, 1);
        EXPECT_FALSE(d->hasChanges());
        EXPECT_EQ(d->currentValues().value(0x0002).toInt(), 50);
    }
    // A file that is not there says the same.
    Fixture f;
    auto d = f.open();
    DialogScript script;
    EXPECT_FALSE(d->loadSettingsFile(tmp.filePath("missing.ztset")));
    EXPECT_EQ(script.questions().size(), 1);
}

TEST(MachineSettingsFile, SaveAndLoadButtonsGoThroughTheFileDialog)
{
    Fixture f;
    auto d = f.open();
    QTemporaryDir tmp;
    f.prefs.lastMachineSettingsPath = tmp.path();
    {
        DialogScript script;
        script.answerFiles({tmp.filePath("a.ztset")});
        button(*d, "pbSave")->click();
        EXPECT_EQ(script.lastFolder, tmp.path());
        // The script counts the file dialog as a question as well, so one means that no message
        // followed it.
        EXPECT_EQ(script.questions().size(), 1) << "only the file dialog";
        EXPECT_TRUE(QFile::exists(tmp.filePath("a.ztset")));
    }
    {
        // A folder that does not exist cannot take the file; the user is told where.
        const QString path = tmp.filePath("no/such/folder/a.ztset");
        DialogScript script;
        script.answerFiles({path});
        button(*d, "pbSave")->click();
        // The file dialog comes first, then the message about the failed save.
        ASSERT_EQ(script.questions().size(), 2);
        EXPECT_EQ(script.questions().last().text,
                  QStringLiteral("Unable to save the machine settings to %1").arg(QDir::toNativeSeparators(path)));
    }
    {
        // An unsent edit to 3 is in place when the file is loaded; the result must be the file's
        // 9.
        Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(3);
        writeBytes(tmp.filePath("b.ztset"), settingsFile("No Machine", {element("0x2", "Step pulse", 9)}));
        DialogScript script;
        script.answerFiles({tmp.filePath("b.ztset")});
        button(*d, "pbLoad")->click();
        EXPECT_EQ(d->currentValues().value(0x0002).toInt(), 9);
        EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings changed"));
    }
    {
        // Cancelled: nothing read, nothing changed.
        DialogScript script;
        script.answerFiles({});
        button(*d, "pbLoad")->click();
        // One read from opening and one from the load above; the cancelled dialog adds none.
        EXPECT_EQ(f.protocol->reads, 2);
    }
}

TEST(MachineSettingsBackups, EveryWriteFirstKeepsTheControllersValues)
{
    // Two writes in quick succession must each leave a backup of what the controller held just
    // before them.
    BackupFixture f;
    auto d = f.openWithDevice();
    Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(7);
    button(*d, "pbWrite")->click();
    Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(8);
    button(*d, "pbWrite")->click();
    // Both in the same second, yet two files: the second takes the next free name.
    const QStringList names = f.backups();
    ASSERT_EQ(names.size(), 2);
    for (const QString &n : names)
        EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}\\.ztset$").match(n).hasMatch()) << n.toStdString();
    // Reads the step pulse out of a backup by its id. Returns -1 when the setting is missing, a
    // value that neither check accepts.
    const auto stepPulse = [&](const QString &name) {
        const QJsonArray a = QJsonDocument::fromJson(readBytes(f.folder + "/" + name)).object().value("Settings").toArray();
        for (const QJsonValue &e : a)
            if (e.toObject().value("ID").toString() == "0x2")
                return e.toObject().value("Value").toInt();
        return -1;
    };
    // The names sort in the order of writing, so the first file holds the value from before any
    // write and the second the 7 that the first write stored.
    EXPECT_EQ(stepPulse(names.at(0)), 50) << "as read";
    EXPECT_EQ(stepPulse(names.at(1)), 7) << "as the first write left it";
}

TEST(MachineSettingsBackups, AtMostFiftyAreKeptOldestGoingFirst)
{
    // Lies around the limit: with 49 files the new one is the fiftieth and nothing goes, with 50
    // one must go, and with 60 eleven.
    for (int present : {49, 50, 60}) {
        SCOPED_TRACE(present);
        BackupFixture f;
        // The names count up from 20011000_120000, so they sort before any present-day stamp and
        // the new backup is never the oldest.
        for (int i = 0; i < present; ++i)
            writeBytes(QStringLiteral("%1/2001%2_120000.ztset").arg(f.folder).arg(1000 + i, 4, 10, QLatin1Char('0')),
                       "{}");
        writeBytes(f.folder + "/notes.txt", "kept");
        auto d = f.openWithDevice();
        ASSERT_EQ(d->backupSettings(), MachineSettings::Backup::Written);
        const QStringList names = f.backups();
        EXPECT_EQ(names.size(), std::min(present + 1, 50));
        // One new file joins those present and fifty may stay, so present + 1 - 50 go. With 60
        // that is 11, and the oldest one left is 20011011_120000.
        const int removed = std::max(0, present - 49);
        if (present > 0)
            EXPECT_EQ(names.first(), QStringLiteral("2001%1_120000.ztset").arg(1000 + removed));
        // Only settings files are counted and removed; anything else in the folder stays.
        EXPECT_TRUE(QFile::exists(f.folder + "/notes.txt"));
    }
}

TEST(MachineSettingsBackups, WithoutADeviceNothingIsKeptAndNothingAsked)
{
    Fixture f;
    auto d = f.open();
    DeviceProfile noGuid;
    // No device at all and a device without an id come to the same thing, as neither gives a
    // backup folder.
    for (DeviceProfile *device : {static_cast<DeviceProfile *>(nullptr), &noGuid}) {
        d->setDevice(device);
        DialogScript script;
        EXPECT_EQ(d->backupSettings(), MachineSettings::Backup::NoDevice);
        button(*d, "pbWrite")->click();
        button(*d, "pbLoadBackup")->click();
        EXPECT_TRUE(script.questions().isEmpty());
    }
    // Both clicks on Write went through, one for each device: with no device the missing backup
    // does not hold the write up.
    EXPECT_EQ(f.protocol->writes.size(), 2);
}

TEST(MachineSettingsBackups, AWriteWhoseBackupFailsAsksFirstAndNoIsTheDefault)
{
    BackupFixture f;
    // A plain file where the device's backup folder should be: no backup can be written.
    QDir(f.folder).removeRecursively();
    // The cleaned path has no trailing separator, so it can serve as the name of a plain file.
    writeBytes(QDir::cleanPath(f.folder), "in the way");
    auto d = f.openWithDevice();
    Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(7);
    {
        DialogScript script;
        script.answerMessage(false);
        button(*d, "pbWrite")->click();
        ASSERT_EQ(script.questions().size(), 1);
        EXPECT_EQ(script.questions().first().text, QStringLiteral("Write without a backup?"));
        // A refusal must stop the write entirely and keep the edit for a later try.
        EXPECT_TRUE(f.protocol->writes.isEmpty());
        EXPECT_TRUE(d->hasChanges());
    }
    {
        DialogScript script; // nothing queued: the cautious answer
        button(*d, "pbWrite")->click();
        EXPECT_TRUE(f.protocol->writes.isEmpty());
    }
    DialogScript script;
    script.answerMessage(true);
    button(*d, "pbWrite")->click();
    ASSERT_EQ(f.protocol->writes.size(), 1);
    EXPECT_EQ(f.protocol->writes.first().value(0x0002).toInt(), 7);
    // The fixture's destructor removes a folder, so the plain file put in its place is removed
    // here.
    QFile::remove(QDir::cleanPath(f.folder));
}

TEST(MachineSettingsBackups, LoadFromBackupOpensTheDevicesBrowserAndLoadsTheChoice)
{
    BackupFixture f;
    auto d = f.openWithDevice();
    const QString chosen = f.folder + "/20240131_174502.ztset";
    // The name has the form of a real backup, but the file is written by hand so that its value,
    // 4, is known.
    writeBytes(chosen, settingsFile("No Machine", {element("0x2", "Step pulse", 4)}));
    QString shownTitle, shownFolder;
    // Takes the place of the modal backup window. The function gets the handler, which carries the
    // title and folder to show, and returns the chosen path or an empty string for none.
    d->setBackupBrowser([&](const BackupHandler &handler) {
        shownTitle = handler.title();
        shownFolder = handler.folder.absolutePath();
        return chosen;
    });
    button(*d, "pbLoadBackup")->click();
    EXPECT_EQ(shownTitle, QStringLiteral("Load Machine Settings Backup"));
    // Both sides are cleaned, since the paths may differ in a trailing separator and still mean
    // the same folder.
    EXPECT_EQ(QDir::cleanPath(shownFolder), QDir::cleanPath(f.folder));
    EXPECT_EQ(d->currentValues().value(0x0002).toInt(), 4);
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings changed"));
    EXPECT_EQ(QDir::cleanPath(f.prefs.lastMachineSettingsPath), QDir::cleanPath(f.folder));

    // Closed without a choice: nothing read.
    const int reads = f.protocol->reads;
    d->setBackupBrowser([](const BackupHandler &) { return QString(); });
    button(*d, "pbLoadBackup")->click();
    EXPECT_EQ(f.protocol->reads, reads);
}

// Checks the HTML shown for a backup: the time from its file name, then one list entry for each
// usable element.
TEST(MachineSettingsBackups, TheDescriptionListsTheSettingsAsText)
{
    QTemporaryDir tmp;
    const MachineBackupHandler handler(QStringLiteral("describe-test"));
    const QFileInfo stamped(tmp.filePath("20240131_174502.ztset"));
    // The time is worded by the same function as in the handler, so the test does not depend on
    // its format; the check that follows makes sure it is not simply empty on both sides.
    const QString created =
            QStringLiteral("<b>Backup Created:</b> %1\n\n").arg(BackupHandler::backupTime(stamped));
    EXPECT_FALSE(BackupHandler::backupTime(stamped).isEmpty());
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString after;
    } cases[] = {
            {"values", settingsFile("GRBL", {element("0x1", "Whole", 2), element("0x2", "Half", 1.5),
                                             element("0x3", "Switch", true), element("0x4", "Choice", "Eight"),
                                             QJsonObject{{"ID", "0x5"}}}),
             "<h2>Settings:</h2>\n\n<ul>\n<li><b>Whole:</b> 2</li>\n<li><b>Half:</b> 1.50000</li>\n"
             "<li><b>Switch:</b> true</li>\n<li><b>Choice:</b> Eight</li>\n</ul>\n"},
            {"markup", settingsFile("GRBL", {element("0x1", "<img src=x>", "a&b")}),
             "<h2>Settings:</h2>\n\n<ul>\n<li><b>&lt;img src=x&gt;:</b> a&amp;b</li>\n</ul>\n"},
            {"empty", QByteArray(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(stamped.filePath(), c.bytes);
        EXPECT_EQ(handler.describe(stamped), created + c.after);
    }
    // A file cut off in the middle still shows its time, followed by the error. Only the start is
    // compared, because the rest is the JSON parser's own wording.
    writeBytes(stamped.filePath(), "{\"Settings\": [");
    EXPECT_TRUE(handler.describe(stamped).startsWith(created + "Machine settings parse error:\n"));
    // A name that is no time stamp shows no time.
    const QFileInfo plain(tmp.filePath("copy.ztset"));
    writeBytes(plain.filePath(), QByteArray());
    EXPECT_EQ(handler.describe(plain), QStringLiteral("<b>Backup Created:</b> \n\n"));
}

TEST(MachineSettingsCalibration, TheButtonShowsForCalibratingControllersOnly)
{
    // The axis map is the only difference between the rounds; the device is set in both, so it
    // cannot be what makes the button appear.
    for (bool calibrates : {false, true}) {
        BackupFixture f;
        if (calibrates)
            f.protocol->axes = {{"X", 0x0003}};
        auto d = f.openWithDevice();
        d->show();
        EXPECT_EQ(button(*d, "pbCalibrate")->isVisible(), calibrates);
        d->hide();
    }
}

TEST(MachineSettingsCalibration, AnAcceptedCalibrationKeepsABackupAndReadsAgain)
{
    BackupFixture f;
    // Calibrates the setting "Max speed", whose name must then turn up in the calibration dialog's
    // header.
    f.protocol->axes = {{"X", 0x0003}};
    auto d = f.openWithDevice();
    QString header;
    // The calibration dialog runs modally: answer it from the event loop.
    QTimer::singleShot(0, [&] {
        auto *c = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(c, nullptr);
        header = c->findChild<QLabel *>("lblCurStepsHeader")->text();
        // 100 were asked for and 50 were reached, so the value must grow by 100 / 50 = 2, from
        // 123.456 to 246.912.
        c->findChild<QDoubleSpinBox *>("dsReqDist")->setValue(100.0);
        c->findChild<QDoubleSpinBox *>("dsActDist")->setValue(50.0);
        c->findChild<QPushButton *>("pbWrite")->click();
    });
    button(*d, "pbCalibrate")->click();
    EXPECT_EQ(header, QStringLiteral("Current Max speed"));
    ASSERT_EQ(f.protocol->writes.size(), 1);
    EXPECT_DOUBLE_EQ(f.protocol->writes.first().value(0x0003).toDouble(), 2 * 123.456);
    EXPECT_EQ(f.backups().size(), 1);
    // One read at opening and one after the calibration. The second is needed because the
    // calibration wrote to the controller behind the settings dialog's back.
    EXPECT_EQ(f.protocol->reads, 2);
    EXPECT_DOUBLE_EQ(d->currentValues().value(0x0003).toDouble(), 2 * 123.456);

    // Cancelled: no backup, no read.
    QTimer::singleShot(0, [&] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject(); });
    // The counts after this must equal those from the accepted run: a cancelled calibration wrote
    // nothing, so there is nothing to back up or read again.
    button(*d, "pbCalibrate")->click();
    EXPECT_EQ(f.backups().size(), 1);
    EXPECT_EQ(f.protocol->reads, 2);
}
