/*
 * Accepts drags with URLs from any source, but Qt item rows only from the object named lwContent.
 */
#include "DragPolicy.h"

#include <QMimeData>
#include <QObject>

bool DragPolicy::accepts(const QMimeData *data, const QObject *source)
{
    if (!data)
        return false;
    if (data->hasUrls())
        return true;
    return data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")) && source
        && source->objectName() == QLatin1String("lwContent");
}
