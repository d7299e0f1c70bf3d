// What the real window hands on: the project notes dialog, the galvo scale calibration, a dropped
// device profile, the print-and-cut targets after their shapes change and the Move dock's live
// adjustments while a job runs.
#include "LayerWindowFixture.h"

#include "CalibrateSingleAxisDialog.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "ConnectionKinds.h"
#include "DeviceProfile.h"
#include "DeviceSettingsDialog_Galvo.h"
#include "DialogLauncher.h"
#include "EditWindow.h"
#include "MoveDockFakes.h"
#include "MoveLaserWidget.h"
#include "NextModal.h"
#include "NotesDialog.h"
#include "Prefs.h"
#include "PrintCutTarget.h"
#include "QDeviceComboBox.h"
#include "UndoMoveShapes.h"
#include "Version.h"
#include "VersionFileServer.h"
#include "WaitFor.h"
#include "WorkArea.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTextEdit>
#include <QUrl>

namespace {

class WindowWiring : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        LayerWindowTest::SetUp();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window->on_actionReset_Print_Cut_triggered();
        LayerWindowTest::TearDown();
        // The closed window saved its preferences (an imported device among them): later
        // fixtures that read the saved file, or its kept previous copy, must not start with
        // that device.
        QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
        QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini.old"));
    }
    // Drops the file on the canvas as a file manager does.
    void dropFile(const QString &path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        auto *canvas = child<EditWindow>("ewEdit");
        const QPoint at = canvas->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &drop);
        QCoreApplication::sendPostedEvents();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    Prefs &prefs() { return *GlobalPrefs; }

    QTemporaryDir dir;
};

} // namespace

