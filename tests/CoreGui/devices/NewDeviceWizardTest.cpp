// The new-device wizard driven through its named widgets.
#include "NewDeviceWizard.h"
#include "ui_DeviceSettingsDialog.h"
#include "ui_NewDeviceWizard.h"

#include "ConnectionKind.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "DeviceSettingsDialog.h"
#include "GalvoConfigImport.h"
#include "Prefs.h"
#include "Protocol_Dummy.h"
#include "ProtocolDescriptor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QTextDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

Protocol *makeDummy()
{
    return new Protocol_Dummy;
}

// A device type with one named bed size, to see the size list.
ProtocolDescriptor &namedBedType()
{
    // The descriptor is built once and kept for the whole run, so calling this again for each test
    // does not create a second type. Nothing else hands it to the wizard: constructing it is
    // enough for the tests to find it by name.
    static ProtocolDescriptor *type = [] {
        auto *d = new ProtocolDescriptor(QStringLiteral("Zz Named Bed"), QString(), 0, &makeDummy);
        d->models = {{QStringLiteral("Plus"), 420.0f, 300.0f}};
        return d;
    }();
    return *type;
}

// A device type reached over UDP only.
void networkType()
{
    // Static for the same reason as the named bed type. The 2 is the connection kind, UDP in
    // registerKinds().
    static ProtocolDescriptor type(QStringLiteral("Zz Net"), QString(), 2, &makeDummy);
}

} // namespace

// The connection kinds as the program registers them, without their transports.
void registerKinds()
{
    // The table outlives a single test and SetUp() calls this each time, so an existing serial
    // entry, kind 0, means that the work is done.
    if (connectionKindEntry(0))
        return;
    // The number in each entry is the kind the tests below use: 3 TCP, 2 UDP, 0 serial, 5 USB and
    // 10 none. It is an identifier, not the position in the table. The null at the end stands for
    // the transport.
    addConnectionKind({QStringLiteral("TCP"), QStringLiteral("Ethernet/TCP"), QString(), 3, nullptr});
    addConnectionKind({QStringLiteral("UDP"), QStringLiteral("Ethernet/UDP"), QString(), 2, nullptr});
    addConnectionKind({QStringLiteral("Serial"), QStringLiteral("Serial/USB"), QString(), 0, nullptr});
    addConnectionKind({QStringLiteral("LibUSB"), QStringLiteral("USB"), QString(), 5, nullptr});
    addConnectionKind({QStringLiteral("None"), QStringLiteral("None"), QString(), 10, nullptr});
}

namespace {

// Shared setup for the wizard tests: registered kinds and types, display units reset, and a Prefs
// object of its own for each test.
class Wizard : public testing::Test
{
protected:
    void SetUp() override
    {
        registerKinds();
        namedBedType();
        networkType();
        SetDisplayUnits(0);
        // GlobalPrefs is a plain global pointer. The old one is kept for TearDown(), because prefs
        // dies with the fixture and must not stay reachable after it.
        saved = GlobalPrefs;
        GlobalPrefs = &prefs;
    }
    void TearDown() override
    {
        // The display units are global too; a test that switches to inches would otherwise change
        // the sizes seen by the next one.
        SetDisplayUnits(0);
        GlobalPrefs = saved;
    }
    static QStringList texts(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Selects by the data behind the item and not by its text, because they can differ:
    // "SnapMaker" shows as "SnapMaker (Marlin)". The old selection is cleared first. When nothing
    // matches, the test is marked as failed but runs on, with the selection unchanged.
    static void choose(QListWidget *list, const QString &data)
    {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == data) {
                list->clearSelection();
                list->item(i)->setSelected(true);
                return;
            }
        }
        ADD_FAILURE() << "no item " << qPrintable(data);
    }
    static bool nextEnabled(NewDeviceWizard &w) { return w.button(QWizard::NextButton)->isEnabled(); }

    Prefs prefs;
    Prefs *saved = nullptr;
};

} // namespace

TEST_F(Wizard, TypeListStartsWithNoMachineAndCustomThenSorted)
{
    NewDeviceWizard w(&prefs);
    w.show();
    ASSERT_EQ(w.currentId(), 0);
    const QStringList items = texts(w.form()->lwDevices);
    // Secures the two fixed entries read next and leaves at least two more, so that the order of
    // the rest means something.
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0], QStringLiteral("No Machine"));
    EXPECT_EQ(items[1], QStringLiteral("Custom GCode (Experimental)"));
    // The two leading entries are cut off first, since they stay on top regardless of the
    // alphabet.
    QStringList rest = items.mid(2);
    QStringList sorted = rest;
    sorted.sort();
    EXPECT_EQ(rest, sorted);
    EXPECT_TRUE(items.contains(QStringLiteral("SnapMaker (Marlin)")));
    EXPECT_FALSE(nextEnabled(w));
    choose(w.form()->lwDevices, QStringLiteral("SnapMaker"));
    EXPECT_TRUE(nextEnabled(w));
    // The record follows the selection at once, without Next being pressed.
    EXPECT_EQ(w.record.profilePath, QStringLiteral("SnapMaker"));
}

