#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>

class SeriObject;

// An extra shift of every marked point by (fDx, fDy), then a rotation by fRa degrees about
// (fCx, fCy) when |fRa| is 0.0001 or more.
class PARAM_API MRPara : public ExtParam
{
public:
    MRPara();
    MRPara(const MRPara &other);
    MRPara(MRPara &&other) noexcept;
    MRPara &operator=(const MRPara &other);
    MRPara &operator=(MRPara &&other) noexcept;
    ~MRPara() override;

    MRPara *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    double fDx = 0.0;
    double fDy = 0.0;
    double fRa = 0.0;
    double fCx = 0.0;
    double fCy = 0.0;
};
