// The device manager on copies of the preferences' profiles, driven through its named widgets.
#include "DevicesDialog.h"
#include "ui_DevicesDialog.h"

#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "GalvoImportSupport.h"
#include "LaserEvent.h"
#include "NewDeviceWizard.h"
#include "ui_NewDeviceWizard.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "QDeviceComboBox.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// SetUp calls this for each test, so it has to bear being run repeatedly in one process.
void registerKinds();

namespace {

// Stands in for the main window: records the LaserEvents it gets.
class EventSink : public QObject
{
public:
    // Takes types from LE_First to LE_Last inclusive, in order of arrival, and reports them as
    // handled. Other events go on to QObject, which keeps ordinary Qt delivery working.
    bool event(QEvent *e) override
    {
        if (int(e->type()) >= LE_First && int(e->type()) <= LE_Last) {
            types.append(int(e->type()));
            return true;
        }
        return QObject::event(e);
    }
    QVector<int> types;
};

// Gives each test its own preferences, event sink, dialog script and temporary folder. SetUp
// points the program's globals at these members, and TearDown has to take them back, because the
// members die with the fixture and the globals do not.
class Manager : public testing::Test
{
protected:
    void SetUp() override
    {
        registerKinds();
        // Expected texts such as "400mm x 300mm" hold in display unit 0, so it is set anew for
        // each test instead of being inherited from an earlier one.
        SetDisplayUnits(0);
        saved = GlobalPrefs;
        GlobalPrefs = &prefs;
        CurrentMainWindow = &sink;
        CurrentDevice = nullptr;
        // A question that the test did not prepare for becomes a failure that shows its kind and
        // title.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title);
        };
        // A fatal failure here skips the test body, but googletest still runs TearDown; by now
        // saved holds the pointer that it puts back.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        CurrentMainWindow = nullptr;
        CurrentDevice = nullptr;
        GlobalPrefs = saved;
    }
    // Appends a profile to the fixture's preferences and returns it, so that a test can change
    // more fields. The type serves as both Name and ProfilePath. Without a guid the preferences
    // supply a new one; tests that compare GUIDs pass their own.
    DeviceProfile *add(const char *display, const char *type = "GRBL", const char *guid = nullptr)
    {
        auto *p = new DeviceProfile;
        p->Name = QLatin1String(type);
        p->ProfilePath = p->Name;
        p->DisplayName = QLatin1String(display);
        p->connectionKind = 0;
        p->GUID = guid ? QLatin1String(guid) : prefs.newDeviceGuid();
        prefs.deviceList.append(p);
        return p;
    }
    static QStringList names(const QVector<DeviceProfile *> &list)
    {
        QStringList out;
        for (const DeviceProfile *p : list)
            out << p->DisplayName;
        return out;
    }
    // Clearing first leaves the given row as the only selected one. The row has to exist, since
    // item() returns null for an index out of range.
    static void select(DevicesDialog &d, int row)
    {
        d.form()->lvDevices->clearSelection();
        d.form()->lvDevices->item(row)->setSelected(true);
    }
    // Writes an opaque red picture and returns its path. The size is part of the file name, so
    // pictures of different sizes do not overwrite each other.
    QString png(int w, int h)
    {
        const QString path = dir.filePath(QStringLiteral("icon_%1x%2.png").arg(w).arg(h));
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    Prefs prefs;
    Prefs *saved = nullptr;
    EventSink sink;
    DialogScript script;
    QTemporaryDir dir;
};

// Accepts exactly ten ASCII letters or digits: "abcdefghij" passes, while nine characters or one
// with a hyphen fail.
bool isGuid(const QString &id)
{
    return QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(id).hasMatch();
}

} // namespace

