// Help › Generate Support Data on the real window: the copied report carries the build and the
// system besides the preferences.
#include "MainWindow.h"

#include "DialogScript.h"
#include "SupportData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// Triggers the menu action on a real MainWindow, decodes the text it leaves on the clipboard and
// checks the resulting JSON object section by section.
TEST(SupportDataRoad, TheCopiedReportCarriesBuildAndSystem)
{
    MainWindow window;
    DialogScript script;
    // Emptied first, so that text left on the clipboard earlier cannot pass for the new report.
    QApplication::clipboard()->clear();
    window.findChild<QAction *>(QStringLiteral("actionGenerate_Support_Data"))->trigger();
    const QJsonObject report =
        QJsonDocument::fromJson(DecodeSupportData(QApplication::clipboard()->text())).object();
    // QJsonObject returns its keys sorted, hence the alphabetical list; an extra section fails as
    // a missing one does, and so does text that does not parse, which gives no keys.
    EXPECT_EQ(report.keys(), (QStringList{"build", "prefs", "system"}));
    const QJsonObject build = report.value(QStringLiteral("build")).toObject();
    for (const char *key : {"build_hash", "build_type", "date", "version"})
        EXPECT_TRUE(build.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(build.value(QStringLiteral("date")).toString().isEmpty());
    const QJsonObject system = report.value(QStringLiteral("system")).toObject();
    EXPECT_EQ(system.value(QStringLiteral("kernel")).toString(), QStringLiteral("linux"));
    EXPECT_FALSE(system.value(QStringLiteral("screens")).toArray().isEmpty());
}
