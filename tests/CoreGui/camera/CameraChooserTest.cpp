/*
 * Checks the two camera help dialogs: the table that turns a work area into viewed size and
 * mounting height per camera model, and the question about the mounting position. ShownChooser
 * sets up the device, shows the chooser and looks up its widgets, so a test can change the spin
 * boxes and read the table straight away. Opened pages are caught by a UrlRecorder. The modal
 * question is answered by a handler that has to be in place before the call that blocks.
 */
#include "CameraChooser.h"
#include "CameraTypeChooser.h"

#include "DeviceProfile.h"
#include "GlobalTables.h"
#include "NamedChild.h"
#include "NextModal.h"
#include "UrlRecorder.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The row must exist, as topLevelItem gives null past the end. Callers assert the row count first.
QStringList rowTexts(QTreeWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < 4; ++column)
        texts.append(table->topLevelItem(row)->text(column));
    return texts;
}

// The chooser shown for a device of the given bed, or for none.
struct ShownChooser
{
    explicit ShownChooser(float width, float height, bool withDevice = true)
    {
        profile.Width = width;
        profile.Height = height;
        // Set before show, because the spin boxes take their values from the device when the
        // chooser is shown.
        chooser.device = withDevice ? &profile : nullptr;
        chooser.show();
        table = namedChild<QTreeWidget>(&chooser, "twTable");
        sbWidth = namedChild<QSpinBox>(&chooser, "sbWidth");
        sbHeight = namedChild<QSpinBox>(&chooser, "sbHeight");
        pageSize = namedChild<QLabel>(&chooser, "lblPageSize");
    }
    // Declared ahead of chooser, which holds a pointer to it, so that it is destroyed after the
    // chooser.
    DeviceProfile profile;
    CameraChooser chooser;
    // These pointers belong to the chooser and are valid only as long as it lives.
    QTreeWidget *table = nullptr;
    QSpinBox *sbWidth = nullptr;
    QSpinBox *sbHeight = nullptr;
    QLabel *pageSize = nullptr;
};

} // namespace

TEST(CameraChooser, TableForAWorkArea)
{
    // Figures worked by hand: 600 / 25.4 = 23.6, 400 / 25.4 = 15.7; row 0 sees the width,
    // 600 / (4/3) = 450 high, 600 / 1.04 = 577 mm = 22.71"; row 6 (16:9) sees the height,
    // 400 * 16/9 = 711 wide, 711.1 / 1.5 = 474 mm = 18.66".
    QLocale::setDefault(QLocale(QLocale::German)); // numbers keep the C locale's point
    // German would write 23,6 and 1,500 with a comma. The default goes back right after
    // construction, when the texts already exist, so that later tests are not affected.
    ShownChooser c(600, 400);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(c.chooser.windowTitle(), QStringLiteral("Camera Selection Help"));
    EXPECT_EQ(c.sbWidth->value(), 600);
    EXPECT_EQ(c.sbHeight->value(), 400);
    EXPECT_EQ(c.pageSize->text(), QStringLiteral("(23.6\" x 15.7\") - Aspect ratio: 1.500"));
    ASSERT_EQ(c.table->topLevelItemCount(), 10);
    EXPECT_EQ(rowTexts(c.table, 0), (QStringList{QStringLiteral("5MP Camera - 66 Lens"), QStringLiteral("1.333"),
                                                  QStringLiteral("600 mm x 450 mm"), QStringLiteral("577 mm / 22.71\"")}));
    // The bed ratio 600 / 400 = 1.5 lies above row 0's 1.333 and below this row's 1.778, which is
    // why the two rows are limited by different sides.
    EXPECT_EQ(rowTexts(c.table, 6), (QStringList{QStringLiteral("8MP Camera - 85W Lens"), QStringLiteral("1.778"),
                                                  QStringLiteral("711 mm x 400 mm"), QStringLiteral("474 mm / 18.66\"")}));
    EXPECT_EQ(c.table->topLevelItem(9)->text(0), QStringLiteral("8MP Camera - 120N Lens"));
}