TEST_F(Wizard, NamedBedSizesListInTheDisplayUnits)
{
    namedBedType();
    // The bed is held in mm and only shown in the display units: in inches, 420 / 25.4 = 16.54 and
    // 300 / 25.4 = 11.81.
    struct Case
    {
        int units;
        const char *text;
    } cases[] = {{0, "Plus : 420 x 300 mm"}, {1, "Plus : 420 x 300 mm"}, {2, "Plus : 16.54 x 11.81 in"}};
    for (const Case &c : cases) {
        // Set before the wizard is built, so that everything it prepares already uses these units.
        SetDisplayUnits(c.units);
        NewDeviceWizard w(&prefs);
        w.selectDeviceType(QStringLiteral("Zz Named Bed"));
        w.initNamePage();
        QListWidget *sizes = w.form()->lwSizes;
        ASSERT_EQ(sizes->count(), 1);
        EXPECT_EQ(sizes->item(0)->text(), QLatin1String(c.text));
        // Both sides are packed into one number, the width in the upper 16 bits and the height in
        // the lower: 420 * 65536 + 300 = 27525420. It stays the same in all units, because it is
        // in mm.
        EXPECT_EQ(sizes->item(0)->data(Qt::UserRole).toInt(), 27525420);
        sizes->item(0)->setSelected(true);
        // Selecting a size fills the boxes in display units, hence the factor. The tolerance of
        // 0.5 allows for the rounding of the boxes.
        EXPECT_NEAR(w.form()->sbSizeX->value(), 420.0 * double(DistanceScale), 0.5);
        EXPECT_NEAR(w.form()->sbSizeY->value(), 300.0 * double(DistanceScale), 0.5);
    }
}

TEST_F(Wizard, AddressIsStoredWithoutLeadingZeros)
{
    struct Case
    {
        const char *typed;
        const char *stored;
        bool next;
    } cases[] = {
        {"192.168.001.010", "192.168.1.10", true},
        {"1.2.3.", "1.2.3.", false},
        {"1.2.3.4", "1.2.3.4", true},
        {"010.000.0.1", "10.0.0.1", true},
        {"203.000.113.007", "203.0.113.7", true},
    };
    for (const Case &c : cases) {
        NewDeviceWizard w(&prefs);
        w.show();
        QLineEdit *address = w.form()->tbAddress;
        // Emptied first, then typed key by key, so that the text passes through the field's own
        // input handling as a user's would.
        address->clear();
        QTest::keyClicks(address, QLatin1String(c.typed));
        EXPECT_EQ(w.record.info, QLatin1String(c.stored)) << c.typed;
        EXPECT_EQ(nextEnabled(w), c.next) << c.typed;
    }
    // An empty group is kept, and the raw length decides Next.
    NewDeviceWizard w(&prefs);
    w.show();
    emit w.form()->tbAddress->textChanged(QStringLiteral("10.0..1"));
    EXPECT_EQ(w.record.info, QStringLiteral("10.0..1"));
    EXPECT_TRUE(nextEnabled(w));
}

TEST_F(Wizard, FlavourOptions)
{
    NewDeviceWizard w(&prefs);
    w.selectDeviceType(QStringLiteral("Custom GCode"));
    // The stored value is an identifier, "grbl_m3", while the box shows the readable name that
    // belongs to it.
    w.record.settings.insert(QStringLiteral("GCodeFlavor"), QStringLiteral("grbl_m3"));
    w.initFlavorPage();
    EXPECT_EQ(w.form()->cmbFlavor->currentText(), QStringLiteral("GRBL M3"));
    EXPECT_FALSE(w.form()->cbVarLaserPower->isChecked());

    // A flavour that names nothing: no current item, and an empty name is stored.
    w.record.settings.insert(QStringLiteral("GCodeFlavor"), QStringLiteral("no such flavour"));
    // Given as a string on purpose: the page has to accept it, and storing writes it back as a
    // number.
    w.record.settings.insert(QStringLiteral("S_Scale"), QStringLiteral("500"));
    w.initFlavorPage();
    EXPECT_EQ(w.form()->cmbFlavor->currentIndex(), -1);
    w.storeFlavorOptions();
    // The key must be present with an empty string. A missing key would give an undefined
    // QJsonValue, which is not equal to this one.
    EXPECT_EQ(w.record.settings.value(QStringLiteral("GCodeFlavor")), QJsonValue(QString()));
    EXPECT_TRUE(w.record.settings.value(QStringLiteral("S_Scale")).isDouble());

    // A network connection: serial options off, the port on; all are stored.
    w.record.connectionKind = 3;
    w.initFlavorPage();
    EXPECT_FALSE(w.form()->cbEnableDTR->isEnabled());
    EXPECT_FALSE(w.form()->cbBaudRate->isEnabled());
    EXPECT_TRUE(w.form()->sbNetworkPort->isEnabled());
    w.storeFlavorOptions();
    // The baud rate box is disabled for this connection, yet its value is stored; being disabled
    // only stops the user from changing it.
    EXPECT_TRUE(w.record.settings.contains(QStringLiteral("BaudRate")));
    EXPECT_EQ(w.record.settings.value(QStringLiteral("NetworkPort")).toInt(), 23);

    // Another type stores nothing.
    NewDeviceWizard grbl(&prefs);
    grbl.selectDeviceType(QStringLiteral("GRBL"));
    grbl.storeFlavorOptions();
    EXPECT_TRUE(grbl.record.settings.isEmpty());
}

