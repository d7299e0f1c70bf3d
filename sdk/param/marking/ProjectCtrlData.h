/*
 * Declares a three-value extension record that is copied by value and stored through the ExtParam
 * virtuals.
 */
#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "pen/ExtParam.h"

#include <cstdint>

// A forward declaration is enough, because load and save only take references to it.
class SeriObject;

// Projection marking.
class PARAM_API ProjectCtrlData : public ExtParam
{
public:
    ProjectCtrlData();
    ProjectCtrlData(const ProjectCtrlData &other);
    ProjectCtrlData(ProjectCtrlData &&other) noexcept;
    ProjectCtrlData &operator=(const ProjectCtrlData &other);
    ProjectCtrlData &operator=(ProjectCtrlData &&other) noexcept;
    ~ProjectCtrlData() override;

    ProjectCtrlData *clone() const override;
    SdkError load(const SeriObject &obj) override;
    SdkError save(SeriObject &obj) const override;

    std::int32_t nProjectType = 0;
    float diameter = 20.0f;
    float fFocus = 1.0f;
};
