// The Laser panel's device, port and start-from controls on a bare window with the controls it
// finds by name, a GRBL profile on a pseudo-terminal and the real device session.
#include "ConnectionKinds.h"
#include "Connection_Serial.h"
#include "DeviceProfile.h"
#include "DeviceSession.h"
#include "DialogScript.h"
#include "DisplayUnits.h"
#include "DocumentFixtures.h"
#include "FocusTest.h"
#include "FrameAdvanced.h"
#include "LaserPanel.h"
#include "NextModal.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "SerialPortInfo.h"
#include "TextShape.h"
#include "UndoManager.h"
#include "VariableTextSettings.h"
#include "WorkArea.h"
#include "connection/PtyPair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// After SetUp no device is active. A test has to call selectStartupDevice() before it can expect a
// protocol, a started session or a port menu, and the tests for a panel without a device simply
// leave that call out.
class LaserPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        registerConnectionKinds();
        GlobalPrefs = &prefs;
        // The machine's own serial ports stay out of the way: only the pseudo-terminal is listed.
        for (const SerialPortInfo &p : SerialPortInfo::availablePorts())
            systemPorts << p.portName;
        // The exclusion list and the show flag are static in Connection_Serial and outlive a test,
        // so TearDown resets both. Later checks compare with systemPorts followed by the
        // pseudo-terminal, which makes the order of this list part of what is tested.
        Connection_Serial::SetPortExclusion(QString(), systemPorts);
        Connection_Serial::ShowExcludedPorts(false);
        auto *central = new QWidget(&window);
        window.setCentralWidget(central);
        devices = make<QComboBox>("cbDeviceList", central);
        ports = make<QComboBox>("cbSerialPort", central);
        startFrom = make<QComboBox>("cbCutOrigin", central);
        cutSelected = make<QCheckBox>("cbCutSelected", central);
        selectionOrigin = make<QCheckBox>("cbSelectionOrigin", central);
        make<QWidget>("owJobOrigin", central);
        make<QPushButton>("pbPause", central);
        auto *grbl = new DeviceProfile;
        grbl->Name = QStringLiteral("GRBL");
        grbl->DisplayName = QStringLiteral("Shop GRBL");
        // Kind 0 gives the profile a serial port. NoPortMenuWithoutASerialDevice changes it to 10
        // before selecting the device and then gets no port menu.
        grbl->connectionKind = 0;
        grbl->Width = 600;
        grbl->Height = 400;
        grbl->HomeOnStartup = false;
        // With this path stored, selectStartupDevice() lists the pseudo-terminal and connects to
        // it. The entered-path test removes the setting again and finds the port missing from the
        // list.
        grbl->SetString("CommPort", pty.path);
        prefs.deviceList.append(grbl);
        // An index into prefs.deviceList, so 0 is the profile appended just above.
        prefs.defaultDevice = 0;
        LaserPanel::Context c;
        c.window = &window;
        c.prefs = &prefs;
        c.document = [this] { return &doc; };
        c.variableTextAdvanced = [this] { ++variableTextAdvances; };
        // Built last, when the named controls, the device list and the context callbacks are in
        // place. Preferences changed after this point still count, because the panel holds a
        // pointer to prefs.
        panel = std::make_unique<LaserPanel>(std::move(c));
    }
    void TearDown() override
    {
        // The panel goes before the profiles are deleted, as its session refers to the active one.
        panel.reset();
        // The list holds plain pointers. qDeleteAll frees the profiles but leaves the pointers in
        // the list, so it is cleared as well.
        qDeleteAll(prefs.deviceList);
        prefs.deviceList.clear();
        GlobalPrefs = nullptr;
        Connection_Serial::SetPortExclusion(QString(), QStringList());
        Connection_Serial::ShowExcludedPorts(false);
    }
    // The new widget belongs to its parent, so the fixture's pointers are borrowed and nothing
    // here deletes them. T needs a constructor that takes just a parent widget.
    template <typename T>
    T *make(const char *name, QWidget *parent)
    {
        auto *w = new T(parent);
        w->setObjectName(QLatin1String(name));
        return w;
    }
    QString storedPort() const
    {
        // Starts empty, and the entered-path test relies on reading an empty string while no port
        // is stored.
        QString port;
        prefs.deviceList.first()->GetString("CommPort", port);
        return port;
    }
    QStringList portTexts() const
    {
        QStringList out;
        for (int k = 0; k < ports->count(); ++k)
            out << ports->itemText(k);
        return out;
    }

    // Members are destroyed in reverse order, so being declared first keeps the terminal alive
    // longer than the window and the panel.
    PtyPair pty;
    QStringList systemPorts;
    Prefs prefs;
    ProjectDocument doc;
    QMainWindow window;
    QComboBox *devices = nullptr;
    QComboBox *ports = nullptr;
    QComboBox *startFrom = nullptr;
    QCheckBox *cutSelected = nullptr;
    QCheckBox *selectionOrigin = nullptr;
    std::unique_ptr<LaserPanel> panel;
    DialogScript script;
    int variableTextAdvances = 0;
};

} // namespace

