// The device settings dialog against the device kinds: what the form shows for each, what it
// stores, and the values that must survive a round trip unchanged.
#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include "BridgeDiscoveryWizard.h"
#include "ChecklistEditDialog.h"
#include "DeviceSettingsTestSupport.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "DspDescriptors.h"
#include "ProtocolDescriptor.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GRBL.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The lists name the capabilities that FakeProtocol is given for a kind. The expected columns in
// the cases below follow from them, so a name added or dropped here can change what the dialog
// shows. HasBaudRateChoice, for one, goes with a visible baud box.
const QStringList GrblAnswers = {"IsGCodeBased", "StreamsGCode", "IsGrbl", "SupportsGrblJog", "UsesDTR", "HasBaudRateChoice",
                                 "SupportsClustering", "SupportsZ", "SupportsNegativeZ", "SupportsFinishPosition",
                                 "SupportsUserOrigin", "SupportsSkipWhite", "SupportsG0Overscan", "PausesNatively",
                                 "UsesSValue", "CanFire", "SupportsAirAssist", "SupportsContinuousFrame",
                                 "CanReadMachineDynamics"};
// Unlike GRBL, this list has no SupportsClustering, SupportsG0Overscan or CanReadMachineDynamics.
const QStringList MarlinAnswers = {"IsGCodeBased", "StreamsGCode", "UsesDTR", "HasBaudRateChoice", "SupportsZ", "SupportsNegativeZ",
                                   "SupportsFinishPosition", "SupportsUserOrigin", "SupportsSkipWhite", "PausesNatively",
                                   "UsesSValue", "SupportsMarlinToolIndex", "SupportsMarlinM3", "SupportsMarlinInlinePower",
                                   "CanFire", "SupportsAirAssist", "SupportsContinuousFrame"};
// HasGenericGCodeConfig appears in this list alone and goes with the custom tab taking the place
// of the GCode tab.
const QStringList CustomAnswers = {"IsGCodeBased", "StreamsGCode", "HasGenericGCodeConfig", "UsesDTR", "HasBaudRateChoice", "SupportsZ",
                                   "SupportsNegativeZ", "SupportsFinishPosition", "SupportsUserOrigin", "SupportsSkipWhite",
                                   "SupportsG0Overscan", "PausesNatively", "UsesSValue"};
// SupportsZ without SupportsNegativeZ: the Z group is shown but its negative Z box is not.
const QStringList RuidaAnswers = {"SupportsZ", "SupportsUAxis", "ChecksBoundsItself", "SupportsFrameBoundsCheck",
                                  "PausesNatively", "SupportsJobStartDelay", "SupportsJobEndDelay", "SupportsNetworkTimeout",
                                  "SupportsContinuousFrame", "HasScanOffsetTable", "HasFileStorage", "CanReadMachineDynamics"};
// The reverse of Ruida: SupportsNegativeZ without SupportsZ, so the whole Z group stays hidden.
const QStringList TrocenAnswers = {"SupportsNegativeZ", "SupportsUserOrigin", "ChecksBoundsItself", "PausesNatively",
                                   "SupportsNetworkTimeout", "SupportsContinuousFrame", "HasFileStorage",
                                   "CanReadMachineDynamics"};
const QStringList NoMachineAnswers = {"SupportsNegativeZ", "PausesNatively"};

class Kinds : public testing::Test
{
protected:
    static void SetUpTestSuite() { dspDeviceTypeCount(); }
    void SetUp() override
    {
        SetDisplayUnits(0);
        // A message box that a test did not script becomes a failure carrying its title, so tests
        // that expect silence need no check of their own.
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << "unexpected: " << q.title.toStdString(); };
    }
    void TearDown() override { SetDisplayUnits(0); }

    // A dialog shown on the profile; the caller keeps both alive.
    std::unique_ptr<DeviceSettingsDialog> open(DeviceProfile &p, Protocol &protocol)
    {
        // The profile and the protocol have to outlive the result. Tests declare them first, so
        // reverse destruction order takes the dialog down before them.
        return openDeviceSettings(p, protocol);
    }
    static bool shown(DeviceSettingsDialog &d, QWidget *w) { return w->isVisibleTo(&d) || !w->isHidden(); }

    // One script lasts for the whole test, so its list of questions keeps growing across the
    // rounds of a loop.
    DialogScript script;
};

} // namespace