TEST_F(Wizard, BuildProfileKeepsWhatTheWizardDoesNotShow)
{
    DeviceProfile stored;
    stored.Name = QStringLiteral("GRBL");
    stored.ProfilePath = QStringLiteral("GRBL");
    stored.DisplayName = QStringLiteral("Shop");
    stored.GUID = QStringLiteral("abcdefghij");
    stored.connectionKind = 0;
    stored.Info = QStringLiteral("/dev/ttyUSB0");
    stored.SetInt("Unshown", 7);
    stored.SetFloat("Sim_RapidSpeed", 250.0f);
    NewDeviceWizard w(&prefs);
    // The wizard is given a copy on the heap, so the local profile is not touched by what follows.
    w.loadProfile(new DeviceProfile(stored));
    EXPECT_TRUE(w.editingExisting);
    // Empty name and address in the record must not wipe the stored ones: buildProfile() falls
    // back to the loaded profile for them, while the changed width below does win.
    w.record.displayName.clear();
    w.record.info.clear();
    w.record.width = 500;
    // buildProfile() returns a new object that the caller has to delete, here through the
    // unique_ptr.
    std::unique_ptr<DeviceProfile> built(w.buildProfile());
    EXPECT_EQ(built->DisplayName, QStringLiteral("Shop"));
    EXPECT_EQ(built->Info, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(built->GUID, QStringLiteral("abcdefghij"));
    EXPECT_EQ(built->Width, 500.0f);
    // "Unshown" is a key that no widget stands for. It has to survive editing, or saving a device
    // in the wizard would lose settings made elsewhere.
    int unshown = 0;
    EXPECT_TRUE(built->GetInt("Unshown", unshown));
    EXPECT_EQ(unshown, 7);
    float rapid = 0;
    EXPECT_TRUE(built->GetFloat("Sim_RapidSpeed", rapid));
    EXPECT_EQ(rapid, 250.0f);
}

TEST_F(Wizard, NextPageRule)
{
    // Each row gives the state and the page it starts from. The pages past the device choice are
    // optional: 2 asks for the connection, 3 for the address, 4 imports a configuration. The name
    // page, 5, is where these branches meet, 7 is for custom G-code and 8 is the summary.
    struct Case
    {
        const char *chosen; // lwDevices selection, empty for none
        const char *type;   // record.typeName
        int kind;
        bool skipImport;
        int from;
        int next;
    } cases[] = {
        {"GRBL", "GRBL", 0, false, 0, 2},          // two connection kinds
        {"Zz Net", "Zz Net", 2, false, 0, 3},      // one network kind
        {"JCZFiber", "JCZFiber", 5, false, 0, 4},
        {"JCZFiber", "JCZFiber", 5, true, 0, 5},
        {"No Machine", "No Machine", 10, false, 0, 5},
        {"", "", 10, false, 0, 1},                 // nothing chosen
        {"", "", 10, false, 1, 2},
        {"GRBL", "GRBL", 0, false, 2, 5},
        {"GRBL", "GRBL", 99, false, 2, 5},         // a kind the table lacks is no network kind
        {"GRBL", "GRBL", 3, false, 2, 3},
        {"JCZFiber", "JCZFiber", 5, false, 2, 4},
        {"Zz Net", "Zz Net", 2, false, 3, 5},
        {"MvkFiber", "MvkFiber", 2, false, 3, 4},
        {"MvkFiber", "MvkFiber", 2, true, 3, 5},
        {"GRBL", "GRBL", 0, false, 4, 5},
        {"GRBL", "GRBL", 0, false, 5, 6},
        {"JCZFiber", "JCZFiber", 5, false, 5, 8},
        {"GRBL", "GRBL", 0, false, 6, 8},
        {"Custom GCode", "Custom GCode", 0, false, 6, 7},
        {"Custom GCode", "Custom GCode", 0, false, 7, 8},
        {"GRBL", "GRBL", 0, false, 8, -1},
    };
    for (const Case &c : cases) {
        NewDeviceWizard w(&prefs);
        // Fills the device list without showing the wizard; choose() would find nothing in an
        // empty list.
        w.initDevicePage();
        // True when the string has at least one character, so an empty name means that the
        // selection is cleared.
        if (*c.chosen)
            choose(w.form()->lwDevices, QLatin1String(c.chosen));
        else
            w.form()->lwDevices->clearSelection();
        // Written after choose(), because selecting an item changes the record. Type and kind are
        // then exactly those of the row, even for pairs the pages would not offer.
        w.record.typeName = QLatin1String(c.type);
        w.record.connectionKind = c.kind;
        w.skipConfigImport = c.skipImport;
        // From the summary the expected result is -1, which is how QWizard marks the last page.
        EXPECT_EQ(w.nextIdFrom(c.from), c.next) << c.chosen << " from " << c.from;
    }
}

TEST_F(Wizard, CreatingAGrblDeviceByHand)
{
    // TearDown() sets the units back to mm, so the inches stay within this test.
    SetDisplayUnits(3); // inches: the bed is typed in inches and kept in mm
    NewDeviceWizard w(&prefs);
    w.show();
    choose(w.form()->lwDevices, QStringLiteral("GRBL"));
    w.button(QWizard::NextButton)->click();
    // GRBL offers more than one connection kind, so page 2 follows directly; page 1 is left out
    // because a type is chosen.
    ASSERT_EQ(w.currentId(), 2);
    // One kind must already be selected, serial with the number 0, or Next could not be pressed
    // without a choice.
    ASSERT_EQ(w.form()->lw_Comms->selectedItems().size(), 1);
    EXPECT_EQ(w.form()->lw_Comms->selectedItems().first()->data(Qt::UserRole).toInt(), 0);
    w.button(QWizard::NextButton)->click();
    ASSERT_EQ(w.currentId(), 5);
    EXPECT_EQ(w.form()->leDevName->text(), QStringLiteral("GRBL"));
    // Typed in inches and stored in mm: 10 * 25.4 = 254 and 5 * 25.4 = 127, as checked at the end.
    w.form()->sbSizeX->setValue(10);
    w.form()->sbSizeY->setValue(5);
    w.button(QWizard::NextButton)->click();
    ASSERT_EQ(w.currentId(), 6);
    // This corner mirrors both axes; the two mirror flags of the built profile show that the click
    // was kept.
    w.form()->pbRR->click();
    w.button(QWizard::NextButton)->click();
    ASSERT_EQ(w.currentId(), 8);
    w.button(QWizard::FinishButton)->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    std::unique_ptr<DeviceProfile> p(w.buildProfile());
    EXPECT_EQ(p->Name, QStringLiteral("GRBL"));
    EXPECT_EQ(p->connectionKind, 0);
    EXPECT_NEAR(p->Width, 254.0f, 0.01);
    EXPECT_NEAR(p->Height, 127.0f, 0.01);
    EXPECT_TRUE(p->MirrorX);
    EXPECT_TRUE(p->MirrorY);
    // A new device gets an identifier of its own, exactly ten letters or digits. It is random, so
    // only its form can be tested.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(p->GUID).hasMatch());
}

namespace {

// Stands in for a vendor importer: what it finds depends on the file name.
class FakeImport : public GalvoConfigImport
{
public:
    // Only the file name is kept and nothing is opened, so the paths used in the test need not
    // exist.
    void load(const QString &path) override { name = QFileInfo(path).fileName(); }
    bool isValid() override { return name != QLatin1String("invalid.cfg"); }
    // Only notes the call. applyToDevice() stores the flag as the setting's value, which lets the
    // test see that resolving came before applying.
    void resolveCorrectionFile() override { resolved = true; }
    QString summaryHtml() override
    {
        // The error is set here and not in load(), so errorText() is up to date only after the
        // summary was asked for. The wizard has to keep that order.
        error = name == QLatin1String("no_laser.cfg") ? QStringLiteral("No valid laser type found") : QString();
        return QStringLiteral("<h4>Summary of %1</h4>").arg(name);
    }
    QString errorText() const override { return error; }
    void applyToDevice(NewDeviceRecord &device) override
    {
        // The file name becomes the key, so the record's keys tell which imports were applied.
        device.settings.insert(name, resolved);
        device.width = device.height = 110;
    }
    QString name;
    QString error;
    bool resolved = false;
};

} // namespace

TEST_F(Wizard, GalvoImportAppliesOnlyTheLastUsableFile)
{
    DialogScript script;
    NewDeviceWizard w(&prefs);
    w.selectDeviceType(QStringLiteral("MvkFiber"));
    // A setting from before the import; its absence later shows that an import replaces the
    // settings and does not add to them.
    w.record.settings.insert(QStringLiteral("Earlier"), 1);

    // No importer in the program: the button says so and Next skips the page.
    const GalvoConfigImport::Factory builtIn = GalvoConfigImport::factory();
    GalvoConfigImport::factory() = nullptr;
    w.show();
    // Called again after each change of the factory, since the button's text and state are worked
    // out when the page is prepared.
    w.initImportPage();
    EXPECT_FALSE(w.form()->pbImportConfig->isEnabled());
    EXPECT_EQ(w.form()->pbImportConfig->text(), QStringLiteral("Configuration import is not available"));
    EXPECT_TRUE(nextEnabled(w));
    EXPECT_TRUE(w.form()->textEZCadSummary->toPlainText().contains(QStringLiteral("MvkCAD.cfg or LmcPar.cfg")));

    // Returning null for other types means that no importer exists for them, the same as having no
    // factory at all.
    GalvoConfigImport::factory() = [](const QString &type) -> std::unique_ptr<GalvoConfigImport> {
        if (type == QLatin1String("MvkFiber"))
            return std::make_unique<FakeImport>();
        return nullptr;
    };
    w.initImportPage();
    EXPECT_TRUE(w.form()->pbImportConfig->isEnabled());
    EXPECT_EQ(w.form()->pbImportConfig->text(), QStringLiteral("Import Tolvex Config"));

    const auto import = [&](const QStringList &files) {
        // The answer has to be queued before the click, because the click opens the file dialog
        // and waits for it. An empty list stands for Cancel.
        script.answerFiles(files);
        w.form()->pbImportConfig->click();
    };
    import({QStringLiteral("/cfg/first.cfg")});
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Import Tolvex Device Config"));
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("Tolvex config (*.cfg)")});
    // Only the imported key is left; "Earlier" is gone.
    EXPECT_EQ(w.record.settings.keys(), QStringList{QStringLiteral("first.cfg")});
    // The value is true only if resolveCorrectionFile() was called before applyToDevice().
    EXPECT_TRUE(w.record.settings.value(QStringLiteral("first.cfg")).toBool());
    EXPECT_EQ(w.record.width, 110.0f);

    import({QStringLiteral("/cfg/second.cfg")});
    EXPECT_EQ(w.record.settings.keys(), QStringList{QStringLiteral("second.cfg")});

    // Cancel, an unreadable file: nothing changes.
    import({});
    import({QStringLiteral("/cfg/invalid.cfg")});
    // Both the cancelled dialog and the file that isValid() refused leave the last good import in
    // place, in the record and in the summary.
    EXPECT_EQ(w.record.settings.keys(), QStringList{QStringLiteral("second.cfg")});
    EXPECT_TRUE(w.form()->textEZCadSummary->toPlainText().contains(QStringLiteral("second.cfg")));
    EXPECT_TRUE(nextEnabled(w));

    // An unusable laser type shows the summary and blocks Next; the values are not applied.
    import({QStringLiteral("/cfg/no_laser.cfg")});
    // The record still holds second.cfg while the summary shows no_laser.cfg, so Next has to be
    // off: going on would build a device from values other than those on the screen.
    EXPECT_FALSE(nextEnabled(w));
    EXPECT_EQ(w.record.settings.keys(), QStringList{QStringLiteral("second.cfg")});
    EXPECT_TRUE(w.form()->textEZCadSummary->toPlainText().contains(QStringLiteral("no_laser.cfg")));
    // Puts the saved factory back for the tests that follow.
    GalvoConfigImport::factory() = builtIn;
}

