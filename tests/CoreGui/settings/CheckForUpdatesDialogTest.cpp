/*
 * Runs the update dialog against a local server and reads the result from its status label, its
 * buttons and its finished signal. A typical test sets the server's reply, starts a check with
 * startCheck(), lets the event loop run in waitForEnd() and then compares texts and buttons. The
 * server records the requested paths, and waitForEnd() counts them, so a test that checks
 * repeatedly against the same server clears that list first. Addresses meant for the browser and
 * message boxes are recorded too, which lets the tests prove that nothing was opened. The expected
 * texts and the release tables take the running program to be version 1.7.0.
 */
#include "CheckForUpdatesDialog.h"

#include "DialogScript.h"
#include "UrlRecorder.h"
#include "Version.h"
#include "VersionFileServer.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString Checking = QStringLiteral("Checking for updates...");
// The version is written 1.7.00 here and 1.7.0 in the patch question further down. Both texts are
// compared literally.
const QString UpToDate = QStringLiteral("Your version is up to date. (1.7.00)");
// The tests compare this address and hand it to the recorder. Its .deb ending matters, because an
// address that is no package leads to a different message after Yes.
const QString Installer = QStringLiteral("https://127.0.0.1:9/zentrel_1.8.0_amd64.deb");

// The Linux entry among others that this program never offers.
QByteArray versionFile(const QByteArray &linux64)
{
    // The other systems list 9.9.9, higher than any Linux release used here, so picking the wrong
    // entry would show up in the status text. The argument is inserted as raw JSON, which lets a
    // test put something other than an object there.
    return "{\"mac\": {\"ver\": \"9.9.9\", \"file\": \"https://127.0.0.1:9/mac.dmg\"}, "
           "\"win64\": {\"ver\": \"9.9.9\", \"file\": \"https://127.0.0.1:9/Zentrel-Setup.exe\"}, "
           "\"linux64\": " + linux64 + "}";
}

// The date is raw JSON as well, so it can be a number, a quoted text or a fraction. An empty
// dateField leaves the member out altogether, which is a different case from a date of 0.
QByteArray release(const char *ver, const QByteArray &dateField)
{
    QByteArray entry = "{\"ver\": \"" + QByteArray(ver) + "\", \"file\": \"" + Installer.toUtf8() + "\"";
    if (!dateField.isEmpty())
        entry += ", \"date\": " + dateField;
    return versionFile(entry + "}");
}

// Dates are given relative to the build's own release time, so the patch cases hold whenever the
// program is built: seconds(1) is one second after it.
QByteArray seconds(qint64 offset)
{
    return QByteArray::number(BuildReleaseTimeSecs() + offset);
}

// Counts the times the dialog was shown, to prove a hidden check never appeared.
struct ShowCounter : QObject
{
    int shows = 0;
    // Counting Show events also catches a dialog that appeared and was hidden again, which
    // isVisible() at the end would miss. Returning false lets the event go on to the dialog, so
    // watching does not change its behaviour.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

struct UpdateCheck : ::testing::Test
{
    void SetUp() override
    {
        // ADD_FAILURE records the failure and lets the test go on, and the title tells which
        // dialog turned up.
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << "unexpected " << q.title.toStdString(); };
    }

    CheckForUpdatesDialog *startCheck(bool automatic)
    {
        // Assigning the new dialog deletes the previous one, so repeated calls within a test do
        // not pile up dialogs.
        dialog = std::make_unique<CheckForUpdatesDialog>();
        // The filter and the spy are attached before start(), since a shown check becomes visible
        // right in that call. The server address and the automatic flag also have to be set by
        // then.
        dialog->installEventFilter(&showCounter);
        finished = std::make_unique<QSignalSpy>(dialog.get(), &QDialog::finished);
        dialog->setUpdateServer(server.address());
        dialog->setAutomatic(automatic);
        dialog->start();
        return dialog.get();
    }

