// The new-device wizard's G-code page as a custom G-code user meets it, through the window's
// Devices button: Edit walks a stored device through the wizard and Finish keeps its baud rate and
// transfer mode; Create Manually stores the items picked as Device Settings and the G-code
// thread then read them (0 buffered, 1 synchronous).
#include "DeviceProfile.h"
#include "DeviceSettingsDialog.h"
#include "DevicesDialog.h"
#include "DialogScript.h"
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

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QJsonDocument>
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

// Create Manually with each rate picked once and the modes by turns: Device Settings then shows
// the rate picked, and the device's G-code protocol streams as the mode picked says.
TEST(InProcessDeviceWizard, ItemsPickedAreWhatDeviceSettingsAndTheStreamTakeThen)
{
    ProgramSandbox box;
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [%1]})")
                                 .arg(customDevice(QStringLiteral("Shop custom"), 115200, 0))
                                 .toUtf8();
    runProgram(box, prefs, [&](MainWindow &window) {
        inDevicesDialog(window, [&](DevicesDialog *dialog) {
            for (int i = 0; i < Rates.size(); ++i) {
                onNextModal<NewDeviceWizard>([&](NewDeviceWizard *wizard) {
                    walkToFinish(wizard, [&](NewDeviceWizard *w) {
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
                            ui->leDevName->setText(QStringLiteral("Picked %1").arg(i));
                            ui->sbSizeX->setValue(600);
                            ui->sbSizeY->setValue(400);
                            break;
                        case NewDeviceWizard::Page_Flavor:
                            ui->cbBaudRate->setCurrentIndex(ui->cbBaudRate->findText(Rates[i]));
                            ui->cbTransferMode->setCurrentIndex(ui->cbTransferMode->findText(Modes[i % 2]));
                            EXPECT_EQ(ui->cbBaudRate->currentText(), Rates[i]);
                            EXPECT_EQ(ui->cbTransferMode->currentText(), Modes[i % 2]);
                            break;
                        default:
                            break;
                        }
                    });
                });
                dialog->findChild<QPushButton *>(QStringLiteral("pbAddNew"))->click();
            }
        });
        ASSERT_EQ(GlobalPrefs->deviceList.size(), Rates.size() + 1);

        auto *deviceList = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        ASSERT_NE(deviceList, nullptr);
        for (int i = 0; i < Rates.size(); ++i) {
            SCOPED_TRACE(Rates[i].toStdString());
            const QString name = QStringLiteral("Picked %1").arg(i);
            deviceList->setCurrentIndex(deviceList->findText(name));
            ASSERT_TRUE(waitFor([&] { return CurrentDevice && CurrentDevice->DisplayName == name; }));
            auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            ASSERT_NE(gcode, nullptr);
            EXPECT_EQ(gcode->transferMode.load(), i % 2) << "1 streams line by line";
            QString rateShown;
            onNextModal<DeviceSettingsDialog>([&](DeviceSettingsDialog *settings) {
                rateShown = settings->form()->cbBaudRate->currentText();
                settings->reject();
            });
            window.findChild<QAction *>(QStringLiteral("actionDevice_Settings"))->trigger();
            EXPECT_EQ(rateShown, Rates[i]);
            EXPECT_EQ(CurrentDevice->Settings.value(QStringLiteral("TransferMode")).toInt(), i % 2);
        }
    });
}