// A galvo's work area is its square lens: the height box follows the width and cannot be typed
// (a free height made fields whose frames and jobs centred apart). Other devices keep both.
TEST_F(Wizard, AGalvoFieldIsSquareOnTheNamePage)
{
    NewDeviceWizard w(&prefs);
    w.show();
    w.selectDeviceType(QStringLiteral("MvkFiber"));
    // Deliberately not square: 110 by 80 has to come out as 110 by 110, with the width deciding.
    w.record.width = 110;
    w.record.height = 80;
    w.initNamePage();
    EXPECT_FALSE(w.form()->sbSizeY->isEnabled());
    EXPECT_EQ(w.form()->sbSizeY->value(), 110.0) << "a stored height of another size is not kept";
    w.form()->sbSizeX->setValue(150);
    EXPECT_EQ(w.form()->sbSizeY->value(), 150.0);

    // The same wizard is used on purpose. Changing the type has to free the height box again and
    // undo its link to the width, so 300 by 200 can be entered.
    w.selectDeviceType(QStringLiteral("GRBL"));
    w.initNamePage();
    EXPECT_TRUE(w.form()->sbSizeY->isEnabled());
    w.form()->sbSizeX->setValue(300);
    w.form()->sbSizeY->setValue(200);
    EXPECT_EQ(w.form()->sbSizeX->value(), 300.0);
    EXPECT_EQ(w.form()->sbSizeY->value(), 200.0);
}

