// Lists and list items: opening and closing lists, and the exports that queue one item each.
#include "Executor.h"
#include "FieldValue.h"
#include "QrxImpl.h"
#include "QrxLog.h"
#include "QrxMark.h"

#include "algorithm/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qrx {
namespace {

// Where a queued item goes: a character list, else a sub-list, else a main list being loaded.
ItemList *loadingTarget(CardMarker &e)
{
    if (e.loadingChar)
        return &e.charList(e.loadCharNo);
    if (e.loadingSub)
        return &e.subList(e.loadSubNo);
    if (e.loadingList && e.loadListNo >= 0)
        return &e.list(static_cast<std::uint32_t>(e.loadListNo));
    return nullptr;
}

// Appends the item; a costed one adds one command's bytes, or answers 0x230000 on a closed card
// (the item stays queued).
int queue(int card, ListItem item, bool costed)
{
    if (!assigned(card))
        return SdkError_OutOfRange;
    CardMarker *e = engineOf(card);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    ItemList *target = loadingTarget(*e);
    if (!target)
        return SdkError_NotOpen;
    target->items.push_back(std::move(item));
    if (!costed)
        return SdkError_Ok;
    const std::shared_ptr<Executor> board = e->executor();
    if (!board)
        return SdkError_NotPrepared;
    target->inputPointer += CardMarker::itemCostOf(board.get());
    return SdkError_Ok;
}

// A speed keeps its fraction (0.5 mm/s kept whole is 0, which moves at the fallback 0.1); not a
// number or below 0 is 0, past the single-precision range of the pen the largest one.
double listSpeed(double speed)
{
    if (std::isnan(speed) || speed < 0)
        return 0;
    return std::min(speed, double(std::numeric_limits<float>::max()));
}

ListItem itemOf(std::int32_t type)
{
    ListItem item;
    item.type = type;
    return item;
}

void openAt(CardMarker &e, std::uint32_t index, std::uint32_t pos)
{
    ItemList &l = e.list(index);
    l.loading = true;
    l.items.resize(pos);
    l.inputPointer = 0;
    e.loadingList = true;
    e.loadListNo = static_cast<std::int32_t>(index);
}

// Opens a sub-list or a character list for loading.
int openNamed(int card, bool character, std::uint32_t number)
{
    if (!assigned(card))
        return SdkError_OutOfRange;
    CardMarker *e = engineOf(card);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    ItemList &l = character ? e->charList(number) : e->subList(number);
    if (l.executing)
        return SdkError_ServiceRunning;
    if (l.loading)
        return SdkError_AlreadyExists;
    l.loading = true;
    l.number = number;
    l.items.clear();
    l.inputPointer = 0;
    if (character) {
        e->loadingChar = true;
        e->loadCharNo = number;
    } else {
        e->loadingSub = true;
        e->loadSubNo = number;
    }
    return SdkError_Ok;
}

// A standby period in µs to kHz, with its fraction: 3 µs is 333.33 kHz, 2000 µs 0.5 kHz.
double frequencyOf(unsigned periodUs)
{
    return 1000.0 / double(periodUs);
}

int polylineTo(int card, double x, double y, bool relative, bool laserOn)
{
    if (!assigned(card))
        return SdkError_OutOfRange;
    QrxMark *m = mark();
    const double fromX = m->lastX;
    const double fromY = m->lastY;
    const double toX = relative ? fromX + x : x;
    const double toY = relative ? fromY + y : y;
    CardMarker *e = engineOf(card);
    if (!laserOn) {
        m->lastX = toX;
        m->lastY = toY;
        ListItem item = itemOf(ItemPolyline);
        item.points.push_back(Point2dConcept<double>{toX, toY});
        return queue(card, std::move(item), true);
    }
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    ItemList *target = loadingTarget(*e);
    if (!target)
        return SdkError_NotOpen;
    const std::shared_ptr<Executor> board = e->executor();
    if (!board)
        return SdkError_NotPrepared;
    const std::uint32_t cost = CardMarker::itemCostOf(board.get());
    if (target->items.empty() || target->items.back().type != ItemPolyline) {
        ListItem start = itemOf(ItemPolyline);
        start.points.push_back(Point2dConcept<double>{fromX, fromY});
        target->items.push_back(std::move(start));
        target->inputPointer += cost;
    }
    const double s = e->lmcParam.markParam.markLineMaxLen;
    const double d = utils::_impl::distance(toX - fromX, toY - fromY);
    // Without a positive segment limit a mark is one command.
    const std::uint32_t commands = s > 0 ? fieldValue<std::uint32_t>(std::ceil(d / s), false) : 1u;
    target->inputPointer += commands * cost;
    target->items.back().points.push_back(Point2dConcept<double>{toX, toY});
    m->lastX = toX;
    m->lastY = toY;
    return SdkError_Ok;
}

} // namespace

