// The device manager and the new-device wizard's G-code page as a user meets them, through the
// window's Devices button: Edit walks a stored device through the wizard and Finish keeps its baud
// rate and transfer mode; Create Manually stores the items picked as Device Settings and the
// G-code thread then read them (0 buffered, 1 synchronous); OK keeps the device in use.
#include "ClickShown.h"
#include "DeviceProfile.h"
#include "DeviceSettingsDialog.h"
#include "DevicesDialog.h"
#include "DialogScript.h"
#include "GrblProgramRig.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "NewDeviceWizard.h"
#include "NextModal.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol_GCode_Base.h"
#include "Startup.h"
#include "UnexpectedQuestions.h"
#include "WaitFor.h"
#include "ui_DeviceSettingsDialog.h"
#include "ui_NewDeviceWizard.h"
#include "connection/PtyPair.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The rates and modes as Device Settings lists them; a mode's index is the stored number.
const QStringList Rates = {"9,600",   "19,200",  "38,400",  "57,600",    "115,200",   "230,400",
                           "250,000", "460,800", "500,000", "921,600", "1,000,000", "2,000,000"};
const QStringList Modes = {"Buffered", "Synchronous"};

int rateOf(const QString &text)
{
    return QString(text).remove(QLatin1Char(',')).toInt();
}

// A custom G-code device with every option of the G-code page stored, so that a walk through
// the wizard has nothing to add.
QString customDevice(const QString &name, int baud, int mode)
{
    return QStringLiteral(R"({"Name": "Custom GCode", "ProfilePath": "Custom GCode", "Type": "Serial",
        "DisplayName": "%1", "GUID": "{%2}", "Width": 600, "Height": 400, "HomeOnStartup": false,
        "Settings": {"GCodeFlavor": "grbl", "DwellIsMilliseconds": false, "S_Scale": 1000,
        "VariableLaserPower": true, "ToolStateIsAutomatic": true, "UseHardwareFlow": false,
        "EnableDTR": false, "IsTextBased": false, "BaudRate": %3, "TransferMode": %4,
        "TargetBufferSize": 128, "NetworkPort": 23, "AllowComms": true}})")
        .arg(name, QStringLiteral("00000000-0000-0000-0000-%1").arg(baud, 12, 10, QLatin1Char('0')))
        .arg(baud)
        .arg(mode);
}

// Presses Next until the summary, letting onPage set each page first, then Finish.
void walkToFinish(NewDeviceWizard *wizard, const std::function<void(NewDeviceWizard *)> &onPage)
{
    for (int pages = 0; wizard->currentId() != NewDeviceWizard::Page_Summary; ++pages) {
        onPage(wizard);
        QAbstractButton *next = wizard->button(QWizard::NextButton);
        if (pages > 10 || !next->isEnabled()) {
            ADD_FAILURE() << "Next is not offered on page " << wizard->currentId();
            wizard->reject();
            return;
        }
        next->click();
    }
    wizard->button(QWizard::FinishButton)->click();
}

QListWidgetItem *rowNamed(QListWidget *list, const QString &name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().split(QLatin1Char('\n')).first().remove(QLatin1Char('*')) == name)
            return list->item(i);
    return nullptr;
}

// Opens Devices from the window and runs steps on the dialog, which OK then closes.
void inDevicesDialog(MainWindow &window, const std::function<void(DevicesDialog *)> &steps)
{
    bool ran = false;
    onNextModal<DevicesDialog>([&](DevicesDialog *dialog) {
        steps(dialog);
        ran = true;
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    window.findChild<QPushButton *>(QStringLiteral("pbDevices"))->click();
    EXPECT_TRUE(ran) << "no devices dialog";
}

void runProgram(ProgramSandbox &box, const QByteArray &prefs, const std::function<void(MainWindow &)> &steps)
{
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefs));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs"))});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([] { return GlobalPrefs && CurrentDevice; }));
            steps(window);
        }();
        EXPECT_TRUE(script.unexpected().isEmpty());
        QCoreApplication::quit();
    });
}