TEST_F(Wizard, ResetRestoresTheFlavourDefaults)
{
    NewDeviceWizard w(&prefs);
    w.selectDeviceType(QStringLiteral("Custom GCode"));
    w.initFlavorPage();
    // The defaults are read from the page and not written down here, so the test holds for
    // whatever the flavour defines. parseDigits() is needed because the box shows the rate with
    // separators, such as "115,200".
    const int defaultBaud = parseDigits(w.form()->cbBaudRate->currentText());
    const int defaultBuffer = w.form()->sbTargetBuffer->value();
    const bool defaultDtr = w.form()->cbEnableDTR->isChecked();
    w.form()->cbBaudRate->setCurrentIndex(0);
    // Any value other than the default would do; adding 64 makes sure that it differs.
    w.form()->sbTargetBuffer->setValue(defaultBuffer + 64);
    w.form()->cbEnableDTR->setChecked(!defaultDtr);
    w.storeFlavorOptions(); // as leaving the page with Next does
    // Preparing the page again has to bring back the stored changes. Without this step a reset of
    // widgets that had merely forgotten them would pass too.
    w.initFlavorPage();
    EXPECT_EQ(w.form()->cbBaudRate->currentIndex(), 0);
    w.form()->pbResetFlavorValues->click();
    EXPECT_EQ(parseDigits(w.form()->cbBaudRate->currentText()), defaultBaud);
    EXPECT_EQ(w.form()->sbTargetBuffer->value(), defaultBuffer);
    EXPECT_EQ(w.form()->cbEnableDTR->isChecked(), defaultDtr);
    EXPECT_EQ(w.record.settings.value(QStringLiteral("GCodeFlavor")).toString(), QStringLiteral("grbl"));
    // The reset also drops the stored overrides from the record. Otherwise the old rate would
    // return the next time the page is prepared. The flavour itself stays.
    EXPECT_FALSE(w.record.settings.contains(QStringLiteral("BaudRate")));
}

