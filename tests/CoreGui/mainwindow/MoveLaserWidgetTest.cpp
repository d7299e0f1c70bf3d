#include "Core_MachineControl.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "MoveDockFakes.h"
#include "MoveLaserWidget.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "StoredCoordinatesEditor.h"
#include "WheelFocusGuard.h"
#include "WheelTurn.h"
#include "WorkArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class MoveDock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayUnits(0);
        CurrentProtocol = &protocol;
        CurrentDevice = &protocol.device;
        WorkArea::instance().width = 300;
        WorkArea::instance().height = 200;
        dock = std::make_unique<MoveLaserWidget>(&prefs, nullptr);
        control = std::make_unique<Core_MachineControl>(dock.get(), &prefs);
        CurrentMachineControl = control.get();
    }
    void TearDown() override
    {
        CurrentMachineControl = nullptr;
        control.reset();
        dock.reset();
        CurrentProtocol = nullptr;
        CurrentDevice = nullptr;
        SetDisplayUnits(0);
    }
    template <typename T>
    T *w(const char *name) { return dock->findChild<T *>(QLatin1String(name)); }
    QString text(const char *label) { return w<QLabel>(label)->text(); }
    void click(const char *button) { w<QPushButton>(button)->click(); }

    FakeDockProtocol protocol;
    Prefs prefs;
    std::unique_ptr<MoveLaserWidget> dock;
    std::unique_ptr<Core_MachineControl> control;
};

// The dock's values reach the machine (a jog's distance and speed, the fire power, the move
// target): a wheel turned over one without the focus, as when scrolling past the dock, leaves it.
TEST_F(MoveDock, TheWheelChangesOnlyTheFocusedField)
{
    dock->show();
    QApplication::setActiveWindow(dock.get());
    const char *const names[] = {"sbJogDistance", "sbJogSpeed", "sbJogZSpeed", "sbFirePower", "sbXCoord", "sbYCoord"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        auto *field = w<QDoubleSpinBox>(name);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(WheelFocusGuard::isGuarded(field));
        const double before = field->value();
        ASSERT_FALSE(field->hasFocus());
        turnWheel(field, 3);
        EXPECT_EQ(field->value(), before);
    }
    EXPECT_FLOAT_EQ(prefs.moveJogSpeed, 100.0f);
    EXPECT_FLOAT_EQ(prefs.moveJogDistance, 10.0f);
}

TEST_F(MoveDock, WidgetSetAndDefaults)
{
    EXPECT_EQ(dock->size(), QSize(386, 270));
    EXPECT_EQ(dock->minimumSize(), QSize(286, 270));
    EXPECT_EQ(w<QStackedWidget>("swPanes")->currentWidget()->objectName(), QLatin1String("pg_Move"));
    for (const char *name : {"pbJogXPos", "pbJogXNeg", "pbJogYPos", "pbJogYNeg", "pbJogZPos", "pbJogZNeg", "pbJogAPos",
                             "pbJogANeg", "pbHomeXY", "pbQueryPos", "pbSetOrigin", "pbClearOrigin", "pbSetFinishPos",
                             "pbFocusZ", "pbGoToPos", "pbFire", "pbManagePositions"})
        EXPECT_NE(w<QPushButton>(name), nullptr) << name;
    auto *power = w<QDoubleSpinBox>("sbFirePower");
    EXPECT_EQ(power->minimum(), 0.0);
    EXPECT_EQ(power->maximum(), 20.0);
    EXPECT_EQ(power->singleStep(), 0.25);
    EXPECT_EQ(power->suffix(), QLatin1String("%"));
    EXPECT_TRUE(w<QPushButton>("pbManagePositions")->isEnabled());
    float d = 0, s = 0, p = 1, zs = 0;
    bool zero = true;
    dock->jogParameters(&d, &s, &p, &zero, false);
    EXPECT_FLOAT_EQ(d, 10.0f);
    EXPECT_FLOAT_EQ(s, 100.0f);
    EXPECT_EQ(p, 0.0f);
    EXPECT_FALSE(zero);
    dock->jogParameters(&d, &zs, &p, &zero, true);
    EXPECT_FLOAT_EQ(zs, 10.0f);
    EXPECT_FALSE(dock->isJogContinuous());
}