std::string jsonOf(DeviceProfile profile)
{
    return QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

// Every rate once, the two modes by turns: Edit (or a double-click), Next to the end, Finish and
// OK change nothing (the list lacked 460,800, 921,600 and 2,000,000 and put 115,200 in their
// place, and showed the modes the wrong way round).
TEST(InProcessDeviceWizard, EditWalkedToFinishKeepsEveryRateAndMode)
{
    ProgramSandbox box;
    QStringList devices;
    for (int i = 0; i < Rates.size(); ++i)
        devices << customDevice(QStringLiteral("Custom %1").arg(i), rateOf(Rates[i]), i % 2);
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [%1]})")
                                 .arg(devices.join(QLatin1Char(',')))
                                 .toUtf8();
    runProgram(box, prefs, [&](MainWindow &window) {
        QMap<QString, std::string> before;
        for (const DeviceProfile *p : qAsConst(GlobalPrefs->deviceList))
            before.insert(p->DisplayName, jsonOf(*p));
        ASSERT_EQ(before.size(), Rates.size());
        QStringList shown;
        inDevicesDialog(window, [&](DevicesDialog *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lvDevices"));
            for (int i = 0; i < Rates.size(); ++i) {
                QListWidgetItem *row = rowNamed(list, QStringLiteral("Custom %1").arg(i));
                ASSERT_NE(row, nullptr) << i;
                list->clearSelection();
                row->setSelected(true);
                onNextModal<NewDeviceWizard>([&](NewDeviceWizard *wizard) {
                    walkToFinish(wizard, [&](NewDeviceWizard *w) {
                        if (w->currentId() == NewDeviceWizard::Page_Flavor)
                            shown << w->form()->cbBaudRate->currentText() + QLatin1Char('/')
                                         + w->form()->cbTransferMode->currentText();
                    });
                });
                // Edit, or a double-click on the row, which opens the same wizard.
                if (i % 3 == 2) {
                    list->scrollToItem(row);
                    // As a pointer gives it: a click, then the second press that makes it double.
                    const QPoint at = list->visualItemRect(row).center();
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                    QMouseEvent twice(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(list->viewport(), &twice);
                    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                } else {
                    dialog->findChild<QPushButton *>(QStringLiteral("pbEdit"))->click();
                }
            }
        });
        QStringList expectedShown;
        for (int i = 0; i < Rates.size(); ++i)
            expectedShown << Rates[i] + QLatin1Char('/') + Modes[i % 2];
        EXPECT_EQ(shown.join(QStringLiteral(", ")).toStdString(), expectedShown.join(QStringLiteral(", ")).toStdString());
        ASSERT_EQ(GlobalPrefs->deviceList.size(), Rates.size());
        for (const DeviceProfile *p : qAsConst(GlobalPrefs->deviceList))
            EXPECT_EQ(jsonOf(*p), before.value(p->DisplayName)) << qPrintable(p->DisplayName);
    });
}

