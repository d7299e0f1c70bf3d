#include "InstanceHandOff.h"
#include "Resources.h"
#include "SplashPicture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(HandOffDatagram, IsAbsoluteUtf8Path)
{
    EXPECT_EQ(HandOffDatagram(QStringLiteral("/p/Schild \u00e4.ztrl2")), QByteArray("LOADFILE:/p/Schild \xc3\xa4.ztrl2"));
    EXPECT_EQ(HandOffDatagram(QStringLiteral("/p/./a/../b.ztrl")), QByteArray("LOADFILE:/p/b.ztrl"));
    const QByteArray relative = HandOffDatagram(QStringLiteral("job.ztrl"));
    EXPECT_EQ(relative, "LOADFILE:" + QDir::current().filePath(QStringLiteral("job.ztrl")).toUtf8());
}

TEST(HandOff, NothingToHandOverWithoutFileOrWithSwitchFirst)
{
    char prog[] = "Zentrel", d[] = "-d", l[] = "-l", p[] = "-p", file[] = "/x.ztrl";
    char *none[] = {prog};
    EXPECT_FALSE(HandOffToRunningInstance(1, none));
    for (char *sw : {d, l, p}) {
        char *args[] = {prog, sw, file};
        EXPECT_FALSE(HandOffToRunningInstance(3, args)) << sw;
    }
}

TEST(HandOff, NoRunningInstanceSendsNothing)
{
    QTemporaryDir empty;
    char prog[] = "Zentrel", file[] = "/x.ztrl";
    char *args[] = {prog, file};
    EXPECT_FALSE(HandOffToRunningInstance(2, args, empty.path()));
}

struct VendorCase
{
    const char *text;
    const char *word;
};

TEST(VendorWord, FirstListedVendorWins)
{
    const VendorCase cases[] = {
        {"", ""},
        {"nobody", ""},
        {"Ystrom", "Ystrom"},
        {"UmbrixLabs HalvickLaser", "HalvickLaser"},
        {"OndrellLaser\nVantrelLaser\n", "VantrelLaser"},
        {"ystrom", ""},
    };
    for (const VendorCase &c : cases)
        EXPECT_EQ(VendorWord(QString::fromLatin1(c.text)), QString::fromLatin1(c.word)) << c.text;
}

TEST(SplashPicture, VendorPictureIsPaintedIntoItsArea)
{
    QImage splash(1640, 924, QImage::Format_RGB32);
    splash.fill(Qt::white);
    splash.setPixel(700, 300, qRgb(255, 0, 0)); // a mark inside the block that moves up
    QImage vendor(100, 50, QImage::Format_RGB32);
    vendor.fill(qRgb(0, 0, 255));
    PaintVendorPicture(splash, vendor);
    EXPECT_EQ(splash.pixel(700, 200), qRgb(255, 0, 0)) << "moved up by 100";
    EXPECT_EQ(splash.pixel(700, 450), qRgb(255, 255, 255)) << "the old place is white";
    EXPECT_EQ(splash.pixel(600, 475), qRgb(0, 0, 0)) << "a rule under a low vendor picture";
    EXPECT_EQ(splash.pixel(720, 570), qRgb(0, 0, 255));
    EXPECT_EQ(splash.pixel(670, 545), qRgb(0, 0, 255)) << "top-left at the centre minus half the size";
    EXPECT_EQ(splash.pixel(669, 545), qRgb(255, 255, 255));

    QImage tall(10, 300, QImage::Format_RGB32);
    tall.fill(qRgb(0, 255, 0));
    QImage plain(1640, 924, QImage::Format_RGB32);
    plain.fill(Qt::white);
    PaintVendorPicture(plain, tall);
    EXPECT_EQ(plain.pixel(600, 475), qRgb(255, 255, 255)) << "no rule under a tall picture";
}

TEST(SplashPicture, MissingVendorPictureGivesPlainSplash)
{
    RegisterResources();
    const QImage plain = BuildSplashPicture(QString());
    EXPECT_EQ(plain.size(), QSize(820, 462));
    EXPECT_EQ(BuildSplashPicture(QStringLiteral("Ystrom")), plain);
}

} // namespace
