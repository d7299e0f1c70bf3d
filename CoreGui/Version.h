#pragma once

#include <QMap>
#include <QString>

inline constexpr char ProductName[] = "Zentrel";
// The program's own version text.
inline constexpr char AppVersion[] = "1.7.00";

// Release channel name to number, in order of maturity ("Dev" 0 … "Release" 5).
extern const QMap<QString, int> ReleaseChannels;
inline constexpr int ReleaseChannelRelease = 5;

// A parsed version text; compares by (major, minor, patch, channel, build).
struct Version
{
    bool operator==(const Version &o) const;
    bool operator!=(const Version &o) const { return !(*this == o); }
    bool operator<(const Version &o) const;
    bool operator>(const Version &o) const { return o < *this; }

    QString text;
    int major = 0;
    int minor = 0;
    int patch = 0;
    int channel = ReleaseChannelRelease;
    double build = 0;
    bool valid = false;
};

// Never fails: a text without a version in it gives 0.0.0 on the release channel.
Version ParseVersion(const QString &text);
Version CurrentVersion();
QString BuildSuffix();
QString ReleaseChannelName();
// The source revision of this build, seven hexadecimal digits; empty when unknown.
QString BuildHash();
// Product name, version and build suffix, as the window title and the About page show them.
QString AppDisplayName();
// When this program was built, in seconds since 1970 (UTC).
qint64 BuildTimeSecs();
// The release time of the running version, in seconds since 1970 (UTC): a release of the same
// version dated later is a patch of it.
qint64 BuildReleaseTimeSecs();
// The address of this channel's version file, read by the update check.
QString UpdateInfoUrl();
// The same file on another server ("scheme://host[:port]"), the preference "UpdateServerUrl".
QString UpdateInfoUrl(const QString &server);
