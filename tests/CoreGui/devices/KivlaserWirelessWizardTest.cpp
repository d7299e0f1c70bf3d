// The Wi-Fi module search: the sweep of the local /24 (here 127.0.0.0/24 through the seams), the
// module prefixes read from the neighbour table, and the firmware page of the chosen module.
#include "KivlaserWirelessWizard.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the wizard without a network. The seams capture this and write into the rig's fields;
// wizard is declared last and so destroyed first, while those fields still exist.
struct WirelessRig
{
    explicit WirelessRig(QByteArray table = {}, bool slowPings = false) : listing(std::move(table))
    {
        KivlaserWirelessWizard::Seams seams;
        // The address is a number with the first part in the highest byte: 0x7F is 127, and the
        // lowest byte is host 1.
        seams.localAddress = [] { return quint32(0x7F000001); }; // 127.0.0.1
        // Reads the field when called, so the neighbour table is the one held at that time.
        seams.neighbourSource = [this] { return listing; };
        seams.startPing = [this, slowPings](const QString &address) -> QProcess * {
            pinged.append(address);
            if (!slowPings)
                return nullptr; // counts as finished at once
            // A process that sleeps for 30 seconds outlasts the few ticks of a test and therefore
            // stays counted as pending.
            auto *p = new QProcess;
            p->start(QStringLiteral("sleep"), {QStringLiteral("30")});
            return p;
        };
        seams.openUrl = [this](const QUrl &url) { opened.append(url); };
        wizard = std::make_unique<KivlaserWirelessWizard>(nullptr, seams);
        wizard->show();
    }
    // One step of the sweep, as the timer would run it.
    void tick()
    {
        // Hands the wizard a timer event with its own timer id, so a step runs at once and the
        // test does not depend on the clock.
        QTimerEvent event(wizard->scanTimerId());
        QCoreApplication::sendEvent(wizard.get(), &event);
    }
    void sweep()
    {
        // A timer id of 0 means that the sweep has ended. At ten hosts a tick, 256 hosts need 26
        // ticks, so the limit of 100 leaves room and still ends the loop if the timer never stops.
        for (int i = 0; i < 100 && wizard->scanTimerId() != 0; ++i)
            tick();
    }
    QListWidget *list() { return wizard->findChild<QListWidget *>(QStringLiteral("lwList")); }
    QPushButton *button(const char *name) { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    QStringList entries()
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }

    QByteArray listing;
    QStringList pinged;
    QList<QUrl> opened;
    std::unique_ptr<KivlaserWirelessWizard> wizard;
};

} // namespace