TEST_F(Wizard, GuidChangesOnlyWithTheDevice)
{
    // The first round accepts the wizard unchanged; the second picks another type before
    // accepting.
    for (bool otherDevice : {false, true}) {
        DeviceProfile stored;
        stored.Name = QStringLiteral("GRBL");
        stored.ProfilePath = QStringLiteral("GRBL");
        stored.GUID = QStringLiteral("abcdefghij");
        NewDeviceWizard w(&prefs);
        w.loadProfile(new DeviceProfile(stored));
        w.show();
        if (otherDevice)
            choose(w.form()->lwDevices, QStringLiteral("Marlin"));
        w.accept();
        std::unique_ptr<DeviceProfile> p(w.buildProfile());
        // Compares two truths: the identifier is the old one exactly when the device was not
        // changed. In both cases it must not be empty.
        EXPECT_EQ(p->GUID == QStringLiteral("abcdefghij"), !otherDevice) << otherDevice;
        EXPECT_FALSE(p->GUID.isEmpty());
    }
}

namespace {

// The controller's end of a pseudo-terminal: a serial port no port list shows.
struct PseudoTerminal
{
    PseudoTerminal()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The other end can be opened only after grantpt() and unlockpt(). If a step fails, path
        // stays empty, which the test asserts. ptsname() returns a shared buffer, so its text is
        // copied at once.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            path = QString::fromLocal8Bit(ptsname(master));
    }
    ~PseudoTerminal()
    {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    QString path;
};

} // namespace

// A serial device made in the wizard takes its port by path, checked as the port box's
// "Enter port path…" checks it; the profile it builds connects there.
TEST_F(Wizard, ASerialDeviceTakesItsPortPathOnTheNamePage)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A link to the terminal: it has to pass as a port, and the profile must keep the link's own
    // path and not the one it points to.
    const QString link = dir.filePath(QStringLiteral("ttyLaser"));
    ASSERT_TRUE(QFile::link(pty.path, link));
    QFile plain(dir.filePath(QStringLiteral("notes.txt")));
    // Opened for writing only to create the file, so that it is refused for not being a port and
    // not for being missing.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Three rows are taken: the terminal, the link with spaces around it, which are trimmed, and
    // an empty field, which stores no port. The other four are refused: a relative path, a missing
    // file, a plain file and a directory.
    const struct
    {
        QString typed;
        const char *problem; // part of the reason shown, or null when taken
        QString stored;      // "CommPort" of the built profile, empty for none
    } rows[] = {
        {pty.path, nullptr, pty.path},
        {QStringLiteral(" ") + link + QStringLiteral("  "), nullptr, link},
        {QString(), nullptr, QString()},
        {QStringLiteral("pts/3"), "Enter the whole path of the port", QString()},
        {dir.filePath(QStringLiteral("missing")), "does not exist", QString()},
        {plain.fileName(), "is not a serial port", QString()},
        {dir.path(), "is not a serial port", QString()},
    };
    for (const auto &r : rows) {
        const std::string row = r.typed.toStdString();
        NewDeviceWizard w(&prefs);
        w.show();
        choose(w.form()->lwDevices, QStringLiteral("Marlin")); // serial only: no connection page
        w.button(QWizard::NextButton)->click();
        ASSERT_EQ(w.currentId(), int(NewDeviceWizard::Page_Name)) << row;
        QLineEdit *port = w.form()->lePortPath;
        EXPECT_FALSE(port->isHidden()) << row;
        EXPECT_TRUE(port->toolTip().contains(QLatin1String("pseudo-terminal")));
        // The bed is given first, so that only the port can be the reason for a disabled Next.
        w.form()->sbSizeX->setValue(300);
        w.form()->sbSizeY->setValue(200);
        QTest::keyClicks(port, r.typed);
        const QString shown = w.form()->lblPortProblem->text();
        // A refused path has to be stopped in two places. The disabled button stops a click, and
        // validateCurrentPage() stops any other way of going on.
        if (r.problem) {
            EXPECT_TRUE(shown.contains(QLatin1String(r.problem))) << row << ": " << shown.toStdString();
            EXPECT_FALSE(nextEnabled(w)) << row;
            EXPECT_FALSE(w.validateCurrentPage()) << row << ": Enter must not pass either";
            continue;
        }
        EXPECT_TRUE(shown.isEmpty()) << row << ": " << shown.toStdString();
        ASSERT_TRUE(nextEnabled(w)) << row;
        // Clicks through whatever pages lie between and gives up after five, so a wizard that is
        // stuck fails the assertion below instead of looping for ever.
        for (int guard = 0; guard < 5 && w.currentId() != NewDeviceWizard::Page_Summary; ++guard)
            w.button(QWizard::NextButton)->click();
        ASSERT_EQ(w.currentId(), int(NewDeviceWizard::Page_Summary)) << row;
        EXPECT_EQ(w.form()->lblSummary2->text().contains(r.stored), true) << row;
        w.button(QWizard::FinishButton)->click();
        std::unique_ptr<DeviceProfile> p(w.buildProfile());
        QString stored;
        // GetString() tells whether the key exists. For the empty row the key must be missing
        // altogether, not stored as an empty text, and the local variable stays empty as well.
        EXPECT_EQ(p->GetString("CommPort", stored), !r.stored.isEmpty()) << row;
        EXPECT_EQ(stored, r.stored) << row;
    }
}

