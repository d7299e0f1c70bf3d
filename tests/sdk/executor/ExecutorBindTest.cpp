// Binding a network card, its address changes, the state accessors and the offline download.
#include "ExecutorFixture.h"
#include "card/GpoPar.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

using Bytes = ScriptedTransfer::Bytes;

class ExecutorNetwork : public ExecutorTest
{
protected:
    void SetUp() override
    {
        ExecutorTest::SetUp();
        udp = std::make_unique<ScriptedTransfer>(COMM_UDP);
        exec->setTransfer(udp.get());
        DevPar &card = exec->card();
        card.mac = "00-1a-2B-3c-4d-5e";
        card.hostIp = "127.0.0.1";
        card.ip = "127.0.0.2";
        card.mask = "255.255.255.0";
        card.gateway = "127.0.0.254";
    }

    void TearDown() override
    {
        exec.reset();
        udp.reset();
        ExecutorTest::TearDown();
    }

    std::unique_ptr<ScriptedTransfer> udp;
};

TEST_F(ExecutorNetwork, BindPacket)
{
    EXPECT_FALSE(exec->isBind());
    ASSERT_TRUE(exec->setBind(true));
    ASSERT_EQ(udp->commands().size(), 1u);
    EXPECT_EQ(udp->commands()[0], (Bytes{0xF0, 0xFA, 0x01, 0x00, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 127, 0, 0, 1,
                                         127, 0, 0, 2}));
    EXPECT_EQ(exec->card().bindIp, "127.0.0.1");
    EXPECT_TRUE(exec->card().bound);
    EXPECT_TRUE(exec->isBindByMe());
    // Bound already: nothing more is sent.
    EXPECT_TRUE(exec->setBind(true));
    EXPECT_EQ(countMatching(".*Executor::setBind repeat bind"), 1);
    EXPECT_EQ(udp->commands().size(), 1u);

    ASSERT_TRUE(exec->setBind(false));
    EXPECT_EQ(udp->commands()[1][2], 0x00);
    EXPECT_EQ(exec->card().bindIp, "");
    EXPECT_FALSE(exec->card().bound);

    exec->setProtocolVersion(7);
    ASSERT_TRUE(exec->setBind(true));
    EXPECT_EQ(udp->commands()[2].size(), 14u);
}

TEST_F(ExecutorNetwork, BindRefusals)
{
    exec->card().bound = true;
    exec->card().bindIp = "127.0.0.9";
    EXPECT_FALSE(exec->setBind(false));
    EXPECT_EQ(countMatching(".*Executor::setBind unbind fail not BindByMe"), 1);
    EXPECT_FALSE(exec->setIPAddr("127.0.0.3"));
    EXPECT_FALSE(exec->setMacAddr("00-00-00-00-00-01"));
    EXPECT_FALSE(exec->setStartMark());
    EXPECT_FALSE(exec->setStopMark());
    EXPECT_EQ(countMatching(".*Executor::setStartMark fail not BindByMe"), 1);
    EXPECT_TRUE(udp->commands().empty());
    EXPECT_TRUE(exec->probed.empty());

    // Texts that are no address send nothing.
    exec->card().bound = false;
    const char *const macs[] = {"00-1a-2b-3c-4d", "00-1a-2b-3c-4d-5e-6f", "00:1a:2b:3c:4d:5e", "zz-1a-2b-3c-4d-5e",
                                "00-1a-2b-3c-4d-5e "};
    for (const char *mac : macs) {
        SCOPED_TRACE(mac);
        exec->card().mac = mac;
        EXPECT_FALSE(exec->setBind(true));
    }
    exec->card().mac = "00-1a-2b-3c-4d-5e";
    exec->card().hostIp = "127.0.0";
    EXPECT_FALSE(exec->setBind(true));
    exec->card().hostIp = "127.0.0.1";
    exec->card().ip = "127.0.0.300";
    EXPECT_FALSE(exec->setBind(true));
    EXPECT_TRUE(udp->commands().empty());
    EXPECT_FALSE(exec->card().bound);
}

TEST_F(ExecutorNetwork, UnboundCardSendsNoList)
{
    exec->stopRunFlag() = false;
    exec->setBufferSize(2880);
    exec->sendMoveToAbs({1, 1}, 1, 0);
    EXPECT_FALSE(exec->exeCurCmd(false));
    EXPECT_EQ(countMatching(".*Executor::exeCurCmd not bind"), 1);
    EXPECT_TRUE(udp->chunks().empty());
    EXPECT_EQ(exec->queued().count(), 1);
}