// Without the window's Move dock the jog panel steps by the preferences' jog values, which the
// user set, not by figures of its own.
TEST_F(LaserPanelTest, WithoutAMoveDockTheJogValuesAreThePreferences)
{
    prefs.moveJogDistance = 2.5f;
    prefs.moveJogSpeed = 35.0f;
    prefs.moveJogZSpeed = 4.0f;
    const struct
    {
        bool zAxis;
        float speed;
    } rows[] = {{false, 35.0f}, {true, 4.0f}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.zAxis ? "Z" : "XY");
        // Each output starts at a value the checks below reject, such as power -1 against an
        // expected 0, so an output that jogParameters() leaves unwritten fails the test.
        float distance = 0, speed = 0, power = -1;
        bool fromZero = true;
        // Only the speed depends on the axis: 35 for XY and 4 for Z, while the distance is 2.5 for
        // both.
        panel->jogParameters(&distance, &speed, &power, &fromZero, row.zAxis);
        EXPECT_FLOAT_EQ(distance, 2.5f);
        EXPECT_FLOAT_EQ(speed, row.speed);
        EXPECT_FLOAT_EQ(power, 0.0f);
        EXPECT_FALSE(fromZero);
    }
    EXPECT_FLOAT_EQ(panel->jogSpeed(), 35.0f);
}

// The window's variable text dock is told when a job moved the serial number on, and only then.
TEST_F(LaserPanelTest, AnAdvancedSerialNumberIsReported)
{
    TestLayer layer{0};
    layer.setting.doOutput = true;
    auto *text = new TextShape;
    text->setText(QStringLiteral("No. %1"));
    text->cutSetting = &layer.setting;
    doc.addShape(text, false);
    // These settings are shared by the whole program, so they are saved here and put back at the
    // end.
    const VariableTextSettings saved = GlobalVariableText;
    GlobalVariableText = VariableTextSettings();
    GlobalVariableText.start = 1;
    GlobalVariableText.end = 10;
    GlobalVariableText.current = 3;
    GlobalVariableText.autoAdvance = true;
    // The same text is tried twice. With evalType 0 nothing advances and the callback stays
    // silent; with 3 the number goes from 3 to 4, inside its range of 1 to 10, and the callback
    // runs once.
    text->evalType = 0;
    EXPECT_FALSE(panel->advanceVariableText());
    EXPECT_EQ(variableTextAdvances, 0);
    text->evalType = 3;
    EXPECT_TRUE(panel->advanceVariableText());
    EXPECT_EQ(GlobalVariableText.current, 4);
    EXPECT_EQ(variableTextAdvances, 1);
    GlobalVariableText = saved;
}

