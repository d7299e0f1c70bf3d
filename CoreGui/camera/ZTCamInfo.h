#pragma once

#include <QMetaType>
#include <QString>

// One entry of the camera list: the name shown to the user and the camera's id.
struct ZTCamInfo
{
    QString name;
    QString id;
};
Q_DECLARE_METATYPE(ZTCamInfo)