TEST_F(ExecutorNetwork, UnInitReleasesTheBindingAndCloses)
{
    ASSERT_TRUE(exec->setBind(true));
    EXPECT_TRUE(exec->unInit());
    ASSERT_EQ(udp->commands().size(), 2u);
    EXPECT_EQ(udp->commands()[1][2], 0x00);
    EXPECT_EQ(udp->closes(), 1);
    EXPECT_FALSE(exec->isEnable());
    // Nothing is queued on an executor that was shut down.
    exec->sendMoveToAbs({1, 1}, 1, 0);
    EXPECT_EQ(exec->queued().count(), 0);
}

TEST_F(ExecutorNetwork, UsbAndTcpNeedNoBinding)
{
    for (CommType type : {COMM_USB, COMM_TCP}) {
        SCOPED_TRACE(type);
        ScriptedTransfer t(type);
        exec->setTransfer(&t);
        EXPECT_TRUE(exec->isBind());
        EXPECT_TRUE(exec->isBindByMe());
        EXPECT_TRUE(exec->setBind(true));
        EXPECT_TRUE(exec->setBind(false));
        EXPECT_TRUE(t.commands().empty());
        exec->setTransfer(udp.get());
    }
}

TEST_F(ExecutorNetwork, AddressChanges)
{
    ASSERT_TRUE(exec->setBind(true));
    udp->clearRecord();
    exec->busyAddress = inet_addr("127.0.0.7");
    EXPECT_FALSE(exec->setIPAddr("127.0.0.7"));
    EXPECT_EQ(countMatching(".*Executor::setIPAddr fail 目标IP:127\\.0\\.0\\.7存在"), 1);
    EXPECT_TRUE(udp->commands().empty());
    EXPECT_EQ(exec->card().ip, "127.0.0.2");

    ASSERT_TRUE(exec->setIPAddr("127.0.0.8"));
    ASSERT_EQ(udp->commands().size(), 1u);
    EXPECT_EQ(udp->commands()[0], (Bytes{0xF0, 0x10, 0, 0, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 127, 0, 0, 8, 255,
                                         255, 255, 0, 127, 0, 0, 254}));
    EXPECT_EQ(exec->card().ip, "127.0.0.8");
    EXPECT_FALSE(exec->setIPAddr("127.0.0.800"));
    EXPECT_EQ(udp->commands().size(), 1u);

    ASSERT_TRUE(exec->setMacAddr("00-1a-2b-3c-4d-5f"));
    EXPECT_EQ(udp->commands()[1], (Bytes{0xF0, 0x11, 0, 0, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x00, 0x1A, 0x2B,
                                         0x3C, 0x4D, 0x5F}));
    EXPECT_EQ(exec->card().mac, "00-1a-2b-3c-4d-5f");
    EXPECT_FALSE(exec->setMacAddr("00-1a-2b"));
    EXPECT_EQ(udp->commands().size(), 2u);

    udp->withhold(0xF010, 1);
    EXPECT_FALSE(exec->setIPAddr("127.0.0.9"));
    EXPECT_EQ(exec->card().ip, "127.0.0.8");
}