// The stored path is all the panel has to go on: the default device is selected, its port is
// picked in the list, and the session is started on it.
TEST_F(LaserPanelTest, StoredPortIsChosenAndConnected)
{
    ASSERT_TRUE(pty.valid());
    panel->selectStartupDevice();
    ASSERT_NE(panel->device().protocol(), nullptr);
    EXPECT_EQ(ports->currentText(), pty.path);
    EXPECT_EQ(ports->itemText(0), QStringLiteral("(Choose)")) << "GRBL does not find its port itself";
    EXPECT_TRUE(panel->device().started());
}

// "(Choose)" names no port: choosing it must neither hand it to the connection nor replace
// the port the device was last used on.
TEST_F(LaserPanelTest, ChooseIsNoPortAndKeepsTheStoredOne)
{
    panel->selectStartupDevice();
    // portChosen() works from what the combo box shows, so the index has to be set before the
    // call. Entry 0 is "(Choose)".
    ports->setCurrentIndex(0);
    panel->portChosen();
    EXPECT_EQ(storedPort(), pty.path);
    ASSERT_NE(panel->device().protocol(), nullptr);
    // Choosing the port again stores it exactly as listed.
    ports->setCurrentIndex(ports->findText(pty.path));
    panel->portChosen();
    EXPECT_EQ(storedPort(), pty.path);
}

// One port goes through the whole cycle of exclude, show excluded and include. The steps build on
// each other, so their order matters.
TEST_F(LaserPanelTest, ExcludingThePortInUseReconnectsWithoutIt)
{
    panel->selectStartupDevice();
    QStringList menu;
    for (const auto &e : panel->portMenu())
        menu << e.second;
    QStringList expected{QStringLiteral("Exclude %1").arg(pty.path)};
    // SetUp has already excluded the machine's own ports. On a machine that has any, "Show
    // Excluded" is offered from the start; on one without, it appears only after the first
    // exclusion.
    if (!systemPorts.isEmpty())
        expected << QStringLiteral("Show Excluded");
    expected << QStringLiteral("Enter port path\u2026");
    EXPECT_EQ(menu, expected) << "Show Excluded only with ports excluded";
    panel->applyPortAction(LaserPanel::ExcludePort);
    // The new exclusion goes to the end of the list, and the connection class and the preferences
    // must agree on it.
    EXPECT_EQ(Connection_Serial::ExcludedPorts(), systemPorts + QStringList{pty.path});
    EXPECT_EQ(prefs.serialPortExcludes, systemPorts + QStringList{pty.path});
    EXPECT_FALSE(portTexts().contains(pty.path));
    menu.clear();
    for (const auto &e : panel->portMenu())
        menu << e.second;
    // With the port gone from the list none is chosen, so there is no port for an "Exclude" entry
    // to name.
    EXPECT_EQ(menu, (QStringList{QStringLiteral("Show Excluded"), QStringLiteral("Enter port path\u2026")}));
    panel->applyPortAction(LaserPanel::ShowExcluded);
    EXPECT_TRUE(panel->showExcludedPorts);
    // Excluded ports are listed again at this point. Selecting one in the combo box is enough for
    // the menu to offer "Include" with its name; portChosen() is not needed.
    ports->setCurrentIndex(ports->findText(pty.path));
    menu.clear();
    for (const auto &e : panel->portMenu())
        menu << e.second;
    EXPECT_EQ(menu, (QStringList{QStringLiteral("Include %1").arg(pty.path), QStringLiteral("Hide Excluded"),
                                 QStringLiteral("Enter port path\u2026")}));
    // Including takes only this port off the list. The machine's own ports stay excluded, the show
    // flag goes off, and the combo box returns to the port the profile still stores.
    panel->applyPortAction(LaserPanel::IncludePort);
    EXPECT_EQ(Connection_Serial::ExcludedPorts(), systemPorts);
    EXPECT_FALSE(panel->showExcludedPorts);
    EXPECT_EQ(ports->currentText(), pty.path) << "the stored port is in use again";
}

