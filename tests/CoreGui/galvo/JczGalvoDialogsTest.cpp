// The galvo dialogs on a JCZFiber protocol and the in-test board at the USB seam: the input pins
// the board reports, a settings change reaching the board, and a calibration's tables.
#include "DeviceSettingsDialog_Galvo.h"
#include "GalvoCorrectionWizard.h"

#include "JczRig.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <typename T>
T *named(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

// The events from the last upload of the correction tables on: 0x0015, the entries, 0x0004.
QVector<FakeJczBoard::Event> lastTableUpload(const QVector<FakeJczBoard::Event> &events)
{
    for (int i = events.size() - 1; i >= 0; --i)
        if (events[i].opcode == 0x0015)
            return events.mid(i);
    return {};
}

} // namespace

TEST(JczGalvoDialogs, InputStripShowsTheBoardsPins)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    rig.board.set([](FakeJczBoard &b) { b.inputs = 5; });
    ASSERT_TRUE(waitFor([&] { return rig.protocol->ReadInputPort() == 5; }));
    DeviceSettingsDialog_Galvo d;
    d.profile = &rig.profile;
    d.protocol = rig.protocol.get();
    d.show();
    QLabel *strip = named<QLabel>(&d, "lblPortsDebug");
    auto colourOf = [&](int bit) {
        const QImage img = strip->pixmap(Qt::ReturnByValue).toImage();
        return img.isNull() ? QColor() : QColor(img.pixel(1 + 14 * bit + 10, 1));
    };
    ASSERT_TRUE(waitFor([&] { return colourOf(0) == QColor(0, 192, 0); }));
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_EQ(colourOf(bit), (bit == 0 || bit == 2) ? QColor(0, 192, 0) : QColor(192, 0, 0)) << bit;
}

TEST(JczGalvoDialogs, SettingsOkReachesTheBoardOnReload)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    rig.board.clear();
    {
        DeviceSettingsDialog_Galvo d;
        d.profile = &rig.profile;
        d.protocol = rig.protocol.get();
        d.show();
        named<QDoubleSpinBox>(&d, "sbG1_Scale")->setValue(99);
        d.accept();
    }
    float scale = 0;
    rig.profile.GetFloat("Galvo_1_Scale", scale);
    EXPECT_FLOAT_EQ(scale, 0.99f);
    // What the window does after OK.
    rig.protocol->LoadDeviceSettings();
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x0004).isEmpty(); }));
    const auto upload = eventsFrom(rig.board.events(), 0x0015);
    ASSERT_GE(upload.size(), 2);
    EXPECT_EQ(upload[0].p[0], 0) << "no distortion factors: no tables";
    EXPECT_EQ(upload[1].opcode, 0x0004);
}

TEST(JczGalvoDialogs, CalibrationDoneUploadsItsTables)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    GalvoCorrectionWizard w(rig.protocol.get(), &rig.profile);
    w.show();
    // A 100 mm field proposes a 90 mm box: every distance 45 mm, the middle row 1 mm wider.
    w.next();
    w.next();
    w.next();
    for (const char *name : {"sb_HPoint3", "sb_HPoint4"})
        named<QDoubleSpinBox>(&w, name)->setValue(46);
    w.next();
    w.next();
    ASSERT_EQ(w.currentId(), 5);
    rig.board.clear();
    w.accept();
    float bulge = 0, trapezoid = 0;
    rig.profile.GetFloat("Galvo_1_Bulge", bulge);
    rig.profile.GetFloat("Galvo_1_Trapezoid", trapezoid);
    EXPECT_GT(bulge, 1.0f) << "the middle row measured wider";
    EXPECT_NEAR(trapezoid, 1.0f, 1e-6);
    ASSERT_TRUE(waitUntil([&] {
        const auto upload = lastTableUpload(rig.board.events());
        return upload.size() >= 4227 && upload[4226].opcode == 0x0004;
    }));
    const auto upload = lastTableUpload(rig.board.events());
    EXPECT_EQ(upload[0].p[0], 1);
    for (int n = 0; n < 4225; ++n)
        ASSERT_EQ(upload[1 + n].opcode, 0x0010) << n;
}
