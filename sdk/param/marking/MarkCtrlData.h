#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParamProxy.h"

#include <cstdint>

class SeriObject;

// The kind of marking: 2 and 100 to 199 (on the fly) convert points their own way; 1 is the
// default.
enum MarkType : std::int32_t
{
    MarkType_Default = 1,
};

// How a marking run is carried out. The board API and the executor read the members directly,
// so their order is an interface of its own. The two extensions are copied but not stored.
struct PARAM_API MarkCtrlData
{
    MarkCtrlData();
    MarkCtrlData(const MarkCtrlData &other);
    // Takes both extensions over.
    MarkCtrlData(MarkCtrlData &&other) noexcept;
    MarkCtrlData &operator=(const MarkCtrlData &other);
    // As the copy: the source keeps its extensions.
    MarkCtrlData &operator=(MarkCtrlData &&other);
    ~MarkCtrlData();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    MarkType markType = MarkType_Default;
    bool bAsyn = true;
    bool bOnline = true;
    std::uint32_t markCount = 1;
    // Repeats the run until stopped, whatever markCount says.
    bool bContinuousMark = false;
    bool bSelectMark = false;
    bool bRedLightMark = false;
    bool bSimulateMark = false;
    bool bNoLightMode = false;
    std::uint32_t pointTime = 100;
    ExtParamProxy ctrlExt;
    // Read as an MRPara by the calibration front.
    ExtParamProxy mrExt;
};
