/*
 * Keeps the path from a file-open event in PendingOpenFilePath, and passes other events on to
 * QApplication unchanged.
 */
#include "ZTApplication.h"

#include "GlobalTables.h"

#include <QFileOpenEvent>

ZTApplication::ZTApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool ZTApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        PendingOpenFilePath = static_cast<QFileOpenEvent *>(event)->file();
        return true;
    }
    return QApplication::event(event);
}
