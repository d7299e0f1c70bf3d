// The window's device commands: accepted device settings, firmware, lens calibration, machine
// tests and the hints of machine reports, checked at what the device and the window get.
#include "WindowStepsFixture.h"

// A Kivlaser Pro gets the firmware image and the chosen path as UTF-8 bytes, and none of the
// Core's companion files, even when they lie beside the image.
TEST_F(WindowStepsTest, KivlaserProFirmwareGetsTheImageAndItsPathInUtf8)
{
    StepsMachine::nextType = QStringLiteral("Kivlaser Pro");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // "Fïrmware": the ï is U+00EF, in UTF-8 the two bytes C3 AF.
    const QString folder = dir.filePath(QStringLiteral("F\u00efrmware"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray image("\x00\x01\xfeimage", 8);
    write("pro.bin", image);
    write("on_boot.gcode", "G28\n");
    write("config", "alpha_steps 80\n");
    const QString path = folder + QStringLiteral("/pro.bin");
    script.answerFiles({path});
    action("actionUpload_new_Firmware")->trigger();
    const QByteArray expectedPath = dir.path().toLocal8Bit() + QByteArray("/F\xc3\xafrmware/pro.bin");
    EXPECT_EQ(machine->firmware, (QList<QByteArray>{"pro", image, expectedPath}));
}

// Calibrate Camera Lens from the menu parks a Kivlaser head out of the camera's view with one
// raw line before the wizard opens; other machines get nothing.
TEST_F(WindowStepsTest, LensCalibrationParksKivlaserHeadsFromTheMenu)
{
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    const struct
    {
        const char *type;
        bool parks;
    } rows[] = {{"Kivlaser 2 / Core", true}, {"Kivlaser Pro", true}, {"Test", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        machine->type = QLatin1String(row.type);
        machine->calls.clear();
        QStringList beforeWizard;
        bool opened = false;
        onNextModal<LensCalibrationWizard>([&](LensCalibrationWizard *wizard) {
            opened = true;
            beforeWizard = machine->calls.filter(QStringLiteral("Raw "));
            wizard->reject();
        });
        action("actionCalibrate_Camera")->trigger();
        ASSERT_TRUE(opened);
        EXPECT_EQ(beforeWizard,
                  row.parks ? QStringList{QStringLiteral("Raw G0 X500 Y100 Z50 F3000")} : QStringList{});
        EXPECT_EQ(machine->calls.filter(QStringLiteral("Raw ")), beforeWizard) << "nothing more after a cancel";
    }
}

// Device Settings: without a device only the warning shows; once the dialog is accepted, the bed
// typed there becomes the work area and the origin corner chosen there becomes the mirror flags
// the window's commands read.
TEST_F(WindowStepsTest, AcceptedDeviceSettingsGiveTheWindowTheBedAndMirror)
{
    {
        // Any dialog that opened would be closed and counted, only while the command runs.
        bool opened = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        watch.start(10);
        action("actionDevice_Settings")->trigger();
        watch.stop();
        EXPECT_FALSE(opened) << "no dialog without a device";
        ASSERT_FALSE(script.questions().isEmpty());
        EXPECT_EQ(script.questions().last().title, QStringLiteral("No device selected"));
        EXPECT_EQ(script.questions().last().text,
                  QStringLiteral("You cannot change device settings without a device selected"));
    }

    // The type name is the registry's entry, so the dialog lets the bed and origin change.
    StepsMachine::nextType = QStringLiteral("Window Steps Machine");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_FALSE(GlobalPrefs->mirrorX);
    const struct
    {
        const char *corner;
        bool accept;
        float width, height;
        bool mirrorX, mirrorY;
    } rows[] = {
        {"rb_UR", false, 600, 400, false, false}, // a cancel changes nothing
        {"rb_UR", true, 700, 500, true, true},
        {"rb_BL", true, 700, 500, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.corner + std::string(row.accept ? " accepted" : " cancelled"));
        bool shown = false;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = true;
            auto *width = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbPageWidth"));
            auto *height = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbPageHeight"));
            auto *corner = d->findChild<QAbstractButton *>(QLatin1String(row.corner));
            ASSERT_TRUE(width && height && corner);
            width->setValue(700);
            height->setValue(500);
            corner->click();
            row.accept ? d->accept() : d->reject();
        });
        machine->calls.clear();
        action("actionDevice_Settings")->trigger();
        ASSERT_TRUE(shown);
        EXPECT_EQ(machine->calls.count(QStringLiteral("LoadDeviceSettings")), row.accept ? 1 : 0)
            << "the machine reloads its settings from the accepted profile";
        // The bed as stored and the area moves are clamped to both take the typed size.
        EXPECT_FLOAT_EQ(WorkArea::instance().width, row.width);
        EXPECT_FLOAT_EQ(WorkArea::instance().height, row.height);
        EXPECT_FLOAT_EQ(WorkArea::instance().bedWidth, row.width);
        EXPECT_FLOAT_EQ(WorkArea::instance().bedHeight, row.height);
        EXPECT_FLOAT_EQ(WorkArea::instance().areaWidth, row.width);
        EXPECT_FLOAT_EQ(WorkArea::instance().areaHeight, row.height);
        EXPECT_EQ(GlobalPrefs->mirrorX, row.mirrorX);
        EXPECT_EQ(GlobalPrefs->mirrorY, row.mirrorY);
    }
}

// The machine test and camera commands of the window with a machine chosen: the interval test
// runs with the auto-save paused and lets it run again; on a galvo machine the camera alignment
// is the overhead one without asking how the camera is mounted.
TEST_F(WindowStepsTest, IntervalTestPausesTheAutoSaveAndGalvoAlignmentAsksNothing)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    window->restartAutoSaveTimer(); // as after the first show
    ASSERT_TRUE(window->isAutoSaveRunning());
    {
        SCOPED_TRACE("interval test");
        QString shown;
        bool savingWhileOpen = true;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = QLatin1String(d->metaObject()->className());
            savingWhileOpen = window->isAutoSaveRunning();
            d->reject();
        });
        action("actionInterval_Test")->trigger();
        EXPECT_EQ(shown, QStringLiteral("IntervalTest"));
        EXPECT_FALSE(savingWhileOpen);
        EXPECT_TRUE(window->isAutoSaveRunning());
    }
    {
        SCOPED_TRACE("galvo camera alignment");
        machine->galvo = true;
        QStringList ran;
        window->dialogLauncher().add(QStringLiteral("CameraAlignmentWizard"), [&](const DialogLauncher::Inputs &in) {
            ran << QStringLiteral("overhead");
            EXPECT_EQ(in.protocol, machine);
            auto *d = new QDialog(in.parent);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        window->dialogLauncher().add(QStringLiteral("HeadCameraAlignmentWizard"), [&](const DialogLauncher::Inputs &in) {
            ran << QStringLiteral("head");
            auto *d = new QDialog(in.parent);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
        bool asked = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *chooser = qobject_cast<CameraTypeChooser *>(QApplication::activeModalWidget())) {
                asked = true;
                chooser->reject();
            }
        });
        watch.start(10);
        action("actionCalibrate_Camera_Alignment")->trigger();
        watch.stop();
        EXPECT_FALSE(asked) << "a galvo's camera is always overhead";
        EXPECT_EQ(ran, QStringList{QStringLiteral("overhead")});
        machine->galvo = false;
    }
}