TEST_F(Kinds, EachKindShowsItsPagesAndDefaults)
{
    // No row has both script tabs, and the DSP kinds have neither. The controller page is a
    // separate column because Custom GCode lacks the GCode tab yet still uses pgGCode, while No
    // Machine falls to pgDSP.
    struct Case
    {
        const char *type;
        QStringList answers;
        int lasers;
        int connection;
        bool gcodeTab;
        bool customTab;
        bool gcodePage;
        bool baud;
        bool zGroup;
        bool ystrom;
        bool negativeZ;
        bool timeout;
    } cases[] = {
        {"GRBL", GrblAnswers, 1, 0, true, false, true, true, true, false, true, false},
        {"Marlin", MarlinAnswers, 1, 0, true, false, true, true, true, false, true, false},
        {"Custom GCode", CustomAnswers, 1, 0, false, true, true, true, true, false, true, false},
        {"Ruida", RuidaAnswers, 1, 2, false, false, false, false, true, true, false, true},
        {"Trocen-AWC", TrocenAnswers, 2, 2, false, false, false, false, false, false, false, true},
        {"No Machine", NoMachineAnswers, 1, 10, false, false, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        DeviceProfile p;
        p.Name = QLatin1String(c.type);
        p.connectionKind = c.connection;
        FakeProtocol protocol(QLatin1String(c.type), c.answers, c.lasers);
        auto d = open(p, protocol);
        Ui_DeviceSettingsDialog *ui = d->form();
        // indexOf gives -1 for a page that was taken out of the tab widget.
        EXPECT_EQ(ui->twTabs->indexOf(ui->tpGCode) >= 0, c.gcodeTab);
        EXPECT_EQ(ui->twTabs->indexOf(ui->tpGenericGCode) >= 0, c.customTab);
        EXPECT_EQ(ui->twTabs->currentIndex(), 0);
        EXPECT_EQ(ui->swControllerStack->currentWidget(), c.gcodePage ? ui->pgGCode : ui->pgDSP);
        // isHidden reads the box's own flag. isVisible would be false for any box on a tab that is
        // not current, whatever the kind supports.
        EXPECT_EQ(!ui->cbBaudRate->isHidden(), c.baud);
        EXPECT_EQ(!ui->grpZControl->isHidden(), c.zGroup);
        // A box inside a hidden group can keep its own flag unset, so it counts as shown only
        // together with the group. The Trocen row needs this, since its list has
        // SupportsNegativeZ.
        EXPECT_EQ(!ui->cbYstromVorta->isHidden() && c.zGroup, c.ystrom);
        EXPECT_EQ(!ui->cbNegativeZ->isHidden() && c.zGroup, c.negativeZ);
        EXPECT_EQ(!ui->sbNetTimeout->isHidden(), c.timeout);
        // An empty profile shows the defaults.
        EXPECT_EQ(ui->sbTabPulseWidth->value(), 0.05);
        EXPECT_EQ(ui->sbNetTimeout->value(), 5000);
        // The default is checked only where the kind offers the box.
        if (!ui->cbEnableBoundsWarning->isHidden())
            EXPECT_TRUE(ui->cbEnableBoundsWarning->isChecked());
        if (!ui->cbUseFinishPosition->isHidden())
            EXPECT_TRUE(ui->cbUseFinishPosition->isChecked());
        // The order has to match the expected array below, because the two are compared by index.
        const double sim[] = {ui->sbMaxSpeedX->value(), ui->sbMaxSpeedY->value(), ui->sbAccelX->value(),
                              ui->sbAccelY->value(), ui->sbScanAccelX->value(), ui->sbScanAccelY->value(),
                              ui->sbRapidSpeed->value(), ui->sbCornerTolerance->value(), ui->sbCornerSpeed->value(),
                              ui->sbCutSpeedScale->value(), ui->sbGlobalSpeedScale->value()};
        // The second value is 400 although the form starts that box at 500, which shows that
        // loading an empty profile sets the boxes instead of leaving the form's values. The last
        // two are percentages.
        const double expected[] = {500, 400, 3000, 3000, 3000, 3000, 400, 0.01, 1, 100, 100};
        for (int i = 0; i < 11; ++i)
            EXPECT_DOUBLE_EQ(sim[i], expected[i]) << i;
    }
}

TEST_F(Kinds, NetworkGCodeDeviceShowsItsPortAndDspDeviceItsAddress)
{
    DeviceProfile grbl;
    grbl.Name = QStringLiteral("GRBL");
    // With this connection the port box takes the place of the baud rate, which is shown for the
    // same kind when the connection is 0.
    grbl.connectionKind = 3;
    FakeProtocol g(QStringLiteral("GRBL"), GrblAnswers);
    auto d = open(grbl, g);
    // The profile has no port yet, so the form's initial 23 is what appears.
    EXPECT_EQ(d->form()->sbNetworkPort->value(), 23);
    EXPECT_FALSE(d->form()->sbNetworkPort->isHidden());
    EXPECT_TRUE(d->form()->cbBaudRate->isHidden());
    d->form()->sbNetworkPort->setValue(8080);
    d->accept();
    // The port starts at a value other than the expected one, and GetInt has to report that the
    // key exists.
    int port = 0;
    EXPECT_TRUE(grbl.GetInt("NetworkPort", port));
    EXPECT_EQ(port, 8080);

    DeviceProfile ruida;
    ruida.Name = QStringLiteral("Ruida");
    ruida.connectionKind = 2;
    ruida.Info = QStringLiteral("192.168.1.100");
    FakeProtocol r(QStringLiteral("Ruida"), RuidaAnswers);
    auto dr = open(ruida, r);
    EXPECT_EQ(dr->form()->tbIPAddress->text(), QStringLiteral("192.168.1.100"));
    // The scan button depends on the connection: hidden for 2 here, shown for 4 in
    // BridgeScanFillsTheAddress.
    EXPECT_TRUE(dr->form()->pbBridgeScan->isHidden());
    dr->form()->tbIPAddress->setText(QStringLiteral("10.0.0.7"));
    dr->accept();
    EXPECT_EQ(ruida.Info, QStringLiteral("10.0.0.7"));
    // The port box does not apply to this connection, so OK must not add its key to the profile.
    EXPECT_FALSE(ruida.HasSetting("NetworkPort"));
}

// Distances follow the display units; pointer offsets, delays and laser-2 offsets do not.
TEST_F(Kinds, UnitsOfEachFieldHoldInEveryDisplayUnit)
{
    for (int units : {0, 1, 2, 3}) {
        SCOPED_TRACE(units);
        // The unit is set before the dialog opens, because the boxes are filled in the unit active
        // at that moment.
        SetDisplayUnits(units);
        DeviceProfile p;
        p.Name = QStringLiteral("Ruida");
        p.Width = 600;
        p.Height = 400;
        p.ProcessOffsetX = 10;
        p.SetFloat("JobStartDelay", 2.5f);
        p.SetFloat("JobEndDelay", 1.5f);
        p.SetFloat("Laser2OffsetX", 20);
        FakeProtocol protocol(QStringLiteral("Ruida"), RuidaAnswers, 2);
        auto d = open(p, protocol);
        Ui_DeviceSettingsDialog *ui = d->form();
        // 600 / 25.4 is 23.62204..., which the three decimals of the inch box cut to 23.622.
        EXPECT_NEAR(ui->sbPageWidth->value(), units >= 2 ? 23.622 : 600.0, 1e-9);
        EXPECT_EQ(ui->sbProcessOffsetX->value(), 10.0);
        EXPECT_EQ(ui->sbStartDelay->value(), 2.5);
        EXPECT_EQ(ui->sbEndDelay->value(), 1.5);
        EXPECT_EQ(ui->sbLaser2OffsetX->value(), 20.0);
        // Only this field is edited, so the checks below tell a stored change from values that
        // merely pass through.
        ui->sbEndDelay->setValue(4.5);
        d->accept();
        // The width was not touched and must come back as 600. Converting the rounded box would
        // give 23.622 * 25.4 = 599.9988, which already misses this tolerance.
        EXPECT_NEAR(p.Width, 600.0f, 1e-3);
        EXPECT_EQ(p.ProcessOffsetX, 10.0f);
        // The variable is reused, but each expected value differs from the one before it, so a
        // read that left it unchanged would fail.
        float value = 0;
        p.GetFloat("JobStartDelay", value);
        EXPECT_EQ(value, 2.5f);
        p.GetFloat("JobEndDelay", value);
        EXPECT_EQ(value, 4.5f);
        p.GetFloat("Laser2OffsetX", value);
        EXPECT_EQ(value, 20.0f);
    }
}

// Only a Ruida can be asked whether a file of that name is already in its memory.
TEST_F(Kinds, OverwriteOptionIsOfferedWhereFilesAreKept)
{
    // Shown follows HasFileStorage, which Ruida and Trocen have. Enabled is a separate matter:
    // Trocen shows the box but does not let the user change it.
    struct Case
    {
        const char *type;
        QStringList answers;
        bool shown;
        bool enabled;
    } cases[] = {
        {"Ruida", RuidaAnswers, true, true},
        {"Trocen-AWC", TrocenAnswers, true, false},
        {"GRBL", GrblAnswers, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        DeviceProfile p;
        p.Name = QLatin1String(c.type);
        // Stored as true so that the check below can show that a disabled or hidden box still
        // carries the profile's value.
        p.SetBool("overwriteFileByDefault", true);
        FakeProtocol protocol(QLatin1String(c.type), c.answers, 1);
        auto d = open(p, protocol);
        QCheckBox *box = d->form()->cbOverwriteFileByDefault;
        EXPECT_EQ(!box->isHidden(), c.shown);
        EXPECT_EQ(box->isEnabled(), c.enabled);
        EXPECT_TRUE(box->isChecked());
        // A box that is shown but disabled has to tell the user why. Only the start of the text is
        // compared, so the rest can change freely.
        if (c.shown && !c.enabled)
            EXPECT_TRUE(box->toolTip().startsWith(QStringLiteral("Zentrel can't check for existing files")));
        // The auto-increment box follows file storage alone, so it is offered for Trocen too.
        EXPECT_EQ(!d->form()->cbAutoIncrementUploads->isHidden(), c.shown);
    }
}

TEST_F(Kinds, TypedWidthInInchesIsStoredInMillimetres)
{
    // Has to come before open, which sets up both the value and the decimals of the box for the
    // unit.
    SetDisplayUnits(2);
    DeviceProfile p;
    p.Name = QStringLiteral("GRBL");
    p.Width = 600;
    FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
    auto d = open(p, protocol);
    // The form itself gives this box one decimal. In inches that would be steps of 2.54 mm, too
    // coarse for a bed size.
    EXPECT_EQ(d->form()->sbPageWidth->decimals(), 3);
    d->form()->sbPageWidth->setValue(10);
    d->accept();
    // 10 in * 25.4 = 254 mm.
    EXPECT_NEAR(p.Width, 254.0f, 1e-3);
}

// The scripts have no tab for the custom kind, but its transfer mode is shown and stored as for
// every kind that streams (the box showed "Buffered" and OK dropped a change).
TEST_F(Kinds, CustomGCodeKeepsItsScriptsAndStoresItsTransferMode)
{
    DeviceProfile p;
    p.Name = QStringLiteral("Custom GCode");
    p.SetString("StartGCode", QStringLiteral("G21"));
    p.SetString("EndGCode", QStringLiteral("M5"));
    // 1 is the row "Synchronous", not the form's initial row 0, so the text below proves that the
    // stored mode was loaded.
    p.SetInt("TransferMode", 1);
    FakeProtocol protocol(QStringLiteral("Custom GCode"), CustomAnswers);
    auto d = open(p, protocol);
    EXPECT_EQ(d->form()->cbTransferMode->currentText().toStdString(), "Synchronous");
    // The text goes into a box whose tab this kind does not have. It must not reach StartGCode, or
    // OK would overwrite a script the user could not see.
    d->form()->txtPreGcode->setPlainText(QStringLiteral("changed"));
    d->form()->cbTransferMode->setCurrentIndex(0);
    d->accept();
    QString text;
    p.GetString("StartGCode", text);
    EXPECT_EQ(text, QStringLiteral("G21"));
    p.GetString("EndGCode", text);
    EXPECT_EQ(text, QStringLiteral("M5"));
    // Starts at -1, which is neither mode, so a key that could not be read would not pass as 0.
    int mode = -1;
    p.GetInt("TransferMode", mode);
    EXPECT_EQ(mode, 0);
}

// Every registered kind the dialog serves, with its own protocol: a kind that streams its jobs
// line by line shows the stored mode and stores a change both ways, and its protocol then streams
// so; a kind that has no such choice (Cubiio uploads files over HTTP; the DSP kinds and "No
// Machine" stream no G-code) hides the box and leaves the stored value alone.
TEST_F(Kinds, TransferModeIsShownAndStoredWhereTheKindStreams)
{
    // The two sets together have to name every registered kind outside the Galvo category. When a
    // kind is added, it has to be put into one of them.
    const QSet<QString> noStream = {"Cubiio 2", "No Machine", "Ruida", "TopWisdom", "Trocen-AWC"};
    const QSet<QString> streams = {"CanCam",        "Custom GCode", "Gerbil-STM",    "GRBL",
                                   "GRBL-LPC",      "GRBL-M3 (1.1e or earlier)",     "LinuxCNC",
                                   "Marlin",        "Smoothieware", "SnapMaker",     "Kivlaser 1 A3",
                                   "Kivlaser 1 A4", "Kivlaser 2 / Core",             "Kivlaser Pro",
                                   "FabKit",        "xTool",        "Tivane"};
    QSet<QString> seen;
    for (const ProtocolDescriptor *type = ProtocolDescriptor::First(); type; type = type->Next()) {
        if (type->Category() == QLatin1String("Galvo"))
            continue;
        SCOPED_TRACE(type->name.toStdString());
        seen.insert(type->name);
        // Stops at an unlisted kind, since the checks below could not tell what to expect of it.
        ASSERT_TRUE(streams.contains(type->name) || noStream.contains(type->name)) << "a kind the table lacks";
        const bool streaming = streams.contains(type->name);
        std::unique_ptr<Protocol> protocol(ProtocolDescriptor::CreateProtocol(type->name));
        ASSERT_NE(protocol, nullptr);
        DeviceProfile p;
        p.Name = type->name;
        p.connectionKind = type->connectionKinds.value(0);
        // The first pick below is 1, so starting from 0 makes it a real change.
        p.SetInt("TransferMode", 0);
        // The profile is kept between the rounds, so each opens on what the last one stored. Round
        // one shows 0 and stores 1; round two shows 1 and stores 0. That is where 1 - picked comes
        // from.
        for (int picked : {1, 0}) {
            auto d = open(p, *protocol);
            QComboBox *mode = d->form()->cbTransferMode;
            EXPECT_EQ(!mode->isHidden(), streaming);
            EXPECT_EQ(!d->form()->lblTransferMode->isHidden(), streaming);
            EXPECT_EQ(mode->currentIndex(), streaming ? 1 - picked : 0) << "the stored mode";
            // Set even where the box is hidden, to show that OK then leaves the stored 0 alone.
            mode->setCurrentIndex(picked);
            d->accept();
            int stored = -1;
            p.GetInt("TransferMode", stored);
            EXPECT_EQ(stored, streaming ? picked : 0);
            // The protocol has to load the settings again after OK before its own mode can be
            // compared with the profile.
            protocol->LoadDeviceSettings();
            if (auto *gcode = qobject_cast<Protocol_GCode_Base *>(protocol.get()))
                EXPECT_EQ(gcode->transferMode.load(), streaming ? picked : 0);
        }
    }
    // Catches the opposite gap: a listed kind that is no longer registered, or one named in both
    // sets, makes the sums differ.
    EXPECT_EQ(seen.size(), streams.size() + noStream.size());
}

// A profile without a user origin must not gain one just because its settings were opened, swapped
// and accepted.
TEST_F(Kinds, UserOriginIsWrittenOnlyWhereItWas)
{
    for (bool had : {false, true}) {
        SCOPED_TRACE(had);
        DeviceProfile p;
        p.Name = QStringLiteral("GRBL");
        p.isGCode = true;
        p.Width = 300;
        p.Height = 200;
        if (had) {
            p.SetFloat("UserOriginX", 5);
            p.SetFloat("UserOriginY", 7);
        }
        FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
        auto d = open(p, protocol);
        // With stored values, 5 and 7 change places. Without them there is nothing to show for the
        // swap, and neither key may appear.
        d->swapXYFields();
        d->accept();
        EXPECT_EQ(p.HasSetting("UserOriginX"), had);
        EXPECT_EQ(p.HasSetting("UserOriginY"), had);
        float x = 0, y = 0;
        p.GetFloat("UserOriginX", x);
        p.GetFloat("UserOriginY", y);
        EXPECT_EQ(x, had ? 7.0f : 0.0f);
        EXPECT_EQ(y, had ? 5.0f : 0.0f);
    }
}

TEST_F(Kinds, FinishPositionIsWrittenOnlyWhenChanged)
{
    // The position and its enabling flag are stored independently. Typing X alone writes both
    // coordinates, so the stored point is complete; switching the flag writes only the flag.
    struct Case
    {
        double typedX;
        bool toggleEnable;
        bool writesXY;
        bool writesEnable;
    } cases[] = {
        {0, false, false, false},
        {80, false, true, false},
        {0, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typedX);
        DeviceProfile p;
        p.Name = QStringLiteral("GRBL");
        p.Width = 300;
        p.Height = 200;
        FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
        auto d = open(p, protocol);
        // An empty profile shows 0; typing the same 0 back is no change.
        d->form()->sbFinishPosX->setValue(c.typedX);
        // An empty profile shows this box checked, so clearing it is a change.
        if (c.toggleEnable)
            d->form()->cbUseFinishPosition->setChecked(false);
        d->accept();
        EXPECT_EQ(p.HasSetting("UserFinishX"), c.writesXY);
        EXPECT_EQ(p.HasSetting("UserFinishY"), c.writesXY);
        EXPECT_EQ(p.HasSetting("EnableUserFinish"), c.writesEnable);
    }
}

// A rate the list lacks shows the form's 115,200, which OK stores; the list gets no new row.
TEST_F(Kinds, StoredBaudRateTheListLacksShowsAndStoresTheDefault)
{
    // 128000 is the rate that is missing from the list. The others show that rates in the first,
    // middle and last rows are still matched.
    struct Case
    {
        int stored;
        const char *shown;
        int count;
        int storedOnOk;
    } cases[] = {
        {128000, "115,200", 12, 115200},
        {115200, "115,200", 12, 115200},
        {9600, "9,600", 12, 9600},
        {2000000, "2,000,000", 12, 2000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        DeviceProfile p;
        p.Name = QStringLiteral("GRBL");
        p.SetInt("BaudRate", c.stored);
        FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
        auto d = open(p, protocol);
        EXPECT_EQ(d->form()->cbBaudRate->currentText(), QLatin1String(c.shown));
        // The count stays at 12 for the missing rate as well, so it was not added as an extra row.
        EXPECT_EQ(d->form()->cbBaudRate->count(), c.count);
        d->accept();
        int baud = 0;
        p.GetInt("BaudRate", baud);
        EXPECT_EQ(baud, c.storedOnOk);
    }
    DeviceProfile p;
    p.Name = QStringLiteral("GRBL");
    p.SetInt("BaudRate", 128000);
    FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
    auto d = open(p, protocol);
    // Even when the stored rate could not be shown, a row the user picks is the one that gets
    // stored: row 5 is 230,400.
    d->form()->cbBaudRate->setCurrentIndex(5);
    d->accept();
    int baud = 0;
    p.GetInt("BaudRate", baud);
    EXPECT_EQ(baud, 230400);
}

// OK writes these keys although the user of such a device never sees their boxes. The values
// therefore come from the initial states of the form.
TEST_F(Kinds, HiddenBoxesStoreTheirInitialStates)
{
    DeviceProfile p;
    p.Name = QStringLiteral("No Machine");
    FakeProtocol protocol(QStringLiteral("No Machine"), NoMachineAnswers);
    auto d = open(p, protocol);
    d->accept();
    bool b = true;
    // The two keys expected to be true go back to boxes that start checked; the rest start
    // unchecked.
    struct Key
    {
        const char *key;
        bool value;
    } keys[] = {{"LaserFire_Enable", false}, {"LaserFrame_Enable", true}, {"EnableZ", false},
                {"RelativeZOnly", true},     {"NegativeZ", false},        {"OptimizeZ", false}};
    for (const Key &k : keys) {
        // The key has to exist. Without this stop, b could still hold the value of the previous
        // key and pass by accident.
        ASSERT_TRUE(p.GetBool(k.key, b)) << k.key;
        EXPECT_EQ(b, k.value) << k.key;
    }
    // -1 lies outside the range of the power box, so it cannot be mistaken for a stored power.
    float power = -1;
    p.GetFloat("LaserFire_Power", power);
    EXPECT_EQ(power, 0.0f);
    // Keys of capabilities the kind lacks are not written.
    EXPECT_FALSE(p.HasSetting("BaudRate"));
    EXPECT_FALSE(p.HasSetting("StartGCode"));
    EXPECT_FALSE(p.HasSetting("AirAssistM7"));
}

// Choosing M7 asks first. A refusal has to leave M8 selected, since the two boxes exclude each
// other.
TEST_F(Kinds, AirAssistM7NeedsConfirmation)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        DeviceProfile p;
        p.Name = QStringLiteral("GRBL");
        FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
        auto d = open(p, protocol);
        // Queued before the click, because the question is asked and answered while click is still
        // running.
        script.answerMessage(yes);
        d->form()->cbAirAssistM7->click();
        EXPECT_EQ(d->form()->cbAirAssistM7->isChecked(), yes);
        EXPECT_EQ(d->form()->cbAirAssistM8->isChecked(), !yes);
        // Back to M8 asks nothing.
        const int asked = script.questions().size();
        // In the refused round M8 is already selected, in the accepted one this switches back;
        // neither may ask.
        d->form()->cbAirAssistM8->click();
        EXPECT_EQ(script.questions().size(), asked);
        // The click on M8 undid the accepted choice, so it is made again for OK to store.
        // setChecked sends no clicked signal, and a question raised here would fail the test
        // through onUnexpected.
        if (yes)
            d->form()->cbAirAssistM7->setChecked(true);
        d->accept();
        // Starts as the opposite of the expected value, so a read that found nothing would fail.
        bool m7 = !yes;
        p.GetBool("AirAssistM7", m7);
        EXPECT_EQ(m7, yes);
    }
    // The script holds the questions of both rounds; the first one belongs to the refusal.
    EXPECT_EQ(script.questions().front().title, QStringLiteral("Are you sure?"));
}

TEST_F(Kinds, ClusteringNoteAndTheEnablingBoxes)
{
    DeviceProfile p;
    p.Name = QStringLiteral("GRBL");
    FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
    auto d = open(p, protocol);
    Ui_DeviceSettingsDialog *ui = d->form();
    // The message only informs: the box stays checked afterwards, unlike the M7 question, which
    // can undo the choice.
    ui->cbEnableGCodeClustering->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions()[0].title, QStringLiteral("Requires supported firmware"));
    EXPECT_TRUE(ui->cbEnableGCodeClustering->isChecked());

    // The framing box starts checked yet disabled. Its state can be changed only once laser fire
    // is on, which also frees the power box.
    EXPECT_FALSE(ui->cbLaserOnWhenFraming->isEnabled());
    ui->cbEnableLaserFire->click();
    EXPECT_TRUE(ui->cbLaserOnWhenFraming->isEnabled());
    EXPECT_TRUE(ui->sbFirePower->isEnabled());
    // The pointer offset boxes hang on their own switch and are not freed by the laser fire one.
    EXPECT_FALSE(ui->sbProcessOffsetX->isEnabled());
    ui->cbEnableProcessOffset->click();
    EXPECT_TRUE(ui->sbProcessOffsetX->isEnabled());
}

