// Roads from the real window to the machine that the window's own steps owe: the chosen
// device's display units, the rotary switch's report, the focus key and the position-laser
// tool, which stays while the user moves the laser with it; a web-served machine's connect.
#include "DeviceWindowFixture.h"

#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "EditWindow.h"
#include "FakeJobProtocol.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "ProtocolDescriptor.h"
#include "Protocol_Cubiio.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "ToolReturnTimer.h"
#include "UITool.h"
#include "UndoImportShape.h"
#include "DeviceInWindow.h"
#include "WaitFor.h"
#include "WorkArea.h"
#include "laser/connection/HttpPeer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

// Records the switches, moves and focus runs that reach it; refuses the rotary when told to.
class WindowRoadDevice : public FakeJobProtocol
{
public:
    WindowRoadDevice() { current = this; }
    ~WindowRoadDevice() override
    {
        if (current == this)
            current = nullptr;
    }
    bool SetRotaryEnabled(bool on) override
    {
        calls << QStringLiteral("Rotary %1").arg(on);
        if (rotaryAccepted)
            rotary = on;
        return rotaryAccepted;
    }
    bool SupportsZJog() override { return true; }
    bool SupportsAutoFocus() override { return true; }
    bool FocusZ(float speed) override
    {
        calls << QStringLiteral("FocusZ %1").arg(double(speed));
        return true;
    }
    bool MoveTo(float x, float y, float, float, bool) override
    {
        calls << QStringLiteral("MoveTo %1,%2").arg(double(x)).arg(double(y));
        return true;
    }

    static inline WindowRoadDevice *current = nullptr;
    static inline bool rotaryAccepted = true;
};

const ProtocolDescriptor windowRoadDeviceType(QStringLiteral("Window Road Machine"), QString(), 3, 4,
                                         []() -> Protocol * { return new WindowRoadDevice; });

class WindowMachineRoads : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        WindowRoadDevice::rotaryAccepted = true;
    }
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        // The display units are the program's: as they were for the tests after these.
        SetDisplayUnits(0);
    }

    // A device of the test type in the preferences; units -1 stores none.
    DeviceProfile *addDevice(const QString &displayName, int units)
    {
        DeviceProfile *profile = addTestDevice(QStringLiteral("Window Road Machine"), displayName);
        if (units >= 0)
            profile->SetInt("Units", units);
        return profile;
    }
    // Chosen as the user does, in the device box.
    WindowRoadDevice *choose(const QString &displayName)
    {
        EXPECT_TRUE(chooseDeviceInList(*window, displayName)) << displayName.toStdString() << " is not in the device box";
        EXPECT_NE(WindowRoadDevice::current, nullptr) << "the device was not made";
        return WindowRoadDevice::current;
    }
    QXYControl *sizeBoxes()
    {
        const QList<QXYControl *> controls = window->findChildren<QXYControl *>();
        return controls.size() == 3 ? controls.at(1) : nullptr; // position, size, scale
    }
    QString toolName() const
    {
        UITool *tool = namedChild<EditWindow>(window.get(), "ewEdit")->tool();
        return tool ? QString::fromLatin1(tool->name()) : QString();
    }
};

} // namespace

// A device whose units are inches shows inches as soon as it is chosen, not only after its
// settings dialog closes.
TEST_F(WindowMachineRoads, ChoosingADeviceAppliesItsUnits)
{
    addDevice(QStringLiteral("Metric"), 0);
    addDevice(QStringLiteral("Imperial"), 2);
    auto *rect = new RectShape(25.4f, 12.7f);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    window->setSelection({rect});
    QXYControl *size = sizeBoxes();
    ASSERT_NE(size, nullptr);
    const struct
    {
        const char *device;
        int units;
        const char *unit;
        const char *width;
    } rows[] = {
        {"Metric", 0, "mm", "25.400"},
        {"Imperial", 2, "in", "1.0000"},
        {"Metric", 0, "mm", "25.400"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.device);
        choose(QLatin1String(row.device));
        EXPECT_EQ(DisplayUnitsIndex, row.units);
        EXPECT_EQ(child<QPushButton>("unitsButton")->text(), QLatin1String(row.unit));
        EXPECT_EQ(child<QLabel>("lblSupportHeight")->text(), QStringLiteral("Support (%1)").arg(QLatin1String(row.unit)));
        EXPECT_EQ(child<QLabel>("lblInterval")->text(), QStringLiteral("Interval (%1)").arg(QLatin1String(row.unit)));
        EXPECT_EQ(size->xEntry()->text(), QLatin1String(row.width));
    }
    window->setSelection({});
    GlobalUndoManager.clear();
}