namespace impl {

int set_start_list_pos(int cardNo, int list, int pos)
{
    if (const int refused = checkListNumber(cardNo, list))
        return refused;
    if (!boardOf(cardNo))
        return SdkError_NotPrepared;
    if (pos < 0)
        return SdkError_InvalidArgument;
    CardMarker *e = engineOf(cardNo);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    openAt(*e, static_cast<std::uint32_t>(list - 1), static_cast<std::uint32_t>(pos));
    return SdkError_Ok;
}

int set_start_list(int cardNo, int list) { return set_start_list_pos(cardNo, list, 0); }
int set_start_list_1(int cardNo) { return set_start_list_pos(cardNo, 1, 0); }
int set_start_list_2(int cardNo) { return set_start_list_pos(cardNo, 2, 0); }

int set_input_pointer(int cardNo, int pos)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    set_start_list_pos(cardNo, engineOf(cardNo)->loadListNo + 1, pos);
    return SdkError_Ok;
}

int load_list(int cardNo, int list, int pos)
{
    if (const int refused = checkListNumber(cardNo, list))
        return refused;
    if (pos < 0)
        return SdkError_InvalidArgument;
    CardMarker *e = engineOf(cardNo);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    ItemList &l = e->list(static_cast<std::uint32_t>(list - 1));
    if (l.executing)
        return SdkError_ServiceRunning;
    if (l.loading)
        return SdkError_AlreadyExists;
    openAt(*e, static_cast<std::uint32_t>(list - 1), static_cast<std::uint32_t>(pos));
    return SdkError_Ok;
}

int load_sub(int cardNo, int number) { return openNamed(cardNo, false, static_cast<std::uint32_t>(number)); }
int load_char(int cardNo, int code) { return openNamed(cardNo, true, static_cast<std::uint32_t>(code)); }

int list_return(int cardNo)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    CardMarker *e = engineOf(cardNo);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    if (e->loadingChar) {
        e->charList(e->loadCharNo).loading = false;
        e->loadingChar = false;
    } else if (e->loadingSub) {
        e->subList(e->loadSubNo).loading = false;
        e->loadingSub = false;
    } else {
        return SdkError_NotOpen;
    }
    return SdkError_Ok;
}

int set_end_of_list(int cardNo)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    CardMarker *e = engineOf(cardNo);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    ItemList *target = loadingTarget(*e);
    if (!target)
        return SdkError_NotOpen;
    target->items.push_back(itemOf(ItemEndOfList));
    target->loading = false;
    e->loadingList = false;
    return SdkError_Ok;
}

int get_input_pointer(int cardNo)
{
    if (!assigned(cardNo))
        return 0;
    CardMarker *e = engineOf(cardNo);
    std::lock_guard<std::recursive_mutex> guard(e->tableLock);
    if (e->loadListNo != 0 && e->loadListNo != 1)
        return 0;
    return static_cast<int>(e->list(static_cast<std::uint32_t>(e->loadListNo)).inputPointer);
}

int get_list_pointer(int cardNo, int *listNo, int *bytes)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    if (!listNo || !bytes)
        return SdkError_InvalidArgument;
    *listNo = engineOf(cardNo)->loadListNo + 1;
    *bytes = get_input_pointer(cardNo);
    return SdkError_Ok;
}

int sub_call(int cardNo, int number)
{
    ListItem item = itemOf(ItemSubCall);
    item.subIndex = number;
    return queue(cardNo, std::move(item), true);
}

namespace {

int queueText(int cardNo, const char *text, std::size_t length, bool absolute)
{
    ListItem item = itemOf(absolute ? ItemTextAbs : ItemTextRel);
    item.text.assign(text, length);
    return queue(cardNo, std::move(item), true);
}

} // namespace

int mark_text(int cardNo, const char *text)
{
    if (!text)
        return assigned(cardNo) ? SdkError_InvalidArgument : SdkError_OutOfRange;
    return queueText(cardNo, text, std::strlen(text), false);
}

int mark_text_abs(int cardNo, const char *text)
{
    if (!text)
        return assigned(cardNo) ? SdkError_InvalidArgument : SdkError_OutOfRange;
    return queueText(cardNo, text, std::strlen(text), true);
}