// Editing a device: its stored port is shown and kept even while unplugged; a cleared one is
// removed; a network device shows no port row.
TEST_F(Wizard, TheNamePageKeepsOrClearsAStoredPort)
{
    // The first round leaves the stored port alone, the second clears the field.
    for (bool clear : {false, true}) {
        DeviceProfile stored;
        stored.Name = QStringLiteral("Marlin");
        stored.ProfilePath = QStringLiteral("Marlin");
        stored.connectionKind = 0;
        stored.Width = 300;
        stored.Height = 200;
        stored.SetString("CommPort", QStringLiteral("/dev/ttyUSB-unplugged"));
        NewDeviceWizard w(&prefs);
        w.loadProfile(new DeviceProfile(stored));
        w.show();
        w.button(QWizard::NextButton)->click();
        ASSERT_EQ(w.currentId(), int(NewDeviceWizard::Page_Name));
        EXPECT_EQ(w.form()->lePortPath->text(), QStringLiteral("/dev/ttyUSB-unplugged"));
        // The path names no device that is plugged in. A freshly typed path like this would be
        // refused, but the stored one is accepted, so other fields can be edited meanwhile.
        EXPECT_TRUE(w.form()->lblPortProblem->text().isEmpty());
        EXPECT_TRUE(nextEnabled(w));
        if (clear)
            w.form()->lePortPath->clear();
        // The page has to pass in both rounds: with the stored port untouched and with the field
        // empty.
        EXPECT_TRUE(w.validateCurrentPage());
        std::unique_ptr<DeviceProfile> p(w.buildProfile());
        QString port;
        EXPECT_EQ(p->GetString("CommPort", port), !clear) << clear;
    }

    // "Zz Net" knows only UDP, so the name page has to hide the port row.
    NewDeviceWizard net(&prefs);
    net.selectDeviceType(QStringLiteral("Zz Net"));
    net.show();
    net.initNamePage();
    EXPECT_TRUE(net.form()->lePortPath->isHidden());
    // On a serial device this relative path would bring up a problem; here the text has to be
    // ignored.
    net.form()->lePortPath->setText(QStringLiteral("relative"));
    EXPECT_TRUE(net.form()->lblPortProblem->text().isEmpty()) << "no port is asked of a network device";
}

// Enter on a page of buttons goes to the next page: it neither picks the focused origin corner
// (a GRBL made "front left" came out "rear left") nor resets the G-code options.
TEST_F(Wizard, EnterGoesOnWithoutPressingThePagesButtons)
{
    NewDeviceWizard w(&prefs);
    w.show();
    // Key presses go to the widget with the focus, and that needs a window that is really on the
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    choose(w.form()->lwDevices, QStringLiteral("Custom GCode"));
    // Two clicks: the first leads to the connection page, the second accepts the kind selected
    // there and reaches the name page.
    w.button(QWizard::NextButton)->click();
    w.button(QWizard::NextButton)->click();
    ASSERT_EQ(w.currentId(), int(NewDeviceWizard::Page_Name));
    w.form()->sbSizeX->setValue(300);
    w.form()->sbSizeY->setValue(200);
    w.button(QWizard::NextButton)->click();
    ASSERT_EQ(w.currentId(), int(NewDeviceWizard::Page_Origin));
    // One corner is picked and the focus then goes to another. If Enter pressed the focused
    // button, the origin would change and mirrorY would show it.
    w.form()->pbFL->click();
    w.form()->pbRL->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.currentId(), int(NewDeviceWizard::Page_Flavor));
    EXPECT_FALSE(w.record.mirrorY) << "still front left";
    // The same trap on the next page: a reset would use up the key press and keep the wizard where
    // it is.
    w.form()->pbResetFlavorValues->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.currentId(), int(NewDeviceWizard::Page_Summary)) << "not held on the page by a reset";
}

