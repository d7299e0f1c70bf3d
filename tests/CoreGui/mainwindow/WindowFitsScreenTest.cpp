// The window's size and what opens over what, as the user meets them: the preview a dialog asks
// for opens over that dialog, and the right dock keeps the tab the user had.
#include "DeviceWindowFixture.h"

#include "DevicesDialog.h"

#include "FakeJobProtocol.h"
#include "MaterialTest_Galvo.h"
#include "NextModal.h"
#include "PreviewDialog.h"
#include "ProtocolDescriptor.h"

#include <QDockWidget>
#include <QPushButton>

namespace {

const ProtocolDescriptor fitsGalvoType(QStringLiteral("Window Fits Galvo"), QString(), 3, 4,
                                       []() -> Protocol * { return new FakeJobProtocol; });
// A machine with a console, so the Console dock is in the right dock's tabs.
const ProtocolDescriptor fitsConsoleType(QStringLiteral("Window Fits Console"), QString(), 3, 4, []() -> Protocol * {
    auto *p = new FakeJobProtocol;
    p->console = true;
    return p;
});

class WindowFitsScreen : public DeviceWindowTest
{
protected:
    // The docks of the right area that the user sees: of each tab group the raised one.
    QStringList raisedDocks() const
    {
        QStringList out;
        for (QDockWidget *dock : window->findChildren<QDockWidget *>())
            if (window->dockWidgetArea(dock) == Qt::RightDockWidgetArea && dock->isVisible()
                && !dock->visibleRegion().isEmpty() && !dock->isFloating())
                out << dock->objectName();
        out.sort();
        return out;
    }
    FakeJobProtocol *chooseGalvo()
    {
        auto *machine = chooseDeviceInWindow<FakeJobProtocol>(*window, QStringLiteral("Window Fits Galvo"),
                                                              QStringLiteral("Fits Galvo"));
        if (machine)
            machine->galvo = true;
        return machine;
    }
};

} // namespace

// Preview in the galvo Material Test opens over the test's dialog, which stays where the user
// looks (it opened over the main window, behind the dialog's place).
TEST_F(WindowFitsScreen, TheMaterialTestsPreviewOpensOverItsDialog)
{
    ASSERT_NE(chooseGalvo(), nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *test = nullptr;
    QWidget *previewParent = nullptr;
    bool previewed = false;
    onNextModal<MaterialTest_Galvo>([&](MaterialTest_Galvo *d) {
        test = d;
        onNextModal<PreviewDialog>([&](PreviewDialog *preview) {
            previewed = true;
            previewParent = preview->parentWidget();
            preview->reject();
        });
        auto *button = d->findChild<QPushButton *>(QStringLiteral("pbPreview"));
        ASSERT_NE(button, nullptr);
        button->click();
        d->reject();
    });
    child<QAction>("actionMaterial_Test_Galvo")->trigger();
    ASSERT_TRUE(previewed) << "Preview showed no preview";
    EXPECT_EQ(previewParent, test);
}

// Devices › OK lets the device go and takes it again; the right dock stays on the tabs the user
// had raised (it jumped to Variable Text).
TEST_F(WindowFitsScreen, DevicesOkKeepsTheRaisedDockTabs)
{
    ASSERT_NE(chooseDeviceInWindow<FakeJobProtocol>(*window, QStringLiteral("Window Fits Console"),
                                                    QStringLiteral("Fits Machine")),
              nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char *tab : {"dwMove", "dwConsole", "dwCuts"}) {
        SCOPED_TRACE(tab);
        auto *dock = child<QDockWidget>(tab);
        ASSERT_TRUE(dock->isVisible());
        dock->raise();
        QCoreApplication::processEvents();
        const QStringList before = raisedDocks();
        ASSERT_TRUE(before.contains(QLatin1String(tab))) << before.join(' ').toStdString();
        onNextModal<DevicesDialog>([](DevicesDialog *d) { d->accept(); });
        child<QPushButton>("pbDevices")->click();
        QCoreApplication::processEvents();
        ASSERT_NE(CurrentProtocol, nullptr);
        EXPECT_EQ(raisedDocks().join(' ').toStdString(), before.join(' ').toStdString());
    }
    // Another device chosen in the device box: the same.
    addDevice(QStringLiteral("Window Fits Console"), QStringLiteral("Second Machine"));
    child<QDockWidget>("dwMove")->raise();
    QCoreApplication::processEvents();
    const QStringList before = raisedDocks();
    ASSERT_TRUE(before.contains(QLatin1String("dwMove")));
    ASSERT_TRUE(chooseDevice(QStringLiteral("Second Machine")));
    QCoreApplication::processEvents();
    EXPECT_EQ(raisedDocks().join(' ').toStdString(), before.join(' ').toStdString());
}
