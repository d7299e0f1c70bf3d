// The Move dock's saved positions in the real window: filled from the chosen device, moved to
// when picked, edited through the window's Manage button, and found again after the editor; and
// the dock's roads to a move when the machine does not take it.
#include "DeviceWindowFixture.h"

#include "MoveDockFakes.h"
#include "NextModal.h"
#include "ProtocolDescriptor.h"
#include "StoredCoordinatesEditor.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Its head stands at (55, 44, 3) mm.
class SavedPositionsDevice : public FakeDockProtocol
{
public:
    SavedPositionsDevice()
    {
        current = this;
        position = Point2(55.0f, 44.0f);
        zHeight = 3.0f;
        zSupport = zJogSupport = withZ;
    }
    ~SavedPositionsDevice() override
    {
        if (current == this)
            current = nullptr;
    }
    static inline SavedPositionsDevice *current = nullptr;
    static inline bool withZ = true;
};

const ProtocolDescriptor savedPositionsType(QStringLiteral("Saved Positions Machine"), QString(), 3, 4,
                                            []() -> Protocol * { return new SavedPositionsDevice; });

class SavedPositionsWindow : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        SavedPositionsDevice::withZ = true;
    }
    DeviceProfile *addDevice(const QString &displayName, const QVector<UserCoord> &coords)
    {
        DeviceProfile *profile = DeviceWindowTest::addDevice(QStringLiteral("Saved Positions Machine"), displayName);
        profile->UserCoords = coords;
        return profile;
    }
    void choose(const QString &displayName)
    {
        ASSERT_TRUE(chooseDevice(displayName)) << displayName.toStdString();
        ASSERT_NE(SavedPositionsDevice::current, nullptr);
    }
    QComboBox *saved() { return namedChild<QComboBox>(child<QDockWidget>("dwMove"), "cbSavedPositions"); }
    QStringList entries()
    {
        QStringList out;
        for (int i = 0; i < saved()->count(); ++i)
            out << saved()->itemText(i);
        return out;
    }
    // The user steps the box to the entry with the keyboard, which activates it.
    void pick(int index)
    {
        while (saved()->currentIndex() < index)
            QTest::keyClick(saved(), Qt::Key_Down);
        while (saved()->currentIndex() > index)
            QTest::keyClick(saved(), Qt::Key_Up);
    }
    // Manage, with the editor worked by edit before OK.
    void manage(const std::function<void(StoredCoordinatesEditor *)> &edit)
    {
        bool opened = false;
        onNextModal<StoredCoordinatesEditor>([&](StoredCoordinatesEditor *d) {
            opened = true;
            edit(d);
            namedChild<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        namedChild<QPushButton>(child<QDockWidget>("dwMove"), "pbManagePositions")->click();
        EXPECT_TRUE(opened);
    }
};

UserCoord coord(const char *name, float x, float y, float z = 0.0f, bool includeZ = false)
{
    UserCoord c;
    c.name = QLatin1String(name);
    c.XPos = x, c.YPos = y, c.ZPos = z;
    c.IncludeZ = includeZ;
    return c;
}

} // namespace

TEST_F(SavedPositionsWindow, ListFollowsTheDeviceAndKeepsTheChosenEntryAcrossTheEditor)
{
    DeviceProfile *shop = addDevice(QStringLiteral("Shop"), {coord("Corner", 120, 80), coord("Far", 900, -5),
                                                             coord("Lift", 10, 20, 5, true)});
    addDevice(QStringLiteral("Bare"), {});
    choose(QStringLiteral("Shop"));
    // In list order, a Z entry marked; nothing remembered, so the first is current.
    EXPECT_EQ(entries(), (QStringList{"Corner", "Far", "Lift {Z}"}));
    EXPECT_EQ(saved()->currentIndex(), 0);

    SavedPositionsDevice *device = SavedPositionsDevice::current;
    device->calls.clear();
    pick(1);
    // Held to the 600 x 400 bed, at the dock's 100 mm/s, no fire.
    EXPECT_EQ(device->calls, QStringList{"MoveTo 600 0 100 0 1"});
    device->calls.clear();
    pick(2);
    EXPECT_EQ(device->calls, QStringList{"MoveToXYZ 10 20 5 100 10 0 1"});
    pick(1);

    // The editor starts from where the head is and from the device's list; the entry chosen
    // before is current again when its text is unchanged.
    float headX = -1, headY = -1;
    manage([&](StoredCoordinatesEditor *d) {
        EXPECT_EQ(d->workingList().size(), 3);
        headX = d->headX, headY = d->headY;
        EXPECT_TRUE(d->zAvailable);
        namedChild<QPushButton>(d, "pbAddNew")->click();
        auto *name = namedChild<QLineEdit>(d, "leName");
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Head"));
    });
    EXPECT_FLOAT_EQ(headX, 55.0f);
    EXPECT_FLOAT_EQ(headY, 44.0f);
    ASSERT_EQ(shop->UserCoords.size(), 4);
    EXPECT_FLOAT_EQ(shop->UserCoords.last().XPos, 55.0f);
    EXPECT_EQ(entries(), (QStringList{"Corner", "Far", "Lift {Z}", "Head"}));
    EXPECT_EQ(saved()->currentText(), QLatin1String("Far"));

    // An entry shown with the Z mark is not found again by its name: the first becomes current.
    pick(2);
    manage([](StoredCoordinatesEditor *) {});
    EXPECT_EQ(saved()->currentIndex(), 0);

    // A device without saved positions empties the list.
    choose(QStringLiteral("Bare"));
    EXPECT_EQ(saved()->count(), 0);
}

