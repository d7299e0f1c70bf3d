#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>
#include <cstdint>

// The Ruida boards the program knows: board type numbers, their codes, names and laser counts.

struct RuidaBoardInfo
{
    int boardType;
    const char* startMessage; // untranslated, context "RuidaProtocol"; empty for no message
    const char* modelName;
    int laserCount;
};

struct RuidaControllerModel
{
    QString name;
    int boardType;
    uint8_t magic;
};

class RuidaBoardTable
{
public:
    static constexpr int kDefaultBoardType = 5;
    static constexpr int kBoardTypeCount = 19;

    // Board type for a board code (bits 16-31 of address 0x057E); unlisted codes give the
    // default type and known = false.
    static int boardTypeForCode(quint16 code, bool* known = nullptr);
    static const RuidaBoardInfo* info(int boardType);
    static int laserCount(int boardType);
    // Board types 3 to 18 take the extended job records.
    static bool isExtended(int boardType);
    static bool isNewerBoard(int boardType);
    // Controller models for manual selection, in ascending order of name; built once.
    static const QVector<RuidaControllerModel>& controllerModels();
};
