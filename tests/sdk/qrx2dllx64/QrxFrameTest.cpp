// The frame: start and stop, what every export answers before the start, the card table and
// the opening and closing of cards, with simulated boards behind the fake USB backend.
#include "QrxTestSupport.h"

#include "Executor.h"

#include <cstring>
#include <filesystem>

namespace {

TEST_F(QrxTest, ExportsAnswerTheirNotStartedValue)
{
    struct Case
    {
        const char *name;
        std::function<int()> call;
        int expected;
    };
    int out = 0;
    char buffer[8] = "x";
    const Case cases[] = {
        {"free_dll", [] { return free_dll(); }, 0x230000},
        {"get_last_error", [] { return get_last_error(); }, 0x230000},
        {"n_get_last_error", [] { return n_get_last_error(0); }, 0x230000},
        {"count_cards", [] { return count_cards(); }, 0},
        {"search_cards", [] { return search_cards(); }, 0},
        {"get_input_pointer", [] { return get_input_pointer(); }, 0},
        {"n_get_input_pointer", [] { return n_get_input_pointer(0); }, 0},
        {"get_io_status", [] { return get_io_status(); }, 0},
        {"read_io_port", [] { return read_io_port(); }, 0xFFFF},
        {"n_read_io_port", [] { return n_read_io_port(0); }, 0xFFFF},
        {"eth_count_cards", [] { return eth_count_cards(); }, 0},
        {"eth_search_cards_range", [] { return eth_search_cards_range(1, 5); }, 0},
        {"eth_get_ip", [] { return eth_get_ip(0); }, 0},
        {"eth_get_ip_search", [] { return eth_get_ip_search(0); }, 0},
        {"eth_assign_card", [] { return eth_assign_card(0, 0); }, 0x230000},
        {"load_list", [] { return load_list(0, 0); }, 0x230000},
        {"execute_list_1", [] { return execute_list_1(); }, 0x230000},
        {"list_continue", [] { return list_continue(); }, 0x230000},
        {"read_status", [&] { return read_status(&out); }, 0x230000},
        {"get_serial_number", [&] { return get_serial_number(buffer, 8); }, 0x230000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(out, 0);
}

TEST_F(QrxTest, StartsOnceAndEnumeratesAgainAfterAStop)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    EXPECT_EQ(init_dll(), 0x240000);
    EXPECT_EQ(count_cards(), 1);
    // The log goes to ./logs/ under the working folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder->path() + "/logs"));
    ASSERT_EQ(free_dll(), 0);
    EXPECT_EQ(free_dll(), 0x230000);
    attachUsbBoards(2);
    ASSERT_EQ(init_dll(), 0);
    EXPECT_EQ(count_cards(), 2);
    EXPECT_EQ(search_cards(), 2);
}

TEST_F(QrxTest, OneBoardBecomesTheCurrentCardTwoLeaveItUnset)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    EXPECT_TRUE(qrx::assigned(0));
    EXPECT_NE(qrx::boardOf(0), nullptr);
    EXPECT_EQ(qrx::currentCard(), 0);
    ASSERT_EQ(free_dll(), 0);
    // The current card outlives the stop.
    EXPECT_EQ(qrx::currentCard(), 0);

    qrx::setCurrentCard(-1);
    attachUsbBoards(2);
    ASSERT_EQ(init_dll(), 0);
    EXPECT_TRUE(qrx::assigned(0));
    EXPECT_TRUE(qrx::assigned(1));
    EXPECT_NE(qrx::boardOf(1), nullptr);
    EXPECT_EQ(qrx::currentCard(), -1);
    EXPECT_EQ(select_card(7), 0x220000);
    EXPECT_EQ(qrx::currentCard(), -1);
    EXPECT_EQ(select_card(1), 0);
    EXPECT_EQ(qrx::currentCard(), 1);
}

TEST_F(QrxTest, AssignmentRefusesAnIndexPastTheDevicesAndATakenNumber)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    EXPECT_EQ(assign_card(1, 5), 0x220000);
    EXPECT_EQ(assign_card(-1, 5), 0x220000);
    EXPECT_EQ(assign_card(0, 0), 0x240001);
    EXPECT_FALSE(qrx::assigned(5));
    EXPECT_EQ(qrx::engineOf(5), nullptr);
    // The same board under a second number.
    EXPECT_EQ(assign_card(0, 5), 0);
    EXPECT_EQ(count_cards(), 2);
}

