// The corner selector, the scanning-offset entry editor and the checklist editor.
#include "ChecklistEditDialog.h"
#include "CornerWidget.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "ReverseIntervalItemEntry.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

// Horizontal 0 is left and 2 is right; vertical 0 is top and 2 is bottom. A new widget stands at
// (0, 2), bottom left.
TEST(CornerWidget, CornersRoundTripAndFollowClicks)
{
    CornerWidget w;
    // -1 is no corner, so the checks below also show that corner() writes both outputs.
    int h = -1, v = -1;
    w.corner(h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(w.findChild<QRadioButton *>(QStringLiteral("rb_BL"))->isChecked());
    EXPECT_EQ(w.findChild<QGroupBox *>(QStringLiteral("grpCorner"))->title(), QStringLiteral("Corner"));

    // Each row differs from the corner before it, starting from the initial bottom left, so every
    // setCorner() has to move the check mark.
    struct Case
    {
        int h, v;
        const char *button;
    } cases[] = {{0, 0, "rb_UL"}, {2, 0, "rb_UR"}, {0, 2, "rb_BL"}, {2, 2, "rb_BR"}};
    for (const Case &c : cases) {
        w.setCorner(c.h, c.v);
        w.corner(h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
        EXPECT_TRUE(w.findChild<QRadioButton *>(QLatin1String(c.button))->isChecked()) << c.button;
    }
    // The other direction: a click must change the stored pair without a call to setCorner().
    w.findChild<QRadioButton *>(QStringLiteral("rb_UR"))->click();
    w.corner(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 0);
    w.setTitle(QStringLiteral("Origin"));
    EXPECT_EQ(w.findChild<QGroupBox *>(QStringLiteral("grpCorner"))->title(), QStringLiteral("Origin"));
}

// Values are mm/s and mm; the boxes show display units; what the user leaves alone is exact.
TEST(ReverseIntervalItemEntry, ShowsDisplayUnitsAndTakesBackMillimetres)
{
    // The display unit is a program-wide setting that outlives the dialog, so each test here sets
    // the one it needs. With 2, speeds show in inches per second and lengths in inches.
    SetDisplayUnits(2);
    ReverseIntervalItemEntry e;
    EXPECT_EQ(e.speed, 100.0f);
    // Set after construction, so the boxes must be filled from these fields later, when the dialog
    // opens.
    e.speed = 254;
    e.lineShift = 0.1f;
    // exec() blocks until the dialog closes, so the work is queued first and runs once the
    // dialog's own event loop has started.
    QTimer::singleShot(0, &e, [&e] {
        auto *speed = e.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"));
        auto *shift = e.findChild<QDoubleSpinBox *>(QStringLiteral("sbLineShift"));
        // 254 mm/s divided by 25.4.
        EXPECT_NEAR(speed->value(), 10.0, 1e-6);
        EXPECT_NEAR(shift->value(), 0.00394, 1e-9); // 0.1 / 25.4 at 5 decimals
        // The limit stays 30 mm whatever the unit, about 1.1811 in.
        EXPECT_NEAR(shift->maximum(), 30 / 25.4, 1e-4);
        EXPECT_EQ(e.findChild<QLabel *>(QStringLiteral("lblShiftUnits"))->text(), DistanceUnitLabel);
        EXPECT_EQ(e.findChild<QLabel *>(QStringLiteral("lblStartOffsetUnits"))->text(), DistanceUnitLabel);
        // The only box changed: 0.01 in becomes 0.01*25.4 = 0.254 mm when accepted.
        e.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartOffset"))->setValue(0.01);
        e.accept();
    });
    ASSERT_EQ(e.exec(), QDialog::Accepted);
    EXPECT_EQ(e.speed, 254.0f);
    // Exact equality on purpose: read back from the box, 0.00394 in would give 0.100076 mm.
    EXPECT_EQ(e.lineShift, 0.1f);
    EXPECT_NEAR(e.startOffset, 0.254f, 1e-6);

    // Cancel leaves the values.
    QTimer::singleShot(0, &e, [&e] {
        // Accepted, this would store 25.4 mm/s; rejected, the 254 from the first round must
        // remain.
        e.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(1);
        e.reject();
    });
    EXPECT_EQ(e.exec(), QDialog::Rejected);
    EXPECT_EQ(e.speed, 254.0f);
    // Back to millimetres, so that later tests do not inherit inches.
    SetDisplayUnits(0);
}

TEST(ReverseIntervalItemEntry, ANewEntryInTheFormsTexts)
{
    SetDisplayUnits(0);
    ReverseIntervalItemEntry e;
    e.show();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Scan Offset Entry"));
    // The text also fixes the decimals: one for speed and three for lengths in millimetres.
    EXPECT_EQ(e.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->text(), QStringLiteral("100.0"));
    EXPECT_EQ(e.findChild<QDoubleSpinBox *>(QStringLiteral("sbLineShift"))->text(), QStringLiteral("0.000"));
    EXPECT_EQ(e.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartOffset"))->text(), QStringLiteral("0.000"));
    EXPECT_EQ(e.findChild<QLabel *>(QStringLiteral("lblSpeedUnits"))->text(), QStringLiteral("mm/sec"));
    EXPECT_EQ(e.findChild<QLabel *>(QStringLiteral("lblStartOffset"))->text(), QStringLiteral("Initial Offset"));
    EXPECT_EQ(e.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartOffset"))->toolTip(),
              QStringLiteral("How much to shift the whole scan"));
    EXPECT_TRUE(e.findChild<QLabel *>(QStringLiteral("label"))->text().startsWith(QStringLiteral("NOTE: If you")));
}

// In inches per minute the speed box has no decimals: 100 mm/s shows as 236. Accepted untouched
// the caller's 100 comes back, not the 99.9 that 236 stands for; typed over it converts.
TEST(ReverseIntervalItemEntry, AnUntouchedRoundedSpeedComesBackExactly)
{
    // With 3 a speed is multiplied by 60/25.4: 100 mm/s is 236.22, which the box rounds to 236.
    SetDisplayUnits(3);
    ReverseIntervalItemEntry e;
    QTimer::singleShot(0, &e, [&e] {
        auto *speed = e.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"));
        EXPECT_EQ(speed->decimals(), 0);
        EXPECT_EQ(speed->text(), QStringLiteral("236"));
        // Goes through the OK button rather than accept(), so the button's connection is covered
        // too.
        e.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(e.exec(), QDialog::Accepted);
    EXPECT_EQ(e.speed, 100.0f);

    QTimer::singleShot(0, &e, [&e] {
        // The same object is opened again, still holding 100 and showing 236. 472 differs from
        // what is shown, so it is converted: 472/2.3622 is about 199.8 mm/s.
        e.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(472);
        e.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(e.exec(), QDialog::Accepted);
    EXPECT_NEAR(e.speed, 472 / (60 / 25.4), 1e-3);
    SetDisplayUnits(0);
}

TEST(ReverseIntervalItemEntry, ShiftsBeyondThirtyMillimetresAreClamped)
{
    SetDisplayUnits(0);
    ReverseIntervalItemEntry e;
    QTimer::singleShot(0, &e, [&e] {
        // The box itself cuts a number beyond its range to the nearest limit, so accept() reads 30
        // and, below, -30.
        e.findChild<QDoubleSpinBox *>(QStringLiteral("sbLineShift"))->setValue(31);
        e.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartOffset"))->setValue(-31);
        e.accept();
    });
    ASSERT_EQ(e.exec(), QDialog::Accepted);
    EXPECT_EQ(e.lineShift, 30.0f);
    EXPECT_EQ(e.startOffset, -30.0f);
}

// isChanged() compares the present text with the one loaded, instead of remembering that an edit
// took place; typing the old text again makes it false.
TEST(ChecklistEditDialog, ChangedOnlyWhenTheTextDiffers)
{
    // Declared before the dialog and so destroyed after it, as the dialog is given its address.
    DeviceProfile p;
    p.Checklist = QStringLiteral("Air on");
    ChecklistEditDialog d;
    d.setChecklist(&p);
    auto *text = d.findChild<QPlainTextEdit *>(QStringLiteral("teChecklist"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Air on"));
    EXPECT_FALSE(d.isChanged());
    text->setPlainText(QStringLiteral("Air on\nDoor shut"));
    EXPECT_TRUE(d.isChanged());
    EXPECT_EQ(d.checklist(), QStringLiteral("Air on\nDoor shut"));
    text->setPlainText(QStringLiteral("Air on"));
    EXPECT_FALSE(d.isChanged());
    // A null profile is allowed and empties the editor, so no text of the former profile stays
    // behind.
    d.setChecklist(nullptr);
    EXPECT_TRUE(d.checklist().isEmpty());
}
