/*
 * Maps the code a Ruida board reports to a small board type number and keeps the facts that depend
 * on that type. A code is first turned into a type by boardTypeForCode, and the type then selects
 * the row with name, start message and laser count, or answers the yes/no questions about its
 * abilities. A separate list pairs model names with a type and a scramble byte for selection by
 * hand. All data is constant or built once, so no call changes the result of another.
 */
#include "RuidaBoardTable.h"

#include "RuidaMagicTable.h"

#include <QtCore/QMap>

namespace {

struct CodeRow
{
    quint16 code;
    int boardType;
};

// Several codes may share a type: 0x6300 and 0x6302 both give 3. The search takes the first match,
// so a code should appear once.
constexpr CodeRow kCodes[] = {
    {0x2200, 0}, {0x3200, 1}, {0xF239, 1}, {0x0DC6, 2}, {0x6300, 3}, {0x6302, 3}, {0x630A, 4},
    {0x6500, 5}, {0x6517, 6}, {0x6528, 7}, {0x6510, 8}, {0x6511, 8}, {0x6530, 9}, {0x6533, 9},
    {0x6514, 10}, {0x6710, 11}, {0x7000, 12}, {0x7210, 13}, {0x7240, 14}, {0x7910, 15},
    {0x7E10, 16}, {0x7710, 17}, {0x7205, 18},
};

// info() uses the board type as the index, so row n must describe type n, and a new type needs
// both a row at the end and a higher kBoardTypeCount.
const RuidaBoardInfo kBoards[RuidaBoardTable::kBoardTypeCount] = {
    {0, "Found RDLC220", "RDLC220", 2},
    {1, "Found RDLC320", "RDLC320-A", 2},
    {2, "", "unrecognized", 1},
    {3, "Found RDC6332G", "6332G", 2},
    {4, "Found RDC6332M", "6332M", 2},
    {5, "Found RDC644XG", "644XG", 2},
    {6, "Found Halvick Laser RDC644XG-LY", "644XG", 2},
    {7, "Found Halvick Laser RDC644XG-LY-1Gb", "644XG1G", 2},
    {8, "Found RDC644XS", "644XS", 2},
    {9, "Found RDV644XG", "644XG-V", 2},
    {10, "Found R5-DSP (RDC644XG)", "R5-DSP", 2},
    {11, "Found RDC658XG", "658XG", 6},
    {12, "Found RDC5121", "RDC5121", 1},
    {13, "Found RDC6445G", "6445G", 2},
    {14, "Found RDC6640_Y-Cloud", "6640_Y-Cloud", 1},
    {15, "Found RDC6445S", "6445S", 2},
    {16, "Found RDC6445H", "6445H", 2},
    {17, "Found KT332N", "KT332N", 1},
    {18, "Found RDC6445G-AEON", "6445G-AEON", 2},
};

} // namespace

int RuidaBoardTable::boardTypeForCode(quint16 code, bool* known)
{
    for (const CodeRow& row : kCodes) {
        if (row.code == code) {
            if (known)
                *known = true;
            return row.boardType;
        }
    }
    if (known)
        *known = false;
    return kDefaultBoardType;
}

// Gives null outside 0 to 18; callers must check before reading the row.
const RuidaBoardInfo* RuidaBoardTable::info(int boardType)
{
    if (boardType < 0 || boardType >= kBoardTypeCount)
        return nullptr;
    return &kBoards[boardType];
}

// A type without a row counts as a single laser, so no second one is assumed.
int RuidaBoardTable::laserCount(int boardType)
{
    const RuidaBoardInfo* board = info(boardType);
    return board ? board->laserCount : 1;
}

bool RuidaBoardTable::isExtended(int boardType)
{
    return boardType >= 3 && boardType <= 18;
}

bool RuidaBoardTable::isNewerBoard(int boardType)
{
    switch (boardType) {
    case 11: case 13: case 14: case 15: case 16: case 18:
        return true;
    default:
        return false;
    }
}

const QVector<RuidaControllerModel>& RuidaBoardTable::controllerModels()
{
    // The lambda runs on the first call only; later calls return a reference to the same list.
    static const QVector<RuidaControllerModel> models = [] {
        const uint8_t standard = ruidaMagicCandidate(0);
        // The map does the sorting by name, whatever the order of the add calls. A repeated name
        // would replace the earlier entry.
        QMap<QString, RuidaControllerModel> byName;
        auto add = [&byName](const char* name, int boardType, uint8_t magic) {
            byName.insert(QString::fromLatin1(name),
                          RuidaControllerModel{QString::fromLatin1(name), boardType, magic});
        };
        add("Auto", 5, standard);
        add("KT332N", 17, standard);
        add("R5-DSP", 10, ruidaMagicCandidate(4));
        add("RDC5121", 12, standard);
        add("RDC6332G", 3, ruidaMagicCandidate(1));
        add("RDC6442G", 5, standard);
        add("RDC6442G-LY", 6, standard);
        add("RDC6442G-LY-1G", 7, standard);
        add("RDC6442S", 8, standard);
        add("RDC6445G", 13, standard);
        add("RDC6445G-AHHS", 18, standard);
        add("RDC6445H", 16, standard);
        add("RDC6445S", 15, standard);
        add("RDC6640_Y-Cloud", 14, standard);
        add("RDLC220", 0, ruidaMagicCandidate(2));
        add("RDLC320", 1, standard);
        add("RDLC420", 2, ruidaMagicCandidate(3));
        add("RDV6332G", 3, ruidaMagicCandidate(5));
        add("RDV6332M", 4, standard);
        return QVector<RuidaControllerModel>::fromList(byName.values());
    }();
    return models;
}
