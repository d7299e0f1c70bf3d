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
const QString UpToDate = QStringLiteral("Your version is up to date. (1.7.00)");
const QString Installer = QStringLiteral("https://127.0.0.1:9/Zentrel-Setup.exe");

QByteArray versionFile(const QByteArray &win64)
{
    return "{\"mac\": {\"ver\": \"9.9.9\", \"file\": \"https://127.0.0.1:9/mac.dmg\"}, \"win64\": " + win64 + "}";
}

QByteArray release(const char *ver, const QByteArray &dateField)
{
    QByteArray entry = "{\"ver\": \"" + QByteArray(ver) + "\", \"file\": \"" + Installer.toUtf8() + "\"";
    if (!dateField.isEmpty())
        entry += ", \"date\": " + dateField;
    return versionFile(entry + "}");
}

QByteArray seconds(qint64 offset)
{
    return QByteArray::number(BuildReleaseTimeSecs() + offset);
}

// Counts the times the dialog was shown, to prove a hidden check never appeared.
struct ShowCounter : QObject
{
    int shows = 0;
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
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << "unexpected " << q.title.toStdString(); };
    }

    CheckForUpdatesDialog *startCheck(bool automatic)
    {
        dialog = std::make_unique<CheckForUpdatesDialog>();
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
        for (int i = 0; i < 500; ++i) {
            QTest::qWait(10);
            if (server.requested.size() >= requests && !dialog->findChild<QNetworkAccessManager *>())
                return;
        }
        ADD_FAILURE() << "the check did not end; requests " << server.requested.size();
    }

    QString status() const { return dialog->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(); }
    QDialogButtonBox::StandardButtons buttons() const
    {
        return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->standardButtons();
    }
    void click(QDialogButtonBox::StandardButton which)
    {
        QPushButton *b = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    DialogScript script;
    UrlRecorder urls;
    VersionFileServer server;
    ShowCounter showCounter;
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
    QTest::qWait(100);
    EXPECT_TRUE(server.requested.isEmpty()) << "the download starts 250 ms after showing";
    server.serve(VersionFileServer::InfoPath, release("1.8.0", "0"));
    waitForEnd();
    EXPECT_EQ(server.requested, QStringList{VersionFileServer::InfoPath});
}

TEST_F(UpdateCheck, VersionFileDecidesBetweenUpToDateNewerAndPatch)
{
    const QString patch = QStringLiteral("A critical patch update for your version (1.7.0) is available\nWould you like to download it?");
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
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath, r.body);
        startCheck(false);
        waitForEnd();
        EXPECT_EQ(status(), r.status);
        EXPECT_EQ(buttons(), r.buttons);
        EXPECT_EQ(dialog->downloadUrl(), r.offered ? Installer : QString());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(finished->count(), 0);
    }
}

TEST_F(UpdateCheck, UnusableVersionFilesChangeNothingOrOnlyOfferOk)
{
    const struct Row {
        const char *name;
        QByteArray body;
        QDialogButtonBox::StandardButtons buttons;
    } rows[] = {
        // Not JSON: logged, and OK ends the dialog.
        {"an HTML page", "<html><body>Service moved</body></html>", QDialogButtonBox::Ok},
        {"an empty body", "", QDialogButtonBox::Ok},
        {"a lower-case link is no redirect",
         "<html><a href=\"" + VersionFileServer::InfoPath.toUtf8() + "\">moved</a></html>", QDialogButtonBox::Ok},
        // JSON without a usable release: the dialog stays as it was.
        {"no win64 entry", "{\"mac\": {\"ver\": \"9.9.9\", \"file\": \"https://127.0.0.1:9/a.dmg\"}}", QDialogButtonBox::Cancel},
        {"win64 not an object", versionFile("\"1.8.0\""), QDialogButtonBox::Cancel},
        {"ver a number", versionFile("{\"ver\": 1.8, \"file\": \"https://127.0.0.1:9/a.exe\"}"), QDialogButtonBox::Cancel},
        {"no file", versionFile("{\"ver\": \"1.8.0\"}"), QDialogButtonBox::Cancel},
        {"an array", "[1, 2]", QDialogButtonBox::Cancel},
        // The installer goes to the browser, so only a web address is offered.
        {"installer on a local path", versionFile("{\"ver\": \"1.8.0\", \"file\": \"file:///tmp/Setup.exe\"}"),
         QDialogButtonBox::Cancel},
        {"installer without a host", versionFile("{\"ver\": \"1.8.0\", \"file\": \"Setup.exe\"}"), QDialogButtonBox::Cancel},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath, r.body);
        startCheck(false);
        waitForEnd();
        EXPECT_EQ(server.requested, QStringList{VersionFileServer::InfoPath}) << "fetched once, nothing followed";
        EXPECT_EQ(status(), Checking);
        EXPECT_EQ(buttons(), r.buttons);
        EXPECT_TRUE(dialog->downloadUrl().isEmpty());
    }
}

