#include "DspKeyTable.h"

namespace {

// Two Trocen keys: the AWC boards answer the first, the LightObject X7 the second. These are
// placeholders until confirmed on the controllers; the protocols only rely on the list order.
const QVector<uint8_t> kTrocenKeys = {0x5A, 0x3C};
const QVector<uint8_t> kTopwisdomKeys = {0x6B};

QVector<uint8_t>& trocenOverride()
{
    static QVector<uint8_t> keys;
    return keys;
}

QVector<uint8_t>& topwisdomOverride()
{
    static QVector<uint8_t> keys;
    return keys;
}

} // namespace

QVector<uint8_t> trocenKeyCandidates()
{
    return trocenOverride().isEmpty() ? kTrocenKeys : trocenOverride();
}

QVector<uint8_t> topwisdomKeyCandidates()
{
    return topwisdomOverride().isEmpty() ? kTopwisdomKeys : topwisdomOverride();
}

void setTrocenKeyCandidates(const QVector<uint8_t>& keys)
{
    trocenOverride() = keys;
}

void setTopwisdomKeyCandidates(const QVector<uint8_t>& keys)
{
    topwisdomOverride() = keys;
}
