/*
 * Builds the help dialog in process, finds its widgets by object name and compares what they show
 * and how the dialog ends. A page is chosen before show(), and its text is read back from the
 * browsers as plain text, so the expected strings hold tabs and bullets instead of markup; only
 * the direct result of aboutHtml is compared as HTML. The time zone guard changes the environment
 * of the whole process, so it lives for one table row at a time and the later checks run in the
 * original zone.
 */
#include "HelpDialog.h"

#include "Version.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Null when the form has no such widget, so a caller asserts on the result before reading pages
// from it.
QTabWidget *tabs(HelpDialog &d)
{
    return d.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
}

// A browser that is not found gives an empty string, so a renamed widget fails the text checks
// instead of crashing the test.
QString pageText(HelpDialog &d, const char *browser)
{
    auto *b = d.findChild<QTextBrowser *>(QLatin1String(browser));
    return b ? b->toPlainText() : QString();
}

// Runs the body with the process in another time zone, then restores it.
struct TimeZone
{
    // Both members are read before the body overwrites TZ. An unset variable and an empty one both
    // give an empty array, so m_had is needed to tell them apart.
    explicit TimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it last read; tzset makes it look at TZ again.
        tzset();
    }
    ~TimeZone()
    {
        // Putting back an empty value would not undo an unset TZ: empty means UTC, unset means the
        // system's own zone.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(HelpDialog, OpensOnTheAskedPage)
{
    const struct Row {
        const char *name;
        void (HelpDialog::*select)();
        int index;
        const char *page;
        const char *tab;
    } rows[] = {
        {"nothing asked", nullptr, 0, "tb_Hotkeys", "Hotkeys"},
        {"usage", &HelpDialog::showUsagePage, 1, "tb_Notes", "Usage"},
        {"about", &HelpDialog::showAboutPage, 2, "tb_About", "About"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        HelpDialog d;
        // The null row leaves the dialog as constructed, which checks the page it opens on by
        // default. A new dialog for each row keeps one selection from reaching the next.
        if (r.select)
            (d.*r.select)();
        d.show();
        ASSERT_NE(tabs(d), nullptr);
        EXPECT_EQ(tabs(d)->currentIndex(), r.index);
        EXPECT_EQ(tabs(d)->currentWidget()->objectName(), QLatin1String(r.page));
        EXPECT_EQ(tabs(d)->tabText(r.index), QLatin1String(r.tab));
    }
}

TEST(HelpDialog, WindowHasNoContextHelpAndOkOrCloseEndsIt)
{
    HelpDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Help and Notes"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);

    QSignalSpy finished(&d, &QDialog::finished);
    d.show();
    auto *box = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    EXPECT_FALSE(d.isVisible());

    d.show();
    // The spy goes on counting over both rounds, so closing the reopened dialog adds the second
    // entry, at index 1.
    d.close();
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(1).at(0).toInt(), int(QDialog::Rejected));
}

TEST(HelpDialog, AboutPageShowsTheBuildInUtcWithSeconds)
{
    const struct Row {
        const char *zone;
        qint64 seconds;
        const char *shown;
    } rows[] = {
        {"UTC0", 0, "1970-01-01 @ 00:00:00 UTC"},
        // 1700000000 s = 19675 days + 80000 s: 2023-11-14, 22:13:20.
        {"Pacific/Kiritimati", 1700000000, "2023-11-14 @ 22:13:20 UTC"},
        {"America/St_Johns", 1700000000 + 59, "2023-11-14 @ 22:14:19 UTC"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.zone);
        // The zones lie on both sides of UTC, so a local time would show: at 1700000000 s
        // Kiritimati (UTC+14) already has 2023-11-15, 12:13:20.
        TimeZone zone(r.zone);
        const QString html = HelpDialog::aboutHtml(r.seconds);
        EXPECT_TRUE(html.contains(QStringLiteral("<b>Built on: </b>") + QLatin1String(r.shown) + QStringLiteral("<br><br>")));
        EXPECT_TRUE(html.endsWith(QLatin1String("</span></p></body></html>")));
    }

    // The dialog itself shows this build's time.
    HelpDialog d;
    const QString about = pageText(d, "textBrowser_3");
    const QString built = QDateTime::fromSecsSinceEpoch(BuildTimeSecs(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd @ hh:mm:ss"));
    EXPECT_TRUE(about.contains(QStringLiteral("Built on: ") + built + QStringLiteral(" UTC"))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("Zentrel 1.7.00"))) << "the display name with its version";
    EXPECT_FALSE(about.startsWith(QLatin1String("Zentrel\n"))) << "the form's title line is replaced";
    // The design's four first, in their order, then every other library the program links.
    int at = -1;
    for (const char *library : {"Potrace", "OpenCV", "Zstandard", "OpenSSL", "Qt 5", "Clipper", "Zint", "zlib",
                                "libusb", "libftdi", "Boost", "Breeze icons"}) {
        // Searching with the bullet in front finds the list entry, not a mention of the same name
        // in running text.
        const int found = about.indexOf(QStringLiteral("\u2022 ") + QLatin1String(library));
        // A missing name gives -1, which is never greater than the last position, so one check
        // catches both a missing library and one out of order.
        EXPECT_GT(found, at) << library;
        at = found;
    }
}

TEST(HelpDialog, PagesKeepTheirTabsAndQuotes)
{
    HelpDialog d;
    const QString gestures = pageText(d, "textBrowser_1");
    // HTML folds tabs and runs of blanks into one blank unless the page preserves them, so the
    // tabs in these lines check the layout as well as the words.
    for (const char *line : {"Hotkeys and Gestures:", "- Selection:\tLeft click, or band-box",
                             "\tShift + click adds to the current selection",
                             "- Drag:\tLeft-click & hold on an object, drag it",
                             "\tWhen dragging, Ctrl means \"don't grid / object snap\"",
                             "- Esc\tSwitch back to the selection tool, or end the current line drawing",
                             "\tCtrl + Shift + V is vertical mirror",
                             "Hold ctrl when clicking the \"Offset\" tool button to use the last known settings"})
        EXPECT_TRUE(gestures.contains(QString::fromUtf8(line))) << line;
    EXPECT_LT(gestures.indexOf(QLatin1String("Mouse")), gestures.indexOf(QLatin1String("Keyboard")));

    const QString usage = pageText(d, "textBrowser_2");
    EXPECT_TRUE(usage.startsWith(QLatin1String("General Usage Notes")));
    EXPECT_TRUE(usage.contains(QLatin1String("simply open the devices menu, then hit ok.  Zentrel does")))
        << "two blanks after the full stop";
}
