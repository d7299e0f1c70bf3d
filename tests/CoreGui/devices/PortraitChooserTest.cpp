// Swapping X and Y for a portrait machine: the origin follows the chosen rotation and comes back
// when the swap is undone.
#include "DeviceSettingsDialog.h"
#include "ui_DeviceSettingsDialog.h"

#include "CornerWidget.h"
#include "DeviceSettingsTestSupport.h"
#include "DisplayUnits.h"
#include "PortraitToLandscapeChooser.h"
#include "Resources.h"
#include "ui_PortraitToLandscapeChooser.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

enum Choice { Cancel, Original, CW, CCW };

// Must be called before the click that opens the chooser: it only leaves a handler for the next
// such dialog. The handler runs after this function has returned, so it captures the choice by
// value.
void choose(Choice choice)
{
    onNextModal<PortraitToLandscapeChooser>([choice](PortraitToLandscapeChooser *c) {
        Ui_PortraitToLandscapeChooser *ui = c->form();
        if (choice == Cancel) {
            c->reject();
            return;
        }
        // Original is the fall-through case. The click only sets the chooser's rotation, so
        // accept() has to follow to close it with that result.
        QPushButton *button = choice == CW ? ui->pbCW : choice == CCW ? ui->pbCCW : ui->pbOrig;
        button->click();
        c->accept();
    });
}

QPair<int, int> cornerOf(DeviceSettingsDialog &d)
{
    // -1 matches none of the corner constants, so a corner that was never filled in can't pass a
    // comparison.
    int h = -1, v = -1;
    d.form()->cwOrigin->corner(h, v);
    return {h, v};
}

// Pairs are horizontal then vertical: 0 is left or top, 2 is right or bottom.
const QPair<int, int> LB{0, 2}, LT{0, 0}, RT{2, 0}, RB{2, 2};

} // namespace

