/*
 * Reads a project or shapes file into a temporary ProjectDocument and moves its shapes into one
 * new group for the caller. When there is nothing to return, nullReason and nullMessage tell why.
 */
#include "ZTRLTranslator.h"

#include "GroupShape.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"

#include <QBuffer>
#include <QCoreApplication>

#include <memory>

Shape *ZTRLTranslator::importShapes(const char *data, qint64 length)
{
    nullReason = Null_None;
    nullMessage.clear();
    if (!data || length <= 0) {
        nullReason = Null_Empty;
        nullMessage = QCoreApplication::translate("ZTRLTranslator", "The file is empty.");
        return nullptr;
    }
    if (length > maxBytes) {
        nullReason = Null_Limit;
        nullMessage = QCoreApplication::translate("ZTRLTranslator", "The file is larger than %1 MiB.")
                          .arg(maxBytes >> 20);
        return nullptr;
    }
    auto doc = std::make_unique<ProjectDocument>();
    // Wraps the caller's bytes without copying them, so data must stay valid until the read ends.
    // The size check above keeps the cast to int in range under the default limit.
    QByteArray bytes = QByteArray::fromRawData(data, int(length));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const bool read = ProjectFile::ReadShapes(*doc, &device, false);
    device.close();
    if (!read || doc->shapeCount() == 0) {
        nullReason = read ? Null_Empty : Null_NotProject;
        nullMessage = doc->loadMessages.join(QLatin1Char('\n'));
        return nullptr;
    }
    doc->adaptAxisDirections();
    auto *group = new GroupShape;
    while (Shape *s = doc->firstShape()) {
        // Each shape leaves the document before it joins the group, which also lets the loop reach
        // its end.
        doc->removeShape(s, false);
        group->addChild(s, false);
    }
    return group;
}