TEST_F(Manager, AnEmptyListOffersThePreferencesImport)
{
    // Index 4 names no device in an empty list. OK has to leave it as it is, which the check after
    // the click confirms.
    prefs.defaultDevice = 4;
    DevicesDialog d(&prefs);
    Ui_DevicesDialog *ui = d.form();
    EXPECT_EQ(ui->lvDevices->count(), 0);
    for (QPushButton *b : {ui->pbEdit, ui->pbMakeDefault, ui->pbRemove, ui->pbExport})
        EXPECT_FALSE(b->isEnabled());
    // isHidden tells whether the button itself was hidden. isVisible would be false for any child
    // of a window that is not on screen, so it could not tell the two states apart here.
    EXPECT_FALSE(ui->pbImportPrefs->isHidden());
    EXPECT_TRUE(ui->pbAuto->isEnabled());
    EXPECT_TRUE(ui->pbBridge->isEnabled());
    ui->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(prefs.deviceList.isEmpty());
    EXPECT_EQ(prefs.defaultDevice, 4);
    // Both events arrive, in this order, even though nothing was changed.
    EXPECT_EQ(sink.types, (QVector<int>{LE_DeviceChanged, LE_DeviceListChanged}));
}

TEST_F(Manager, RowsShowTheDefaultAndTheSelectionSummary)
{
    add("Laser A");
    // The fraction is there to show how the summary treats it: 400.7 appears as 400, where
    // rounding would give 401.
    add("Laser B")->Width = 400.7f;
    prefs.deviceList[1]->Height = 300;
    prefs.deviceList[1]->MirrorY = true;
    // No kind is registered under this type name, so the profile gets no row: three profiles in
    // the preferences, two rows in the list.
    add("Lost", "Unregistered Type");
    prefs.defaultDevice = 1;
    DevicesDialog d(&prefs);
    Ui_DevicesDialog *ui = d.form();
    ASSERT_EQ(ui->lvDevices->count(), 2);
    EXPECT_EQ(ui->lvDevices->item(0)->text(), QStringLiteral("Laser A\nGRBL | GCode"));
    EXPECT_EQ(ui->lvDevices->item(1)->text(), QStringLiteral("*Laser B\nGRBL | GCode"));
    EXPECT_TRUE(ui->pbImportPrefs->isHidden());
    select(d, 1);
    EXPECT_TRUE(ui->pbEdit->isEnabled());
    EXPECT_EQ(ui->lblSummary->text(), QStringLiteral("GRBL - Serial/USB"));
    EXPECT_EQ(ui->lblSummary2->text(), QStringLiteral("400mm x 300mm, origin at rear left, home on startup"));
    ui->lvDevices->clearSelection();
    for (QPushButton *b : {ui->pbEdit, ui->pbMakeDefault, ui->pbRemove, ui->pbExport})
        EXPECT_FALSE(b->isEnabled());

    // The unlisted profile is kept.
    ui->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(names(prefs.deviceList), (QStringList{"Laser A", "Laser B", "Lost"}));
    EXPECT_EQ(prefs.defaultDevice, 1);
}

// Removing the default machine must not leave its index naming another one.
TEST_F(Manager, RemovingDevicesKeepsTheDefaultOnItsMachine)
{
    struct Case
    {
        int defaultIndex;
        int removed;
        int storedDefault;
    } cases[] = {
        {0, 0, -1}, // the default itself: none is default
        {1, 0, 0},  // one before it: the index follows the machine
        {0, 2, 0},
        {7, 0, 7},  // no default to begin with: the index stays
    };
    for (const Case &c : cases) {
        prefs.clearDeviceList();
        add("A");
        add("B");
        add("C");
        prefs.defaultDevice = c.defaultIndex;
        // Read before the dialog runs, while defaultIndex still counts in the old list. For {1, 0,
        // 0} the name is B, which must be found at index 0 once A is gone. For -1 and 7 the name
        // stays empty and the last check of the loop is skipped.
        const QString expectedName =
            c.storedDefault >= 0 && c.storedDefault < 2 ? prefs.deviceList[c.defaultIndex]->DisplayName : QString();
        DevicesDialog d(&prefs);
        select(d, c.removed);
        d.form()->pbRemove->click();
        EXPECT_EQ(d.form()->lvDevices->count(), 2);
        d.form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(prefs.deviceList.size(), 2);
        EXPECT_EQ(prefs.defaultDevice, c.storedDefault) << c.defaultIndex << " " << c.removed;
        if (!expectedName.isEmpty())
            EXPECT_EQ(prefs.deviceList[prefs.defaultDevice]->DisplayName, expectedName);
    }
    // With no default the selector falls back to the last device.
    QDeviceComboBox box;
    prefs.defaultDevice = -1;
    box.reload(&prefs, nullptr);
    EXPECT_EQ(box.currentIndex(), box.count() - 1);
}