int mark_char(int cardNo, int code)
{
    const char c = static_cast<char>(code & 0xFF);
    return queueText(cardNo, &c, 1, false);
}

int mark_char_abs(int cardNo, int code)
{
    const char c = static_cast<char>(code & 0xFF);
    return queueText(cardNo, &c, 1, true);
}

int long_delay(int cardNo, int delay)
{
    ListItem item = itemOf(ItemDelay);
    item.delay = delay;
    return queue(cardNo, std::move(item), true);
}

int list_nop(int cardNo) { return queue(cardNo, itemOf(ItemNop), true); }
int list_continue(int) { return SdkError_Ok; }

int list_jump_pos(int cardNo, int pos)
{
    ListItem item = itemOf(ItemListJumpAbs);
    item.listTarget = pos;
    return queue(cardNo, std::move(item), false);
}

int set_list_jump(int cardNo, int pos) { return list_jump_pos(cardNo, pos); }

int list_jump_rel(int cardNo, int offset)
{
    ListItem item = itemOf(ItemListJumpRel);
    item.listTarget = offset;
    return queue(cardNo, std::move(item), false);
}

int list_repeat(int cardNo) { return queue(cardNo, itemOf(ItemRepeat), false); }

int list_until(int cardNo, int count)
{
    ListItem item = itemOf(ItemUntil);
    item.repeatCount = count;
    return queue(cardNo, std::move(item), false);
}

int write_io_port_mask_list(int cardNo, int value, int mask)
{
    qrxlog::debug() << "writeIoPortMaskList value=" << value << " mask=" << mask;
    ListItem item = itemOf(ItemWriteIo);
    item.ioValue = static_cast<std::uint32_t>(value);
    item.ioMask = static_cast<std::uint32_t>(mask);
    return queue(cardNo, std::move(item), true);
}

int write_io_port_list(int cardNo, int value) { return write_io_port_mask_list(cardNo, value, 0xFFFF); }

int write_da_x_list(int cardNo, int index, int value)
{
    qrxlog::debug() << "writeDaXList index=" << index << " value=" << value;
    ListItem item = itemOf(ItemWriteDa);
    item.daIndex = index;
    item.daValue = value;
    return queue(cardNo, std::move(item), true);
}

int write_da_1_list(int cardNo, int value) { return write_da_x_list(cardNo, 1, value); }
int write_da_2_list(int cardNo, int value) { return write_da_x_list(cardNo, 2, value); }

int laser_on_list(int cardNo, int time)
{
    ListItem item = itemOf(ItemLaserOnDwell);
    item.delay = time;
    return queue(cardNo, std::move(item), true);
}

int set_laser_delays(int cardNo, int onDelay, int offDelay)
{
    ListItem item = itemOf(ItemLaserDelays);
    item.laserOnDelay = onDelay;
    item.laserOffDelay = offDelay;
    return queue(cardNo, std::move(item), true);
}

int set_standby_list(int cardNo, unsigned period, int pulseLength)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    // A period of 0 has no frequency.
    if (period == 0)
        return SdkError_InvalidArgument;
    ListItem item = itemOf(ItemStandby);
    item.frequency = frequencyOf(period);
    item.pulseLength = pulseLength;
    return queue(cardNo, std::move(item), true);
}

int set_laser_pulses(int cardNo, unsigned period, int pulseLength, unsigned short mopaPulse)
{
    qrxlog::debug() << "setLaserPulses period=" << period << " pulseLength=" << pulseLength
                    << " mopaPulse=" << mopaPulse;
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    if (period == 0)
        return SdkError_InvalidArgument;
    ListItem item = itemOf(ItemPulses);
    // The pulse period and length are nanoseconds: whole microseconds would put 60 kHz at 62.5.
    item.frequency = 1.0e6 / double(period);
    item.pulseLength = pulseLength;
    item.mopaPulse = mopaPulse;
    return queue(cardNo, std::move(item), true);
}

int set_firstpulse_killer_list(int cardNo, int length)
{
    ListItem item = itemOf(ItemFirstPulseKiller);
    item.firstPulseKiller = length;
    return queue(cardNo, std::move(item), true);
}

int set_qswitch_delay_list(int cardNo, int delay)
{
    ListItem item = itemOf(ItemQSwitchDelay);
    item.delay = delay;
    return queue(cardNo, std::move(item), true);
}

int set_wobble_mode(int cardNo, double a, double b, double c, int mode)
{
    ListItem item = itemOf(ItemWobble);
    item.wobble.bEnable = mode != -1;
    item.wobble.wobbleType = mode;
    item.wobble.wobbleDiaY = static_cast<float>(a);
    item.wobble.wobbleDiaX = static_cast<float>(b);
    item.wobble.wobbleSpace = static_cast<float>(c);
    return queue(cardNo, std::move(item), false);
}

