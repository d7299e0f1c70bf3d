/*
 * Parses and orders version numbers, and supplies the build's own version, display name, time
 * stamps and update address. ParseVersion turns text into number fields using the ranks in
 * ReleaseChannels, and the comparison operators work on those fields. CurrentVersion sends the
 * program's own version string through the same parser.
 */
#include "Version.h"

#include <QRegularExpression>
#include <QStringList>

#include <tuple>

#ifndef ZT_BUILD_HASH
// Must be a string literal, because BuildHash puts it in QStringLiteral.
#define ZT_BUILD_HASH ""
#endif
#ifndef ZT_BUILD_TIME
#define ZT_BUILD_TIME 0
#endif
#ifndef ZT_RELEASE_TIME
// Without a release time of its own, a build reports its build time for both.
#define ZT_RELEASE_TIME ZT_BUILD_TIME
#endif

namespace {
// The maker's download server, where each channel's version file lives.
constexpr char UpdateServerHost[] = "download.zentrel.com";
} // namespace

// The numbers are ranks used by operator<, and the names are what ParseVersion accepts, in this
// exact case.
const QMap<QString, int> ReleaseChannels = {
    {QStringLiteral("Dev"), 0},  {QStringLiteral("Nightly"), 1}, {QStringLiteral("Alpha"), 2},
    {QStringLiteral("Beta"), 3}, {QStringLiteral("RC"), 4},      {QStringLiteral("Release"), 5},
};

// text is not compared, so "1.2.3-Beta4" equals "1.2.3-Beta-4".
bool Version::operator==(const Version &o) const
{
    return major == o.major && minor == o.minor && patch == o.patch && channel == o.channel
        && build == o.build;
}

bool Version::operator<(const Version &o) const
{
    // The first differing field decides: 1.4.0-Beta-9 comes before 1.4.0-RC-1 because 3 < 4
    // settles it before build is reached.
    return std::tie(major, minor, patch, channel, build)
        < std::tie(o.major, o.minor, o.patch, o.channel, o.build);
}

Version ParseVersion(const QString &text)
{
    QStringList names = ReleaseChannels.keys();
    names.sort();
    // Compiled once, on the first call. "1.2.3-Beta-4" yields 1, 2, 3, Beta and 4; the channel and
    // the build number are optional.
    static const QRegularExpression re(QStringLiteral("(\\d+).(\\d+).(\\d+)[-]?\\b(")
                                       + names.join(QLatin1Char('|'))
                                       + QStringLiteral(")?[-]?(\\d*)"));
    Version v;
    v.text = text;
    v.valid = true;
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return v;
    const QStringList groups = match.capturedTexts();
    auto group = [&groups](int i, const QString &missing) {
        return i < groups.size() ? groups.at(i) : missing;
    };
    const QString zero = QStringLiteral("0");
    v.major = group(1, zero).toInt();
    v.minor = group(2, zero).toInt();
    v.patch = group(3, zero).toInt();
    // A text without a channel name finds no entry and ranks as ReleaseChannelRelease.
    v.channel = ReleaseChannels.value(group(4, QStringLiteral("Release")), ReleaseChannelRelease);
    v.build = group(5, zero).toDouble();
    return v;
}

Version CurrentVersion()
{
    return ParseVersion(QLatin1String(AppVersion) + BuildSuffix());
}

QString BuildSuffix()
{
    return QString();
}

QString ReleaseChannelName()
{
    return QStringLiteral("Release");
}

QString BuildHash()
{
    return QStringLiteral(ZT_BUILD_HASH);
}

QString AppDisplayName()
{
    return QLatin1String(ProductName) + QLatin1Char(' ') + QLatin1String(AppVersion) + BuildSuffix();
}

qint64 BuildTimeSecs()
{
    return qint64(ZT_BUILD_TIME);
}

qint64 BuildReleaseTimeSecs()
{
    return qint64(ZT_RELEASE_TIME);
}

QString UpdateInfoUrl()
{
    return UpdateInfoUrl(QStringLiteral("https://") + QLatin1String(UpdateServerHost));
}

QString UpdateInfoUrl(const QString &server)
{
    QString base = server;
    // Trailing slashes go, so that the pattern below adds exactly one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // One arg() call fills all three places at once, so a percent sequence in server is not taken
    // for a marker.
    return QStringLiteral("%1/%2/cv_private/%3.json").arg(base, QLatin1String(ProductName), ReleaseChannelName());
}
