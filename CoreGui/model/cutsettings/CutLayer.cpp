#include "CutLayer.h"

CutLayer *CutLayer::cloneRecord() const
{
    auto *copy = new CutLayer(index, colour, kind, owned);
    copy->flag2 = flag2;
    copy->text = text;
    return copy;
}