TEST_F(WindowWiring, ShowNotesEditsTheProjectsNotesAndItsShowOnOpenFlag)
{
    const struct
    {
        const char *name;
        int flagBefore;
        bool boxShown;
        bool check;
        bool accept;
        int flagAfter;
        const char *notesAfter;
    } rows[] = {
            {"accepted, box ticked", 0, false, true, true, 1, "cut the blue layer last"},
            {"a stored 7 shows unticked and is stored as 0", 7, false, false, true, 0, "cut the blue layer last"},
            {"a stored 1 shows ticked", 1, true, true, true, 1, "cut the blue layer last"},
            {"cancelled: nothing changes", 1, true, false, false, 1, "old"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        CurrentDocument->setNotes(QStringLiteral("old"));
        CurrentDocument->setShowNotesOnLoad(row.flagBefore);
        CurrentDocument->modified = false;
        bool shownTicked = !row.boxShown;
        QString shownText;
        QString title;
        onNextModal<NotesDialog>([&](NotesDialog *d) {
            title = d->windowTitle();
            shownTicked = d->findChild<QCheckBox *>(QStringLiteral("checkBox"))->isChecked();
            auto *edit = d->findChild<QTextEdit *>(QStringLiteral("textEdit"));
            shownText = edit->toPlainText();
            d->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(row.check);
            // Rich text pasted in is kept as its plain text.
            edit->setHtml(QStringLiteral("<b>cut the blue layer</b> last"));
            auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            box->button(row.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        child<QAction>("action_ShowNotes")->trigger();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(title, QStringLiteral("Project Notes"));
        EXPECT_EQ(shownTicked, row.boxShown);
        EXPECT_EQ(shownText, QStringLiteral("old"));
        EXPECT_EQ(CurrentDocument->showNotesOnLoad, row.flagAfter);
        EXPECT_EQ(CurrentDocument->notes, QLatin1String(row.notesAfter));
        EXPECT_EQ(CurrentDocument->modified, row.accept);
    }
}

TEST_F(WindowWiring, GalvoScaleCalibrationProposesTheCorrectedScale)
{
    double proposed = -1;
    QString heading;
    onNextModal<DeviceSettingsDialog_Galvo>([&](DeviceSettingsDialog_Galvo *settings) {
        ASSERT_TRUE(settings->calibrateScale) << "the window offers the calibration";
        onNextModal<CalibrateSingleAxisDialog>([&](CalibrateSingleAxisDialog *axis) {
            heading = axis->findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
            axis->findChild<QDoubleSpinBox *>(QStringLiteral("sbRequested"))->setValue(100.0);
            axis->findChild<QDoubleSpinBox *>(QStringLiteral("sbMeasured"))->setValue(80.0);
            axis->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        // A 100 mm line measured 80 mm long: the scale 50 becomes 50 x 100 / 80.
        proposed = settings->calibrateScale(settings, QStringLiteral("Calibrate Galvo 1 (X axis)"), 50.0);
        settings->reject();
    });
    window->runToolDialog("DeviceSettingsDialog_Galvo");
    EXPECT_EQ(heading, QStringLiteral("Calibrate Galvo 1 (X axis)"));
    EXPECT_DOUBLE_EQ(proposed, 62.5);
}

TEST_F(WindowWiring, ADroppedDeviceProfileIsImportedActivatedAndAnnounced)
{
    const QByteArray profile = R"({"DeviceList": [{"Name": "No Machine", "Type": "None", "DisplayName": "Shop dummy",
        "Width": 300, "Height": 200}]})";
    // The program registers its connection kinds at start-up; a profile names one.
    registerConnectionKinds();
    const QString path = writeFile(QStringLiteral("shop.ztdev"), profile);
    const int before = prefs().deviceList.size();
    auto *devices = child<QDeviceComboBox>("cbDeviceList");

    dropFile(path);
    ASSERT_EQ(prefs().deviceList.size(), before + 1);
    EXPECT_EQ(devices->currentText(), QStringLiteral("Shop dummy"));
    EXPECT_EQ(CurrentDevice, prefs().deviceList.last());
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Device Profile Imported"));
    EXPECT_EQ(script.questions().at(0).text,
              QStringLiteral("<p>The provided device profile has been imported as \"Shop dummy\" and is now "
                             "activated.</p>"));

    // The same file again: the name gets a counter, and the note says why.
    dropFile(path);
    ASSERT_EQ(prefs().deviceList.size(), before + 2);
    EXPECT_EQ(devices->currentText(), QStringLiteral("Shop dummy (1)"));
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(1).title, QStringLiteral("Device Profile Imported"));
    EXPECT_TRUE(script.questions().at(1).text.endsWith(
            QStringLiteral("<p>Note: A counter has been appended to your device name because \"Shop dummy\" "
                           "already exists. </p>")))
            << script.questions().at(1).text.toStdString();
    EXPECT_NE(script.questions().at(0).picture, script.questions().at(1).picture) << "success, then information";
}

// A file that is no device profile is reported, not taken silently.
TEST_F(WindowWiring, ADroppedBrokenDeviceProfileIsReportedAndChangesNothing)
{
    const QString path = writeFile(QStringLiteral("broken.ztdev"), "{\"DeviceList\": [");
    const int before = prefs().deviceList.size();
    const DeviceProfile *active = CurrentDevice;
    dropFile(path);
    EXPECT_EQ(prefs().deviceList.size(), before);
    EXPECT_EQ(CurrentDevice, active);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Device Profile Import"));
}

TEST_F(WindowWiring, PrintAndCutTargetsAreResetWhenTheirShapesMoveOrGo)
{
    FakeDockProtocol machine;
    machine.positionKnown = true;
    CurrentProtocol = &machine;
    const struct
    {
        const char *name;
        int moved;    // which target's shape moves: 0, 1 or none (-1)
        bool deleted; // the second target's shape leaves the design instead
        bool kept;
    } rows[] = {
            {"an unrelated shape moves", -1, false, true},
            {"the first target's shape moves", 0, false, false},
            {"the second target's shape moves", 1, false, false},
            {"the second target's shape is deleted", -1, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Shape *targets[2] = {addRect(0), addRect(0)};
        targets[1]->translate(Point2(40, 0));
        Shape *other = addRect(0);
        other->translate(Point2(0, 40));
        for (int k = 0; k < 2; ++k) {
            CurrentSelection->clear();
            CurrentSelection->add(targets[k]);
            machine.position = Point2(100.0f + 40.0f * k, 50.0f);
            child<QAction>(k == 0 ? "actionSet_First_Target_Position" : "actionSet_Second_Target_Position")->trigger();
        }
        CurrentSelection->clear();
        ASSERT_TRUE(window->printCutTargets()[0].valid && window->printCutTargets()[1].valid);
        if (row.deleted) {
            CurrentSelection->add(targets[1]);
            window->deleteSelection(false);
        } else {
            Shape *moving = row.moved >= 0 ? targets[row.moved] : other;
            GlobalUndoManager.addUndo(new UndoMoveShapes({moving}, Point2(5, 0)));
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window->printCutTargets()[0].valid, row.kept);
        EXPECT_EQ(window->printCutTargets()[1].valid, row.kept);
        EXPECT_EQ(child<QAction>("actionSet_First_Target_Position")->isChecked(), row.kept);
        EXPECT_EQ(child<QAction>("actionSet_Second_Target_Position")->isChecked(), row.kept);
        window->on_actionReset_Print_Cut_triggered();
        CurrentSelection->clear();
    }
}

TEST_F(WindowWiring, TheMoveDockShowsItsLiveAdjustmentsWhileAJobRuns)
{
    FakeDockProtocol machine;
    machine.liveAdjust = true;
    machine.busy = true;
    machine.progress = 0.25f;
    CurrentProtocol = &machine;
    auto *move = child<MoveLaserWidget>("dwMove");
    EXPECT_TRUE(waitFor([&] { return move->adjustPageShown(); }, 30000));
    // The job ends: the jog pad is back.
    machine.busy = false;
    machine.progress = -1.0f;
    EXPECT_TRUE(waitFor([&] { return !move->adjustPageShown(); }, 30000));
}

namespace {

// The device's default layer for one palette index.
CutSetting *deviceLayer(int index, float speed)
{
    auto *s = new CutSetting();
    s->setLayer(paletteLayers.at(index));
    s->name = QStringLiteral("device %1").arg(index);
    s->subLayers.first().speed = speed;
    return s;
}

struct DeviceWithDefaultLayers
{
    DeviceWithDefaultLayers() : held(CurrentDevice)
    {
        device.DefaultCutList.append(deviceLayer(3, 33.0f));
        CurrentDevice = &device;
    }
    ~DeviceWithDefaultLayers() { CurrentDevice = held; }
    DeviceProfile device;
    DeviceProfile *held;
};

} // namespace

TEST_F(WindowWiring, FileNewStartsFromTheDevicesDefaultLayers)
{
    DeviceWithDefaultLayers rig;
    prefs().loadDefaultCutLayers = true;
    // A shape copied on the private clipboard keeps pointing at its layer's setting.
    prefs().useSystemClipboard = false;
    vectorLayers[5]->name = QStringLiteral("Engrave");
    CutSetting *const c03 = vectorLayers[3];
    Shape *shape = addRect(3);
    CurrentSelection->add(shape);
    window->on_actionCopy_triggered();
    CurrentSelection->clear();

    CurrentDocument->modified = false;
    child<QAction>("action_New")->trigger();
    EXPECT_EQ(vectorLayers[3], c03);
    EXPECT_EQ(vectorLayers[3]->name, QStringLiteral("device 3"));
    EXPECT_FLOAT_EQ(vectorLayers[3]->subLayers.first().speed, 33.0f);
    EXPECT_EQ(vectorLayers[5]->name, QStringLiteral("C05")) << "a layer the device does not define is reset";

    window->on_actionPaste_triggered();
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(CurrentDocument->firstShape()->cutSetting, vectorLayers[3]);
    EXPECT_EQ(CurrentDocument->firstShape()->cutSetting->name, QStringLiteral("device 3"));
}

// A project that does not open leaves the open design's layers as they were.
TEST_F(WindowWiring, AFailedOpenKeepsTheLayersOfTheOpenDesign)
{
    DeviceWithDefaultLayers rig;
    prefs().loadDefaultCutLayers = true;
    vectorLayers[5]->name = QStringLiteral("Engrave");
    vectorLayers[3]->subLayers.first().speed = 12.0f;
    addRect(5);
    CurrentDocument->modified = false;
    const QString path = writeFile(QStringLiteral("broken.ztrl2"), "<?xml version=\"1.0\"?>\n<ZentrelProj");
    script.answerFiles({path});
    script.onUnexpected = nullptr; // the failure is reported in whatever words the reader has
    child<QAction>("action_Open")->trigger();
    ASSERT_FALSE(script.questions().isEmpty()) << "the failure is reported";
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(vectorLayers[5]->name, QStringLiteral("Engrave"));
    EXPECT_FLOAT_EQ(vectorLayers[3]->subLayers.first().speed, 12.0f);
}

namespace {

// A window whose preferences hold one device and the automatic update check against a server
// on 127.0.0.1, last run on lastCheck; the test turns the automatic check on for its window.
struct UpdateCheckRig
{
    // notesShown: the version whose release notes the preferences remember; null for none.
    explicit UpdateCheckRig(int lastCheck, const char *notesShown = nullptr)
    {
        registerConnectionKinds();
        server.serve(VersionFileServer::InfoPath, R"({"linux64": {"ver": "0.0.1", "file": "", "date": 0}})");
        const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": true, "LastUpdateCheck": %1,
            "UpdateServerUrl": "%2", "DefaultDevice": 0, "DeviceList": [{"Name": "No Machine", "Type": "None",
            "DisplayName": "Shop dummy", "Width": 300, "Height": 200}]%3})")
                                         .arg(lastCheck)
                                         .arg(server.address())
                                         .arg(notesShown ? QStringLiteral(", \"NotesShownVersion\": \"%1\"")
                                                               .arg(QLatin1String(notesShown))
                                                         : QString())
                                         .toUtf8();
        QDir().mkpath(CachedPrefsDir());
        QFile f(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(prefs);
        f.close();
        MainWindow::automaticUpdateChecks = true;
        window = std::make_unique<MainWindow>();
        // Before the first show, which comes from a timer.
        window->dialogLauncher().add(QStringLiteral("HelpDialog"), [this](const DialogLauncher::Inputs &in) {
            ++helpShown;
            auto *d = new QDialog(in.parent);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        window->show();
    }
    ~UpdateCheckRig()
    {
        window.reset();
        MainWindow::automaticUpdateChecks = false;
        // The kept previous copy too, or the next window would read this rig's device from it.
        QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
        QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini.old"));
    }
    VersionFileServer server;
    std::unique_ptr<MainWindow> window;
    int helpShown = 0;
};

} // namespace

TEST(WindowFirstShow, TheAutomaticUpdateCheckRunsOnceADay)
{
    const int today = QDate::currentDate().dayOfYear();
    {
        UpdateCheckRig rig(today == 1 ? 2 : 1);
        EXPECT_TRUE(waitFor([&] { return !rig.server.requested.isEmpty(); }, 10000)) << "not checked today yet";
        EXPECT_EQ(rig.server.requested, QStringList{VersionFileServer::InfoPath});
        EXPECT_EQ(GlobalPrefs->lastUpdateCheck, today);
    }
    {
        UpdateCheckRig rig(today);
        QTest::qWait(2500);
        EXPECT_TRUE(rig.server.requested.isEmpty()) << "already checked today";
    }
}

// After an update Help and Notes opens once in place of the update check; the preferences then
// remember this version. A first run, with no version remembered, only records it.
TEST(WindowFirstShow, ReleaseNotesOpenOnceAfterAnUpdate)
{
    const int today = QDate::currentDate().dayOfYear();
    const int yesterday = today == 1 ? 2 : 1;
    const QString version = QString::fromLatin1(AppVersion);
    const struct
    {
        const char *name;
        const char *notesShown;
        bool notes;
    } rows[] = {
        {"an earlier version's notes were shown", "0.9.99", true},
        {"this version's notes were shown", AppVersion, false},
        {"nothing remembered yet", nullptr, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        UpdateCheckRig rig(yesterday, row.notesShown);
        if (row.notes) {
            EXPECT_TRUE(waitFor([&] { return rig.helpShown > 0; }, 10000));
            QTest::qWait(2500);
            EXPECT_TRUE(rig.server.requested.isEmpty()) << "the notes come in place of the update check";
        } else {
            EXPECT_TRUE(waitFor([&] { return !rig.server.requested.isEmpty(); }, 10000));
        }
        EXPECT_EQ(rig.helpShown, row.notes ? 1 : 0);
        EXPECT_EQ(GlobalPrefs->notesShownVersion, version);
    }
}

TEST_F(WindowWiring, AProjectAsksForItsNotesWhenItOpensOnlyWithItsFlagAtOne)
{
    const struct
    {
        const char *name;
        int flag;
        bool shown;
    } rows[] = {{"flag 1 shows the notes", 1, true}, {"flag 0", 0, false}, {"flag 7 is not 1", 7, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = writeFile(QStringLiteral("notes%1.ztrl2").arg(row.flag),
                                       QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                                      "<Notes ShowOnLoad=\"%1\" Notes=\"focus at 3 mm\"/>"
                                                      "</ZentrelProject>\n")
                                               .arg(row.flag)
                                               .toUtf8());
        QString shownText;
        bool shown = false;
        // The notes run modally inside the open: a look from their own event loop finds them. The
        // looking timer ends with the row, so none fires into the next one however slow the
        // machine, and no fixed wait decides whether they came.
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<NotesDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                shownText = d->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
                d->reject();
            }
        });
        look.start();
        CurrentDocument->modified = false;
        script.answerFiles({path});
        child<QAction>("action_Open")->trigger();
        look.stop();
        EXPECT_EQ(shown, row.shown);
        if (row.shown)
            EXPECT_EQ(shownText, QStringLiteral("focus at 3 mm"));
    }
}

// With the output aligned to print-and-cut targets, the rubber band outline follows the same
// alignment the job does.
TEST_F(WindowWiring, RubberBandOutlineFollowsThePrintAndCutAlignment)
{
    FakeDockProtocol machine;
    machine.positionKnown = true;
    CurrentProtocol = &machine;
    Shape *targets[2] = {addRect(0), addRect(0)};
    targets[1]->translate(Point2(40, 0));
    for (int k = 0; k < 2; ++k) {
        CurrentSelection->clear();
        CurrentSelection->add(targets[k]);
        // The head found each target 100 mm right of and 50 mm above its place in the design.
        machine.position = Point2(100.0f + 40.0f * k, 50.0f);
        child<QAction>(k == 0 ? "actionSet_First_Target_Position" : "actionSet_Second_Target_Position")->trigger();
    }
    child<QAction>("actionAlign_Output_to_Targets_no_scaling")->trigger();
    ASSERT_TRUE(child<QAction>("actionAlign_Output_to_Targets_no_scaling")->isChecked());
    Shape *design = addRect(0);
    design->translate(Point2(0, 20));
    CurrentSelection->clear();
    CurrentSelection->add(design);
    const int before = CurrentDocument->shapeCount();
    child<QAction>("actionRubber_band_outline_from_selection")->trigger();
    ASSERT_EQ(CurrentDocument->shapeCount(), before + 1);
    // The 10 mm square at (-5, 15) moved by (100, 50).
    const Rect2 outline = CurrentDocument->lastShape()->boundingBox();
    EXPECT_NEAR(outline.x, 95.0f, 0.01f);
    EXPECT_NEAR(outline.y, 65.0f, 0.01f);
    EXPECT_NEAR(outline.width, 10.0f, 0.01f);
    EXPECT_NEAR(outline.height, 10.0f, 0.01f);
}

// A picture white to its edges burns nothing: the user who goes on past the little-to-burn
// question is told so, and no job is written (a GRBL controller refuses the lone "G1 S0" of an
// empty job with an error, and nothing would say why). No file dialog opens: the script would
// report it as unexpected.
TEST_F(WindowWiring, SavingAJobThatBurnsNothingSaysSoAndWritesNoFile)
{
    registerConnectionKinds();
    auto *grbl = new DeviceProfile;
    grbl->Name = QStringLiteral("GRBL");
    grbl->DisplayName = QStringLiteral("Shop GRBL");
    grbl->Width = 300;
    grbl->Height = 200;
    grbl->HomeOnStartup = false;
    prefs().deviceList.append(grbl);
    SendLaserEvent(LE_DeviceListChanged);
    QCoreApplication::sendPostedEvents();
    auto *devices = child<QDeviceComboBox>("cbDeviceList");
    const int entry = devices->findText(QStringLiteral("Shop GRBL"));
    ASSERT_GE(entry, 0);
    devices->setCurrentIndex(entry);
    ASSERT_EQ(CurrentDevice, grbl);
    ASSERT_NE(CurrentProtocol, nullptr);
    QImage white(37, 23, QImage::Format_Grayscale8);
    white.fill(255);
    white.setDotsPerMeterX(10000);
    white.setDotsPerMeterY(10000);
    auto *picture = new BitmapShape;
    ASSERT_TRUE(picture->setImage(white, false, false, false));
    picture->cutSetting = layerCutSetting(0, true);
    picture->setTransform(Transform2::fromTranslation(Point2(20, 20)));
    CurrentDocument->addShape(picture, true);

    const int before = script.questions().size();
    script.answerMessage(true); // "Little to burn": continue
    child<QAction>("actionSave_cut_file")->trigger();
    QStringList titles;
    for (int i = before; i < script.questions().size(); ++i)
        titles << script.questions().at(i).title;
    EXPECT_EQ(titles.join(QStringLiteral(" | ")).toStdString(), "Little to burn | Nothing to burn");
    EXPECT_EQ(script.questions().last().text.toStdString(),
              "The job burns nothing: its shapes and pictures leave no cut or scan line at their "
              "layers' settings. Nothing was sent or saved.");
}