TEST_F(QrxTest, ListNumberZeroIsRefusedBeforeTheCardAndThreeAfterIt)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    struct Case
    {
        int card, list, expected;
    };
    for (const Case &c : {Case{9, 0, 0x210001}, Case{9, 1, 0x220000}, Case{0, 3, 0x220000}, Case{0, 0, 0x210001},
                          Case{0, -1, 0x220000}}) {
        EXPECT_EQ(n_load_list(c.card, c.list, 0), c.expected) << c.card << " " << c.list;
        EXPECT_EQ(n_set_start_list(c.card, c.list), c.expected) << c.card << " " << c.list;
        EXPECT_EQ(n_execute_list(c.card, c.list), c.expected) << c.card << " " << c.list;
    }
}

TEST_F(QrxTest, AFailedOpeningAnswersItsCodeOnceThenTheCardCountsAsOpen)
{
    attachUsbBoards(0);
    SimUsbBackend::Entry entry;
    entry.board = &boards[0];
    // The board is listed but its transport cannot open.
    entry.allEndpoints = false;
    UsbBackend::install(std::make_shared<SimUsbBackend>(std::vector<SimUsbBackend::Entry>{entry}));
    ASSERT_EQ(init_dll(), 0);
    ASSERT_TRUE(qrx::assigned(0));
    EXPECT_EQ(release_card(0), 0);
    EXPECT_EQ(release_card(0), 0x230000);
    const int first = acquire_card(0);
    EXPECT_NE(first, 0);
    EXPECT_EQ(first, ExecutorError_OpenFailed);
    EXPECT_EQ(acquire_card(0), 0);
    EXPECT_EQ(acquire_card(3), 0x220000);
}

TEST_F(QrxTest, SerialNumberWritesAtMostTheBufferAndRefusesNoBuffer)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    char one[1] = {'x'};
    EXPECT_EQ(get_serial_number(one, 1), 0);
    EXPECT_EQ(one[0], 0);
    char untouched[4] = "abc";
    EXPECT_EQ(get_serial_number(untouched, 0), 0x210001);
    EXPECT_EQ(get_serial_number(untouched, -3), 0x210001);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(get_serial_number(nullptr, 8), 0x210001);
    EXPECT_EQ(n_get_serial_number(4, untouched, 4), 0x220000);
    ASSERT_EQ(release_card(0), 0);
    EXPECT_EQ(get_serial_number(untouched, 4), 0x230000);
}

TEST_F(QrxTest, RemovingAndAssigningAgainKeepsTheEngine)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    CardMarker *before = qrx::engineOf(0);
    const auto worker = before->worker;
    EXPECT_EQ(remove_card(0), 0);
    EXPECT_FALSE(qrx::assigned(0));
    EXPECT_EQ(remove_card(0), 0x220000);
    EXPECT_EQ(get_last_error(), 0x220000);
    EXPECT_EQ(assign_card(0, 0), 0);
    EXPECT_EQ(qrx::engineOf(0), before);
    EXPECT_EQ(before->worker, worker);
    EXPECT_NE(qrx::boardOf(0), nullptr);
}

TEST_F(QrxTest, LastErrorIsStoredAndReset)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    EXPECT_EQ(get_last_error(), 0);
    EXPECT_EQ(reset_error(0x200001), 0);
    EXPECT_EQ(get_last_error(), 0x200001);
    EXPECT_EQ(n_reset_error(0, 0), 0);
    EXPECT_EQ(n_get_last_error(0), 0);
    EXPECT_EQ(n_reset_error(2, 0), 0x220000);
}

TEST_F(QrxTest, AMissingCorrectionFileAnswersOneAndKeepsTheFlag)
{
    attachUsbBoards(1);
    ASSERT_EQ(init_dll(), 0);
    EXPECT_EQ(load_correction_file("no such file.ucf", 1), 1);
    EXPECT_FALSE(engine().lmcParam.galvoParam.bUseCorFile);
    EXPECT_EQ(load_correction_file(nullptr, 1), 0x210001);
    EXPECT_EQ(n_load_correction_file(3, "x", 1), 0x220000);
}

TEST_F(QrxTest, StoppingClosesEveryCardAndFreesItsTransport)
{
    attachUsbBoards(2);
    ASSERT_EQ(init_dll(), 0);
    std::weak_ptr<Executor> first = qrx::boardOf(0);
    std::weak_ptr<Executor> second = qrx::boardOf(1);
    ASSERT_FALSE(first.expired());
    ASSERT_EQ(free_dll(), 0);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
}

} // namespace
