// Loading lists: which list an item goes to, the items the exports build and the byte count.
#include "QrxTestSupport.h"

namespace {

class QrxListTest : public QrxTest
{
protected:
    void SetUp() override
    {
        QrxTest::SetUp();
        attachUsbBoards(1);
        ASSERT_EQ(init_dll(), 0);
    }
    std::vector<ListItem> &items(int list = 0) { return engine().lists[static_cast<std::uint32_t>(list)].items; }
};

TEST_F(QrxListTest, OpeningAtAPositionPadsOrCutsTheList)
{
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(long_delay(10), 0);
    ASSERT_EQ(long_delay(20), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(items().size(), 3u);
    ASSERT_EQ(load_list(1, 5), 0);
    EXPECT_EQ(load_list(1, 5), 0x240000);
    ASSERT_EQ(items().size(), 5u);
    EXPECT_EQ(items()[1].delay, 20);
    EXPECT_EQ(items()[3].type, ItemNop);
    EXPECT_EQ(items()[4].type, ItemNop);
    EXPECT_EQ(get_input_pointer(), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(load_list(1, 2), 0);
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(items()[0].delay, 10);
    EXPECT_EQ(load_list(1, -1), 0x210001);
    int listNo = 0, bytes = -1;
    EXPECT_EQ(get_list_pointer(&listNo, &bytes), 0);
    EXPECT_EQ(listNo, 1);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(get_list_pointer(nullptr, &bytes), 0x210001);
}

TEST_F(QrxListTest, AJumpAndAMarkMakeOnePolylineCostedPerSegment)
{
    engine().lmcParam.markParam.markLineMaxLen = 1.0f;
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(jump_abs(1, 2), 0);
    ASSERT_EQ(mark_abs(4, 6), 0);
    ASSERT_EQ(items().size(), 1u);
    const auto &points = items()[0].points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].x, 4);
    EXPECT_EQ(points[1].y, 6);
    // One command for the jump, ceil(5 / 1) for the mark, 12 bytes each at protocol version 5.
    EXPECT_EQ(get_input_pointer(), 72);
}

TEST_F(QrxListTest, AMarkWithoutASegmentLimitCostsOneCommand)
{
    for (float limit : {0.0f, -2.0f}) {
        engine().lmcParam.markParam.markLineMaxLen = limit;
        ASSERT_EQ(set_start_list(1), 0);
        ASSERT_EQ(jump_abs(0, 0), 0);
        ASSERT_EQ(mark_abs(30, 40), 0);
        EXPECT_EQ(get_input_pointer(), 24) << limit;
    }
}

TEST_F(QrxListTest, AMarkFirstInAListStartsAtTheLastPositionOfAnyCard)
{
    ASSERT_EQ(set_start_list(2), 0);
    ASSERT_EQ(jump_abs(7, 8), 0);
    ASSERT_EQ(set_end_of_list(), 0);
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(mark_rel(1, 0), 0);
    ASSERT_EQ(items().size(), 1u);
    const auto &points = items()[0].points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 7);
    EXPECT_EQ(points[1].x, 8);
    EXPECT_EQ(points[1].y, 8);
}

