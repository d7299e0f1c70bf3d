#pragma once

#include <QString>
#include <QtGlobal>

// The description of one editable shape property as the properties panel shows it.
struct ShapePropertyInfo
{
    enum Kind {
        Kind_Bool = 0,
        Kind_Int = 1,
        Kind_Decimal = 2,   // a plain number such as the power scale in percent
        Kind_Length = 3,    // millimetres; the panel shows it in the display unit
    };

    // Integer for the boolean and integer kinds, float for the other two.
    union Number {
        qint32 i;
        float f;
    };

    void setIntRange(qint32 min, qint32 max, qint32 stepBy)
    {
        minimum.i = min;
        maximum.i = max;
        step.i = stepBy;
    }
    void setFloatRange(float min, float max, float stepBy)
    {
        minimum.f = min;
        maximum.f = max;
        step.f = stepBy;
    }
    bool isFloat() const { return kind == Kind_Decimal || kind == Kind_Length; }

    int index = 0;
    QString name;
    QString description;
    int kind = Kind_Bool;
    Number minimum{0};
    Number maximum{0};
    Number step{0};
};
