#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class Prefs;
class QJsonModel;
class QJsonObject;

// The support-data report: the build, the preferences and the system as compact JSON, compressed
// and Base64-encoded so it survives being pasted into a mail or a crash log.
QString CollectSupportData(const QString &version, const Prefs &prefs);
// Its "build" object: source revision, channel, build time and the version text.
QJsonObject SupportBuildObject(const QString &version);
// Its "system" object: processor, kernel, operating system and the screens in the system's order.
QJsonObject SupportSystemObject();

// The JSON bytes of a report; a report pasted uncompressed is taken as it is. Empty when the text
// is neither.
QByteArray DecodeSupportData(const QString &text);

// A "key"/"value" tree of the decoded report; empty when the text does not decode to JSON.
std::unique_ptr<QJsonModel> LoadSupportDataModel(const QString &text);