TEST_F(MoveDock, TypedValuesAreStoredInInternalUnitsOnlyWhenTyped)
{
    SetDisplayUnits(2); // inches, in/s
    prefs.moveJogSpeed = 50.8f;
    prefs.moveJogDistance = 25.4f;
    dock->updateUnits();
    dock->loadJogSettings();
    EXPECT_FLOAT_EQ(prefs.moveJogSpeed, 50.8f); // the set-up writes nothing back
    EXPECT_NEAR(w<QDoubleSpinBox>("sbJogSpeed")->value(), 2.0, 1e-6);
    EXPECT_NEAR(w<QDoubleSpinBox>("sbJogDistance")->value(), 1.0, 1e-6);
    w<QDoubleSpinBox>("sbJogDistance")->setValue(0.5);
    w<QDoubleSpinBox>("sbJogSpeed")->setValue(4.0);
    w<QDoubleSpinBox>("sbJogZSpeed")->setValue(0.5);
    EXPECT_NEAR(prefs.moveJogDistance, 12.7f, 1e-4);
    EXPECT_NEAR(prefs.moveJogSpeed, 101.6f, 1e-4);
    EXPECT_NEAR(prefs.moveJogZSpeed, 12.7f, 1e-4);
    EXPECT_NEAR(dock->jogSpeed(), 101.6f, 1e-4);
    w<QDoubleSpinBox>("sbXCoord")->setValue(2.0);
    w<QDoubleSpinBox>("sbYCoord")->setValue(1.0);
    float x = 0, y = 0;
    dock->moveTarget(&x, &y);
    EXPECT_NEAR(x, 50.8f, 1e-4);
    EXPECT_NEAR(y, 25.4f, 1e-4);
    w<QCheckBox>("cbJogContinuous")->click();
    EXPECT_TRUE(prefs.jogContinuous);
}

TEST_F(MoveDock, PositionDisplayConvertsAllButU)
{
    const struct { int units; float x, u; const char *xText, *uText; } rows[] = {
        {0, 12.345f, 7.5f, "X: 12.35", "U: 7.50"},   // mm: 2 decimals
        {2, 25.4f, 7.5f, "X: 1.000", "U: 7.500"},    // inch: 3 decimals, U as received
    };
    for (const auto &r : rows) {
        SetDisplayUnits(r.units);
        dock->setLaserPosition(r.x, 0, 2.54f, r.u, true);
        EXPECT_EQ(text("lblXPos"), QLatin1String(r.xText));
        EXPECT_EQ(text("lblUPos"), QLatin1String(r.uText));
        float x = 0, y = 0;
        dock->moveTarget(&x, &y);
        EXPECT_NEAR(x, r.x, 0.01f);
    }
    EXPECT_EQ(text("lblZPos"), QLatin1String("Z: 0.100"));
}

TEST_F(MoveDock, OverridesCountOnlyAcceptedSteps)
{
    dock->showAdjustPage();
    EXPECT_EQ(w<QStackedWidget>("swPanes")->currentWidget()->objectName(), QLatin1String("pg_Adjust"));
    for (int i = 0; i < 5; ++i)
        click("pbSpeedSub1");
    for (int i = 0; i < 10; ++i)
        click("pbPowerAdd1");
    EXPECT_EQ(text("lblSpeedPercent"), QLatin1String("95%"));
    EXPECT_EQ(text("lblPowerPercent"), QLatin1String("104%")); // 110 x 95 / 100, truncated
    EXPECT_EQ(protocol.calls.count(QStringLiteral("feed -1")), 5);
    EXPECT_EQ(protocol.calls.count(QStringLiteral("power 1")), 10);

    for (int i = 0; i < 10; ++i)
        click("pbSpeedSub10");
    EXPECT_EQ(dock->speedOverride(), 10);
    for (int i = 0; i < 25; ++i)
        click("pbSpeedAdd10");
    EXPECT_EQ(dock->speedOverride(), 200);
    click("pbPowerReset");
    EXPECT_EQ(dock->powerOverride(), 100);
    EXPECT_EQ(text("lblPowerPercent"), QLatin1String("200%"));

    // A refused step leaves the counter where the controller is.
    protocol.overridesTaken = false;
    click("pbSpeedSub10");
    click("pbPowerAdd10");
    EXPECT_EQ(dock->speedOverride(), 200);
    EXPECT_EQ(dock->powerOverride(), 100);

    dock->showMovePage();
    EXPECT_EQ(w<QStackedWidget>("swPanes")->currentWidget()->objectName(), QLatin1String("pg_Move"));
    EXPECT_EQ(dock->speedOverride(), 100);
    EXPECT_EQ(dock->powerOverride(), 100);
    dock->showAdjustPage();
    EXPECT_EQ(text("lblSpeedPercent"), QLatin1String("100%"));
}

