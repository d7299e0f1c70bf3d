// The scanning offsets of Device Settings in the real window, written to a Ruida controller played
// on 127.0.0.1 and checked at the memory writes it receives.
#include "DeviceWindowFixture.h"

#include "DeviceSettingsDialog.h"
#include "DspNumbers.h"
#include "NextModal.h"
#include "ProtocolDescriptor.h"
#include "ProtocolPrompter_Dialogs.h"
#include "Protocol_Ruida.h"
#include "RuidaTestPeer.h"
#include "ScriptedPeers.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

quint16 offsetsPeerPort = 0;
quint16 offsetsLocalPort = 0;

class OffsetsRuida : public Protocol_Ruida
{
public:
    OffsetsRuida()
    {
        localUdpPort = offsetsLocalPort;
        controllerUdpPort = offsetsPeerPort;
        networkTimeout = 3000;
    }
};

const ProtocolDescriptor offsetsRuidaType(QStringLiteral("Ruida Offsets Window"), QString(), 2, 2,
                                          []() -> Protocol * { return new OffsetsRuida; });

class ScanOffsetsWindow : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        ProtocolPrompter::Install(&prompter);
        peer.setMemory(0x057E, 0x65000000);
        peer.setMemory(0x0026, 600000);
        peer.setMemory(0x0036, 400000);
        peer.setMemory(0x0544, 0x77885500); // a controller that keeps a table, empty
        peer.start();
        offsetsPeerPort = peer.boundPort();
        offsetsLocalPort = freeUdpPort();
    }
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        ProtocolPrompter::Install(nullptr);
        peer.stop();
    }
    // (address, value) of every memory write the controller received since mark.
    QVector<QPair<int, qint32>> writesSince(int mark)
    {
        QVector<QPair<int, qint32>> out;
        const QVector<QByteArray> all = peer.payloads();
        for (int i = mark; i < all.size(); ++i) {
            const QByteArray &p = all[i];
            if (p.size() == 14 && uint8_t(p.at(0)) == 0xDA && p.at(1) == 0x01) {
                qint32 v = 0;
                dspDecodeNumber35(p, 4, v);
                out.append({(uint8_t(p.at(2)) << 8) | uint8_t(p.at(3)), v});
            }
        }
        return out;
    }

    RuidaTestPeer peer{0, 0x88};
    ProtocolPrompter_Dialogs prompter;
};

} // namespace

// Write in the dialog hands the table to the controller: taken, nothing is said; refused, the
// dialog says so (it said nothing, as if the write had succeeded).
TEST_F(ScanOffsetsWindow, AWriteTheControllerRefusesIsSaid)
{
    addDevice(QStringLiteral("Ruida Offsets Window"), QStringLiteral("Shop Ruida"), 2);
    ASSERT_TRUE(chooseDevice(QStringLiteral("Shop Ruida")));
    ASSERT_NE(CurrentDevice, nullptr);
    // The protocol learns that the controller keeps a table as it starts, after the choice.
    QTRY_VERIFY_WITH_TIMEOUT(CurrentProtocol && CurrentProtocol->HasScanOffsetTable(), 10000);
    // 100 mm/s: -0.05 mm line shift and 0.124 mm start, -50 and 124 µm in one word.
    CurrentDevice->ReverseIntervals = {{100.0f, -0.05f, 0.124f}};
    const qint32 shifts = qint32(0xFFCE007C);
    struct Row
    {
        const char *name;
        bool refuse;
        QVector<QPair<int, qint32>> writes;
        bool said;
    } rows[] = {
        {"taken", false, {{0x0544, 0x77885501}, {0x0545, 100000}, {0x0555, shifts}, {0x0207, 0}, {0x020B, 0}}, false},
        // The first write is refused and ends the operation.
        {"refused", true, {{0x0544, 0x77885501}}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        peer.refuseWrites = row.refuse;
        const int questions = script.questions().size();
        bool offered = false;
        int mark = 0;
        onNextModal<DeviceSettingsDialog>([&](DeviceSettingsDialog *d) {
            auto *write = d->findChild<QPushButton *>(QStringLiteral("pbWriteOffsets"));
            offered = write && !write->isHidden();
            mark = peer.payloads().size();
            if (offered)
                write->click();
            d->reject();
        });
        child<QAction>("actionDevice_Settings")->trigger();
        ASSERT_TRUE(offered) << "a controller that keeps a table offers Write";
        EXPECT_EQ(writesSince(mark), row.writes);
        ASSERT_EQ(script.questions().size(), questions + (row.said ? 1 : 0));
        if (row.said) {
            EXPECT_EQ(script.questions().last().title, QLatin1String("Write Scanning Offsets"));
            EXPECT_EQ(script.questions().last().text,
                      QLatin1String("The scanning offsets could not be written to the controller."));
        }
    }
}

// Read in the dialog takes the controller's table into the list; a read the controller leaves
// unanswered says so and keeps the list as it was (it said nothing, as if there were no table).
TEST_F(ScanOffsetsWindow, AReadTheControllerLeavesUnansweredIsSaid)
{
    // One entry on the controller: 100 mm/s, -0.05 mm line shift, 0.124 mm start.
    peer.setMemory(0x0544, 0x77885501);
    peer.setMemory(0x0545, 100000);
    peer.setMemory(0x0555, qint32(0xFFCE007C));
    addDevice(QStringLiteral("Ruida Offsets Window"), QStringLiteral("Shop Ruida"), 2);
    ASSERT_TRUE(chooseDevice(QStringLiteral("Shop Ruida")));
    ASSERT_NE(CurrentDevice, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(CurrentProtocol && CurrentProtocol->HasScanOffsetTable(), 10000);
    // The profile's own table, which a failed read must leave in the list.
    CurrentDevice->ReverseIntervals = {{50.0f, 0.01f, 0.02f}, {200.0f, 0.03f, 0.04f}};
    struct Row
    {
        const char *name;
        bool silent;
        QStringList speeds; // the list's first column after Read
        bool said;
    } rows[] = {
        {"answered", false, {QStringLiteral("100.0")}, false},
        {"unanswered", true, {QStringLiteral("50.0"), QStringLiteral("200.0")}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int questions = script.questions().size();
        bool offered = false;
        QStringList shown;
        onNextModal<DeviceSettingsDialog>([&](DeviceSettingsDialog *d) {
            auto *read = d->findChild<QPushButton *>(QStringLiteral("pbReadOffsets"));
            offered = read && !read->isHidden();
            // Silent once the dialog has found the table, as a controller that stops answering.
            peer.withholdReplies = row.silent;
            if (offered)
                read->click();
            if (auto *list = d->findChild<QTreeWidget *>(QStringLiteral("twScanOffset")))
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    shown << list->topLevelItem(i)->text(0);
            d->reject();
        });
        child<QAction>("actionDevice_Settings")->trigger();
        ASSERT_TRUE(offered) << "a controller that keeps a table offers Read";
        EXPECT_EQ(shown, row.speeds);
        ASSERT_EQ(script.questions().size(), questions + (row.said ? 1 : 0));
        if (row.said) {
            EXPECT_EQ(script.questions().last().title, QLatin1String("Read Scanning Offsets"));
            EXPECT_EQ(script.questions().last().text,
                      QLatin1String("The scanning offsets could not be read from the controller."));
        }
    }
    peer.withholdReplies = false;
}