// The checklist editor writes straight to the profile when it is accepted, so the outer dialog's
// Cancel does not take the edit back.
TEST_F(Kinds, ChecklistEditIsKeptEvenWhenTheDialogIsCancelled)
{
    DeviceProfile p;
    p.Name = QStringLiteral("GRBL");
    p.Checklist = QStringLiteral("Fan on");
    FakeProtocol protocol(QStringLiteral("GRBL"), GrblAnswers);
    auto d = open(p, protocol);
    // Registered before the click, which does not return until the modal editor has closed.
    onNextModal<ChecklistEditDialog>([](ChecklistEditDialog *e) {
        e->findChild<QPlainTextEdit *>(QStringLiteral("teChecklist"))->setPlainText(QStringLiteral("Fan on\nLid shut"));
        e->accept();
    });
    d->form()->pbChecklist->click();
    // Checked while the settings dialog is still open, so the text cannot have come from its OK.
    EXPECT_EQ(p.Checklist, QStringLiteral("Fan on\nLid shut"));
    onNextModal<ChecklistEditDialog>([](ChecklistEditDialog *e) {
        e->findChild<QPlainTextEdit *>(QStringLiteral("teChecklist"))->setPlainText(QStringLiteral("gone"));
        // Rejecting the editor drops its text; only an accepted edit reaches the profile.
        e->reject();
    });
    d->form()->pbChecklist->click();
    d->reject();
    EXPECT_EQ(p.Checklist, QStringLiteral("Fan on\nLid shut"));
}

