// Turning a found controller into a device profile, and the device manager's Zezi Ri Vizir command.
#include "DeviceDiscoveryWizard.h"
#include "DevicesDialog.h"
#include "FoundDeviceProfile.h"
#include "ui_DeviceDiscoveryWizard.h"
#include "ui_DevicesDialog.h"

#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "NewDeviceWizard.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "PtyPair.h"
#include "ScriptedLinePeer.h"
#include "UsbAccess.h"

#include <QAbstractButton>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Builds a square bed, with width as height too. Fields not set here keep the defaults of
// DiscoveredDevice, and the tests below rely on some of them.
DiscoveredDevice grblFind(float width, bool homing = true, const char *type = "GRBL")
{
    DiscoveredDevice d;
    d.deviceType = QLatin1String(type);
    d.description = d.deviceType;
    d.width = width;
    d.height = width;
    d.homing = homing;
    return d;
}

} // namespace

// The question needs all three: type exactly GRBL, homing, and a width that is known.
TEST(FoundDeviceProfile, TheCncQuestionIsForHomingGrblBedsOfKnownWidths)
{
    struct Row { float width; bool homing; const char *type; bool asks; };
    // 290, 425, 540 and 790 count as single widths, while 800 to 850 is a range with both ends
    // included: 825.5 asks, 799.9 and 851 do not.
    const Row rows[] = {
        {290, true, "GRBL", true},  {425, true, "GRBL", true},   {540, true, "GRBL", true},
        {790, true, "GRBL", true},  {800, true, "GRBL", true},   {850, true, "GRBL", true},
        {825.5f, true, "GRBL", true}, {799.9f, true, "GRBL", false}, {851, true, "GRBL", false},
        {300, true, "GRBL", false}, {800, false, "GRBL", false}, {800, true, "GRBL-LPC", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(mayBeCncMachine(grblFind(r.width, r.homing, r.type)), r.asks) << r.width << " " << r.type;
}

TEST(FoundDeviceProfile, UnitsMoveToPerMinuteOfTheSameDistance)
{
    // Indexed by the units number. Even numbers below 6 move up by one (0 to 1, 2 to 3, 4 to 5);
    // odd ones are per-minute already and stay, as does 6.
    const int expected[] = {1, 1, 3, 3, 5, 5, 6};
    for (int units = 0; units <= 6; ++units)
        EXPECT_EQ(perMinuteUnits(units), expected[units]) << units;
}

TEST(FoundDeviceProfile, ProfileFromAFind)
{
    DiscoveredDevice grbl = grblFind(400);
    grbl.height = 300;
    grbl.description = QStringLiteral("Ortur LM3");
    grbl.maxPower = 1000;
    grbl.dynamics.maxSpeedX = 100.0f;
    // The fragment competes with the find: its Width of 5 must lose to the find's 400, while
    // MirrorY and the nested settings, which the find does not have, must come through.
    grbl.profileJson = QJsonObject{{"MirrorY", true}, {"Width", 5}, {"Settings", QJsonObject{{"LaserFire_Power", 2}}}};
    // The caller owns the returned profile, hence the unique_ptr; the reset further down frees
    // this one before holding the next.
    std::unique_ptr<DeviceProfile> p(profileFromFind(grbl, QStringLiteral("abcdefghij")));
    EXPECT_EQ(p->Name, QStringLiteral("GRBL"));
    EXPECT_EQ(p->DisplayName, QStringLiteral("Ortur LM3"));
    EXPECT_EQ(p->GUID, QStringLiteral("abcdefghij"));
    EXPECT_EQ(p->connectionKind, 0);
    EXPECT_FLOAT_EQ(p->Width, 400.0f); // the find's size wins over the fragment's
    EXPECT_FLOAT_EQ(p->Height, 300.0f);
    EXPECT_TRUE(p->MirrorY);
    float f = 0.0f;
    int i = 0;
    bool b = false;
    // The find's maximum power of 1000 becomes the S scale.
    EXPECT_TRUE(p->GetFloat("S_Scale", f));
    EXPECT_FLOAT_EQ(f, 1000.0f);
    EXPECT_TRUE(p->GetInt("BaudRate", i));
    EXPECT_EQ(i, 115200);
    // Both halves count: the setting must exist and be true.
    EXPECT_TRUE(p->GetBool("EnableDTR", b) && b);
    EXPECT_TRUE(p->GetInt("LaserFire_Power", i));
    EXPECT_TRUE(p->GetFloat("Sim_MaxSpeedX", f));
    EXPECT_FLOAT_EQ(f, 100.0f);

    DiscoveredDevice dsp;
    dsp.deviceType = QStringLiteral("Ruida");
    dsp.connectionKind = 1;
    dsp.isDsp = true;
    // A baud rate of 0 must leave the setting out rather than store a 0.
    dsp.baudRate = 0;
    // Set on purpose, to show that a DSP find on connection kind 1 gets no EnableDTR even when its
    // flag is on.
    dsp.dtr = true;
    p.reset(profileFromFind(dsp, QString()));
    EXPECT_TRUE(p->MirrorY);
    EXPECT_FALSE(p->HasSetting("EnableDTR"));
    EXPECT_FALSE(p->HasSetting("BaudRate"));
    EXPECT_FALSE(p->HasSetting("S_Scale"));
    EXPECT_EQ(p->connectionKind, 1);
}

namespace {

// Runs the real device manager with its two modal steps replaced: discovery and the new-device
// wizard are hooks, and message boxes are answered by the script. Preferences and display units
// are global to the process, so they are set before and put back after each test.
class ZeziRiVizir : public testing::Test
{
protected:
    void SetUp() override
    {
        registerConnectionKinds();
        SetDisplayUnits(0);
        prefs.setUnits(0);
        // Kept before the pointer is replaced, so that TearDown can restore it.
        saved = GlobalPrefs;
        GlobalPrefs = &prefs;
        // A question that no test has planned an answer for counts as a failure, which lets tests
        // prove that something is not asked simply by scripting nothing.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title);
        };
    }
    // Runs even when the test body stopped at a fatal check. It must restore the pointer, since
    // prefs is a member and dies with the fixture.
    void TearDown() override
    {
        GlobalPrefs = saved;
        SetDisplayUnits(0);
    }
    // The device manager with a discovery that "finds" the given controller.
    void findOnRun(DevicesDialog &d, const DiscoveredDevice &find, bool accept = true)
    {
        // The find is captured by value because the hook runs later, on the button click, when the
        // caller's object may be gone.
        d.runDiscovery = [find, accept](DeviceDiscoveryWizard &w) {
            w.chosenDevice = find;
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        };
    }
    Prefs prefs;
    Prefs *saved = nullptr;
    DialogScript script;
};

} // namespace

TEST_F(ZeziRiVizir, ShapeokoGetsItsMacrosAndNoWizard)
{
    DevicesDialog d(&prefs);
    // 790 is one of the known widths and homing is on, so the machine question comes up.
    DiscoveredDevice find = grblFind(790);
    find.statusMask = 1;
    find.perMinuteSpeeds = true;
    findOnRun(d, find);
    d.runWizard = [](NewDeviceWizard &) {
        ADD_FAILURE() << "the new-device wizard ran";
        return int(QDialog::Rejected);
    };
    // Answers are queued before the click, since the click runs the whole command before it
    // returns. Choice 0 is X-Carve, 1 is Shapeoko and 2 is some other machine.
    script.answerChoice(1);
    d.form()->pbAuto->click();
    ASSERT_EQ(d.workingList.size(), 1);
    const DeviceProfile *p = d.workingList.first();
    EXPECT_EQ(p->DisplayName, QStringLiteral("Shapeoko"));
    QString text;
    ASSERT_TRUE(p->GetString("Macro0_Content", text));
    // The laser macro turns on GRBL's laser mode ($32=1) and moves the origin of the first work
    // offset by the bed size, 790 on each axis. The second macro undoes both and sets $10 back to
    // 1.
    EXPECT_EQ(text, QStringLiteral("$10=0\n$32=1\nG10 L2 P1 X-790 Y-790"));
    ASSERT_TRUE(p->GetString("Macro1_Content", text));
    EXPECT_EQ(text, QStringLiteral("$10=1\n$32=0\nG10 L2 P1 X0 Y0"));
    ASSERT_TRUE(p->GetString("Macro0_Label", text));
    EXPECT_EQ(text, QStringLiteral("Use Laser"));
    // The units started at 0, and the find reports per-minute speeds, so they move to 1.
    EXPECT_EQ(prefs.units(), 1);
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("X-Carve, Shapeoko, other?"));
    EXPECT_EQ(script.questions().at(1).title, QStringLiteral("Helper Macros Created"));

    // A second per-minute machine leaves the units alone.
    prefs.setUnits(2);
    // Discovery still returns the same per-minute find. Units of 2 would become 3 if the switch
    // happened again, so staying at 2 shows that it applies to the first machine only.
    script.answerChoice(0);
    d.form()->pbAuto->click();
    ASSERT_EQ(d.workingList.size(), 2);
    EXPECT_EQ(d.workingList.at(1)->DisplayName, QStringLiteral("X-Carve"));
    EXPECT_EQ(prefs.units(), 2);
}