// On a device without Z moves a saved position with Z goes to its X and Y only; its entry still
// shows the Z mark.
TEST_F(SavedPositionsWindow, WithoutZMovesAZEntryGoesToItsXAndYOnly)
{
    SavedPositionsDevice::withZ = false;
    addDevice(QStringLiteral("Flat"), {coord("Start", 5, 5), coord("Lift", 10, 20, 5, true)});
    choose(QStringLiteral("Flat"));
    EXPECT_EQ(entries(), (QStringList{"Start", "Lift {Z}"}));
    SavedPositionsDevice::current->calls.clear();
    pick(1);
    EXPECT_EQ(SavedPositionsDevice::current->calls, QStringList{"MoveTo 10 20 100 0 1"});
}

// A machine that still says where its head is but does not take a move (idle, so not for being
// busy): every road of the Move dock leaves the position display and the canvas marker at the
// head and the status line says the move was not taken. The dock once showed each road's target
// and moved the marker there although the head never went.
TEST_F(SavedPositionsWindow, AMoveTheMachineDoesNotTakeLeavesTheHeadShownWhereItIs)
{
    struct Road
    {
        const char *name;
        std::function<void()> ask;
    };
    QDockWidget *dock = child<QDockWidget>("dwMove");
    auto *canvas = child<EditWindow>("ewEdit");
    const Road roads[] = {
        {"saved position", [this] { pick(1); }},
        {"Go",
         [dock] {
             namedChild<QDoubleSpinBox>(dock, "sbXCoord")->setValue(250.0);
             namedChild<QDoubleSpinBox>(dock, "sbYCoord")->setValue(150.0);
             QTest::mouseClick(namedChild<QPushButton>(dock, "pbGoToPos"), Qt::LeftButton);
         }},
        {"pad step X+", [dock] { QTest::mouseClick(namedChild<QPushButton>(dock, "pbJogXPos"), Qt::LeftButton); }},
        {"pad step Y-", [dock] { QTest::mouseClick(namedChild<QPushButton>(dock, "pbJogYNeg"), Qt::LeftButton); }},
        {"keypad 9 over the canvas",
         [canvas] {
             canvas->setFocus();
             QTest::keyClick(canvas, Qt::Key_9, Qt::KeypadModifier);
         }},
        {"Jog Laser Right command", [this] { child<QAction>("actionJog_Laser_Right")->trigger(); }},
    };
    addDevice(QStringLiteral("Shop"), {coord("Corner", 120, 80), coord("Far", 300, 200)});
    choose(QStringLiteral("Shop"));
    SavedPositionsDevice *device = SavedPositionsDevice::current;
    dock->show();
    auto *xLabel = namedChild<QLabel>(dock, "lblXPos");
    auto *yLabel = namedChild<QLabel>(dock, "lblYPos");
    auto *messages = child<QLabel>("messageLabel");
    ASSERT_TRUE(namedChild<QPushButton>(dock, "pbJogXPos")->isEnabled());
    ASSERT_TRUE(child<QAction>("actionJog_Laser_Right")->isEnabled());
    QTest::mouseClick(namedChild<QPushButton>(dock, "pbQueryPos"), Qt::LeftButton); // the head at (55, 44)
    ASSERT_EQ(xLabel->text(), QLatin1String("X: 55.00"));
    ASSERT_FLOAT_EQ(canvas->laserPosition().x, 55.0f);

    device->movesTaken = false;
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        messages->clear();
        device->calls.clear();
        road.ask();
        EXPECT_FALSE(device->calls.filter(QStringLiteral("GetPosition")).isEmpty()
                     && device->calls.filter(QStringLiteral("MoveTo")).isEmpty())
            << "the road asked the machine";
        EXPECT_EQ(xLabel->text(), QLatin1String("X: 55.00"));
        EXPECT_EQ(yLabel->text(), QLatin1String("Y: 44.00"));
        EXPECT_FLOAT_EQ(canvas->laserPosition().x, 55.0f);
        EXPECT_FLOAT_EQ(canvas->laserPosition().y, 44.0f);
        EXPECT_EQ(messages->text(), QLatin1String("The machine did not take this move"));
    }

    // Taken, the same step is shown: 10 mm to the right of the head, held to the bed.
    device->movesTaken = true;
    messages->clear();
    child<QAction>("actionJog_Laser_Right")->trigger();
    EXPECT_EQ(xLabel->text(), QLatin1String("X: 65.00"));
    EXPECT_FLOAT_EQ(canvas->laserPosition().x, 65.0f);
    EXPECT_TRUE(messages->text().isEmpty());
}