TEST_F(Kinds, BridgeScanFillsTheAddress)
{
    DeviceProfile p;
    p.Name = QStringLiteral("Ruida");
    p.connectionKind = 4;
    p.Info = QStringLiteral("10.0.0.2");
    FakeProtocol protocol(QStringLiteral("Ruida"), RuidaAnswers);
    auto d = open(p, protocol);
    EXPECT_FALSE(d->form()->pbBridgeScan->isHidden());
    // Declared in the test body because the lambda keeps a reference to it and runs later, during
    // the click.
    bool selectOnly = false;
    // Replacing this hook gives the test the wizard as the dialog prepared it, without running it,
    // and lets it supply the outcome.
    d->runBridgeSearch = [&](BridgeDiscoveryWizard &w) {
        // The dialog has to start the wizard at page 2 instead of at its beginning.
        selectOnly = w.startId() == 2;
        w.resultAddress = QStringLiteral("192.168.0.45");
        return int(QDialog::Accepted);
    };
    d->form()->pbBridgeScan->click();
    EXPECT_TRUE(selectOnly);
    EXPECT_EQ(d->form()->tbIPAddress->text(), QStringLiteral("192.168.0.45"));
    // A cancelled search changes nothing; only OK stores the address.
    d->runBridgeSearch = [](BridgeDiscoveryWizard &w) {
        // An address is filled in although the search is rejected, so the dialog has to go by the
        // returned code and not by whether an address is present.
        w.resultAddress = QStringLiteral("192.168.0.99");
        return int(QDialog::Rejected);
    };
    d->form()->pbBridgeScan->click();
    EXPECT_EQ(d->form()->tbIPAddress->text(), QStringLiteral("192.168.0.45"));
    // Neither search has touched the profile: the found address sits only in the box until OK.
    EXPECT_EQ(p.Info, QStringLiteral("10.0.0.2"));
    d->accept();
    EXPECT_EQ(p.Info, QStringLiteral("192.168.0.45"));
}