    // Until the server has been asked the given number of times and the dialog holds no download.
    void waitForEnd(int requests = 1)
    {
        // Both conditions are needed. Before the delayed download starts there is no network
        // manager either, so its absence alone would end the wait too early. The request count
        // alone would end it before the reply has been handled. 500 rounds of 10 ms give the check
        // about five seconds.
        for (int i = 0; i < 500; ++i) {
            QTest::qWait(10);
            if (server.requested.size() >= requests && !dialog->findChild<QNetworkAccessManager *>())
                return;
        }
        ADD_FAILURE() << "the check did not end; requests " << server.requested.size();
    }

    // The label and the button box are found by object name, so renaming them in the dialog means
    // changing these helpers too.
    QString status() const { return dialog->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(); }
    QDialogButtonBox::StandardButtons buttons() const
    {
        return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->standardButtons();
    }
    void click(QDialogButtonBox::StandardButton which)
    {
        QPushButton *b = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
        // ASSERT_NE leaves only this function, not the calling test. It keeps a missing button
        // from being clicked through a null pointer.
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    DialogScript script;
    UrlRecorder urls;
    VersionFileServer server;
    ShowCounter showCounter;
    // Members are destroyed in reverse order, so the spy and the dialog go before the event
    // filter, the server and the recorders declared above them. Keep the dialog below whatever it
    // may still use.
    std::unique_ptr<CheckForUpdatesDialog> dialog;
    std::unique_ptr<QSignalSpy> finished;
};

} // namespace

TEST_F(UpdateCheck, ShownCheckWaitsAMomentThenAsksTheConfiguredServer)
{
    startCheck(false);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Check for Updates"));
    EXPECT_EQ(status(), Checking);
    EXPECT_EQ(buttons(), QDialogButtonBox::Cancel);
    // 100 ms lies well within the 250 ms delay, so no request may have arrived yet.
    QTest::qWait(100);
    EXPECT_TRUE(server.requested.isEmpty()) << "the download starts 250 ms after showing";
    // The reply is set after the start, which works only because the download has not begun.
    // Waiting longer above would use up the time left for this.
    server.serve(VersionFileServer::InfoPath, release("1.8.0", "0"));
    waitForEnd();
    EXPECT_EQ(server.requested, QStringList{VersionFileServer::InfoPath});
}

TEST_F(UpdateCheck, VersionFileDecidesBetweenUpToDateNewerAndPatch)
{
    const QString patch = QStringLiteral("A critical patch update for your version (1.7.0) is available\nWould you like to download it?");
    // The version decides first, and the date counts only when version and channel are equal. So
    // 1.7.1 is offered despite an earlier date, and 1.6.9 is not despite a later one. For 1.7.0
    // the date must be later by a whole second: an offset of 0.9 is cut to 0 and means up to date,
    // where rounding would have offered a patch. A missing date or one given as text offers
    // nothing, while 1e300 counts as later and does not wrap round to an early date.
    const struct Row {
        const char *name;
        QByteArray body;
        QString status;
        QDialogButtonBox::StandardButtons buttons;
        bool offered;
    } rows[] = {
        {"newer minor", release("1.8.0", "0"),
         QStringLiteral("A newer version (1.8.0) is available - would you like to download it?"),
         QDialogButtonBox::Yes | QDialogButtonBox::No, true},
        {"newer patch level", release("1.7.1", seconds(-100000)),
         QStringLiteral("A newer version (1.7.1) is available - would you like to download it?"),
         QDialogButtonBox::Yes | QDialogButtonBox::No, true},
        {"older release, later date", release("1.6.9", seconds(100000)), UpToDate, QDialogButtonBox::Ok, false},
        {"same version on a lower channel", release("1.7.0-Beta", seconds(100000)), UpToDate, QDialogButtonBox::Ok, false},
        {"same version, released at build", release("1.7.0", seconds(0)), UpToDate, QDialogButtonBox::Ok, false},
        {"same version, one second later", release("1.7.0", seconds(1)), patch,
         QDialogButtonBox::Yes | QDialogButtonBox::No, true},
        {"same version, a fraction later", release("1.7.0", seconds(0) + ".9"), UpToDate, QDialogButtonBox::Ok, false},
        {"same version, no date", release("1.7.0", QByteArray()), UpToDate, QDialogButtonBox::Ok, false},
        {"same version, date as text", release("1.7.0", "\"2099-01-01\""), UpToDate, QDialogButtonBox::Ok, false},
        {"same version, date beyond range", release("1.7.0", "1e300"), patch,
         QDialogButtonBox::Yes | QDialogButtonBox::No, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Without this, the request of the previous row would satisfy the count in waitForEnd()
        // before the new check has asked.
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath, r.body);
        startCheck(false);
        waitForEnd();
        EXPECT_EQ(status(), r.status);
        EXPECT_EQ(buttons(), r.buttons);
        // The address is set only together with an offer, so an up-to-date result leaves nothing
        // that could be opened.
        EXPECT_EQ(dialog->downloadUrl(), r.offered ? Installer : QString());
        EXPECT_TRUE(dialog->isVisible());
        // A shown check stays open with its result until a button is pressed.
        EXPECT_EQ(finished->count(), 0);
    }
}