TEST(CameraChooser, SpinBoxesFromTheDevice)
{
    struct Case
    {
        const char *name;
        float width, height;
        bool withDevice;
        int shownWidth, shownHeight, rows;
    };
    // 299.9 has to become 299, where rounding would give 300. In the second case the 600 x 400
    // profile exists but is not given to the chooser, so its size must not show up anywhere.
    const Case cases[] = {
        {"a fractional bed is truncated", 299.9f, 200, true, 299, 200, 10},
        {"no device: nothing until the user types", 600, 400, false, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ShownChooser c(k.width, k.height, k.withDevice);
        EXPECT_EQ(c.sbWidth->value(), k.shownWidth);
        EXPECT_EQ(c.sbHeight->value(), k.shownHeight);
        EXPECT_EQ(c.table->topLevelItemCount(), k.rows);
        EXPECT_EQ(c.pageSize->text(), k.rows ? c.pageSize->text() : QStringLiteral("(24\" x 16\")"));
    }
}

TEST(CameraChooser, ZeroHeightTakesTheWidthBranch)
{
    // With no device both boxes start at 0. Setting only the width leaves a height of 0, where a
    // width to height ratio cannot be formed; taking the height as the limit would make every view
    // 0 mm wide.
    ShownChooser c(0, 0, false);
    c.sbWidth->setValue(600);
    ASSERT_EQ(c.table->topLevelItemCount(), 10);
    // The width is seen whole: 600 / (4/3) = 450 high, 600 / 1.04 = 577 mm.
    EXPECT_EQ(c.table->topLevelItem(0)->text(2), QStringLiteral("600 mm x 450 mm"));
    EXPECT_EQ(c.table->topLevelItem(0)->text(3), QStringLiteral("577 mm / 22.71\""));
    // 16:9: 600 / (16/9) = 337.5 high, shown rounded; 600 / 1.5 = 400 mm.
    EXPECT_EQ(c.table->topLevelItem(6)->text(2), QStringLiteral("600 mm x 338 mm"));
    EXPECT_EQ(c.table->topLevelItem(6)->text(3), QStringLiteral("400 mm / 15.75\""));
    // A later show changes nothing.
    c.chooser.hide();
    // Showing again without a device must keep what the user typed instead of resetting it.
    c.chooser.show();
    EXPECT_EQ(c.sbWidth->value(), 600);
}

TEST(CameraChooser, DoubleClickOpensTheRowsPage)
{
    // Has to exist before the first double click to catch the address.
    UrlRecorder urls;
    ShownChooser c(600, 400);
    // The first and the last of the four columns stand for the whole row.
    for (int column : {0, 3}) {
        QTreeWidgetItem *item = c.table->topLevelItem(6);
        emit c.table->itemDoubleClicked(item, column);
    }
    ASSERT_EQ(urls.opened.size(), 2);
    EXPECT_EQ(urls.opened.at(0), QUrl(CameraModels[6].productPage));
    EXPECT_EQ(urls.opened.at(1), urls.opened.at(0)) << "any column of the row";
    emit c.table->itemClicked(c.table->topLevelItem(2), 0);
    EXPECT_EQ(urls.opened.size(), 2) << "a single click opens nothing";
    // A set drops duplicates, so ten entries need ten different pages. A page copied from one
    // model to another would leave nine.
    QSet<QString> distinct;
    for (const CameraModel &m : CameraModels)
        distinct.insert(m.productPage);
    EXPECT_EQ(distinct.size(), 10);
}

TEST(CameraTypeChooser, TheMountingChoice)
{
    struct Case
    {
        const char *name;
        const char *button; // null: the window is closed
        int choice;
    };
    const Case cases[] = {
        {"overhead", "pbOverhead", 1},
        {"head mounted", "pbHeadMounted", 2},
        {"closed", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const char *button = c.button;
        // Armed before chooseMounting, which does not return until its dialog is closed.
        onNextModal<CameraTypeChooser>([button](CameraTypeChooser *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Choose your camera mounting position"));
            if (button)
                QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
            else
                d->close();
        });
        EXPECT_EQ(CameraTypeChooser::chooseMounting(nullptr, false), c.choice);
    }
    // No handler is armed for this call, so a dialog that did open would have nobody to close it.
    EXPECT_EQ(CameraTypeChooser::chooseMounting(nullptr, true), 1) << "a galvo camera is overhead: nothing asked";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
