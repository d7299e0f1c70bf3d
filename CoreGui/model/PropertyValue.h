#pragma once

#include "ShapePropertyInfo.h"

// A property value as the panel compares it across a selection.
struct PropertyValue
{
    static PropertyValue fromInt(int kind, qint32 v)
    {
        PropertyValue p;
        p.kind = kind;
        p.value.i = v;
        return p;
    }
    static PropertyValue fromFloat(int kind, float v)
    {
        PropertyValue p;
        p.kind = kind;
        p.value.f = v;
        return p;
    }

    int kind = ShapePropertyInfo::Kind_Bool;
    ShapePropertyInfo::Number value{0};
};
