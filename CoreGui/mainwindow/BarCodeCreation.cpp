#include "BarCodeCreation.h"

#include "BarCodeShape.h"
#include "LaserEvent.h"
#include "ProjectDocument.h"
#include "UndoChangeSelection.h"
#include "UndoImportShape.h"
#include "UndoManager.h"

#include <QCoreApplication>

void BarCodeCreation::begin(ProjectDocument *document, BarCodeShape *code)
{
    if (m_code)
        finish(1);
    m_document = document;
    m_code = code;
}

void BarCodeCreation::finish(int result)
{
    BarCodeShape *code = m_code;
    ProjectDocument *document = m_document;
    m_code = nullptr;
    m_document = nullptr;
    if (!code)
        return;
    if (document)
        document->removeShape(code, true);
    if (result == 0) {
        delete code;
        SendLaserEvent(LE_DocumentModified);
        return;
    }
    // Its geometry follows the settings it was given.
    code->markContentChanged();
    code->invalidate();
    const QString name = QCoreApplication::translate("MainWindow", "Create Bar Code");
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.addUndo(new UndoImportShape(code, name));
    GlobalUndoManager.setGroupName(name);
    GlobalUndoManager.addUndo(new UndoChangeSelection(static_cast<Shape *>(code)));
    GlobalUndoManager.endGroup();
}
