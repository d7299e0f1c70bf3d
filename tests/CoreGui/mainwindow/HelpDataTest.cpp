// The support data viewer: what it takes from the clipboard, what it copies out, and the second
// instance it starts on the report's preferences.
#include "HelpData.h"

#include "DialogScript.h"
#include "Profiles.h"
#include "Version.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The tests drive a HelpData viewer through its named child widgets: a JSON report goes in as
// base64 text, a button is clicked, and the outcome is read from the tree model, the clipboard or
// the recorded launches. The clipboard is shared by the whole application, so each test sets or
// clears it before its viewer is shown. Launches stands in for the real instance launcher and
// keeps the arguments, while DialogScript records the questions asked. The preference folders are
// real ones on disk, so the tests have to remove them.
QString report(const char *json)
{
    return QString::fromLatin1(QByteArray(json).toBase64());
}

QTreeView *tree(HelpData &d)
{
    return d.findChild<QTreeView *>(QStringLiteral("treeView"));
}

// Compares the display text of column 0 under one parent and returns the first match, or an
// invalid index. Nested keys are reached by passing one result as the next parent. An invalid
// parent means the top level, so a failed outer lookup makes the inner one search the root rows
// instead.
QModelIndex childByKey(const QAbstractItemModel *model, const QString &key, const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row)
        if (model->index(row, 0, parent).data().toString() == key)
            return model->index(row, 0, parent);
    return QModelIndex();
}

// Holds the launcher for its own lifetime. The lambda captures this, so the object must stay in
// place while installed; returning true reports each launch as successful.
struct Launches
{
    Launches()
    {
        SetInstanceLauncher([this](const QString &, const QStringList &args) {
            arguments.append(args);
            return true;
        });
    }
    ~Launches()
    {
        // The launcher is reset first, so no call can reach the argument list while it is being
        // destroyed. The loop then removes folders left behind when a failed ASSERT ended a test
        // early; the size check guards at(2).
        SetInstanceLauncher(nullptr);
        for (const QStringList &args : arguments)
            if (args.size() >= 3 && args.at(1) == QLatin1String("--prefsdir"))
                QDir(args.at(2)).removeRecursively();
    }
    QList<QStringList> arguments;
};

} // namespace

TEST(HelpData, FirstShowLoadsTheClipboardTrimmed)
{
    const QString text = report(R"({"build": {"version": "1.7.00"}, "prefs": {"units": 0}})");
    // Filled before the viewer is shown, because the first show reads it. The added blanks and
    // line breaks must be missing from textInput afterwards.
    QApplication::clipboard()->setText(QStringLiteral("\n\n  ") + text + QStringLiteral("\n\n"));
    HelpData viewer;
    viewer.show();
    EXPECT_EQ(viewer.findChild<QPlainTextEdit *>(QStringLiteral("textInput"))->toPlainText(), text);
    ASSERT_TRUE(tree(viewer)->model());
    // Only build and prefs are top-level rows; version and units sit beneath them.
    EXPECT_EQ(tree(viewer)->model()->rowCount(), 2);
    EXPECT_GE(tree(viewer)->columnWidth(0), 200);

    // A picture on the clipboard leaves the viewer empty.
    QApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    HelpData empty;
    empty.show();
    EXPECT_TRUE(empty.findChild<QPlainTextEdit *>(QStringLiteral("textInput"))->toPlainText().isEmpty());
    // Either no model at all or a model without rows counts as empty.
    EXPECT_FALSE(tree(empty)->model() && tree(empty)->model()->rowCount() > 0);
}