// What Create Manually stores of a custom G-code device, one device per rate with every other
// item varied too: Device Settings, opened from the window on that device, shows each item the
// wizard stored (it read "Transfer mode: Buffered" whatever was picked), and a mode picked there
// and OK is stored and streamed both ways. The items Device Settings has no control for are
// checked in the stored profile.
namespace {

struct Picked
{
    QString rate;
    int mode;
    int flavour; // item of the flavour list
    bool dwellMs;
    int sValue;
    bool variablePower;
    bool toolAuto;
    bool dtr;
    bool hardwareFlow;
    bool textBased;
    int buffer;
    int width;
    int height;
    bool right;
    bool rear;
    bool home;
};

Picked pickedFor(int i)
{
    return {Rates[i], i % 2,      i % 6,          i % 3 == 1,     1000 + 10 * i, i % 4 != 2,
            i % 5 != 3, i % 3 == 0, i % 4 == 1, i % 2 == 0, 128 + 64 * i, 600 + 10 * i,
            400 + 5 * i, i % 4 >= 2, i % 2 == 1, i % 3 == 2};
}

void pickInWizard(NewDeviceWizard *w, const QString &name, const Picked &c)
{
    Ui_NewDeviceWizard *ui = w->form();
    switch (w->currentId()) {
    case NewDeviceWizard::Page_Device:
        for (int k = 0; k < ui->lwDevices->count(); ++k)
            if (ui->lwDevices->item(k)->data(Qt::UserRole).toString() == QLatin1String("Custom GCode")) {
                ui->lwDevices->clearSelection();
                ui->lwDevices->item(k)->setSelected(true);
            }
        break;
    case NewDeviceWizard::Page_Name:
        ui->leDevName->setText(name);
        ui->sbSizeX->setValue(c.width);
        ui->sbSizeY->setValue(c.height);
        break;
    case NewDeviceWizard::Page_Origin:
        (c.rear ? (c.right ? ui->pbRR : ui->pbRL) : (c.right ? ui->pbFR : ui->pbFL))->click();
        if (ui->cbAutoHome->isChecked() != c.home)
            ui->cbAutoHome->click();
        break;
    case NewDeviceWizard::Page_Flavor:
        // The flavour first: choosing one shows its defaults in the other boxes.
        ui->cmbFlavor->setCurrentIndex(c.flavour);
        ui->cmbDwellUnits->setCurrentIndex(c.dwellMs ? 1 : 0);
        ui->sbSValueMax->setValue(c.sValue);
        ui->cbVarLaserPower->setChecked(c.variablePower);
        ui->cbToolStateAuto->setChecked(c.toolAuto);
        ui->cbEnableDTR->setChecked(c.dtr);
        ui->cbHardwareFlow->setChecked(c.hardwareFlow);
        ui->cbTextBased->setChecked(c.textBased);
        ui->cbBaudRate->setCurrentIndex(ui->cbBaudRate->findText(c.rate));
        ui->cbTransferMode->setCurrentIndex(c.mode);
        ui->sbTargetBuffer->setValue(c.buffer);
        ui->grpComms->setChecked(true);
        EXPECT_EQ(ui->cbBaudRate->currentText(), c.rate);
        EXPECT_EQ(ui->cbTransferMode->currentText(), Modes[c.mode]);
        break;
    default:
        break;
    }
}

// Device Settings as the window opens it on the device in use; steps run on it, then it closes
// with OK or Cancel.
void inDeviceSettings(MainWindow &window, bool ok, const std::function<void(DeviceSettingsDialog *)> &steps)
{
    bool ran = false;
    onNextModal<DeviceSettingsDialog>([&](DeviceSettingsDialog *settings) {
        steps(settings);
        ran = true;
        settings->form()->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    window.findChild<QAction *>(QStringLiteral("actionDevice_Settings"))->trigger();
    EXPECT_TRUE(ran) << "no device settings";
}

template <class W>
W *childOf(QWidget *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Each item as Device Settings shows it; c is what the wizard was given.
void expectShown(DeviceSettingsDialog *settings, const QString &name, const Picked &c)
{
    Ui_DeviceSettingsDialog *ui = settings->form();
    EXPECT_EQ(settings->windowTitle().toStdString(), QStringLiteral("Device settings for %1").arg(name).toStdString());
    EXPECT_EQ(ui->cbBaudRate->currentText().toStdString(), c.rate.toStdString());
    EXPECT_FALSE(ui->cbTransferMode->isHidden());
    EXPECT_EQ(ui->cbTransferMode->currentText().toStdString(), Modes[c.mode].toStdString());
    EXPECT_EQ(ui->sbSValueMax->value(), c.sValue);
    EXPECT_FALSE(ui->cbEnableDTR->isHidden());
    EXPECT_EQ(ui->cbEnableDTR->isChecked(), c.dtr);
    EXPECT_EQ(ui->cbAutoHome->isChecked(), c.home);
    EXPECT_EQ(ui->sbPageWidth->value(), c.width);
    EXPECT_EQ(ui->sbPageHeight->value(), c.height);
    int h = -1, v = -1;
    ui->cwOrigin->corner(h, v);
    EXPECT_EQ(h, c.right ? 2 : 0);
    EXPECT_EQ(v, c.rear ? 0 : 2);
    // The "Custom GCode" tab.
    if (QComboBox *flavour = childOf<QComboBox>(settings, "cmbFlavor"))
        EXPECT_EQ(flavour->currentIndex(), c.flavour);
    if (QComboBox *dwell = childOf<QComboBox>(settings, "cmbDwellUnits"))
        EXPECT_EQ(dwell->currentIndex(), c.dwellMs ? 1 : 0);
    if (QCheckBox *power = childOf<QCheckBox>(settings, "cbVarLaserPower"))
        EXPECT_EQ(power->isChecked(), c.variablePower);
    if (QCheckBox *tool = childOf<QCheckBox>(settings, "cbToolStateAuto"))
        EXPECT_EQ(tool->isChecked(), c.toolAuto);
}

} // namespace

TEST(InProcessDeviceWizard, ItemsPickedAreWhatDeviceSettingsShowsAndTheStreamTakes)
{
    ProgramSandbox box;
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [%1]})")
                                 .arg(customDevice(QStringLiteral("Shop custom"), 115200, 0))
                                 .toUtf8();
    runProgram(box, prefs, [&](MainWindow &window) {
        inDevicesDialog(window, [&](DevicesDialog *dialog) {
            for (int i = 0; i < Rates.size(); ++i) {
                onNextModal<NewDeviceWizard>([&](NewDeviceWizard *wizard) {
                    walkToFinish(wizard, [&](NewDeviceWizard *w) { pickInWizard(w, QStringLiteral("Picked %1").arg(i), pickedFor(i)); });
                });
                dialog->findChild<QPushButton *>(QStringLiteral("pbAddNew"))->click();
            }
        });
        ASSERT_EQ(GlobalPrefs->deviceList.size(), Rates.size() + 1);

        auto *deviceList = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        ASSERT_NE(deviceList, nullptr);
        for (int i = 0; i < Rates.size(); ++i) {
            SCOPED_TRACE(Rates[i].toStdString());
            const Picked c = pickedFor(i);
            const QString name = QStringLiteral("Picked %1").arg(i);
            deviceList->setCurrentIndex(deviceList->findText(name));
            ASSERT_TRUE(waitFor([&] { return CurrentDevice && CurrentDevice->DisplayName == name; }));
            auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            ASSERT_NE(gcode, nullptr);
            EXPECT_EQ(gcode->transferMode.load(), c.mode) << "1 streams line by line";
            const QJsonObject &stored = CurrentDevice->Settings;
            EXPECT_EQ(stored.value(QStringLiteral("UseHardwareFlow")).toBool(), c.hardwareFlow);
            EXPECT_EQ(stored.value(QStringLiteral("IsTextBased")).toBool(), c.textBased);
            EXPECT_EQ(stored.value(QStringLiteral("TargetBufferSize")).toInt(), c.buffer);
            EXPECT_TRUE(stored.value(QStringLiteral("AllowComms")).toBool());

            // Shown as stored, then the other mode picked and OK.
            const int other = 1 - c.mode;
            inDeviceSettings(window, true, [&](DeviceSettingsDialog *settings) {
                expectShown(settings, name, c);
                settings->form()->cbTransferMode->setCurrentIndex(other);
            });
            EXPECT_EQ(CurrentDevice->Settings.value(QStringLiteral("TransferMode")).toInt(-1), other);
            EXPECT_EQ(gcode->transferMode.load(), other);
            Picked changed = c;
            changed.mode = other;
            inDeviceSettings(window, false, [&](DeviceSettingsDialog *settings) { expectShown(settings, name, changed); });
        }
    });
}

namespace {

// A line from (10, 10) to (60, 10) on layer C00.
const QByteArray LineProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                               "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                               "<Shape Type=\"Path\" CutIndex=\"0\"><VertList>V10 10V60 10</VertList>"
                               "<PrimList>L0 1</PrimList></Shape></ZentrelProject>\n";

// Edit on the named row, with steps on each page of the wizard.
void editRow(DevicesDialog *dialog, const QString &name, const std::function<void(NewDeviceWizard *)> &onPage)
{
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lvDevices"));
    QListWidgetItem *row = rowNamed(list, name);
    ASSERT_NE(row, nullptr) << qPrintable(name);
    list->clearSelection();
    row->setSelected(true);
    onNextModal<NewDeviceWizard>([&](NewDeviceWizard *wizard) { walkToFinish(wizard, onPage); });
    dialog->findChild<QPushButton *>(QStringLiteral("pbEdit"))->click();
}

void pickType(NewDeviceWizard *w, const QString &type)
{
    QListWidget *types = w->form()->lwDevices;
    if (w->currentId() != NewDeviceWizard::Page_Device)
        return;
    for (int k = 0; k < types->count(); ++k)
        if (types->item(k)->data(Qt::UserRole).toString() == type) {
            types->clearSelection();
            types->item(k)->setSelected(true);
        }
}

} // namespace

// Devices › OK keeps the device in use, found again among the new profiles by its GUID: the
// selector looked for the old profile object, which OK had deleted, and fell to the default
// device. Two devices on controllers of their own, the second in use; after each OK the title,
// the Laser dock's device box and the next job's bytes name the same device.
TEST(InProcessDeviceManager, OkKeepsTheDeviceInUse)
{
    DeviceOnPty rig; // the custom G-code device's controller
    PtyPair grblPty;
    ASSERT_TRUE(grblPty.valid());
    GrblResponder grbl(grblPty.master, 128);
    grbl.start();
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "Custom GCode", "Type": "Serial", "DisplayName": "Shop custom", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "GCodeFlavor": "grbl"}},
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%2"}}]})")
                                 .arg(rig.pty.path, grblPty.path)
                                 .toUtf8();
    ASSERT_TRUE(rig.write(prefs, QStringLiteral("Line.ztrl2"), LineProject));

    struct Row
    {
        const char *what;
        std::function<void(DevicesDialog *)> steps;
        QString inUse;
        const char *type;
        GrblResponder *peer;
        GrblResponder *idle;
    };
    const Row rows[] = {
        {"nothing changed", [](DevicesDialog *) {}, QStringLiteral("Shop GRBL"), "GRBL", &grbl, &rig.grbl},
        {"the device in use dragged to the top",
         [](DevicesDialog *dialog) {
             auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lvDevices"));
             const int from = list->row(rowNamed(list, QStringLiteral("Shop GRBL")));
             ASSERT_EQ(from, 1);
             ASSERT_TRUE(list->model()->moveRow(QModelIndex(), from, QModelIndex(), 0));
         },
         QStringLiteral("Shop GRBL"), "GRBL", &grbl, &rig.grbl},
        {"the device in use renamed in Edit",
         [](DevicesDialog *dialog) {
             editRow(dialog, QStringLiteral("Shop GRBL"), [](NewDeviceWizard *w) {
                 if (w->currentId() == NewDeviceWizard::Page_Name)
                     w->form()->leDevName->setText(QStringLiteral("Bench GRBL"));
             });
         },
         QStringLiteral("Bench GRBL"), "GRBL", &grbl, &rig.grbl},
        {"the other device renamed and the device in use given another type, so a new GUID",
         [](DevicesDialog *dialog) {
             editRow(dialog, QStringLiteral("Shop custom"), [](NewDeviceWizard *w) {
                 if (w->currentId() == NewDeviceWizard::Page_Name)
                     w->form()->leDevName->setText(QStringLiteral("Bench custom"));
             });
             editRow(dialog, QStringLiteral("Bench GRBL"), [](NewDeviceWizard *w) { pickType(w, QStringLiteral("GRBL-LPC")); });
         },
         QStringLiteral("Bench GRBL"), "GRBL-LPC", &grbl, &rig.grbl},
        {"the device in use removed: the one left takes over",
         [](DevicesDialog *dialog) {
             auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lvDevices"));
             QListWidgetItem *row = rowNamed(list, QStringLiteral("Bench GRBL"));
             ASSERT_NE(row, nullptr);
             list->clearSelection();
             row->setSelected(true);
             dialog->findChild<QPushButton *>(QStringLiteral("pbRemove"))->click();
         },
         QStringLiteral("Bench custom"), "Custom GCode", &rig.grbl, &grbl},
    };

    runOnDevice(rig, QStringLiteral("Line.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto *deviceBox = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        ASSERT_NE(deviceBox, nullptr);
        ASSERT_EQ(deviceBox->count(), 2);
        // GRBL picked in the Laser dock's box.
        deviceBox->setCurrentIndex(deviceBox->findText(QStringLiteral("Shop GRBL")));
        ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Shop GRBL"); }));
        ASSERT_TRUE(waitForIdleGrbl());
        QString guid = CurrentDevice->GUID;
        for (const Row &row : rows) {
            SCOPED_TRACE(row.what);
            inDevicesDialog(window, row.steps);
            ASSERT_TRUE(waitFor([&] { return CurrentDevice && CurrentDevice->DisplayName == row.inUse; }))
                << "in use: " << (CurrentDevice ? qPrintable(CurrentDevice->DisplayName) : "none");
            ASSERT_TRUE(waitForIdleGrbl());
            EXPECT_EQ(CurrentDevice->Name, QLatin1String(row.type));
            EXPECT_EQ(CurrentProtocol->DeviceTypeName(), QLatin1String(row.type));
            // The same device keeps its GUID but for a new type; after the removal it is another device.
            EXPECT_EQ(CurrentDevice->GUID == guid, row.type == QLatin1String("GRBL")) << qPrintable(CurrentDevice->GUID);
            guid = CurrentDevice->GUID;
            EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Line - %1").arg(row.inUse)))
                << qPrintable(window.windowTitle());
            EXPECT_EQ(deviceBox->currentText(), row.inUse);

            row.peer->resetJob();
            row.idle->resetJob();
            clickShown(window, "pbStart");
            auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            ASSERT_NE(gcode, nullptr);
            EXPECT_TRUE(waitFor([&] { return row.peer->jobLines().size() >= 3; }, 60000)
                        && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000));
            EXPECT_TRUE(row.idle->jobLines().isEmpty()) << row.idle->jobLines().join('\n').toStdString();
        }
        EXPECT_TRUE(script.unexpected().isEmpty());
    });
    grbl.stop();
}
