#pragma once

#include "ParamExport.h"
#include "marking/MarkCtrlData.h"

#include <cstdint>

// The pass counters of one marking run against its control record.
struct PARAM_API markContext
{
    markContext();
    explicit markContext(const MarkCtrlData &data);
    markContext(const markContext &other);
    markContext(markContext &&other) noexcept;
    markContext &operator=(const markContext &other);

    void setSentMarkCount(std::uint32_t count);
    void addSentMarkCount();
    const std::uint32_t &actualMarkedCount() const;
    void setActualMarkedCount(std::uint32_t count);
    // The counters stay.
    void setMarkParams(const MarkCtrlData &data);
    // Both counters back to 0.
    void reset(const MarkCtrlData &data);
    // Always while continuous; otherwise while fewer passes were sent than the run asks for.
    bool shouldContinueMark() const;

    std::uint32_t sentCount = 0;
    std::uint32_t markedCount = 0;
    MarkCtrlData ctrlData;
};