int set_wobble(int cardNo, double a, double b, double c) { return set_wobble_mode(cardNo, a, b, c, 0); }

int mark_abs(int cardNo, double x, double y) { return polylineTo(cardNo, x, y, false, true); }
int mark_rel(int cardNo, double dx, double dy) { return polylineTo(cardNo, dx, dy, true, true); }
int jump_abs(int cardNo, double x, double y) { return polylineTo(cardNo, x, y, false, false); }
int jump_rel(int cardNo, double dx, double dy) { return polylineTo(cardNo, dx, dy, true, false); }

int set_offset_list(int cardNo, int, double x, double y)
{
    ListItem item = itemOf(ItemOffset);
    item.x = x;
    item.y = y;
    return queue(cardNo, std::move(item), false);
}

int set_angle_list(int cardNo, int, double angle)
{
    ListItem item = itemOf(ItemAngle);
    item.angle = fieldValue<std::int32_t>(angle, false);
    return queue(cardNo, std::move(item), false);
}

int set_mark_speed(int cardNo, double speed)
{
    ListItem item = itemOf(ItemMarkSpeed);
    item.speed = listSpeed(speed);
    return queue(cardNo, std::move(item), false);
}

int set_jump_speed(int cardNo, double speed)
{
    ListItem item = itemOf(ItemJumpSpeed);
    item.speed = listSpeed(speed);
    return queue(cardNo, std::move(item), false);
}

int set_delay_mode_list(int cardNo, unsigned char cornerDelayOn, int minDelay, int maxDelay, double maxDist)
{
    ListItem item = itemOf(ItemDelayMode);
    item.cornerDelayOn = cornerDelayOn != 0;
    item.jumpMinDelay = minDelay;
    item.jumpMaxDelay = maxDelay;
    item.jumpMaxDist = maxDist;
    return queue(cardNo, std::move(item), false);
}

int set_scanner_delays(int cardNo, int endDelay, int cornerDelay)
{
    ListItem item = itemOf(ItemScannerDelays);
    item.endDelay = endDelay;
    item.cornerDelay = cornerDelay;
    return queue(cardNo, std::move(item), false);
}

int select_cor_table_list(int cardNo, unsigned char use)
{
    ListItem item = itemOf(ItemUseCorFile);
    item.useCorFile = use;
    return queue(cardNo, std::move(item), false);
}

int inc_mark_count(int cardNo) { return queue(cardNo, itemOf(ItemMarkCountInc), true); }

int set_laser_power(int cardNo, unsigned char power)
{
    ListItem item = itemOf(ItemPower);
    item.power = power;
    return queue(cardNo, std::move(item), true);
}

namespace {

int queueAxisMove(int cardNo, int axis, double distance, unsigned char reverse, double speed1, double speed2,
                  unsigned short accel, bool toZero, unsigned char zeroFlag)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    if (axis < 0 || axis > 2)
        return SdkError_OutOfRange;
    ListItem item = itemOf(ItemAxisMove);
    item.axisIndex = axis;
    item.axisDistance = distance;
    item.axisReverse = reverse;
    item.axisSpeed1 = speed1;
    item.axisSpeed2 = speed2;
    item.axisAccel = accel;
    item.axisToZero = toZero;
    item.axisZeroFlag = zeroFlag;
    return queue(cardNo, std::move(item), true);
}

} // namespace

int set_axis_move(int cardNo, int axis, double distance, unsigned char reverse, double speed1, double speed2,
                  unsigned short accel)
{
    return queueAxisMove(cardNo, axis, distance, reverse, speed1, speed2, accel, false, 0);
}

int set_axis_tozero(int cardNo, int axis, double distance, unsigned char reverse, double speed1, double speed2,
                    unsigned short accel, unsigned char zeroFlag)
{
    return queueAxisMove(cardNo, axis, distance, reverse, speed1, speed2, accel, true, zeroFlag);
}

int enable_laser(int cardNo)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    if (!boardOf(cardNo))
        return SdkError_NotPrepared;
    return queue(cardNo, itemOf(ItemLaserEnable), true);
}

int disable_laser(int cardNo)
{
    if (!assigned(cardNo))
        return SdkError_OutOfRange;
    if (!boardOf(cardNo))
        return SdkError_NotPrepared;
    return queue(cardNo, itemOf(ItemLaserDisable), true);
}

} // namespace impl
} // namespace qrx