// As a new user would: open a GRBL device's settings, change bed size and start script, OK,
// reopen — both are kept.
TEST_F(Kinds, EditedGrblSettingsSurviveReopening)
{
    // Takes a copy of the registered GRBL defaults. The dereference relies on that kind being
    // registered.
    DeviceProfile p = DeviceProfile::FromDescriptor(*ProtocolDescriptor::Find(QStringLiteral("GRBL")));
    p.DisplayName = QStringLiteral("Shop GRBL");
    p.Width = 400;
    p.Height = 400;
    // The real protocol answers here, not FakeProtocol, so its own capabilities decide which pages
    // appear.
    Protocol_GRBL grbl;
    {
        // This inner scope destroys the first dialog before the second opens, so what the second
        // shows can only have come from the profile.
        auto d = open(p, grbl);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Device settings for Shop GRBL"));
        // Sent as key events, so the text takes the same path as real typing.
        QTest::keyClicks(d->form()->txtPreGcode, QStringLiteral("G21 G90"));
        d->form()->sbPageWidth->setValue(600);
        d->form()->sbPageHeight->setValue(350);
        // Pressing the actual button also checks that OK is connected to accept; calling accept
        // directly would not.
        d->form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    auto d = open(p, grbl);
    EXPECT_EQ(d->form()->sbPageWidth->value(), 600.0);
    EXPECT_EQ(d->form()->sbPageHeight->value(), 350.0);
    EXPECT_EQ(d->form()->txtPreGcode->toPlainText(), QStringLiteral("G21 G90"));
    // The real GRBL protocol gives the same tabs as the GRBL row in
    // EachKindShowsItsPagesAndDefaults: GCode present, Custom GCode removed.
    EXPECT_GE(d->form()->twTabs->indexOf(d->form()->tpGCode), 0);
    EXPECT_LT(d->form()->twTabs->indexOf(d->form()->tpGenericGCode), 0);
}