TEST_F(UpdateCheck, UpperCaseRedirectPageIsFollowed)
{
    const QString moved = QStringLiteral("/mirror/Release.json");
    const struct Row {
        const char *name;
        QString link;
    } rows[] = {
        {"absolute link", server.address() + moved},
        {"link relative to the server", moved},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.requested.clear();
        server.serve(VersionFileServer::InfoPath,
                     "<HTML><BODY>Moved <A HREF=\"" + r.link.toUtf8() + "\">here</A></BODY></HTML>");
        server.serve(moved, release("1.8.0", "0"));
        startCheck(false);
        waitForEnd(2);
        EXPECT_EQ(server.requested, (QStringList{VersionFileServer::InfoPath, moved}));
        EXPECT_EQ(buttons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
        EXPECT_EQ(dialog->downloadUrl(), Installer);
    }
}

TEST_F(UpdateCheck, RedirectPagesThatNeverEndAreGivenUp)
{
    server.serve(VersionFileServer::InfoPath,
                 "<HTML><A HREF=\"" + server.address().toUtf8() + VersionFileServer::InfoPath.toUtf8() + "\">again</A></HTML>");
    startCheck(false);
    waitForEnd(6);
    QTest::qWait(200);
    EXPECT_EQ(server.requested.size(), 6) << "the page and five redirects";
    EXPECT_EQ(status(), Checking);
    EXPECT_EQ(buttons(), QDialogButtonBox::Ok);
}

TEST_F(UpdateCheck, NetworkFailuresAreShownWithTheReason)
{
    server.closeOn(VersionFileServer::InfoPath);
    startCheck(false);
    waitForEnd();
    const QString prefix = QStringLiteral("A network error occurred: ");
    EXPECT_TRUE(status().startsWith(prefix)) << status().toStdString();
    EXPECT_GT(status().size(), prefix.size()) << "the network layer's reason follows";
    EXPECT_EQ(buttons(), QDialogButtonBox::Ok);
    EXPECT_TRUE(dialog->downloadUrl().isEmpty());

    // A missing file is a failure of the transfer too, not a version file.
    server.requested.clear();
    dialog->download(server.address() + QStringLiteral("/elsewhere/none.json"));
    waitForEnd();
    EXPECT_TRUE(status().startsWith(prefix)) << status().toStdString();
    EXPECT_EQ(buttons(), QDialogButtonBox::Ok);
    EXPECT_EQ(finished->count(), 0) << "a shown check waits for OK";
}

TEST_F(UpdateCheck, AutomaticCheckShowsOnlyAnOffer)
{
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
        QTest::qWait(50);
        EXPECT_EQ(dialog->isVisible(), r.shown);
        EXPECT_EQ(shows.shows, r.shown ? 1 : 0);
        // Without an offer the hidden dialog ends once, so the window can delete it.
        EXPECT_EQ(ended.count(), r.shown ? 0 : 1);
        if (!r.shown)
            EXPECT_EQ(ended.first().first().toInt(), int(QDialog::Accepted));
        dialog.reset();
    }
}

TEST_F(UpdateCheck, AcceptingAnOfferHandsTheInstallerToTheBrowser)
{
    server.serve(VersionFileServer::InfoPath, release("1.8.0", "0"));
    startCheck(false);
    waitForEnd();
    click(QDialogButtonBox::Yes);
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first(), QUrl(Installer));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Check version"));
    EXPECT_EQ(script.questions().first().text,
              QStringLiteral("The download will be handled by your browser. Please quit Zentrel and run the installer "
                             "when the download completes."));
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(finished->first().first().toInt(), int(QDialog::Accepted));
}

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
        ASSERT_EQ(finished->count(), 1);
        EXPECT_EQ(finished->first().first().toInt(), r.result);
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_TRUE(urls.opened.isEmpty());
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(UpdateCheck, CancelWhileDownloadingEndsWithTheDialog)
{
    server.hangOn(VersionFileServer::InfoPath);
    startCheck(false);
    for (int i = 0; i < 500 && server.requested.isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(server.requested.size(), 1);
    click(QDialogButtonBox::Cancel);
    ASSERT_EQ(finished->count(), 1);
    EXPECT_EQ(finished->first().first().toInt(), int(QDialog::Rejected));
    QPointer<QNetworkAccessManager> manager = dialog->findChild<QNetworkAccessManager *>();
    ASSERT_FALSE(manager.isNull()) << "still downloading";
    dialog.reset();
    EXPECT_TRUE(manager.isNull());
    QTest::qWait(50);
    EXPECT_TRUE(urls.opened.isEmpty());
}