// The context menu the window shows: its entries are portMenu's, and each runs its action.
TEST_F(LaserPanelTest, PortMenuEntriesRunTheirActions)
{
    ASSERT_TRUE(pty.valid());
    panel->selectStartupDevice();
    const auto entries = panel->portMenu();
    // The caller owns the menu that buildPortMenu() returns.
    std::unique_ptr<QMenu> menu(panel->buildPortMenu());
    ASSERT_TRUE(menu);
    const QList<QAction *> actions = menu->actions();
    // An ASSERT, because the loop below uses one index for both lists.
    ASSERT_EQ(actions.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(actions[i]->text(), entries[i].second) << i;

    // "Enter port path…" asks for the path; a refused one says why and is not stored.
    script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.title.toStdString(); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    script.answerText(dir.filePath(QStringLiteral("missing")));
    actions.last()->trigger();
    // A refused path makes two entries: the prompt for the path, then the message with the reason.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions()[0].kind, QStringLiteral("text"));
    EXPECT_EQ(script.questions()[1].title, QStringLiteral("Enter port path"));
    EXPECT_TRUE(script.questions()[1].text.contains(QLatin1String("does not exist")));
    EXPECT_EQ(storedPort(), pty.path);
    // Cancel asks nothing more.
    script.answerText(QString());
    actions.last()->trigger();
    // Two entries from the refused path plus this prompt make three. A message after Cancel would
    // make it four.
    EXPECT_EQ(script.questions().size(), 3);
    EXPECT_EQ(storedPort(), pty.path);

    // The first entry excludes the port in use.
    ASSERT_EQ(entries.first().first, LaserPanel::ExcludePort);
    actions.first()->trigger();
    EXPECT_TRUE(Connection_Serial::ExcludedPorts().contains(pty.path));
    EXPECT_FALSE(portTexts().contains(pty.path));
}

// Neither has a device without a serial port, nor the panel before a device is active.
TEST_F(LaserPanelTest, NoPortMenuWithoutASerialDevice)
{
    EXPECT_EQ(panel->buildPortMenu(), nullptr);
    // Changed before the device is selected, so that the session is set up with this kind from the
    // beginning.
    prefs.deviceList.first()->connectionKind = 10;
    panel->selectStartupDevice();
    EXPECT_EQ(panel->buildPortMenu(), nullptr);
}

// A port no list shows, typed by path: a link outside /dev to the pseudo-terminal is listed,
// stored, connected, and still there after a refresh.
TEST_F(LaserPanelTest, AnEnteredPortPathIsListedStoredAndConnected)
{
    ASSERT_TRUE(pty.valid());
    prefs.deviceList.first()->RemoveSetting("CommPort");
    panel->selectStartupDevice();
    EXPECT_FALSE(portTexts().contains(pty.path));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The link's own path has to be stored and shown, without being resolved to the terminal it
    // points to.
    const QString link = dir.filePath(QStringLiteral("ttyLaser"));
    ASSERT_TRUE(QFile::link(pty.path, link));
    // The file has to exist, otherwise the row would be refused as missing and the check for the
    // kind of file would not be reached.
    QFile plain(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The accepted path comes last, because each refused row checks that the stored port is still
    // empty. Its surrounding blanks must be trimmed, since the stored value is compared with the
    // bare link.
    const struct
    {
        QString path;
        const char *problem; // start of the message, or null when taken
    } rows[] = {
        {QStringLiteral("ttyUSB0"), "Enter the whole path of the port"},
        {dir.filePath(QStringLiteral("missing")), "does not exist"},
        {plain.fileName(), "is not a serial port"},
        {dir.path(), "is not a serial port"},
        {QStringLiteral("  ") + link + QStringLiteral(" "), nullptr},
    };
    for (const auto &r : rows) {
        // The answer is the message for the user, and an empty string means that the path was
        // taken.
        const QString problem = panel->usePortPath(r.path);
        if (r.problem) {
            EXPECT_TRUE(problem.contains(QLatin1String(r.problem))) << problem.toStdString();
            EXPECT_TRUE(storedPort().isEmpty()) << "a refused path is not stored";
        } else {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
    }
    EXPECT_EQ(storedPort(), link);
    EXPECT_EQ(ports->currentText(), link);
    EXPECT_TRUE(panel->device().started());
    panel->refreshSerialPorts();
    EXPECT_EQ(ports->currentText(), link) << "a refresh keeps the entered port";
}

TEST_F(LaserPanelTest, AbsoluteCoordinatesReadGreenerAndLockTheSelectionOrigin)
{
    panel->selectStartupDevice();
    // The list is refilled with known entries whose data is the cut origin. The second entry has
    // index 1 and data 2, and the document must receive 2, so the data counts and the position
    // does not.
    startFrom->clear();
    startFrom->addItem(QStringLiteral("Current Position"), 0);
    startFrom->addItem(QStringLiteral("Absolute Coords"), 2);
    cutSelected->setChecked(true);
    const QColor base = window.palette().color(QPalette::Text);

    startFrom->setCurrentIndex(0);
    panel->startFromChosen();
    EXPECT_TRUE(selectionOrigin->isEnabled());
    EXPECT_EQ(doc.options.cutOrigin(), 0);
    const QColor relative = startFrom->palette().color(QPalette::Disabled, QPalette::Text);
    // Each mode raises one colour channel by 64, capped at 255. Black text gives red 64 in
    // relative mode and green 64 in absolute mode; a channel at 220 would reach 284 and stops at
    // 255.
    EXPECT_EQ(relative.red(), std::min(255, base.red() + 64));
    EXPECT_EQ(relative.green(), base.green());

    startFrom->setCurrentIndex(1);
    panel->startFromChosen();
    EXPECT_FALSE(selectionOrigin->isEnabled()) << "even with Cut Selected Graphics checked";
    EXPECT_EQ(doc.options.cutOrigin(), 2);
    const QColor absolute = startFrom->palette().color(QPalette::Active, QPalette::Text);
    EXPECT_EQ(absolute.green(), std::min(255, base.green() + 64));
    EXPECT_EQ(absolute.red(), base.red());

    // Cut Selected Graphics turned on in absolute mode leaves the selection origin off.
    selectionOrigin->setChecked(true);
    // The selection origin was checked by hand just before, so this call has to clear both the box
    // and the document's option.
    panel->cutSelectedClicked(true);
    EXPECT_FALSE(selectionOrigin->isChecked());
    EXPECT_FALSE(doc.options.useSelectedOrigin());
}

TEST_F(LaserPanelTest, DefaultDeviceFollowsTheList)
{
    panel->selectStartupDevice();
    EXPECT_FALSE(panel->makeCurrentDeviceDefault()) << "already the default";
    // No device is the default now, so the call has something to change and answers true. Before,
    // it answered false because the default was already this device.
    prefs.defaultDevice = -1;
    EXPECT_TRUE(panel->makeCurrentDeviceDefault());
    EXPECT_EQ(prefs.defaultDevice, 0);
}

namespace {

// Every number that follows the letter in the file's lines, in order.
QVector<double> wordValues(const QByteArray &gcode, QChar letter)
{
    QVector<double> out;
    // The whole part is optional, so Z.5 reads as 0.5, Z-2 as -2 and F1200 as 1200.
    const QRegularExpression word(QStringLiteral("%1(-?[0-9]*\\.?[0-9]+)").arg(letter));
    for (const QByteArray &line : gcode.split('\n')) {
        // Comment lines are left out, since a letter followed by digits in their text would count
        // as a word.
        if (line.startsWith(';'))
            continue;
        auto it = word.globalMatch(QString::fromLatin1(line));
        while (it.hasNext())
            out << it.next().captured(1).toDouble();
    }
    return out;
}

} // namespace

// The focus test's pattern goes out through the panel's job road: each step's height and the
// typed speed reach the machine file in the machine's units, and the project stays empty.
TEST_F(LaserPanelTest, FocusTestHeightsAndSpeedReachTheMachineFile)
{
    struct Case
    {
        const char *name;
        int units;
        double start, end, speed;
        QVector<double> heights; // the file's Z words after the first step
        double feed;             // the file's F word while cutting
    };
    // Four steps divide the range evenly: 2.0 / 4 = 0.5 mm and 0.08 / 4 = 0.02 in. A speed of 20
    // mm/s becomes 20 x 60 = 1200 mm/min, while 60 in/min is already per minute and stays as
    // typed.
    const Case cases[] = {
        // mm and mm/s: G21, F in mm/min.
        {"millimetres", 0, 0.0, 2.0, 20.0, {0.5, 1.0, 1.5, 2.0}, 1200.0},
        // inches and in/min: G20, 0.08 in in four steps, 60 in/min.
        {"inches", 3, 0.0, 0.08, 60.0, {0.02, 0.04, 0.06, 0.08}, 60.0},
    };
    script.onUnexpected = [](const DialogScript::Question &q) {
        ADD_FAILURE() << "unexpected question: " << q.title.toStdString();
    };
    // Set before the device is selected, so that Z is enabled when the session starts.
    prefs.deviceList.first()->SetBool("EnableZ", true);
    panel->selectStartupDevice();
    ASSERT_NE(panel->device().protocol(), nullptr);
    WorkArea &area = WorkArea::instance();
    // The work area is a single shared object, so its size is noted here and restored after the
    // loop.
    const float oldWidth = area.width, oldHeight = area.height;
    area.width = 600.0f;
    area.height = 400.0f;
    QTemporaryDir folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The units are set before the dialog is built, so the numbers typed below are read in
        // them. They are shared too and go back to 0 at the end.
        SetDisplayUnits(c.units);
        FocusTest dialog(&window);
        dialog.setProtocol(panel->device().protocol());
        dialog.setDevice(panel->device().profile());
        dialog.setHost(panel.get());
        dialog.setPrefs(&prefs);
        dialog.show();
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("sbStart"))->setValue(c.start);
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("sbEnd"))->setValue(c.end);
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(c.speed);
        dialog.findChild<QSpinBox *>(QStringLiteral("sbSteps"))->setValue(4);
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".gc"));
        // The click on Save asks for a file name and waits for it, so the answer must be queued
        // first.
        script.answerFiles({path});
        dialog.findChild<QPushButton *>(QStringLiteral("pbSave"))->click();

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray gcode = file.readAll();
        EXPECT_TRUE(gcode.contains(c.units > 1 ? "G20" : "G21"));
        const QVector<double> z = wordValues(gcode, QLatin1Char('Z'));
        // Each search starts behind the previous hit, so the heights must appear in order and one
        // word cannot serve two of them. In 0, 0.5, 0.5, 1.0 the height 0.5 is found at index 1
        // and the search for 1.0 starts at 2. Other Z words in between are allowed.
        int from = 0;
        for (double h : c.heights) {
            auto it = std::find_if(z.begin() + from, z.end(), [h](double v) { return std::abs(v - h) < 1e-3; });
            ASSERT_NE(it, z.end()) << "height " << h << " in order";
            from = int(it - z.begin()) + 1;
        }
        const QVector<double> f = wordValues(gcode, QLatin1Char('F'));
        // One matching F word is enough, since other moves in the file may have feeds of their
        // own.
        EXPECT_TRUE(std::any_of(f.begin(), f.end(), [&](double v) { return std::abs(v - c.feed) < 0.05; }))
            << "cutting feed " << c.feed;
        EXPECT_EQ(doc.shapeCount(), 0) << "the pattern never enters the project";
        EXPECT_EQ(dialog.shapes().size(), 10);
    }
    SetDisplayUnits(0);
    area.width = oldWidth;
    area.height = oldHeight;
}