TEST(HelpData, CopiesARowAndTheWholeReport)
{
    // With nothing to load on show, the report below can only come from textInput and pbLoad.
    QApplication::clipboard()->clear();
    HelpData viewer;
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.activateWindow();
    viewer.findChild<QPlainTextEdit *>(QStringLiteral("textInput"))->setPlainText(
        report(R"({"build": {"version": "1.7.00"}, "prefs": {"units": 0}})"));
    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pbLoad")), Qt::LeftButton);
    const QAbstractItemModel *model = tree(viewer)->model();
    const QModelIndex units = childByKey(model, QStringLiteral("units"), childByKey(model, QStringLiteral("prefs")));
    ASSERT_TRUE(units.isValid());

    QApplication::clipboard()->clear();
    QTest::keyClick(tree(viewer), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "nothing selected, nothing copied";
    tree(viewer)->setCurrentIndex(units);
    QTest::keyClick(tree(viewer), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("units: 0"));

    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pbExportJson")), Qt::LeftButton);
    const QJsonObject copied = QJsonDocument::fromJson(QApplication::clipboard()->text().toUtf8()).object();
    // The default of -1 tells a lost value from a real one: a missing prefs or units would give
    // -1, while the exported value gives 0.
    EXPECT_EQ(copied.value(QStringLiteral("prefs")).toObject().value(QStringLiteral("units")).toInt(-1), 0);
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1Char('\n'))) << "indented";

    viewer.findChild<QPlainTextEdit *>(QStringLiteral("textInput"))->setPlainText(QStringLiteral("not support data"));
    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pbExportJson")), Qt::LeftButton);
    // The clipboard still held the JSON of the export before, so empty text shows that a failed
    // export clears it.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST(HelpData, LaunchesOnTheReportsPreferences)
{
    // Built from AppVersion, so this row matches whatever version is compiled in. The 1.0.00 rows
    // need a build of another version.
    const QString same = QStringLiteral(R"({"build": {"version": "%1"}, "prefs": {"units": 1}})").arg(QLatin1String(AppVersion));
    // The warning and the launch are independent: a report without prefs still warns about its
    // version but starts nothing, and one without a build starts without a warning.
    const struct {
        const char *what;
        QString json;
        bool warned;
        bool launched;
    } rows[] = {
        {"same version", same, false, true},
        {"older version", QStringLiteral(R"({"build": {"version": "1.0.00"}, "prefs": {"units": 1}})"), true, true},
        {"no build", QStringLiteral(R"({"prefs": {"units": 1}})"), false, true},
        {"no prefs", QStringLiteral(R"({"build": {"version": "1.0.00"}})"), true, false},
        {"no report", QStringLiteral("garbage"), false, false},
    };
    QApplication::clipboard()->clear();
    for (const auto &r : rows) {
        // Fresh objects for each row let the counts start at zero. The viewer is destroyed before
        // the launcher is reset, since locals go in reverse order.
        Launches launches;
        DialogScript script;
        HelpData viewer;
        viewer.findChild<QPlainTextEdit *>(QStringLiteral("textInput"))
            ->setPlainText(QString::fromLatin1(r.json.toUtf8().toBase64()));
        QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pbLaunchWithPrefs")), Qt::LeftButton);
        ASSERT_EQ(script.questions().size(), r.warned ? 1 : 0) << r.what;
        if (r.warned) {
            EXPECT_EQ(script.questions().first().title, QStringLiteral("Support Data Instance"));
            EXPECT_EQ(script.questions().first().text,
                      QStringLiteral("Support data is from v1.0.00 which does not match the version of this install.\n"
                                     "This may not work as intended!"));
        }
        ASSERT_EQ(launches.arguments.size(), r.launched ? 1 : 0) << r.what;
        if (!r.launched)
            continue;
        const QStringList args = launches.arguments.first();
        ASSERT_EQ(args.size(), 3) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(args.at(0), QStringLiteral("--forcenew"));
        EXPECT_EQ(args.at(1), QStringLiteral("--prefsdir"));
        QFile prefs(args.at(2) + QStringLiteral("/prefs.ini"));
        ASSERT_TRUE(prefs.open(QIODevice::ReadOnly)) << r.what;
        // The file has an ini name but holds JSON, and only the inner prefs object of the report,
        // without build.
        EXPECT_EQ(QJsonDocument::fromJson(prefs.readAll()).object(), (QJsonObject{{QStringLiteral("units"), 1}}));
        QDir(args.at(2)).removeRecursively();
    }

    // Two launches, two folders: the second never empties the folder the first instance still
    // runs on.
    Launches launches;
    HelpData viewer;
    // These reports carry no build, so no version question comes up. Both launches are made from
    // one viewer.
    for (int units : {1, 0}) {
        const QString json = QStringLiteral(R"({"prefs": {"units": %1}})").arg(units);
        viewer.findChild<QPlainTextEdit *>(QStringLiteral("textInput"))
            ->setPlainText(QString::fromLatin1(json.toUtf8().toBase64()));
        QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pbLaunchWithPrefs")), Qt::LeftButton);
    }
    ASSERT_EQ(launches.arguments.size(), 2);
    const QString folders[2] = {launches.arguments.at(0).at(2), launches.arguments.at(1).at(2)};
    EXPECT_NE(folders[0], folders[1]);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(QDir(folders[k]).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("prefs.ini")});
        // The mask keeps just the group and other read bits, so zero means that neither may read
        // the folder.
        EXPECT_EQ(QFileInfo(folders[k]).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        QFile prefs(folders[k] + QStringLiteral("/prefs.ini"));
        ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
        // The launches ran with units 1, then 0, so folder k holds 1 - k: folder 0 has 1 and
        // folder 1 has 0.
        EXPECT_EQ(QJsonDocument::fromJson(prefs.readAll()).object(), (QJsonObject{{QStringLiteral("units"), 1 - k}}));
    }
    for (const QString &folder : folders)
        QDir(folder).removeRecursively();
}
