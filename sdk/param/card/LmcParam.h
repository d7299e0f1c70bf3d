#pragma once

#include "ParamExport.h"
#include "axis/ExtAxisParArray.h"
#include "card/FlyParam.h"
#include "card/GalvoParam.h"
#include "card/IOParam.h"
#include "card/MarkParam.h"
#include "card/RedlightParam.h"
#include "debug/SdkError.h"
#include "laser/LaserParam.h"
#include "pen/ExtParamProxy.h"

#include <cstddef>

class SeriObject;

// Everything of one card that the board command builders and the field calibration read. The
// board API builds one per card and writes members directly, so order and widths are an
// interface. The extension travels with copies but is never stored.
struct PARAM_API LmcParam
{
    LmcParam();
    LmcParam(const LmcParam &other);
    LmcParam(LmcParam &&other) noexcept;
    LmcParam &operator=(const LmcParam &other);
    // The target gets a clone of the source's extension; the source keeps its own.
    LmcParam &operator=(LmcParam &&other);
    ~LmcParam();

    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    LaserParam laserParam;
    GalvoParam galvoParam;
    MarkParam markParam;
    RedlightParam redParam;
    IOParam ioParam;
    ExtAxisParArray axParArray{2};
    FlyParam flyParam;
    ExtParamProxy extParam;
};

// The board API and the executor reach the laser source at the start and the extension's
// pointer at the end; the members with a table are not standard-layout, the offsets still fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(LmcParam, laserParam) == 0 && offsetof(LaserParam, laserType) == 0,
              "the laser source's kind comes first");
static_assert(sizeof(ExtParamProxy) == sizeof(void *) &&
                  offsetof(LmcParam, extParam) + sizeof(ExtParamProxy) == sizeof(LmcParam),
              "the extension holder is the last member, one pointer");
static_assert(offsetof(LmcParam, laserParam) < offsetof(LmcParam, galvoParam) &&
                  offsetof(LmcParam, galvoParam) < offsetof(LmcParam, markParam) &&
                  offsetof(LmcParam, markParam) < offsetof(LmcParam, redParam) &&
                  offsetof(LmcParam, redParam) < offsetof(LmcParam, ioParam) &&
                  offsetof(LmcParam, ioParam) < offsetof(LmcParam, axParArray) &&
                  offsetof(LmcParam, axParArray) < offsetof(LmcParam, flyParam),
              "the members keep their order");
#pragma GCC diagnostic pop