// The rotary switch says how the device took it; a refusal puts the switch back.
TEST_F(WindowMachineRoads, TheRotarySwitchReportsAndARefusalTurnsItBack)
{
    GlobalPrefs->showRotaryOnMain = true;
    GlobalPrefs->simpleMode = false;
    addDevice(QStringLiteral("Rotary"), 0);
    WindowRoadDevice *machine = choose(QStringLiteral("Rotary"));
    ASSERT_NE(machine, nullptr);
    auto *box = child<QCheckBox>("cbRotaryEnabled");
    const struct
    {
        const char *name;
        bool accepted;
        const char *call;
        const char *report;
        bool checked; // afterwards
    } rows[] = {
        {"on, taken", true, "Rotary 1", "Rotary setting update successful", true},
        {"off, refused", false, "Rotary 0", "Rotary setting update failed", true},
        {"off, taken", true, "Rotary 0", "Rotary setting update successful", false},
        {"on, refused", false, "Rotary 1", "Rotary setting update failed", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        WindowRoadDevice::rotaryAccepted = row.accepted;
        machine->calls.clear();
        window->takeProtocolMessages();
        box->click();
        EXPECT_EQ(machine->calls, QStringList{QLatin1String(row.call)});
        const QList<ProtocolMessage> messages = window->takeProtocolMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.at(0).text, QLatin1String(row.report));
        EXPECT_EQ(messages.at(0).kind, 0);
        EXPECT_EQ(box->isChecked(), row.checked);
    }
}

// Alt+Shift+Z, which the Focus Z button's tip advertises, runs the focus cycle at the Move
// dock's speed.
TEST_F(WindowMachineRoads, AltShiftZRunsTheFocusCycle)
{
    addDevice(QStringLiteral("Focus"), 0);
    WindowRoadDevice *machine = choose(QStringLiteral("Focus"));
    ASSERT_NE(machine, nullptr);
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    machine->calls.clear();
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(machine->calls, QStringList{QStringLiteral("FocusZ 100")}) << "100 mm/s, the Move dock's jog speed";
}

// The position-laser tool goes back to selection 15 s after its last use: a laser move with it
// restarts the count, so the tool stays while the user is still positioning.
TEST_F(WindowMachineRoads, MovingTheLaserKeepsThePositionLaserTool)
{
    addDevice(QStringLiteral("Positioner"), 0);
    WindowRoadDevice *machine = choose(QStringLiteral("Positioner"));
    ASSERT_NE(machine, nullptr);
    qint64 now = 1000;
    window->toolReturn().setClock([&now] { return now; });
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    child<QAction>("actionPosition_Laser")->trigger();
    ASSERT_EQ(toolName(), QStringLiteral("PositionLaser"));

    now += 14000;
    machine->calls.clear();
    auto *canvas = child<EditWindow>("ewEdit");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    EXPECT_EQ(machine->calls.filter(QStringLiteral("MoveTo")).size(), 1) << machine->calls.join(' ').toStdString();

    // 28 s after the choice, 14 s after the move: several status ticks leave the tool alone.
    now += 14000;
    QTest::qWait(800);
    EXPECT_EQ(toolName(), QStringLiteral("PositionLaser"));
    now += 1001;
    EXPECT_TRUE(QTest::qWaitFor([this] { return toolName() == QLatin1String("Selection"); }, 30000)) << toolName().toStdString();
}

// A Cubiio chosen in the window connects to its web server. The window starts a device off its
// own thread; the protocol's threads are still made as the protocol's (Qt's warning that an
// object got a parent in another thread fails the test).
TEST_F(WindowMachineRoads, ACubiioChosenInTheWindowConnectsToItsWebServer)
{
    HttpPeer peer;
    ASSERT_TRUE(peer.ok);
    peer.setReply("status", R"({"success":true,"value":{"isReady":true,"isBusy":false,"isPause":false}})");
    peer.setReply("progress", R"({"success":true,"value":{"isWorking":false}})");
    auto *cubiio = chooseDeviceInWindow<Protocol_Cubiio>(*window, QStringLiteral("Cubiio 2"), QStringLiteral("Cubiio"), 7,
                                                         [&](DeviceProfile *p) { p->Info = peer.host(); });
    ASSERT_NE(cubiio, nullptr);
    ASSERT_TRUE(waitUntil([&] { return cubiio->IsConnected(); }));
    EXPECT_FALSE(peer.receivedFor("status").isEmpty());
    ASSERT_NE(cubiio->workerThread, nullptr);
    EXPECT_EQ(cubiio->workerThread->parent(), cubiio) << "the protocol owns its thread and ends it";
    EXPECT_EQ(cubiio->workerThread->thread(), cubiio->thread());
}
