#include "MachineSettings.h"

#include "DialogScript.h"
#include "KeyboardModifiers.h"
#include "Prefs.h"
#include "PropertyBrowser.h"
#include "Protocol_Dummy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// A controller whose parameter memory is a map; every write is kept.
class TableProtocol : public Protocol_Dummy
{
public:
    bool HasSettingsTable() override { return true; }
    void SettingsTable(QVector<MachineSetting> &rows) override { rows = table; }
    bool ReadSettings(QMap<int, QVariant> &v) override
    {
        ++reads;
        if (!readOk)
            return false;
        v = memory;
        return true;
    }
    bool WriteSettings(const QMap<int, QVariant> &v) override
    {
        writes.append(v);
        return writeOk;
    }

    QVector<MachineSetting> table;
    QMap<int, QVariant> memory;
    QVector<QMap<int, QVariant>> writes;
    bool readOk = true;
    bool writeOk = true;
    int reads = 0;
};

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
    auto *p = new TableProtocol;
    MachineSetting choice = row(0x0010, "Laser Mode", MachineSetting::Enum);
    choice.choices = {{0, "Off"}, {8, "Eight"}, {16, "Sixteen"}};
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
    p->memory = {{0x0001, true},   {0x0002, 50},      {0x0003, 123.456}, {0x0010, 99},
                 {0x0005, "1.1h"}, {0x0226, 0x0200}, {0x2260001, false}};
    return p;
}

struct Fixture
{
    Fixture()
    {
        GlobalPrefs = &prefs;
        protocol.reset(controller());
    }
    ~Fixture() { GlobalPrefs = nullptr; }

    // The dialog as the window opens it: its first read runs from the event loop.
    std::unique_ptr<MachineSettings> open()
    {
        auto d = std::make_unique<MachineSettings>();
        d->setProtocol(protocol.get());
        d->setVendorWarningPending(&vendorWarningPending);
        d->setPrefs(&prefs);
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
        return qobject_cast<T *>(browser(d)->editorOf(item(d, label)));
    }

    Prefs prefs;
    // The window's flag for the run.
    bool vendorWarningPending = true;
    std::unique_ptr<TableProtocol> protocol;
};

} // namespace

TEST(MachineSettings, OpeningReadsAndLaysTheTableOut)
{
    Fixture f;
    auto d = f.open();
    EXPECT_EQ(f.protocol->reads, 1) << "no button press needed";
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings read successfully"));

    // Groups stay even when empty of reported rows; an unreported row is left out.
    QtBrowserItem *general = Fixture::item(*d, "General");
    ASSERT_NE(general, nullptr);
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
    EXPECT_FALSE(d->hasChanges());
    EXPECT_EQ(Fixture::editor<QDoubleSpinBox>(*d, "Max speed")->decimals(), 3);
    // A value matching no choice shows the first one and stays as read.
    EXPECT_EQ(Fixture::editor<QComboBox>(*d, "Laser Mode")->currentIndex(), 0);
    EXPECT_EQ(d->currentValues().value(0x0010).toInt(), 99);
    EXPECT_TRUE(Fixture::editor<QLineEdit>(*d, "Firmware")->isReadOnly());
}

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
    EXPECT_EQ(w.keys(), (QList<int>{0x0010, 0x0226, 0x2260001}));
    EXPECT_EQ(w.value(0x0010).toInt(), 8);
    EXPECT_EQ(w.value(0x0226).toInt(), 0x0200);
    EXPECT_TRUE(w.value(0x2260001).toBool());
    EXPECT_EQ(Fixture::status(*d), QStringLiteral("Controller settings written successfully"));
    EXPECT_FALSE(d->hasChanges());
    EXPECT_EQ(d->valuesInController().value(0x0010).toInt(), 8);

    // Nothing changed: the write still goes, with an empty map.
    d->findChild<QPushButton *>(QStringLiteral("pbWrite"))->click();
    ASSERT_EQ(f.protocol->writes.size(), 2);
    EXPECT_TRUE(f.protocol->writes.last().isEmpty());
}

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
    };
    const Case cases[] = {
        {"OK, Yes writes", true, true, 1, 1},
        {"OK, No drops", true, false, 1, 0},
        {"Cancel", false, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto d = f.open();
        Fixture::editor<QSpinBox>(*d, "Step pulse")->setValue(4);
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
        EXPECT_EQ(d->result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(MachineSettings, TheVendorGroupAsksUntilTheWarningIsAccepted)
{
    Fixture f;
    auto d = f.open();
    QtTreePropertyBrowser *b = Fixture::browser(*d);
    QtBrowserItem *vendor = Fixture::item(*d, "Vendor Settings");
    {
        DialogScript script;
        script.answerMessage(false);
        b->setExpanded(vendor, true);
        ASSERT_EQ(script.questions().size(), 1);
        EXPECT_EQ(script.questions().first().title, QStringLiteral("Safety warning"));
        EXPECT_FALSE(b->isExpanded(vendor)) << "No closes the group again";
    }
    {
        DialogScript script;
        script.answerMessage(true);
        b->setExpanded(vendor, true);
        EXPECT_EQ(script.questions().size(), 1) << "asked again after a No";
        EXPECT_TRUE(b->isExpanded(vendor));
        EXPECT_FALSE(f.vendorWarningPending);
        EXPECT_FALSE(d->vendorWarningPending());
    }
    // Once accepted, a new read leaves the group open and expanding asks nothing.
    d->findChild<QPushButton *>(QStringLiteral("pbRead"))->click();
    vendor = Fixture::item(*d, "Vendor Settings");
    EXPECT_TRUE(b->isExpanded(vendor));
    DialogScript script;
    b->setExpanded(vendor, false);
    b->setExpanded(vendor, true);
    EXPECT_TRUE(script.questions().isEmpty());
}

// The answer lasts as long as the flag handed in: a later dialog of the same run asks nothing,
// one without the window's flag asks again.
TEST(MachineSettings, TheAcceptedWarningHoldsForEveryDialogSharingTheFlag)
{
    Fixture f;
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
    own->setVendorWarningPending(nullptr);
    EXPECT_TRUE(own->vendorWarningPending());
    DialogScript script;
    script.answerMessage(true);
    Fixture::browser(*own)->setExpanded(Fixture::item(*own, "Vendor Settings"), true);
    EXPECT_EQ(script.questions().size(), 1);
    EXPECT_FALSE(own->vendorWarningPending());
    EXPECT_TRUE(f.vendorWarningPending) << "the dialog's own answer leaves the window's flag alone";
}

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
    f.prefs.machineSettingsSizeX = 510;
    f.prefs.machineSettingsSizeY = 630;
    {
        auto d = f.open();
        d->show();
        EXPECT_EQ(d->size(), QSize(510, 630));
        d->reject();
    }
    f.prefs.machineSettingsSizeX = 520;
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
