/*
 * Counts the passes of a run and decides whether another is due. The decision rests on the sent
 * count and the control record, not on the marked count.
 */
#include "marking/markContext.h"

markContext::markContext() = default;
markContext::markContext(const MarkCtrlData &data) : ctrlData(data) {}
markContext::markContext(const markContext &other) = default;
markContext::markContext(markContext &&other) noexcept = default;
markContext &markContext::operator=(const markContext &other) = default;

void markContext::setSentMarkCount(std::uint32_t count) { sentCount = count; }

void markContext::addSentMarkCount() { ++sentCount; }

// The reference is to the member itself, so it shows later updates and must not outlive the
// context.
const std::uint32_t &markContext::actualMarkedCount() const { return markedCount; }

void markContext::setActualMarkedCount(std::uint32_t count) { markedCount = count; }

void markContext::setMarkParams(const MarkCtrlData &data) { ctrlData = data; }

void markContext::reset(const MarkCtrlData &data)
{
    sentCount = 0;
    markedCount = 0;
    ctrlData = data;
}

// With markCount 3 the answer is true at 0, 1 and 2 sent and false at 3; a markCount of 0 allows
// no pass unless the run is continuous.
bool markContext::shouldContinueMark() const { return ctrlData.bContinuousMark || sentCount < ctrlData.markCount; }