TEST_F(LaserPanelTest, TestPatternsWithoutADeviceSaySo)
{
    // The calls go through the interface that the test pattern dialogs use. Each one must answer
    // false and show its own message, which makes two questions in all.
    PatternOutputHost &host = *panel;
    const Rect2 bounds(10.0f, 10.0f, 20.0f, 20.0f);
    EXPECT_FALSE(host.outputShapes({}, bounds, 1));
    EXPECT_FALSE(host.frameBounds(bounds, bounds, 0.0f, 0.0f, false));
    ASSERT_EQ(script.questions().size(), 2);
    for (const DialogScript::Question &q : script.questions())
        EXPECT_EQ(q.title, QStringLiteral("No device selected"));
}

TEST_F(LaserPanelTest, TestPatternsSwitchTheJobCheckBoxesAndGiveBackTheirState)
{
    // This box is added after the panel was built, so the panel has to look it up at the time of
    // the call.
    auto *optimize = make<QCheckBox>("cbOptimize", window.centralWidget());
    PatternOutputHost &host = *panel;
    cutSelected->setChecked(true);
    optimize->setChecked(false);
    // Each setter returns the state from before the change, which a caller can pass back later to
    // restore the box.
    EXPECT_TRUE(host.setCutSelected(false));
    EXPECT_FALSE(cutSelected->isChecked());
    EXPECT_FALSE(host.setOptimizeChecked(true));
    EXPECT_TRUE(optimize->isChecked());
    EXPECT_FALSE(host.setCutSelected(true));
    EXPECT_TRUE(cutSelected->isChecked());
}

