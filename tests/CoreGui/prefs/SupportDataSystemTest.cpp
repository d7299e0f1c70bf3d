// The build and system parts of the support data, against what the system itself tells: the
// kernel's uname, the distribution's os-release file and the GUI's screens.
#include "SupportData.h"

#include "Prefs.h"
#include "Version.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace {

// A field of the os-release file, its quotes taken off.
QString osRelease(const char *key)
{
    // The first file that opens decides, even if it lacks the key; the second path is a fallback
    // for when the first cannot be opened.
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file{QString::fromLatin1(path)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The equals sign is part of the prefix, so "ID" does not match a line starting with
        // "ID_LIKE=". Matching at the start of the line keeps it from finding "VERSION_ID=" as
        // well.
        const QByteArray prefix = QByteArray(key) + '=';
        for (QByteArray line : file.readAll().split('\n')) {
            line = line.trimmed();
            if (!line.startsWith(prefix))
                continue;
            QByteArray value = line.mid(prefix.size());
            // Takes off one character at each end, so "\"12\"" becomes 12. The length check leaves
            // a lone quote as it is.
            if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
                value = value.mid(1, value.size() - 2);
            return QString::fromUtf8(value);
        }
        return QString();
    }
    return QString();
}

// Collects a fresh report from default preferences and passes it through encoding and decoding. If
// either fails, the object is empty and the key checks in the tests fail.
QJsonObject report()
{
    Prefs prefs;
    return QJsonDocument::fromJson(DecodeSupportData(CollectSupportData(QStringLiteral("1.7.00"), prefs))).object();
}

} // namespace

TEST(SupportDataSystem, TheBuildObjectNamesRevisionChannelAndTime)
{
    const QJsonObject build = report().value(QStringLiteral("build")).toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also catches extra keys.
    EXPECT_EQ(build.keys(), (QStringList{"build_hash", "build_type", "date", "version"}));
    EXPECT_EQ(build.value(QStringLiteral("version")).toString(), QStringLiteral("1.7.00"));
    // Accepts seven lower-case hex digits or an empty text, so a build that carries no revision
    // passes too.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9a-f]{7})?$"))
                    .match(build.value(QStringLiteral("build_hash")).toString())
                    .hasMatch());
    EXPECT_EQ(build.value(QStringLiteral("build_type")).toString(), ReleaseChannelName());
    // "ddd yyyy-MM-dd @ hh:mm" in local time: the day name, then the build minute.
    const QString date = build.value(QStringLiteral("date")).toString();
    // The day name is matched as any run without spaces because its letters depend on the locale;
    // the digits and the @ have a fixed form.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\S+) (\\d{4}-\\d{2}-\\d{2} @ \\d{2}:\\d{2})$")).match(date);
    // The captured groups below have a meaning only after a match.
    ASSERT_TRUE(m.hasMatch()) << date.toStdString();
    // The build time is counted in seconds since the epoch and must be turned into local time, or
    // the hour and even the day could differ from the report.
    const QDateTime built = QDateTime::fromSecsSinceEpoch(BuildTimeSecs()).toLocalTime();
    EXPECT_EQ(m.captured(2), built.toString(QStringLiteral("yyyy-MM-dd @ hh:mm")));
    // The short day name is looked up in the system locale, as an English name would fail on other
    // systems.
    EXPECT_EQ(m.captured(1), QLocale::system().dayName(built.date().dayOfWeek(), QLocale::ShortFormat));
}

TEST(SupportDataSystem, TheSystemObjectComesFromTheKernelAndTheDistribution)
{
    const QJsonObject system = report().value(QStringLiteral("system")).toObject();
    EXPECT_EQ(system.keys(), (QStringList{"arch", "build_arch", "kernel", "kernel_version", "name", "os_version",
                                          "screens", "type"}));
    utsname u{};
    // The fields of the structure are usable only if the call succeeded.
    ASSERT_EQ(uname(&u), 0);
    const QString machine = QString::fromLatin1(u.machine);
    // The kernel says x86_64 for the 64-bit PC, and so does the system information.
    EXPECT_EQ(system.value(QStringLiteral("arch")).toString(), machine);
    // Depends on the target the program was built for, which uname cannot tell, so it need only be
    // present.
    EXPECT_FALSE(system.value(QStringLiteral("build_arch")).toString().isEmpty());
    // Lower case, while uname itself gives "Linux" as the system name.
    EXPECT_EQ(system.value(QStringLiteral("kernel")).toString(), QStringLiteral("linux"));
    // Matches the release field of uname, not its version field, which describes the kernel build.
    EXPECT_EQ(system.value(QStringLiteral("kernel_version")).toString(), QString::fromLatin1(u.release));
    EXPECT_EQ(system.value(QStringLiteral("name")).toString(), osRelease("PRETTY_NAME"));
    EXPECT_EQ(system.value(QStringLiteral("os_version")).toString(), osRelease("VERSION_ID"));
    EXPECT_EQ(system.value(QStringLiteral("type")).toString(), osRelease("ID"));
}

TEST(SupportDataSystem, EveryScreenInTheSystemsOrder)
{
    const QJsonArray screens =
        report().value(QStringLiteral("system")).toObject().value(QStringLiteral("screens")).toArray();
    const QList<QScreen *> expected = QGuiApplication::screens();
    // Without this check an empty screen list on both sides would pass without comparing anything.
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(screens.size(), expected.size());
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = expected.at(i)->geometry();
        // Whole objects are compared, so a missing or additional key fails as well as a wrong
        // number.
        EXPECT_EQ(screens.at(i).toObject(), (QJsonObject{{"PosX", g.x()}, {"PosY", g.y()}, {"SizeX", g.width()},
                                                          {"SizeY", g.height()}}))
            << i;
    }
}