// OK names the device in use by its GUID before it announces the new list, so that the window
// can choose it again among the new profiles; a removed one is named by nobody.
TEST_F(Manager, OkNamesTheDeviceInUseUnlessItWasRemoved)
{
    struct Case
    {
        const char *what;
        int inUse; // -1: none
        int removed;
        bool dragged;
        const char *named;
    } cases[] = {
        {"nothing changed", 1, -1, false, "BBBBBBBBBB"},
        {"dragged to the top", 1, -1, true, "BBBBBBBBBB"},
        {"another removed", 1, 0, false, "BBBBBBBBBB"},
        {"itself removed", 1, 1, false, ""},
        {"none in use", -1, -1, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prefs.clearDeviceList();
        add("A", "GRBL", "AAAAAAAAAA");
        add("B", "GRBL", "BBBBBBBBBB");
        add("C", "GRBL", "CCCCCCCCCC");
        // Set again for each case, because the profiles were just replaced and a pointer from the
        // previous case would name an old one.
        CurrentDevice = c.inUse >= 0 ? prefs.deviceList[c.inUse] : nullptr;
        // The sink lives as long as the test, so without this the two events of the previous case
        // would be counted as having come before the hook.
        sink.types.clear();
        DevicesDialog d(&prefs);
        QStringList named;
        // A count is never -1, so the check against 0 also fails if the hook was not called at
        // all.
        int eventsBefore = -1;
        // The hook notes how many events had arrived when it was called; 0 shows that the GUID is
        // handed over ahead of both announcements.
        d.keepDeviceInUse = [&](const QString &guid) {
            named << guid;
            eventsBefore = sink.types.size();
        };
        if (c.removed >= 0) {
            select(d, c.removed);
            d.form()->pbRemove->click();
        }
        // Moving row 1 in front of row 0 gives B, A, C, as a drag would. The device in use now has
        // another index, and the GUID must still be its own.
        if (c.dragged)
            ASSERT_TRUE(d.form()->lvDevices->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
        d.form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        // Comparing the whole list also demands that the hook was called exactly once.
        EXPECT_EQ(named, QStringList{QLatin1String(c.named)});
        EXPECT_EQ(eventsBefore, 0);
        EXPECT_EQ(sink.types, (QVector<int>{LE_DeviceChanged, LE_DeviceListChanged}));
    }
}

TEST_F(Manager, MakeDefaultMovesTheStar)
{
    add("A");
    add("B");
    prefs.defaultDevice = 0;
    DevicesDialog d(&prefs);
    select(d, 1);
    d.form()->pbMakeDefault->click();
    // A row's text is the title, a line break and the type line. Section 0 keeps the title, so the
    // star can be checked without the rest.
    EXPECT_EQ(d.form()->lvDevices->item(0)->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("A"));
    EXPECT_EQ(d.form()->lvDevices->item(1)->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("*B"));
    d.accept();
    EXPECT_EQ(prefs.defaultDevice, 1);
}

TEST_F(Manager, IconsAreCheckedAndSquared)
{
    // The limits are inclusive: 128 and 1024 pass, 127 and 1025 do not. The 127x500 case shows
    // that one short side is enough for a refusal, and 300x200 is the one that needs padding.
    struct Case
    {
        int w, h;
        const char *error;
    } cases[] = {
        {128, 128, nullptr},
        {1024, 1024, nullptr},
        {300, 200, nullptr},
        {127, 500, "Icon size must be at least 128x128 pixels."},
        {1025, 1025, "Icon size must be smaller than 1024x1024 pixels."},
    };
    add("A");
    for (const Case &c : cases) {
        DevicesDialog d(&prefs);
        select(d, 0);
        // The answer has to be queued before on_setIcon, which opens the file dialog and returns
        // only when it is done.
        script.answerFiles({png(c.w, c.h)});
        // The script keeps its questions across cases, so the count is taken here and compared as
        // a difference.
        const int before = script.questions().size();
        d.on_setIcon();
        QString stored;
        const bool has = d.workingList[0]->GetString("DeviceIcon", stored);
        if (c.error) {
            // A refused picture leads to two questions: the file dialog and then the message with
            // the reason.
            ASSERT_EQ(script.questions().size(), before + 2) << c.w;
            EXPECT_EQ(script.questions().last().title, QStringLiteral("Load Icon"));
            EXPECT_EQ(script.questions().last().text, QLatin1String(c.error));
            EXPECT_FALSE(has);
            continue;
        }
        ASSERT_TRUE(has) << c.w;
        QImage image;
        // The icon is kept in the profile as text, a PNG in base64, so it is decoded here before
        // its pixels can be checked.
        ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(stored.toLatin1()), "PNG"));
        // The square takes the longer side, so 300x200 becomes 300x300 and nothing is cropped.
        const int side = qMax(c.w, c.h);
        EXPECT_EQ(image.size(), QSize(side, side));
        // The 100 rows that the picture lacks are split evenly: (300 - 200) / 2 = 50. Red
        // therefore fills rows 50 to 249, and the rows just outside, 49 and 250, must be
        // transparent.
        if (c.w == 300) {
            EXPECT_EQ(qAlpha(image.pixel(150, 49)), 0);
            EXPECT_EQ(image.pixel(150, 50), qRgba(255, 0, 0, 255));
            EXPECT_EQ(image.pixel(150, 249), qRgba(255, 0, 0, 255));
            EXPECT_EQ(qAlpha(image.pixel(150, 250)), 0);
        }
        EXPECT_EQ(prefs.lastImportPath, dir.path());
        // The row stays selected over the rebuild.
        ASSERT_EQ(d.selectedRow()->profile, d.workingList[0]);
        // Removing has to take the key itself out of the profile, not merely blank its value.
        d.on_removeIcon();
        EXPECT_FALSE(d.workingList[0]->HasSetting("DeviceIcon"));
    }
    // An unreadable file.
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name ends in .png but the bytes do not decode, so the refusal comes from loading and not
    // from the size limits.
    f.write("not a picture");
    f.close();
    DevicesDialog d(&prefs);
    select(d, 0);
    script.answerFiles({bad});
    d.on_setIcon();
    EXPECT_EQ(script.questions().last().text, QStringLiteral("Failure loading icon file!"));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST_F(Manager, DuplicateGetsANewGuidAndName)
{
    add("Laser A", "GRBL", "abcdefghij");
    DevicesDialog d(&prefs);
    bool ranWizard = false;
    // The hook stands where the modal wizard would run. It sees how the dialog prepared the wizard
    // and decides the result, here accepting without visiting a page.
    d.runWizard = [&](NewDeviceWizard &w) {
        ranWizard = true;
        EXPECT_TRUE(w.skipConfigImport);
        EXPECT_FALSE(w.applyTypeOrigin);
        return int(QDialog::Accepted);
    };
    select(d, 0);
    d.on_duplicate();
    EXPECT_TRUE(ranWizard);
    ASSERT_EQ(d.workingList.size(), 2);
    EXPECT_EQ(d.workingList[0]->GUID, QStringLiteral("abcdefghij"));
    EXPECT_EQ(d.workingList[1]->DisplayName, QStringLiteral("Laser A (Duplicate)"));
    // The device in use is found again by its GUID, so a copy that kept the original's would make
    // that choice ambiguous.
    EXPECT_TRUE(isGuid(d.workingList[1]->GUID));
    EXPECT_NE(d.workingList[1]->GUID, QStringLiteral("abcdefghij"));

    // Cancelled: nothing is added.
    d.runWizard = [](NewDeviceWizard &) { return int(QDialog::Rejected); };
    select(d, 0);
    d.on_duplicate();
    // Still the two from the accepted run above.
    EXPECT_EQ(d.workingList.size(), 2);
}

TEST_F(Manager, OrderingByDragNameAndType)
{
    add("C", "Marlin");
    add("A", "GRBL");
    add("B", "Smoothieware");
    DevicesDialog d(&prefs);
    // The user drags the last row to the top.
    QAbstractItemModel *model = d.form()->lvDevices->model();
    // The list starts as C, A, B; moving row 2 in front of row 0 gives B, C, A. The working list
    // has to follow the model's move, since that is the order which gets stored.
    ASSERT_TRUE(model->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    EXPECT_EQ(names(d.workingList), (QStringList{"B", "C", "A"}));
    d.on_orderByName();
    EXPECT_EQ(names(d.workingList), (QStringList{"A", "B", "C"}));
    d.on_orderByType();
    // The order follows the type names, not the display names: GRBL (A), Marlin (C), Smoothieware
    // (B).
    EXPECT_EQ(names(d.workingList), (QStringList{"A", "C", "B"}));
    // The destination is the row to insert before, counted before the move, so 3 means past the
    // last of three rows: A, C, B becomes C, B, A.
    model->moveRow(QModelIndex(), 0, QModelIndex(), 3);
    d.accept();
    EXPECT_EQ(names(prefs.deviceList), (QStringList{"C", "B", "A"}));
}

TEST_F(Manager, ImportGoesStraightIntoThePreferencesAndExportWritesOne)
{
    add("Laser");
    DevicesDialog d(&prefs);
    select(d, 0);
    const QString path = dir.filePath(QStringLiteral("laser.ztdev"));
    // The same queue answers save and open dialogs. The path exported to here is queued again
    // below, so the file just written is the one imported.
    script.answerFiles({path});
    d.form()->pbExport->click();
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("Device Profile (*.ztdev)")});
    ASSERT_TRUE(QFile::exists(path));

    script.answerFiles({path});
    d.form()->pbImport->click();
    // Checked while the dialog is still open: the import is in the preferences without OK, which
    // is why reject below does not take it back.
    ASSERT_EQ(prefs.deviceList.size(), 2);
    // The name Laser is already taken in the list, so the imported profile gets a number.
    EXPECT_EQ(prefs.deviceList[1]->DisplayName, QStringLiteral("Laser (1)"));
    EXPECT_EQ(d.form()->lvDevices->count(), 2);
    d.reject();
    EXPECT_EQ(prefs.deviceList.size(), 2);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST_F(Manager, F1OpensTheHelpPage)
{
    QUrl opened;
    // openUrl is shared by all DevicesDialog objects, and the replacement refers to a local
    // variable. The previous function goes back before the test ends, or a later call would write
    // to a dead object.
    const auto previous = DevicesDialog::openUrl;
    DevicesDialog::openUrl = [&](const QUrl &url) { opened = url; };
    DevicesDialog d(&prefs);
    QTest::keyClick(&d, Qt::Key_F1);
    DevicesDialog::openUrl = previous;
    EXPECT_TRUE(opened.toString().endsWith(QLatin1String("/BeginnerAddConfig.html")));
}

// As a new user would: no devices, Create Manually, GRBL over serial, 400 x 300 mm, Finish, OK.
TEST_F(Manager, ANewUserCreatesAGrblMachine)
{
    DevicesDialog d(&prefs);
    // Drives the wizard by its buttons. The page ids pin the route: 2 after the type, 5 after the
    // connection and 8 at the end, with one page passed in between. The returned result is the one
    // that Finish sets.
    d.runWizard = [](NewDeviceWizard &w) {
        w.show();
        Ui_NewDeviceWizard *ui = w.form();
        // The row is found by the type name stored in its data, so the test does not depend on the
        // order of the list.
        for (int i = 0; i < ui->lwDevices->count(); ++i) {
            if (ui->lwDevices->item(i)->data(Qt::UserRole).toString() == QLatin1String("GRBL"))
                ui->lwDevices->item(i)->setSelected(true);
        }
        w.button(QWizard::NextButton)->click();
        EXPECT_EQ(w.currentId(), 2);
        for (int i = 0; i < ui->lw_Comms->count(); ++i) {
            // Kind 0 is the same value that add() gives its profiles and that the summary shows as
            // Serial/USB. The selection is cleared first, in case the page opened with another row
            // chosen.
            if (ui->lw_Comms->item(i)->data(Qt::UserRole).toInt() == 0) {
                ui->lw_Comms->clearSelection();
                ui->lw_Comms->item(i)->setSelected(true);
            }
        }
        w.button(QWizard::NextButton)->click();
        EXPECT_EQ(w.currentId(), 5);
        ui->sbSizeX->setValue(400);
        ui->sbSizeY->setValue(300);
        w.button(QWizard::NextButton)->click();
        w.button(QWizard::NextButton)->click();
        EXPECT_EQ(w.currentId(), 8);
        w.button(QWizard::FinishButton)->click();
        return w.result();
    };
    d.form()->pbAddNew->click();
    ASSERT_EQ(d.form()->lvDevices->count(), 1);
    d.form()->buttonBox->button(QDialogButtonBox::Ok)->click();

    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    // The result is read back from the saved file, so this covers writing the device as well as
    // creating it. The content is JSON in spite of the file's extension.
    ASSERT_TRUE(prefs.saveFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray list = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("DeviceList")).toArray();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject grbl = list[0].toObject();
    EXPECT_EQ(grbl.value(QStringLiteral("Name")).toString(), QStringLiteral("GRBL"));
    EXPECT_TRUE(isGuid(grbl.value(QStringLiteral("GUID")).toString()));
    EXPECT_EQ(grbl.value(QStringLiteral("Width")).toDouble(), 400.0);
    EXPECT_EQ(grbl.value(QStringLiteral("Height")).toDouble(), 300.0);

    QDeviceComboBox box;
    box.reload(&prefs, nullptr);
    ASSERT_EQ(box.count(), 1);
    // The wizard's name page was left as it was, so the device carries the name proposed for its
    // type.
    EXPECT_EQ(box.currentText(), QStringLiteral("GRBL"));
}

// As a new user would: Add New, a galvo type, its configuration import page, the other program's
// file through the file dialog, its summary, Next to Finish, OK. The device holds what the file
// says; an EZCad correction file is copied into the preferences folder.
TEST_F(Manager, ANewUserImportsAGalvoConfiguration)
{
    // The markcfg names the correction file by the path of this run's fixture.
    QByteArray markcfg = readFileBytes(galvoFixture("EZCad/plug/markcfg7"));
    // The fixture holds the mark @COR@ where the path belongs, because the real path differs from
    // one checkout to another.
    markcfg.replace("@COR@", galvoFixture("lens/format2.cor").toUtf8());
    // Both files keep their relative places under the temporary folder. The file dialog is given
    // the markcfg path alone, so the parameter library has to be found from there.
    const QString ezcad = dir.filePath(QStringLiteral("EZCad/plug/markcfg7"));
    writeFileBytes(ezcad, markcfg);
    writeFileBytes(dir.filePath(QStringLiteral("EZCad/PARAM/MarkParam.lib")),
                   readFileBytes(galvoFixture("EZCad/PARAM/MarkParam.lib")));

    // Values are compared exactly, not within a tolerance. Scales that pass through a float are
    // therefore written as double(0.995f), which differs from the double literal 0.995.
    struct Expect
    {
        const char *key;
        QJsonValue value;
    };
    struct Case
    {
        const char *type;
        QString file;
        const char *caption;
        const char *filter;
        const char *heading;
        // The side of a square work area, compared with both Width and Height.
        float field;
        bool correctionFile;
        QVector<Expect> written;
    };
    const Case cases[] = {
        {"JCZFiber", ezcad, "Import EZCad Device Config", "EZCad markcfg (markcfg*)", "EZCad Config Summary:", 175.0f, true,
         {{"Laser_Type", 1}, {"Laser_FiberType", 1}, {"Galvo_1_is_X", true}, {"Galvo_1_Scale", double(0.995f)},
          {"Galvo_1_Sign", -1.0}, {"Laser_OpenMODelay", 8000.0}, {"Laser_MaxFreq", 20.0}, {"Laser_MinFreq", 1.0},
          {"DoorProtectPortBit", -1}, {"DoorProtectBitHigh", false}, {"StartMarkBitHigh", false},
          {"RedDotOffsetY", -0.5}, {"Default_JumpSpeed", 3500.0}, {"Default_MaxJumpDistance", 13},
          {"Default_MinJumpDelay", 120}}},
        {"MvkFiber", galvoFixture("Tolvex/config/MvkCAD.cfg"), "Import Tolvex Device Config", "Tolvex config (*.cfg)",
         "Tolvex Config Summary:", 150.0f, false,
         {{"Laser_Type", 1}, {"Laser_FiberType", 1}, {"Galvo_1_is_X", false}, {"Galvo_1_Sign", -1.0},
          {"Galvo_2_Sign", 1.0}, {"Galvo_1_Scale", double(0.98f)}, {"Galvo_2_Scale", 1.0},
          {"Laser_OpenMODelay", 8000.0}, {"Laser_MaxFreq", 60.0}, {"DoorProtectPortBit", 5.0},
          {"DoorProtectBitHigh", false}, {"Default_LaserOn_TC", 120}, {"Default_MaxJumpDistance", 12}}},
    };
    for (const Case &c : cases) {
        // This folder is not the test's temporary one and may already hold files, also from the
        // previous case. The names are noted so that the new ones can be told apart later.
        const QStringList before = prefsFolderFiles();
        prefs.clearDeviceList();
        DevicesDialog d(&prefs);
        d.runWizard = [&](NewDeviceWizard &w) {
            w.show();
            Ui_NewDeviceWizard *ui = w.form();
            for (int i = 0; i < ui->lwDevices->count(); ++i) {
                if (ui->lwDevices->item(i)->data(Qt::UserRole).toString() == QLatin1String(c.type))
                    ui->lwDevices->item(i)->setSelected(true);
            }
            w.button(QWizard::NextButton)->click();
            // A galvo type leads from the type page to the configuration import, where the GRBL
            // test above arrives at the connection page.
            EXPECT_EQ(w.currentId(), int(NewDeviceWizard::Page_ConfigImport)) << c.type;
            EXPECT_TRUE(ui->pbImportConfig->isEnabled()) << c.type;
            script.answerFiles({c.file});
            ui->pbImportConfig->click();
            EXPECT_EQ(script.questions().last().title, QLatin1String(c.caption));
            EXPECT_EQ(script.lastFilters, QStringList{QLatin1String(c.filter)});
            EXPECT_TRUE(ui->textEZCadSummary->toPlainText().startsWith(QLatin1String(c.heading)))
                << qPrintable(ui->textEZCadSummary->toPlainText());
            EXPECT_TRUE(w.button(QWizard::NextButton)->isEnabled());
            w.button(QWizard::NextButton)->click();
            EXPECT_EQ(w.currentId(), int(NewDeviceWizard::Page_Name)) << c.type;
            w.button(QWizard::NextButton)->click();
            EXPECT_EQ(w.currentId(), int(NewDeviceWizard::Page_Summary)) << c.type;
            // Every value on the summary has its caption; a USB device has no address row.
            const QPair<const char *, const char *> captions[] = {{"lblSumDeviceCaption", "Device type:"},
                                                                  {"lblSumConnCaption", "Connection:"},
                                                                  {"lblSumNameCaption", "Name:"},
                                                                  {"lblSumAreaCaption", "Work area:"}};
            for (const auto &caption : captions) {
                auto *label = w.findChild<QLabel *>(QLatin1String(caption.first));
                // The ASSERT macros return without a value and do not compile in a lambda that
                // returns int, so a missing label is reported and then skipped by hand.
                EXPECT_NE(label, nullptr) << caption.first;
                if (!label)
                    continue;
                EXPECT_EQ(label->text(), QLatin1String(caption.second));
                // The wizard was shown at the start of the hook, so isVisible is meaningful here
                // and also proves that the label is on the current page.
                EXPECT_TRUE(label->isVisible()) << caption.first;
            }
            EXPECT_FALSE(ui->lblSumInfoCaption->isVisible()) << c.type;
            EXPECT_EQ(ui->lblGivenName->text(), w.record.displayName) << c.type;
            w.button(QWizard::FinishButton)->click();
            return w.result();
        };
        d.form()->pbAddNew->click();
        ASSERT_EQ(d.form()->lvDevices->count(), 1) << c.type;
        d.form()->buttonBox->button(QDialogButtonBox::Ok)->click();

        ASSERT_EQ(prefs.deviceList.size(), 1) << c.type;
        const DeviceProfile *p = prefs.deviceList.first();
        EXPECT_EQ(p->Name, QLatin1String(c.type));
        EXPECT_NEAR(p->Width, c.field, 1e-3) << c.type;
        EXPECT_NEAR(p->Height, c.field, 1e-3) << c.type;
        for (const Expect &e : c.written)
            EXPECT_EQ(p->Settings.value(QLatin1String(e.key)), e.value) << c.type << ": " << e.key;
        QString correction;
        // GetString also reports whether the key exists, so the case without a correction file
        // checks that none was recorded.
        EXPECT_EQ(p->GetString("CorrectionFile", correction), c.correctionFile) << c.type;
        QStringList added = prefsFolderFiles();
        // Takes the earlier names out one by one; what remains was added by this case.
        for (const QString &f : before)
            added.removeOne(f);
        if (c.correctionFile) {
            // The profile must point at the copy in the preferences folder, not at the fixture.
            // The copy's name has something in front of the original one, its bytes are the same,
            // and it is the single file added.
            EXPECT_EQ(QFileInfo(correction).absolutePath(), QDir(CachedPrefsDir()).absolutePath());
            EXPECT_TRUE(correction.endsWith(QLatin1String("_format2.cor"))) << qPrintable(correction);
            EXPECT_EQ(readFileBytes(correction), readFileBytes(galvoFixture("lens/format2.cor")));
            EXPECT_EQ(added, QStringList{QFileInfo(correction).fileName()});
        } else {
            EXPECT_EQ(added, QStringList());
        }
    }
}

// The published preferences hold another list: the manager and the selector show and change
// only the list of the preferences they were handed.
TEST_F(Manager, TheGivenDeviceListWinsOverThePublishedOne)
{
    // Lives only inside this test, so GlobalPrefs has to be pointed back at the fixture's
    // preferences before the body ends.
    Prefs published;
    auto *other = new DeviceProfile;
    other->Name = QStringLiteral("GRBL");
    other->DisplayName = QStringLiteral("Published");
    other->GUID = published.newDeviceGuid();
    published.deviceList.append(other);
    GlobalPrefs = &published;
    add("Given");
    {
        // The inner block destroys the dialog before the two lists are compared.
        DevicesDialog d(&prefs);
        Ui_DevicesDialog *ui = d.form();
        ASSERT_EQ(ui->lvDevices->count(), 1);
        EXPECT_TRUE(ui->lvDevices->item(0)->text().startsWith(QStringLiteral("Given\n")));
        EXPECT_TRUE(ui->pbImportPrefs->isHidden()) << "the given list is not empty";
        ui->buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    EXPECT_EQ(names(prefs.deviceList), (QStringList{"Given"}));
    EXPECT_EQ(names(published.deviceList), (QStringList{"Published"}));
    EXPECT_EQ(countDeviceProfiles(&prefs), 1);
    // The published preferences hold one device at this moment, so 0 shows that a null argument
    // does not fall back to them.
    EXPECT_EQ(countDeviceProfiles(nullptr), 0);

    QDeviceComboBox box;
    box.reload(&prefs, nullptr);
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentText(), QStringLiteral("Given"));
    GlobalPrefs = &prefs;
    published.clearDeviceList();
}

namespace {

// A Qt message handler is a plain function and cannot carry a capture, so the list to fill is
// reached through this pointer. Null means that nothing is collected.
QStringList *capturedWarnings = nullptr;

// Keeps warnings and drops the other messages; nothing is passed on to the previous handler while
// this one is installed.
void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (capturedWarnings && type == QtWarningMsg)
        capturedWarnings->append(text);
}

} // namespace

// Opening the list connects every slot it names: no "No matching signal" warning in the log.
TEST_F(Manager, OpeningWarnsOfNoSlot)
{
    QStringList warnings;
    // Set before the handler is installed and cleared after it is removed, so the handler never
    // sees a list that has gone out of scope.
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    {
        // Building the dialog is enough, because the slots are connected by name during
        // construction. It is also destroyed while the handler is still in place.
        DevicesDialog d(&prefs);
    }
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    // Other warnings are let through: just those that mention connectSlotsByName fail the test,
    // and the whole log is printed then.
    EXPECT_TRUE(warnings.filter(QStringLiteral("connectSlotsByName")).isEmpty()) << warnings.join('\n').toStdString();
}