// The G-code page's lists hold Device Settings' items in the same order, so a stored rate or mode
// shows as the same item in both: the page lacked 460,800, 921,600 and 2,000,000 (a device at
// 921,600 showed and was saved at 115,200) and listed "Synchronous" where 0 means buffered.
TEST_F(Wizard, TheGCodePageListsAreThoseOfDeviceSettings)
{
    NewDeviceWizard w(&prefs);
    DeviceSettingsDialog settings;
    // Each pair holds the wizard's box first and that of the settings dialog second, for the baud
    // rate and the transfer mode.
    const std::pair<QComboBox *, QComboBox *> lists[] = {{w.form()->cbBaudRate, settings.form()->cbBaudRate},
                                                          {w.form()->cbTransferMode, settings.form()->cbTransferMode}};
    for (const auto &pair : lists) {
        SCOPED_TRACE(pair.first->objectName().toStdString());
        QStringList ours, theirs;
        for (int i = 0; i < pair.first->count(); ++i)
            ours << pair.first->itemText(i);
        for (int i = 0; i < pair.second->count(); ++i)
            theirs << pair.second->itemText(i);
        // Comparing the joined texts covers number, order and wording in one check, and a failure
        // prints both lists in full.
        EXPECT_EQ(ours.join(QStringLiteral(" | ")).toStdString(), theirs.join(QStringLiteral(" | ")).toStdString());
        // The preselected item has to match as well, so a device without a stored value shows the
        // same in both places.
        EXPECT_EQ(pair.first->currentText(), pair.second->currentText());
    }
    EXPECT_EQ(w.form()->cbTransferMode->itemText(0), QStringLiteral("Buffered"));
    EXPECT_EQ(w.form()->cbBaudRate->currentText(), QStringLiteral("115,200"));
}

// What a user reads: the window title, each page's question and the options' texts and tips.
TEST_F(Wizard, TitleQuestionsAndOptionTexts)
{
    // Four rows share this tip: the label and the box of the target buffer and those of the
    // network port.
    const QString portTip = QStringLiteral("Set the network port value used for IP connections (23 is Telnet)");
    // A null text means that the widget's text is not checked, as for input fields. The tip is
    // compared in each row, so an empty one demands that the widget has none.
    struct Row
    {
        const char *name;
        const char *text; // a label's or button's text, a group's title
        QString toolTip;
    } rows[] = {
        {"lblDeviceQuestion", "Pick your laser or controller from this list:", {}},
        {"lblSubDeviceQuestion", "Pick device model or sub-type from list", {}},
        {"lblCommQuestion", "How do you want to connect to it?", {}},
        {"lblAddress", "What is the IP address of the device?", {}},
        {"tbAddress", nullptr, QStringLiteral("IP address to use for an ethernet device")},
        {"lblName", "What would you like to call it?", {}},
        {"lblNameHint", "(If you have more than one, use this to tell them apart)", {}},
        {"lblAreaQuestion", "What are the dimensions of the work area?", {}},
        {"lblAreaHint", "(The lengths, in mm, of the X and Y axis of your laser)", {}},
        {"lblWidth", "X Axis Length", {}},
        {"lblHeight", "Y Axis Length", {}},
        {"lblOriginQuestion", "Where is the origin of your laser?", {}},
        {"lblOriginHint", "(Where is X0, Y0 ?)", {}},
        {"cbAutoHome", "Auto \"home\" your laser on startup?",
         QStringLiteral("When enabled, automatically sends the home command after connecting to your laser")},
        {"lblFlavor", "GCode Flavor", {}},
        {"pbResetFlavorValues", "Reset Values", QStringLiteral("Reset all values to gcode flavor defaults")},
        {"grpOptions", "Misc Options", {}},
        {"cbToolStateAuto", "Tool State Automatic",
         QStringLiteral("Check this box if the device automatically enables/disables the tool based on movement")},
        {"cbVarLaserPower", "Variable Laser Power",
         QStringLiteral("Check this box if the device supports variable laser power")},
        {"lblSValueMax", "S-value-max", {}},
        {"lblDwellUnits", "Dwell Units", {}},
        {"grpComms", "Supports Communication", {}},
        {"lblTargetBuffer", "Target Buffer Size", portTip},
        {"sbTargetBuffer", nullptr, portTip},
        {"lblNetworkPort", "Network Port", portTip},
        {"sbNetworkPort", nullptr, portTip},
        {"cbHardwareFlow", "Use Hardware Flow Control", {}},
        {"lblBaudRate", "Baud Rate", {}},
        {"lblTransferMode", "Transfer mode", {}},
        {"cbEnableDTR", "Enable DTR Signal", {}},
        {"cbTextBased", "Text Based", {}},
        {"lblDoneQuestion", "That's it - you're done.  Here's a summary:", {}},
        {"lblFinishHint", "Click \"Finish\" to add the new device.", {}},
    };
    NewDeviceWizard w(&prefs);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("New Device Wizard"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *widget = w.findChild<QWidget *>(QLatin1String(row.name));
        ASSERT_NE(widget, nullptr);
        if (row.text) {
            // A group box keeps its caption in the property "title", the labels and buttons in
            // "text"; reading by property name lets one loop handle them all.
            const char *property = qobject_cast<QGroupBox *>(widget) ? "title" : "text";
            EXPECT_EQ(widget->property(property).toString(), QLatin1String(row.text));
        }
        EXPECT_EQ(widget->toolTip(), row.toolTip);
    }
    // The label holds HTML. Converting it to plain text compares the words and line breaks a user
    // sees and leaves the markup free to change.
    QTextDocument heading;
    heading.setHtml(w.form()->lblGenericConfig->text());
    EXPECT_EQ(heading.toPlainText(), QStringLiteral("Please configure the options below for your device.\n"
                                                    "These can changed later in Device Settings.\n"
                                                    "See the documentation for more details on these options."));
    EXPECT_EQ(w.form()->lblGenericConfig->font().pointSize(), 11);
}
