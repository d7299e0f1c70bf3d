/*
 * Checks how version texts are parsed, how the results are ordered, and what the build's own
 * constants and update address look like. A table of texts drives the parsing test. Its channel
 * numbers also explain the ordering test, where the lower channel sorts first when the version
 * numbers are equal.
 */
#include "Version.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

struct ParseRow
{
    const char *text;
    int major, minor, patch, channel;
    double build;
};

} // namespace

TEST(Version, ParsesVersionTexts)
{
    // Text without a dash suffix gets channel 5 and build 0, even with "Nightly 17" after a space.
    // A number too large for int becomes 0 while the others are kept: 99999999999.1.2 gives 0, 1,
    // 2.
    const ParseRow rows[] = {
        {"1.7.00", 1, 7, 0, 5, 0},
        {"1.8.01-Beta-3", 1, 8, 1, 3, 3},
        {"1.7.00-RC2", 1, 7, 0, 4, 2},
        {"2.0.5-Dev", 2, 0, 5, 0, 0},
        {"2.0.5 Nightly 17", 2, 0, 5, 5, 0},
        {"v3.1.4-Alpha", 3, 1, 4, 2, 0},
        {"1_2_3", 1, 2, 3, 5, 0},
        {"no version here", 0, 0, 0, 5, 0},
        {"", 0, 0, 0, 5, 0},
        {"99999999999.1.2", 0, 1, 2, 5, 0},
    };
    for (const ParseRow &row : rows) {
        SCOPED_TRACE(row.text);
        const Version v = ParseVersion(QString::fromLatin1(row.text));
        // valid holds even for empty text, so it does not tell whether a version was found.
        EXPECT_TRUE(v.valid);
        EXPECT_EQ(v.text, QString::fromLatin1(row.text));
        EXPECT_EQ(v.major, row.major);
        EXPECT_EQ(v.minor, row.minor);
        EXPECT_EQ(v.patch, row.patch);
        EXPECT_EQ(v.channel, row.channel);
        EXPECT_DOUBLE_EQ(v.build, row.build);
    }
}

TEST(Version, ComparesByNumbersThenChannelThenBuild)
{
    const Version current = ParseVersion(QStringLiteral("1.7.00"));
    EXPECT_GT(ParseVersion(QStringLiteral("1.8.01-Beta-3")), current);
    EXPECT_LT(ParseVersion(QStringLiteral("1.7.00-RC2")), current);
    // Channel outranks build: Beta is 3 and RC is 4, so Beta build 9 still sorts before RC build
    // 1.
    EXPECT_LT(ParseVersion(QStringLiteral("1.7.00-Beta-9")), ParseVersion(QStringLiteral("1.7.00-RC1")));
    // Builds compare as numbers; as text, 10 would sort before 2.
    EXPECT_LT(ParseVersion(QStringLiteral("1.7.00-Beta-2")), ParseVersion(QStringLiteral("1.7.00-Beta-10")));
    EXPECT_EQ(ParseVersion(QStringLiteral("1.7.0")), current);
    EXPECT_FALSE(current < ParseVersion(QStringLiteral("1.7.0")));
    EXPECT_FALSE(current > ParseVersion(QStringLiteral("1.7.0")));
    EXPECT_NE(ParseVersion(QStringLiteral("1.7.00-Beta-3")), ParseVersion(QStringLiteral("1.7.00-Beta-4")));
}

TEST(Version, BuildConstants)
{
    EXPECT_STREQ(ProductName, "Zentrel");
    // Has to change together with the program's version number.
    EXPECT_EQ(CurrentVersion(), ParseVersion(QStringLiteral("1.7.00")));
    EXPECT_EQ(CurrentVersion().channel, ReleaseChannels.value(ReleaseChannelName()));
    EXPECT_EQ(ReleaseChannels.keys(), (QStringList{"Alpha", "Beta", "Dev", "Nightly", "RC", "Release"}));
    EXPECT_TRUE(UpdateInfoUrl().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(UpdateInfoUrl().endsWith(QLatin1String("/Zentrel/cv_private/Release.json")));
    // The server is a setting: a local one for a test, with or without a trailing slash.
    for (const char *server : {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"})
        EXPECT_EQ(UpdateInfoUrl(QLatin1String(server)), QStringLiteral("http://127.0.0.1:8080/Zentrel/cv_private/Release.json"));
    const QString hash = BuildHash();
    EXPECT_TRUE(hash.isEmpty() || hash.size() == 7) << hash.toStdString();
}

TEST(Version, LongHostileTextParsesQuickly)
{
    QElapsedTimer timer;
    timer.start();
    // One unbroken run of digits would expose matching whose time grows with the square of the
    // length.
    const Version v = ParseVersion(QString(100000, QLatin1Char('1')));
    EXPECT_TRUE(v.valid);
    EXPECT_LT(timer.elapsed(), 2000);
}