TEST_F(MoveDock, SavedPositionsMoveClampedAndUseZOnlyWithZSupport)
{
    protocol.device.UserCoords = {{QStringLiteral("Corner"), 350.0f, -5.0f, 0.0f, false},
                                  {QStringLiteral("Lens"), 10.0f, 20.0f, 3.0f, true}};
    dock->reloadSavedPositions();
    auto *list = w<QComboBox>("cbSavedPositions");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QLatin1String("Lens {Z}"));

    // A Z move needs both a Z axis and Z moves on request.
    const struct { int index; bool z, zJog; const char *call; const char *xText; } rows[] = {
        {0, true, true, "MoveTo 300 0 100 0 1", "X: 300.00"},
        {1, true, true, "MoveToXYZ 10 20 3 100 10 0 1", "X: 10.00"},
        {1, false, true, "MoveTo 10 20 100 0 1", "X: 10.00"},
        {1, true, false, "MoveTo 10 20 100 0 1", "X: 10.00"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        protocol.calls.clear();
        protocol.zSupport = r.z;
        protocol.zJogSupport = r.zJog;
        dock->on_cbSavedPositions_activated(r.index);
        ASSERT_EQ(protocol.calls.size(), 1);
        EXPECT_EQ(protocol.calls.first(), QLatin1String(r.call));
        EXPECT_EQ(text("lblXPos"), QLatin1String(r.xText));
    }
    dock->on_cbSavedPositions_activated(2); // past the list
    EXPECT_EQ(protocol.calls.size(), 1);
}

TEST_F(MoveDock, SavedPositionIsFoundAgainByItsText)
{
    auto *list = w<QComboBox>("cbSavedPositions");
    protocol.device.UserCoords = {{QStringLiteral("A"), 1, 1, 0, false}, {QStringLiteral("B"), 2, 2, 0, false},
                                  {QStringLiteral("C"), 3, 3, 1, true}};
    dock->reloadSavedPositions();
    list->setCurrentIndex(1);
    protocol.device.UserCoords.prepend({QStringLiteral("New"), 0, 0, 0, false});
    dock->reloadSavedPositions();
    EXPECT_EQ(list->currentText(), QLatin1String("B"));
    list->setCurrentIndex(3); // "C {Z}"
    dock->reloadSavedPositions();
    EXPECT_EQ(list->currentIndex(), 0);
    CurrentDevice = nullptr;
    dock->reloadSavedPositions();
    EXPECT_EQ(list->count(), 0);
}

TEST_F(MoveDock, FireLatchesAndIsSwitchedOffWhenItsControlsGo)
{
    dock->show();
    auto *fire = w<QPushButton>("pbFire");
    w<QDoubleSpinBox>("sbFirePower")->setValue(2.5);
    fire->click();
    EXPECT_TRUE(dock->isFiring());
    EXPECT_EQ(fire->palette().color(QPalette::Button), QColor(255, 96, 96));
    w<QDoubleSpinBox>("sbFirePower")->setValue(5.0); // a new power fires again
    EXPECT_EQ(protocol.calls, QStringList({QStringLiteral("FIRE 2.5"), QStringLiteral("FIRE 5")}));
    float power = 0;
    ASSERT_TRUE(protocol.device.GetFloat("LaserFire_Power", power));
    EXPECT_FLOAT_EQ(power, 5.0f);
    float d, s, p;
    bool zero;
    dock->jogParameters(&d, &s, &p, &zero, false);
    EXPECT_FLOAT_EQ(p, 5.0f);

    protocol.calls.clear();
    w<QDoubleSpinBox>("sbFirePower")->hide(); // the device fit hid the fire controls
    fire->hide();
    dock->deviceActivated();
    EXPECT_EQ(protocol.calls, QStringList{QStringLiteral("FIRE OFF")});
    EXPECT_FALSE(fire->isChecked());

    protocol.calls.clear();
    dock->stopFiring(); // nothing latched: nothing sent
    EXPECT_TRUE(protocol.calls.isEmpty());
}