// After Device Settings is accepted the material height field shows only where it means
// something: the machine takes a material height and has a Z axis, Z is on for the device, and
// the device does not restrict Z to relative moves on a protocol that can.
TEST_F(WindowStepsTest, AcceptedDeviceSettingsShowTheMaterialHeightOnlyForAbsoluteZ)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    StepsMachine::nextType = QStringLiteral("Window Steps Machine");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    DeviceProfile *profile = CurrentDevice;
    ASSERT_NE(profile, nullptr);
    auto *label = child<QLabel>("lblMaterialHeight");
    auto *field = child<QDoubleSpinBox>("sbMaterialHeight");
    const struct
    {
        const char *what;
        bool enableZ, relativeZOnly, relativeProtocol, zAxis;
        bool shown;
    } rows[] = {
        {"absolute Z", true, false, false, true, true},
        {"relative only on a protocol that restricts Z", true, true, true, true, false},
        {"relative only where the protocol cannot restrict", true, true, false, true, true},
        {"Z off", false, false, false, true, false},
        {"no Z axis", true, false, false, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        profile->SetBool("EnableZ", row.enableZ);
        profile->SetBool("RelativeZOnly", row.relativeZOnly);
        machine->relativeZ = row.relativeProtocol;
        machine->zAxis = row.zAxis;
        bool shown = false;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = true;
            d->accept();
        });
        action("actionDevice_Settings")->trigger();
        ASSERT_TRUE(shown);
        bool enableZ = !row.enableZ;
        profile->GetBool("EnableZ", enableZ);
        // Without a Z axis the dialog has no Z row and stores Z off.
        ASSERT_EQ(enableZ, row.enableZ && row.zAxis) << "the dialog kept the device's choice";
        EXPECT_EQ(!label->isHidden(), row.shown);
        EXPECT_EQ(!field->isHidden(), row.shown);
    }
}

