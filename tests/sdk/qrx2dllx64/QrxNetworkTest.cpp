// Network cards on loopback: the simulated board answers the search, bind and address requests
// at 127.0.0.1; nothing leaves 127.0.0.0/8.
#include "QrxTestSupport.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

// The loopback network that also notes every address a datagram was meant for.
class RecordingNetEnv : public LoopbackNetEnv
{
public:
    // Notes the address before the base class maps it, so the list holds what the caller asked for
    // and not the result.
    std::string route(const std::string &address) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_targets.push_back(address);
        return LoopbackNetEnv::route(address);
    }
    std::vector<std::string> targets()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_targets;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_targets;
};

class QrxNetworkTest : public QrxTest
{
protected:
    // The order matters: the base installs a plain loopback environment, and the recording one
    // must replace it before startNetworkBoard(), which sets the card port on whatever env points
    // to. init_dll() follows once environment and board are in place.
    void SetUp() override
    {
        QrxTest::SetUp();
        recording = std::make_shared<RecordingNetEnv>();
        recording->setInterfaces({"127.0.0.1"});
        env = recording;
        NetEnv::install(env);
        startNetworkBoard();
        ASSERT_EQ(init_dll(), 0);
        // A card that is there answers within it on any load; a search always waits it out.
        ASSERT_EQ(eth_set_search_cards_timeout(2000), 0);
    }
    int search()
    {
        return eth_search_cards(networkOrder("127.0.0.1"), networkOrder("127.0.0.1"));
    }
    // The same object as env, kept under its own type so that tests can call targets().
    std::shared_ptr<RecordingNetEnv> recording;
};

