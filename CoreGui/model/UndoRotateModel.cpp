#include "UndoRotateModel.h"

#include "LaserEvent.h"
#include "ModelShape.h"

#include <QCoreApplication>

UndoRotateModel::UndoRotateModel(ModelShape *m, const float v[3]) : model(m)
{
    for (int i = 0; i < 3; ++i)
        values[i] = v[i];
    redo();
}

QString UndoRotateModel::name() const
{
    return QCoreApplication::translate("UndoRotateModel", "Rotate Model");
}

void UndoRotateModel::redo()
{
    // Saved again on every redo, so a redo after an undo starts from the restored transform.
    saved = model->transform3d();
    Transform3 t = saved;
    t.rotate(Point3(values[0], values[1], values[2]));
    model->setTransform3d(t);
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoRotateModel::undo()
{
    model->setTransform3d(saved);
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}