TEST_F(ExecutorTest, GpoShortcuts)
{
    start();
    GpoPar gpo;
    gpo.index = 4;
    gpo.bLevel = true;
    gpo.outTime = 0;
    EXPECT_FALSE(exec->setGpoPar(gpo));
    exec->sendGpoPar(gpo);
    EXPECT_TRUE(listCommands().empty());
    gpo.bEnable = true;
    EXPECT_TRUE(exec->setGpoPar(gpo));
    exec->sendGpoPar(gpo);
    EXPECT_EQ(board->commands().back(), (Bytes{0x01, 0x11, 0x04, 0, 0, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(listCommands(), (std::vector<Bytes>{{0x2F, 0x82, 0x04, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0}}));
}

class ExecutorOffline : public ExecutorTest
{
protected:
    // n list commands collected for the board's memory.
    void collect(int n)
    {
        // A board with room in its cache and a free flash.
        board->answer(0x0101, stateReply(0x28));
        exec->setOfflineMode(true);
        for (int i = 0; i < n; ++i)
            exec->sendMoveToAbs({i, i}, 1, 0);
    }

    std::vector<Bytes> pageWrites()
    {
        std::vector<Bytes> out;
        for (const Bytes &cmd : board->commands())
            if (cmd[0] == 0x01 && cmd[1] == 0x13)
                out.push_back(cmd);
        return out;
    }
};

TEST_F(ExecutorOffline, DownloadInPages)
{
    start();
    collect(25);
    EXPECT_TRUE(board->chunks().empty());
    EXPECT_EQ(exec->offlineQueued().totalBytes(), 300u);
    SdkError err = SdkError_Ok;
    ASSERT_TRUE(exec->OfflineDownload(err));
    EXPECT_EQ(err, SdkError_Ok);
    const std::vector<std::uint16_t> codes = board->codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 0x0115);
    EXPECT_EQ(board->commands()[0], (Bytes{0x01, 0x15, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<Bytes> pages = pageWrites();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0][5], 0x00);
    EXPECT_EQ(Bytes(pages[0].begin() + 12, pages[0].begin() + 24), (Bytes{0x02, 0x41, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The second page: offset 256, 44 data bytes, then 212 bytes of 0xFF.
    EXPECT_EQ(Bytes(pages[1].begin() + 2, pages[1].begin() + 6), (Bytes{0x02, 0x00, 0x01, 0x00}));
    EXPECT_EQ(pages[1][12 + 43], 0x00);
    EXPECT_EQ(pages[1][12 + 44], 0xFF);
    EXPECT_EQ(pages[1][12 + 255], 0xFF);
    EXPECT_EQ(exec->offlineQueued().count(), 0);
}

TEST_F(ExecutorOffline, VersionSevenAppendsAnEndMark)
{
    start();
    exec->setProtocolVersion(7);
    collect(25);
    SdkError err = SdkError_Ok;
    ASSERT_TRUE(exec->OfflineDownload(err));
    const std::vector<Bytes> pages = pageWrites();
    ASSERT_EQ(pages.size(), 2u);
    // 300 data bytes and 24 of 0xFF make 324: 68 on the second page.
    EXPECT_EQ(pages[1][12 + 43], 0x00);
    EXPECT_EQ(pages[1][12 + 44], 0xFF);
}

TEST_F(ExecutorOffline, RefusedDownloads)
{
    start();
    SdkError err = SdkError_Ok;
    EXPECT_FALSE(exec->OfflineDownload(err));
    EXPECT_EQ(err, 0x500000u);
    exec->setOfflineMode(true);
    EXPECT_FALSE(exec->OfflineDownload(err));
    EXPECT_EQ(err, 0x500004u);
    EXPECT_EQ(countMatching(".*Executor::OfflineDownload no data to download"), 1);
    exec->setSRamMaxSize(24);
    for (int i = 0; i < 3; ++i)
        exec->sendMoveToAbs({i, i}, 1, 0);
    EXPECT_EQ(exec->offlineQueued().count(), 2);
    EXPECT_TRUE(board->commands().empty());
}

TEST_F(ExecutorOffline, FlashThatStaysBusyEndsTheDownload)
{
    start();
    collect(2);
    board->answer(0x0101, stateReply(0x68));
    SdkError err = SdkError_Ok;
    EXPECT_FALSE(exec->OfflineDownload(err));
    EXPECT_EQ(err, SdkError_Timeout);
    EXPECT_EQ(exec->slept, Executor::kFlashWaitLimitMs);
    EXPECT_EQ(countMatching(".*Executor::OfflineDownload flash still busy after 10000 ms"), 1);
    EXPECT_TRUE(pageWrites().empty());
}

TEST_F(ExecutorOffline, DocumentIndexBeforeOfflineMode)
{
    start();
    ASSERT_TRUE(exec->docAddr().empty());
    exec->setOfflineDocIndex(9);
    ASSERT_EQ(exec->docAddr().size(), 8u);
    EXPECT_EQ(exec->docAddr()[1], 0u);

    collect(3);
    exec->setOfflineDocIndex(2);
    EXPECT_EQ(exec->docAddr()[2], 36u);
    exec->info().offlineCmdWide = 1;
    std::uint32_t size = 0;
    exec->getOfflineCmdSize(size);
    EXPECT_EQ(size, 48u);

    // The document table gets the addresses at download time.
    exec->sendOfflineParam({});
    exec->docAddr()[2] = 0x200;
    exec->docAddr()[3] = 0x400;
    SdkError err = SdkError_Ok;
    ASSERT_TRUE(exec->OfflineDownload(err));
    ASSERT_EQ(pageWrites().size(), 1u);
    const Bytes page = pageWrites()[0];
    // Commands 3 to 6 are the table; 0x0261 carries documents 2 and 3.
    const std::size_t at = 12 + 4 * 12;
    EXPECT_EQ(Bytes(page.begin() + at, page.begin() + at + 12),
              (Bytes{0x02, 0x61, 0, 0x00, 0x01, 0x00, 0, 0x00, 0x02, 0x00, 0, 0}));
}