TEST(KivlaserWireless, ModulePrefixesCompareWholeBytes)
{
    // The parts compare as hexadecimal numbers, so "a" equals "0a" and "9" equals "09". Comparing
    // text would let the prefix "b8:f0:9" take in "b8:f0:9a" as well. Too few parts or a part that
    // is no number gives false.
    const struct
    {
        const char *mac;
        bool module;
    } cases[] = {
        {"24:0a:c4:11:22:33", true},
        {"24:a:c4:11:22:33", true},
        {"b8:f0:09:00:00:01", true},
        {"b8:f0:9:0:0:1", true},
        {"b8:f0:9a:00:00:01", false}, // another maker's third byte, not 09
        {"b8:f0:9f:00:00:01", false},
        {"e0:98:61:00:00:01", false},
        {"fc:f5:c4:ff:ff:ff", true},
        {"00:11:22:33:44:55", false},
        {"24:0a", false},
        {"zz:0a:c4:11:22:33", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KivlaserWirelessWizard::isModuleMac(QLatin1String(c.mac)), c.module) << c.mac;
}

TEST(KivlaserWireless, TheNeighbourListingGivesTheModules)
{
    const QByteArray listing =
        "Interface: 127.0.0.1 --- 0x4\n"                 // an address without a MAC
        "  127.0.0.20          24-0A-C4-01-02-03     dynamic\n" // dashes and capitals
        "127.0.0.21 b8:f0:9:1:2:3\n"
        "127.0.0.22 b8:f0:9a:1:2:3\n"
        "127.0.0.23 (incomplete)\n"
        "127.0.0.20 24:0a:c4:01:02:03\n";                 // the same module on another interface
    // The result keeps the order of the listing and repeats an address that is listed twice. The
    // line with 9a as third byte, the one marked incomplete and the one without a MAC are left
    // out.
    EXPECT_EQ(KivlaserWirelessWizard::moduleAddresses(listing),
              (QStringList{QStringLiteral("127.0.0.20"), QStringLiteral("127.0.0.21"), QStringLiteral("127.0.0.20")}));
}

TEST(KivlaserWireless, TheSweepCoversTheSubnetAndListsWhatItFound)
{
    // One module and one stranger: both are in the neighbour table, but only the first may reach
    // the list.
    WirelessRig rig("127.0.0.20 24:0a:c4:01:02:03\n127.0.0.30 00:11:22:33:44:55\n");
    EXPECT_EQ(rig.wizard->windowTitle(), QStringLiteral("Kivlaser WiFi scanner"));
    EXPECT_EQ(rig.wizard->scanTimerId(), 0);
    rig.wizard->next(); // entering page 1 starts the sweep
    // sweep() would do nothing with an id of 0, so a sweep that did not start has to stop the test
    // here.
    ASSERT_NE(rig.wizard->scanTimerId(), 0);
    rig.sweep();
    EXPECT_EQ(rig.wizard->scanTimerId(), 0);
    // The whole last byte is covered, 0 to 255, including the rig's own address.
    ASSERT_EQ(rig.pinged.size(), 256);
    EXPECT_EQ(rig.pinged.first(), QStringLiteral("127.0.0.0"));
    EXPECT_EQ(rig.pinged.last(), QStringLiteral("127.0.0.255"));
    for (const QString &a : rig.pinged)
        ASSERT_TRUE(a.startsWith(QLatin1String("127.0.0."))) << a.toStdString();
    EXPECT_EQ(rig.entries(), QStringList{QStringLiteral("127.0.0.20")});

    // The list has an entry but no selection yet, and the button follows the selection.
    EXPECT_FALSE(rig.button("pbUpdate")->isEnabled());
    rig.list()->setCurrentRow(0);
    ASSERT_TRUE(rig.button("pbUpdate")->isEnabled());
    rig.button("pbUpdate")->click();
    EXPECT_EQ(rig.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.20/firmware"))});
}

TEST(KivlaserWireless, NothingFoundOpensNoPage)
{
    WirelessRig rig;
    rig.wizard->next();
    rig.sweep();
    EXPECT_EQ(rig.entries(), QStringList{QStringLiteral("(none found)")});
    // The placeholder is an ordinary row that can be selected, so the button has to tell it from
    // an address.
    rig.list()->setCurrentRow(0);
    EXPECT_FALSE(rig.button("pbUpdate")->isEnabled());
    rig.button("pbUpdate")->click();
    EXPECT_TRUE(rig.opened.isEmpty());
}

TEST(KivlaserWireless, ScanAgainRestartsWithoutASecondTimerAndPingsStayBounded)
{
    WirelessRig rig({}, true);
    rig.wizard->next();
    const int timer = rig.wizard->scanTimerId();
    // Eight ticks at ten hosts each would reach 80 addresses. As no ping finishes, the sweep has
    // to stop at MaxPings and start no more.
    for (int i = 0; i < 8; ++i)
        rig.tick();
    EXPECT_LE(rig.wizard->pendingPings(), KivlaserWirelessWizard::MaxPings);
    EXPECT_EQ(rig.pinged.size(), KivlaserWirelessWizard::MaxPings);
    // The timer is still running here; keeping its id shows that the scan was restarted without
    // starting another timer.
    rig.button("pbRescan")->click();
    EXPECT_EQ(rig.wizard->scanTimerId(), timer);
    // The destructor ends the sleeping pings.
}

TEST(KivlaserWireless, RescanAndReturningToTheScanPageStartOverAtHostZero)
{
    WirelessRig rig;
    rig.wizard->next();
    const int timer = rig.wizard->scanTimerId();
    rig.tick();
    rig.tick();
    // Two ticks cover hosts 0 to 19, so the sweep is in the middle when the restarts below begin.
    ASSERT_EQ(rig.pinged.last(), QStringLiteral("127.0.0.19")) << "ten hosts a tick";
    struct Case
    {
        const char *name;
        std::function<void()> restart;
    };
    const Case cases[] = {
        {"Rescan", [&rig] { rig.button("pbRescan")->click(); }},
        {"back to the scanning page", [&rig] {
             rig.wizard->back();
             rig.wizard->next();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.restart();
        EXPECT_EQ(rig.wizard->scanTimerId(), timer) << "no second timer";
        // Cleared after the restart, so the first entry is the first host of the next tick. A
        // sweep that merely went on would show a later host.
        rig.pinged.clear();
        rig.tick();
        ASSERT_FALSE(rig.pinged.isEmpty());
        EXPECT_EQ(rig.pinged.first(), QStringLiteral("127.0.0.0"));
    }
}
