// The window's size and what opens over what, as the user meets them: the preview a dialog asks
// for opens over that dialog, and the right dock keeps the tab the user had.
#include "DeviceWindowFixture.h"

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

class WindowFitsScreen : public DeviceWindowTest
{
protected:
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
