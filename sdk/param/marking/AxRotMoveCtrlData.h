/*
 * Declares an extension record made of scalars only, so a move is the same as a copy and leaves
 * the source unchanged. It is handled through ExtParam's virtual clone, load and save.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>

class SeriObject;

// Marking while a rotary axis and the scanner move together.
class PARAM_API AxRotMoveCtrlData : public ExtParam
{
public:
    AxRotMoveCtrlData();
    AxRotMoveCtrlData(const AxRotMoveCtrlData &other);
    AxRotMoveCtrlData(AxRotMoveCtrlData &&other) noexcept;
    AxRotMoveCtrlData &operator=(const AxRotMoveCtrlData &other);
    AxRotMoveCtrlData &operator=(AxRotMoveCtrlData &&other) noexcept;
    ~AxRotMoveCtrlData() override;

    AxRotMoveCtrlData *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    std::int32_t axisId = 0;
    std::int32_t nProjectType = 0;
    float fDiameter = 25.5f;
    // The three speed and acceleration pairs are independent: raising fSpeed from 400 to 800
    // leaves fSpeedMotor at 10 and fSpeedScan at 1000.
    float fSpeed = 400.0f;
    float fAccSpeed = 12000.0f;
    float fSpeedMotor = 10.0f;
    float fAccSpeedMotor = 1000.0f;
    float fSpeedScan = 1000.0f;
    float fAccSpeedScan = 10000.0f;
    float fSamePosFilter = 0.1f;
    float fSharpArcFilter = 0.5f;
    float fSpeedStep = 1.0f;
    bool bToZero = false;
    bool bRedMarkToZero = false;
};