TEST_F(ZeziRiVizir, OtherFindsContinueInTheNewDeviceWizard)
{
    struct Row { const char *type; int startPage; bool cncQuestion; };
    // Each find is 800 wide with homing, yet only the GRBL row may ask. The fiber types start at
    // the import of a configuration, the others at the name.
    for (const Row &r : {Row{"GRBL", NewDeviceWizard::Page_Name, true}, Row{"JCZFiber", NewDeviceWizard::Page_ConfigImport, false},
                         Row{"MvkFiber", NewDeviceWizard::Page_ConfigImport, false},
                         Row{"Ruida", NewDeviceWizard::Page_Name, false}}) {
        SCOPED_TRACE(r.type);
        DevicesDialog d(&prefs);
        findOnRun(d, grblFind(800, true, r.type));
        if (r.cncQuestion)
            script.answerChoice(2);
        // No real page is expected to be -1, so this value left over means that the wizard never
        // ran.
        int startedAt = -1;
        d.runWizard = [&](NewDeviceWizard &w) {
            startedAt = w.startId();
            return int(QDialog::Rejected);
        };
        d.form()->pbAuto->click();
        EXPECT_EQ(startedAt, r.startPage);
        EXPECT_TRUE(d.workingList.isEmpty()); // cancelled: nothing added
    }
    // A cancelled discovery neither asks nor adds.
    DevicesDialog d(&prefs);
    // The same 800 wide GRBL would raise the question if accepted. No answer is scripted, so
    // asking after a cancel fails the test.
    findOnRun(d, grblFind(800), false);
    d.form()->pbAuto->click();
    EXPECT_TRUE(d.workingList.isEmpty());
}

