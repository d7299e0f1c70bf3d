#pragma once

#include <QMetaType>

// The anchor of a box along each axis, as the origin choosers report it.
enum ALIGN_H { ALIGN_Left = 0, ALIGN_HCenter = 1, ALIGN_Right = 2 };
enum ALIGN_V { ALIGN_Top = 0, ALIGN_VCenter = 1, ALIGN_Bottom = 2 };

Q_DECLARE_METATYPE(ALIGN_H)
Q_DECLARE_METATYPE(ALIGN_V)