TEST_F(QrxListTest, ExportsStoreTheirFieldsAsTheItemRecordSays)
{
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(set_standby_list(3, 10), 0);
    ASSERT_EQ(set_laser_pulses(16667, 8333, 9), 0);
    ASSERT_EQ(set_angle_list(0, 45.9), 0);
    ASSERT_EQ(set_mark_speed(999.9), 0);
    ASSERT_EQ(set_wobble_mode(1.5, 2.5, 0.25, -1), 0);
    ASSERT_EQ(set_wobble(1.5, 2.5, 0.25), 0);
    ASSERT_EQ(write_io_port_list(5), 0);
    ASSERT_EQ(mark_char(233), 0);
    ASSERT_EQ(set_axis_tozero(2, 12.5, 1, 3, 4, 5, 1), 0);
    EXPECT_EQ(set_axis_move(3, 1, 0, 1, 1, 1), 0x220000);
    const auto &l = items();
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0].type, ItemStandby);
    // Frequencies keep their fraction: a truncated 1000 / 3 would be 333 kHz.
    EXPECT_NEAR(l[0].frequency, 1000.0 / 3.0, 1e-9);
    EXPECT_EQ(l[0].pulseLength, 10);
    // The pulse period in nanoseconds: 16667 ns is 59.9988 kHz.
    EXPECT_NEAR(l[1].frequency, 1.0e6 / 16667.0, 1e-9);
    EXPECT_EQ(l[1].pulseLength, 8333);
    EXPECT_EQ(l[1].mopaPulse, 9);
    EXPECT_EQ(l[2].angle, 45);
    // The speed keeps its fraction: a whole 999 marks slower than asked, 0.5 would be 0.
    EXPECT_EQ(l[3].speed, 999.9);
    EXPECT_EQ(l[4].type, ItemWobble);
    EXPECT_FALSE(l[4].wobble.bEnable);
    EXPECT_EQ(l[4].wobble.wobbleType, -1);
    EXPECT_TRUE(l[5].wobble.bEnable);
    EXPECT_EQ(l[5].wobble.wobbleDiaY, 1.5f);
    EXPECT_EQ(l[5].wobble.wobbleDiaX, 2.5f);
    EXPECT_EQ(l[6].ioMask, 0xFFFFu);
    EXPECT_EQ(l[7].text, std::string(1, char(233)));
    EXPECT_TRUE(l[8].axisToZero);
    EXPECT_EQ(l[8].axisIndex, 2);
    EXPECT_EQ(l[8].axisZeroFlag, 1);
    // Costed: standby, pulses, io, text and axis move; the settings are free.
    EXPECT_EQ(get_input_pointer(), 5 * 12);
}

TEST_F(QrxListTest, APeriodOfZeroIsRefusedAndQueuesNothing)
{
    ASSERT_EQ(set_start_list(1), 0);
    EXPECT_EQ(set_standby_list(0, 10), 0x210001);
    EXPECT_EQ(set_laser_pulses(0, 10, 1), 0x210001);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(get_input_pointer(), 0);
}

TEST_F(QrxListTest, WithoutAnOpenListNothingIsQueuedButAJumpMovesTheLastPosition)
{
    EXPECT_EQ(long_delay(5), 0x230004);
    EXPECT_EQ(mark_abs(1, 1), 0x230004);
    EXPECT_EQ(set_end_of_list(), 0x230004);
    EXPECT_EQ(list_return(), 0x230004);
    EXPECT_EQ(jump_abs(3, 4), 0x230004);
    EXPECT_EQ(qrx::mark()->lastX, 3);
    EXPECT_EQ(qrx::mark()->lastY, 4);
    EXPECT_TRUE(items(0).empty());
    EXPECT_TRUE(items(1).empty());
    EXPECT_EQ(n_long_delay(4, 5), 0x220000);
}

TEST_F(QrxListTest, CharactersAndSubListsTakeItemsFirst)
{
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(load_sub(4), 0);
    EXPECT_EQ(load_sub(4), 0x240000);
    ASSERT_EQ(load_char(65), 0);
    ASSERT_EQ(long_delay(1), 0);
    ASSERT_EQ(list_return(), 0);
    ASSERT_EQ(long_delay(2), 0);
    ASSERT_EQ(list_return(), 0);
    ASSERT_EQ(long_delay(3), 0);
    EXPECT_EQ(engine().charLists[65].items.size(), 1u);
    EXPECT_EQ(engine().subLists[4].items.size(), 1u);
    EXPECT_EQ(items().size(), 1u);
    int bits = 0;
    ASSERT_EQ(read_status(&bits), 0);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(mark_text(nullptr), 0x210001);
}

TEST_F(QrxListTest, AClosedCardRefusesMarksAndLaserItemsAndKeepsOtherCostedItems)
{
    ASSERT_EQ(set_start_list(1), 0);
    ASSERT_EQ(release_card(0), 0);
    EXPECT_EQ(set_start_list(1), 0x230000);
    EXPECT_EQ(mark_abs(1, 1), 0x230000);
    EXPECT_EQ(enable_laser(), 0x230000);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(long_delay(3), 0x230000);
    EXPECT_EQ(items().size(), 1u);
    EXPECT_EQ(set_jump_speed(10), 0);
}

} // namespace