// A galvo device's settings accepted: the laser panel's frequency field takes the source's range
// from the device, in whole kHz inside it (30.5 to 60.7 kHz gives 31 to 60); a cancel leaves it.
TEST_F(WindowStepsTest, AcceptedGalvoSettingsGiveTheFrequencyFieldTheSourcesRange)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    machine->galvo = true;
    DeviceProfile *profile = CurrentDevice;
    ASSERT_NE(profile, nullptr);
    auto *frequency = child<QDoubleSpinBox>("sbFrequency");
    ASSERT_NE(frequency, nullptr);
    const struct
    {
        bool accept;
        float low, high;
        double shownLow, shownHigh;
    } rows[] = {{true, 30.5f, 60.7f, 31, 60}, {false, 10.0f, 20.0f, 31, 60}, {true, 20.0f, 80.0f, 20, 80}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.accept ? "accepted" : "cancelled");
        profile->SetFloat("Laser_MinFreq", row.low);
        profile->SetFloat("Laser_MaxFreq", row.high);
        QString shown;
        onNextModal<QDialog>([&](QDialog *d) {
            shown = QLatin1String(d->metaObject()->className());
            row.accept ? d->accept() : d->reject();
        });
        machine->calls.clear();
        action("actionDevice_Settings")->trigger();
        EXPECT_EQ(shown, QStringLiteral("DeviceSettingsDialog_Galvo"));
        EXPECT_EQ(machine->calls.count(QStringLiteral("LoadDeviceSettings")), row.accept ? 1 : 0);
        EXPECT_DOUBLE_EQ(frequency->minimum(), row.shownLow);
        EXPECT_DOUBLE_EQ(frequency->maximum(), row.shownHigh);
    }
    machine->galvo = false;
}

// The Kivlaser menu by device: without a device nothing opens; the lens-cleaning wizards open for
// any device; calibration, the calibration value, test fire and the firmware choice only for a
// Kivlaser 2 / Core or Pro. The calibration value dialog offers the device's offset within
// -10 to 15 mm.
TEST_F(WindowStepsTest, KivlaserCommandsOpenTheirDialogsOnlyForTheirDevices)
{
    QStringList opened;
    QString valueTitle;
    double valueMin = 0, valueMax = 0, valueShown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *d = qobject_cast<QDialog *>(modal);
        if (!d)
            return;
        opened << QLatin1String(d->metaObject()->className());
        auto *box = d->findChild<QDoubleSpinBox *>();
        if (box && opened.last() == QLatin1String("EditGenericNumberDialog")) {
            valueTitle = d->windowTitle();
            valueMin = box->minimum(), valueMax = box->maximum(), valueShown = box->value();
        }
        d->reject();
    });
    watch.start(10);
    const char *const commands[] = {"on_actionCalibrate_Your_Kivlaser2_triggered",
                                 "on_actionEdit_Calibration_Value_triggered",
                                 "on_actionClean_Your_Kivlaser2_Lens_triggered",
                                 "on_actionClean_Your_Kivlaser2_Lens_2_triggered",
                                 "on_actionTest_Fire_Kivlaser_triggered",
                                 "on_actionUpload_new_Firmware_triggered"};
    const auto runAll = [&] {
        opened.clear();
        for (const char *slot : commands)
            EXPECT_TRUE(QMetaObject::invokeMethod(window.get(), slot)) << slot;
        return opened;
    };
    EXPECT_EQ(runAll(), QStringList()) << "no device";

    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    machine->focusOffset = 2.5f;
    EXPECT_EQ(runAll(), (QStringList{"KivlaserLensCleanWizard", "KivlaserLensCleanWizard2"})) << "another device";
    EXPECT_TRUE(machine->calls.filter(QStringLiteral("FocusOffset")).isEmpty()) << "nothing read or written";

    for (const char *type : {"Kivlaser 2 / Core", "Kivlaser Pro"}) {
        SCOPED_TRACE(type);
        machine->type = QLatin1String(type);
        machine->calls.clear();
        script.answerFiles({}); // the firmware choice, cancelled
        EXPECT_EQ(runAll(), (QStringList{"Kivlaser2CalibrateWizard", "EditGenericNumberDialog",
                                         "KivlaserLensCleanWizard", "KivlaserLensCleanWizard2",
                                         "Kivlaser2TestFire"}));
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Select a firmware file"));
        EXPECT_EQ(valueTitle, QStringLiteral("Kivlaser2 Calibration value"));
        EXPECT_DOUBLE_EQ(valueMin, -10.0);
        EXPECT_DOUBLE_EQ(valueMax, 15.0);
        EXPECT_NEAR(valueShown, 2.5, 1e-6) << "the device's own offset";
        EXPECT_FALSE(machine->calls.join(' ').contains(QStringLiteral("WriteFocusOffset"))) << "cancelled: nothing written";
    }
}