TEST_F(UpdateCheck, UnusableVersionFilesSaySoAndOfferOk)
{
    const QString unreadable = QStringLiteral("The update information could not be read.");
    const QString noRelease = QStringLiteral("The update information lists no release for Linux.");
    const QString unsafe = QStringLiteral("The update information offers no safe download address.");
    // The three messages mark how far the reading got. What is no JSON is unreadable. JSON without
    // a linux64 object that has both ver and file as text lists no release, which includes an
    // array and a numeric ver. A complete entry whose address is a local path or lacks a host is
    // refused as unsafe, although 1.8.0 would be newer.
    const struct Row {
        const char *name;
        QByteArray body;
        QString status;
    } rows[] = {
        {"an HTML page", "<html><body>Service moved</body></html>", unreadable},
        {"an empty body", "", unreadable},
        // Only the upper-case form marks a server's redirect page.
        {"a lower-case link", "<html><a href=\"/moved/version.json\">moved</a></html>", unreadable},
        {"only other systems' releases",
         "{\"win64\": {\"ver\": \"9.9.9\", \"file\": \"https://127.0.0.1:9/Setup.exe\"}}", noRelease},
        {"linux64 not an object", versionFile("\"1.8.0\""), noRelease},
        {"ver a number", versionFile("{\"ver\": 1.8, \"file\": \"https://127.0.0.1:9/a.deb\"}"), noRelease},
        {"no file", versionFile("{\"ver\": \"1.8.0\"}"), noRelease},
        {"an array", "[1, 2]", noRelease},
        // The offer goes to the browser, so only a web address is offered.
        {"package on a local path", versionFile("{\"ver\": \"1.8.0\", \"file\": \"file:///tmp/z.deb\"}"), unsafe},
        {"package without a host", versionFile("{\"ver\": \"1.8.0\", \"file\": \"z.deb\"}"), unsafe},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath, r.body);
        startCheck(false);
        waitForEnd();
        // The exact list also proves that the lower-case link in the table was not followed, as
        // that would have added a second path.
        EXPECT_EQ(server.requested, QStringList{VersionFileServer::InfoPath}) << "fetched once, nothing followed";
        EXPECT_EQ(status(), r.status);
        EXPECT_EQ(buttons(), QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog->downloadUrl().isEmpty());
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(UpdateCheck, ARedirectPagesUpperCaseLinkIsFollowed)
{
    // The link has no host, so the dialog has to resolve it against the address of the page that
    // contains it.
    const QString moved = QStringLiteral("/moved/version.json");
    server.serve(VersionFileServer::InfoPath, "<HTML><BODY><A HREF=\"" + moved.toUtf8() + "\">here</A></BODY></HTML>");
    // 1.7.00 equals 1.7.0, since the parts are compared as numbers. The empty date leaves the
    // member out, so no patch is offered either.
    server.serve(moved, release("1.7.00", ""));
    startCheck(false);
    waitForEnd(2);
    EXPECT_EQ(server.requested, (QStringList{VersionFileServer::InfoPath, moved}));
    EXPECT_EQ(status(), UpToDate);

    // Six requests are the first one plus five followed links. The other two pages are given up
    // after the first request, as their links lead to no web address. All three end with the same
    // message as a body that cannot be read.
    const struct Row {
        const char *name;
        QByteArray page;
        int requests;
    } rows[] = {
        // A page that links to itself: followed as often as a redirect would be, then given up.
        {"a page linking to itself", "<A HREF=\"" + VersionFileServer::InfoPath.toUtf8() + "\">", 6},
        {"a link off the web", "<A HREF=\"file:///etc/hostname\">", 1},
        {"an empty link", "<A HREF=\"\">", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath, r.page);
        startCheck(false);
        // The expected count must be passed on, as the default of one request could end the wait
        // in the middle of the chain.
        waitForEnd(r.requests);
        EXPECT_EQ(server.requested.size(), r.requests);
        EXPECT_EQ(status(), QStringLiteral("The update information could not be read."));
        EXPECT_EQ(buttons(), QDialogButtonBox::Ok);
    }
}

TEST_F(UpdateCheck, HttpRedirectsAreFollowedAndEndlessOnesGivenUp)
{
    const QString moved = QStringLiteral("/mirror/Release.json");
    // This target is a full address, unlike the link in the page test, which gives only a path.
    server.redirect(VersionFileServer::InfoPath, (server.address() + moved).toUtf8());
    server.serve(moved, release("1.8.0", "0"));
    startCheck(false);
    waitForEnd(2);
    EXPECT_EQ(server.requested, (QStringList{VersionFileServer::InfoPath, moved}));
    EXPECT_EQ(buttons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(dialog->downloadUrl(), Installer);

    // A redirect to itself: the first request and five redirects, then a failure that says so.
    VersionFileServer loop;
    loop.redirect(VersionFileServer::InfoPath, (loop.address() + VersionFileServer::InfoPath).toUtf8());
    dialog = std::make_unique<CheckForUpdatesDialog>();
    dialog->setUpdateServer(loop.address());
    // download() takes a complete address and is called here without start(), so the check runs on
    // a dialog that was never started.
    dialog->download(loop.address() + VersionFileServer::InfoPath);
    // The same two conditions as in waitForEnd(), which cannot be used because it counts the
    // requests of the fixture's own server.
    for (int i = 0; i < 500 && (loop.requested.size() < 6 || dialog->findChild<QNetworkAccessManager *>()); ++i)
        QTest::qWait(10);
    EXPECT_EQ(loop.requested.size(), 6);
    EXPECT_TRUE(status().startsWith(QStringLiteral("A network error occurred: "))) << status().toStdString();
    EXPECT_EQ(buttons(), QDialogButtonBox::Ok);

    // Redirects only to web addresses.
    VersionFileServer local;
    local.redirect(VersionFileServer::InfoPath, "file:///etc/hostname");
    dialog = std::make_unique<CheckForUpdatesDialog>();
    dialog->download(local.address() + VersionFileServer::InfoPath);
    // One request is enough here: the redirect leads to a file address, so no second one can reach
    // this server.
    for (int i = 0; i < 500 && (local.requested.isEmpty() || dialog->findChild<QNetworkAccessManager *>()); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(status().startsWith(QStringLiteral("A network error occurred: "))) << status().toStdString();
    EXPECT_TRUE(dialog->downloadUrl().isEmpty());
}

TEST_F(UpdateCheck, ABodyPastOneMebibyteEndsTheCheck)
{
    const QString tooLarge = QStringLiteral("The update information is larger than 1 MiB.");
    // White space after the object is allowed in JSON, so size alone decides. The second body is
    // padded to exactly MaxBodyBytes and still gives an offer, so the limit itself is allowed and
    // only more than that ends the check.
    const struct Row {
        const char *name;
        QByteArray body;
        QString status;
    } rows[] = {
        // A release padded with white space: valid JSON, but no version file is that large.
        {"one byte past the cap", release("1.8.0", "0") + QByteArray(int(CheckForUpdatesDialog::MaxBodyBytes), ' '),
         tooLarge},
        {"just within the cap",
         release("1.8.0", "0") + QByteArray(int(CheckForUpdatesDialog::MaxBodyBytes) - release("1.8.0", "0").size(), ' '),
         QStringLiteral("A newer version (1.8.0) is available - would you like to download it?")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath, r.body);
        startCheck(false);
        waitForEnd();
        EXPECT_EQ(status(), r.status);
    }
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(UpdateCheck, NetworkFailuresAreShownWithTheReason)
{
    // The server drops the connection without an answer, which makes the transfer fail before
    // there is any body to judge.
    server.closeOn(VersionFileServer::InfoPath);
    startCheck(false);
    waitForEnd();
    const QString prefix = QStringLiteral("A network error occurred: ");
    EXPECT_TRUE(status().startsWith(prefix)) << status().toStdString();
    // The text has to be longer than the fixed prefix, since the wording of the reason is left to
    // the network layer and is not compared.
    EXPECT_GT(status().size(), prefix.size()) << "the network layer's reason follows";
    EXPECT_EQ(buttons(), QDialogButtonBox::Ok);
    EXPECT_TRUE(dialog->downloadUrl().isEmpty());

    // A missing file is a failure of the transfer too, not a version file.
    server.requested.clear();
    // The dialog of the failed check is used again, so a failure must leave it able to run another
    // download. The request list is cleared first so that waitForEnd() waits for this one.
    dialog->download(server.address() + QStringLiteral("/elsewhere/none.json"));
    waitForEnd();
    EXPECT_TRUE(status().startsWith(prefix)) << status().toStdString();
    EXPECT_EQ(buttons(), QDialogButtonBox::Ok);
    EXPECT_EQ(finished->count(), 0) << "a shown check waits for OK";
}

TEST_F(UpdateCheck, AutomaticCheckShowsOnlyAnOffer)
{
    // Shown is true exactly for the two rows that lead to an offer. Errors stay hidden as well, so
    // an automatic check does not trouble the user with a failed connection.
    const struct Row {
        const char *name;
        QByteArray body; // empty: the server closes the connection
        bool shown;
    } rows[] = {
        {"up to date", release("1.7.0", seconds(0)), false},
        {"network error", QByteArray(), false},
        {"not JSON", "<html></html>", false},
        {"no release", "{}", false},
        {"newer", release("1.8.0", "0"), true},
        {"patch", release("1.7.0", seconds(1)), true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.requested.clear();
        // The server, the filter and the spy belong to one row, so their counts start at zero each
        // time. That is why startCheck(), which uses the fixture's objects, is not called here.
        VersionFileServer own;
        if (r.body.isEmpty())
            own.closeOn(VersionFileServer::InfoPath);
        else
            own.serve(VersionFileServer::InfoPath, r.body);
        dialog = std::make_unique<CheckForUpdatesDialog>();
        ShowCounter shows;
        dialog->installEventFilter(&shows);
        QSignalSpy ended(dialog.get(), &QDialog::finished);
        dialog->setUpdateServer(own.address());
        dialog->setAutomatic(true);
        dialog->start();
        EXPECT_FALSE(dialog->isVisible()) << "nothing shows while it downloads";
        for (int i = 0; i < 500 && (own.requested.isEmpty() || dialog->findChild<QNetworkAccessManager *>()); ++i)
            QTest::qWait(10);
        // The network manager may be gone before the dialog has shown itself or sent its signal,
        // so the event loop gets a little more time.
        QTest::qWait(50);
        EXPECT_EQ(dialog->isVisible(), r.shown);
        // A count of 0 proves that the dialog never appeared, not even for a moment. With an offer
        // it appears once and not again.
        EXPECT_EQ(shows.shows, r.shown ? 1 : 0);
        // Without an offer the hidden dialog ends once, so the window can delete it.
        EXPECT_EQ(ended.count(), r.shown ? 0 : 1);
        // The hidden check ends with Accepted after an error too, so the result code does not tell
        // an error from being up to date.
        if (!r.shown)
            EXPECT_EQ(ended.first().first().toInt(), int(QDialog::Accepted));
        // The dialog is a fixture member and would outlive the server, filter and spy of this row.
        // It is deleted here while they still exist.
        dialog.reset();
    }
}

TEST_F(UpdateCheck, AcceptingAnOfferHandsTheInstallerToTheBrowser)
{
    server.serve(VersionFileServer::InfoPath, release("1.8.0", "0"));
    startCheck(false);
    waitForEnd();
    click(QDialogButtonBox::Yes);
    // ASSERT and not EXPECT, because first() on an empty list must not be reached.
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first(), QUrl(Installer));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Check version"));
    EXPECT_EQ(script.questions().first().text,
              QStringLiteral("The package will be downloaded by your browser. Please quit Zentrel and install the "
                             "package when the download completes."));
    // The dialog closes with Accepted once the address has been handed over and the message shown.
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(finished->first().first().toInt(), int(QDialog::Accepted));

    // An address that is no package is the release page: nothing to install from it directly.
    const QString page = QStringLiteral("https://127.0.0.1:9/releases/1.8.0");
    server.requested.clear();
    server.serve(VersionFileServer::InfoPath,
                 versionFile("{\"ver\": \"1.8.0\", \"file\": \"" + page.toUtf8() + "\"}"));
    // This makes a new dialog and a new spy, while the lists of opened addresses and of questions
    // go on growing. The counts below are therefore 2, and last() gives the entry of this check.
    startCheck(false);
    waitForEnd();
    click(QDialogButtonBox::Yes);
    ASSERT_EQ(urls.opened.size(), 2);
    EXPECT_EQ(urls.opened.last(), QUrl(page));
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("The release page opens in your browser. Please quit Zentrel before you install the new "
                             "version."));
}

// OK gives Accepted even after an unreadable body, and No gives Rejected, so the result code
// reflects the button and not the outcome of the check.
TEST_F(UpdateCheck, NoAndOkCloseWithoutOpeningAnything)
{
    const struct Row {
        const char *name;
        QByteArray body;
        QDialogButtonBox::StandardButton press;
        int result;
    } rows[] = {
        {"No to an offer", release("1.8.0", "0"), QDialogButtonBox::No, QDialog::Rejected},
        {"OK when up to date", release("1.7.0", seconds(0)), QDialogButtonBox::Ok, QDialog::Accepted},
        {"OK after a bad body", "nonsense", QDialogButtonBox::Ok, QDialog::Accepted},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath, r.body);
        startCheck(false);
        waitForEnd();
        click(r.press);
        // startCheck() sets up a new spy for each row, so the count is 1 every time and does not
        // add up.
        ASSERT_EQ(finished->count(), 1);
        EXPECT_EQ(finished->first().first().toInt(), r.result);
        EXPECT_FALSE(dialog->isVisible());
    }
    // These lists are not cleared between the rows, so a single look at the end covers all three.
    EXPECT_TRUE(urls.opened.isEmpty());
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(UpdateCheck, CancelWhileDownloadingEndsWithTheDialog)
{
    // The server takes the request but does not answer, which holds the check in its downloading
    // state for as long as the test needs.
    server.hangOn(VersionFileServer::InfoPath);
    startCheck(false);
    // waitForEnd() would run into its limit here, as the network manager stays alive while the
    // reply is outstanding. Only the arrival of the request is awaited.
    for (int i = 0; i < 500 && server.requested.isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(server.requested.size(), 1);
    click(QDialogButtonBox::Cancel);
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(finished->first().first().toInt(), int(QDialog::Rejected));
    // QPointer turns null when its object is destroyed, so it can be asked after the dialog is
    // gone. That the manager is still found shows that Cancel closes the dialog but leaves the
    // download to be ended by its deletion.
    QPointer<QNetworkAccessManager> manager = dialog->findChild<QNetworkAccessManager *>();
    ASSERT_FALSE(manager.isNull()) << "still downloading";
    // The manager is a child of the dialog and is deleted with it, which ends the outstanding
    // download.
    dialog.reset();
    EXPECT_TRUE(manager.isNull());
    // Gives a late reply or timer the chance to run, so that a callback into the deleted dialog
    // would show up here and not in a later test.
    QTest::qWait(50);
    EXPECT_TRUE(urls.opened.isEmpty());
}
