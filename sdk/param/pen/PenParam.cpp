/*
 * Moves a pen's marking parameters between a PenParam and a SeriObject, and pins the memory layout
 * that direct readers of the struct depend on. load and save use the same table of keys and
 * members; the name array has its own SeriValue specialisation, which must be declared before the
 * table functions are instantiated. Compile-time checks stop the build when the member order or
 * certain sizes change. Copies clone the pen's extension, while move construction hands it over.
 */
#include "pen/PenParam.h"

#include "SeriFields.h"
#include "string/StringUtils.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

// The definition behind the header's extern declaration; code that relies on that declaration does
// not link without it.
template class std::vector<PenParam>;

namespace param {

// A NUL-terminated name in a fixed array: read as text and cut to what fits with its NUL.
template <std::size_t N>
struct SeriValue<char[N]>
{
    static SdkError load(const SeriObject &obj, const char *key, char (&out)[N])
    {
        std::string text;
        const SdkError code = obj.get(key, text);
        // After a failed get the array keeps its old name. With N = 32, a 40-character name is cut
        // to its first 31.
        if (code == SdkError_Ok)
            utils::strncpy(out, N, text.c_str(), N - 1);
        return code;
    }
    static SdkError save(SeriObject &obj, const char *key, const char (&value)[N])
    {
        // strnlen stops at N, so an array filled to its last byte without a NUL is not read past
        // its end.
        return obj.set(key, std::string(value, strnlen(value, N)));
    }
};

} // namespace param

namespace {

constexpr auto kPenFields = std::make_tuple(
    param::field("penId", &PenParam::penId), param::field("penName", &PenParam::penName),
    param::field("bEnable", &PenParam::bEnable), param::field("markCount", &PenParam::markCount),
    param::field("runSpeed", &PenParam::runSpeed), param::field("laserPower", &PenParam::laserPower),
    param::field("effectWaitTime", &PenParam::effectWaitTime), param::field("current", &PenParam::current),
    param::field("laserFreq", &PenParam::laserFreq), param::field("pulseWidth", &PenParam::pulseWidth),
    param::field("mopaPulse", &PenParam::mopaPulse), param::field("openDelay", &PenParam::openDelay),
    param::field("shutDelay", &PenParam::shutDelay), param::field("endDelay", &PenParam::endDelay),
    param::field("cornerDelay", &PenParam::cornerDelay),
    param::field("bChangeCornerDelay", &PenParam::bChangeCornerDelay),
    param::field("pointTime", &PenParam::pointTime), param::field("openBehind", &PenParam::openBehind),
    param::field("jumpSpeed", &PenParam::jumpSpeed), param::field("jumpMinDelay", &PenParam::jumpMinDelay),
    param::field("jumpMaxDelay", &PenParam::jumpMaxDelay), param::field("jumpMaxDist", &PenParam::jumpMaxDist),
    param::field("pulsePoint", &PenParam::pulsePoint), param::field("stepMark", &PenParam::stepMark),
    param::field("wobble", &PenParam::wobble), param::field("optFocus", &PenParam::optFocus),
    param::field("extParam", &PenParam::extParam));

// The board API and the executor address the members by their place.
#define ZT_PEN_AFTER(a, b) static_assert(offsetof(PenParam, a) < offsetof(PenParam, b), #a " before " #b)
// Neighbouring pairs chain into one order for the whole struct. Only the order is checked: a
// member inserted between two still compiles, though it shifts the offsets after it.
ZT_PEN_AFTER(penId, penName);
ZT_PEN_AFTER(penName, bEnable);
ZT_PEN_AFTER(bEnable, markCount);
ZT_PEN_AFTER(markCount, runSpeed);
ZT_PEN_AFTER(runSpeed, laserPower);
ZT_PEN_AFTER(laserPower, effectWaitTime);
ZT_PEN_AFTER(effectWaitTime, current);
ZT_PEN_AFTER(current, laserFreq);
ZT_PEN_AFTER(laserFreq, pulseWidth);
ZT_PEN_AFTER(pulseWidth, mopaPulse);
ZT_PEN_AFTER(mopaPulse, openDelay);
ZT_PEN_AFTER(openDelay, shutDelay);
ZT_PEN_AFTER(shutDelay, endDelay);
ZT_PEN_AFTER(endDelay, cornerDelay);
ZT_PEN_AFTER(cornerDelay, bChangeCornerDelay);
ZT_PEN_AFTER(bChangeCornerDelay, pointTime);
ZT_PEN_AFTER(pointTime, openBehind);
ZT_PEN_AFTER(openBehind, jumpSpeed);
ZT_PEN_AFTER(jumpSpeed, jumpMinDelay);
ZT_PEN_AFTER(jumpMinDelay, jumpMaxDelay);
ZT_PEN_AFTER(jumpMaxDelay, jumpMaxDist);
ZT_PEN_AFTER(jumpMaxDist, pulsePoint);
ZT_PEN_AFTER(pulsePoint, stepMark);
ZT_PEN_AFTER(stepMark, wobble);
ZT_PEN_AFTER(wobble, optFocus);
ZT_PEN_AFTER(optFocus, extParam);
#undef ZT_PEN_AFTER
static_assert(sizeof(PenParam::penName) == 32, "a 32-character name");
// The bool takes 1 byte and 3 of padding, then four 4-byte members follow: 4 + 16 = 20.
static_assert(sizeof(WobbleParam) == 20, "the five wobble members are copied as one block");
static_assert(sizeof(ExtParamProxy) == sizeof(void *), "the holder is its pointer");

} // namespace

PenParam::PenParam() { utils::strncpy(penName, sizeof penName, "Default", sizeof penName - 1); }

PenParam::PenParam(const PenParam &other) = default;
// Being noexcept, this lets a growing std::vector move its pens, so extensions change owner
// instead of being cloned.
PenParam::PenParam(PenParam &&other) noexcept = default;
PenParam &PenParam::operator=(const PenParam &other) = default;
// The cast selects the copy assignment, so the extension is cloned. ExtParamProxy declares no move
// assignment, so a memberwise move would clone it as well.
PenParam &PenParam::operator=(PenParam &&other) { return *this = static_cast<const PenParam &>(other); }
PenParam::~PenParam() = default;

std::int32_t PenParam::id() const { return penId; }

SdkError PenParam::load(const SeriObject &obj) { return param::loadFields(obj, *this, kPenFields); }

SdkError PenParam::save(SeriObject &obj) const { return param::saveFields(obj, *this, kPenFields); }