TEST_F(QrxNetworkTest, ASearchListsTheCardAndAssignmentBindsAndOpensIt)
{
    ASSERT_EQ(search(), 1);
    EXPECT_EQ(eth_get_ip_search(0), static_cast<int>(networkOrder("127.0.0.1")));
    // One card was found, so index 1 is past the list and reads as 0. A listed card does not count
    // until it is assigned.
    EXPECT_EQ(eth_get_ip_search(1), 0);
    EXPECT_EQ(eth_count_cards(), 0);
    ASSERT_EQ(eth_assign_card(0, 3), 0);
    // Repeating the assignment gives 0x240001, while search index 1, which the list does not have,
    // gives 0x220000. The assigned network card shows in eth_count_cards() and leaves
    // count_cards() at 0.
    EXPECT_EQ(eth_assign_card(0, 3), 0x240001);
    EXPECT_EQ(eth_assign_card(1, 4), 0x220000);
    EXPECT_EQ(eth_count_cards(), 1);
    EXPECT_EQ(count_cards(), 0);
    EXPECT_EQ(boards[0].cards()[0].bindIp, "127.0.0.1");
    EXPECT_NE(qrx::boardOf(3), nullptr);
    EXPECT_EQ(eth_get_ip(3), static_cast<int>(networkOrder("127.0.0.1")));
    EXPECT_EQ(eth_get_ip(9), 0);
    // The open card runs a list over UDP.
    ASSERT_EQ(select_card(3), 0);
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(long_delay(5), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    // Drops what the board recorded so far, so the single command awaited below comes from this
    // run.
    boards[0].clearRecords();
    ASSERT_EQ(execute_list(1), 0);
    EXPECT_TRUE(waitUntil([this] { return listCommands().size() == 1; }));
    ASSERT_EQ(eth_remove_card(3), 0);
    EXPECT_FALSE(qrx::assigned(3));
    EXPECT_EQ(boards[0].cards()[0].bindIp, "0.0.0.0");
    EXPECT_EQ(eth_remove_card(3), 0x220000);
}

TEST_F(QrxNetworkTest, AssigningByAddressFindsOnlyAListedCard)
{
    ASSERT_EQ(search(), 1);
    EXPECT_EQ(eth_assign_card_ip(networkOrder("127.0.0.9"), 1), 0x220000);
    EXPECT_FALSE(qrx::assigned(1));
    ASSERT_EQ(eth_assign_card_ip(networkOrder("127.0.0.1"), 1), 0);
    EXPECT_EQ(eth_assign_card_ip(networkOrder("127.0.0.1"), 1), 0x240001);
    EXPECT_TRUE(qrx::assigned(1));
}

TEST_F(QrxNetworkTest, ARefusedBindAssignsNothing)
{
    ASSERT_EQ(search(), 1);
    // The board's bind result of 1 comes back as the return value, and number 2 stays free.
    boards[0].configure([](SimGalvoBoard::Knobs &k) { k.bindResult = 1; });
    EXPECT_EQ(eth_assign_card(0, 2), 1);
    EXPECT_FALSE(qrx::assigned(2));
}

TEST_F(QrxNetworkTest, RemovingACardThatIsNotBoundIsRefused)
{
    ASSERT_EQ(search(), 1);
    ASSERT_EQ(eth_assign_card(0, 2), 0);
    // Changes only the library's record. The removal is then refused and the card keeps its
    // number.
    qrx::mark()->cards[2].bound = false;
    EXPECT_EQ(eth_remove_card(2), 0x220007);
    EXPECT_TRUE(qrx::assigned(2));
}

TEST_F(QrxNetworkTest, ARangeStepsThroughTheAddressesInTheirOrder)
{
    // Fills the list first, so the 0 read from index 0 below shows that the empty range cleared
    // it.
    ASSERT_EQ(search(), 1);
    // An empty range searches nothing and empties the list.
    EXPECT_EQ(eth_search_cards_range(networkOrder("127.0.0.5"), networkOrder("127.0.0.5")), 0);
    EXPECT_EQ(eth_get_ip_search(0), 0);

    // Marks where the targets of earlier searches end; what follows belongs to the range below.
    const std::size_t before = recording->targets().size();
    EXPECT_EQ(eth_search_cards_range(networkOrder("127.0.0.1"), networkOrder("127.0.0.4")), 1);
    const std::vector<std::string> all = recording->targets();
    std::vector<std::string> probed(all.begin() + long(before), all.end());
    // Keeps just the 127.0.0.x targets. The set then checks which were probed, and the size limit
    // that none was probed twice. The end address is excluded: .1 to .4 gives .1, .2 and .3.
    probed.erase(std::remove_if(probed.begin(), probed.end(),
                                [](const std::string &a) { return a.compare(0, 8, "127.0.0.") != 0; }),
                 probed.end());
    EXPECT_EQ(std::set<std::string>(probed.begin(), probed.end()),
              (std::set<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"}));
    // The last octet steps, so 127.0.0.1 to 127.0.0.4 is three addresses, not the 2^25 values
    // from the first octet's step.
    EXPECT_LE(probed.size(), 3u);
}

TEST_F(QrxNetworkTest, ARangeOfMoreThan1024AddressesIsRefusedUnsent)
{
    const std::size_t before = recording->targets().size();
    EXPECT_EQ(eth_search_cards_range(networkOrder("127.0.0.0"), networkOrder("127.0.4.1")), 0x210001);
    EXPECT_EQ(recording->targets().size(), before);
}

TEST_F(QrxNetworkTest, AStaticAddressReadsBackAtOnce)
{
    ASSERT_EQ(search(), 1);
    ASSERT_EQ(eth_assign_card(0, 0), 0);
    ASSERT_EQ(select_card(0), 0);
    ASSERT_EQ(eth_set_static_ip(networkOrder("127.0.0.7"), networkOrder("255.255.0.0"), networkOrder("127.0.0.254")),
              0);
    int ip = 0, mask = 0, gateway = 0;
    ASSERT_EQ(eth_get_static_ip(&ip, &mask, &gateway), 0);
    EXPECT_EQ(ip, static_cast<int>(networkOrder("127.0.0.7")));
    EXPECT_EQ(mask, static_cast<int>(networkOrder("255.255.0.0")));
    EXPECT_EQ(gateway, static_cast<int>(networkOrder("127.0.0.254")));
    // The request is not answered; the board takes it when it arrives.
    EXPECT_TRUE(waitUntil([this] { return boards[0].cards()[0].ip == "127.0.0.7"; }));
    // A null output pointer gives 0x210001. Card number 5 was never assigned, so both n_ calls
    // give 0x220000.
    EXPECT_EQ(eth_get_static_ip(nullptr, &mask, &gateway), 0x210001);
    EXPECT_EQ(n_eth_get_static_ip(5, &ip, &mask, &gateway), 0x220000);
    EXPECT_EQ(n_eth_set_static_ip(5, 1, 2, 3), 0x220000);
}

} // namespace
