#pragma once

#include "pen/WobbleParam.h"
#include "shape/Point2dConcept.h"

#include <cstdint>
#include <string>
#include <vector>

// The item type codes; 27 is not used.
enum ListItemType : std::int32_t {
    ItemNop = 0,
    ItemDelay = 1,
    ItemQSwitchDelay = 2,
    ItemTextRel = 3,
    ItemTextAbs = 4,
    ItemSubCall = 5,
    ItemPolyline = 6,
    ItemLaserOnDwell = 7,
    ItemMarkCountInc = 8,
    ItemPower = 9,
    ItemFirstPulseKiller = 10,
    ItemStandby = 11,
    ItemPulses = 12,
    ItemLaserEnable = 13,
    ItemLaserDisable = 14,
    ItemWriteIo = 15,
    ItemWriteDa = 16,
    ItemOffset = 17,
    ItemAngle = 18,
    ItemUseCorFile = 19,
    ItemWobble = 20,
    ItemMarkSpeed = 21,
    ItemJumpSpeed = 22,
    ItemLaserDelays = 23,
    ItemScannerDelays = 24,
    ItemAxisMove = 25,
    ItemEndOfList = 26,
    ItemListJumpAbs = 28,
    ItemListJumpRel = 29,
    ItemRepeat = 30,
    ItemUntil = 31,
    // The jump delays of the items after it (set_delay_mode_list).
    ItemDelayMode = 32,
};

// One queued list command; every field exists in every item, a builder fills its type's.
struct ListItem
{
    std::int32_t type = ItemNop;
    double x = 0;
    double y = 0;
    std::vector<Point2dConcept<double>> points;
    bool polylineFlag = true;
    std::int32_t delay = 0;
    std::uint8_t power = 0;
    std::uint32_t ioValue = 0;
    std::uint32_t ioMask = 0;
    std::int32_t daIndex = 0;
    std::int32_t daValue = 0;
    std::int32_t angle = 0;
    double frequency = 0;
    std::int32_t pulseLength = 0;
    std::uint16_t mopaPulse = 0;
    // mm/s with its fraction: a slow speed kept whole would mark a different dose.
    double speed = 0;
    std::uint8_t useCorFile = 0;
    std::int32_t laserOnDelay = 0;
    std::int32_t laserOffDelay = 0;
    std::int32_t firstPulseKiller = 0;
    WobbleParam wobble;
    std::int32_t endDelay = 0;
    std::int32_t cornerDelay = 0;
    std::int32_t axisIndex = 0;
    bool axisToZero = false;
    double axisDistance = 0;
    std::uint8_t axisZeroFlag = 0;
    std::uint8_t axisReverse = 0;
    double axisSpeed1 = 0;
    double axisSpeed2 = 0;
    std::uint16_t axisAccel = 0;
    std::int32_t listTarget = 0;
    std::int32_t subIndex = 0;
    std::string text;
    std::int32_t repeatCount = 0;
    bool cornerDelayOn = false;
    std::int32_t jumpMinDelay = 0;
    std::int32_t jumpMaxDelay = 0;
    double jumpMaxDist = 0;
};

// One list: a main list, a sub-list or a character list.
struct ItemList
{
    std::uint32_t number = 0;
    std::vector<ListItem> items;
    // Bytes of the items queued since the list was opened.
    std::uint32_t inputPointer = 0;
    bool executing = false;
    bool loading = false;
    // Where an end-of-list item switches to the other list; -1 none.
    std::int32_t autoChangePos = -1;
};