// The two hints that follow a machine's typical reports: "ALARM:2" while the job does not start
// from absolute coordinates, and the lost connection. Each is asked shortly after the report
// reaches the window; Yes opens its page, "Don't ask again" switches the hint off.
TEST_F(WindowStepsTest, MachineReportsBringTheirHints)
{
    UrlRecorder urls;
    GlobalPrefs->helpBaseUrl = QStringLiteral("http://127.0.0.1:9/docs");
    StepsMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->msgCallback, nullptr) << "the window listens to its machine";
    auto *startFrom = child<QComboBox>("cbCutOrigin");
    startFrom->setCurrentIndex(startFrom->findData(0)); // not "Absolute Coords"
    ASSERT_NE(startFrom->currentData().toInt(), 2);
    const struct
    {
        const char *report;
        int answer; // 0 Yes, 1 No, 2 Don't ask again
        const char *title;
        const char *text;
        const char *page; // null: none
        bool alarmStillOn, lostStillOn;
    } rows[] = {
        {"ALARM:2", 0, "ALARM:2 - Common user error",
         "ALARM:2 is a GRBL error that means you have tried to send your laser\nout of its usable work area, and "
         "the laser has prevented this.\nYou are currently not using 'Absolute Coords' as your 'Start From'\n"
         "setting, which could be the cause. Would you like to see help for\nthis setting, to understand why?",
         "/CoordinatesOrigin.html", true, true},
        {"Connection lost", 0, "Connection Lost - Common hardware issue",
         "Connection lost means that your USB connection was dropped, either\nby your controller, or your computer. "
         "This is relatively common and\nthere are a number of things that can cause it.  Would you like to\nsee "
         "help on troubleshooting this issue?",
         "/Troubleshooting/ConnectionTroubleshooting.html#losing-connection", true, true},
        {"Connection lost", 2, "Connection Lost - Common hardware issue", nullptr, nullptr, true, false},
        {"ALARM:2", 1, "ALARM:2 - Common user error", nullptr, nullptr, true, false},
        {"ALARM:2", 2, "ALARM:2 - Common user error", nullptr, nullptr, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.report) + " answered " + std::to_string(row.answer));
        urls.opened.clear();
        const int asked = script.questions().size();
        script.answerChoice(row.answer);
        machine->msgCallback->PostMessage(QLatin1String(row.report), ProtocolMsgCallback::MsgError);
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.questions().size() > asked; }, 10000));
        EXPECT_EQ(script.questions().last().title, QLatin1String(row.title));
        if (row.text)
            EXPECT_EQ(script.questions().last().text, QLatin1String(row.text));
        if (row.page) {
            ASSERT_EQ(urls.opened.size(), 1);
            EXPECT_EQ(urls.opened.first().toString(), QStringLiteral("http://127.0.0.1:9/docs") + QLatin1String(row.page));
        } else {
            EXPECT_TRUE(urls.opened.isEmpty());
        }
        EXPECT_EQ(GlobalPrefs->showAlarm2Helper, row.alarmStillOn);
        EXPECT_EQ(GlobalPrefs->showConnectionLostHelper, row.lostStillOn);
    }
    EXPECT_TRUE(script.unexpected().isEmpty());
}