// Galvo framing from the panel: the dialog gets the four options, moves the shapes it frames as
// one undo group, and answers how it closed.
TEST_F(LaserPanelTest, GalvoFramingRunsTheLiveFramingDialog)
{
    WorkArea::instance().bedWidth = 600.0f;
    WorkArea::instance().bedHeight = 400.0f;
    TestLayer layer{0};
    Shape *square = rectOn(&layer, 20, 20, 10, 10);
    doc.addShape(square, false);
    const Rect2 before = square->boundingBox();
    // Starting from an empty history means that an undo step found later can only come from the
    // framing.
    GlobalUndoManager.clear();
    bool shown = false;
    // Registered before the call, because showAdvancedFrame() returns only after the dialog has
    // closed. The flag shows that the dialog really opened; without it the checks inside could be
    // skipped unnoticed.
    onNextModal<FrameAdvanced>([&](FrameAdvanced *d) {
        shown = true;
        // Move only and no advanced controls: scale keys do nothing, Repeat is hidden.
        EXPECT_FALSE(d->findChild<QCheckBox *>(QStringLiteral("cbRepeat"))->isVisible());
        QTest::keyClick(d, Qt::Key_PageUp);
        EXPECT_FLOAT_EQ(d->scale, 1.0f);
        // One press of the arrow key moves the frame by 5, and the shape's box must have moved by
        // the same 5 afterwards.
        QTest::keyClick(d, Qt::Key_Right);
        EXPECT_EQ(d->moveOffset, Point2(5, 0));
        d->reject();
    });
    const FrameCommands::Host::AdvancedAnswer answer = panel->showAdvancedFrame({square}, {}, 1, 0, 0, 0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(answer.result);
    EXPECT_FALSE(answer.startAfter);
    EXPECT_FALSE(JobSequenceActive);
    // The dialog was rejected, yet the move stays. The false result tells how the dialog closed
    // and does not take the shapes back.
    EXPECT_NEAR(square->boundingBox().x, before.x + 5.0f, 1e-4f);
    ASSERT_TRUE(GlobalUndoManager.canUndo());
    // A single undo must return the shape to its old place.
    GlobalUndoManager.undo();
    EXPECT_NEAR(square->boundingBox().x, before.x, 1e-4f);
    GlobalUndoManager.clear();
}
