#include "DspPacketTransfer.h"
#include "DspTransferProgress.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_Dummy.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace {

struct Lines : ProtocolMsgCallback
{
    void PostMessage(const QString &text, int) override { lines << text; }
    QStringList lines;
};

// What the user interface would see of one transfer.
struct Watch
{
    explicit Watch(DspTransferProgress &progress)
    {
        QObject::connect(&progress, &DspTransferProgress::transferProgressOpened, &progress,
                         [this](int, const QString &label, bool) {
                             ++opened;
                             labels << label;
                         });
        QObject::connect(&progress, &DspTransferProgress::transferProgressChanged, &progress,
                         [this](int value, const QString &label) {
                             if (value >= 0)
                                 values << value;
                             if (!label.isEmpty())
                                 labels << label;
                         });
        QObject::connect(&progress, &DspTransferProgress::transferProgressClosed, &progress,
                         [this] { ++closed; });
    }
    int opened = 0;
    int closed = 0;
    QVector<int> values;
    QStringList labels;
};

struct Rig
{
    Rig() { protocol.msgCallback = &lines; }
    Protocol_Dummy protocol;
    Lines lines;
    DspTransferProgress progress;
    float jobProgress = -1.0f;
    bool transferMode = false;
};

} // namespace

TEST(DspPacketTransfer, SendsEveryByteAndReportsAsItGoes)
{
    Rig rig;
    Watch watch(rig.progress);
    QVector<int> offsets;
    float progressSeen = -2.0f;
    bool modeSeen = false;
    {
        DspPacketTransfer transfer(rig.protocol, rig.progress, "Protocol", rig.jobProgress,
                                   rig.transferMode);
        // 300 packets of 10 bytes and a last one of 5.
        ASSERT_TRUE(transfer.Send(3005, 16, [&](int offset) {
            offsets << offset;
            modeSeen = rig.transferMode;
            progressSeen = rig.jobProgress;
            return qMin(10, 3005 - offset);
        }));
        EXPECT_TRUE(rig.transferMode) << "stays set until the caller is done";
        EXPECT_FLOAT_EQ(rig.jobProgress, 1.0f);
    }
    EXPECT_FALSE(rig.transferMode);
    EXPECT_EQ(rig.jobProgress, -1.0f);
    EXPECT_TRUE(modeSeen);
    EXPECT_GT(progressSeen, 0.99f);
    ASSERT_EQ(offsets.size(), 301);
    EXPECT_EQ(offsets.front(), 0);
    EXPECT_EQ(offsets.back(), 3000);
    EXPECT_EQ(watch.opened, 1);
    EXPECT_EQ(watch.closed, 1);
    EXPECT_EQ(watch.labels.value(0), QStringLiteral("Sending 2.93 Kb"));
    EXPECT_EQ(watch.labels.size(), 3) << "the label again after 128 and 256 packets";
    EXPECT_TRUE(watch.labels.value(1).startsWith(QStringLiteral("Sending 2.93457 Kb - ")));
    // A value every 16 packets, then the maximum when it closes.
    EXPECT_EQ(watch.values.size(), 301 / 16 + 1);
    EXPECT_EQ(watch.values.last(), 10000);
    ASSERT_EQ(rig.lines.lines.size(), 1);
    EXPECT_TRUE(rig.lines.lines.front().startsWith(QStringLiteral("File send successful: 2 Kb @ ")));
}

TEST(DspPacketTransfer, FailedPacketEndsTheTransferIdle)
{
    Rig rig;
    Watch watch(rig.progress);
    DspPacketTransfer transfer(rig.protocol, rig.progress, "Protocol", rig.jobProgress,
                               rig.transferMode);
    int calls = 0;
    EXPECT_FALSE(transfer.Send(1000, 16, [&](int) { return ++calls < 4 ? 100 : 0; }));
    EXPECT_EQ(calls, 4) << "nothing is sent after the failed packet";
    EXPECT_FALSE(rig.transferMode);
    EXPECT_EQ(rig.jobProgress, -1.0f);
    EXPECT_EQ(watch.closed, 1);
    EXPECT_EQ(rig.lines.lines, QStringList{QStringLiteral("File send failed")});
}

TEST(DspTransferProgress, ChangesAndClosingNeedAnOpenProgress)
{
    DspTransferProgress progress;
    Watch watch(progress);
    progress.SetProgress(5, QStringLiteral("ignored"));
    progress.CloseProgress();
    EXPECT_EQ(watch.closed, 0);
    EXPECT_TRUE(watch.values.isEmpty());
    progress.OpenProgress(200, QStringLiteral("Looking"), true);
    EXPECT_TRUE(progress.isOpen());
    progress.SetProgress(-1, QStringLiteral("Still looking"));
    progress.CloseProgress();
    progress.CloseProgress();
    EXPECT_FALSE(progress.isOpen());
    EXPECT_EQ(watch.closed, 1);
    EXPECT_EQ(watch.values, QVector<int>{200});
    EXPECT_EQ(watch.labels, (QStringList{QStringLiteral("Looking"), QStringLiteral("Still looking")}));
}