namespace {

// A USB layer on which nothing works: init, listing and open all fail. Discovery then cannot pick
// up hardware attached to the computer that runs the tests.
class NoUsb : public UsbAccess
{
public:
    int init() override { return -1; }
    void exit() override {}
    int getDeviceList(QVector<UsbDeviceRecord> &) override { return -1; }
    void freeDeviceList() override {}
    QString serialNumber(const UsbDeviceRecord &) override { return QString(); }
    int open(const UsbDeviceRecord &, void **) override { return -1; }
    void close(void *) override {}
    int kernelDriverActive(void *, int) override { return 0; }
    int detachKernelDriver(void *, int) override { return 0; }
    int claimInterface(void *, int) override { return -1; }
    int releaseInterface(void *, int) override { return 0; }
    int bulkTransfer(void *, unsigned char, unsigned char *, int, int *, unsigned int) override { return -1; }
    int controlTransfer(void *, quint8, quint8, quint16, quint16, unsigned char *, quint16, unsigned int) override
    {
        return -1;
    }
    QString errorText(int) override { return QString(); }
};

} // namespace

// As a new user: Devices, Zezi Ri Vizir, the GRBL row, Add Device, then the new-device wizard
// to its end.
TEST_F(ZeziRiVizir, AGrblOnAUsbSerialPortBecomesADevice)
{
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // Plays the controller at the other end of the pseudo terminal: it greets with a GRBL banner
    // and answers each known line. The $$ reply supplies the numbers checked at the end: homing
    // on, power 1000, speeds of 6000 and 9000 mm/min and a bed of 400 by 300.
    ScriptedLinePeer peer(pty.master, "Grbl 1.1h ['$' for help]",
                          {{"", "ok\r\n"},
                           {"$i", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n"},
                           {"$$", "$22=1\r\n$30=1000\r\n$110=6000\r\n$111=9000\r\n$130=400\r\n$131=300\r\nok\r\n"}});
    SerialPortInfo ch340;
    ch340.portName = pty.path;
    ch340.vendorId = 0x1A86;
    ch340.productId = 0x7523;
    ch340.hasUsbIds = true;
    // Both port lists are replaced, so the simulated port is the only one offered, whatever the
    // computer has.
    DeviceDiscoveryWizard::PortLists lists;
    lists.serialPorts = [ch340] { return QVector<SerialPortInfo>{ch340}; };
    lists.ftdiDevices = [] { return QStringList(); };
    NoUsb usb;
    // usb is a local object, so the global pointer has to be cleared again before the test
    // returns; the fatal checks after the click come later than that.
    UsbAccess::setInstance(&usb);

    DevicesDialog d(&prefs);
    d.runDiscovery = [lists](DeviceDiscoveryWizard &w) {
        w.setPortLists(lists);
        w.show();
        w.button(QWizard::NextButton)->click();
        EXPECT_EQ(w.ui->tvDevices->topLevelItemCount(), 1);
        EXPECT_EQ(w.buttonText(QWizard::FinishButton), QStringLiteral("Add Device"));
        w.button(QWizard::FinishButton)->click();
        return w.result();
    };
    d.runWizard = [](NewDeviceWizard &w) {
        w.show();
        EXPECT_EQ(w.currentId(), NewDeviceWizard::Page_Name);
        // Limited to ten clicks, so a page that refuses to go on ends in a failed check instead of
        // an endless loop.
        for (int guard = 0; guard < 10 && w.currentId() != NewDeviceWizard::Page_Summary; ++guard)
            w.button(QWizard::NextButton)->click();
        w.button(QWizard::FinishButton)->click();
        return w.result();
    };
    d.form()->pbAuto->click();
    UsbAccess::setInstance(nullptr);

    ASSERT_EQ(d.workingList.size(), 1);
    const DeviceProfile *p = d.workingList.first();
    EXPECT_EQ(p->Name, QStringLiteral("GRBL"));
    // A width of 400 is not among the CNC widths, so no machine question appears although homing
    // is on.
    EXPECT_FLOAT_EQ(p->Width, 400.0f);
    int baud = 0;
    float value = 0.0f;
    EXPECT_TRUE(p->GetInt("BaudRate", baud));
    EXPECT_EQ(baud, 115200);
    EXPECT_TRUE(p->GetFloat("S_Scale", value));
    EXPECT_FLOAT_EQ(value, 1000.0f);
    EXPECT_TRUE(p->GetFloat("Sim_MaxSpeedX", value));
    EXPECT_FLOAT_EQ(value, 100.0f); // 6000 mm/min
    EXPECT_TRUE(p->GetFloat("Sim_MaxSpeedY", value));
    // 9000 mm/min divided by 60 gives 150 mm/s.
    EXPECT_FLOAT_EQ(value, 150.0f);
    EXPECT_EQ(prefs.units(), 1); // a slow first machine shows per-minute speeds
}
