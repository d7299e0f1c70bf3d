#include "SupportData.h"

#include "Prefs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

TEST(SupportData, ReportCarriesTheVersionAndThePreferences)
{
    Prefs prefs;
    prefs.setGridSpacing(7.5f);
    const QString text = CollectSupportData(QStringLiteral("1.7.00"), prefs);
    // Compressed, so not readable as JSON until decoded.
    EXPECT_FALSE(QByteArray::fromBase64(text.toLatin1()).startsWith("{\""));

    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(DecodeSupportData(text), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(report.value(QStringLiteral("build")).toObject().value(QStringLiteral("version")).toString(),
              QStringLiteral("1.7.00"));
    QJsonObject expected;
    prefs.toJson(expected);
    EXPECT_EQ(report.value(QStringLiteral("prefs")).toObject(), expected);
    EXPECT_DOUBLE_EQ(report.value(QStringLiteral("prefs")).toObject().value(QStringLiteral("GridSpacing")).toDouble(),
                     7.5);
}

TEST(SupportData, DecodingTakesPlainJsonAndRefusesTheRest)
{
    struct Case
    {
        const char *name;
        QByteArray raw; // before Base64
        QByteArray expected;
    };
    const QByteArray json("{\"build\":{}}");
    QByteArray forgedSize = qCompress(json);
    forgedSize[0] = char(0x7f); // claims nearly two gigabytes
    const Case cases[] = {
        {"plain JSON is taken as it is", json, json},
        {"compressed JSON is inflated", qCompress(json), json},
        {"garbage gives nothing", QByteArray("not a report"), QByteArray()},
        {"too short for a size word", QByteArray("\x01\x02", 2), QByteArray()},
        {"forged size word is refused", forgedSize, QByteArray()},
        {"empty", QByteArray(), QByteArray()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeSupportData(QString::fromLatin1(c.raw.toBase64())), c.expected) << c.name;
}