TEST(PortraitChooser, OriginFollowsTheRotationAndComesBack)
{
    // The page boxes are compared below with the same numbers the profile holds, so the display
    // unit is fixed before any dialog is shown.
    SetDisplayUnits(0);
    struct Case
    {
        const char *name;
        bool mirrorX, mirrorY;
        Choice choice;
        // The origin before the turn, not after it: 2 for mirrorX plus 1 for mirrorY, so right-top
        // gives 3. The corner after the turn is in turned.
        int stored;
        QPair<int, int> turned;
    } cases[] = {
        {"left-bottom clockwise", false, false, CW, 0, LT},
        {"left-bottom counter-clockwise", false, false, CCW, 0, RT},
        {"left-top clockwise", false, true, CW, 1, RT},
        {"right-top clockwise", true, true, CW, 3, LB},
        {"right-bottom clockwise", true, false, CW, 2, LT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceProfile p;
        p.Name = QStringLiteral("GRBL");
        p.Width = 600;
        p.Height = 400;
        p.MirrorX = c.mirrorX;
        p.MirrorY = c.mirrorY;
        // Profile and protocol are declared before the dialog, which keeps pointers to both, so
        // they outlive it.
        FakeProtocol protocol(QStringLiteral("GRBL"), {"IsGCodeBased", "SupportsFinishPosition"});
        DeviceSettingsDialog d;
        d.profile = &p;
        d.protocol = &protocol;
        d.show();
        const QPair<int, int> original = cornerOf(d);
        choose(c.choice);
        d.form()->cbSwapXYOutput->click();
        EXPECT_TRUE(d.form()->cbSwapXYOutput->isChecked());
        // Starts outside the range 0 to 3, so a missing setting can't look like a stored origin.
        int stored = -1;
        EXPECT_TRUE(p.GetInt("PortraitDeviceOrigin", stored));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(cornerOf(d), c.turned);
        EXPECT_EQ(d.form()->sbPageWidth->value(), 400.0);
        EXPECT_EQ(d.form()->sbPageHeight->value(), 600.0);
        // Undoing the swap needs no choice, so no handler is set up for this click.
        d.form()->cbSwapXYOutput->click();
        EXPECT_EQ(cornerOf(d), original);
        EXPECT_EQ(d.form()->sbPageWidth->value(), 600.0);
    }
}

// Profiles written before keep the meaning of their numbers.
TEST(PortraitChooser, StoredOriginsKeepTheirMeaning)
{
    struct Case
    {
        int stored;
        // The corner expected once the swap is undone. A number outside 0 to 3, such as 7, falls
        // back to left-bottom.
        QPair<int, int> corner;
    } cases[] = {{0, LB}, {1, LT}, {3, RT}, {2, RB}, {7, LB}};
    for (const Case &c : cases) {
        DeviceProfile p;
        p.Name = QStringLiteral("GRBL");
        p.SetBool("SwapXYOutput", true);
        p.SetInt("PortraitDeviceOrigin", c.stored);
        FakeProtocol protocol(QStringLiteral("GRBL"), {"IsGCodeBased"});
        DeviceSettingsDialog d;
        d.profile = &p;
        d.protocol = &protocol;
        d.show();
        EXPECT_TRUE(d.form()->cbSwapXYOutput->isChecked());
        // The profile's mirror flags are left alone here, so the corner that appears comes from
        // the stored number.
        d.form()->cbSwapXYOutput->click();
        EXPECT_EQ(cornerOf(d), c.corner) << c.stored;
    }
}

TEST(PortraitChooser, OriginalOrCancelOnlyUnchecksTheBox)
{
    // One choice accepts the chooser with no rotation, the other rejects it; both must leave the
    // profile and page as they were.
    for (Choice choice : {Original, Cancel}) {
        DeviceProfile p;
        p.Name = QStringLiteral("GRBL");
        p.Width = 600;
        p.Height = 400;
        FakeProtocol protocol(QStringLiteral("GRBL"), {"IsGCodeBased"});
        DeviceSettingsDialog d;
        d.profile = &p;
        d.protocol = &protocol;
        d.show();
        choose(choice);
        d.form()->cbSwapXYOutput->click();
        EXPECT_FALSE(d.form()->cbSwapXYOutput->isChecked()) << choice;
        EXPECT_FALSE(p.HasSetting("PortraitDeviceOrigin")) << choice;
        EXPECT_EQ(d.form()->sbPageWidth->value(), 600.0) << choice;
        EXPECT_EQ(cornerOf(d), LB) << choice;
    }
}

// The chooser starts from the stored origin, not one just picked in the dialog; the finish boxes
// keep the ranges they got when shown.
TEST(PortraitChooser, TurnUsesTheStoredOriginAndBoxRangesStay)
{
    DeviceProfile p;
    p.Name = QStringLiteral("GRBL");
    p.Width = 600;
    p.Height = 400;
    p.SetFloat("UserFinishX", 500);
    FakeProtocol protocol(QStringLiteral("GRBL"), {"IsGCodeBased", "SupportsFinishPosition"});
    DeviceSettingsDialog d;
    d.profile = &p;
    d.protocol = &protocol;
    d.show();
    // Moves the origin to right-top in the widget only; the profile's mirror flags stay false.
    d.form()->cwOrigin->setCorner(2, 0);
    // Starts true so that the check below fails if the chooser never opens.
    bool sawMirror = true;
    onNextModal<PortraitToLandscapeChooser>([&](PortraitToLandscapeChooser *c) {
        sawMirror = c->mirrorX || c->mirrorY;
        c->form()->pbCW->click();
        c->accept();
    });
    d.form()->cbSwapXYOutput->click();
    EXPECT_FALSE(sawMirror);
    // Left-bottom turned clockwise gives left-top. Starting from the picked right-top would have
    // given left-bottom, as in the first test's table.
    EXPECT_EQ(cornerOf(d), LT);
    // The page height is now 600, but this maximum still comes from the 400 it had when shown. The
    // swap moves the finish X of 500 into this box, which cuts it to 400.
    EXPECT_EQ(d.form()->sbFinishPosY->maximum(), 400.0);
    EXPECT_EQ(d.form()->sbFinishPosY->value(), 400.0); // 500 held by the box
    EXPECT_EQ(d.form()->sbFinishPosX->value(), 0.0);
}

TEST(PortraitChooser, ButtonsActAsOneChoice)
{
    RegisterResources();
    PortraitToLandscapeChooser c;
    // Set before show(), which checks the matching button: -1 is counter-clockwise, 0 original, 1
    // clockwise.
    c.rotation = -1;
    c.show();
    Ui_PortraitToLandscapeChooser *ui = c.form();
    // The buttons show the portrait picture turned, their texts moved to the tool tips.
    EXPECT_TRUE(ui->pbOrig->text().isEmpty());
    EXPECT_EQ(ui->pbOrig->toolTip(), QStringLiteral("Original"));
    EXPECT_FALSE(ui->pbCW->icon().isNull());
    // The upright picture is 100 by 160; a quarter turn exchanges the two sides.
    EXPECT_EQ(ui->pbOrig->iconSize(), QSize(100, 160));
    EXPECT_EQ(ui->pbCCW->iconSize(), QSize(160, 100));
    EXPECT_TRUE(ui->pbCCW->isChecked());
    EXPECT_FALSE(ui->pbOrig->isChecked());
    ui->pbCW->click();
    EXPECT_EQ(c.rotation, 1);
    EXPECT_FALSE(ui->pbCCW->isChecked());
    // An independent checkable button would be unchecked by a second click, leaving no choice at
    // all.
    ui->pbCW->click(); // clicking the chosen one keeps it
    EXPECT_TRUE(ui->pbCW->isChecked());
    EXPECT_EQ(c.rotation, 1);
    ui->pbOrig->click();
    EXPECT_EQ(c.rotation, 0);
    EXPECT_FALSE(ui->pbCW->isChecked());
}