TEST_F(MoveDock, DeviceActivationLoadsFirePowerAndJogMode)
{
    protocol.device.SetFloat("LaserFire_Power", 3.25f);
    prefs.jogContinuous = true;
    protocol.calls.clear();
    dock->deviceActivated();
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("sbFirePower")->value(), 3.25);
    EXPECT_TRUE(dock->isJogContinuous());
    // The fake has no continuous jogging: the X/Y buttons go off and the distance box too.
    EXPECT_FALSE(w<QPushButton>("pbJogXPos")->isEnabled());
    EXPECT_FALSE(w<QDoubleSpinBox>("sbJogDistance")->isEnabled());
    EXPECT_TRUE(protocol.calls.isEmpty()); // loading the power is not a fire
}

TEST_F(MoveDock, ManageStartsNewEntriesAtTheHeadAndReloadsAfterOk)
{
    protocol.device.UserCoords = {{QStringLiteral("Old"), 1, 2, 0, false}};
    protocol.position = Point2(40.0f, 30.0f);
    protocol.zHeight = 2.5f;
    const struct { bool known, z; float x, y, zHead; QDialogButtonBox::StandardButton answer; } rows[] = {
        {true, true, 40.0f, 30.0f, 2.5f, QDialogButtonBox::Ok},
        {false, false, 0.0f, 0.0f, 0.0f, QDialogButtonBox::Cancel}, // no answer: zeros
    };
    for (const auto &r : rows) {
        protocol.positionKnown = r.known;
        protocol.zSupport = protocol.zJogSupport = r.z;
        bool opened = false, zEnabled = false;
        UserCoord added;
        QTimer::singleShot(0, [&] {
            auto *editor = dock->findChild<StoredCoordinatesEditor *>();
            if (editor == nullptr)
                return;
            opened = true;
            auto *includeZ = editor->findChild<QCheckBox *>(QStringLiteral("cbIncludeZ"));
            zEnabled = includeZ->isEnabledTo(includeZ->parentWidget());
            editor->findChild<QPushButton *>(QStringLiteral("pbAddNew"))->click();
            editor->findChild<QLineEdit *>(QStringLiteral("leName"))->setText(QStringLiteral("Here"));
            added = editor->workingList().last();
            editor->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(r.answer)->click();
        });
        click("pbManagePositions");
        ASSERT_TRUE(opened);
        EXPECT_EQ(zEnabled, r.z);
        EXPECT_FLOAT_EQ(added.XPos, r.x);
        EXPECT_FLOAT_EQ(added.YPos, r.y);
        EXPECT_FLOAT_EQ(added.ZPos, r.zHead);
    }
    // Only the accepted run changed the profile, and the dock's list follows it.
    ASSERT_EQ(protocol.device.UserCoords.size(), 2);
    EXPECT_EQ(protocol.device.UserCoords.last().name, QLatin1String("Here"));
    auto *list = w<QComboBox>("cbSavedPositions");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QLatin1String("Here"));
    EXPECT_EQ(list->currentText(), QLatin1String("Old"));
    EXPECT_EQ(text("lblXPos"), QLatin1String("X: 40.00")); // the head read was shown
}

TEST_F(MoveDock, LanguageChangeKeepsTheTextsSetInCode)
{
    SetDisplayUnits(2);
    dock->updateUnits();
    dock->setLaserPosition(25.4f, 50.8f, 0.0f, 7.0f, false);
    protocol.overridesTaken = true;
    dock->showAdjustPage();
    click("pbSpeedSub1");
    w<QPushButton>("pbFire")->click();
    w<QPushButton>("pbQueryPos")->setText(QStringLiteral("stale"));

    dock->retranslate(); // as the window does on a language change

    EXPECT_EQ(w<QPushButton>("pbQueryPos")->text(), QLatin1String("Get Position")); // the form's texts again
    EXPECT_EQ(text("lblXPos"), QLatin1String("X: 1.000"));
    EXPECT_EQ(text("lblYPos"), QLatin1String("Y: 2.000"));
    EXPECT_EQ(text("lblUPos"), QLatin1String("U: 7.000"));
    EXPECT_EQ(text("lblSpeedPercent"), QLatin1String("99%"));
    EXPECT_EQ(text("lbDistUnit"), DistanceUnitLabel);
    EXPECT_EQ(text("lbSpeedUnit"), SpeedUnitLabel);
    EXPECT_NE(DistanceUnitLabel, QLatin1String("mm"));
    EXPECT_TRUE(w<QPushButton>("pbFire")->isChecked());
}

} // namespace
